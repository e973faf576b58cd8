#include "designer/Tsheji.h"

#include "core/TemplatePicture.h"
#include "core/Tlogin.h"
#include "core/TreeFillThrd.h"
#include "core/TreeUtils.h"
#include "core/Tshuju.h"
#include "core/WaybillReport.h"
#include "platform/data/Rtl.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/report/TRMReport.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TTreeView.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <cmath>

Tsheji *sheji = nullptr;

namespace {

const QString kJpegFilter = QStringLiteral("图片(*.JPG)|*.JPG");
const QString kJpegTitle = QStringLiteral("请选择相应的图片文件");
// The largest paper side the designer accepts, in millimetres.
constexpr int kMaxPaper = 2000;

QString makerPage(const QString &path)
{
    return QStringLiteral("https://") + Maker::web() + path;
}

} // namespace

Tsheji::Tsheji(QWidget *parent)
    : QMainWindow(parent),
      Label1(new QLabel(QStringLiteral("请输入标题:"))),
      edtCaption(new QLineEdit),
      btnAdd(new QPushButton(QStringLiteral("添加快递"))),
      Edit15(new QLineEdit(QStringLiteral("210"))),
      Edit16(new QLineEdit(QStringLiteral("120"))),
      Button5(new QPushButton(QStringLiteral("修改底图 "))),
      Button6(new QPushButton(QStringLiteral("保存数据 "))),
      btn6(new QPushButton(QStringLiteral("打印预览"))),
      TreeView1(new TTreeView),
      PopupMenu1(new QMenu(this)),
      lblNodeCaption(new QLabel(QStringLiteral("请选择"))),
      lblNodeIndex(new QLabel(QStringLiteral("请选择"))),
      lblParentCaption(new QLabel(QStringLiteral("请选择"))),
      lblParentIndex(new QLabel(QStringLiteral("请选择"))),
      rzpgcntrl1(new QTabWidget),
      TabSheet1(new QWidget),
      TabSheet2(new QWidget),
      ScrollBox1(new QScrollArea),
      Panel2(new QWidget),
      Image1(new TImage(Panel2)),
      StatusBar1(new QStatusBar)
{
    setObjectName(QStringLiteral("sheji"));
    setWindowTitle(QStringLiteral("Zelqon快递单设计"));

    // Menus
    QMenu *system = menuBar()->addMenu(QStringLiteral("系统设置"));
    MenuItem2 = system->addAction(QStringLiteral("退出"));
    QMenu *backup = menuBar()->addMenu(QStringLiteral("数据备份"));
    N5 = backup->addAction(QStringLiteral("备份"));
    N6 = backup->addAction(QStringLiteral("恢复备份"));
    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助"));
    N8 = help->addAction(QStringLiteral("关于"));
    N16 = help->addAction(QStringLiteral("问题反馈"));
    N17 = help->addAction(QStringLiteral("官方主页"));

    // Top bar
    for (QPushButton *b : {btnAdd, Button5, Button6, btn6})
        b->setAutoDefault(false);
    Edit15->setMaximumWidth(60);
    Edit16->setMaximumWidth(60);
    edtCaption->setMaximumWidth(160);
    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(edtCaption);
    top->addWidget(btnAdd);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("快递单宽高：")));
    top->addWidget(new QLabel(QStringLiteral("宽：")));
    top->addWidget(Edit15);
    top->addWidget(new QLabel(QStringLiteral("MM     高：")));
    top->addWidget(Edit16);
    top->addWidget(new QLabel(QStringLiteral("MM ")));
    top->addSpacing(12);
    top->addWidget(Button5);
    top->addWidget(Button6);
    top->addWidget(btn6);
    top->addStretch(1);

    // Template tree with its popup
    acAdd = PopupMenu1->addAction(QStringLiteral("添加分类"));
    acAddChild = PopupMenu1->addAction(QStringLiteral("添加子分类"));
    acEdit = PopupMenu1->addAction(QStringLiteral("编辑分类"));
    PopupMenu1->addSeparator();
    acDelete = PopupMenu1->addAction(QStringLiteral("删除分类"));
    TreeView1->PopupMenu = PopupMenu1;
    TreeView1->setMinimumWidth(180);
    TreeView1->setMaximumWidth(260);

    // Layout panel: the picture at its top left corner
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->resize(878, 409);
    Image1->setGeometry(0, 0, 872, 400);
    ScrollBox1->setWidget(Panel2);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *layoutTab = new QVBoxLayout(TabSheet1);
    layoutTab->setContentsMargins(0, 0, 0, 0);
    layoutTab->addWidget(ScrollBox1);
    rzpgcntrl1->addTab(TabSheet1, QStringLiteral("打印排版"));
    rzpgcntrl1->addTab(TabSheet2, QStringLiteral("打印元素"));
    rzpgcntrl1->setCurrentIndex(0);

    // Bottom panel
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("分类名称：")));
    bottom->addWidget(lblNodeCaption);
    bottom->addSpacing(16);
    bottom->addWidget(new QLabel(QStringLiteral("分类编号：")));
    bottom->addWidget(lblNodeIndex);
    bottom->addSpacing(16);
    bottom->addWidget(new QLabel(QStringLiteral("上级分类：")));
    bottom->addWidget(lblParentCaption);
    bottom->addSpacing(16);
    bottom->addWidget(new QLabel(QStringLiteral("上级编号：")));
    bottom->addWidget(lblParentIndex);
    bottom->addStretch(1);

    auto *middle = new QHBoxLayout;
    middle->addWidget(TreeView1);
    middle->addWidget(rzpgcntrl1, 1);

    auto *central = new QWidget;
    auto *main = new QVBoxLayout(central);
    main->addLayout(top);
    main->addLayout(middle, 1);
    main->addLayout(bottom);
    setCentralWidget(central);

    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(StatusBar1);
        StatusBar1->addWidget(panel, i == 2 ? 2 : 1);
        Panels << panel;
    }
    StatusBar1->setSizeGripEnabled(false);
    setStatusBar(StatusBar1);
    resize(1140, 720);

    // Handlers
    Guard::connect(btnAdd, &QPushButton::clicked, this, &Tsheji::acAddExecute);
    Guard::connect(acAdd, &QAction::triggered, this, &Tsheji::acAddExecute);
    Guard::connect(acAddChild, &QAction::triggered, this, &Tsheji::acAddChildExecute);
    Guard::connect(acEdit, &QAction::triggered, this, &Tsheji::acEditExecute);
    Guard::connect(acDelete, &QAction::triggered, this, &Tsheji::acDeleteExecute);
    Guard::connect(Button5, &QPushButton::clicked, this, &Tsheji::Button5Click);
    Guard::connect(Button6, &QPushButton::clicked, this, &Tsheji::Button6Click);
    Guard::connect(btn6, &QPushButton::clicked, this, &Tsheji::btn6Click);
    Guard::connect(MenuItem2, &QAction::triggered, this, &Tsheji::MenuItem2Click);
    Guard::connect(N8, &QAction::triggered, this, &Tsheji::N8Click);
    Guard::connect(N16, &QAction::triggered, this, &Tsheji::N16Click);
    Guard::connect(N17, &QAction::triggered, this, &Tsheji::N17Click);
    Guard::connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, &Tsheji::TreeView1Change);
    Guard::connect(rzpgcntrl1, &QTabWidget::currentChanged, this, &Tsheji::rzpgcntrl1Change);
    TreeView1->OnDragOver = [this](QObject *Source, int X, int Y, bool &Accept) {
        Guard::run([&] { TreeView1DragOver(Source, X, Y, Accept); });
    };
    TreeView1->OnDragDrop = [this](QObject *Source, int X, int Y) {
        Guard::run([&] { TreeView1DragDrop(Source, X, Y); });
    };
    TreeView1->OnEdited = [this](QTreeWidgetItem *Node, QString &S) {
        Guard::run([&] { TreeView1Edited(Node, S); });
    };
}

