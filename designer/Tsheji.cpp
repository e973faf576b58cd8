/*
 * Designer window for waybill templates: a tree of templates on the left, a layout tab with the
 * form picture and one movable box per placed element, and a catalogue tab with one row per
 * element. Selecting a template refreshes the labels, the picture and the boxes, and saving writes
 * the size, any pending picture and the box geometry through TemplateStore. jpgFilename, xiupic
 * and jpgOwner describe a chosen but unsaved picture and the template it belongs to, while
 * pictureRowShown tells whether the shown template has a stored picture. moveFlag, sizeFlag, OX,
 * OY and bbb carry a drag from press to release. TreeUtil is made in FormShow, so the handlers
 * that need it check it for null first.
 */
#include "designer/Tsheji.h"

#include "core/ElementCatalogue.h"
#include "core/PrintList.h"
#include "views/TemplatePicture.h"
#include "start/Tlogin.h"
#include "views/TreeFillThrd.h"
#include "views/TreeUtils.h"
#include "start/Tshuju.h"
#include "views/WaybillReport.h"
#include "platform/data/EDatabaseError.h"
#include "platform/data/Rtl.h"
#include "platform/data/TFDCommand.h"
#include "platform/data/TFDQuery.h"
#include "platform/report/TRMReport.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TMouseHook.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TRadioButton.h"
#include "platform/ui/TTreeView.h"

#include <QBoxLayout>
#include <QCheckBox>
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
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <cmath>

// Global instance, null until set.
Tsheji *sheji = nullptr;

namespace {

// Shared by both picture choices, in the description|pattern form the dialog service takes.
const QString kJpegFilter = QStringLiteral("图片(*.JPG)|*.JPG");
const QString kJpegTitle = QStringLiteral("请选择相应的图片文件");
// The smallest width and height a box can be resized to, in pixels.
constexpr int kMinBox = 8;
// Put in front of the caption of boxes whose element kind is 2.
const QString kTick = QStringLiteral("√");

// Used by the help menu entries, with the path appended to Maker::web().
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
      pnl1(new QWidget),
      edt1(new QLineEdit),
      chk1(new QCheckBox(QStringLiteral("默认"))),
      rb1(new TRadioButton(QStringLiteral("发件"))),
      rb2(new TRadioButton(QStringLiteral("勾选"))),
      btn1(new QPushButton(QStringLiteral("新增打印元素"))),
      btn3(new QPushButton(QStringLiteral("提交打印元素"))),
      pnl2(new QWidget),
      pm1(new QMenu(this)),
      pm2(new QMenu(this)),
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
    // The picture sits at Panel2's origin; loading a template or sizeLayoutFromBoxes resizes both
    // together.
    Image1->setGeometry(0, 0, 872, 400);
    ScrollBox1->setWidget(Panel2);
    // With resizing off, Panel2 keeps the size taken from the paper, and the scroll area scrolls
    // it instead of stretching it.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *layoutTab = new QVBoxLayout(TabSheet1);
    layoutTab->setContentsMargins(0, 0, 0, 0);
    layoutTab->addWidget(ScrollBox1);
    pm2->setObjectName(QStringLiteral("pm2"));
    N10 = pm2->addAction(QStringLiteral("删除"));
    // The picture shares pm2 with the boxes; its only entry runs delkonExecute.
    TMouseHook::on(Image1)->PopupMenu = pm2;

    // Catalogue tab: the bar above the rows
    pm1->setObjectName(QStringLiteral("pm1"));
    N9 = pm1->addAction(QStringLiteral("删除"));
    // Neither button starts checked, so btn1Click adds a plain text element unless one is chosen.
    TRadioButton::group({rb1, rb2});
    for (QPushButton *b : {btn1, btn3})
        b->setAutoDefault(false);
    edt1->setMaximumWidth(160);
    auto *bar = new QHBoxLayout(pnl1);
    bar->addWidget(new QLabel(QStringLiteral("标题：")));
    bar->addWidget(edt1);
    bar->addWidget(chk1);
    bar->addWidget(rb1);
    bar->addWidget(rb2);
    bar->addWidget(btn1);
    bar->addWidget(btn3);
    bar->addStretch(1);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    auto *catalogue = new QVBoxLayout(TabSheet2);
    catalogue->setContentsMargins(0, 0, 0, 0);
    catalogue->addWidget(pnl1);
    catalogue->addWidget(pnl2, 1);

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

