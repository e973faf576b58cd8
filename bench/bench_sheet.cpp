// The main window's spreadsheet exchange on large data: --sheet=N sheet rows
// (10,000 unless given) imported into a print list of --list=N rows
// (100,000), as many address rows into an address book of --contacts=N
// contacts (50,000), and the export of the list.
// Each iteration also does the same work the plainest way (the floor: the
// sheet read through the same reader, then raw prepared inserts in one
// transaction; for the export a raw select written straight through
// libxlsxwriter), so the counter "ratio" compares like with like on the
// same machine at the same moment. The export also reports its peak
// memory (the process's high-water mark, reset before the export).
// Run under QT_QPA_PLATFORM=offscreen, e.g.
//   build/bench/bench_sheet --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//   build/bench/bench_sheet --list=300000 --benchmark_filter=BM_Export
#include "core/Schema.h"
#include "start/Tlogin.h"
#include "views/TreeFillThrd.h"
#include "views/TreeUtils.h"
#include "start/Tshuju.h"
#include "platform/data/TFDConnection.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/TExcelApplication.h"
#include "platform/sheet/TExcelWorkbook.h"
#include "app/Program.h"
#include "printing/Tmaindy.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include "ProcessMemory.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <functional>
#include <malloc.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

static int kListRows = 100000;
static int kContacts = 50000;
static int kSheetRows = 10000;

static QStringList columns()
{
    return {"收件人姓名", "收件人邮编", "收件人单位", "收件人地区", "收件人手机", "收件人电话",
            "收件人地址", "寄件人姓名", "寄件人邮编", "寄件人单位", "寄件人地区", "寄件人手机",
            "寄件人电话", "寄件人地址"};
}

static QStringList listRow(int r)
{
    const QString n = QString::number(r);
    return {"张三" + n, "100000", "示例商贸有限公司", "北京", "1380000" + n, "010-1234" + n,
            "北京市东城区示例路" + n + "号", "李四", "051000", "发货公司", "河北", "13900000000",
            "0311-888", "石家庄市长安区示例街1号"};
}

static QStringList addressRow(int r)
{
    const QString n = QString::number(r);
    return {n, "王五" + n, "示例公司", "上海", "200000", "1390000" + n, "021-5555" + n, "上海市黄浦区示例路" + n + "号",
            "备注"};
}

class Catcher : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl &) {}
};

// Everything made once: a database holding the list and the address book
// (copied afresh before every import), the two sheets, the windows.
struct World {
    QTemporaryDir dir;
    QString master = dir.filePath("master.db");
    QString work = dir.filePath("Zelqon.db");
    QString listSheet;
    QString addressSheet;
    ScriptedDialogs dialogs;
    Catcher catcher;