Tsheji::~Tsheji() = default;

void Tsheji::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        Guard::run([this] { FormShow(); });
}

// ---------------------------------------------------------------- window

void Tsheji::FormShow()
{
    shuju->FDQuery1->setConnection(login->FDConnection1);
    Panels[0]->setText(Maker::name());
    Panels[1]->setText(Maker::contact());
    Panels[2]->setText(Maker::web());
    Panels[3]->setText(QString());
    Panels[4]->setText(Maker::version());
    TreeUtil = std::make_unique<TTreeUtils>(TreeView1, login->FDConnection1,
                                            QStringLiteral("kuaidname"), QStringLiteral("ID"),
                                            QStringLiteral("PID"), QStringLiteral("Caption"),
                                            QStringLiteral("快递"));
    TreeUtil->FillTree();
}

void Tsheji::MenuItem2Click()
{
    close();
}

void Tsheji::N8Click()
{
    shuju->URLink(makerPage(QStringLiteral("/about")));
}

void Tsheji::N16Click()
{
    shuju->URLink(makerPage(QStringLiteral("/feedback")));
}

void Tsheji::N17Click()
{
    shuju->URLink(makerPage(QStringLiteral("/")));
}

// ---------------------------------------------------------------- template tree

void Tsheji::acAddExecute()
{
    // The pending picture as it was, put back when the choice fails.
    const QString oldName = jpgFilename;
    const bool oldFlag = xiupic;
    const int oldOwner = jpgOwner;

    xiupic = true;
    if (edtCaption->text().isEmpty()) {
        ShowMessage(QStringLiteral("输入快递名称"));
        edtCaption->setFocus();
        return;
    }
    const QString file = DialogService::instance().openFileName(kJpegFilter, kJpegTitle);
    if (file.isEmpty())
        return;
    const QImage shownBefore = Image1->picture();
    if (!showChosenPicture(file)) {
        jpgFilename = oldName;
        xiupic = oldFlag;
        jpgOwner = oldOwner;
        return;
    }
    jpgFilename = QFileInfo(file).absoluteFilePath();
    jpgOwner = -1;
    if (!TreeUtil || !TreeUtil->AddNode(edtCaption->text(), -1)) {
        // Nothing was added: the picture goes with no template, and the
        // layout shows what it showed before.
        Image1->setPicture(shownBefore);
        return;
    }
    jpgOwner = TreeUtil->getSelNodeIndex();
    TreeView1->setFocus();
}

