#pragma once

#include "platform/ui/TCheckListBox.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class TDBGridLink;
class TImage;
class TTreeUtils;

// The font dialog's state: the field font in which the template view shows
// its boxes and the waybills are printed, and its colour as the platform
// stores it (red in the lowest byte; negative values name system colours).
struct TFontDialog
{
    QFont Font;
    qint32 Color = -16777208;   // the system's window-text colour

    // The colour to paint with.
    QColor color() const;
    static QColor toQColor(qint32 value);
    static qint32 fromQColor(const QColor &color);
};

// The main printing window: the template tree and view, the print list
// with its entry panel, the address book tabs, the print history, the
// settings of the top bar and the menus that open the other windows.
class Tmaindy : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tmaindy(QWidget *parent = nullptr);
    ~Tmaindy() override;

    // Top bar
    QWidget *pnl1;
    QLabel *Label1;      // "快递单宽高："
    QLabel *Label2;      // "宽："
    QLineEdit *Edit15;   // paper width, mm
    QLabel *Label3;      // "MM     高："
    QLineEdit *Edit16;   // paper height, mm
    QLabel *Label4;      // "MM "
    QLabel *Label5;      // "选择打印机： "
    QComboBox *ComboBox4;
    QPushButton *Button1;   // "换字体"

    QTabWidget *PageControl1;

    // Tab "快递单模板"
    QWidget *TabSheet1;
    QTreeWidget *TreeView1;
    QScrollArea *ScrollBox1;   // lets a large form scroll
    QWidget *Panel2;
    TImage *Image1;
    QTextBrowser *WebBrowser1;

    // Tab "收件人"
    QWidget *TabSheet2;
    TCheckListBox *CheckListBox1;
    QTableView *DBGrid1;

    // Tab "发件人"
    QWidget *TabSheet3;
    TCheckListBox *CheckListBox2;
    QTableView *DBGrid2;

    // Tab "批量打印"
    QWidget *TabSheet4;
    QLabel *Label6;      // "收件人："
    QLineEdit *edit7;
    QLabel *Label7;      // "地址："
    QLineEdit *Edit8;
    QLabel *Label8;      // "手机："
    QLineEdit *Edit17;
    QPushButton *Button3;   // "查找收件人"
    QTableView *DBGridEh1;
    QMenu *PopupMenu1;

    // Tab "打印列表"
    QWidget *ts1;
    QWidget *pnl3;       // button bar
    QPushButton *btn;    // "导出模板"
    QPushButton *btn8;   // "导入数据"
    QPushButton *btn4;   // "保存"
    QLabel *lbl1;        // "地址或人名模糊查： "
    QLineEdit *edt1;
    QPushButton *btn1;   // "查询"
    QPushButton *btndayin;   // "打印快递单"
    QPushButton *btn9;   // "清空"
    QWidget *pnl2;       // entry panel
    QTableView *dbgrdh1;
    QMenu *pm1;
    QAction *N20;        // "修改"
    QAction *N10;        // "删除"

    // Tab "打印历史"
    QWidget *ts2;
    QLabel *lbl2;        // "人名，地址模糊查询："
    QLineEdit *edt2;
    QPushButton *btn2;   // "查询"
    QPushButton *btn3;   // "清除打印记录"
    QPushButton *btn5;   // "重打"
    QTableView *DBGridEh2;

    QStatusBar *StatusBar1;
    QList<QLabel *> Panels;   // the status bar's five panels

    // Main menu
    QMenu *N1;           // "模板管理"
    QAction *N7;         // "设计模板"
    QMenu *N2;           // "地址维护"
    QAction *N5;         // "发件人地址"
    QAction *N6;         // "收件人地址"
    QAction *Action11;   // "导入地址"
    QMenu *N3;           // "数据维护"
    QAction *N25;        // "密码修改"
    QAction *N26;        // "恢复数据"
    QAction *N27;        // "数据备份"
    QMenu *N4;           // "帮助"
    QAction *N12;        // "关于"
    QAction *N13;        // "官网"
    QAction *N14;        // "使用说明"

    // Action list
    QAction *shua;
    QAction *act2;
    QAction *duziti;
    QAction *chuansj;
    QAction *fajianren;
    QAction *xuanzhong;
    QAction *duquanjian;
    QAction *shuaxiabiao;
    QAction *baocundizhi;
    QAction *xiugai;
    QAction *dayin;
    QAction *zhongda;
    QAction *daochumoban;
    QAction *daorushuju;
    QAction *daorudizhi;
    QAction *beifen;
    QAction *huifu;

    TFontDialog FontDialog1;

    // The data sources binding the grids to the data window's queries.
    TDBGridLink *DataSource1;   // DBGrid1 over FDQuery4
    TDBGridLink *DataSource2;   // DBGrid2 over FDQuery5
    TDBGridLink *DataSource3;   // DBGridEh1 over FDQuery6
    TDBGridLink *ds1;           // dbgrdh1 over FDQuery8
    TDBGridLink *ds2;           // DBGridEh2 over FDQuery9

    // State
    std::unique_ptr<TTreeUtils> TreeUtil;
    QList<QPlainTextEdit *> memo1m;
    QList<QLabel *> label1m;
    QList<QLabel *> label2m;     // nullptr for a tick-box element
    QList<QLineEdit *> edit1m;   // nullptr for a tick-box element
    QList<QCheckBox *> checkm;   // nullptr for a text element
    bool xiudizhi = false;

    // Frame
    void FormShow();
    void FormClose();
    void TreeView1Change();
    void N5Click();
    void N6Click();
    void N7Click();
    void N12Click();
    void N13Click();
    void N14Click();
    void N25Click();

    // Template view
    void shuaExecute();
    void act2Execute();

    // Waybill printing
    void dayinExecute();

    // Filling the list from the address book
    void PageControl1Change();
    void CheckListBox1Click();
    void CheckListBox2Click();
    void chuansjExecute();
    void fajianrenExecute();
    void Button3Click();
    void xuanzhongExecute();
    // What the tabs "收件人", "发件人" and "批量打印" load, and the
    // addresses of the contacts that bear the name clicked in a name list.
    void loadNameLists();
    void loadBatchAddresses();
    void loadContactAddresses(TCheckListBox *names, TDBGridLink *grid, bool senders);

    // Entry panel and list maintenance
    void duquanjianExecute();
    void shuaxiabiaoExecute();
    void xiugaiExecute();
    void baocundizhiExecute();
    void N10Click();
    void btn1Click();

    // Print history
    void btn9Click();
    void btn2Click();
    void btn3Click();
    void zhongdaExecute();

    // Spreadsheet exchange
    void daochumobanExecute();
    void daorushujuExecute();
    void daorudizhiExecute();

    // Settings, backup and restore
    void duzitiExecute();
    void Button1Click();
    void ComboBox4Change();
    void beifenExecute();
    void huifuExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *makeAction(const QString &name, const QString &caption, void (Tmaindy::*handler)());
    void buildTopBar();
    void buildTemplateTab();
    void buildRecipientTabs();
    void buildBatchTab();
    void buildListTab();
    void buildHistoryTab();
    void buildStatusBar();
    void buildMenu();
    void wireTabs();

    void setListColumnWidths();
    int gridRowList(qlonglong &id);

    // The Id of the row that 修改 loaded (0: none).
    qlonglong m_xiuId = 0;
    // The list the entry panel was built for.
    int m_panelList = -1;

    // True while code, not the user, changes the active tab.
    int m_codeTabChange = 0;
    int m_lastTab = 0;

public:
    void fillPrinterBox(const QStringList &names);
    // Makes a tab active from code: the tab-change handler does not run.
    void setActiveTab(QWidget *tab);
};

extern Tmaindy *maindy;
