#include "addressbook/Tkehuweihu.h"

#include "core/AddressBook.h"
#include "start/Tlogin.h"
#include "start/Tshuju.h"
#include "platform/data/TFDGridModel.h"
#include "platform/data/TFDQuery.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"
#include "platform/ui/TDBGridLink.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

Tkehuweihu *kehuweihu = nullptr;

namespace {

// Where the contact grid starts on the top panel; it takes the panel's
// width from there on.
const int kGrid1Left = 615;
const int kGrid1Top = 44;
const int kGrid1Height = 189;
const int kGrid1Width = 281;

// A grid refilled, its rows read again and its columns set, lays itself
// out and draws once, with its final rows and columns. Shown meanwhile it
// would lay itself out at each step (for the cursor's row, measuring its
// row header over the rows; for each column's width) and draw a step
// before the rest, so it is hidden while it is refilled and the column
// header's signals wait; it is laid out once when shown again, and the
// updates its showing posts are taken at once, so that a repaint which
// comes first (a button's, at the click's release) draws the whole change.
class GridRefill
{
public:
    explicit GridRefill(QTableView *grid)
        : m_grid(grid), m_shown(grid->isVisible()), m_focus(grid->hasFocus()),
          m_headerBlocked(grid->horizontalHeader()->blockSignals(true))
    {
        if (!m_shown)
            return;
        // Hidden with the focus, it would hand the focus on to the next control.
        if (m_focus)
            m_grid->clearFocus();
        m_grid->hide();
    }
    ~GridRefill()
    {
        m_grid->horizontalHeader()->blockSignals(m_headerBlocked);
        if (m_shown) {
            m_grid->show();
            if (m_focus)
                m_grid->setFocus();
        }
        m_grid->doItemsLayout();
        if (m_shown)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    }
    GridRefill(const GridRefill &) = delete;
    GridRefill &operator=(const GridRefill &) = delete;

private:
    QTableView *m_grid;
    bool m_shown;
    bool m_focus;
    bool m_headerBlocked;
};

} // namespace