void Tsheji::acAddChildExecute()
{
    if (TreeUtil)
        TreeUtil->AddChildNode(edtCaption->text(), -1);
}

void Tsheji::acEditExecute()
{
    TreeView1->EditSelected();
}

// The ids of template N and of every template below it, from the table.
QList<int> Tsheji::subtreeIds(int N)
{
    TFDQuery *q = shuju->FDQuery1;
    q->Close();
    q->SQL.setText(QStringLiteral(
        "with recursive sub(id) as (select :1 union select k.Id from kuaidname k join sub on k.PID = sub.id) "
        "select id from sub"));
    q->ParamByName(QStringLiteral("1")).setAsInteger(N);
    q->Open();
    QList<int> ids;
    for (int r = 0; r < q->RecordCount(); ++r)
        ids << int(q->value(r, 0).toLongLong());
    q->Close();
    return ids;
}

// Removes what belongs to the templates: their element rows, picture rows
// and print lists.
void Tsheji::removeTemplates(const QList<int> &ids)
{
    TFDConnection *conn = login->FDConnection1;
    for (int N : ids) {
        const QString T = QStringLiteral("a") + QString::number(N);
        conn->ExecSQL(QStringLiteral(" delete from kuaidican  where KID =:1  "), {N});
        conn->ExecSQL(QStringLiteral(" delete from kuaidpic   where KID =:1  "), {N});
        TFDQuery *q = shuju->FDQuery1;
        q->Close();
        q->SQL.setText(QStringLiteral(
            "SELECT  name  FROM sqlite_master where type = 'table' and name = :1 "));
        q->ParamByName(QStringLiteral("1")).setAsString(T);
        q->Open();
        const bool exists = !q->IsEmpty();
        q->Close();
        if (exists)
            conn->ExecSQL(QStringLiteral(" DROP TABLE \"") + T + QLatin1Char('"'));
    }
}

void Tsheji::acDeleteExecute()
{
    if (!TreeUtil)
        return;
    QTreeWidgetItem *selected = TreeView1->Selected();
    if (!selected)
        return;
    const int N = TreeUtil->getSelNodeIndex();
    const QString text = selected->text(0);
    if (DialogService::instance().question(QStringLiteral("你确认要删除\"") + text + QStringLiteral("\"吗?"),
                                           QStringLiteral("提示"))
        != DialogService::Yes)
        return;
    // The question let events run: take the node again by its id.
    QTreeWidgetItem *node = TreeView1->Selected();
    const PNodeData d = TTreeUtils::nodeData(node);
    if (!d || d->Index != N)
        return;
    if (node == TreeView1->topLevelItem(0)) {
        TreeUtil->DeleteTree(node);   // refuses the root with its message
        return;
    }

    // The template rows, and all that belongs to every template of the
    // subtree, go in one transaction, or nothing does.
    TFDConnection *conn = login->FDConnection1;
    std::lock_guard<std::recursive_mutex> lock(conn->mutex());
    conn->StartTransaction();
    bool deleted = false;    // the node is gone from the view
    try {
        const QList<int> ids = subtreeIds(N);
        removeTemplates(ids);
        deleted = TreeUtil->DeleteTree(node);
        if (deleted) {
            conn->Commit();
            if (ids.contains(jpgOwner))
                jpgOwner = -1;
        }
    } catch (...) {
        conn->Rollback();
        if (deleted)
            TreeUtil->FillTree();   // the rows are back: show them again
        throw;
    }
    if (!deleted) {
        conn->Rollback();
        ShowMessage(QStringLiteral("删除分类失败：") + TreeUtil->lastDeleteOutcome());
    }
}

