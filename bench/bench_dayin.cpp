// The waybill print through the program's own command path, one mode per
// process, so that each whole process can be timed and its peak memory read
// (/usr/bin/time -v):
//
//   bench_dayin make  DIR ROWS   the database: a template of 14 elements with
//                                a 300 dpi scanned picture, a list of ROWS
//                                rows (a tenth of the addresses wrap)
//   bench_dayin print DIR        log in (the keyed database's open), select
//                                the template, open its list, "打印快递单",
//                                print every waybill through the preview's
//                                print dialog into DIR/print.pdf
//   bench_dayin floor DIR        open the keyed database, decode the
//                                template's picture (the program shows it,
//                                so holds it decoded while it prints), open
//                                the list, then read the boxes and every row
//                                and draw the same texts at the same boxes
//                                straight onto a QPdfWriter (DIR/floor.pdf)
//   bench_dayin export DIR       the report engine alone: the same report built
//                                by the program's rule, prepared and exported
//                                (DIR/export.pdf)
//   bench_dayin preview DIR      "打印快递单" on the shown list: time to the
//                                preview's first painted page, paging from
//                                one waybill to the next, and the preview's
//                                memory beyond the list per waybill
//
// The command measured is the print, and the whole print process also starts
// the program's windows, logs in, fills the tree and shows the list (over
// 100 ms) before the click, which the floor does not. So both modes also
// print the span of the print itself, with the page faults and the
// processor time taken in it, on a line of their own ("span: MS ms, FAULTS
// faults, CPU ms cpu"), and the print is held against its floor on those
// spans, run by run in turn (print, floor, print, ...), medians of both:
//   print: from the click on "打印快递单" to the PDF closed. The picture is
//          decoded and the list opened (its first 100 rows read) when the
//          template is selected and the list shown, before the click; in the
//          span the program reads the template's boxes, the rest of the
//          list, builds and shows the preview and writes the PDF.
//   floor: the same split, in a process that has started a thread as the
//          program's has (see floorRun). Before the span it opens the keyed
//          database, decodes the picture and opens the list (the same
//          statement, so the same first rows); in the span it reads the
//          boxes, the rest of the list and writes the PDF.
// On a shared machine a span's wall time also holds the time other
// programs had the processor; its processor time does not. The whole
// processes are worth timing too, to see what the start costs.
//
// For instance (see the closing notes for figures):
//   bench_dayin make /tmp/w10k 10000
//   for i in 0 1 2 3 4 5; do bench_dayin print /tmp/w10k; bench_dayin floor /tmp/w10k; done \
//     | grep '^span'            (the first pair is a warm-up)
//   bench_dayin preview /tmp/w100k
#include "core/Schema.h"
#include "start/Tlogin.h"
#include "views/TreeFillThrd.h"
#include "views/TreeUtils.h"
#include "start/Tshuju.h"
#include "views/WaybillReport.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/data/TField.h"
#include "platform/report/TRMDBDataSet.h"
#include "platform/report/TRMOutput.h"
#include "platform/report/TRMPreparation.h"
#include "platform/report/TRMPreparedReport.h"
#include "platform/report/TRMPreviewForm.h"
#include "platform/report/TRMPreviewView.h"
#include "platform/report/TRMReport.h"
#include "app/Program.h"
#include "printing/Tmaindy.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <malloc.h>
#include <thread>
#include <sys/resource.h>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

const int kTemplate = 4;
const char kKey[] = "840729";

const QStringList &columns()
{
    static const QStringList c = {
        QStringLiteral("收件人姓名"), QStringLiteral("收件人邮编"), QStringLiteral("收件人单位"),
        QStringLiteral("收件人地区"), QStringLiteral("收件人手机"), QStringLiteral("收件人电话"),
        QStringLiteral("收件人地址"), QStringLiteral("寄件人姓名"), QStringLiteral("寄件人邮编"),
        QStringLiteral("寄件人单位"), QStringLiteral("寄件人地区"), QStringLiteral("寄件人手机"),
        QStringLiteral("寄件人电话"), QStringLiteral("寄件人地址")};
    return c;
}

QFont fieldFont()
{
    return QFont(QStringLiteral("WenQuanYi Micro Hei"), 10);
}

long rssKb(const char *key = "VmRSS:")
{
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(strlen(key))).trimmed().split(' ').first().toLong();
    return 0;
}

