#include "printing/Tmaindy.h"

#include "addressbook/Tkehuweihu.h"
#include "core/AddressBook.h"
#include "core/DatabaseBackup.h"
#include "core/ImportRun.h"
#include "core/PrintHistory.h"
#include "core/PrintList.h"
#include "views/TemplatePicture.h"
#include "core/TemplateStore.h"
#include "start/Tlogin.h"
#include "start/Tpassedit.h"
#include "views/TreeUtils.h"
#include "views/WaybillReport.h"
#include "start/Tshuju.h"
#include "designer/Tsheji.h"
#include "platform/data/EDatabaseError.h"
#include "platform/data/Rtl.h"
#include "platform/data/TFDCommand.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDGridModel.h"
#include "platform/data/TFDQuery.h"
#include "platform/data/TransactionGuard.h"
#include "platform/data/TField.h"
#include "platform/report/TRMReport.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"
#include "platform/ui/TDBGridLink.h"
#include "platform/ui/TImage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

Tmaindy *maindy = nullptr;

// The maker's pages opened from the menus.
static QString homePage() { return QStringLiteral("https://zelqon.example/"); }
static QString feedbackPage() { return QStringLiteral("https://zelqon.example/feedback"); }

// ---------------------------------------------------------------------------
// The field font's colour
// ---------------------------------------------------------------------------

// The platform's colour value: red in the lowest byte, then green, then
// blue; a negative value names a system colour by its index in the lowest
// byte. Only the window-text colour (index 8) is ever given here; any other
// system colour is shown as the window text too.
QColor TFontDialog::toQColor(qint32 value)
{
    if (value < 0)
        return QApplication::palette().color(QPalette::WindowText);
    const quint32 v = quint32(value);
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

qint32 TFontDialog::fromQColor(const QColor &color)
{
    const QColor c = color.toRgb();
    return qint32(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
}

QColor TFontDialog::color() const { return toQColor(Color); }

// ---------------------------------------------------------------------------
// Building the window
// ---------------------------------------------------------------------------

Tmaindy::Tmaindy(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("maindy"));
    setWindowTitle(QStringLiteral("Zelqon快递打印"));

    // Initial field font: Tahoma, height -11 (8 points), no style.
    FontDialog1.Font = QFont(QStringLiteral("Tahoma"));
    FontDialog1.Font.setPointSize(8);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    buildTopBar();
    layout->addWidget(pnl1);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    // The action list: every command of the window, each running its handler.
    shua = makeAction(QStringLiteral("shua"), QStringLiteral("shua"), &Tmaindy::shuaExecute);
    act2 = makeAction(QStringLiteral("act2"), QStringLiteral("act2"), &Tmaindy::act2Execute);
    duziti = makeAction(QStringLiteral("duziti"), QStringLiteral("读入字体"), &Tmaindy::duzitiExecute);
    chuansj = makeAction(QStringLiteral("chuansj"), QStringLiteral("收件人"), &Tmaindy::chuansjExecute);
    fajianren = makeAction(QStringLiteral("fajianren"), QStringLiteral("发件人"), &Tmaindy::fajianrenExecute);
    xuanzhong = makeAction(QStringLiteral("xuanzhong"), QStringLiteral("选中"), &Tmaindy::xuanzhongExecute);
    duquanjian = makeAction(QStringLiteral("duquanjian"), QStringLiteral("读取"), &Tmaindy::duquanjianExecute);
    shuaxiabiao = makeAction(QStringLiteral("shuaxiabiao"), QStringLiteral("刷新表"), &Tmaindy::shuaxiabiaoExecute);
    baocundizhi = makeAction(QStringLiteral("baocundizhi"), QStringLiteral("保存"), &Tmaindy::baocundizhiExecute);
    xiugai = makeAction(QStringLiteral("xiugai"), QStringLiteral("修改"), &Tmaindy::xiugaiExecute);
    dayin = makeAction(QStringLiteral("dayin"), QStringLiteral("打印快递单"), &Tmaindy::dayinExecute);
    zhongda = makeAction(QStringLiteral("zhongda"), QStringLiteral("重打"), &Tmaindy::zhongdaExecute);
    daochumoban = makeAction(QStringLiteral("daochumoban"), QStringLiteral("导出模板"), &Tmaindy::daochumobanExecute);
    daorushuju = makeAction(QStringLiteral("daorushuju"), QStringLiteral("导入数据"), &Tmaindy::daorushujuExecute);
    daorudizhi = makeAction(QStringLiteral("daorudizhi"), QStringLiteral("导入地址"), &Tmaindy::daorudizhiExecute);
    beifen = makeAction(QStringLiteral("beifen"), QStringLiteral("数据备份"), &Tmaindy::beifenExecute);
    huifu = makeAction(QStringLiteral("huifu"), QStringLiteral("恢复数据"), &Tmaindy::huifuExecute);

    buildTemplateTab();
    buildRecipientTabs();
    buildBatchTab();
    buildListTab();
    buildHistoryTab();
    buildStatusBar();
    buildMenu();
    wireTabs();

    // Whole on a 1366 x 768 screen, with its title bar and a task bar.
    resize(1100, 700);
}

Tmaindy::~Tmaindy() = default;

QAction *Tmaindy::makeAction(const QString &name, const QString &caption, void (Tmaindy::*handler)())
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    Guard::connect(action, &QAction::triggered, this, handler);
    return action;
}

static QPushButton *button(const QString &caption, QWidget *parent, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// A button that runs an action shows the action's caption.
static QPushButton *actionButton(QAction *action, QWidget *parent, const QString &name)
{
    auto *b = button(action->text(), parent, name);
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    return b;
}

static QTableView *gridView(QWidget *parent, const QString &name)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->verticalHeader()->setDefaultSectionSize(22);
    return view;
}

// A page of the window's tabs.
static QWidget *tabPage(QTabWidget *tabs, const QString &caption, const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    tabs->addTab(page, caption);
    return page;
}

// The grid's context menu, shown where the grid is right-clicked.
static void popupMenuOn(QTableView *grid, QMenu *menu)
{
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint &pos) { menu->popup(grid->viewport()->mapToGlobal(pos)); });
}