Tkehuweihu::Tkehuweihu(QWidget *parent)
    : QWidget(parent),
      Panel1(new QWidget(this)),
      Button2(new QPushButton(QStringLiteral("保存"), Panel1)),
      Button1(new QPushButton(QStringLiteral("新增联系人"), Panel1)),
      Label2(new QLabel(QStringLiteral("导出格式："), Panel1)),
      RadioButton1(new QRadioButton(QStringLiteral("CVS"), Panel1)),
      RadioButton2(new QRadioButton(QStringLiteral("XML"), Panel1)),
      BitBtn2(new QPushButton(QStringLiteral("导出"), Panel1)),
      Button3(new QPushButton(QStringLiteral("导入"), Panel1)),
      Label1(new QLabel(QStringLiteral("名称："), Panel1)),
      Edit8(new QLineEdit(Panel1)),
      Label8(new QLabel(QStringLiteral("收货人： "), Panel1)),
      Edit1(new QLineEdit(Panel1)),
      Label3(new QLabel(QStringLiteral("邮编 ： "), Panel1)),
      Edit13(new QLineEdit(Panel1)),
      Label4(new QLabel(QStringLiteral("地区： "), Panel1)),
      Edit11(new QLineEdit(Panel1)),
      Label5(new QLabel(QStringLiteral("手机 ： "), Panel1)),
      Edit14(new QLineEdit(Panel1)),
      Label6(new QLabel(QStringLiteral("电话 ： "), Panel1)),
      Edit12(new QLineEdit(Panel1)),
      Label7(new QLabel(QStringLiteral("地址 ： "), Panel1)),
      Edit15(new QLineEdit(Panel1)),
      Label9(new QLabel(QStringLiteral("公司 ： "), Panel1)),
      Edit16(new QLineEdit(Panel1)),
      Label10(new QLabel(QStringLiteral("备注 ： "), Panel1)),
      Edit2(new QLineEdit(Panel1)),
      checkbox1(new QCheckBox(QStringLiteral("发件人"), Panel1)),
      DBGrid1(new QTableView(Panel1)),
      DBGrid2(new QTableView(this)),
      StatusBar1(new QStatusBar(this)),
      xiulianx(new QAction(QStringLiteral("修改联系人"), this)),
      xzlianx(new QAction(QStringLiteral("新增联系人"), this)),
      xinzdiz(new QAction(QStringLiteral("新增地址"), this)),
      shanlixi(new QAction(QStringLiteral("删除联系人"), this)),
      shandiz(new QAction(QStringLiteral("删除地址"), this)),
      xiudizhi(new QAction(QStringLiteral("修改地址"), this)),
      shuaxin(new QAction(QStringLiteral("刷新"), this)),
      shua3(new QAction(QStringLiteral("shu3"), this)),
      daochu(new QAction(QStringLiteral("导出"), this)),
      daoru(new QAction(QStringLiteral("导入"), this)),
      PopupMenu1(new QMenu(this)),
      PopupMenu2(new QMenu(this)),
      N5(new QAction(QStringLiteral("新增地址"), this))
{
    setObjectName(QStringLiteral("kehuweihu"));
    setWindowTitle(QStringLiteral("客户维护"));

    // Top panel: the commands along the top edge, the boxes below them on
    // the left, the contact grid on the right.
    Panel1->setFixedHeight(249);
    Button2->setGeometry(8, 8, 75, 27);
    Button1->setGeometry(90, 8, 90, 27);
    Label2->setGeometry(200, 8, 70, 27);
    RadioButton1->setGeometry(272, 8, 56, 27);
    RadioButton2->setGeometry(330, 8, 56, 27);
    RadioButton2->setChecked(true);
    BitBtn2->setGeometry(400, 8, 75, 27);
    Button3->setGeometry(482, 8, 75, 27);
    for (QPushButton *b : {Button2, Button1, BitBtn2, Button3}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    struct Box {
        QLabel *label;
        QLineEdit *edit;
        int x, y, width;
    };
    const Box boxes[] = {
        {Label1, Edit8, 8, 44, 220},
        {Label8, Edit1, 8, 78, 220},     {Label3, Edit13, 300, 78, 240},
        {Label4, Edit11, 8, 112, 220},   {Label5, Edit14, 300, 112, 240},
        {Label6, Edit12, 8, 146, 220},   {Label9, Edit16, 300, 146, 240},
        {Label7, Edit15, 8, 180, 532},
        {Label10, Edit2, 8, 214, 532},
    };
    for (const Box &b : boxes) {
        b.label->setGeometry(b.x, b.y, 58, 24);
        b.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        b.edit->setGeometry(b.x + 58, b.y, b.width, 24);
    }
    checkbox1->setGeometry(300, 44, 90, 24);

    DBGrid1->setGeometry(kGrid1Left, kGrid1Top, kGrid1Width, kGrid1Height);
    Panel1->installEventFilter(this);
    for (QTableView *g : {DBGrid1, DBGrid2}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        g->verticalHeader()->setDefaultSectionSize(22);
    }

    // Status bar: the user panel, an empty one and the maker's three.
    const int widths[] = {60, 80, 130, 130, 160};
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(StatusBar1);
        panel->setFixedWidth(widths[i]);
        StatusBar1->addWidget(panel);
        Panels << panel;
    }
    Panels[0]->setText(QStringLiteral("当前用户："));
    Panels[2]->setText(Maker::name());
    Panels[3]->setText(Maker::contact());
    Panels[4]->setText(Maker::web());
    StatusBar1->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid2, 1);
    layout->addWidget(StatusBar1);
    resize(908, 640);

    // Popup menus
    xiudizhi->setEnabled(false);
    PopupMenu1->addAction(xzlianx);
    PopupMenu1->addAction(shanlixi);
    PopupMenu1->addAction(xiulianx);
    PopupMenu1->addAction(xinzdiz);
    PopupMenu2->addAction(xzlianx);
    PopupMenu2->addAction(shandiz);
    PopupMenu2->addAction(N5);
    PopupMenu2->addAction(xiudizhi);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    connect(DBGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu2->popup(DBGrid2->viewport()->mapToGlobal(p)); });

    // Handlers
    Guard::connect(checkbox1, &QCheckBox::toggled, this, &Tkehuweihu::checkbox1Click);
    Guard::connect(DBGrid1, &QTableView::clicked, this, &Tkehuweihu::DBGrid1CellClick);
    Guard::connect(DBGrid1, &QTableView::doubleClicked, this, &Tkehuweihu::xiulianxExecute);
    Guard::connect(DBGrid2, &QTableView::doubleClicked, this, &Tkehuweihu::DBGrid2DblClick);
    Guard::connect(Button2, &QPushButton::clicked, this, &Tkehuweihu::Button2Click);
    connect(Button1, &QPushButton::clicked, xzlianx, &QAction::trigger);
    connect(BitBtn2, &QPushButton::clicked, daochu, &QAction::trigger);
    connect(Button3, &QPushButton::clicked, daoru, &QAction::trigger);
    Guard::connect(xiulianx, &QAction::triggered, this, &Tkehuweihu::xiulianxExecute);
    Guard::connect(xzlianx, &QAction::triggered, this, &Tkehuweihu::xzlianxExecute);
    Guard::connect(xinzdiz, &QAction::triggered, this, &Tkehuweihu::xinzdizExecute);
    Guard::connect(N5, &QAction::triggered, this, &Tkehuweihu::N5Click);
    Guard::connect(shanlixi, &QAction::triggered, this, &Tkehuweihu::shanlixiExecute);
    Guard::connect(shandiz, &QAction::triggered, this, &Tkehuweihu::shandizExecute);
    Guard::connect(shuaxin, &QAction::triggered, this, &Tkehuweihu::shuaxinExecute);
    Guard::connect(shua3, &QAction::triggered, this, &Tkehuweihu::shua3Execute);
    Guard::connect(daochu, &QAction::triggered, this, &Tkehuweihu::daochuExecute);
    Guard::connect(daoru, &QAction::triggered, this, &Tkehuweihu::daoruExecute);
}