void Tsheji::TreeView1Change()
{
    if (!TreeUtil)
        return;
    QTreeWidgetItem *node = TreeView1->Selected();
    if (!node) {
        // Nothing selected (after a fill or a removal): the labels ask for a
        // choice; the layout stays as it is.
        for (QLabel *l : {lblNodeCaption, lblNodeIndex, lblParentCaption, lblParentIndex})
            l->setText(QStringLiteral("请选择"));
        return;
    }
    lblNodeCaption->setText(TreeUtil->getSelNodeCaption());
    lblNodeIndex->setText(QString::number(TreeUtil->getSelNodeIndex()));
    const TNodeData parentData = TreeUtil->getTreeNodeData(node->parent());
    lblParentCaption->setText(parentData.Caption);
    lblParentIndex->setText(QString::number(parentData.Index));
    actshuapicExecute();
}

void Tsheji::TreeView1DragOver(QObject *Source, int, int, bool &Accept)
{
    Accept = Source == TreeView1;
}

void Tsheji::TreeView1DragDrop(QObject *, int X, int Y)
{
    if (!TreeUtil || !TreeView1->GetNodeAt(X, Y))
        return;
    // While a fill runs the view may hold nodes that the table no longer
    // has as they are shown; a move made on them could join two templates
    // into a loop.
    const QString busy = QStringLiteral("模板分类正在刷新，请稍后再移动。");
    if (TTreeFill::isFilling(TreeView1)) {
        ShowMessage(busy);
        return;
    }
    if (DialogService::instance().question(QStringLiteral("您确认要移动分类吗？"), QStringLiteral("提示"))
        != DialogService::Yes)
        return;
    if (TTreeFill::isFilling(TreeView1)) {
        ShowMessage(busy);
        return;
    }
    QTreeWidgetItem *target = TreeView1->GetNodeAt(X, Y);
    QTreeWidgetItem *moving = TreeView1->Selected();
    const PNodeData d = TTreeUtils::nodeData(target);
    if (!d || !moving)
        return;
    if (TreeUtil->ModifyNodePID(d->Index, moving))
        TreeUtil->FillTree();
}

void Tsheji::TreeView1Edited(QTreeWidgetItem *Node, QString &S)
{
    if (TreeUtil)
        TreeUtil->ModifyNodeCaption(S, Node);
}

void Tsheji::rzpgcntrl1Change()
{
    if (rzpgcntrl1->currentWidget() == TabSheet2)
        actshuamuluExecute();
    else
        actshuapicExecute();
}

// ---------------------------------------------------------------- picture and size

void Tsheji::actshuapicExecute()
{
    int N = TreeUtil ? TreeUtil->getSelNodeIndex() : -1;
    if (N < 0)
        N = 0;
    TemplatePicture::load(*shuju->FDQuery1, N, Edit15, Edit16, Panel2, Image1);
    actshuakuaidExecute();
}

QString Tsheji::programRelative(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString folder = QDir(QCoreApplication::applicationDirPath()).relativeFilePath(info.absolutePath());
    return folder + QLatin1Char('/') + info.fileName();
}

QString Tsheji::resolvePicture(const QString &fileName)
{
    if (fileName.isEmpty() || QFileInfo(fileName).isAbsolute())
        return fileName;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(fileName);
}

bool Tsheji::showChosenPicture(const QString &fileName)
{
    QImage picture;
    QString why;
    if (!TemplatePicture::readJpegFile(fileName, nullptr, &picture, &why)) {
        ShowMessage(why);
        return false;
    }
    TemplatePicture::setDisplay(Image1);
    Image1->setPicture(picture);
    return true;
}