    // Five status panels, the third stretching twice as much; FormShow fills them.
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
    // A size typed for a template whose own picture waits for its first
    // save redraws its layout at that size.
    for (QLineEdit *box : {Edit15, Edit16})
        connect(box, &QLineEdit::textEdited, this, [this] {
            // textEdited fires only for typing, not for setText, so the sizes that
            // TemplatePicture::load writes into the boxes do not trigger this.
            if (!pictureRowShown && TreeUtil && jpgOwner >= 0 && jpgOwner == TreeUtil->getSelNodeIndex()
                && Image1->hasPicture())
                sizeLayoutFromBoxes();
        });
    Guard::connect(btn6, &QPushButton::clicked, this, &Tsheji::btn6Click);
    Guard::connect(MenuItem2, &QAction::triggered, this, &Tsheji::MenuItem2Click);
    Guard::connect(N8, &QAction::triggered, this, &Tsheji::N8Click);
    Guard::connect(N16, &QAction::triggered, this, &Tsheji::N16Click);
    Guard::connect(N17, &QAction::triggered, this, &Tsheji::N17Click);
    Guard::connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, &Tsheji::TreeView1Change);
    Guard::connect(btn1, &QPushButton::clicked, this, &Tsheji::btn1Click);
    Guard::connect(btn3, &QPushButton::clicked, this, &Tsheji::btn3Click);
    Guard::connect(N9, &QAction::triggered, this, &Tsheji::actdelxiangmuExecute);
    Guard::connect(N10, &QAction::triggered, this, &Tsheji::delkonExecute);
    // Image1 is the sender here, not a TMemo, so a drag that starts on the picture can only resize
    // bbb and never moves a box.
    connect(Image1, &TImage::MouseDown, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int X, int Y) {
        Guard::run([&] { Image1MouseDown(Image1, b, m, X, Y); });
    });
    connect(Image1, &TImage::MouseMove, this, [this](Qt::KeyboardModifiers m, int X, int Y) {
        Guard::run([&] { Image1MouseMove(Image1, m, X, Y); });
    });
    connect(Image1, &TImage::MouseUp, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int X, int Y) {
        Guard::run([&] { Image1MouseUp(Image1, b, m, X, Y); });
    });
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
    // Spontaneous shows come from the window system, for example when the window is restored, so
    // FormShow runs only on shows the program makes.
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
    // Rebuilt on each programmatic show over table kuaidname with columns ID, PID and Caption;
    // until the first show, TreeUtil is null.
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
    // An empty name means the dialog was cancelled; the pending picture and its owner are left as
    // they were.
    const QString file = DialogService::instance().openFileName(kJpegFilter, kJpegTitle);
    if (file.isEmpty())
        return;
    // Kept so that a failed AddNode can put back what the layout showed.
    const QImage shownBefore = Image1->picture();
    if (!showChosenPicture(file)) {
        jpgFilename = oldName;
        xiupic = oldFlag;
        jpgOwner = oldOwner;
        return;
    }
    // Stored absolute here, unlike Button5Click's program-relative name; resolvePicture passes an
    // absolute name through unchanged.
    jpgFilename = QFileInfo(file).absoluteFilePath();
    // Owned by no template until the node exists, so no save can take it meanwhile.
    jpgOwner = -1;
    if (!TreeUtil || !TreeUtil->AddNode(edtCaption->text(), -1)) {
        // Nothing was added: the picture goes with no template, and the
        // layout shows what it showed before.
        Image1->setPicture(shownBefore);
        return;
    }
    // The id of the new node, read from the selection.
    jpgOwner = TreeUtil->getSelNodeIndex();
    // The new template has no picture row: its picture is laid out at the
    // size in the size boxes.
    pictureRowShown = false;
    sizeLayoutFromBoxes();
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