// Page faults of this process so far: a heap handed back and taken again
// shows here first.
long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Processor time of the whole process so far, in milliseconds: a span's
// wall time on a loaded machine also holds the time others had the processor.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A scanned blank form: 210 x 120 mm at 300 dpi, as JPEG.
QByteArray scannedForm()
{
    QImage img(2480, 1417, QImage::Format_RGB32);
    img.fill(QColor(250, 242, 225));
    QPainter p(&img);
    p.setPen(QPen(QColor(200, 30, 30), 6));
    for (int y = 120; y < img.height(); y += 150)
        p.drawLine(20, y, img.width() - 20, y);
    p.drawLine(img.width() / 2, 20, img.width() / 2, img.height() - 20);
    p.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 60));
    p.drawText(QRect(40, 20, 1200, 100), QStringLiteral("快递运单"));
    // Scanner noise, so the picture compresses like a scan.
    for (int i = 0; i < 200000; ++i)
        img.setPixel(int((qint64(i) * 7919) % img.width()), int((qint64(i) * 104729) % img.height()),
                     qRgb(180 + i % 60, 180, 170));
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 85);
    return bytes;
}

int make(const QString &dir, int rows)
{
    QDir().mkpath(dir);
    QFile::remove(dir + QStringLiteral("/Zelqon.db"));
    TFDConnection conn;
    TestDatabase::use(conn, dir + QStringLiteral("/Zelqon.db"), QString::fromLatin1(kKey));
    Schema::create(conn);
    conn.StartTransaction();
    conn.ExecSQL(QStringLiteral("insert into kuaidname (Id,PID,CAPTION) values(%1,0,'基准快递')").arg(kTemplate));
    conn.ExecSQL(QStringLiteral("delete from kuaidican where KID=%1").arg(kTemplate));
    conn.ExecSQL(QStringLiteral("insert into kuaidpic (KID,pWidth,PHeight,pic) values(%1,210,120,:1)").arg(kTemplate),
                 {scannedForm()});
    QStringList cols;
    for (int c = 0; c < columns().size(); ++c) {
        const int side = c / 7, k = c % 7;
        conn.ExecSQL(QStringLiteral("insert into kuaidican (mocanid,KID,moren,biaoti,top,left,heigh,widt,leixin) "
                                    "values(:1,%1,1,:2,:3,:4,:5,:6,1)").arg(kTemplate),
                     {c + 1, columns().at(c), 50 + k * 50, 40 + side * 380, k == 6 ? 60 : 40, 300});
        cols << QStringLiteral("[%1] string(100)").arg(columns().at(c));
    }
    conn.ExecSQL(QStringLiteral("create table a%1 (Id integer PRIMARY KEY AUTOINCREMENT, %2)")
                     .arg(kTemplate).arg(cols.join(QStringLiteral(", "))));
    // Addresses: one row in ten long enough to wrap in its box.
    conn.ExecSQL(QStringLiteral(
                     "insert into a%1 with recursive n(i) as (select 1 union all select i+1 from n where i<%2) "
                     "select null, '张伟'||i, '1000'||(i%90), '北京中关村科技有限公司', '北京市海淀区', 13800000000+i, "
                     "'010-6255'||i, case when i%10=0 then '海淀区中关村大街二十七号院三号楼五单元十二层一二零六室转前台收'||i "
                     "else '海淀区中关村大街'||i||'号' end, '李娜', '518000', '深圳前海贸易有限公司', '广东省深圳市', "
                     "13900000000+i, '0755-8888', '南山区科技园南区'||i||'号' from n")
                     .arg(kTemplate).arg(rows));
    conn.Commit();
    std::printf("made %s with %d rows\n", qPrintable(dir), rows);
    return 0;
}

// The program up to the shown list of the template: login, main window,
// template selected, tab "打印列表".
QElapsedTimer &sinceOpen()
{
    static QElapsedTimer t;
    return t;
}

void openList(const QString &dir)
{
    QDir::setCurrent(dir);
    Tshuju::setIniFileName(dir + QStringLiteral("/zelqon.ini"));
    Program::createWindows();
    login->show();
    login->Edit1->setText(QString::fromLatin1(kKey));
    sinceOpen().start();
    login->Button3Click();
    while (TTreeFill::running() > 0 || TTreeFill::isFilling(maindy->TreeView1))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (QTreeWidgetItemIterator it(maindy->TreeView1); *it; ++it)
        if (TTreeUtils::nodeData(*it) && TTreeUtils::nodeData(*it)->Index == kTemplate)
            maindy->TreeView1->setCurrentItem(*it);
    maindy->PageControl1->setCurrentWidget(maindy->ts1);
    maindy->FontDialog1.Font = fieldFont();
    QCoreApplication::processEvents();
    if (shuju->FDQuery8->FetchedCount() == 0)
        std::fprintf(stderr, "the list is not shown\n");
}

