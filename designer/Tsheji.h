#pragma once

#include <QMainWindow>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTreeWidgetItem;
class TImage;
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

    // Catalogue
    void actshuamuluExecute();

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
    void removeTemplates(const QList<int> &ids);
    QList<int> subtreeIds(int N);
};

extern Tsheji *sheji;