void Tmaindy::buildTopBar()
{
    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    auto *bar = new QHBoxLayout(pnl1);
    bar->setContentsMargins(6, 4, 6, 4);
    Label1 = new QLabel(QStringLiteral("快递单宽高："), pnl1);
    Label2 = new QLabel(QStringLiteral("宽："), pnl1);
    Edit15 = new QLineEdit(QStringLiteral("210"), pnl1);
    Edit15->setObjectName(QStringLiteral("Edit15"));
    Edit15->setFixedWidth(50);
    Label3 = new QLabel(QStringLiteral("MM     高："), pnl1);
    Edit16 = new QLineEdit(QStringLiteral("120"), pnl1);
    Edit16->setObjectName(QStringLiteral("Edit16"));
    Edit16->setFixedWidth(50);
    Label4 = new QLabel(QStringLiteral("MM "), pnl1);
    Label5 = new QLabel(QStringLiteral("选择打印机： "), pnl1);
    ComboBox4 = new QComboBox(pnl1);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    ComboBox4->setEditable(true);
    ComboBox4->setInsertPolicy(QComboBox::NoInsert);
    ComboBox4->setMinimumWidth(220);
    Button1 = button(QStringLiteral("换字体"), pnl1, QStringLiteral("Button1"));
    for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2),
                       static_cast<QWidget *>(Edit15), static_cast<QWidget *>(Label3),
                       static_cast<QWidget *>(Edit16), static_cast<QWidget *>(Label4),
                       static_cast<QWidget *>(Label5), static_cast<QWidget *>(ComboBox4),
                       static_cast<QWidget *>(Button1)})
        bar->addWidget(w);
    bar->addStretch(1);

    Guard::connect(Button1, &QPushButton::clicked, this, &Tmaindy::Button1Click);
    // Only the user's changes of the text: a pick from the list or typing.
    Guard::connect(ComboBox4, &QComboBox::activated, this, &Tmaindy::ComboBox4Change);
    Guard::connect(ComboBox4->lineEdit(), &QLineEdit::textEdited, this, &Tmaindy::ComboBox4Change);
}

void Tmaindy::buildTemplateTab()
{
    TabSheet1 = tabPage(PageControl1, QStringLiteral("快递单模板"), QStringLiteral("TabSheet1"));
    auto *row = new QHBoxLayout(TabSheet1);
    row->setContentsMargins(2, 2, 2, 2);

    TreeView1 = new QTreeWidget(TabSheet1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setFixedWidth(200);
    row->addWidget(TreeView1);

    ScrollBox1 = new QScrollArea(TabSheet1);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    Panel2 = new QWidget;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->resize(804, 519);
    Panel2->setAutoFillBackground(true);
    Image1 = new TImage(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 804, 519);
    WebBrowser1 = new QTextBrowser(Panel2);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setFixedSize(70, 70);
    WebBrowser1->setFrameShape(QFrame::NoFrame);
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WebBrowser1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Panel2->installEventFilter(this);
    ScrollBox1->setWidget(Panel2);
    ScrollBox1->setWidgetResizable(false);
    row->addWidget(ScrollBox1, 1);

    // On a click the current item changes before the selection does: the
    // change is handled once the clicked node is the selected one.
    Guard::connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, &Tmaindy::TreeView1Change);
}

// The small web view stays in the bottom right corner of the picture panel.
bool Tmaindy::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel2 && event->type() == QEvent::Resize)
        WebBrowser1->move(Panel2->width() - WebBrowser1->width(), Panel2->height() - WebBrowser1->height());
    return QMainWindow::eventFilter(watched, event);
}

void Tmaindy::buildRecipientTabs()
{
    TabSheet2 = tabPage(PageControl1, QStringLiteral("收件人"), QStringLiteral("TabSheet2"));
    CheckListBox1 = new TCheckListBox(TabSheet2);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setFixedWidth(160);
    DBGrid1 = gridView(TabSheet2, QStringLiteral("DBGrid1"));
    auto *row2 = new QHBoxLayout(TabSheet2);
    row2->setContentsMargins(2, 2, 2, 2);
    row2->addWidget(CheckListBox1);
    row2->addWidget(DBGrid1, 1);

    TabSheet3 = tabPage(PageControl1, QStringLiteral("发件人"), QStringLiteral("TabSheet3"));
    CheckListBox2 = new TCheckListBox(TabSheet3);
    CheckListBox2->setObjectName(QStringLiteral("CheckListBox2"));
    CheckListBox2->setFixedWidth(160);
    DBGrid2 = gridView(TabSheet3, QStringLiteral("DBGrid2"));
    auto *row3 = new QHBoxLayout(TabSheet3);
    row3->setContentsMargins(2, 2, 2, 2);
    row3->addWidget(CheckListBox2);
    row3->addWidget(DBGrid2, 1);

    DataSource1 = new TDBGridLink(DBGrid1, shuju->FDQuery4);
    DataSource2 = new TDBGridLink(DBGrid2, shuju->FDQuery5);

    Guard::connect(CheckListBox1, &QAbstractItemView::clicked, this, &Tmaindy::CheckListBox1Click);
    Guard::connect(CheckListBox2, &QAbstractItemView::clicked, this, &Tmaindy::CheckListBox2Click);
    Guard::connect(DBGrid1, &QTableView::doubleClicked, this, &Tmaindy::chuansjExecute);
    Guard::connect(DBGrid2, &QTableView::doubleClicked, this, &Tmaindy::fajianrenExecute);
}

void Tmaindy::buildBatchTab()
{
    TabSheet4 = tabPage(PageControl1, QStringLiteral("批量打印"), QStringLiteral("TabSheet4"));
    auto *column = new QVBoxLayout(TabSheet4);
    column->setContentsMargins(2, 2, 2, 2);
    auto *top = new QHBoxLayout;
    Label6 = new QLabel(QStringLiteral("收件人："), TabSheet4);
    edit7 = new QLineEdit(TabSheet4);
    edit7->setObjectName(QStringLiteral("edit7"));
    Label7 = new QLabel(QStringLiteral("地址："), TabSheet4);
    Edit8 = new QLineEdit(TabSheet4);
    Edit8->setObjectName(QStringLiteral("Edit8"));
    Label8 = new QLabel(QStringLiteral("手机："), TabSheet4);
    Edit17 = new QLineEdit(TabSheet4);
    Edit17->setObjectName(QStringLiteral("Edit17"));
    Button3 = button(QStringLiteral("查找收件人"), TabSheet4, QStringLiteral("Button3"));
    top->addWidget(Label6);
    top->addWidget(edit7);
    top->addWidget(Label7);
    top->addWidget(Edit8, 2);
    top->addWidget(Label8);
    top->addWidget(Edit17);
    top->addWidget(Button3);
    top->addStretch(1);
    column->addLayout(top);

    DBGridEh1 = gridView(TabSheet4, QStringLiteral("DBGridEh1"));
    DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    column->addWidget(DBGridEh1, 1);
    DataSource3 = new TDBGridLink(DBGridEh1, shuju->FDQuery6);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(xuanzhong);
    popupMenuOn(DBGridEh1, PopupMenu1);

    Guard::connect(Button3, &QPushButton::clicked, this, &Tmaindy::Button3Click);
}