int print(const QString &dir)
{
    ScriptedDialogs dialogs;
    const QString file = dir + QStringLiteral("/print.pdf");
    dialogs.answerPrint([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    });
    openList(dir);
    const double listShown = sinceOpen().nsecsElapsed() / 1e6;
    const int fetchedBefore = shuju->FDQuery8->FetchedCount();
    QElapsedTimer span;
    const long faultsBefore = minorFaults();
    const double cpuBefore = cpuMs();
    span.start();
    maindy->btndayin->click();
    const double previewShown = sinceOpen().nsecsElapsed() / 1e6;
    shuju->RMReport1->PreviewForm()->printClick();
    const double spanMs = span.nsecsElapsed() / 1e6;
    const long spanFaults = minorFaults() - faultsBefore;
    std::printf("span: %.1f ms, %ld faults, %.1f ms cpu (the click to the PDF closed; %d rows read before)\n",
                spanMs, spanFaults, cpuMs() - cpuBefore, fetchedBefore);
    std::printf("list shown %.0f ms after the database's open, the preview %.0f ms\n", listShown, previewShown);
    std::printf("printed %d waybills into %s in %.0f ms from the database's open, %ld page faults\n",
                shuju->RMReport1->PreparedReport()->PageCount(), qPrintable(file),
                sinceOpen().nsecsElapsed() / 1e6, minorFaults());
    QElapsedTimer closing;
    closing.start();
    Program::destroyWindows();
    std::printf("windows closed in %.0f ms\n", closing.nsecsElapsed() / 1e6);
    return 0;
}

int floorRun(const QString &dir)
{
    // The program's process runs threads besides the interface thread (the
    // tree filling thread, Qt's image workers), and from the first one on
    // the C library takes its locks (every malloc, every mutex of the font
    // shaper and the database engine) with bus-locked instructions, where a
    // process that never started a thread sets them plainly. The floor's
    // process starts a thread too (ZELQON_FLOOR_ALONE=1 leaves it alone, to
    // see what that costs).
    if (qEnvironmentVariableIsEmpty("ZELQON_FLOOR_ALONE"))
        std::thread([] {}).join();
    TFDConnection conn;
    sinceOpen().start();
    TestDatabase::use(conn, dir + QStringLiteral("/Zelqon.db"), QString::fromLatin1(kKey));
    TFDQuery boxes, list;
    boxes.setConnection(&conn);
    list.setConnection(&conn);
    // What the program has done when its list is on show: the picture
    // decoded, the list open with its first rows read.
    boxes.Open(QStringLiteral("select pic from kuaidpic where KID=%1").arg(kTemplate));
    const QImage picture = QImage::fromData(boxes.value(0, 0).toByteArray(), "JPG");
    boxes.Close();
    list.Open(QStringLiteral("select * from [a%1] ").arg(kTemplate));
    const int fetchedBefore = list.FetchedCount();

    // The span: the boxes, the rest of the list, the PDF.
    QElapsedTimer span;
    const long faultsBefore = minorFaults();
    const double cpuBefore = cpuMs();
    span.start();
    boxes.Open(QStringLiteral("select biaoti,top,left,heigh,widt from kuaidican where KID=%1").arg(kTemplate));
    QList<QRectF> rects;
    QList<int> cols;
    for (boxes.First(); !boxes.Eof(); boxes.Next()) {
        rects << QRectF(boxes.FieldByName(QStringLiteral("left")).AsInteger(),
                        boxes.FieldByName(QStringLiteral("top")).AsInteger(),
                        boxes.FieldByName(QStringLiteral("widt")).AsInteger(),
                        boxes.FieldByName(QStringLiteral("heigh")).AsInteger());
        cols << list.fieldIndex(boxes.FieldByName(QStringLiteral("biaoti")).AsString());
    }
    QPdfWriter writer(dir + QStringLiteral("/floor.pdf"));
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(210, 120), QPageSize::Millimeter, QString(),
                                               QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&writer);
    QFont font = fieldFont();
    font.setPointSizeF(font.pointSizeF() * 96.0 / writer.logicalDpiY() * writer.resolution() / 96.0);
    p.setFont(font);
    const double scale = writer.resolution() / 96.0;
    for (int row = 0; row < list.RecordCount(); ++row) {
        if (row > 0)
            writer.newPage();
        for (int i = 0; i < rects.size(); ++i) {
            const QRectF &r = rects.at(i);
            p.drawText(QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       TField::textOf(list.value(row, cols.at(i))));
        }
    }
    p.end();
    const double spanMs = span.nsecsElapsed() / 1e6;
    const long spanFaults = minorFaults() - faultsBefore;
    std::printf("span: %.1f ms, %ld faults, %.1f ms cpu (after the open to the PDF closed; %d rows read "
                "before)\n", spanMs, spanFaults, cpuMs() - cpuBefore, fetchedBefore);
    std::printf("floor: %d waybills in %.0f ms from the database's open, beside a %dx%d picture, %ld page faults\n",
                list.RecordCount(), sinceOpen().nsecsElapsed() / 1e6, picture.width(), picture.height(),
                minorFaults());
    return 0;
}