    World()
    {
        // A desktop with a spreadsheet application; the opener caught.
        const QString apps = dir.filePath("desktop/applications");
        QDir().mkpath(apps);
        QFile desktop(apps + "/calc.desktop");
        desktop.open(QIODevice::WriteOnly);
        desktop.write("[Desktop Entry]\nType=Application\nExec=sh\n"
                      "MimeType=application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n");
        desktop.close();
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath("desktop")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        TExcelApplication::setExportFolder(dir.filePath("exports"));
        Tshuju::setIniFileName(dir.filePath("zelqon.ini"));

        Program::createWindows();
        makeMaster();
        listSheet = writeSheet("list", [](int r) { return QStringList{QString::number(r)} + listRow(r); });
        addressSheet = writeSheet("address", addressRow);
        QDir(dir.filePath("exports")).removeRecursively();

        useCopy();
        maindy->TreeUtil = std::make_unique<TTreeUtils>(maindy->TreeView1, login->FDConnection1, "kuaidname", "ID",
                                                        "PID", "Caption", "快递");
        maindy->TreeUtil->FillTree();
        while (TTreeFill::isFilling(maindy->TreeView1) || TTreeFill::running() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        for (QTreeWidgetItemIterator it(maindy->TreeView1); *it; ++it) {
            const PNodeData d = TTreeUtils::nodeData(*it);
            if (d && d->Index == 1) {
                maindy->TreeView1->setCurrentItem(*it);
                (*it)->setSelected(true);
            }
        }
    }

    static TFDConnection &conn() { return *login->FDConnection1; }

    void makeMaster()
    {
        TestDatabase::use(conn(), master, "840729");
        Schema::create(conn());
        QString create = "create table a1 (Id integer PRIMARY KEY AUTOINCREMENT";
        for (const QString &c : columns())
            create += QStringLiteral(", [%1] string(100)").arg(c);
        conn().ExecSQL(create + ")");
        conn().StartTransaction();
        QString insert = "insert into a1 values(null";
        for (int i = 0; i < columns().size(); ++i)
            insert += QStringLiteral(",:%1").arg(i + 1);
        insert += ")";
        for (int r = 0; r < kListRows; ++r) {
            QVariantList v;
            for (const QString &s : listRow(r))
                v << s;
            conn().ExecSQL(insert, v);
        }
        for (int r = 0; r < kContacts; ++r) {
            const QStringList a = addressRow(r);
            conn().ExecSQL("insert into kehu (ty, Name) values (0, :1)", {a[1]});
            conn().ExecSQL("insert into kehuaddress (kehuID, shname, gongsi, diqu, youbian, phone, TEL, address) "
                           "values (last_insert_rowid(), :1, :2, :3, :4, :5, :6, :7)",
                           {a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
        }
        conn().Commit();
        conn().Close();
    }

    // A sheet as the export writes it: names, then rows in the text format.
    template <typename Row>
    QString writeSheet(const char *title, Row row)
    {
        auto book = TExcelApplication().WorkbooksAdd(title);
        const QStringList header = row(0);
        for (int c = 0; c < header.size(); ++c)
            book->setCell(1, c + 1, QString("c%1").arg(c));
        for (int r = 0; r < kSheetRows; ++r) {
            const QStringList values = row(r + 1);
            for (int c = 0; c < values.size(); ++c) {
                book->setNumberFormatLocal(r + 2, c + 1, "@");
                book->setCell(r + 2, c + 1, values[c]);
            }
        }
        const QString shown = book->Show();
        const QString kept = dir.filePath(QString(title) + ".xlsx");
        QFile::rename(shown, kept);
        return kept;
    }

    // A fresh copy of the master, opened (the login's key derivation is
    // not part of any figure).
    void useCopy()
    {
        conn().Close();
        QFile::remove(work);
        QFile::copy(master, work);
        TestDatabase::use(conn(), work, "840729");
        conn().Open();
    }

    void clearExports() { QDir(dir.filePath("exports")).removeRecursively(); }
};

// Made once and kept to the end: the windows it creates outlive every
// benchmark; its folder goes when the run ends.
static World *g_world = nullptr;

static World &world()
{
    static World *w = g_world = new World;
    return *w;
}

static double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The floor of both imports: the sheet read through the same reader,
// trimmed the same way, then one prepared insert per row in a transaction.
static void rawImport(const QString &sheetFile, int firstColumn, int count, const char *sql, bool withContact)
{
    const auto sheet = SheetReader::open(sheetFile);
    sqlite3 *h = World::conn().handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *contact = nullptr;
    sqlite3_stmt *st = nullptr;
    if (withContact)
        sqlite3_prepare_v2(h, "insert into kehu (ty, name) values (0, ?)", -1, &contact, nullptr);
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    for (int row = 2; !sheet->cellText(row, 1).trimmed().isEmpty(); ++row) {
        int k = 1;
        if (withContact) {
            const QByteArray name = sheet->cellText(row, 2).trimmed().toUtf8();
            sqlite3_bind_text(contact, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_step(contact);
            sqlite3_reset(contact);
            sqlite3_bind_int64(st, k++, sqlite3_last_insert_rowid(h));
        }
        for (int c = 0; c < count; ++c) {
            const QByteArray v = sheet->cellText(row, firstColumn + c).trimmed().toUtf8();
            sqlite3_bind_text(st, k++, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            std::fprintf(stderr, "raw insert failed: %s\n", sqlite3_errmsg(h));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_finalize(contact);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

// The counters every comparison reports: the average of each side over the
// iterations and their ratio.
static void reportRatio(benchmark::State &state, double ours, double floor)
{
    state.counters["ours_ms"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["floor_ms"] = benchmark::Counter(floor, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = ours / floor;
}

// One import through the window, checked by a count of the rows it must
// leave, beside its floor; each on a fresh copy of the database.
static void compareImport(benchmark::State &state, const QString &sheet, void (Tmaindy::*import)(),
                          const char *countSql, int expected, const char *missing,
                          const std::function<void()> &floorImport)
{
    World &w = world();
    double ours = 0, floor = 0;
    for (auto _ : state) {
        w.useCopy();
        w.dialogs.answerFile(sheet);
        QElapsedTimer t;
        t.start();
        (maindy->*import)();
        const double a = msSince(t);
        state.SetIterationTime(a / 1000);
        if (TestDatabase::scalar(World::conn(), countSql).toInt() != expected)
            state.SkipWithError(missing);

        w.useCopy();
        t.restart();
        floorImport();
        const double b = msSince(t);
        ours += a;
        floor += b;
    }
    reportRatio(state, ours, floor);
}

static void BM_ListImport(benchmark::State &state)
{
    QString sql = "insert into a1 (";
    QStringList marks;
    for (const QString &c : columns()) {
        sql += QStringLiteral("[%1],").arg(c);
        marks << "?";
    }
    sql.chop(1);
    sql += ") values (" + marks.join(',') + ")";
    const QByteArray insert = sql.toUtf8();
    compareImport(state, world().listSheet, &Tmaindy::daorushujuExecute, "select count(*) from a1",
                  kListRows + kSheetRows, "rows missing",
                  [&] { rawImport(world().listSheet, 2, columns().size(), insert.constData(), false); });
}
BENCHMARK(BM_ListImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_AddressImport(benchmark::State &state)
{
    compareImport(state, world().addressSheet, &Tmaindy::daorudizhiExecute, "select count(*) from kehuaddress",
                  kContacts + 2 + kSheetRows, "addresses missing", [] {
                      rawImport(world().addressSheet, 2, 7,
                                "insert into kehuaddress (kehuID, shname, gongsi, diqu, youbian, phone, tel, address) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?)",
                                true);
                  });
}
BENCHMARK(BM_AddressImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Memory freed before is given back first, so the growth is the export's.
static void resetPeak()
{
    malloc_trim(0);
    clearPeakMemory();
}

// The floor of the export: a raw select of the list written straight
// through libxlsxwriter in constant-memory mode, every cell as text.
static void rawExport(const QString &file)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *text = workbook_add_format(book);
    format_set_num_format(text, "@");
    sqlite3 *h = World::conn().handle();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "select * from a1", -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), sqlite3_column_name(st, c), nullptr);
    lxw_row_t row = 1;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            const char *v = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            if (v)
                worksheet_write_string(sheet, row, lxw_col_t(c), v, text);
            else
                worksheet_write_blank(sheet, row, lxw_col_t(c), text);
        }
        ++row;
    }
    sqlite3_finalize(st);
    workbook_close(book);
}

static void BM_Export(benchmark::State &state)
{
    World &w = world();
    w.useCopy();
    double ours = 0, floor = 0, peak = 0, floorPeak = 0, base = 0;
    for (auto _ : state) {
        w.clearExports();
        resetPeak();
        base = statusMB("VmRSS:");
        QElapsedTimer t;
        t.start();
        maindy->daochumobanExecute();
        const double a = msSince(t);
        state.SetIterationTime(a / 1000);
        peak = statusMB("VmHWM:");
        if (QDir(w.dir.filePath("exports")).entryList(QDir::Files).size() != 1)
            state.SkipWithError("no export written");
        // The scratch query keeps the list open after the export, as the
        // window leaves it; it is closed here so the floor starts level.
        login->FDConnection1->Close();
        w.conn().Open();

        resetPeak();
        const double floorBase = statusMB("VmRSS:");
        t.restart();
        rawExport(w.dir.filePath("floor.xlsx"));
        const double b = msSince(t);
        floorPeak = statusMB("VmHWM:") - floorBase;
        ours += a;
        floor += b;
    }
    reportRatio(state, ours, floor);
    state.counters["peak_growth_MB"] = peak - base;
    state.counters["floor_peak_growth_MB"] = floorPeak;
    state.counters["file_MB"] = QFileInfo(w.dir.filePath("floor.xlsx")).size() / 1048576.0;
}
BENCHMARK(BM_Export)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        const auto take = [&](const char *name, int &size) {
            if (arg.startsWith(name))
                size = arg.mid(int(qstrlen(name))).toInt();
        };
        take("--list=", kListRows);
        take("--contacts=", kContacts);
        take("--sheet=", kSheetRows);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_world)
        QDir(g_world->dir.path()).removeRecursively();
    return 0;
}

#include "bench_sheet.moc"
