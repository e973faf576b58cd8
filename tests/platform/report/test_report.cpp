/*
 * Tests the report engine through the waybill fixture: each test fills a list in an encrypted
 * database, builds the waybill report by the program's rule, prepares the pages and checks them as
 * data (texts, papers, bands), as images drawn by TRMRenderer, and as PDF files read back with the
 * pdfinfo, pdftoppm and pdfimages tools. The preview and designer forms are driven by clicks, with
 * ScriptedDialogs answering or cancelling their dialogs and recording what was shown. Fixture
 * fixes the order the engine needs: RMDB is bound to the list before rows are filled and the list
 * opened, and build must run before PrepareReport or ShowReport. designerImage and renderPage
 * paint into images of the same paper size, so designer and print output can be compared pixel for
 * pixel.
 */
#include "support/PdfWords.h"
#include "support/FileFaults.h"
#include "platform/report/TRMDBDataSet.h"
#include "platform/report/TRMDesignItem.h"
#include "platform/report/TRMDesigner.h"
#include "platform/report/TRMDesignerForm.h"
#include "platform/report/TRMOutput.h"
#include "platform/report/TRMPreparedReport.h"
#include "platform/report/TRMPreviewForm.h"
#include "platform/report/TRMPreviewView.h"
#include "platform/report/TRMRenderer.h"
#include "platform/ui/QtDialogService.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"
#include "WaybillFixture.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Millimetres per PDF point, 25.4 / 72, about 0.3528; a 20-point em is 6 × 20 × 0.3528 ≈ 42.3 mm
// for six ideographs.
const double kMmPerPt = 25.4 / 72.0;
// Millimetres per pixel at 96 per inch, about 0.2646; an element at left 40 px lands at 10.58 mm
// on paper, which is how layout pixels are turned into the millimetres the PDF words report.
const double kMmPerPx = 25.4 / 96.0;

using Word = PdfWord;

