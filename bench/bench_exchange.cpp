// Exporting and importing --addresses=N addresses (50,000 unless given)
// through the address book, in both formats, beside floors that do the same
// work the plainest way, the export query stepped through the raw SQLCipher
// API:
//   CSV export  the header and every row as lines of values with their
//               commas dropped, each followed by a comma, in memory, turned
//               into GB18030 by iconv and written as the export writes its
//               files: into a temporary file beside the target, flushed to
//               the disk (fsync), renamed over the target, the folder
//               flushed; paired with the export in each iteration and its
//               file compared with the export's byte for byte
//               (BM_ExportCSV);
//   XML export  the same XML document through one QXmlStreamWriter into
//               memory, written out at once (BM_FloorExportXML);
//   CSV import  the file read, decoded, split into lines and values, and
//               every line's eight values inserted by one prepared statement
//               in one transaction (BM_FloorImport/1);
//   XML import  the file parsed by one QXmlStreamReader and every row
//               inserted with its id the same way (BM_FloorImport/0).
// Peak memory is
// measured in the run: the resident set's peak above its size when the
// benchmark starts (Linux: the peak is reset through /proc/self/clear_refs).
// Run under QT_QPA_PLATFORM=offscreen; quote the medians of
//   bench_exchange --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "addressbook/Tkehuweihu.h"
#include "core/Schema.h"
#include "start/Tlogin.h"
#include "start/Tshuju.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "resources/Resources.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include "PairedTimes.h"
#include "ProcessMemory.h"
#include "RawDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QXmlStreamReader>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <iconv.h>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

static int kAddresses = 50000;
static const char *kKey = "840729";

static QTemporaryDir &dir()
{
    static QTemporaryDir d;
    return d;
}
static QString path(const char *name) { return dir().filePath(QString::fromLatin1(name)); }

static QVariantList addressValues(int i, const QVariant &owner)
{
    const QString n = QString::number(i);
    return {owner, "张三" + n, "示例商贸有限公司", "北京", "100000", "1380000" + n, "010-1234" + n,
            "北京市东城区示例路" + n + "号", "备注"};
}

// The book: 25,000 contacts with two addresses each.
static void makeBook(const QString &file)
{
    QFile::remove(file);
    TFDConnection conn;
    TestDatabase::use(conn, file, kKey);
    Schema::create(conn);
    conn.StartTransaction();
    conn.ExecSQL("delete from kehu");
    conn.ExecSQL("delete from kehuaddress");
    for (int c = 0; c < kAddresses / 2; ++c) {
        conn.ExecSQL("insert into kehu (Id, ty, Name) values(:1, :2, :3)", {c + 1, c % 2, "客户" + QString::number(c)});
        for (int a = 0; a < 2; ++a)
            conn.ExecSQL("insert into kehuaddress (kehuID, shname, gongsi, diqu, youbian, phone, TEL, address, beizu) "
                         "values(:1, :2, :3, :4, :5, :6, :7, :8, :9)",
                         addressValues(c * 2 + a, c + 1));
    }
    conn.Commit();
}

static void emptyBook(const QString &file)
{
    QFile::remove(file);
    TFDConnection conn;
    TestDatabase::use(conn, file, kKey);
    Schema::create(conn);
    conn.ExecSQL("delete from kehuaddress");
}

static void logIn(const QString &file)
{
    login->FDConnection1->Close();
    TestDatabase::use(*login->FDConnection1, file, kKey);
    login->FDConnection1->Open();
}

struct PeakMemory {
    double start;
    PeakMemory()
    {
        clearPeakMemory();
        start = statusMB("VmRSS:");
    }
    double aboveStart() const { return statusMB("VmHWM:") - start; }
};

static void exportAs(ScriptedDialogs &d, bool csv, const QString &file)
{
    (csv ? kehuweihu->RadioButton1 : kehuweihu->RadioButton2)->setChecked(true);
    d.answerFile(file);
    kehuweihu->daochuExecute();
}

static void importAs(ScriptedDialogs &d, bool csv, const QString &file)
{
    (csv ? kehuweihu->RadioButton1 : kehuweihu->RadioButton2)->setChecked(true);
    d.answerFile(file);
    kehuweihu->daoruExecute();
}

static void BM_Export(benchmark::State &state)
{
    const bool csv = state.range(0) == 1;
    ScriptedDialogs d;
    logIn(path("book.db"));
    PeakMemory peak;
    for (auto _ : state) {
        exportAs(d, csv, path(csv ? "out.csv" : "out.XML"));
        if (d.messages().last() != QStringLiteral("导出文件成功"))
            state.SkipWithError("export failed");
        d.clear();
    }
    state.SetLabel(csv ? "CSV" : "XML");
    state.counters["peak_MB"] = peak.aboveStart();
    login->FDConnection1->Close();
}