void Tmaindy::buildListTab()
{
    ts1 = tabPage(PageControl1, QStringLiteral("打印列表"), QStringLiteral("ts1"));
    auto *column = new QVBoxLayout(ts1);
    column->setContentsMargins(2, 2, 2, 2);

    pnl3 = new QWidget(ts1);
    pnl3->setObjectName(QStringLiteral("pnl3"));
    auto *bar = new QHBoxLayout(pnl3);
    bar->setContentsMargins(0, 0, 0, 0);
    btn = actionButton(daochumoban, pnl3, QStringLiteral("btn"));
    btn8 = actionButton(daorushuju, pnl3, QStringLiteral("btn8"));
    btn4 = actionButton(baocundizhi, pnl3, QStringLiteral("btn4"));
    lbl1 = new QLabel(QStringLiteral("地址或人名模糊查： "), pnl3);
    edt1 = new QLineEdit(pnl3);
    edt1->setObjectName(QStringLiteral("edt1"));
    edt1->setFixedWidth(160);
    btn1 = button(QStringLiteral("查询"), pnl3, QStringLiteral("btn1"));
    btndayin = actionButton(dayin, pnl3, QStringLiteral("btndayin"));
    btn9 = button(QStringLiteral("清空"), pnl3, QStringLiteral("btn9"));
    for (QWidget *w : {static_cast<QWidget *>(btn), static_cast<QWidget *>(btn8),
                       static_cast<QWidget *>(btn4), static_cast<QWidget *>(lbl1),
                       static_cast<QWidget *>(edt1), static_cast<QWidget *>(btn1),
                       static_cast<QWidget *>(btndayin), static_cast<QWidget *>(btn9)})
        bar->addWidget(w);
    bar->addStretch(1);
    column->addWidget(pnl3);

    // The entry panel places its lines itself, at fixed places.
    pnl2 = new QWidget(ts1);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    pnl2->setFixedHeight(312);
    column->addWidget(pnl2);

    dbgrdh1 = gridView(ts1, QStringLiteral("dbgrdh1"));
    column->addWidget(dbgrdh1, 1);
    ds1 = new TDBGridLink(dbgrdh1, shuju->FDQuery8);

    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    N20 = pm1->addAction(xiugai->text());
    N20->setObjectName(QStringLiteral("N20"));
    connect(N20, &QAction::triggered, xiugai, &QAction::trigger);
    N10 = pm1->addAction(QStringLiteral("删除"));
    N10->setObjectName(QStringLiteral("N10"));
    popupMenuOn(dbgrdh1, pm1);

    Guard::connect(N10, &QAction::triggered, this, &Tmaindy::N10Click);
    Guard::connect(btn1, &QPushButton::clicked, this, &Tmaindy::btn1Click);
    Guard::connect(btn9, &QPushButton::clicked, this, &Tmaindy::btn9Click);
    Guard::connect(dbgrdh1, &QTableView::doubleClicked, this, &Tmaindy::xiugaiExecute);
}

void Tmaindy::buildHistoryTab()
{
    ts2 = tabPage(PageControl1, QStringLiteral("打印历史"), QStringLiteral("ts2"));
    auto *column = new QVBoxLayout(ts2);
    column->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    lbl2 = new QLabel(QStringLiteral("人名，地址模糊查询："), ts2);
    edt2 = new QLineEdit(ts2);
    edt2->setObjectName(QStringLiteral("edt2"));
    edt2->setFixedWidth(160);
    btn2 = button(QStringLiteral("查询"), ts2, QStringLiteral("btn2"));
    btn3 = button(QStringLiteral("清除打印记录"), ts2, QStringLiteral("btn3"));
    btn5 = actionButton(zhongda, ts2, QStringLiteral("btn5"));
    bar->addWidget(lbl2);
    bar->addWidget(edt2);
    bar->addWidget(btn2);
    bar->addWidget(btn3);
    bar->addWidget(btn5);
    bar->addStretch(1);
    column->addLayout(bar);
    DBGridEh2 = gridView(ts2, QStringLiteral("DBGridEh2"));
    column->addWidget(DBGridEh2, 1);
    ds2 = new TDBGridLink(DBGridEh2, shuju->FDQuery9);

    Guard::connect(btn2, &QPushButton::clicked, this, &Tmaindy::btn2Click);
    Guard::connect(btn3, &QPushButton::clicked, this, &Tmaindy::btn3Click);
    Guard::connect(DBGridEh2, &QTableView::doubleClicked, this, &Tmaindy::zhongdaExecute);
}

void Tmaindy::buildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // The last panel reaches to the bar's right end.
    const int widths[] = {70, 100, 200, 50, 50};
    for (int w : widths) {
        auto *panel = new QLabel(StatusBar1);
        const bool last = Panels.size() == 4;
        if (last)
            panel->setMinimumWidth(w);
        else
            panel->setFixedWidth(w);
        StatusBar1->addWidget(panel, last ? 1 : 0);
        Panels << panel;
    }
    setStatusBar(StatusBar1);
}

void Tmaindy::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    N1 = bar->addMenu(QStringLiteral("模板管理"));
    N7 = N1->addAction(QStringLiteral("设计模板"));
    N2 = bar->addMenu(QStringLiteral("地址维护"));
    N5 = N2->addAction(QStringLiteral("发件人地址"));
    N6 = N2->addAction(QStringLiteral("收件人地址"));
    Action11 = N2->addAction(daorudizhi->text());
    N3 = bar->addMenu(QStringLiteral("数据维护"));
    N25 = N3->addAction(QStringLiteral("密码修改"));
    N26 = N3->addAction(huifu->text());
    N27 = N3->addAction(beifen->text());
    N4 = bar->addMenu(QStringLiteral("帮助"));
    N12 = N4->addAction(QStringLiteral("关于"));
    N13 = N4->addAction(QStringLiteral("官网"));
    N14 = N4->addAction(QStringLiteral("使用说明"));

    Guard::connect(N7, &QAction::triggered, this, &Tmaindy::N7Click);
    Guard::connect(N5, &QAction::triggered, this, &Tmaindy::N5Click);
    Guard::connect(N6, &QAction::triggered, this, &Tmaindy::N6Click);
    connect(Action11, &QAction::triggered, daorudizhi, &QAction::trigger);
    Guard::connect(N25, &QAction::triggered, this, &Tmaindy::N25Click);
    connect(N26, &QAction::triggered, huifu, &QAction::trigger);
    connect(N27, &QAction::triggered, beifen, &QAction::trigger);
    Guard::connect(N12, &QAction::triggered, this, &Tmaindy::N12Click);
    Guard::connect(N13, &QAction::triggered, this, &Tmaindy::N13Click);
    Guard::connect(N14, &QAction::triggered, this, &Tmaindy::N14Click);
}

// The tab-change handler runs only for the user's change of tab; a tab
// made active by code goes through setActiveTab.
void Tmaindy::wireTabs()
{
    PageControl1->setCurrentIndex(0);
    m_lastTab = 0;
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        m_lastTab = index;
        if (m_codeTabChange > 0)
            return;
        Guard::run([this] { PageControl1Change(); });
    });
}

void Tmaindy::setActiveTab(QWidget *tab)
{
    ++m_codeTabChange;
    PageControl1->setCurrentWidget(tab);
    --m_codeTabChange;
}

void Tmaindy::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        Guard::run([this] { FormShow(); });
}

void Tmaindy::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    Guard::run([this] { FormClose(); });
}

