// The address book over --contacts=N contacts (50,000 unless given; half
// of each kind) with two addresses each. Each command is timed as the user
// starts it (a mouse click where the user clicks) until the window has
// drawn what it changed (the events it left handled, its repaint among
// them), beside a floor measured in the same iteration on the program's
// connection: the same statements through the raw SQLCipher API (of a
// list, the rows the window's grid reads, every column read as text), the
// rows put into plain table models of plain grids of the window's grids'
// place, size, row height, column widths and titles, in a plain shown
// window which holds plain widgets of the same kind, place and text for the
// window's controls the command repaints, and that window's events handled
// (its repaint among them):
//   show    hide and show: the contact list of the window's kind and the
//           addresses of the contact last clicked read; every control of
//           the address book (buttons, labels, boxes, tick box, status
//           panels) and both grids drawn;
//   switch  a click on "发件人": the other kind's contact list and the
//           addresses read; the plain tick box clicked, the caption beside
//           the person's box set, both grids drawn;
//   click   a click on a contact in the middle of the recipients' list: its
//           addresses read; the plain contact grid clicked on the same row,
//           both grids drawn;
//   save    a click on "保存" with neither flag under the name of an
//           existing contact: the plain button clicked; in one transaction
//           the contact found by its name and rewritten, its first address
//           found and rewritten; the contact list and the addresses read
//           again; both grids drawn.
// After the timing each benchmark checks that the floor's grids hold the
// same rows and scroll as the window's grids, and that both sides drew
// their grids in every iteration.
// Run under QT_QPA_PLATFORM=offscreen; quote the medians of
//   build/bench/bench_addressbook --benchmark_counters_tabular=true [--contacts=N]
#include "addressbook/Tkehuweihu.h"
#include "core/Schema.h"
#include "start/Tlogin.h"
#include "start/Tshuju.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "resources/Resources.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include "AgainstFloor.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <vector>

static int kContacts = 50000;
static const char *kKey = "840729";

static TFDConnection &conn() { return *login->FDConnection1; }

static QString &databaseFile()
{
    static QTemporaryDir dir;
    static QString file = dir.filePath("Zelqon.db");
    return file;
}

static void makeBook()
{
    TFDConnection c;
    TestDatabase::use(c, databaseFile(), kKey);
    Schema::create(c);
    c.StartTransaction();
    for (int k = 0; k < kContacts; ++k) {
        const QString n = QString::number(k);
        c.ExecSQL("insert into kehu (ty, Name) values(:1, :2)", {k % 2, "客户" + n});
        for (int a = 0; a < 2; ++a)
            c.ExecSQL("insert into kehuaddress (kehuID, shname, gongsi, diqu, youbian, phone, TEL, address, beizu) "
                      "values(:1, :2, :3, :4, :5, :6, :7, :8, :9)",
                      {k + 3, "张三" + n, "示例商贸有限公司", "北京", "100000", "1380000" + n, "010-1234" + n,
                       "北京市东城区示例路" + n + "号", "备注"});
    }
    c.Commit();
}

static const char *kContactsOfKind[] = {"select * from kehu where ty = 0 ", "select * from kehu where ty = 1 "};
static const char *kAddresses =
    "select id,kehuid,shname,gongsi,diqu,youbian, phone,tel, address,beizu from kehuaddress where kehuid=?";

// Rows of texts for a plain grid.
class PlainRows : public QAbstractTableModel
{
public:
    QStringList titles;
    std::vector<QStringList> rows;

    void replace(std::vector<QStringList> &&r)
    {
        beginResetModel();
        rows = std::move(r);
        endResetModel();
    }
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(titles.size()); }
    QVariant data(const QModelIndex &i, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(rows[size_t(i.row())].value(i.column())) : QVariant();
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return titles.value(s);
        return QAbstractTableModel::headerData(s, o, role);
    }
};