void Tsheji::acDeleteExecute()
{
    if (!TreeUtil)
        return;
    QTreeWidgetItem *selected = TreeView1->Selected();
    if (!selected)
        return;
    // Taken before the question so that a changed selection can be detected afterwards.
    const int N = TreeUtil->getSelNodeIndex();
    const QString text = selected->text(0);
    if (DialogService::instance().question(QStringLiteral("你确认要删除\"") + text + QStringLiteral("\"吗?"),
                                           QStringLiteral("提示"))
        != DialogService::Yes)
        return;
    // The question let events run: take the node again by its id.
    QTreeWidgetItem *node = TreeView1->Selected();
    const PNodeData d = TTreeUtils::nodeData(node);
    // The selection changed while the question was open: nothing is deleted.
    if (!d || d->Index != N)
        return;
    if (node == TreeView1->topLevelItem(0)) {
        TreeUtil->DeleteTree(node);   // refuses the root with its message
        return;
    }

    // The template rows, and all that belongs to every template of the
    // subtree, go together, or nothing does; the nodes go once the rows
    // are gone. The selection that the removal moves is shown once it is
    // over.
    QList<int> ids;
    try {
        // Only EDatabaseError is caught and shown; the tree nodes are removed only after the rows
        // are gone.
        ids = store().deleteSubtree(TreeUtil->table(), N);
    } catch (const EDatabaseError &e) {
        ShowMessage(QStringLiteral("删除分类失败：") + e.message());
        return;
    }
    // A pending picture whose template was deleted belongs to no template, so pictureGoesTo cannot
    // send it to a reused id.
    if (ids.contains(jpgOwner))
        jpgOwner = -1;
    {
        const QSignalBlocker quiet(TreeView1);
        TreeUtil->removeDeletedNode(node);
    }
    TreeView1Change();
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
    // Reloads the picture and then the boxes of the new selection.
    actshuapicExecute();
}

void Tsheji::TreeView1DragOver(QObject *Source, int, int, bool &Accept)
{
    // Only drags that start in this tree are accepted.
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
    // Checked again because the question let events run, and a fill may have started while it was
    // open.
    if (TTreeFill::isFilling(TreeView1)) {
        ShowMessage(busy);
        return;
    }
    // Both nodes are taken again after the question rather than held across it.
    QTreeWidgetItem *target = TreeView1->GetNodeAt(X, Y);
    QTreeWidgetItem *moving = TreeView1->Selected();
    const PNodeData d = TTreeUtils::nodeData(target);
    if (!d || !moving)
        return;
    // The target's id becomes the moving node's parent; the tree is refilled only when the change
    // succeeded.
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
    // The catalogue is rebuilt when its tab opens; otherwise the picture and the boxes are
    // reloaded.
    if (rzpgcntrl1->currentWidget() == TabSheet2)
        actshuamuluExecute();
    else
        actshuapicExecute();
}

// ---------------------------------------------------------------- picture and size

void Tsheji::actshuapicExecute()
{
    int N = TreeUtil ? TreeUtil->getSelNodeIndex() : -1;
    // With no selection, the load is made for id 0.
    if (N < 0)
        N = 0;
    // Fills the size boxes and sizes Panel2 and Image1; the result tells whether the template has
    // a stored picture row.
    pictureRowShown = TemplatePicture::load(*shuju->FDQuery1, N, Edit15, Edit16, Panel2, Image1);
    actshuakuaidExecute();
}