// ---------------------------------------------------------------------------
// Frame: show, tree selection, menus, close
// ---------------------------------------------------------------------------

// Every show, in this order.
void Tmaindy::FormShow()
{
    // 1. Append mode.
    xiudizhi = false;
    m_xiuId = 0;
    // 2. The status bar.
    Panels[0]->setText(Maker::name());
    Panels[1]->setText(Maker::contact());
    Panels[2]->setText(Maker::web());
    Panels[3]->clear();
    Panels[4]->setText(Maker::version());
    // 3. The small web view.
    WebBrowser1->setSource(QUrl(Maker::newsPage()));
    // 4. A new tree helper for this show.
    TreeUtil = std::make_unique<TTreeUtils>(TreeView1, login->FDConnection1, QStringLiteral("kuaidname"),
                                            QStringLiteral("ID"), QStringLiteral("PID"),
                                            QStringLiteral("Caption"), QStringLiteral("快递"));
    // 5. The printer name kept in the settings file.
    ComboBox4->setEditText(shuju->ReadIniFile(QStringLiteral("打印"), QStringLiteral("针打")));
    // 6. The installed printers.
    fillPrinterBox(QPrinterInfo::availablePrinterNames());
    // 7. The template tree, filled on its own thread.
    TreeUtil->FillTree();
    // 8. The field font.
    duzitiExecute();
}

// The login window is the application's main window: closing it ends the
// program with every window still open.
void Tmaindy::FormClose()
{
    login->close();
}

void Tmaindy::TreeView1Change()
{
    shuaExecute();
}

// The printer box lists the given printers; its text stays, installed or
// not. Filling the list is not the user's change: nothing is written.
void Tmaindy::fillPrinterBox(const QStringList &names)
{
    const QString kept = ComboBox4->currentText();
    const QSignalBlocker block(ComboBox4);
    ComboBox4->clear();
    ComboBox4->addItems(names);
    ComboBox4->setEditText(kept);
}

