// Prepares and exports a 10,000-waybill report to PDF, and in the same run
// draws the same fourteen texts per page straight onto a QPdfWriter (the
// floor no engine can beat); prints both times and their ratio.

#include "WaybillFixture.h"
#include "platform/data/TField.h"
#include "platform/report/TRMDBDataSet.h"
#include "platform/report/TRMOutput.h"
#include "platform/report/TRMPreparedReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

const int kRows = 10000;

// Used by both the floor and the engine's report, so the two draw the same glyphs at the same
// size; the family must be among the fonts in QT_QPA_FONTDIR, which main sets.
QFont fieldFont()
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPointSize(10);
    return f;
}

// Returns seconds, and the time covers creating the writer, every page and p.end(), which finishes
// the file. Each record of the list becomes one page carrying all the elements.
double floorRun(TFDQuery &list, const QList<waybill::Element> &elements, const QString &file)
{
    QElapsedTimer t;
    t.start();
    QPdfWriter writer(file);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(210, 120), QPageSize::Millimeter, QString(),
                                               QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&writer);
    p.setFont(fieldFont());
    // Element positions are in 96-per-inch units, scaled to the writer's resolution. For example,
    // at a resolution of 1200 the scale is 12.5, so an element at left 20 is drawn at 250.
    const double scale = writer.resolution() / 96.0;
    QList<int> cols;
    // Each column index is looked up by caption once, so the row loop does no lookups by name; the
    // list's columns must be named as the element captions.
    for (const waybill::Element &e : elements)
        cols << list.fieldIndex(e.caption);
    for (int row = 0; row < list.RecordCount(); ++row) {
        // A new page is started before every row except the first, so N rows give exactly N pages.
        if (row > 0)
            writer.newPage();
        for (int i = 0; i < elements.size(); ++i) {
            const waybill::Element &e = elements.at(i);
            p.drawText(QRectF(e.left * scale, e.top * scale, e.widt * scale, e.heigh * scale),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       TField::textOf(list.value(row, cols.at(i))));
        }
    }
    p.end();
    return t.elapsed() / 1000.0;
}

// Returns seconds covering preparation and PDF export together, just as the floor's time covers
// building its pages and finishing the file.
double engineRun(TRMReport &report, const QString &file)
{
    QElapsedTimer t;
    t.start();
    auto pages = report.PrepareReport();
    TRMOutput::exportPdf(*pages, file);
    return t.elapsed() / 1000.0;
}

// The vector is taken by value, so sorting leaves the caller's order intact for the individual
// times printed later. With three times it returns the middle one; with an even count it returns
// the upper of the two middle ones.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/wqy");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    waybill::Db db(dir.filePath(QStringLiteral("Zelqon.db")));
    db.fill(kRows);
    db.open();
    TRMDBDataSet rmdb(QStringLiteral("RMDB"));
    rmdb.setDataSet(&db.list);
    TRMReport report;
    const auto elements = waybill::standardElements();
    waybill::build(db, report, 210, 120, waybill::formPicture(), elements, fieldFont(), Qt::black);

    const QString floorFile = dir.filePath(QStringLiteral("floor.pdf"));
    const QString engineFile = dir.filePath(QStringLiteral("engine.pdf"));
    floorRun(db.list, elements, floorFile);   // warm the font caches
    std::vector<double> floorTimes, engineTimes;
    // Each round times the floor and the engine back to back, so each pair of times is taken under
    // similar conditions.
    for (int i = 0; i < 3; ++i) {
        floorTimes.push_back(floorRun(db.list, elements, floorFile));
        engineTimes.push_back(engineRun(report, engineFile));
    }
    const double f = median(floorTimes), e = median(engineTimes);
    std::printf("rows: %d, pages in the export: %d\n", kRows, report.PreparedReport()->PageCount());
    std::printf("floor (QPdfWriter, 14 texts a page): median %.3f s (%.3f %.3f %.3f)\n", f,
                floorTimes[0], floorTimes[1], floorTimes[2]);
    std::printf("engine (prepare + export):           median %.3f s (%.3f %.3f %.3f)\n", e,
                engineTimes[0], engineTimes[1], engineTimes[2]);
    // A ratio above 1 means the engine is slower. The goal is only printed, and the program
    // returns 0 whatever the ratio.
    std::printf("ratio engine / floor: %.3f (goal <= 1.3)\n", e / f);
    std::printf("file sizes: floor %lld bytes, engine %lld bytes\n",
                QFileInfo(floorFile).size(), QFileInfo(engineFile).size());
    return 0;
}