static void BM_Import(benchmark::State &state)
{
    const bool csv = state.range(0) == 1;
    ScriptedDialogs d;
    PeakMemory peak;
    for (auto _ : state) {
        state.PauseTiming();
        emptyBook(path("target.db"));
        logIn(path("target.db"));
        state.ResumeTiming();
        // The reader takes eight values a line: the floor's file, not the export.
        importAs(d, csv, path(csv ? "floor.csv" : "out.XML"));
        if (d.messages().isEmpty() || !d.messages().last().contains(QStringLiteral("成功")))
            state.SkipWithError("import failed");
        d.clear();
    }
    state.SetLabel(csv ? "CSV" : "XML");
    state.counters["peak_MB"] = peak.aboveStart();
    login->FDConnection1->Close();
}

struct Raw : RawDatabase {
    explicit Raw(const QString &file) : RawDatabase(file, kKey) {}
    // The export's own query, prepared on the raw connection.
    sqlite3_stmt *exportQuery()
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h,
                           "select b.id,b.shname,b.gongsi,b.diqu,b.youbian, b.phone,b.tel, b.address,b.beizu "
                           "from kehu a ,kehuaddress b where a.id=b.kehuid ",
                           -1, &st, nullptr);
        return st;
    }
};

// UTF-8 turned into GB18030 by iconv, in one call.
static QByteArray toGb18030(const QByteArray &utf8)
{
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    QByteArray out(utf8.size() * 2 + 16, Qt::Uninitialized);
    char *src = const_cast<char *>(utf8.constData());
    char *dst = out.data();
    size_t srcLeft = size_t(utf8.size()), dstLeft = size_t(out.size());
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    out.resize(out.size() - int(dstLeft));
    return out;
}

// The export query stepped: the header, then every value with its commas
// dropped and a comma after it, lines ended by CR LF, turned into GB18030 and
// written the way the export's files are: into a temporary file beside the
// target, flushed to the disk, renamed over the target, the folder flushed.
static bool floorExportCSV(Raw &raw, const QString &target)
{
    sqlite3_stmt *st = raw.exportQuery();
    const int cols = sqlite3_column_count(st);
    QByteArray text;
    for (int c = 0; c < cols; ++c)
        text.append(sqlite3_column_name(st, c)).append(',');
    text.append("\r\n");
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) {
            const char *v = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            const int n = sqlite3_column_bytes(st, c);
            for (int k = 0; k < n; ++k)
                if (v[k] != ',')
                    text.append(v[k]);
            text.append(',');
        }
        text.append("\r\n");
    }
    sqlite3_finalize(st);
    const QByteArray bytes = toGb18030(text);
    const QByteArray to = QFile::encodeName(target), tmp = to + ".write";
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(tmp.constData(), to.constData()) != 0)
        return false;
    const int folder = ::open(QFile::encodeName(dir().path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folder);
    ::close(folder);
    return true;
}

static double cpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The CSV export and its floor in the same iteration, their files compared
// byte for byte.
static void BM_ExportCSV(benchmark::State &state)
{
    ScriptedDialogs d;
    logIn(path("book.db"));
    Raw raw(path("book.db"));
    PairedTimes paired, cpu;
    PeakMemory peak;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        double c = cpuMs();
        exportAs(d, true, path("out.csv"));
        const double ours = t.nsecsElapsed() / 1e6, oursCpu = cpuMs() - c;
        if (d.messages().last() != QStringLiteral("导出文件成功"))
            state.SkipWithError("export failed");
        d.clear();
        t.start();
        c = cpuMs();
        if (!floorExportCSV(raw, path("floor.out")))
            state.SkipWithError("floor export not written");
        paired.add(ours, t.nsecsElapsed() / 1e6);
        cpu.add(oursCpu, cpuMs() - c);
    }
    paired.report(state);
    // The processor time of both sides: what a loaded machine blurs least.
    state.counters["cpu_ms"] = median(cpu.ours);
    state.counters["floor_cpu_ms"] = median(cpu.floors);
    state.counters["cpu_ratio"] = median(cpu.ratios);
    state.counters["peak_MB"] = peak.aboveStart();
    login->FDConnection1->Close();
    QFile a(path("floor.out")), b(path("out.csv"));
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll())
        state.SkipWithError("the floor wrote another file");
}