// Brings a window up: shown when hidden, to the front when open.
static void bringUp(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// The address book for senders.
void Tmaindy::N5Click()
{
    kehuweihu->checkbox1->setChecked(true);
    bringUp(kehuweihu);
}

// The address book for recipients.
void Tmaindy::N6Click()
{
    kehuweihu->checkbox1->setChecked(false);
    bringUp(kehuweihu);
}

// The maker's home page, then the designer.
void Tmaindy::N7Click()
{
    shuju->URLink(homePage());
    bringUp(sheji);
}

void Tmaindy::N12Click()
{
    shuju->URLink(feedbackPage());
}

void Tmaindy::N13Click()
{
    shuju->URLink(homePage());
}

// The help file in the current directory, opened by the desktop.
void Tmaindy::N14Click()
{
    shuju->URLink(QStringLiteral("说明文档.txt"));
}

void Tmaindy::N25Click()
{
    bringUp(passedit);
}

// ---------------------------------------------------------------------------
// Template view
// ---------------------------------------------------------------------------

// The selected template's paper size and picture, loaded as the designer
// loads them; without a picture row the last ones stay. Then its boxes.
void Tmaindy::shuaExecute()
{
    const int n = TreeUtil ? TreeUtil->getSelNodeIndex() : -1;
    TemplatePicture::load(*shuju->FDQuery1, n == -1 ? 0 : n, Edit15, Edit16, Panel2, Image1);
    act2Execute();
}

// The display boxes of the selected template, one per element, in
// catalogue order, in the field font.
void Tmaindy::act2Execute()
{
    // 1. The boxes of the template shown before go.
    qDeleteAll(memo1m);
    memo1m.clear();
    // 2. The selected template; -1 matches no row.
    const int n = TreeUtil ? TreeUtil->getSelNodeIndex() : -1;
    // 3. Its element rows.
    const QList<TemplateElement> rows = TemplateStore::elements(*shuju->FDQuery1, n, TemplateStore::ByElement);
    // 4. One box per row, on the picture panel.
    QPalette palette;
    palette.setColor(QPalette::Text, FontDialog1.color());
    for (const TemplateElement &e : rows) {
        auto *box = new QPlainTextEdit(Panel2);
        box->setPlainText(e.kind == 2 ? QStringLiteral("√") + e.caption : e.caption);
        box->setGeometry(e.box);
        box->setProperty("Hint", e.id);
        box->setReadOnly(true);
        box->setFont(FontDialog1.Font);
        box->setPalette(palette);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->document()->setDocumentMargin(1);
        box->setContextMenuPolicy(Qt::NoContextMenu);
        box->show();
        memo1m << box;
    }
}

// ---------------------------------------------------------------------------
// Waybill printing
// ---------------------------------------------------------------------------

// Whether template n is gone (the designer deleted it while this window
// still shows its node); the user is told to choose another.
static bool templateDeleted(int n)
{
    if (TemplateStore::exists(*shuju->FDQuery1, n))
        return false;
    ShowMessage(QStringLiteral("所选模板已被删除，请重新选择模板"));
    return true;
}

void Tmaindy::dayinExecute()
{
    // 1. Nothing without a selected template.
    const int n = TreeUtil ? TreeUtil->getSelNodeIndex() : -1;
    if (n == -1)
        return;
    if (templateDeleted(n))
        return;
    // 2. The blank form must be on show.
    if (!Image1->hasPicture()) {
        ShowMessage(QStringLiteral("请选择快递模板"));
        return;
    }
    // The waybills are this template's own list: when the grid shows
    // another's (the designer's preview reopened it), the list is shown
    // anew first; a template without a list is told so there.
    if (PrintList::listOpenIn(*shuju->FDQuery8) != n) {
        shuaxiabiaoExecute();
        if (PrintList::listOpenIn(*shuju->FDQuery8) != n)
            return;
    }
    // 3. The paper's size, before the report is touched.
    const QSize paper = WaybillReport::paperSize(Edit15->text(), Edit16->text());
    // 4.-11. The template's report, in the field font and its colour.
    WaybillReport::build(*shuju->RMReport1, WaybillReport::Print, n, paper, Image1->picture(),
                         *shuju->FDQuery1, FontDialog1.Font, FontDialog1.color());
    // 12. The preview, from which the user prints; its PDF is named after
    // the template.
    shuju->RMReport1->Title = TreeUtil->getSelNodeCaption();
    shuju->RMReport1->ShowReport();
}

// ---------------------------------------------------------------------------
// Filling the print list from the address book
// ---------------------------------------------------------------------------

namespace {

// Where the address grids' rows hold the address that is copied into the
// list: shname, then youbian ... address.
const int kFirstAddressField = AddressBook::pickFirstField;

// The print list of template n, through the data window.
PrintList listOf(int n)
{
    return PrintList(n, *shuju->FDQuery1, *shuju->FDCommand1);
}

// The print list of the selected template.
PrintList selectedList(const TTreeUtils &tree)
{
    return listOf(tree.getSelNodeIndex());
}

// A field's text for a list column: a NULL field gives the empty text.
QString fieldText(TFDQuery *q, int column)
{
    const QString s = q->Fields(column).AsString();
    return s.isNull() ? QStringLiteral("") : s;
}

// Titles and widths of an address grid, set after every opening of its query.
void setAddressColumns(TDBGridLink *grid, bool senders)
{
    TFDGridModel *m = grid->model();
    m->setColumnTitle(2, senders ? QStringLiteral("发件人") : QStringLiteral("收件人"));
    m->setColumnTitle(3, QStringLiteral("邮编"));
    m->setColumnTitle(4, QStringLiteral("公司"));
    m->setColumnTitle(5, QStringLiteral("地区"));
    m->setColumnTitle(6, QStringLiteral("手机"));
    m->setColumnTitle(7, QStringLiteral("电话"));
    m->setColumnTitle(8, QStringLiteral("地址"));
    m->setColumnTitle(9, QStringLiteral("备注"));
    const QList<int> widths = senders ? QList<int>{0, 0, 80, 90, 50, 40, 90, 90, 250, 150}
                                      : QList<int>{0, 0, 80, 90, 40, 50, 90, 90, 250, 150};
    for (int c = 0; c < widths.size(); ++c)
        m->setColumnWidth(c, widths.at(c));
}

// Whether the query shows a row that can be copied.
bool hasCurrentRow(TFDQuery *q)
{
    // The cursor only stands on rows read in, so this reads nothing more.
    return q->Active() && q->RecNo() >= 0 && q->RecNo() < q->FetchedCount();
}

} // namespace

// After every change of tab by the user.
void Tmaindy::PageControl1Change()
{
    // 1. Every tab needs a selected template.
    if (!TreeUtil || TreeUtil->getSelNodeIndex() == -1) {
        ShowMessage(QStringLiteral("请先选择打印模板"));
        setActiveTab(TabSheet1);
        return;
    }
    QWidget *tab = PageControl1->currentWidget();
    if (tab == ts1) {
        // 2. "打印列表": the entry panel, then the list.
        duquanjianExecute();
        shuaxiabiaoExecute();
    } else if (tab == TabSheet4) {
        // 3. "批量打印": every address of every recipient contact.
        loadBatchAddresses();
    } else if (tab == TabSheet2 || tab == TabSheet3) {
        // 4. "收件人" or "发件人": both name lists.
        loadNameLists();
    }
    // 5. "快递单模板" and "打印历史": nothing more.
}

// Both name lists: recipients (kind 0) on the left of "收件人", every other
// contact on "发件人", in the order of the table.
void Tmaindy::loadNameLists()
{
    QStringList recipients;
    QStringList others;
    AddressBook(login->FDConnection1).names(recipients, others);
    // Tens of thousands of names: each list takes them in one insertion.
    CheckListBox1->setItems(recipients);
    CheckListBox2->setItems(others);
}

// Every address of every recipient contact into the batch grid.
void Tmaindy::loadBatchAddresses()
{
    AddressBook::openRecipientAddresses(*shuju->FDQuery6);
    setAddressColumns(DataSource3, false);
}

// The addresses of every contact that bears the name selected in 'names'.
void Tmaindy::loadContactAddresses(TCheckListBox *names, TDBGridLink *grid, bool senders)
{
    if (names->currentRow() < 0)
        return;
    TFDQuery *q = grid == DataSource1 ? shuju->FDQuery4 : shuju->FDQuery5;
    AddressBook::openAddressesNamed(*q, names->currentText());
    setAddressColumns(grid, senders);
}

void Tmaindy::CheckListBox1Click()
{
    loadContactAddresses(CheckListBox1, DataSource1, false);
}

void Tmaindy::CheckListBox2Click()
{
    loadContactAddresses(CheckListBox2, DataSource2, true);
}

// Double click on a recipient address: one new list row.
void Tmaindy::chuansjExecute()
{
    if (!hasCurrentRow(shuju->FDQuery4))
        return;
    selectedList(*TreeUtil).appendRecipient(PrintList::addressAt(*shuju->FDQuery4, kFirstAddressField));
    ShowMessage(QStringLiteral("请选择发件人地址"));
    setActiveTab(TabSheet3);
}

// Double click on a sender address: that sender into every row of the list.
void Tmaindy::fajianrenExecute()
{
    TFDQuery *address = shuju->FDQuery5;
    if (!hasCurrentRow(address))
        return;
    // 1.-3. Every row of the list gets this sender.
    if (!selectedList(*TreeUtil).setSender(PrintList::addressAt(*address, kFirstAddressField))) {
        ShowMessage(QStringLiteral("此快递单模板没有寄件人栏目，无法写入寄件人"));
        return;
    }
    // 4. On to the list.
    ShowMessage(QStringLiteral("已经选择寄件人！"));
    setActiveTab(ts1);
    duquanjianExecute();
    shuaxiabiaoExecute();
}

// "查找收件人": recipient addresses whose person, street address and mobile
// contain the three boxes' texts ("%" and "_" are wildcards).
void Tmaindy::Button3Click()
{
    AddressBook::findRecipientAddresses(*shuju->FDQuery6, edit7->text(), Edit8->text(), Edit17->text());
    setAddressColumns(DataSource3, false);
}

// "选中": one recipient row per selected address, in the grid's order, all
// in one transaction; the rows appended before a failure stay.
void Tmaindy::xuanzhongExecute()
{
    const QList<int> rows = DataSource3->SelectedRows();
    // The picked rows are read where they stand: the grid's cursor stays.
    if (!rows.isEmpty())
        selectedList(*TreeUtil).appendRecipients(*shuju->FDQuery6, rows, kFirstAddressField);
    ShowMessage(QStringLiteral("请选择发件人地址"));
    setActiveTab(ts1);
    shuaxiabiaoExecute();
}

// ---------------------------------------------------------------------------
// Entry panel and list maintenance
// ---------------------------------------------------------------------------

// Builds the entry panel for the selected template: one line per element,
// eleven lines a column. A rebuilt panel is empty and in append mode.
void Tmaindy::duquanjianExecute()
{
    // 1. The controls of the last build go, from the last to the first.
    const QList<QWidget *> old = pnl2->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = old.crbegin(); it != old.crend(); ++it)
        delete *it;
    label1m.clear();
    label2m.clear();
    edit1m.clear();
    checkm.clear();
    xiudizhi = false;
    m_xiuId = 0;
    m_panelList = -1;

    // 2. The template's elements, in the order they were placed.
    const int n = TreeUtil ? TreeUtil->getSelNodeIndex() : -1;
    const QList<TemplateElement> elements =
        TemplateStore::elements(*shuju->FDQuery1, n, TemplateStore::AsStored);

    // 3. One line per element.
    for (int i = 0; i < elements.size(); ++i) {
        const TemplateElement &e = elements.at(i);
        const int c = i / 11;
        const int r = i % 11;
        const int top = r * 25 + 20;
        auto *number = new QLabel(QString::number(e.element), pnl2);
        number->setGeometry(c * 245 + 5, top, 30, 20);
        number->show();
        label1m << number;
        if (e.kind == 2) {
            auto *tick = new QCheckBox(e.caption, pnl2);
            tick->setGeometry(c * 245 + 35, top, 100, 20);
            tick->show();
            label2m << nullptr;
            edit1m << nullptr;
            checkm << tick;
        } else {
            auto *label = new QLabel(e.caption, pnl2);
            label->setGeometry(c * 245 + 35, top, 100, 20);
            label->show();
            auto *edit = new QLineEdit(pnl2);
            edit->setGeometry(c * 245 + 140, top, 100, 20);
            edit->show();
            label2m << label;
            edit1m << edit;
            checkm << nullptr;
        }
    }
    m_panelList = n;
}