void Tsheji::Button5Click()
{
    const QString oldName = jpgFilename;
    const bool oldFlag = xiupic;
    const int oldOwner = jpgOwner;

    xiupic = true;
    const QString file = DialogService::instance().openFileName(kJpegFilter, kJpegTitle);
    if (file.isEmpty())
        return;
    if (!showChosenPicture(file)) {
        jpgFilename = oldName;
        xiupic = oldFlag;
        jpgOwner = oldOwner;
        return;
    }
    // Kept relative to the program's folder, and read from there.
    jpgFilename = programRelative(file);
    jpgOwner = TreeUtil ? TreeUtil->getSelNodeIndex() : -1;
}

bool Tsheji::paperSize(const QString &text, const QString &what, int &mm)
{
    const double value = Rtl::StrToFloat(text);
    const qint64 rounded = std::isfinite(value) && std::fabs(value) < 1e9 ? Rtl::Round(value) : -1;
    if (rounded < 1 || rounded > kMaxPaper) {
        ShowMessage(QStringLiteral("%1应在1到%2毫米之间。").arg(what).arg(kMaxPaper));
        return false;
    }
    mm = int(rounded);
    return true;
}

void Tsheji::Button6Click()
{
    if (!TreeUtil)
        return;
    const int N = TreeUtil->getSelNodeIndex();
    if (N < 0)
        return;
    int width = 0, height = 0;
    if (!paperSize(Edit15->text(), QStringLiteral("快递单宽度"), width)
        || !paperSize(Edit16->text(), QStringLiteral("快递单高度"), height))
        return;

    // The pending picture goes only into the template it was chosen for.
    QByteArray picture;
    const bool withPicture = xiupic && !jpgFilename.isEmpty() && jpgOwner == N;
    if (withPicture) {
        QString why;
        if (!TemplatePicture::readJpegFile(resolvePicture(jpgFilename), &picture, nullptr, &why)) {
            ShowMessage(why);
            return;
        }
    }

    // Size, picture and boxes are stored together or not at all.
    TFDConnection *conn = login->FDConnection1;
    std::lock_guard<std::recursive_mutex> lock(conn->mutex());
    conn->StartTransaction();
    try {
        TFDQuery *q = shuju->FDQuery1;
        q->Close();
        q->SQL.setText(QStringLiteral("select * from kuaidpic where [kid] =:1"));
        q->ParamByName(QStringLiteral("1")).setAsInteger(N);
        q->Open();
        if (!q->IsEmpty()) {
            q->First();
            q->Edit();
        } else {
            q->Append();
        }
        q->FieldByName(QStringLiteral("KID")).setAsInteger(N);
        q->FieldByName(QStringLiteral("pWidth")).setAsInteger(width);
        q->FieldByName(QStringLiteral("PHeight")).setAsInteger(height);
        if (withPicture)
            q->FieldByName(QStringLiteral("pic")).setAsBytes(picture);
        q->Post();
        q->Close();
        baocunzExecute();
        conn->Commit();
    } catch (...) {
        conn->Rollback();
        throw;
    }
    if (withPicture)
        xiupic = false;
    ShowMessage(QStringLiteral("保存模板成功"));
    actshuapicExecute();
}

// ---------------------------------------------------------------- layout boxes

void Tsheji::actshuakuaidExecute()
{
}

void Tsheji::baocunzExecute()
{
}

// ---------------------------------------------------------------- catalogue

void Tsheji::actshuamuluExecute()
{
}

// ---------------------------------------------------------------- design preview

void Tsheji::btn6Click()
{
    // 1. Nothing without a selected template.
    const int n = TreeUtil ? TreeUtil->getSelNodeIndex() : -1;
    if (n == -1)
        return;
    // 2. Its print list.
    const QString list = QStringLiteral("a") + QString::number(n);
    // 3. The blank form must be on show.
    if (!Image1->hasPicture()) {
        ShowMessage(QStringLiteral("请选择快递模板"));
        return;
    }
    // 4. The shared list query shows this template's list from now on, in
    // the main window's list grid too.
    TFDQuery *q = shuju->FDQuery8;
    q->Close();
    q->SQL.Clear();
    q->SQL.Add(QStringLiteral("select * from [") + list + QStringLiteral("] "));
    q->Open();
    // 5. The report as the print builds it, in the designer's look.
    const QSize paper = WaybillReport::paperSize(Edit15->text(), Edit16->text());
    WaybillReport::build(*shuju->RMReport1, WaybillReport::Design, n, paper, Image1->picture(),
                         *shuju->FDQuery1);
    // 6. Opened in the report designer.
    shuju->RMReport1->DesignReport();
}
