#pragma once

#include "core/TemplateStore.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTreeWidgetItem;
class TCheckBox;
class TImage;
class TMemo;
class TPanel;
class TRadioButton;
class TTreeUtils;
class TTreeView;

// The waybill template designer: the template tree, each template's
// picture and paper size, the element catalogue and the layout of the
// element boxes over the picture.
class Tsheji : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tsheji(QWidget *parent = nullptr);
    ~Tsheji() override;

    // Top bar
    QLabel *Label1;               // "请输入标题:"
    QLineEdit *edtCaption;
    QPushButton *btnAdd;          // "添加快递"
    QLineEdit *Edit15;            // paper width, mm
    QLineEdit *Edit16;            // paper height, mm
    QPushButton *Button5;         // "修改底图 "
    QPushButton *Button6;         // "保存数据 "
    QPushButton *btn6;            // "打印预览"

    // Template tree and its popup
    TTreeView *TreeView1;
    QMenu *PopupMenu1;
    QAction *acAdd;               // "添加分类"
    QAction *acAddChild;          // "添加子分类"
    QAction *acEdit;              // "编辑分类"
    QAction *acDelete;            // "删除分类"

    // Bottom panel: the selected node and its parent
    QLabel *lblNodeCaption;
    QLabel *lblNodeIndex;
    QLabel *lblParentCaption;
    QLabel *lblParentIndex;

    // Page control: "打印排版" with the layout panel, "打印元素" with the catalogue
    QTabWidget *rzpgcntrl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QScrollArea *ScrollBox1;      // scrolls the layout panel when it is larger
    QWidget *Panel2;              // layout panel, 3.78 pixels per millimetre
    TImage *Image1;               // the template's picture

    // Tab "打印元素": the bar and the catalogue rows
    QWidget *pnl1;
    QLineEdit *edt1;              // caption of a new element
    QCheckBox *chk1;              // "默认"
    TRadioButton *rb1;            // "发件"
    TRadioButton *rb2;            // "勾选"
    QPushButton *btn1;            // "新增打印元素"
    QPushButton *btn3;            // "提交打印元素"
    QWidget *pnl2;                // the row area
    QMenu *pm1;                   // popup of every catalogue row
    QAction *N9;                  // "删除"
    QList<TPanel *> panm;
    QList<TCheckBox *> checkm;
    QList<TRadioButton *> Radio1m;
    QList<TRadioButton *> Radio2m;
    QString aaa;                  // Id of the catalogue row pressed last

    // Layout editor: the boxes over the picture
    QList<TMemo *> memo1m;
    QPointer<TMemo> bbb;          // resize target: the box the pointer left last
    bool moveFlag = false;
    bool sizeFlag = false;
    int OX = 0;
    int OY = 0;
    QMenu *pm2;                   // popup of the picture and of every box
    QAction *N10;                 // "删除"

    // Menus
    QAction *MenuItem2;           // 系统设置 > 退出
    QAction *N5;                  // 数据备份 > 备份
    QAction *N6;                  // 数据备份 > 恢复备份
    QAction *N8;                  // 帮助 > 关于
    QAction *N16;                 // 帮助 > 问题反馈
    QAction *N17;                 // 帮助 > 官方主页

    QStatusBar *StatusBar1;
    QList<QLabel *> Panels;       // the status bar's five panels

    // The tree helper of TreeView1, made anew at every show.
    std::unique_ptr<TTreeUtils> TreeUtil;

    // The pending picture: the file last chosen, whether a save is to read
    // it, and the template it was chosen for (-1: none), the only one whose
    // save stores it.
    QString jpgFilename;
    bool xiupic = false;
    int jpgOwner = -1;
    // Whether the template on show has a picture row: until its first save
    // its layout is drawn at the size its size boxes hold.
    bool pictureRowShown = false;
    void sizeLayoutFromBoxes();

    // Window
    void FormShow();
    void MenuItem2Click();
    void N8Click();
    void N16Click();
    void N17Click();

    // Template tree
    void acAddExecute();
    void acAddChildExecute();
    void acEditExecute();
    void acDeleteExecute();
    void TreeView1Change();
    void TreeView1DragOver(QObject *Source, int X, int Y, bool &Accept);
    void TreeView1DragDrop(QObject *Source, int X, int Y);
    void TreeView1Edited(QTreeWidgetItem *Node, QString &S);
    void rzpgcntrl1Change();

    // Picture and paper size
    void actshuapicExecute();
    void Button5Click();
    void Button6Click();

    // Layout boxes
    void actshuakuaidExecute();
    void baocunzExecute();
    void delkonExecute();
    void Image1MouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void Image1MouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void Image1MouseUp(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void memo1mMouseLeave(QObject *Sender);

    // Catalogue
    void actshuamuluExecute();
    void panmMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void btn1Click();
    void actdelxiangmuExecute();
    void btn3Click();

    // Design preview
    void btn6Click();

    // The paper size typed into a size box, in whole millimetres; a size
    // out of range is refused with a message (false).
    static bool paperSize(const QString &text, const QString &what, int &mm);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A picture file chosen in the window: read and shown, or the reason why
    // not told to the user (false). Relative names are taken from the
    // program's folder.
    bool showChosenPicture(const QString &fileName);
    static QString programRelative(const QString &fileName);
    static QString resolvePicture(const QString &fileName);
    QString popupRow;             // Id of the row whose popup opened last
    // The layout boxes as they stand, to be stored.
    QList<ElementBox> layoutBoxes() const;
    // What is stored about templates, through the data window.
    static TemplateStore store();
};

extern Tsheji *sheji;
