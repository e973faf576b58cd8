// The address book over 50,000 contacts (half of each kind) with 100,000
// addresses: showing the window, switching the mode, clicking a contact and
// saving, each beside a floor that does the same reads and writes through
// the raw SQLCipher API (no window, no query objects, no grid).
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

static const int kContacts = 50000;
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

static void BM_FloorContactList(benchmark::State &state)
{
    Raw raw;
    for (auto _ : state) {
        raw.select("select * from kehu where ty = 0 ");
        raw.select("select id,kehuid,shname,gongsi,diqu,youbian, phone,tel, address,beizu from kehuaddress where kehuid=?",
                   25001);
    }
}

static void BM_FloorAddressList(benchmark::State &state)
{
    Raw raw;
    for (auto _ : state)
        raw.select("select id,kehuid,shname,gongsi,diqu,youbian, phone,tel, address,beizu from kehuaddress where kehuid=?",
                   25001);
}

static void BM_FloorSave(benchmark::State &state)
{
    Raw raw;
    int n = 0;
    for (auto _ : state) {
        raw.exec("BEGIN");
        raw.select("select * from kehu where name = '客户25000'");
        raw.exec("update kehu set ty = 0, Name = '客户25000' where Id = 25001");
        raw.select("select * from kehuaddress where kehuid = 25001");
        const QByteArray upd = QStringLiteral("update kehuaddress set address = '北京市东城区新路%1号' where Id = 50001")
                                   .arg(++n).toUtf8();
        raw.exec(upd.constData());
        raw.exec("COMMIT");
        raw.select("select * from kehu where ty = 0 ");
        raw.select("select id,kehuid,shname,gongsi,diqu,youbian, phone,tel, address,beizu from kehuaddress where kehuid=?",
                   25001);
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