// The export query stepped, the same XML document as the export's written
// by one QXmlStreamWriter into a text in memory (the column types from the
// first row, every value as its text), then encoded and written at once.
static void BM_FloorExportXML(benchmark::State &state)
{
    Raw raw(path("book.db"));
    PeakMemory peak;
    for (auto _ : state) {
        sqlite3_stmt *st = raw.exportQuery();
        const int cols = sqlite3_column_count(st);
        QString text;
        QXmlStreamWriter w(&text);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(1);
        w.writeStartElement(QStringLiteral("FDBS"));
        w.writeAttribute(QStringLiteral("Version"), QStringLiteral("1"));
        bool more = sqlite3_step(st) == SQLITE_ROW;
        w.writeStartElement(QStringLiteral("Columns"));
        for (int c = 0; c < cols; ++c) {
            w.writeEmptyElement(QStringLiteral("Column"));
            w.writeAttribute(QStringLiteral("Name"), QString::fromUtf8(sqlite3_column_name(st, c)));
            w.writeAttribute(QStringLiteral("Type"), sqlite3_column_type(st, c) == SQLITE_INTEGER
                                                         ? QStringLiteral("integer")
                                                         : QStringLiteral("text"));
        }
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("Rows"));
        for (; more; more = sqlite3_step(st) == SQLITE_ROW) {
            w.writeStartElement(QStringLiteral("Row"));
            for (int c = 0; c < cols; ++c)
                w.writeTextElement(QStringLiteral("V"),
                                   QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                     sqlite3_column_bytes(st, c)));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
        sqlite3_finalize(st);
        QFile out(path("floor.XML"));
        out.open(QIODevice::WriteOnly);
        out.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
        out.write(text.toUtf8());
    }
    state.counters["peak_MB"] = peak.aboveStart();
    // The same document as the export's.
    QFile a(path("floor.XML")), b(path("out.XML"));
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll())
        state.SkipWithError("the floor wrote another document");
}

// The file parsed (the XML document by one QXmlStreamReader, the CSV
// file decoded and split at line ends and commas), and its addresses
// inserted by one prepared statement in one transaction: with their ids from
// the XML file, the eight values of each line from the CSV file.
static void BM_FloorImport(benchmark::State &state)
{
    const bool csv = state.range(0) == 1;
    PeakMemory peak;
    for (auto _ : state) {
        state.PauseTiming();
        emptyBook(path("target.db"));
        Raw raw(path("target.db"));
        sqlite3_exec(raw.h, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        // The file's rows, each as its values' texts.
        std::vector<QStringList> rows;
        QFile in(path(csv ? "floor.csv" : "out.XML"));
        in.open(QIODevice::ReadOnly);
        if (csv) {
            const QStringList lines = QString::fromUtf8(in.readAll()).split(QStringLiteral("\r\n"));
            for (int l = 1; l < lines.size(); ++l)
                if (!lines.at(l).isEmpty())
                    rows.push_back(lines.at(l).split(QLatin1Char(',')).mid(0, 8));
        } else {
            QXmlStreamReader xml(&in);
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("Row"))
                    rows.emplace_back();
                else if (xml.isStartElement() && xml.name() == QLatin1String("V"))
                    rows.back() << xml.readElementText();
            }
        }
        sqlite3_exec(raw.h, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(raw.h,
                           csv ? "insert into kehuaddress (shname,gongsi,diqu,youbian, phone,tel, address,beizu) "
                                 "values(?,?,?,?,?,?,?,?)"
                               : "insert into kehuaddress (id,shname,gongsi,diqu,youbian, phone,tel, address,beizu) "
                                 "values(?,?,?,?,?,?,?,?,?)",
                           -1, &st, nullptr);
        for (const QStringList &row : rows) {
            for (int c = 0; c < row.size() && c < (csv ? 8 : 9); ++c) {
                const QByteArray t = row.at(c).toUtf8();
                sqlite3_bind_text(st, c + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(raw.h, "COMMIT", nullptr, nullptr, nullptr);
        if (int(rows.size()) != kAddresses)
            state.SkipWithError("the floor read another count of rows");
    }
    state.SetLabel(csv ? "CSV" : "XML");
    state.counters["peak_MB"] = peak.aboveStart();
}

BENCHMARK(BM_Export)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportCSV)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FloorExportXML)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloorImport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--addresses="))
            kAddresses = QByteArray(argv[i]).mid(12).toInt();
    QApplication app(argc, argv);
    initResources();
    login = new Tlogin;
    kehuweihu = new Tkehuweihu;
    shuju = new Tshuju;
    makeBook(path("book.db"));
    {
        // The XML file the XML import reads, and a file in the reader's layout.
        ScriptedDialogs d;
        logIn(path("book.db"));
        exportAs(d, false, path("out.XML"));
        login->FDConnection1->Close();
        QFile f(path("floor.csv"));
        f.open(QIODevice::WriteOnly);
        f.write("shname,gongsi,diqu,youbian,phone,tel,address,beizu,\r\n");
        for (int i = 0; i < kAddresses; ++i) {
            QStringList items;
            for (const QVariant &v : addressValues(i, QVariant()).mid(1))
                items << v.toString();
            f.write((items.join(',') + ",\r\n").toUtf8());
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete shuju;
    delete kehuweihu;
    delete login;
    return 0;
}
// Where the XML import's time goes: reading and checking the file alone.
static void BM_LoadOnly(benchmark::State &state)
{
    PeakMemory peak;
    for (auto _ : state) {
        TFDQuery q;
        q.LoadFromFile(path("out.XML"));
        benchmark::DoNotOptimize(q.RecordCount());
    }
    state.counters["peak_MB"] = peak.aboveStart();
}
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