// Shows the whole print list of the selected template in the list grid.
void Tmaindy::shuaxiabiaoExecute()
{
    // 1. A template must be selected.
    if (!TreeUtil || TreeUtil->getSelNodeIndex() == -1) {
        ShowMessage(QStringLiteral("请选择快递单"));
        return;
    }
    const int n = TreeUtil->getSelNodeIndex();
    // 2. Does its list exist?
    // 3. No list yet: the designer makes it.
    if (!listOf(n).exists()) {
        ShowMessage(QStringLiteral("缺少快递数据请添加"));
        bringUp(sheji);
        return;
    }
    // The grid's horizontal scroll bar stays as it is until the grid is laid
    // out by the widths of step 5: measured by the widths the reopening
    // gives first, it would show and hide again.
    const Qt::ScrollBarPolicy bar = dbgrdh1->horizontalScrollBarPolicy();
    dbgrdh1->setHorizontalScrollBarPolicy(dbgrdh1->horizontalScrollBar()->isVisibleTo(dbgrdh1)
                                              ? Qt::ScrollBarAlwaysOn
                                              : Qt::ScrollBarAlwaysOff);
    const auto release = qScopeGuard([this, bar] {
        if (dbgrdh1->isVisible())
            dbgrdh1->doItemsLayout();
        dbgrdh1->setHorizontalScrollBarPolicy(bar);
    });
    // 4. The list.
    listOf(n).openAll(*shuju->FDQuery8);
    // 5. Every column 60 pixels wide.
    setListColumnWidths();
}

void Tmaindy::setListColumnWidths()
{
    for (int c = 0; c < shuju->FDQuery8->FieldCount(); ++c)
        ds1->model()->setColumnWidth(c, 60);
}

// The list shown in the grid when it belongs to the selected template and
// has a current row; otherwise says why not and gives -1.
int Tmaindy::gridRowList(qlonglong &id)
{
    const int n = TreeUtil ? TreeUtil->getSelNodeIndex() : -1;
    if (n == -1) {
        ShowMessage(QStringLiteral("请先选择打印模板"));
        return -1;
    }
    if (templateDeleted(n))
        return -1;
    // The grid's query is shared: the design preview may have opened it on
    // another template's list, or on this one.
    TFDQuery *q = shuju->FDQuery8;
    if (PrintList::listOpenIn(*q) != n) {
        ShowMessage(QStringLiteral("表格显示的不是所选模板的打印列表，请刷新列表"));
        return -1;
    }
    if (q->IsEmpty() || q->RecNo() < 0) {
        ShowMessage(QStringLiteral("打印列表中没有选中的行"));
        return -1;
    }
    id = q->Fields(0).AsInteger();
    return n;
}

// Loads the grid's current row into the entry panel and enters edit mode.
void Tmaindy::xiugaiExecute()
{
    qlonglong id = 0;
    const int n = gridRowList(id);
    if (n == -1)
        return;
    // The panel must be the one of the list the row comes from.
    if (m_panelList != n)
        duquanjianExecute();
    // 2. The row.
    const PrintList::Row row = listOf(n).row(id);
    if (row.isEmpty()) {
        ShowMessage(QStringLiteral("这一行已被删除，请刷新列表"));
        return;
    }
    // 1. Edit mode, with the row's Id.
    xiudizhi = true;
    m_xiuId = id;
    // 3. Each element's value by position: element i is column i+1.
    for (int i = 0; i < label1m.size() && i + 1 < row.size(); ++i) {
        const QString value = TField::textOf(row.at(i + 1).value);
        if (edit1m.at(i))
            edit1m.at(i)->setText(value);
        else if (checkm.at(i))
            checkm.at(i)->setChecked(value == QStringLiteral("√"));
    }
}

// Writes the entry panel into the list it was built for: over the row that
// 修改 loaded when it still exists, else as a new row.
void Tmaindy::baocundizhiExecute()
{
    // 1. No template: nothing.
    if (!TreeUtil || TreeUtil->getSelNodeIndex() == -1)
        return;
    const int n = m_panelList != -1 ? m_panelList : TreeUtil->getSelNodeIndex();
    if (templateDeleted(n))
        return;
    PrintList list = listOf(n);
    // 2., 4. Each element's value into its column by position: element i
    // is column i+1, whatever its name is now. A tick box not checked is
    // the empty text.
    const QStringList columns = list.columns();
    PrintList::Row values;
    for (int i = 0; i < label1m.size() && i + 1 < columns.size(); ++i) {
        if (edit1m.at(i))
            values << PrintList::Cell{columns.at(i + 1), edit1m.at(i)->text()};
        else if (checkm.at(i))
            values << PrintList::Cell{columns.at(i + 1),
                                      checkm.at(i)->isChecked() ? QStringLiteral("√") : QStringLiteral("")};
    }
    // 3., 5. Over the loaded row when there is one, else a new row.
    if (!(xiudizhi && m_xiuId > 0 && list.update(m_xiuId, values)))
        list.append(values);
    // 6. Append mode again.
    xiudizhi = false;
    m_xiuId = 0;
    // 7. The list as stored.
    shuaxiabiaoExecute();
    // 8.
    ShowMessage(QStringLiteral("保存成功 "));
}

// Deletes the grid's current row from the list it shows.
void Tmaindy::N10Click()
{
    qlonglong id = 0;
    const int n = gridRowList(id);
    if (n == -1)
        return;
    // 1. The row.
    listOf(n).remove(id);
    // 2. The list shown anew.
    shuaxiabiaoExecute();
}

// Searches the list by the recipient's name and address; "%" and "_" in
// the text act as wildcards.
void Tmaindy::btn1Click()
{
    if (!TreeUtil || TreeUtil->getSelNodeIndex() == -1) {
        ShowMessage(QStringLiteral("请先选择打印模板"));
        return;
    }
    // 1. The matching rows.
    selectedList(*TreeUtil).openSearch(*shuju->FDQuery8, edt1->text());
    // 2. Every column 60 pixels wide.
    setListColumnWidths();
}

// ---------------------------------------------------------------------------
// Print history
// ---------------------------------------------------------------------------

