#include "core/Schema.h"
#include "views/WaybillReport.h"
#include "platform/data/Rtl.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/report/TRMBandMasterData.h"
#include "platform/report/TRMMemoView.h"
#include "platform/report/TRMPictureView.h"
#include "platform/report/TRMReport.h"
#include "platform/report/TRMReportPage.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"

#include <QtTest>

namespace {

// A database with template 7's element rows, stored in a given order.
struct Templates {
    TempWorkDir dir;
    TFDConnection conn;
    TFDQuery scratch;
    Templates()
    {
        TestDatabase::use(conn, QStringLiteral("Zelqon.db"), QStringLiteral("k"));
        Schema::create(conn);
        conn.ExecSQL(QStringLiteral("delete from kuaidican"));
        const QString insert = QStringLiteral(
            "insert into kuaidican (KID, biaoti, left, top, widt, heigh, leixin) values (:1,:2,:3,:4,:5,:6,:7)");
        conn.ExecSQL(insert, {7, QStringLiteral("收件人地址"), 40, 300, 300, 60, 1});
        conn.ExecSQL(insert, {8, QStringLiteral("寄件人姓名"), 1, 2, 3, 4, 1});
        conn.ExecSQL(insert, {7, QStringLiteral("收件人姓名"), 40, 50, 120, 30, 1});
        conn.ExecSQL(insert, {7, QStringLiteral("已付"), 500, -8, 20, 20, 2});
        scratch.setConnection(&conn);
    }
};

QRectF bounds(const TRMView *v)
{
    return QRectF(v->spLeft(), v->spTop(), v->spWidth(), v->spHeight());
}

} // namespace

// The rule that turns a template into its report, for the print and for the
// designer's preview.
class TestWaybillReport : public QObject
{
    Q_OBJECT

private slots:
    void buildsTheTemplatesReport_data()
    {
        QTest::addColumn<int>("use");
        QTest::newRow("print") << int(WaybillReport::Print);
        QTest::newRow("design") << int(WaybillReport::Design);
    }

    void buildsTheTemplatesReport()
    {
        QFETCH(int, use);
        const bool print = use == WaybillReport::Print;
        Templates db;
        TRMReport report;
        // Whatever the report held before goes.
        report.Pages.AddReportPage();
        report.Pages.AddReportPage();
        QImage picture(100, 60, QImage::Format_RGB32);
        picture.fill(Qt::yellow);
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPointSize(9);
        WaybillReport::build(report, WaybillReport::Use(use), 7, QSize(210, 120), picture,
                             db.scratch, font, QColor(10, 120, 30));

        QCOMPARE(report.Pages.Count(), 1);
        const TRMReportPage *page = report.Pages.Pages(0);
        QCOMPARE(page->PaperSize(), 256);
        QCOMPARE(page->PaperWidth(), 2100);
        QCOMPARE(page->PaperHeight(), 1200);
        QCOMPARE(page->PaperBin(), 0);
        QCOMPARE(page->Orientation(), rmpoPortrait);
        QCOMPARE(page->PageMargins, QMarginsF(3, 3, 4, 4));
        QCOMPARE(page->Count(), 5);   // band, picture, three elements

        auto *band = dynamic_cast<const TRMBandMasterData *>(page->Objects(0));
        QVERIFY(band);
        QCOMPARE(bounds(band), QRectF(20, 10, 777, 444));
        QCOMPARE(band->DataSetName, QStringLiteral("RMDB"));

        auto *pic = dynamic_cast<const TRMPictureView *>(page->Objects(1));
        QVERIFY(pic);
        QVERIFY(!pic->Printable);
        QCOMPARE(QPointF(pic->spLeft(), pic->spTop()), print ? QPointF(0, 0) : QPointF(20, 10));
        QCOMPARE(pic->spWidth(), 210 * 3.7);   // not rounded
        QCOMPARE(pic->spHeight(), 120 * 3.7);
        QCOMPARE(pic->Picture, picture);

        // Template 7's elements in the order they were stored, and only those.
        const QList<QPair<QString, QRectF>> expected = {
            {QStringLiteral("收件人地址"), QRectF(40, 300, 300, 60)},
            {QStringLiteral("收件人姓名"), QRectF(40, 50, 120, 30)},
            {QStringLiteral("已付"), QRectF(500, -8, 20, 20)}};
        for (int i = 0; i < expected.size(); ++i) {
            auto *m = dynamic_cast<const TRMMemoView *>(page->Objects(2 + i));
            QVERIFY(m);
            const QString reference = QStringLiteral("[RMDB.\"%1\"]").arg(expected[i].first);
            QCOMPARE(bounds(m), expected[i].second);
            QCOMPARE(m->DataField(), reference);
            QCOMPARE(m->Memo, QStringList({reference, expected[i].first}));
            QVERIFY(!m->AutoWidth);
            if (print) {
                QCOMPARE(m->Font, font);
                QCOMPARE(m->FontColor, QColor(10, 120, 30));
                QVERIFY(m->WordWrap);
                QVERIFY(!m->BottomFrame);
            } else {
                QCOMPARE(m->Font.family(), QStringLiteral("Arial"));
                QVERIFY(m->Font.bold());
                QCOMPARE(m->Font.pointSize(), 12);
                QCOMPARE(m->FontColor, QColor(18, 24, 152));
                QVERIFY(!m->WordWrap);
                QVERIFY(m->BottomFrame);
                QVERIFY(!m->LeftFrame && !m->TopFrame && !m->RightFrame);
            }
        }

        // Building again gives the same report, nothing of the first left.
        WaybillReport::build(report, WaybillReport::Use(use), 7, QSize(210, 120), picture,
                             db.scratch, font, QColor(10, 120, 30));
        QCOMPARE(report.Pages.Count(), 1);
        QCOMPARE(report.Pages.Pages(0)->Count(), 5);
    }

    void paperSizeFromTheSizeBoxes_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QSize>("size");       // invalid: refused
        QTest::addColumn<bool>("conversion");  // refused as no whole number
        QTest::newRow("defaults") << "210" << "120" << QSize(210, 120) << false;
        QTest::newRow("blanks around") << " 230 " << "127" << QSize(230, 127) << false;
        QTest::newRow("smallest and largest") << "1" << "2000" << QSize(1, 2000) << false;
        QTest::newRow("decimal") << "210.5" << "120" << QSize() << true;
        QTest::newRow("empty height") << "210" << "" << QSize() << true;
        QTest::newRow("letters") << "abc" << "120" << QSize() << true;
        QTest::newRow("zero") << "0" << "120" << QSize() << false;
        QTest::newRow("negative") << "210" << "-5" << QSize() << false;
        QTest::newRow("too large") << "2001" << "120" << QSize() << false;
    }

    void paperSizeFromTheSizeBoxes()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QSize, size);
        QFETCH(bool, conversion);
        if (size.isValid()) {
            QCOMPARE(WaybillReport::paperSize(width, height), size);
            return;
        }
        try {
            WaybillReport::paperSize(width, height);
            QFAIL("accepted");
        } catch (const EConvertError &e) {
            QVERIFY(conversion);
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("is not a valid integer value")));
        } catch (const std::runtime_error &e) {
            QVERIFY(!conversion);
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains(QStringLiteral("1 到 2000 毫米")), qPrintable(message));
        }
    }
};

QTEST_MAIN(TestWaybillReport)
#include "test_waybillreport.moc"
