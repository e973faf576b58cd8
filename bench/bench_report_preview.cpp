// Opens the preview on a 10,000-waybill report: the time from ShowReport to
// the first painted page, and the process's peak memory before and after
// paging through the whole report.

#include "WaybillFixture.h"
#include "platform/report/TRMDBDataSet.h"
#include "platform/report/TRMPreparedReport.h"
#include "platform/report/TRMPreviewForm.h"
#include "platform/report/TRMPreviewView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

// ru_maxrss is the process's peak resident size, which is reported in kilobytes on Linux. Because
// it is a peak, each later reading is at least as large as the one before.
long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/wqy");
    QApplication app(argc, argv);
    // The optional first argument sets the row count; atoi yields 0 for text that is not a number.
    const int rows = argc > 1 ? atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    waybill::Db db(dir.filePath(QStringLiteral("Zelqon.db")));
    db.fill(rows);
    db.open();
    TRMDBDataSet rmdb(QStringLiteral("RMDB"));
    rmdb.setDataSet(&db.list);
    TRMReport report;
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(10);
    waybill::build(db, report, 210, 120, waybill::formPicture(), waybill::standardElements(), font,
                   Qt::black);
    // Taken once the list is filled and the report is built, so the later readings add only what
    // the preview itself costs.
    const long before = peakKb();

    QElapsedTimer t;
    t.start();
    report.ShowReport();
    TRMPreviewForm *preview = report.PreviewForm();
    // Spins the event loop until the view has painted a page, so the time covers ShowReport and
    // its first paint, not just the call.
    while (preview->view()->pagesPainted() == 0)
        app.processEvents();
    const double first = t.elapsed() / 1000.0;
    const long afterOpen = peakKb();

    // Page through every page, painting each one.
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < preview->report()->PageCount(); i += 1) {
        preview->view()->goToPage(i);
        // repaint paints immediately, unlike update, which only queues a paint, so every page is
        // actually drawn inside the timed loop.
        preview->view()->viewport()->repaint();
    }
    const double through = all.elapsed() / 1000.0;
    const long afterAll = peakKb();

    std::printf("rows: %d, pages: %d\n", rows, preview->report()->PageCount());
    std::printf("ShowReport to first painted page: %.3f s (goal < 0.5 s)\n", first);
    std::printf("peak memory: %ld KB with the list loaded, %ld KB with the preview open, "
                "%ld KB after painting every page (%.2f s)\n",
                before, afterOpen, afterAll, through);
    return 0;
}