// The grids show the data window's queries; the data window is made after
// this window, so they are bound at their first use.
TDBGridLink *Tkehuweihu::DataSource1()
{
    if (!m_link1)
        m_link1 = new TDBGridLink(DBGrid1, shuju->FDQuery2);
    return m_link1;
}

TDBGridLink *Tkehuweihu::DataSource2()
{
    if (!m_link2)
        m_link2 = new TDBGridLink(DBGrid2, shuju->FDQuery3);
    return m_link2;
}

void Tkehuweihu::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        Guard::run([this] { FormShow(); });
}

bool Tkehuweihu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel1 && event->type() == QEvent::Resize)
        DBGrid1->setGeometry(kGrid1Left, kGrid1Top, qMax(kGrid1Width, Panel1->width() - kGrid1Left - 12),
                             kGrid1Height);
    return QWidget::eventFilter(watched, event);
}

QString Tkehuweihu::gridText(TFDQuery *query, int column)
{
    if (!query->Active() || query->RecNo() < 0 || column >= query->FieldCount())
        return QString();
    return query->Fields(column).AsString();
}

QString Tkehuweihu::selectedContactId() const { return gridText(shuju->FDQuery2, 0); }
QString Tkehuweihu::selectedContactName() const { return gridText(shuju->FDQuery2, 3); }
QString Tkehuweihu::selectedAddressId() const { return gridText(shuju->FDQuery3, 0); }
QString Tkehuweihu::selectedAddressOwner() const { return gridText(shuju->FDQuery3, 1); }