// The layout of a template without a picture row, drawn at 3.78 pixels per
// millimetre of the size boxes' paper, as its first save will draw it: a box
// laid out over the form keeps its place on the form across that save. A
// size the save would refuse leaves the layout as it is.
void Tsheji::sizeLayoutFromBoxes()
{
    qint64 mm[2] = {0, 0};
    const QLineEdit *boxes[2] = {Edit15, Edit16};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        const double value = Rtl::Trim(boxes[i]->text()).toDouble(&ok);
        // The bound keeps the rounding within range; text that does not parse, or is infinite,
        // leaves the layout unchanged.
        if (!ok || !std::isfinite(value) || std::fabs(value) >= 1e9)
            return;
        // For example 210.4 becomes 210, and 0.4 becomes 0, which the next check refuses.
        mm[i] = Rtl::Round(value);
        if (mm[i] < 1 || mm[i] > WaybillReport::kLargestSide)
            return;
    }
    const QSize size(TemplatePicture::toPixels(double(mm[0])), TemplatePicture::toPixels(double(mm[1])));
    Panel2->resize(size);
    Image1->resize(size);
}

QString Tsheji::programRelative(const QString &fileName)
{
    const QFileInfo info(fileName);
    // For a file in the subfolder pics of the program's folder, this gives "pics", so the result
    // is "pics/" followed by the file name.
    const QString folder = QDir(QCoreApplication::applicationDirPath()).relativeFilePath(info.absolutePath());
    return folder + QLatin1Char('/') + info.fileName();
}

QString Tsheji::resolvePicture(const QString &fileName)
{
    // An empty or absolute name passes through unchanged; a relative one is read against the
    // program's folder, as programRelative wrote it.
    if (fileName.isEmpty() || QFileInfo(fileName).isAbsolute())
        return fileName;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(fileName);
}

bool Tsheji::showChosenPicture(const QString &fileName)
{
    QImage picture;
    QString why;
    // Reads only the image to check and show it; the bytes are read at save time instead.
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
    // The picture belongs to the template that was selected when it was chosen.
    jpgOwner = TreeUtil ? TreeUtil->getSelNodeIndex() : -1;
    // Only a template without a stored picture takes its layout size from the boxes.
    if (!pictureRowShown && jpgOwner >= 0)
        sizeLayoutFromBoxes();
}