// A statement on the program's connection through the raw API, a value
// bound to each parameter, stepped through its first 'limit' rows (all
// when negative) with every column read as text.
static std::vector<QStringList> rawRows(const char *sql, const QVariantList &values = {}, int limit = -1)
{
    std::lock_guard<std::recursive_mutex> lock(conn().mutex());
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(conn().handle(), sql, -1, &st, nullptr);
    std::vector<QByteArray> texts;
    texts.reserve(size_t(values.size()));
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i).typeId() == QMetaType::QString) {
            texts.push_back(values.at(i).toString().toUtf8());
            sqlite3_bind_text(st, i + 1, texts.back().constData(), int(texts.back().size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_int64(st, i + 1, values.at(i).toLongLong());
        }
    }
    std::vector<QStringList> rows;
    while (int(rows.size()) != limit && sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                     sqlite3_column_bytes(st, c));
        rows.push_back(row);
    }
    sqlite3_finalize(st);
    return rows;
}

static void rawExec(const char *sql)
{
    std::lock_guard<std::recursive_mutex> lock(conn().mutex());
    sqlite3_exec(conn().handle(), sql, nullptr, nullptr, nullptr);
}

// A plain grid in the place of one of the window's grids: its size, row
// height, column titles and widths.
struct PlainGrid {
    PlainRows model;
    QTableView view;
    PlainGrid(QWidget *parent, QTableView *like) : view(parent)
    {
        view.setGeometry(QRect(like->mapTo(like->window(), QPoint()), like->size()));
        view.verticalHeader()->setDefaultSectionSize(like->verticalHeader()->defaultSectionSize());
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setModel(&model);
    }
    // The rows, with the window's grid's columns, the first row current
    // as in the window's grid.
    void show(std::vector<QStringList> &&rows, QTableView *like)
    {
        if (model.titles.isEmpty())
            for (int c = 0; c < like->model()->columnCount(); ++c)
                model.titles << like->model()->headerData(c, Qt::Horizontal).toString();
        model.replace(std::move(rows));
        for (int c = 0; c < model.columnCount(); ++c) {
            view.setColumnHidden(c, like->isColumnHidden(c));
            view.setColumnWidth(c, like->columnWidth(c));
        }
        if (model.rowCount() > 0)
            view.setCurrentIndex(model.index(0, like->currentIndex().column()));
    }
    // Whether it holds and scrolls as the window's grid does.
    bool same(QTableView *like) const
    {
        const QScrollBar *a = view.verticalScrollBar(), *b = like->verticalScrollBar();
        return model.rowCount() == like->model()->rowCount() && a->maximum() == b->maximum()
               && a->isVisible() == b->isVisible() && view.rowAt(0) == like->rowAt(0)
               && view.horizontalScrollBar()->isVisible() == like->horizontalScrollBar()->isVisible();
    }
};

// Counts the paint events of the widgets it watches.
struct Paints : QObject {
    int count = 0;
    explicit Paints(const QList<QWidget *> &widgets)
    {
        for (QWidget *w : widgets)
            w->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        count += e->type() == QEvent::Paint;
        return false;
    }
};

// The plain window: the given controls of the address book as plain
// widgets of the same kind, place and text, and the two plain grids.
struct PlainWindow {
    QWidget window;
    std::unique_ptr<PlainGrid> contacts, addresses;
    QLabel *personCaption = nullptr;
    QCheckBox *tick = nullptr;
    // The paint events of the window's grids and of the plain grids.
    std::unique_ptr<Paints> ours, floors;

    explicit PlainWindow(const QList<QWidget *> &controls = {})
    {
        window.resize(kehuweihu->size());
        for (QWidget *w : controls) {
            if (!w->isVisibleTo(kehuweihu))
                continue;
            QWidget *copy = nullptr;
            if (auto *b = qobject_cast<QCheckBox *>(w))
                copy = tick = new QCheckBox(b->text(), &window);
            else if (auto *b = qobject_cast<QRadioButton *>(w))
                copy = new QRadioButton(b->text(), &window);
            else if (auto *b = qobject_cast<QPushButton *>(w))
                copy = new QPushButton(b->text(), &window);
            else if (auto *l = qobject_cast<QLabel *>(w))
                copy = new QLabel(l->text(), &window);
            else if (auto *e = qobject_cast<QLineEdit *>(w))
                copy = new QLineEdit(e->text(), &window);
            if (!copy)
                continue;
            if (w == kehuweihu->Label8)
                personCaption = static_cast<QLabel *>(copy);
            copy->setGeometry(QRect(w->mapTo(kehuweihu, QPoint()), w->size()));
        }
        contacts = std::make_unique<PlainGrid>(&window, kehuweihu->DBGrid1);
        addresses = std::make_unique<PlainGrid>(&window, kehuweihu->DBGrid2);
        window.show();
        settle();
    }
    // Counting the grids' paint events from now on.
    void countPaints()
    {
        ours = std::make_unique<Paints>(QList<QWidget *>{kehuweihu->DBGrid1->viewport(), kehuweihu->DBGrid2->viewport()});
        floors = std::make_unique<Paints>(QList<QWidget *>{contacts->view.viewport(), addresses->view.viewport()});
    }