// The address boxes in the order in which they are read and written:
// shname, gongsi, diqu, youbian, phone, TEL, address, beizu.
QList<QLineEdit *> Tkehuweihu::addressBoxes() const
{
    return {Edit1, Edit16, Edit11, Edit13, Edit14, Edit12, Edit15, Edit2};
}

// The address boxes get the eight texts of an address.
void Tkehuweihu::loadAddressBoxes(const QStringList &address)
{
    const QList<QLineEdit *> boxes = addressBoxes();
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setText(address.value(i));
}

// The eight texts of the address boxes.
QStringList Tkehuweihu::addressTexts() const
{
    QStringList texts;
    for (QLineEdit *box : addressBoxes())
        texts << box->text();
    return texts;
}

// The address book on the program's connection.
AddressBook Tkehuweihu::book() const
{
    return AddressBook(login->FDConnection1);
}

void Tkehuweihu::setContactColumns()
{
    TFDGridModel *m = DataSource1()->model();
    m->setColumnWidth(0, 50);
    m->setColumnWidth(1, 0);
    m->setColumnWidth(2, 0);
    m->setColumnTitle(3, QStringLiteral("姓名"));
    m->setColumnWidth(3, 100);
}

void Tkehuweihu::setAddressColumns()
{
    TFDGridModel *m = DataSource2()->model();
    struct Col {
        const char *title;
        int width;
    };
    static const Col cols[] = {{nullptr, 0},      {nullptr, 0},     {"收件人", 80}, {"公司", 90}, {"地区", 40},
                               {"邮编", 50},      {"手机", 90},     {"电话", 90},   {"地址", 250}, {"备注", 150}};
    for (int i = 0; i < 10; ++i) {
        if (cols[i].title)
            m->setColumnTitle(i, QString::fromUtf8(cols[i].title));
        m->setColumnWidth(i, cols[i].width);
    }
}

void Tkehuweihu::FormShow()
{
    xiugaiadd = false;
    xiugaikehu = false;
    shuaxinExecute();
}

void Tkehuweihu::checkbox1Click()
{
    shuaxinExecute();
}

// Refresh: the contacts of the window's kind, then the address list.
void Tkehuweihu::shuaxinExecute()
{
    DataSource1();
    DataSource2();
    if (checkbox1->isChecked()) {
        setWindowTitle(QStringLiteral("发件人地址维护"));
        Label8->setText(QStringLiteral("发件人"));
    } else {
        setWindowTitle(QStringLiteral("收件人地址维护"));
        Label8->setText(QStringLiteral("收件人"));
    }
    {
        GridRefill refill(DBGrid1);
        AddressBook::openContacts(*shuju->FDQuery2, checkbox1->isChecked() ? 1 : 0);
        setContactColumns();
    }
    xiugaiadd = false;
    xiugaikehu = false;
    shua3Execute();
}

// The addresses of the contact str1, whatever the window's kind.
void Tkehuweihu::shua3Execute()
{
    if (str1.isEmpty())
        return;
    DataSource2();
    GridRefill refill(DBGrid2);
    AddressBook::openAddresses(*shuju->FDQuery3, str1);
    setAddressColumns();
}

void Tkehuweihu::DBGrid1CellClick()
{
    const QString id = selectedContactId();
    if (id.isEmpty())
        return;
    str1 = id;
    shua3Execute();
}

// Loads the selected contact's name and first address into the boxes.
void Tkehuweihu::xiulianxExecute()
{
    const QString id = selectedContactId();
    if (id.isEmpty())
        return;
    xiugaikehu = true;
    Edit8->setText(book().contactName(id));
    loadAddressBoxes(book().firstAddress(id));
}

// Loads the selected address into the boxes, under the selected contact's name.
void Tkehuweihu::DBGrid2DblClick()
{
    const QString id = selectedAddressId();
    if (id.isEmpty())
        return;
    xiugaiadd = true;
    const QStringList address = book().address(id);
    Edit8->setText(selectedContactName());
    loadAddressBoxes(address);
}

