// Importing 10,000 address lines with SaveToDB against the same file work
// and the same inserts in one hand-written transaction through the raw
// SQLCipher API, each on a fresh database, both in every iteration; the
// counters are the medians of both and of their ratio. Run under
// QT_QPA_PLATFORM=offscreen, e.g.
//   bench_savetodb --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "core/Schema.h"
#include "start/Tlogin.h"
#include "start/Tshuju.h"
#include "platform/data/AnsiCodec.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "resources/Resources.h"
#include "support/TestDatabase.h"

#include "PairedTimes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

static const int kLines = 10000;
static const char *kKey = "840729";

static QStringList lineItems(int i)
{
    const QString n = QString::number(i);
    return {"张三" + n, "示例商贸有限公司", "北京", "051000", "1380000" + n, "010-1234" + n,
            "北京市东城区示例路" + n + "号", "备注"};
}

static void writeCsv(const QString &file)
{
    QString text = "shname,gongsi,diqu,youbian,phone,tel,address,beizu,\r\n";
    for (int i = 0; i < kLines; ++i)
        text += lineItems(i).join(',') + ",\r\n";
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(AnsiCodec::encode(text));
}

static void freshDatabase(const QString &path)
{
    QFile::remove(path);
    TFDConnection c;
    TestDatabase::use(c, path, kKey);
    Schema::create(c);
}

static double viaSaveToDB(const QString &db, const QString &csv)
{
    TestDatabase::use(*login->FDConnection1, db, kKey);
    login->FDConnection1->Open();   // logged in before the import starts
    QElapsedTimer t;
    t.start();
    const bool ok = shuju->SaveToDB(shuju->FDQuery1, csv);
    const double ms = t.nsecsElapsed() / 1e6;
    if (!ok)
        std::fprintf(stderr, "SaveToDB failed\n");
    login->FDConnection1->Close();
    return ms;
}

// The floor: the same file work as the import (the file read, decoded,
// cut into lines and each line into its items, the plainest way: at every
// comma), around the same inserts in one hand-written transaction through
// the raw SQLCipher API.
static double viaRawApi(const QString &db, const QString &csv)
{
    sqlite3 *h = nullptr;
    sqlite3_open_v2(QFile::encodeName(db).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(h, kKey, int(strlen(kKey)));
    sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    QElapsedTimer t;
    t.start();
    QFile in(csv);
    if (!in.open(QIODevice::ReadOnly))
        std::fprintf(stderr, "cannot read %s\n", qPrintable(csv));
    const QString text = AnsiCodec::decodeFile(in.readAll());
    in.close();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       " insert into kehuaddress ( shname,gongsi,diqu,youbian, phone,tel, address,beizu ) "
                       "values(:shname,:gongsi,:diqu,:youbian, :phone,:tel, :address,:beizu)",
                       -1, &st, nullptr);
    const QStringView all(text);
    qsizetype start = 0;
    bool header = true;
    while (start < all.size()) {
        qsizetype end = start;
        while (end < all.size() && all.at(end) != QLatin1Char('\r') && all.at(end) != QLatin1Char('\n'))
            ++end;
        const QStringView line = all.mid(start, end - start);
        start = end + (end + 1 < all.size() && all.at(end) == QLatin1Char('\r') && all.at(end + 1) == QLatin1Char('\n') ? 2 : 1);
        if (header) {
            header = false;
            continue;
        }
        const QList<QStringView> items = line.split(QLatin1Char(','));
        QByteArray utf8[8];
        for (int k = 0; k < 8 && k + 1 < items.size(); ++k) {
            utf8[k] = items.at(k).toUtf8();
            sqlite3_bind_text(st, k + 1, utf8[k].constData(), int(utf8[k].size()), SQLITE_STATIC);
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            std::fprintf(stderr, "raw insert failed: %s\n", sqlite3_errmsg(h));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_close(h);
    return ms;
}

struct Files {
    QTemporaryDir dir;
    QString db = dir.filePath("Zelqon.db");
    QString csv = dir.filePath("addresses.csv");
    Files() { writeCsv(csv); }
};

static void BM_SaveToDB(benchmark::State &state)
{
    static Files files;
    PairedTimes paired;
    for (auto _ : state) {
        freshDatabase(files.db);
        const double a = viaSaveToDB(files.db, files.csv);
        freshDatabase(files.db);
        const double b = viaRawApi(files.db, files.csv);
        state.SetIterationTime(a / 1e3);
        paired.add(a, b);
    }
    paired.report(state);
}
BENCHMARK(BM_SaveToDB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initResources();
    login = new Tlogin;
    shuju = new Tshuju;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete shuju;
    delete login;
    return 0;
}