// "清空": every row of the list into the history, then the list emptied,
// both or neither.
void Tmaindy::btn9Click()
{
    // 1. Without a template nothing happens.
    if (!TreeUtil || TreeUtil->getSelNodeIndex() == -1)
        return;
    // 2.-3. Every row into the history, all with the time of this move, and
    // the list emptied: both or neither.
    selectedList(*TreeUtil).moveToHistory();
    // 4. The list shown anew.
    shuaxiabiaoExecute();
}

// "查询": history rows whose recipient or sender name or address contains
// the text ("%" and "_" are wildcards).
void Tmaindy::btn2Click()
{
    // 1., 2. The matching rows.
    TFDQuery *q = shuju->FDQuery9;
    PrintHistory(*shuju->FDCommand1).search(*q, edt2->text());
    // 3. Every column 60 pixels wide.
    for (int c = 0; c < q->FieldCount(); ++c)
        ds2->model()->setColumnWidth(c, 60);
}

// "清除打印记录": the whole history deleted once the user agrees; the grid
// then shows what is left of it.
void Tmaindy::btn3Click()
{
    if (DialogService::instance().question(QStringLiteral("确定要清除全部打印记录吗？"), QStringLiteral("提示"))
        != DialogService::Yes)
        return;
    PrintHistory(*shuju->FDCommand1).clear();
    if (shuju->FDQuery9->Active())
        btn2Click();
}

// "重打": the current history row back into the list of the template
// selected now.
void Tmaindy::zhongdaExecute()
{
    if (!TreeUtil || TreeUtil->getSelNodeIndex() == -1)
        return;
    TFDQuery *history = shuju->FDQuery9;
    if (!hasCurrentRow(history))
        return;
    QStringList values;
    for (int i = 0; i < PrintList::standardColumns().size(); ++i)
        values << fieldText(history, i + 1);
    selectedList(*TreeUtil).putBack(values);
}

// ---------------------------------------------------------------------------
// Spreadsheet exchange
// ---------------------------------------------------------------------------

#include "platform/data/Rtl.h"
#include "platform/data/TFDCommand.h"
#include "platform/data/TFDConnection.h"
#include "platform/sheet/ESheetError.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/TExcelApplication.h"
#include "platform/sheet/TExcelWorkbook.h"

#include <new>

namespace {

// The open dialog of both imports: the three formats a workbook is read in.
const QString kSheetFilter = QStringLiteral("Excel(*.xls;*.xlsx;*.ods)|*.xls;*.xlsx;*.ods");
const QString kSheetTitle = QStringLiteral("请选择相应的Excel文件");

void showImportError()
{
    DialogService::instance().messageBox(QStringLiteral("导入数据出错！请检查文件的格式是否正确！"),
                                         QStringLiteral("提示信息"), DialogService::Information);
}

void showImportDone()
{
    DialogService::instance().messageBox(QStringLiteral("数据导入成功!"), QStringLiteral("警告"),
                                         DialogService::Warning);
}

} // namespace

// Writes the selected template's list into a new workbook that the desktop's
// spreadsheet application shows: row 1 the column names, then one row per
// list row, every data cell in the text format "@".
void Tmaindy::daochumobanExecute()
{
    // 1. No template selected: nothing happens.
    if (!TreeUtil || TreeUtil->getSelNodeIndex() == -1)
        return;
    const int n = TreeUtil->getSelNodeIndex();

    // 2. The spreadsheet application, asked before anything is written.
    TExcelApplication ExcelApplication1;
    try {
        ExcelApplication1.Connect();
    } catch (const ESheetError &) {
        DialogService::instance().messageBox(QStringLiteral("Excel 没有安装!"), QStringLiteral("警告"),
                                             DialogService::Warning);
        return;
    }

    // 5. The list, opened before the workbook is made: a missing list shows
    // the database's error and leaves no empty workbook behind.
    TFDQuery *q = shuju->FDQuery1;
    listOf(n).openAll(*q);

    // 3, 4. A new workbook and its first sheet.
    const std::unique_ptr<TExcelWorkbook> ExcelWorkbook1 = ExcelApplication1.WorkbooksAdd(TreeUtil->getSelNodeCaption());

    // 6. Header: the list's column names in the default format.
    for (int i = 0; i < q->FieldCount(); ++i)
        ExcelWorkbook1->setCell(1, i + 1, q->fieldName(i));

    // 7. Data: each cell the text format, then its value.
    int row = 2;
    q->First();
    while (!q->Eof()) {
        for (int i = 0; i < q->FieldCount(); ++i) {
            const TField field = q->Fields(i);
            ExcelWorkbook1->setNumberFormatLocal(row, i + 1, QStringLiteral("@"));
            ExcelWorkbook1->setCell(row, i + 1, field.IsNull() ? QVariant() : QVariant(field.AsString()));
        }
        ++row;
        q->Next();
    }

    // 8. The workbook is written as a file of its own and shown by the
    // spreadsheet application; it is the user's from now on.
    ExcelWorkbook1->Show();
}

// Appends the rows of a workbook's first sheet to the selected template's
// list: from row 2 down while column 2 is not blank, column k+1 into the
// list's column k. One transaction: rows before a failing one stay.
void Tmaindy::daorushujuExecute()
{
    // 1. The file.
    const QString file = DialogService::instance().openFileName(kSheetFilter, kSheetTitle);
    if (file.isEmpty())
        return;
    // 2. The list of the selected template.
    const int n = TreeUtil ? TreeUtil->getSelNodeIndex() : -1;

    // 3, 4. The workbook is read without any application; a file that
    // cannot be read changes nothing.
    std::unique_ptr<SheetReader> sheet;
    try {
        sheet = SheetReader::open(file);
    } catch (const ESheetError &) {
        showImportError();
        return;
    }

    // 5. The list's columns are read once; each sheet row is appended,
    // column k+1 into the list's column k by its name.
    PrintList list = listOf(n);
    try {
        const QStringList columns = list.columns();
        ImportRun::run(login->FDConnection1, [&](TransactionGuard &tx) {
            int row = 2;
            PrintList::Row values;
            while (!Rtl::Trim(sheet->cellText(row, 2)).isEmpty()) {
                tx.row([&] {
                    values.clear();
                    for (int k = 1; k < columns.size(); ++k)
                        values << PrintList::Cell{columns.at(k), Rtl::Trim(sheet->cellText(row, k + 1))};
                    list.append(values);
                }, TransactionGuard::OneStatement);
                ++row;
            }
        });
    } catch (const std::bad_alloc &) {
        throw;   // the error handler says that memory ran out
    } catch (const ETransactionLost &) {
        throw;   // nor is it the file's fault: nothing of the import was kept
    } catch (...) {
        showImportError();
        return;
    }

    // 7. Done.
    showImportDone();
    // 8. The grid shows the new rows.
    shuaxiabiaoExecute();
}