bool Tsheji::paperSize(const QString &text, const QString &what, int &mm)
{
    const double value = Rtl::StrToFloat(text);
    // A non-finite or huge value maps to -1 and is refused with the message; 120.6 rounds to 121.
    const qint64 rounded = std::isfinite(value) && std::fabs(value) < 1e9 ? Rtl::Round(value) : -1;
    if (rounded < 1 || rounded > WaybillReport::kLargestSide) {
        ShowMessage(QStringLiteral("%1应在1到%2毫米之间。").arg(what).arg(WaybillReport::kLargestSide));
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
    const bool withPicture = TemplateStore::pictureGoesTo(N, xiupic, jpgFilename, jpgOwner);
    if (withPicture) {
        QString why;
        // resolvePicture handles both the absolute name from acAddExecute and the relative one
        // from Button5Click.
        if (!TemplatePicture::readJpegFile(resolvePicture(jpgFilename), &picture, nullptr, &why)) {
            ShowMessage(why);
            return;
        }
    }

    // Size, picture and boxes are stored together or not at all.
    store().save(N, width, height, withPicture ? &picture : nullptr, layoutBoxes());
    if (withPicture)
        xiupic = false;
    ShowMessage(QStringLiteral("保存模板成功"));
    // Reloading sets pictureRowShown from what was just saved.
    actshuapicExecute();
}

// ---------------------------------------------------------------- layout boxes

void Tsheji::actshuakuaidExecute()
{
    // 1. The old boxes go, and with them any resize aimed at one of them.
    qDeleteAll(memo1m);
    memo1m.clear();
    bbb = nullptr;
    sizeFlag = false;

    // 2. The element rows of the selected template.
    const int N = TreeUtil ? TreeUtil->getSelNodeIndex() : -1;
    const QList<TemplateElement> rows = TemplateStore::elements(*shuju->FDQuery1, N, TemplateStore::ByElement);

    // 3. One box per row.
    for (const TemplateElement &e : rows) {
        auto *box = new TMemo(Panel2);
        // Kind 2 shows the tick in front of its caption.
        box->setPlainText(e.kind == 2 ? kTick + e.caption : e.caption);
        box->setGeometry(e.box);
        // The element row's id, which layoutBoxes hands to the save.
        box->Hint = e.id;
        // The box itself is passed as the sender, so a drag that starts on a box moves that box.
        connect(box, &TMemo::MouseDown, this, [this, box](Qt::MouseButton b, Qt::KeyboardModifiers m, int X, int Y) {
            Guard::run([&] { Image1MouseDown(box, b, m, X, Y); });
        });
        connect(box, &TMemo::MouseMove, this, [this, box](Qt::KeyboardModifiers m, int X, int Y) {
            Guard::run([&] { Image1MouseMove(box, m, X, Y); });
        });
        connect(box, &TMemo::MouseUp, this, [this, box](Qt::MouseButton b, Qt::KeyboardModifiers m, int X, int Y) {
            Guard::run([&] { Image1MouseUp(box, b, m, X, Y); });
        });
        connect(box, &TMemo::MouseLeave, this, [this, box] {
            Guard::run([&] { memo1mMouseLeave(box); });
        });
        box->PopupMenu = pm2;
        box->show();
        memo1m << box;
    }
}

// Leaving a box arms a resize: the size cursor makes the next press start sizing, and bbb names
// the box that will grow or shrink.
void Tsheji::memo1mMouseLeave(QObject *Sender)
{
    Panel2->setCursor(Qt::SizeAllCursor);
    bbb = qobject_cast<TMemo *>(Sender);
}

void Tsheji::Image1MouseDown(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    // The cursor left by memo1mMouseLeave picks the mode: sizing after a leave, moving otherwise.
    if (Panel2->cursor().shape() == Qt::SizeAllCursor) {
        sizeFlag = true;
        moveFlag = false;
    } else {
        moveFlag = true;
        sizeFlag = false;
    }
    OX = X;
    OY = Y;
}

void Tsheji::Image1MouseMove(QObject *Sender, Qt::KeyboardModifiers, int X, int Y)
{
    if (moveFlag) {
        // The box follows the pointer, so the pointer returns to OX within the box; for example, a
        // press at 10 and a move to 14 shift the box 4 pixels, and OX stays 10.
        if (auto *box = qobject_cast<TMemo *>(Sender))
            box->move(box->x() + X - OX, box->y() + Y - OY);
    }
    if (sizeFlag && bbb) {
        // OX and OY advance after each step so the deltas do not add up; a width of 100 with OX 50
        // and X 20 becomes 70, and it never falls below kMinBox.
        bbb->resize(qMax(kMinBox, bbb->width() + X - OX), bbb->height());
        OX = X;
        bbb->resize(bbb->width(), qMax(kMinBox, bbb->height() + Y - OY));
        OY = Y;
    }
}

void Tsheji::Image1MouseUp(QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    moveFlag = false;
    sizeFlag = false;
    Panel2->setCursor(Qt::ArrowCursor);
}

TemplateStore Tsheji::store()
{
    // Made fresh on each call over the shared query and command.
    return TemplateStore(*shuju->FDQuery1, *shuju->FDCommand1);
}

QList<ElementBox> Tsheji::layoutBoxes() const
{
    QList<ElementBox> boxes;
    for (const TMemo *box : memo1m)
        boxes << ElementBox{box->Hint, box->toPlainText(), box->geometry()};
    return boxes;
}

void Tsheji::baocunzExecute()
{
    store().saveBoxes(TreeUtil ? TreeUtil->getSelNodeIndex() : -1, layoutBoxes());
}

void Tsheji::delkonExecute()
{
    // The entry names the template's print list and changes nothing.
    Q_UNUSED(PrintList::nameOf(TreeUtil ? TreeUtil->getSelNodeIndex() : -1));
}

// ---------------------------------------------------------------- catalogue

void Tsheji::actshuamuluExecute()
{
    // 1. The old rows go with their controls.
    qDeleteAll(panm);
    panm.clear();
    checkm.clear();
    Radio1m.clear();
    Radio2m.clear();

    // 2.–3. The catalogue in its stored order.
    const QVector<ElementCatalogue::Element> elements =
        ElementCatalogue(*shuju->FDQuery1, *shuju->FDCommand1).elements();

    // 4. Fifteen rows a column, then the next column to the right.
    for (int i = 0; i < elements.size(); ++i) {
        const ElementCatalogue::Element &element = elements[i];
        // For example i = 17 gives column 1 and row 2, so the panel is placed at (295, 62).
        const int c = i / 15, r = i % 15;
        const QString id = QString::number(element.id);
        auto *panel = new TPanel(pnl2);
        panel->setGeometry(280 * c + 15, 26 * r + 10, 270, 25);
        panel->setFrameShape(QFrame::StyledPanel);
        // The element id as text, read back by panmMouseDown and btn3Click.
        panel->Hint = id;
        auto *check = new TCheckBox(element.caption, panel);
        check->setGeometry(2, 2, 150, 21);
        check->Hint = id;
        check->setChecked(element.ticked);
        auto *send = new TRadioButton(QStringLiteral("发件"), panel);
        send->setGeometry(160, 2, 50, 21);
        auto *tick = new TRadioButton(QStringLiteral("勾选"), panel);
        tick->setGeometry(200, 2, 50, 21);
        TRadioButton::group({send, tick});
        send->setChecked(element.kind == ElementCatalogue::SenderText);
        tick->setChecked(element.kind == ElementCatalogue::Tick);
        // Built-in elements keep their kind; btn3Click reads a disabled radio as the built-in
        // flag.
        if (element.builtIn) {
            send->setEnabled(false);
            tick->setEnabled(false);
        }
        // Presses on the panel and its check box remember the row; the
        // popup of any of the row's controls acts on the row.
        for (QWidget *w : std::initializer_list<QWidget *>{panel, check, send, tick}) {
            TMouseHook *hook = TMouseHook::on(w);
            hook->PopupMenu = pm1;
            // Opening the popup records this row, which actdelxiangmuExecute prefers over the last
            // pressed row.
            hook->OnPopup = [this, id] { popupRow = id; };
            if (w == panel || w == check)
                connect(hook, &TMouseHook::MouseDown, this,
                        [this](QWidget *control, Qt::MouseButton b, Qt::KeyboardModifiers m, int X, int Y) {
                            Guard::run([&] { panmMouseDown(control, b, m, X, Y); });
                        });
        }
        panel->show();
        panm << panel;
        checkm << check;
        Radio1m << send;
        Radio2m << tick;
    }
}

void Tsheji::panmMouseDown(QObject *Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    if (auto *panel = qobject_cast<TPanel *>(Sender))
        aaa = panel->Hint;
    else if (auto *check = qobject_cast<TCheckBox *>(Sender))
        aaa = check->Hint;
}

void Tsheji::btn1Click()
{
    // 1.–4. The new element with its kind and pre-selection, unless its
    // caption is in the catalogue already.
    const ElementCatalogue::Kind kind = rb1->isChecked()   ? ElementCatalogue::SenderText
                                        : rb2->isChecked() ? ElementCatalogue::Tick
                                                           : ElementCatalogue::Text;
    ElementCatalogue catalogue(*shuju->FDQuery1, *shuju->FDCommand1);
    // A false result is shown as a duplicate name.
    if (!catalogue.add(edt1->text(), kind, chk1->isChecked())) {
        ShowMessage(QStringLiteral("名称不能重复！"));
        return;
    }
    // 5.
    actshuamuluExecute();
}

void Tsheji::actdelxiangmuExecute()
{
    // 1. The element of the row whose popup was opened.
    const QString meant = popupRow.isEmpty() ? aaa : popupRow;
    const int id = Rtl::StrToInt(meant);
    // 2.–3.
    ElementCatalogue catalogue(*shuju->FDQuery1, *shuju->FDCommand1);
    // A false result is shown as a built-in element that cannot be deleted.
    if (!catalogue.remove(id)) {
        ShowMessage(QStringLiteral("默认项目不能删除！"));
        return;
    }
    actshuamuluExecute();
}

void Tsheji::btn3Click()
{
    // 1. A template must be selected.
    const int N = TreeUtil ? TreeUtil->getSelNodeIndex() : -1;
    if (N == -1) {
        ShowMessage(QStringLiteral("请选择快递名称！"));
        return;
    }
    // 2.–3. Its print list, made when missing.
    PrintList list(N, *shuju->FDQuery1, *shuju->FDCommand1, shuju->FDQuery7);
    list.create();
    // 4.
    if (panm.isEmpty())
        return;
    // 5. Each ticked element not yet on the template: its column and its
    // row, together.
    int k = 0;
    // panm, checkm, Radio1m and Radio2m are filled together, so one index names one catalogue row
    // in each.
    for (int i = 0; i < panm.size(); ++i) {
        if (!checkm[i]->isChecked())
            continue;
        TemplateElement e;
        e.element = Rtl::StrToInt(panm[i]->Hint);
        // Elements already on the template are skipped and take no place in the grid.
        if (store().isPlaced(N, e.element))
            continue;
        e.caption = checkm[i]->text();
        QString why;
        // One refused element ends the loop; elements placed before it in this pass stay placed.
        if (!list.columnAllowed(e.caption, why)) {
            ShowMessage(QStringLiteral("打印元素“%1”不能成为打印列表的列：%2。").arg(e.caption, why));
            return;
        }
        // k counts only the placed elements, ten to a column: k = 13 gives column 1 and row 3, at
        // (135, 100).
        e.box = QRect(10 + 125 * (k / 10), 10 + 30 * (k % 10), 120, 28);
        // 1 for sender text, 2 for a tick, 0 for plain text, the same codes the boxes show.
        e.kind = Radio1m[i]->isChecked() ? 1 : Radio2m[i]->isChecked() ? 2 : 0;
        store().place(list, e, !Radio1m[i]->isEnabled());
        ++k;
    }
    // 6.
    ShowMessage(QStringLiteral("提交成功！"));
    // The button sits on the catalogue tab, so this switch raises currentChanged, and the layout
    // reloads with the new boxes.
    rzpgcntrl1->setCurrentWidget(TabSheet1);
}

// ---------------------------------------------------------------- design preview

void Tsheji::btn6Click()
{
    // 1. Nothing without a selected template.
    const int n = TreeUtil ? TreeUtil->getSelNodeIndex() : -1;
    if (n == -1)
        return;
    // 2. Its print list.
    PrintList list(n, *shuju->FDQuery1, *shuju->FDCommand1);
    // 3. The blank form must be on show.
    if (!Image1->hasPicture()) {
        ShowMessage(QStringLiteral("请选择快递模板"));
        return;
    }
    // 4. The shared list query shows this template's list from now on, in
    // the main window's list grid too.
    list.openAll(*shuju->FDQuery8);
    // 5. The report as the print builds it, in the designer's look.
    const QSize paper = WaybillReport::paperSize(Edit15->text(), Edit16->text());
    WaybillReport::build(*shuju->RMReport1, WaybillReport::Design, n, paper, Image1->picture(),
                         *shuju->FDQuery1);
    // 6. Opened in the report designer; a preview from there names its PDF
    // after the template.
    shuju->RMReport1->Title = TreeUtil->getSelNodeCaption();
    shuju->RMReport1->DesignReport();
}