    // The contact list of a kind, its first 'shown' rows, and the contact's
    // addresses read into the grids.
    void read(int kind, int shown, qlonglong contact)
    {
        contacts->show(rawRows(kContactsOfKind[kind], {}, shown), kehuweihu->DBGrid1);
        addresses->show(rawRows(kAddresses, {contact}), kehuweihu->DBGrid2);
    }
    bool same() const { return contacts->same(kehuweihu->DBGrid1) && addresses->same(kehuweihu->DBGrid2); }
};

// The window shown for recipients, logged in, its contact grid scrolled to
// the middle of the list and that contact clicked.
struct Book {
    ScriptedDialogs dialogs;
    int middleRow = 0;
    Book()
    {
        TestDatabase::use(conn(), databaseFile(), kKey);
        conn().Open();
        kehuweihu->checkbox1->setChecked(false);
        kehuweihu->show();
        settle();
        middleRow = shuju->FDQuery2->RecordCount() / 2;
        click(kehuweihu->DBGrid1, middleRow);
    }
    ~Book()
    {
        kehuweihu->hide();
        conn().Close();
    }
    // A mouse click on a row of a grid.
    static void click(QTableView *g, int row)
    {
        g->scrollTo(g->model()->index(row, 3));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 3)).center());
    }
    static qlonglong clicked() { return kehuweihu->str1.toLongLong(); }
    static int kind() { return kehuweihu->checkbox1->isChecked() ? 1 : 0; }
    // The rows of the contact grid after the list is read anew.
    static int shownAfterRefresh()
    {
        kehuweihu->shuaxinExecute();
        settle();
        return shuju->FDQuery2->FetchedCount();
    }
};

// A click on a tick box, near its left edge.
static void clickTick(QCheckBox *c) { QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2)); }

// After the timing: the floor's grids hold and scroll as the window's, and
// both sides drew their grids in every iteration.
static void check(benchmark::State &state, const PlainWindow &plain)
{
    settle();
    if (!plain.same())
        state.SkipWithError("the floor's grids differ from the window's");
    if (plain.ours->count < 2 * state.iterations() || plain.floors->count < 2 * state.iterations())
        state.SkipWithError("a grid was not drawn");
}

static void BM_ShowWindow(benchmark::State &state)
{
    Book book;
    const int shown = Book::shownAfterRefresh();
    PlainWindow plain(kehuweihu->findChildren<QWidget *>());
    plain.countPaints();
    timeAgainstFloor(
        state,
        [&] {
            plain.window.hide();
            plain.window.show();
            plain.read(Book::kind(), shown, Book::clicked());
            settle();
        },
        [&] {
            kehuweihu->hide();
            kehuweihu->show();
            settle();
        });
    check(state, plain);
    state.counters["contacts"] = shuju->FDQuery2->FetchedCount();
}


static void BM_SwitchMode(benchmark::State &state)
{
    Book book;
    const int shown = Book::shownAfterRefresh();
    PlainWindow plain({kehuweihu->Label8, kehuweihu->checkbox1});
    plain.countPaints();
    timeAgainstFloor(
        state,
        [&] {
            clickTick(plain.tick);
            plain.personCaption->setText(plain.tick->isChecked() ? QStringLiteral("发件人")
                                                                 : QStringLiteral("收件人"));
            plain.read(1 - Book::kind(), shown, Book::clicked());
            settle();
        },
        [&] {
            clickTick(kehuweihu->checkbox1);
            settle();
        });
    if (shuju->FDQuery2->FetchedCount() != shown || plain.tick->isChecked() != kehuweihu->checkbox1->isChecked())
        state.SkipWithError("the mode did not switch as the floor's");
    check(state, plain);
}