// Adds the rows of a workbook's first sheet to the address book, each as a
// new recipient contact with one address: from row 2 down while column 1
// is not blank. A contact and its address are stored together; rows before
// a failing one stay.
void Tmaindy::daorudizhiExecute()
{
    // 1. The file, read without any application; a file that cannot be read
    // changes nothing.
    const QString file = DialogService::instance().openFileName(kSheetFilter, kSheetTitle);
    if (file.isEmpty())
        return;
    std::unique_ptr<SheetReader> sheet;
    try {
        sheet = SheetReader::open(file);
    } catch (const ESheetError &) {
        showImportError();
        return;
    }

    // 2. Row by row, in one transaction. Each contact with its address is
    // stored together or not at all.
    AddressBook book(login->FDConnection1);
    try {
        ImportRun::run(login->FDConnection1, [&](TransactionGuard &tx) {
            int row = 2;
            while (!Rtl::Trim(sheet->cellText(row, 1)).isEmpty()) {
                // 2.1 The row's texts: name, company, region, postcode,
                // mobile, telephone, address.
                const QString name = Rtl::Trim(sheet->cellText(row, 2));
                QStringList details;
                for (int column = 3; column <= 8; ++column)
                    details << Rtl::Trim(sheet->cellText(row, column));
                // 2.2 The contact and its address.
                book.addRecipient(tx, name, details);
                // 2.3
                ++row;
            }
        });
        // 3. All rows stored.
    } catch (const std::bad_alloc &) {
        throw;   // the error handler says that memory ran out
    } catch (const ETransactionLost &) {
        throw;   // nor is it the file's fault: nothing of the import was kept
    } catch (...) {
        showImportError();
        return;
    }

    // 4. Done; no view is refreshed.
    showImportDone();
}

// ---------------------------------------------------------------------------
// Settings: field font and printer; backup and restore
// ---------------------------------------------------------------------------

// Reads the field font from the settings file, key by key. A key that is
// missing leaves its part of the font as it is; a size or colour that is
// there but not a whole number is reported, and the keys after it are not
// read.
void Tmaindy::duzitiExecute()
{
    const QString section = QStringLiteral("title");
    // 1. The style: each word found anywhere in the value.
    const QString style = shuju->ReadIniFile(section, QStringLiteral("font-style"));
    FontDialog1.Font.setBold(style.contains(QStringLiteral("fsBold")));
    FontDialog1.Font.setItalic(style.contains(QStringLiteral("fsItalic")));
    FontDialog1.Font.setUnderline(style.contains(QStringLiteral("fsUnderline")));
    FontDialog1.Font.setStrikeOut(style.contains(QStringLiteral("fsStrikeOut")));
    // 2. The size in points.
    const QString size = shuju->ReadIniFile(section, QStringLiteral("font-size"));
    if (!size.isEmpty()) {
        const int points = Rtl::StrToInt(size);
        if (points > 0)
            FontDialog1.Font.setPointSize(points);
    }
    // 3. The name.
    const QString name = shuju->ReadIniFile(section, QStringLiteral("font-name"));
    if (!name.isEmpty())
        FontDialog1.Font.setFamily(name);
    // 4. The colour.
    const QString color = shuju->ReadIniFile(section, QStringLiteral("font-color"));
    if (!color.isEmpty())
        FontDialog1.Color = Rtl::StrToInt(color);
}

// The font's size in whole points.
static int pointsOf(const QFont &font)
{
    if (font.pointSizeF() > 0)
        return qRound(font.pointSizeF());
    return qRound(font.pixelSize() * 72.0 / 96.0);
}

// Chooses the field font and its colour, gives it to the boxes on show and
// stores it key by key.
void Tmaindy::Button1Click()
{
    // 1. The dialog opens with the field font.
    QFont font = FontDialog1.Font;
    const QColor before = FontDialog1.color();
    QColor color = before;
    if (!DialogService::instance().chooseFont(font, color))
        return;
    // 2. The chosen font is the field font; the boxes on show take it. A
    // colour left as it was keeps its value (the system's window text).
    FontDialog1.Font = font;
    if (color.rgb() != before.rgb())
        FontDialog1.Color = TFontDialog::fromQColor(color);
    QPalette palette;
    palette.setColor(QPalette::Text, FontDialog1.color());
    for (QPlainTextEdit *box : memo1m) {
        box->setFont(FontDialog1.Font);
        box->setPalette(palette);
    }
    // 3. Stored: size, colour, the last of bold, italic and strikeout, name.
    const QString section = QStringLiteral("title");
    shuju->SetIniFile(section, QStringLiteral("font-size"), QString::number(pointsOf(FontDialog1.Font)));
    shuju->SetIniFile(section, QStringLiteral("font-color"), QString::number(FontDialog1.Color));
    if (FontDialog1.Font.bold())
        shuju->SetIniFile(section, QStringLiteral("font-style"), QStringLiteral("fsBold"));
    if (FontDialog1.Font.italic())
        shuju->SetIniFile(section, QStringLiteral("font-style"), QStringLiteral("fsItalic"));
    if (FontDialog1.Font.strikeOut())
        shuju->SetIniFile(section, QStringLiteral("font-style"), QStringLiteral("fsStrikeOut"));
    shuju->SetIniFile(section, QStringLiteral("font-name"), FontDialog1.Font.family());
}

// The user changed the printer box's text: it is kept for the next show.
void Tmaindy::ComboBox4Change()
{
    shuju->SetIniFile(QStringLiteral("打印"), QStringLiteral("针打"), Rtl::Trim(ComboBox4->currentText()));
}

// Copies the database to the backup file, as one whole state of it.
void Tmaindy::beifenExecute()
{
    // 1.
    QString why;
    if (!DatabaseBackup(login->FDConnection1).backup(why)) {
        ShowMessage(QStringLiteral("数据备份失败：%1。原有的备份文件没有改变。").arg(why));
        return;
    }
    // 2.
    ShowMessage(QStringLiteral("备份文件文件为：Zelqon.bak 已经生成！"));
}

// Copies the backup over the database, its connection closed first. The
// next database action opens the restored file with the password of the
// last login.
void Tmaindy::huifuExecute()
{
    // 1.–2.
    QString why;
    switch (DatabaseBackup(login->FDConnection1).restore(why)) {
    case DatabaseBackup::Restore::NoBackup:
        ShowMessage(QStringLiteral("没有找到备份文件 Zelqon.bak，数据没有恢复。"));
        return;
    case DatabaseBackup::Restore::NotWhole:
        ShowMessage(QStringLiteral("恢复数据失败：Zelqon.bak 不是完整的数据库备份，数据库没有改变。"));
        return;
    case DatabaseBackup::Restore::Failed:
        ShowMessage(QStringLiteral("恢复数据失败：%1。数据库没有改变。").arg(why));
        return;
    case DatabaseBackup::Restore::Done:
        break;
    }
    // 3.
    ShowMessage(QStringLiteral("备份文件已经恢复，请重新登录！"));
}
