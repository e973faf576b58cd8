// The address book over --contacts=N contacts (50,000 unless given; half
// of each kind) with two addresses each: showing the window, switching the
// mode, clicking a contact and saving, each beside a floor that does the
// same reads and writes through the raw SQLCipher API (no window, no query
// objects, no grid): of the contact list it reads the rows the window's
// grid reads to show it (the grid reads on as it scrolls), of a contact's
// addresses all of them.
// Run under QT_QPA_PLATFORM=offscreen; quote the medians of
//   bench_addressbook --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "addressbook/Tkehuweihu.h"
#include "core/Schema.h"
#include "start/Tlogin.h"
#include "start/Tshuju.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "resources/Resources.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include "RawDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

static int kContacts = 50000;

// The contact in the middle of the recipients' list, its first address,
// and the rows of the contact list the window's grid reads to show it.
static qlonglong middleContact() { return kContacts / 2 + 1; }
static QByteArray middleName() { return ("客户" + QString::number(kContacts / 2)).toUtf8(); }
static qlonglong middleAddress() { return kContacts + 1; }
static int g_contactRowsShown = -1;
static const char *kKey = "840729";

static QString &databaseFile()
{
    static QTemporaryDir dir;
    static QString file = dir.filePath("Zelqon.db");
    return file;
}

static void makeBook()
{
    TFDConnection conn;
    TestDatabase::use(conn, databaseFile(), kKey);
    Schema::create(conn);
    conn.StartTransaction();
    for (int c = 0; c < kContacts; ++c) {
        const QString n = QString::number(c);
        conn.ExecSQL("insert into kehu (ty, Name) values(:1, :2)", {c % 2, "客户" + n});
        for (int a = 0; a < 2; ++a)
            conn.ExecSQL("insert into kehuaddress (kehuID, shname, gongsi, diqu, youbian, phone, TEL, address, beizu) "
                         "values(:1, :2, :3, :4, :5, :6, :7, :8, :9)",
                         {c + 3, "张三" + n, "示例商贸有限公司", "北京", "100000", "1380000" + n, "010-1234" + n,
                          "北京市东城区示例路" + n + "号", "备注"});
    }
    conn.Commit();
}

// The window, logged in, shown for recipients, one contact in the middle clicked.
struct Book {
    ScriptedDialogs dialogs;
    Book()
    {
        TestDatabase::use(*login->FDConnection1, databaseFile(), kKey);
        login->FDConnection1->Open();
        kehuweihu->checkbox1->setChecked(false);
        kehuweihu->show();
        QApplication::processEvents();
        g_contactRowsShown = shuju->FDQuery2->FetchedCount();
    }
    ~Book()
    {
        kehuweihu->hide();
        login->FDConnection1->Close();
    }
    void clickMiddle()
    {
        shuju->FDQuery2->setRecNo(shuju->FDQuery2->RecordCount() / 2);
        kehuweihu->DBGrid1CellClick();
    }
};

static void paint()
{
    QPixmap shot = kehuweihu->grab();
    benchmark::DoNotOptimize(shot);
}

static void BM_ShowWindow(benchmark::State &state)
{
    Book book;
    for (auto _ : state) {
        kehuweihu->hide();
        kehuweihu->show();
        paint();
    }
    state.counters["contacts"] = shuju->FDQuery2->RecordCount();
}

static void BM_SwitchMode(benchmark::State &state)
{
    Book book;
    for (auto _ : state) {
        kehuweihu->checkbox1->setChecked(!kehuweihu->checkbox1->isChecked());
        paint();
    }
}

static void BM_ClickContact(benchmark::State &state)
{
    Book book;
    for (auto _ : state) {
        book.clickMiddle();
        paint();
    }
    state.counters["addresses"] = shuju->FDQuery3->RecordCount();
}

// A save with neither flag under the name of an existing contact: the
// contact and its first address are rewritten, then both lists reread.
static void BM_Save(benchmark::State &state)
{
    Book book;
    book.clickMiddle();
    kehuweihu->xiulianxExecute();
    kehuweihu->xiugaikehu = false;
    int n = 0;
    for (auto _ : state) {
        kehuweihu->Edit15->setText(QStringLiteral("北京市东城区新路%1号").arg(++n));
        kehuweihu->Button2Click();
        paint();
        book.dialogs.clear();
    }
}

// The floor: the same statements through the raw API, stepped to the end,
// every column read.
struct Raw : RawDatabase {
    Raw() : RawDatabase(databaseFile(), kKey) {}
};

// The rows of the contact list the window shows, learnt from the window.
static int contactRowsShown()
{
    if (g_contactRowsShown < 0)
        Book book;
    return g_contactRowsShown;
}

static void BM_FloorContactList(benchmark::State &state)
{
    const int shown = contactRowsShown();
    Raw raw;
    for (auto _ : state) {
        raw.select("select * from kehu where ty = 0 ", -1, shown);
        raw.select("select id,kehuid,shname,gongsi,diqu,youbian, phone,tel, address,beizu from kehuaddress where kehuid=?",
                   middleContact());
    }
    state.counters["contact_rows"] = shown;
}

static void BM_FloorAddressList(benchmark::State &state)
{
    Raw raw;
    for (auto _ : state)
        raw.select("select id,kehuid,shname,gongsi,diqu,youbian, phone,tel, address,beizu from kehuaddress where kehuid=?",
                   middleContact());
}

static void BM_FloorSave(benchmark::State &state)
{
    const int shown = contactRowsShown();
    Raw raw;
    const QByteArray byName = "select * from kehu where name = '" + middleName() + "'";
    const QByteArray contact = QStringLiteral("update kehu set ty = 0, Name = '%1' where Id = %2")
                                   .arg(QString::fromUtf8(middleName()))
                                   .arg(middleContact())
                                   .toUtf8();
    int n = 0;
    for (auto _ : state) {
        raw.exec("BEGIN");
        raw.select(byName.constData());
        raw.exec(contact.constData());
        raw.select("select * from kehuaddress where kehuid = ?", middleContact());
        const QByteArray upd = QStringLiteral("update kehuaddress set address = '北京市东城区新路%1号' where Id = %2")
                                   .arg(++n)
                                   .arg(middleAddress())
                                   .toUtf8();
        raw.exec(upd.constData());
        raw.exec("COMMIT");
        raw.select("select * from kehu where ty = 0 ", -1, shown);
        raw.select("select id,kehuid,shname,gongsi,diqu,youbian, phone,tel, address,beizu from kehuaddress where kehuid=?",
                   middleContact());
    }
}

BENCHMARK(BM_ShowWindow)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FloorContactList)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SwitchMode)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ClickContact)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FloorAddressList)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FloorSave)->Unit(benchmark::kMillisecond)->Iterations(10);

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