// Saves the name box as a contact of the window's kind and the address
// boxes as its address, both in one transaction.
void Tkehuweihu::Button2Click()
{
    if (Edit8->text().isEmpty()) {
        Edit8->setFocus();
        return;
    }
    const QString contactId = selectedContactId();
    const QString addressId = selectedAddressId();
    // An edit of a selected row needs that row.
    if ((xiugaikehu && contactId.isEmpty()) || (xiugaiadd && addressId.isEmpty()))
        return;

    book().save(xiugaikehu ? contactId : QString(), checkbox1->isChecked() ? 1 : 0, Edit8->text(),
                xiugaiadd ? addressId : QString(), addressTexts());

    shuaxinExecute();
    ShowMessage(QStringLiteral("保存地址成功"));
}

void Tkehuweihu::xzlianxExecute()
{
    xiugaikehu = false;
    ShowMessage(QStringLiteral("请修改数据后按保存!"));
}

// A new address of the contact selected in the contact grid.
void Tkehuweihu::xinzdizExecute()
{
    const QString id = selectedContactId();
    if (id.isEmpty())
        return;
    book().addAddress(id, addressTexts());
    str1 = id;
    shua3Execute();
}

// A new address of the owner of the address selected in the address grid.
void Tkehuweihu::N5Click()
{
    const QString owner = selectedAddressOwner();
    if (selectedAddressId().isEmpty())
        return;
    xiugaiadd = false;
    str1 = owner;
    book().addAddress(owner, addressTexts());
    shua3Execute();
    ShowMessage(QStringLiteral("新地址保存成功"));
}

// Deletes the selected contact with all of its addresses, at once.
void Tkehuweihu::shanlixiExecute()
{
    const QString id = selectedContactId();
    if (id.isEmpty())
        return;
    book().deleteContact(id);
    shuaxinExecute();
}

// Deletes the selected address, at once.
void Tkehuweihu::shandizExecute()
{
    const QString id = selectedAddressId();
    if (id.isEmpty())
        return;
    str1 = selectedAddressOwner();
    book().deleteAddress(id);
    shua3Execute();
}

// Exports every address that belongs to a contact, as comma-separated text
// or as an XML dataset file.
void Tkehuweihu::daochuExecute()
{
    const bool csv = RadioButton1->isChecked();
    const QString file = csv ? DialogService::instance().saveFileName(QStringLiteral("(*.csv,逗号分隔文本)|*.csv"),
                                                                      QString(), QStringLiteral("csv"))
                             : DialogService::instance().saveFileName(QStringLiteral("(*.XML,超文本)|*.XML"),
                                                                      QString(), QStringLiteral("XML"));
    if (file.isEmpty())
        return;
    TFDQuery *q = shuju->FDQuery1;
    AddressBook::openExport(*q);
    if (csv)
        shuju->Query2CSV(q, file);
    else
        q->SaveToFile(file, sfXML);
    ShowMessage(QStringLiteral("导出文件成功"));
}

// Imports addresses, which belong to no contact, from a comma-separated
// or an XML dataset file.
void Tkehuweihu::daoruExecute()
{
    const bool csv = RadioButton1->isChecked();
    const QString file = DialogService::instance().openFileName(
        csv ? QStringLiteral("逗号分隔文本(*.csv)|*.csv") : QStringLiteral("超文本(*.XML)|*.XML"));
    if (file.isEmpty())
        return;
    if (csv) {
        if (shuju->SaveToDB(shuju->FDQuery1, file))
            ShowMessage(QStringLiteral("导入CSV成功"));
        return;
    }

    // The file is read and checked whole before any row is written.
    TFDQuery source;
    source.LoadFromFile(file, sfXML);
    book().importDataset(source);
    ShowMessage(QStringLiteral("导入XML文件成功"));
}