// Runs an external tool and gives its standard output; a timeout after 60 s, a failure to start or
// a nonzero exit gives an empty string, so the callers' regular expressions match nothing and
// their checks fail instead of hanging.
QString run(const QString &program, const QStringList &args)
{
    // The process object is local, so it is finished or abandoned by the time the function
    // returns.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the page count from pdfinfo's "Pages:" line; an empty output leaves the capture empty and
// toInt turns it into 0, which fails any comparison with a real count.
int pdfPages(const QString &file)
{
    // Static, so the expression is compiled once and reused by every call.
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(run(QStringLiteral("pdfinfo"), {file})).captured(1).toInt();
}

// The first page's size in points, as pdfinfo reads it.
QSizeF pdfPageSize(const QString &file)
{
    // Takes the two decimal numbers of the "Page size" line; if the line is absent both captures
    // are empty and the result is QSizeF(0, 0).
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const QRegularExpressionMatch m = size.match(run(QStringLiteral("pdfinfo"), {file}));
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

// The scripted dialogs, but the page setup is Qt's real dialog.
class RealPageSetup : public ScriptedDialogs
{
public:
    // Only the page setup is swapped for Qt's real dialog; print and file dialogs stay scripted,
    // so a test can drive the real widget and still answer the print dialog itself.
    bool pageSetup(QPrinter &printer) override { return QtDialogService().pageSetup(printer); }
};

// Draws one prepared page at scale 1 from the origin, so image pixels are layout pixels; printing
// selects the paper rendering that nonPrintablePictureShowsOnScreenOnly compares with the screen
// one.
QImage renderPage(const TRMPreparedReport &r, int page, bool printing)
{
    // Paper size in pixels: a 2100 × 1200 tenths-of-millimetre paper is about 793.7 × 453.5,
    // rounded by toSize to 794 × 454.
    const QSizeF s = r.paperPixels(page);
    QImage img(s.toSize(), QImage::Format_RGB32);
    // A new RGB32 image has undefined contents, so it is filled white first; the frame and colour
    // checks count anything not light as ink.
    img.fill(Qt::white);
    QPainter p(&img);
    TRMRenderer::drawPage(p, r, page, QPointF(0, 0), 1.0, printing);
    return img;
}

// Whether any pixel of the band of rows (or columns) around 'at' is dark.
bool darkNear(const QImage &img, bool horizontal, int at, int from, int to)
{
    // Scans a strip five pixels thick, from at − 2 to at + 2, so a line drawn one or two pixels
    // off the nominal edge is still found; horizontal means rows are scanned along x from 'from'
    // to 'to'.
    for (int k = at - 2; k <= at + 2; ++k)
        for (int t = from; t <= to; ++t) {
            const QColor c = horizontal ? img.pixelColor(t, k) : img.pixelColor(k, t);
            // Lightness below half counts as dark, which separates black frame lines from the
            // white background.
            if (c.lightness() < 128)
                return true;
        }
    return false;
}

// A page of its own with one unbound text box on it.
TRMMemoView *addBox(TRMReport &report, const QRectF &at)
{
    // Each call appends a new page, so the first addBox on a fresh report puts its box on page 0,
    // the page designerImage and renderPage(…, 0, …) read.
    TRMReportPage *page = report.Pages.AddReportPage();
    // Paper 800 × 400 in tenths of a millimetre, 80 × 40 mm, large enough for the boxes the frame
    // and designer tests place at up to 300 px across.
    page->ChangePaper(256, 800, 400, 0, rmpoPortrait);
    auto *m = new TRMMemoView(page);
    // Bounds in the same pixel units the checks use, so QRect(40, 30, 120, 50) puts the top edge
    // on row 30 and the bottom edge near row 80.
    m->SetspBounds(at.x(), at.y(), at.width(), at.height());
    return m;
}

// What the designer shows of every object of the report's first page but
// bands, without its marks, each at its place in page order.
QImage designerImage(TRMReport &report)
{
    // A designer component must exist while DesignReport runs; designerShowsMovesAndResizesObjects
    // shows that without one no designer form opens.
    TRMDesigner designer;
    report.DesignReport();
    TRMDesignerForm *form = report.DesignerForm();
    const TRMReportPage *page = report.Pages.Pages(0);
    // Sized from the page's paper with the same tenths-to-pixels rule as paperPixels, so this
    // image and renderPage's have equal sizes and QCOMPARE can match them.
    QImage img(QSizeF(TRMPreparedReport::tenthsToPixels(page->PaperWidth()),
                      TRMPreparedReport::tenthsToPixels(page->PaperHeight())).toSize(),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const QList<TRMDesignItem *> items = form->designItems();
    // The outer loop follows the page's object order, so later objects paint over earlier ones as
    // they do in print; the inner loop finds the design item whose view is that object.
    for (int i = 0; i < page->Count(); ++i)
        for (TRMDesignItem *item : items)
            if (item->view() == page->Objects(i)) {
                p.save();
                // Each item draws in its own coordinates, so the painter is moved to the item's
                // position; save and restore keep one item's translation from adding to the next.
                p.translate(item->pos());
                item->paintContent(&p);
                p.restore();
            }
    p.end();
    // The form is closed and deleted here so a later designerImage or DesignReport on the same
    // report opens a fresh designer.
    form->close();
    delete form;
    return img;
}

QFont fieldFont()
{
    // The font every text box of the fixture's build gets; its 10-point size is the field size the
    // PDF checks see.
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPointSize(10);
    return f;
}

// The list on a real encrypted file, RMDB over it, and the report object.
struct Fixture {
    // Members are constructed in declaration order, so the work folder exists before the database
    // file is created in it, and it is destroyed after everything that uses it.
    TempWorkDir dir;
    waybill::Db db{QStringLiteral("Zelqon.db")};
    // The data set name "RMDB" is the one the text boxes' references such as [RMDB."收件人姓名"] look
    // up.
    TRMDBDataSet rmdb{QStringLiteral("RMDB")};
    TRMReport report;
    // 777 × 444 by default, the same size the default build gives the band (210 × 3.7 by 120 × 3.7
    // pixels).
    QImage picture = waybill::formPicture();

    explicit Fixture(int rows)
    {
        // RMDB is bound to the list before it is filled and opened, so the report sees the rows as
        // soon as the list is open.
        rmdb.setDataSet(&db.list);
        db.fill(rows);
        db.open();
    }
    // The elements are taken by value, so tests pass an edited copy of the standard set while the
    // defaults stay 210 × 120 mm with the fourteen standard boxes.
    void build(int W = 210, int H = 120, QList<waybill::Element> elements = waybill::standardElements())
    {
        waybill::build(db, report, W, H, picture, elements, fieldFont(), Qt::black);
    }
};

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    // Checks that three rows give three pages in list order, each holding its row's fourteen
    // values, that preparing leaves the list's cursor alone, and that an empty list gives an empty
    // preview without any dialog.
    void preparesOnePagePerRowInListOrder()
    {
        Fixture fx(3);
        fx.build();
        fx.db.list.setRecNo(1);   // the list grid's cursor stays where it is
        auto pages = fx.report.PrepareReport();
        // Preparing walks every row but puts the cursor back where it was before.
        QCOMPARE(fx.db.list.RecNo(), 1);
        QCOMPARE(pages->PageCount(), 3);
        QVERIFY(pages->missingFields.isEmpty());
        for (int r = 0; r < 3; ++r) {
            QStringList expected;
            for (int c = 0; c < 14; ++c)
                expected << waybill::value(r, c);
            QCOMPARE(pages->texts(r), expected);   // the value only, no caption line
            // 2100 tenths of a millimetre is 210 mm, 2100 / 254 × 96 ≈ 793.7 px; the 1200 height
            // gives about 453.5 px.
            QCOMPARE(pages->paperPixels(r), QSizeF(2100 / 254.0 * 96, 1200 / 254.0 * 96));
        }
        // Preparing again gives the same pages.
        QVERIFY(*fx.report.PrepareReport() == *pages);

        // Rows in the order the data set holds them, after a search only those.
        fx.db.list.Open(QStringLiteral("select * from [a1] where Id<>2 order by Id desc"));
        // Id<>2 with descending order leaves Ids 3 and 1, so page 0 holds row 2 ("张伟3") and page 1
        // row 0 ("张伟1").
        pages = fx.report.PrepareReport();
        QCOMPARE(pages->PageCount(), 2);
        QCOMPARE(pages->texts(0).first(), waybill::value(2, 0));
        QCOMPARE(pages->texts(1).first(), waybill::value(0, 0));

        // An empty list gives no page, and no message; its preview opens empty.
        ScriptedDialogs dialogs;
        // No row has a negative Id, so the list opens empty.
        fx.db.list.Open(QStringLiteral("select * from [a1] where Id<0"));
        QCOMPARE(fx.report.PrepareReport()->PageCount(), 0);
        fx.report.ShowReport();
        TRMPreviewForm *preview = fx.report.PreviewForm();
        QVERIFY(preview->statusText().contains(QStringLiteral("共 0 页")));
        // Print, next and find on a preview with no pages are all clicked to show that none of
        // them raises a dialog; dialogs.shown is checked at the end.
        preview->printClick();
        preview->nextClick();
        preview->findEdit()->setText(QStringLiteral("张"));
        preview->findClick();
        QVERIFY(dialogs.shown.isEmpty());
    }

    // Builds a page by hand, without WaybillReport, to show that master data bands are stacked on
    // a page while they fit and a new page starts when the next one would not.
    void bandsShareAPageWhenTheyFit()
    {
        Fixture fx(5);
        fx.report.Pages.Clear();
        TRMReportPage *page = fx.report.Pages.AddReportPage();
        // 1200 tenths of a millimetre high, about 453.5 px of paper; with margins of 3 and 4, two
        // bands 200 high starting at 10 fit and a third does not, so five rows give pages of 2, 2
        // and 1.
        page->ChangePaper(256, 2100, 1200, 0, rmpoPortrait);
        page->PageMargins = QMarginsF(3, 3, 4, 4);
        auto *band = new TRMBandMasterData(page);
        band->SetspBounds(20, 10, 777, 200);   // two fit on 453 pixels of paper
        band->DataSetName = QStringLiteral("RMDB");
        auto *m = new TRMMemoView(page);
        m->SetspBounds(30, 20, 200, 30);
        m->setDataField(QStringLiteral("[RMDB.\"收件人姓名\"]"));
        auto pages = fx.report.PrepareReport();
        QCOMPARE(pages->PageCount(), 3);
        QCOMPARE(pages->pages[0].bands.size(), 3);   // the page's own layout, then two bands
        // The second row's band lies one band height, 200 px, below the first.
        QCOMPARE(pages->pages[0].bands[2].dy, 200.0);
        // Page 1 holds rows 2 and 3 and page 2 only row 4; the memo is a single field, so each
        // band adds one text.
        QCOMPARE(pages->texts(1), QStringList({waybill::value(2, 0), waybill::value(3, 0)}));
        QCOMPARE(pages->texts(2), QStringList({waybill::value(4, 0)}));
    }

    // Checks that a box whose caption names no column of the list prints nothing, while its
    // neighbours print, and that every such reference is reported in missingFields and in the
    // preview's status line rather than a dialog.
    void missingColumnPrintsNothingAndIsNamed()
    {
        ScriptedDialogs dialogs;
        Fixture fx(2);
        auto elements = waybill::standardElements();
        // No column of the list is called "备注", so this box's reference finds nothing.
        elements[3].caption = QStringLiteral("备注");
        elements[5].caption = QString();   // a caption emptied in the layout editor
        fx.build(210, 120, elements);
        auto pages = fx.report.PrepareReport();
        QCOMPARE(pages->PageCount(), 2);
        // Both broken boxes keep their place in the text list with an empty string, so indexes of
        // the other boxes do not shift.
        QCOMPARE(pages->texts(1).at(3), QString());
        QCOMPARE(pages->texts(1).at(5), QString());
        // Column 4 between the two broken boxes still prints its own value, so one missing field
        // does not stop the rest.
        QCOMPARE(pages->texts(1).at(4), waybill::value(1, 4));
        // Each missing reference appears once, in element order: the named column as RMDB."备注" and
        // the emptied caption in its bracketed form.
        QCOMPARE(pages->missingFields, (QStringList{QStringLiteral("RMDB.\"备注\""),
                                                    QStringLiteral("[RMDB.\"\"]")}));
        // Nothing of the reference or the caption reaches the paper.
        const QString file = fx.dir.file(QStringLiteral("missing.pdf"));
        // The PDF is searched word by word, so neither the reference text nor the caption can have
        // been printed in place of the value.
        TRMOutput::exportPdf(*pages, file);
        for (const Word &w : pdfWords(file))
            QVERIFY2(!w.text.contains(QStringLiteral("RMDB")) && !w.text.contains(QStringLiteral("备注")),
                     qPrintable(w.text));
        fx.report.ShowReport();
        // The missing field is named in the preview's status line, and no message box is shown for
        // it.
        QVERIFY(fx.report.PreviewForm()->statusText().contains(QStringLiteral("RMDB.\"备注\"")));
        QVERIFY(dialogs.shown.isEmpty());
    }

    // Places the first box where the band does not cover it: the default band runs from 10 to 454
    // px down and from 20 px across, so top 5 is above it, −12 above the paper, left −30 outside
    // the paper and top 460 below the band's bottom.
    void boxesOutsideTheBandPrintTheirOwnRow_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("above the band's top") << 40 << 5;
        QTest::newRow("above the paper") << 40 << -12;
        QTest::newRow("left of the paper") << -30 << 100;
        QTest::newRow("below the band") << 40 << 460;
    }

    void boxesOutsideTheBandPrintTheirOwnRow()
    {
        QFETCH(int, left);
        QFETCH(int, top);
        Fixture fx(3);
        // Starting the cursor on row 2 means a box that read the cursor row would print "张伟3" on
        // every page, which the count check below catches.
        fx.db.list.setRecNo(2);   // the list's cursor is no row of the waybills
        auto elements = waybill::standardElements();
        elements[0].left = left;
        elements[0].top = top;
        fx.build(210, 120, elements);
        auto pages = fx.report.PrepareReport();
        QCOMPARE(pages->PageCount(), 3);
        for (int r = 0; r < 3; ++r) {
            // The row's own name appears exactly once on its page: not from the cursor row, and
            // not twice.
            QCOMPARE(pages->texts(r).count(waybill::value(r, 0)), 1);
            // Moving one box leaves the next column printing its own row's value.
            QCOMPARE(pages->texts(r).at(1), waybill::value(r, 1));
        }
        // On paper at its own place on every waybill.
        if (left >= 0 && top >= 0) {
            const QString file = fx.dir.file(QStringLiteral("moved.pdf"));
            TRMOutput::exportPdf(*pages, file);
            for (const Word &w : pdfWords(file))
                if (w.text.startsWith(QStringLiteral("张伟"))) {
                    // w.page counts from 0, the same as rows, so page n must hold value(n, 0).
                    QCOMPARE(w.text, waybill::value(w.page, 0));
                    // The word's top matches the box's top converted to millimetres; top 5 px, for
                    // instance, is about 1.32 mm.
                    QVERIFY(qAbs(w.mm.top() - top * kMmPerPx) <= kBoxTolerance);
                }
        }
    }

    // Checks that a template with no elements still gives one blank page per row, and that a
    // tick-box column prints its tick on the row that has one and an empty text on the others.
    void blankTemplatesAndTickBoxes()
    {
        // A template without elements: a blank waybill for every row.
        Fixture fx(3);
        // An empty element list removes every text box, so each page's text list is empty while
        // the page count still follows the rows.
        fx.build(210, 120, {});
        auto pages = fx.report.PrepareReport();
        QCOMPARE(pages->PageCount(), 3);
        QCOMPARE(pages->texts(2), QStringList());

        // A tick-box column prints its tick or nothing.
        fx.db.conn.ExecSQL(QStringLiteral("alter table a1 add [已付] string(100)"));
        fx.db.conn.ExecSQL(QStringLiteral("update a1 set [已付]='√' where Id=2"));
        fx.db.open();
        // One box 30 × 30 bound to the new column by its caption.
        fx.build(210, 120, {{QStringLiteral("已付"), 40, 50, 30, 30}});
        pages = fx.report.PrepareReport();
        // Rows with no tick still have their box, with an empty text, rather than no text at all.
        QCOMPARE(pages->texts(0), QStringList{QString()});
        QCOMPARE(pages->texts(1), QStringList{QStringLiteral("√")});
        QCOMPARE(pages->texts(2), QStringList{QString()});
    }

    // Checks that a memo's FontColor is the ink in the exported PDF: the first box's text must
    // show red pixels and no black ones.
    void fontColourReachesThePaper()
    {
        Fixture fx(1);
        fx.build();
        const QColor red(200, 0, 0);
        // Only memo views get the colour; the band and picture objects fail the dynamic_cast and
        // are left alone.
        for (int i = 0; i < fx.report.Pages.Pages(0)->Count(); ++i)
            if (auto *m = dynamic_cast<TRMMemoView *>(fx.report.Pages.Pages(0)->Objects(i)))
                m->FontColor = red;
        const QString file = fx.dir.file(QStringLiteral("colour.pdf"));
        TRMOutput::exportPdf(*fx.report.PrepareReport(), file);
        const QString png = fx.dir.file(QStringLiteral("colour"));
        // At 96 dpi one rendered pixel is one layout pixel, so the box coordinates can be used
        // directly; -singlefile names the output colour.png without a page number.
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                         file, png});
        const QImage img(png + QStringLiteral(".png"));
        QVERIFY(!img.isNull());
        // The first box's text: reddish ink, and no black ink at all.
        int reddish = 0, dark = 0;
        // The window 40–340 across and 50–90 down covers the first standard element, placed at 40,
        // 50 with size 300 × 40.
        for (int y = 50; y < 90; ++y)
            for (int x = 40; x < 340; ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                    ++reddish;
                // A single dark pixel in the box would mean some of the text kept the default
                // black.
                if (c.red() < 60 && c.green() < 60 && c.blue() < 60)
                    ++dark;
            }
        QVERIFY2(reddish > 20 && dark == 0, qPrintable(QStringLiteral("%1 %2").arg(reddish).arg(dark)));
    }

    // Checks with 20000 rows that the preview opens before all pages are prepared, fills in while
    // the event loop runs, keeps the rows it started with when the list changes, and that print
    // waits for the last page.
    void previewOpensAtOnceAndGrowsToEveryRow()
    {
        ScriptedDialogs dialogs;
        const int rows = 20000;
        Fixture fx(rows);
        fx.build();
        fx.report.ShowReport();
        TRMPreviewForm *preview = fx.report.PreviewForm();
        QVERIFY(preview);
        // The first pages are there, the rest still to come.
        const int first = preview->report()->PageCount();
        QVERIFY(first >= 1);
        QVERIFY2(first < rows, qPrintable(QString::number(first)));
        QVERIFY(preview->statusText().contains(QStringLiteral("正在准备")));
        QCOMPARE(preview->report()->texts(0).first(), waybill::value(0, 0));
        // They come while the event loop runs; the count follows.
        QTRY_COMPARE_WITH_TIMEOUT(preview->report()->PageCount(), rows, 15000);
        QTRY_VERIFY(preview->statusText().contains(QStringLiteral("共 %1 页").arg(rows)));
        QVERIFY(!preview->statusText().contains(QStringLiteral("正在准备")));
        QCOMPARE(preview->report()->texts(rows - 1).first(), waybill::value(rows - 1, 0));
        preview->lastClick();
        QCOMPARE(preview->view()->currentPage(), rows - 1);

        // The list closed or changed half-way: the pages keep the rows as
        // they were when the preview opened.
        fx.report.ShowReport();
        preview = fx.report.PreviewForm();
        QVERIFY(preview->report()->PageCount() < rows);
        // The comparison is immediate, not QTRY: once the list closes, the preview already holds
        // all rows, so its pages do not depend on the list staying open.
        fx.db.list.Close();
        QCOMPARE(preview->report()->PageCount(), rows);
        QCOMPARE(preview->report()->texts(rows - 1).first(), waybill::value(rows - 1, 0));
        fx.db.open();
        fx.report.ShowReport();
        preview = fx.report.PreviewForm();
        // Append then Cancel changes the list's state without adding a row; the page count stays
        // at rows.
        fx.db.list.Append();
        fx.db.list.Cancel();
        QCOMPARE(preview->report()->PageCount(), rows);

        // Print waits for the rest, then prints every page.
        fx.report.ShowReport();
        preview = fx.report.PreviewForm();
        // Print on a preview still preparing waits for all pages; the one scripted print dialog
        // then reports 20000 pages.
        preview->printClick();
        QCOMPARE(dialogs.shown.last().text, QString::number(rows));
        QVERIFY(dialogs.shown.size() == 1);
    }

    // Band size in pixels follows the paper: the default 210 × 120 mm gives 777 × 444, 120 × 3.7;
    // the narrow widths give whole pixels near W × 3.7, such as 18 for 5 mm.
    void pageAndBandSizes_data()
    {
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("H");
        QTest::addColumn<int>("bandWidth");
        QTest::addColumn<int>("bandHeight");
        QTest::newRow("defaults") << 210 << 120 << 777 << 444;
        QTest::newRow("5 mm") << 5 << 120 << 18 << 444;
        QTest::newRow("15 mm") << 15 << 120 << 56 << 444;
        QTest::newRow("25 mm") << 25 << 120 << 92 << 444;
    }
    void pageAndBandSizes()
    {
        QFETCH(int, W);
        QFETCH(int, H);
        QFETCH(int, bandWidth);
        QFETCH(int, bandHeight);
        Fixture fx(1);
        fx.build(W, H);
        const TRMReportPage *page = fx.report.Pages.Pages(0);
        // PaperWidth and PaperHeight are in tenths of a millimetre, so 210 mm reads back as 2100.
        QCOMPARE(page->PaperWidth(), W * 10);
        QCOMPARE(page->PaperHeight(), H * 10);
        // The build puts the band first and the picture second among the page's objects.
        const TRMView *band = page->Objects(0);
        QCOMPARE(QRectF(band->spLeft(), band->spTop(), band->spWidth(), band->spHeight()),
                 QRectF(20, 10, bandWidth, bandHeight));
        const TRMView *pic = page->Objects(1);
        // Unlike the band, the picture keeps the fractional width W × 3.7, in both spWidth and
        // Width, which agree while units are screen pixels.
        QCOMPARE(pic->spWidth(), W * 3.7);
        QCOMPARE(pic->Width(), W * 3.7);
        QCOMPARE(fx.report.PrepareReport()->PageCount(), 1);
    }

    // Checks that setWidth reads its argument in TRMView's current unit: 25.4 mm is one inch, 96
    // screen pixels.
    void widthAndHeightFollowTheCurrentUnit()
    {
        TRMReportPage page;
        auto *pic = new TRMPictureView(&page);
        // Units is static and shared by every view, so it is set back to screen pixels before
        // checking, leaving later tests on pixels.
        TRMView::Units = rmutMillimeters;
        pic->setWidth(25.4);
        TRMView::Units = rmutScreenPixels;
        QCOMPARE(pic->spWidth(), 96.0);
        QCOMPARE(pic->Width(), 96.0);
    }

    // Pages on different papers in one file: each page on its own paper,
    // also where the paper changes back and where it stays.
    void eachPageKeepsItsPaper()
    {
        // Checks that PDF export gives each page its own paper size, also when the paper changes
        // back and when it stays the same for two pages.
        TempWorkDir dir;
        TRMPreparedReport report;
        // a4 keeps Paper's default size; slip is 2100 × 1200 tenths, 210 × 120 mm.
        TRMPreparedReport::Paper a4, slip;
        slip.width = 2100;
        slip.height = 1200;
        report.papers << a4 << slip;
        // The order 0, 1, 1, 0 covers a change, a repeat and a change back.
        for (int paper : {0, 1, 1, 0})
            report.addPage(paper);
        const QString file = dir.file(QStringLiteral("papers.pdf"));
        TRMOutput::exportPdf(report, file);
        // With -f and -l, pdfinfo prints a size line for each page from 1 to 4 instead of only the
        // first.
        const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                             QStringLiteral("-l"), QStringLiteral("4"), file});
        QStringList sizes;
        static const QRegularExpression size(QStringLiteral("Page +\\d+ size: +(\\d+)(?:\\.\\d+)? x (\\d+)"));
        for (auto m = size.globalMatch(info); m.hasNext();) {
            const QRegularExpressionMatch one = m.next();
            sizes << one.captured(1) + QLatin1Char('x') + one.captured(2);
        }
        // 210 mm is 595.3 pt, 297 mm 841.9 pt and 120 mm 340.2 pt; the expression keeps the whole
        // points, 595, 842 and 340.
        QCOMPARE(sizes, (QStringList{QStringLiteral("595x842"), QStringLiteral("595x340"),
                                     QStringLiteral("595x340"), QStringLiteral("595x842")}));
    }

    // Checks that in the PDF each of the fourteen values sits in its box's rectangle, starting at
    // the box's corner, staying inside its right edge and wrapping in a narrow box, and that the
    // form picture is not exported.
    void pdfPutsEachValueAtItsBoxAndLeavesThePictureOut()
    {
        Fixture fx(2);
        auto elements = waybill::standardElements();
        // A narrow box that must wrap its long address.
        elements[6] = {elements[6].caption, 40, 350, 120, 80};
        fx.build(210, 120, elements);
        auto pages = fx.report.PrepareReport();
        const QString file = fx.dir.file(QStringLiteral("waybills.pdf"));
        TRMOutput::exportPdf(*pages, file);

        QCOMPARE(pdfPages(file), 2);
        const QString info = run(QStringLiteral("pdfinfo"), {file});
        // 595 × 340 points is 210 × 120 mm, the fixture's default paper.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("595(\\.\\d+)? x 340(\\.\\d+)? pts"))), qPrintable(info));
        // Nothing but the header line: no image reached the file.
        QCOMPARE(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file})
                     .trimmed().split(QLatin1Char('\n')).size(), 2);

        const QList<Word> words = pdfWords(file);
        QVERIFY(!words.isEmpty());
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 14; ++c) {
                const waybill::Element &e = elements.at(c);
                // Box in millimetres; element 0, at 40, 50 with 300 × 40 px, becomes about 10.58,
                // 13.23, 79.38 × 10.58 mm.
                const QRectF box(e.left * kMmPerPx, e.top * kMmPerPx, e.widt * kMmPerPx,
                                 e.heigh * kMmPerPx);
                QList<Word> inBox;
                for (const Word &w : words)
                    if (w.page == r && box.adjusted(-0.3, -0.3, 0.3, 0.3).contains(w.mm.center()))
                        inBox << w;
                QVERIFY2(!inBox.isEmpty(), qPrintable(e.caption));
                QString joined;
                for (const Word &w : inBox)
                    joined += w.text;
                // The joined words equal the value exactly, so no caption line or reference text
                // shares the box.
                QCOMPARE(joined, waybill::value(r, c));   // extractable, and only the value
                const Word &first = inBox.first();
                QVERIFY2(qAbs(first.mm.left() - box.left()) <= kBoxTolerance,
                         qPrintable(QStringLiteral("%1: x %2 mm, box %3 mm").arg(e.caption)
                                        .arg(first.mm.left()).arg(box.left())));
                QVERIFY2(qAbs(first.mm.top() - box.top()) <= kBoxTolerance,
                         qPrintable(QStringLiteral("%1: y %2 mm, box %3 mm").arg(e.caption)
                                        .arg(first.mm.top()).arg(box.top())));
                // Wrapping keeps every word within the box's right edge, plus the same 0.3 mm
                // slack.
                for (const Word &w : inBox)
                    QVERIFY(w.mm.right() <= box.right() + 0.3);
                // The address must have wrapped: more than one word, the last more than 2 mm below
                // the first.
                if (c == 6)
                    QVERIFY(inBox.size() > 1 && inBox.last().mm.top() > first.mm.top() + 2);
            }
        }
    }

    // Checks that a memo's font size in points is its size on paper, page by page and box by box,
    // by measuring the width of six ideographs in the PDF.
    void fontSizeInPointsIsTheSizeOnPaper()
    {
        // Lines of ideographs, each a full em wide: as many points each as
        // the box's font has. Boxes of 20 and 10 points take turns on three
        // pages, so every page and every box prints in its own size.
        TempWorkDir dir;
        TRMReport report;
        const int sizes[3][2] = {{20, 10}, {10, 20}, {20, 20}};
        for (const auto &pageSizes : sizes) {
            TRMReportPage *page = report.Pages.AddReportPage();
            // 1000 × 500 tenths, a 100 × 50 mm paper.
            page->ChangePaper(256, 1000, 500, 0, rmpoPortrait);
            for (int k = 0; k < 2; ++k) {
                auto *m = new TRMMemoView(page);
                // Boxes at 10 and 90 px down, about 2.6 and 23.8 mm, so a word's top below or
                // above 20 mm tells which box it came from.
                m->SetspBounds(10, 10 + k * 80, 300, 60);
                m->Font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
                m->Font.setPointSize(pageSizes[k]);
                m->Memo << QStringLiteral("中国中国中国");
            }
        }
        const QString file = dir.file(QStringLiteral("font.pdf"));
        TRMOutput::exportPdf(*report.PrepareReport(), file);
        const QList<Word> words = pdfWords(file);
        // Each box's single line is one word, two per page on three pages.
        QCOMPARE(words.size(), 6);
        for (const Word &w : words) {
            const int size = sizes[w.page][w.mm.top() < 20 ? 0 : 1];
            // Six ems of size points: at 20 pt 6 × 20 × 0.3528 ≈ 42.3 mm, at 10 pt ≈ 21.2 mm,
            // within 0.3 mm.
            QVERIFY2(qAbs(w.mm.width() - 6 * size * kMmPerPt) < 0.3,
                     qPrintable(QStringLiteral("page %1 at %2 mm: %3 mm wide")
                                    .arg(w.page)
                                    .arg(w.mm.top())
                                    .arg(w.mm.width())));
        }
    }

    // Each row is a different change to the list after the pages were prepared.
    void pagesKeepTheRowsAsPrepared_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("row posted") << 0;
        QTest::newRow("row deleted") << 1;
        QTest::newRow("row appended") << 2;
        QTest::newRow("list closed") << 3;
        QTest::newRow("list opened on another text") << 4;
    }

    // Checks that prepared pages hold their own copy of the values: posting, deleting, appending,
    // closing or reopening the list leaves them unchanged, while preparing again sees the change;
    // the unchanged pages also survive a save and load.
    void pagesKeepTheRowsAsPrepared()
    {
        QFETCH(int, change);
        Fixture fx(3);
        fx.build();
        auto pages = fx.report.PrepareReport();
        const TRMPreparedReport before = *pages;   // a copy holds its own values
        QCOMPARE(before.texts(1).first(), waybill::value(1, 0));
        TFDQuery &list = fx.db.list;
        // The cursor starts on the first row, which case 1 then deletes.
        list.setRecNo(0);
        switch (change) {
        case 0:
            list.setRecNo(1);
            list.Edit();
            list.setCurrentValue(1, QStringLiteral("王五"));
            list.Post();
            break;
        case 1: list.Delete(); break;
        case 2:
            list.Append();
            list.Post();
            break;
        case 3: list.Close(); break;
        case 4: list.Open(QStringLiteral("select * from [a1] order by Id desc")); break;
        }
        // The earlier pages still equal the copy taken before the change.
        QVERIFY(*pages == before);
        // A new preparation differs for every change but closing the list, which is exempted here.
        QVERIFY(*fx.report.PrepareReport() != before || change == 3);
        // Saved and loaded back whole.
        const QString file = fx.dir.file(QStringLiteral("kept.rmp"));
        pages->SaveToFile(file);
        TRMPreparedReport loaded;
        // Loading the saved file must give back the pages exactly as before the change.
        loaded.LoadFromFile(file);
        QVERIFY(loaded == before);
    }

    // A save that runs out of disk raises and keeps the file it was to
    // replace.
    void failedSaveKeepsTheOldFile()
    {
        // Checks that a save failing for lack of space throws and leaves the existing file's bytes
        // as they were.
        Fixture fx(3);
        fx.build();
        auto pages = fx.report.PrepareReport();
        const QString file = fx.dir.file(QStringLiteral("old.rmp"));
        {
            // The earlier file is written and closed in its own block before the failing save.
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("the report saved before");
        }
        bool raised = false;
        {
            // The limit is in effect only inside this block, so the file is read back at 743
            // without it.
            FileSizeLimit full(64);
            try {
                pages->SaveToFile(file);
            } catch (const std::exception &) {
                raised = true;
            }
        }
        QVERIFY(raised);
        QCOMPARE(FileFaults::bytes(file), QByteArray("the report saved before"));
    }

    // Checks that a saved report loads back equal and draws the same pixels, and that loading a
    // file that is not a report throws runtime_error and keeps the pages loaded before.
    void savedReportLoadsBackToTheSamePages()
    {
        Fixture fx(3);
        fx.build();
        auto pages = fx.report.PrepareReport();
        const QString file = fx.dir.file(QStringLiteral("a.rmp"));
        pages->SaveToFile(file);
        TRMPreparedReport loaded;
        loaded.LoadFromFile(file);
        QVERIFY(loaded == *pages);
        // Equal data is not enough on its own; the rendered third page must match pixel for pixel.
        QCOMPARE(renderPage(loaded, 2, false), renderPage(*pages, 2, false));

        // Not a report file: an error, and the pages stay as they were.
        QFile junk(fx.dir.file(QStringLiteral("junk.rmp")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("ZQRMPREP garbage");
        junk.close();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, loaded.LoadFromFile(junk.fileName()));
        // The failed load leaves the earlier pages in place, still equal to the prepared ones.
        QVERIFY(loaded == *pages);
    }

    // One row per side, so each run turns on exactly one frame line.
    void framesDrawOnTheirOwnSide_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("left") << int(TRMPreparedReport::FrameLeft);
        QTest::newRow("top") << int(TRMPreparedReport::FrameTop);
        QTest::newRow("right") << int(TRMPreparedReport::FrameRight);
        QTest::newRow("bottom") << int(TRMPreparedReport::FrameBottom);
    }

    // Checks that each frame flag draws a line on its own side only, in the printed page and in
    // the designer alike.
    void framesDrawOnTheirOwnSide()
    {
        QFETCH(int, side);
        TRMReport report;
        const QRect box(40, 30, 120, 50);
        TRMMemoView *m = addBox(report, box);
        m->LeftFrame = side == TRMPreparedReport::FrameLeft;
        m->TopFrame = side == TRMPreparedReport::FrameTop;
        m->RightFrame = side == TRMPreparedReport::FrameRight;
        m->BottomFrame = side == TRMPreparedReport::FrameBottom;
        // Rendered as for paper, then compared with the designer's drawing of the same report.
        const QImage printed = renderPage(*report.PrepareReport(), 0, true);
        // The designer draws the same box the same way.
        const QImage designed = designerImage(report);
        for (const QImage &img : {printed, designed}) {
            // QRect's centre is 99, 54 here; the top and bottom edges are probed 10 columns either
            // side of x 99, the left and right edges 5 rows either side of y 54.
            const int midX = box.center().x(), midY = box.center().y();
            QCOMPARE(darkNear(img, true, box.top(), midX - 10, midX + 10),
                     side == TRMPreparedReport::FrameTop);
            // The bottom edge lies at 30 + 50 = 80 and the right edge at 40 + 120 = 160;
            // darkNear's ±2 strip finds a line drawn on either side of that row or column.
            QCOMPARE(darkNear(img, true, box.top() + box.height(), midX - 10, midX + 10),
                     side == TRMPreparedReport::FrameBottom);
            QCOMPARE(darkNear(img, false, box.left(), midY - 5, midY + 5),
                     side == TRMPreparedReport::FrameLeft);
            QCOMPARE(darkNear(img, false, box.left() + box.width(), midY - 5, midY + 5),
                     side == TRMPreparedReport::FrameRight);
        }
    }

    // Mixes a picture, two frame sides each, a bold point font, a pixel font, a colour and wrapped
    // text on one page.
    void designerDrawsWhatThePreviewDraws()
    {
        // Pictures, frames, fonts in points and in pixels, colours and wrapped
        // lines: the designer's objects are the preview's, pixel for pixel.
        TRMReport report;
        TRMMemoView *a = addBox(report, QRectF(30, 20, 110, 70));
        TRMReportPage *page = report.Pages.Pages(0);
        auto *pic = new TRMPictureView(page);
        pic->SetspBounds(150, 10, 120, 80);
        pic->Picture = waybill::formPicture(240, 160);
        a->Memo << QStringLiteral("海淀区中关村大街二十七号院三号楼") << QStringLiteral("second line");
        a->Font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
        a->Font.setPointSize(11);
        a->Font.setBold(true);
        a->FontColor = QColor(152, 24, 18);
        a->WordWrap = true;
        a->BottomFrame = a->LeftFrame = true;
        auto *b = new TRMMemoView(page);
        b->SetspBounds(160, 95, 140, 40);
        b->Memo << QStringLiteral("张伟 13800000000");
        b->Font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
        b->Font.setPixelSize(15);
        b->TopFrame = b->RightFrame = true;
        const QImage preview = renderPage(*report.PrepareReport(), 0, false);
        // The designer's image of the objects must equal the preview's rendering exactly.
        QCOMPARE(designerImage(report), preview);
    }

    // Each row damages one index or value of a copy of the prepared pages.
    void damagedReportFileIsRefused_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("band's layout past the end") << 0;
        QTest::newRow("band's layout negative") << 1;
        QTest::newRow("page's paper past the end") << 2;
        QTest::newRow("band's values past the table's end") << 3;
        QTest::newRow("band's values start negative") << 4;
        QTest::newRow("piece's value past its layout's") << 5;
        QTest::newRow("picture past the end") << 6;
        QTest::newRow("paper of no width") << 7;
        QTest::newRow("piece of no known kind") << 8;
    }

    // Checks that each kind of damage makes the pages inconsistent, that a file saved from them is
    // refused with the "不是报表文件" message, and that the pages being loaded into stay unchanged.
    void damagedReportFileIsRefused()
    {
        QFETCH(int, damage);
        Fixture fx(2);
        fx.build();
        auto pages = fx.report.PrepareReport();
        TRMPreparedReport bad = *pages;
        // Page 1's bands[1] is its row band, after the page's own layout at index 0.
        TRMPreparedReport::Band &band = bad.pages[1].bands[1];
        TRMPreparedReport::Layout &layout = bad.layouts[band.layout];
        switch (damage) {
        // One past the last layout.
        case 0: band.layout = bad.layouts.size(); break;
        case 1: band.layout = -1; break;
        // The report has one paper, at index 0, so paper 1 does not exist.
        case 2: bad.pages[1].paper = 1; break;
        // The band's values start at the last entry, so its run of values would go past the
        // table's end.
        case 3: band.firstValue = bad.values.size() - 1; break;
        case 4: band.firstValue = -1; break;
        // A slot equal to slotCount is one past the last slot of the layout.
        case 5: layout.pieces.last().slot = layout.slotCount; break;
        // The only picture is at index 0.
        case 6: bad.layouts[0].pieces[0].picture = 1; break;
        case 7: bad.papers[0].width = 0; break;
        case 8: layout.pieces.last().kind = TRMPreparedReport::Piece::Kind(7); break;
        }
        // Saving does not check, so the damaged pages still reach the file and the check is left
        // to loading.
        QVERIFY(!bad.consistent());
        const QString file = fx.dir.file(QStringLiteral("bad.rmp"));
        bad.SaveToFile(file);

        // The target starts as a good copy so that 874 can show the failed load kept it.
        TRMPreparedReport loaded = *pages;
        try {
            loaded.LoadFromFile(file);
            QFAIL("a damaged file loaded");
        } catch (const std::runtime_error &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("不是报表文件")));
        }
        QVERIFY(loaded == *pages);
    }

    // Checks that the form picture shows on screen but is left off the paper.
    void nonPrintablePictureShowsOnScreenOnly()
    {
        Fixture fx(1);
        fx.build();
        auto pages = fx.report.PrepareReport();
        const QImage screen = renderPage(*pages, 0, false);
        const QImage paper = renderPage(*pages, 0, true);
        // A corner of the form that no text box covers.
        QCOMPARE(paper.pixelColor(600, 20), QColor(Qt::white));
        QVERIFY(screen.pixelColor(600, 20) != QColor(Qt::white));
    }

    // Drives the preview as a user would: page buttons, find, zoom, export, save, load, and a bad
    // file, with the status line and current page checked at each step.
    void previewNavigatesFindsZoomsExportsAndSaves()
    {
        ScriptedDialogs dialogs;
        Fixture fx(40);
        fx.build();
        fx.report.ShowReport();
        TRMPreviewForm *preview = fx.report.PreviewForm();
        QVERIFY(preview && preview->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        // The view paints asynchronously, so the test waits until at least one page has been
        // drawn.
        QTRY_VERIFY(preview->view()->pagesPainted() > 0);
        QCOMPARE(preview->view()->currentPage(), 0);
        QVERIFY(preview->statusText().contains(QStringLiteral("共 40 页")));

        preview->nextClick();
        QCOMPARE(preview->view()->currentPage(), 1);
        preview->lastClick();
        QCOMPARE(preview->view()->currentPage(), 39);
        QVERIFY(preview->statusText().contains(QStringLiteral("第 40 页")));
        preview->firstClick();
        QCOMPARE(preview->view()->currentPage(), 0);

        // Find jumps to the page that holds the text, then to the next one.
        preview->findEdit()->setText(QStringLiteral("李娜17"));
        preview->findClick();
        QCOMPARE(preview->view()->currentPage(), 16);
        preview->findEdit()->setText(QStringLiteral("北京市海淀区"));
        preview->findClick();
        // Every page holds "北京市海淀区"; the first search from page 16 stays there, and the next one
        // moves on to 17.
        QCOMPARE(preview->view()->currentPage(), 16);
        preview->findClick();
        QCOMPARE(preview->view()->currentPage(), 17);
        preview->findEdit()->setText(QStringLiteral("上海"));
        preview->findClick();
        // A text on no page leaves the current page and says so in the status line.
        QCOMPARE(preview->view()->currentPage(), 17);
        QVERIFY(preview->statusText().contains(QStringLiteral("没有找到")));

        // Zoom: whole page fits the window, percentages are exact.
        preview->zoomBox()->setCurrentText(QStringLiteral("整页"));
        // The whole-page zoom scales the paper so it fits the viewport in both directions.
        const QSizeF paper = preview->report()->paperPixels(0) * preview->view()->scale();
        QVERIFY(paper.width() <= preview->view()->viewport()->width());
        QVERIFY(paper.height() <= preview->view()->viewport()->height());
        preview->zoomBox()->setCurrentText(QStringLiteral("150%"));
        QCOMPARE(preview->view()->scale(), 1.5);
        // Changing zoom keeps the page that was current.
        QCOMPARE(preview->view()->currentPage(), 17);

        // Export and save go to the files chosen; a cancelled dialog does nothing.
        dialogs.answerFile(fx.dir.file(QStringLiteral("out.pdf")));
        preview->exportClick();
        QCOMPARE(pdfPages(fx.dir.file(QStringLiteral("out.pdf"))), 40);
        dialogs.answerFile(fx.dir.file(QStringLiteral("out.rmp")));
        preview->saveClick();
        // The second save finds no answer left, so the save dialog is shown and cancelled, writing
        // nothing.
        preview->saveClick();
        QCOMPARE(dialogs.shown.last().kind, QStringLiteral("save"));

        // Load replaces the pages with the saved ones.
        fx.db.list.Open(QStringLiteral("select * from [a1] where Id<=2"));
        fx.report.ShowReport();
        preview = fx.report.PreviewForm();
        QCOMPARE(preview->report()->PageCount(), 2);
        dialogs.answerFile(fx.dir.file(QStringLiteral("out.rmp")));
        preview->loadClick();
        QCOMPARE(preview->report()->PageCount(), 40);
        QCOMPARE(preview->report()->texts(39).first(), waybill::value(39, 0));

        // A bad file shows the error and keeps the pages.
        QFile junk(fx.dir.file(QStringLiteral("junk.rmp")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("nothing");
        junk.close();
        dialogs.answerFile(junk.fileName());
        // The open action in the menu, not loadClick, is triggered, so that path is checked as
        // well.
        for (QAction *a : preview->findChildren<QAction *>())
            if (a->text() == QStringLiteral("打开"))
                a->trigger();
        QVERIFY(dialogs.messages().last().contains(QStringLiteral("不是报表文件")));
        QCOMPARE(preview->report()->PageCount(), 40);

        // Set ZELQON_SHOT to a file name to save a picture of the preview.
        if (!qEnvironmentVariableIsEmpty("ZELQON_SHOT"))
            preview->grab().save(qEnvironmentVariable("ZELQON_SHOT"));
        preview->closeClick();
        // The form is closed later through the event loop, so the test waits until the report no
        // longer has one.
        QTRY_VERIFY(!fx.report.PreviewForm());
    }

    // Checks that print goes through the print dialog: cancel prints nothing, a range with copies
    // prints those pages, the printed page matches the exported one, and page setup changes the
    // paper without moving the boxes.
    void printGoesThroughThePrintDialogToTheChosenPrinter()
    {
        ScriptedDialogs dialogs;
        Fixture fx(5);
        fx.build();
        fx.report.ShowReport();
        TRMPreviewForm *preview = fx.report.PreviewForm();
        const QString file = fx.dir.file(QStringLiteral("printed.pdf"));

        // Cancelled: nothing printed.
        preview->printClick();
        QCOMPARE(dialogs.shown.last().kind, QStringLiteral("print"));
        QCOMPARE(dialogs.shown.last().text, QStringLiteral("5"));
        QVERIFY(!QFile::exists(file));

        // Pages 2 to 3, two copies each, into a PDF file.
        dialogs.answerPrint([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            printer.setCopyCount(2);
            return true;
        });
        preview->printClick();
        QCOMPARE(pdfPages(file), 4);
        QStringList names;
        for (const Word &w : pdfWords(file))
            if (w.text.startsWith(QStringLiteral("张伟")))
                names << w.text;
        // The names come out 2, 2, 3, 3: each page's copies together.
        QCOMPARE(names, QStringList({QStringLiteral("张伟2"), QStringLiteral("张伟2"),
                                     QStringLiteral("张伟3"), QStringLiteral("张伟3")}));
        QCOMPARE(run(QStringLiteral("pdfinfo"), {file}).contains(QRegularExpression(QStringLiteral("595(\\.\\d+)? x 340(\\.\\d+)? pts"))),
                 true);
        // The printed page is the exported page: same boxes, same millimetres.
        const QString exported = fx.dir.file(QStringLiteral("exported.pdf"));
        TRMOutput::exportPdf(*preview->report(), exported);
        // Page 0 of the printed file is row 2, as is page 1 of the export; word positions must
        // agree within 0.05 mm, in the same order.
        QList<QRectF> a, b;
        for (const Word &w : pdfWords(file))
            if (w.page == 0)
                a << w.mm;
        for (const Word &w : pdfWords(exported))
            if (w.page == 1)
                b << w.mm;
        QCOMPARE(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i)
            QVERIFY(qAbs(a[i].left() - b[i].left()) < 0.05 && qAbs(a[i].top() - b[i].top()) < 0.05);

        // Page setup changes the paper the pages go on; the boxes stay put.
        dialogs.answerPageSetup([](QPrinter &printer) {
            printer.setPageSize(QPageSize(QPageSize::A4));
            return true;
        });
        preview->pageSetupClick();
        QCOMPARE(preview->report()->papers.first().width, 2100);
        QCOMPARE(preview->report()->papers.first().height, 2970);
        // The texts are the prepared report's texts; only the paper changed.
        QCOMPARE(preview->report()->texts(0), fx.report.PreparedReport()->texts(0));
    }

    // Qt's page setup opens on the report's paper, and confirming it
    // unchanged prints on that paper; a paper picked in it applies.
    void pageSetupOpensOnTheReportsPaper_data()
    {
        // Papers in millimetres; picked is -1 to accept the dialog unchanged.
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("H");
        QTest::addColumn<int>("picked");   // a QPageSize::PageSizeId, or -1 for none
        QTest::addColumn<QSizeF>("printedMm");
        QTest::addColumn<QString>("locale");
        QTest::newRow("form, unchanged") << 210 << 120 << -1 << QSizeF(210, 120) << "zh_CN";
        QTest::newRow("narrow form, unchanged") << 100 << 180 << -1 << QSizeF(100, 180) << "zh_CN";
        // Where inches are the custom, the sizes are still shown in millimetres.
        QTest::newRow("form, unchanged, inch locale") << 210 << 120 << -1 << QSizeF(210, 120) << "en_US";
        QTest::newRow("A5 picked") << 210 << 120 << int(QPageSize::A5) << QSizeF(148, 210) << "zh_CN";
    }

    // Checks with Qt's real page setup dialog that it opens on the report's paper in portrait with
    // its size in millimetres, and that the paper it confirms is the one printed.
    void pageSetupOpensOnTheReportsPaper()
    {
        QFETCH(int, W);
        QFETCH(int, H);
        QFETCH(int, picked);
        QFETCH(QSizeF, printedMm);
        QFETCH(QString, locale);
        const QLocale before;
        // The default locale is set for this row and put back by the scope guard even when a check
        // fails.
        QLocale::setDefault(QLocale(locale));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        RealPageSetup dialogs;
        Fixture fx(2);
        fx.build(W, H);
        fx.report.ShowReport();
        TRMPreviewForm *preview = fx.report.PreviewForm();

        // What the dialog shows is read inside it and checked once it is
        // closed, so that a failed check never leaves it open.
        QSizeF shownPaper, shownBoxes;
        bool portrait = false;
        // Runs once the modal dialog's event loop has started; it reads the widgets by their
        // object names, and if they are not found it closes the dialog so pageSetupClick returns.
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            auto *papers = dialog ? dialog->findChild<QComboBox *>(QStringLiteral("pageSizeCombo")) : nullptr;
            if (!papers) {
                if (dialog)
                    dialog->close();
                return;
            }
            shownPaper = papers->currentData().value<QPageSize>().size(QPageSize::Millimeter);
            shownBoxes = QSizeF(dialog->findChild<QDoubleSpinBox *>(QStringLiteral("pageWidth"))->value(),
                                dialog->findChild<QDoubleSpinBox *>(QStringLiteral("pageHeight"))->value());
            portrait = dialog->findChild<QRadioButton *>(QStringLiteral("portrait"))->isChecked();
            if (picked >= 0)
                papers->setCurrentIndex(papers->findData(QVariant::fromValue(QPageSize(QPageSize::PageSizeId(picked)))));
            // Clicking OK confirms the dialog with the paper left alone or the one picked above.
            QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        preview->pageSetupClick();
        // Both the paper shown in the list and the width and height boxes must read W × H in
        // millimetres.
        QCOMPARE(shownPaper, QSizeF(W, H));
        QCOMPARE(shownBoxes, QSizeF(W, H));
        QVERIFY(portrait);

        const QString file = fx.dir.file(QStringLiteral("printed.pdf"));
        dialogs.answerPrint([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        });
        preview->printClick();
        // Tolerance 0.5 pt: 210 mm is 595.28 pt and the file holds 595.
        const QSizeF pts = pdfPageSize(file);
        // The PDF holds the page in whole points.
        QVERIFY2(qAbs(pts.width() - printedMm.width() / kMmPerPt) <= 0.5
                     && qAbs(pts.height() - printedMm.height() / kMmPerPt) <= 0.5,
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(pts.width()).arg(pts.height())));
    }

    // Export and output to a file propose "<report title>.pdf" in the folder
    // the program works in; a name typed without an extension gets ".pdf".
    void pdfIsNamedAfterTheReport()
    {
        // Checks the PDF names offered by export and by printing to a file, the extension added to
        // a bare name, and the document name given to the printer.
        ScriptedDialogs dialogs;
        Fixture fx(2);
        fx.build();
        // The title holds a slash, which becomes an underscore in the proposed file name,
        // "顺丰_标准.pdf".
        fx.report.Title = QStringLiteral("顺丰/标准");
        fx.report.ShowReport();
        TRMPreviewForm *preview = fx.report.PreviewForm();
        const QString proposed = fx.dir.file(QStringLiteral("顺丰_标准.pdf"));

        // A name typed without an extension; the file is written as 运单.pdf.
        dialogs.answerFile(fx.dir.file(QStringLiteral("运单")));
        preview->exportClick();
        QCOMPARE(dialogs.shown.last().proposed, proposed);
        QCOMPARE(pdfPages(fx.dir.file(QStringLiteral("运单.pdf"))), 2);

        dialogs.answerPrint([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(fx.dir.file(QStringLiteral("打印")));
            return true;
        });
        preview->printClick();
        QCOMPARE(dialogs.shown.last().proposed, proposed);
        QCOMPARE(pdfPages(fx.dir.file(QStringLiteral("打印.pdf"))), 2);
        // Only the name with ".pdf" exists; nothing is written under the bare name.
        QVERIFY(!QFile::exists(fx.dir.file(QStringLiteral("打印"))));
        // The printer's document name is the title as it stands, slash included.
        QCOMPARE(preview->printer().docName(), QStringLiteral("顺丰/标准"));
    }

    // The offscreen screen (800 x 600) is smaller than the preview's
    // 1000 x 700: it opens maximized, whole on the screen.
    void previewOpensWithinASmallScreen()
    {
        // Checks that on the 800 × 600 offscreen screen the preview opens maximized with its frame
        // inside the available area.
        Fixture fx(1);
        fx.build();
        fx.report.ShowReport();
        TRMPreviewForm *preview = fx.report.PreviewForm();
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        const QRect area = preview->screen()->availableGeometry();
        QVERIFY(area.width() < TRMPreviewForm::kWidth || area.height() < TRMPreviewForm::kHeight);
        QVERIFY(preview->isMaximized());
        QVERIFY2(area.contains(preview->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(preview->frameGeometry().x())
                                .arg(preview->frameGeometry().y())
                                .arg(preview->frameGeometry().width())
                                .arg(preview->frameGeometry().height())));
    }

    // With collation the copies come as 1, 2, 1, 2; without it as 1, 1, 2, 2.
    void collatedCopiesComePageAfterPage_data()
    {
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("collated") << true << QStringList{"1", "2", "1", "2"};
        QTest::newRow("not collated") << false << QStringList{"1", "1", "2", "2"};
    }

    // Prints straight to a PDF printer, without preview or dialogs, and reads back the order of
    // the pages.
    void collatedCopiesComePageAfterPage()
    {
        QFETCH(bool, collate);
        QFETCH(QStringList, order);
        Fixture fx(2);
        fx.build();
        QPrinter printer(QPrinter::HighResolution);
        const QString file = fx.dir.file(QStringLiteral("copies.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setCopyCount(2);
        printer.setCollateCopies(collate);
        TRMOutput::print(*fx.report.PrepareReport(), printer);
        QStringList names;
        for (const Word &w : pdfWords(file))
            if (w.text.startsWith(QStringLiteral("张伟")))
                names << w.text.mid(2);
        QCOMPARE(names, order);
    }

    // Checks that the designer opens only with a designer component, shows one item per object,
    // moves and resizes a text box through its view, and closes when the report is built again.
    void designerShowsMovesAndResizesObjects()
    {
        ScriptedDialogs dialogs;
        Fixture fx(2);
        fx.build();
        fx.report.DesignReport();
        QVERIFY(!fx.report.DesignerForm());   // no designer component, no designer

        TRMDesigner designer;
        fx.report.DesignReport();
        TRMDesignerForm *form = fx.report.DesignerForm();
        QVERIFY(form && form->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QList<TRMDesignItem *> items = form->designItems();
        // Sixteen items: band, picture and the fourteen standard text boxes.
        QCOMPARE(items.size(), 16);   // band, picture and fourteen text boxes

        TRMDesignItem *memoItem = nullptr;
        for (TRMDesignItem *i : items)
            if (auto *m = dynamic_cast<TRMMemoView *>(i->view()); m && m->Memo.last() == QStringLiteral("收件人姓名"))
                memoItem = i;
        QVERIFY(memoItem);
        QCOMPARE(memoItem->pos(), QPointF(40, 50));
        auto *memo = static_cast<TRMMemoView *>(memoItem->view());
        // The designer shows both the field reference and the caption, while printed pages hold
        // only the value.
        QCOMPARE(memo->Memo, QStringList({QStringLiteral("[RMDB.\"收件人姓名\"]"), QStringLiteral("收件人姓名")}));

        // Select and drag it with the mouse, then resize it.
        QGraphicsView *view = form->graphicsView();
        // Scene point 60, 60 lies inside the box at 40, 50 of size 300 × 40.
        const QPoint at = view->mapFromScene(QPointF(60, 60));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(memoItem->isSelected());
        QVERIFY(form->statusText().contains(QStringLiteral("[RMDB.\"收件人姓名\"]")));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        // The move is sent with the left button held, so the view treats it as a drag of 30 × 20.
        QMouseEvent move(QEvent::MouseMove, at + QPoint(30, 20), view->viewport()->mapToGlobal(at + QPoint(30, 20)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at + QPoint(30, 20));
        // The box moves by the drag: 40 + 30, 50 + 20 gives 70, 70.
        QCOMPARE(QPointF(memo->spLeft(), memo->spTop()), QPointF(70, 70));
        memoItem->resizeTo(QSizeF(200, 30));
        QCOMPARE(QSizeF(memo->spWidth(), memo->spHeight()), QSizeF(200, 30));

        // Its preview shows the moved box; a new build closes the designer.
        form->previewClick();
        QVERIFY(fx.report.PreviewForm());
        // Building the report again removes the objects the designer shows, and the designer
        // closes.
        fx.build();
        QTRY_VERIFY(!fx.report.DesignerForm());
        QVERIFY(dialogs.shown.isEmpty());
    }
};

// Creates the application the forms need and runs every private slot as a test.
QTEST_MAIN(TestReport)
#include "test_report.moc"