static void BM_ClickContact(benchmark::State &state)
{
    Book book;
    PlainWindow plain;
    // The floor's contact grid holds the rows the window's holds, read
    // untimed: the click reads none of them.
    plain.read(0, shuju->FDQuery2->FetchedCount(), Book::clicked());
    Book::click(&plain.contacts->view, book.middleRow);
    plain.countPaints();
    int n = 0;
    timeAgainstFloor(
        state,
        [&] {
            const int row = book.middleRow + (n + 1) % 2;
            Book::click(&plain.contacts->view, row);
            const qlonglong id = plain.contacts->model.rows[size_t(row)].value(0).toLongLong();
            plain.addresses->show(rawRows(kAddresses, {id}), kehuweihu->DBGrid2);
            settle();
        },
        [&] {
            Book::click(kehuweihu->DBGrid1, book.middleRow + (++n) % 2);
            settle();
        });
    if (shuju->FDQuery3->RecordCount() != 2)
        state.SkipWithError("the contact's addresses are not shown");
    check(state, plain);
}

// The contact in the middle of the list, loaded into the boxes and saved
// under its name with a new street address each time.
static void BM_Save(benchmark::State &state)
{
    Book book;
    kehuweihu->xiulianxExecute();
    kehuweihu->xiugaikehu = false;
    const QString name = kehuweihu->Edit8->text();
    const int shown = Book::shownAfterRefresh();
    PlainWindow plain({kehuweihu->Button2});
    auto *button = plain.window.findChild<QPushButton *>();
    plain.countPaints();
    int n = 0;
    timeAgainstFloor(
        state,
        [&] {
            QTest::mouseClick(button, Qt::LeftButton);
            const QString street = QStringLiteral("北京市东城区新路%1号").arg(n);
            rawExec("BEGIN");
            const qlonglong contact = rawRows("select id from kehu where name = ?", {name}, 1).at(0).value(0).toLongLong();
            rawRows("update kehu set ty = ?, Name = ? where id = ?", {0, name, contact});
            const qlonglong address =
                rawRows("select id from kehuaddress where kehuid = ?", {contact}, 1).at(0).value(0).toLongLong();
            QVariantList values{contact};
            for (QLineEdit *e : {kehuweihu->Edit1, kehuweihu->Edit16, kehuweihu->Edit11, kehuweihu->Edit13,
                                 kehuweihu->Edit14, kehuweihu->Edit12, kehuweihu->Edit15, kehuweihu->Edit2})
                values << (e == kehuweihu->Edit15 ? street : e->text());
            values << address;
            rawRows("update kehuaddress set kehuID = ?, shname = ?, gongsi = ?, diqu = ?, youbian = ?, phone = ?, "
                    "TEL = ?, address = ?, beizu = ? where id = ?",
                    values);
            rawExec("COMMIT");
            plain.read(0, shown, contact);
            settle();
        },
        [&] {
            QTest::mouseClick(kehuweihu->Button2, Qt::LeftButton);
            settle();
        },
        [&] {
            book.dialogs.clear();
            kehuweihu->Edit15->setText(QStringLiteral("北京市东城区新路%1号").arg(++n));
        });
    if (book.dialogs.messages() != QStringList{QStringLiteral("保存地址成功")})
        state.SkipWithError("not saved");
    check(state, plain);
}

BENCHMARK(BM_ShowWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_SwitchMode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_ClickContact)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_Save)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--contacts="))
            kContacts = QByteArray(argv[i]).mid(11).toInt();
    QApplication app(argc, argv);
    initResources();
    login = new Tlogin;
    kehuweihu = new Tkehuweihu;
    shuju = new Tshuju;
    makeBook();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete shuju;
    delete kehuweihu;
    delete login;
    return 0;
}