// The report engine alone: the template's report built by the program's
// rule over the list, prepared and exported to DIR/export.pdf.
int exportRun(const QString &dir)
{
    TFDConnection conn;
    sinceOpen().start();
    TestDatabase::use(conn, dir + QStringLiteral("/Zelqon.db"), QString::fromLatin1(kKey));
    TFDQuery scratch, list;
    scratch.setConnection(&conn);
    list.setConnection(&conn);
    scratch.Open(QStringLiteral("select pic from kuaidpic where KID=%1").arg(kTemplate));
    const QImage picture = QImage::fromData(scratch.value(0, 0).toByteArray(), "JPG");
    list.Open(QStringLiteral("select * from [a%1] ").arg(kTemplate));
    TRMDBDataSet rmdb(QStringLiteral("RMDB"));
    rmdb.setDataSet(&list);
    TRMReport report;
    WaybillReport::build(report, WaybillReport::Print, kTemplate, QSize(210, 120), picture, scratch,
                         fieldFont());
    TRMOutput::exportPdf(*report.PrepareReport(), dir + QStringLiteral("/export.pdf"));
    std::printf("engine: %d waybills in %.0f ms from the database's open\n", list.RecordCount(),
                sinceOpen().nsecsElapsed() / 1e6);
    return 0;
}

int preview(const QString &dir)
{
    ScriptedDialogs dialogs;
    openList(dir);
    QCoreApplication::processEvents();

    // "打印快递单" to the first page on screen, the list as the grid left it.
    QElapsedTimer t;
    t.start();
    maindy->btndayin->click();
    TRMPreviewForm *form = shuju->RMReport1->PreviewForm();
    form->resize(1000, 700);
    while (form->view()->pagesPainted() == 0)
        QCoreApplication::processEvents();
    const double first = t.nsecsElapsed() / 1e6;
    const int pagesAtFirstPaint = form->report()->PageCount();
    t.restart();
    while (shuju->RMReport1->Preparation() && !shuju->RMReport1->Preparation()->done())
        QCoreApplication::processEvents();
    const double rest = t.nsecsElapsed() / 1e6;

    // Again, with every row of the list read: the preview's memory beyond it.
    const int rows = shuju->FDQuery8->RecordCount();
    form->close();
    shuju->RMReport1->Pages.Clear();
    shuju->RMReport1->PrepareReport();   // lets go of the first preview's pages
    QCoreApplication::processEvents();
    malloc_trim(0);                      // and hands their memory back
    const long before = rssKb();
    maindy->btndayin->click();
    form = shuju->RMReport1->PreviewForm();
    form->resize(1000, 700);
    while (shuju->RMReport1->Preparation() && !shuju->RMReport1->Preparation()->done())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const long after = rssKb();

    // Paging: the next waybill, painted.
    std::vector<double> paging;
    for (int i = 0; i < 40; ++i) {
        t.restart();
        form->nextClick();
        form->view()->viewport()->repaint();
        paging.push_back(t.nsecsElapsed() / 1e6);
    }
    // A look at the preview: ZELQON_SHOT names the picture to save.
    if (!qEnvironmentVariableIsEmpty("ZELQON_SHOT")) {
        form->firstClick();
        QCoreApplication::processEvents();
        form->grab().save(qEnvironmentVariable("ZELQON_SHOT"));
    }
    std::printf("list of %d rows\n", rows);
    std::printf("first page painted after %.1f ms (%d pages prepared by then); the rest in %.0f ms more\n",
                first, pagesAtFirstPaint, rest);
    std::printf("paging to the next waybill: median %.2f ms, max %.2f ms\n", median(paging),
                *std::max_element(paging.begin(), paging.end()));
    std::printf("preview memory beyond the list: %ld KB, %.0f bytes per waybill\n", after - before,
                (after - before) * 1024.0 / qMax(1, rows));
    Program::destroyWindows();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The program's own heap policy, for the floor too: both sides keep
    // their heap as the program does (ZELQON_TRIM=1 leaves the C library's
    // default, to see what keeping it saves).
    if (qEnvironmentVariableIsEmpty("ZELQON_TRIM"))
        Program::keepHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    const QString dir = QDir(args.value(2)).absolutePath();
    if (mode == QLatin1String("make") && args.size() == 4)
        return make(dir, args.value(3).toInt());
    if (mode == QLatin1String("print") && args.size() == 3)
        return print(dir);
    if (mode == QLatin1String("floor") && args.size() == 3)
        return floorRun(dir);
    if (mode == QLatin1String("export") && args.size() == 3)
        return exportRun(dir);
    if (mode == QLatin1String("preview") && args.size() == 3)
        return preview(dir);
    std::fprintf(stderr, "usage: bench_dayin make DIR ROWS | print DIR | floor DIR | export DIR | preview DIR\n");
    return 2;
}
