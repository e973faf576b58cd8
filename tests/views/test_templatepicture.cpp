/*
 * Tests three parts of TemplatePicture. toPixels turns millimetres into whole pixels. decodeJpeg
 * accepts only JPEG bytes and reports why it rejected any others. load reads a template's kuaidpic
 * row through the database's scratch query, writes the stored size into two line edits, resizes
 * the panel and image to match, and shows the decoded picture. Each test builds a fresh Db, a
 * ScriptedDialogs that records any messages shown, and a Controls holding the widgets that load
 * writes into.
 */
#include "core/StoreDb.h"
#include "views/TemplatePicture.h"
#include "platform/ui/TImage.h"
#include "support/FormPicture.h"
#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QLineEdit>
#include <QtTest>

// Loading a template's picture and paper size, as the designer and the
// printing window both do it.
class TestTemplatePicture : public QObject
{
    Q_OBJECT

    // The data window's scratch query reads the picture row.
    struct Db : StoreDb {
        // Takes QVariants so a test can store nulls, text or bytes in any column; the positional
        // parameters :1 to :4 follow the column order.
        void picRow(int kid, const QVariant &w, const QVariant &h, const QVariant &pic)
        {
            exec(QStringLiteral("insert into kuaidpic (KID,pWidth,PHeight,pic) values(:1,:2,:3,:4)"), {kid, w, h, pic});
        }
    };

    struct Controls {
        // The edits start with known text so a test can see whether load rewrote them.
        QLineEdit w{QStringLiteral("210")}, h{QStringLiteral("120")};
        QWidget panel;
        // It is a child of panel, so Qt frees it along with the panel.
        TImage *image = new TImage(&panel);
        Controls()
        {
            // The starting sizes match none of the expected ones, so a matching size afterwards
            // proves that load resized both widgets.
            panel.resize(878, 409);
            image->resize(872, 400);
        }
    };

    static QByteArray fixture()
    {
        QFile f(FormPicture::fixturePath());
        // If the file cannot be opened, empty bytes come back, and the size check in
        // loadsSizeAndPicture then fails.
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

private slots:
    void panelPixels_data()
    {
        QTest::addColumn<double>("mm");
        QTest::addColumn<int>("pixels");
        // The expected values fit 3.78 pixels per millimetre, rounded to a whole pixel: 210 × 3.78
        // = 793.8, giving 794.
        QTest::newRow("210 → 793.8") << 210.0 << 794;
        QTest::newRow("120 → 453.6") << 120.0 << 454;
        QTest::newRow("297 → 1122.66") << 297.0 << 1123;
        // Exact halves pin the rounding mode: 94.5 goes to the even 94, and 283.5 in the next row
        // goes to 284.
        QTest::newRow("25 → 94.5, half to even") << 25.0 << 94;
        QTest::newRow("75 → 283.5, half to even") << 75.0 << 284;
        QTest::newRow("50 → 189 exactly") << 50.0 << 189;
        QTest::newRow("2000") << 2000.0 << 7560;
        QTest::newRow("0") << 0.0 << 0;
    }
    void panelPixels()
    {
        QFETCH(double, mm);
        QFETCH(int, pixels);
        QCOMPARE(TemplatePicture::toPixels(mm), pixels);
    }

    void decodeJpeg_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QImage small(40, 20, QImage::Format_RGB32);
        small.fill(Qt::white);
        QByteArray png;
        {
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            small.save(&b, "PNG");
        }
        // The same white image is encoded as JPEG here and as PNG above, so the PNG row shows that
        // a valid picture in another format is still refused.
        const QByteArray jpg = FormPicture::jpeg(small);
        QTest::newRow("jpeg") << jpg << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("png") << png << false;
        QTest::newRow("text") << QByteArray("not a picture at all") << false;
        // The first 40 bytes keep the JPEG header but drop the image data.
        QTest::newRow("cut short") << jpg.left(40) << false;
        // A header that claims 60000 by 60000 pixels: too large to decode.
        QByteArray huge = jpg;
        // This finds the first SOF0 marker; in a JPEG, the height is in the two bytes at offset 5
        // from it and the width in the two at offset 7.
        const int sof = huge.indexOf("\xFF\xC0");
        QVERIFY(sof > 0);
        huge[sof + 5] = char(0xEA); huge[sof + 6] = char(0x60);
        huge[sof + 7] = char(0xEA); huge[sof + 8] = char(0x60);
        QTest::newRow("too large") << huge << false;
    }
    void decodeJpeg()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QString why;
        const QImage img = TemplatePicture::decodeJpeg(bytes, &why);
        // A good decode must give an image and an empty reason; every failure must give a null
        // image and a non-empty reason.
        QCOMPARE(!img.isNull(), ok);
        QCOMPARE(why.isEmpty(), ok);
    }

    void loadsSizeAndPicture()
    {
        ScriptedDialogs dialogs;
        Db db;
        const QByteArray form = fixture();
        QVERIFY(form.size() > 100000);
        // A stored size of 210 × 120 mm becomes 794 × 454 pixels by the toPixels rule.
        db.picRow(7, 210, 120, form);
        db.picRow(7, 100, 100, QVariant());   // a later row is not shown
        Controls c;
        QVERIFY(TemplatePicture::load(db.scratch, 7, &c.w, &c.h, &c.panel, c.image));
        QCOMPARE(c.w.text(), QStringLiteral("210"));
        QCOMPARE(c.h.text(), QStringLiteral("120"));
        QCOMPARE(c.panel.size(), QSize(794, 454));
        QCOMPARE(c.image->geometry(), QRect(0, 0, 794, 454));
        QCOMPARE(c.image->picture().size(), QSize(2480, 1417));
        // The 2480 × 1417 picture is fitted by its smaller scale, 794 / 2480, which gives a height
        // of about 453.7; the test expects 453 rows starting at the top.
        QCOMPARE(c.image->shownRect(), QRect(0, 0, 794, 453));
        QVERIFY(c.image->Center && c.image->Stretch && c.image->Proportional && !c.image->AutoSize);
        QVERIFY(dialogs.shown.isEmpty());

        // A template without a picture row changes nothing.
        const qint64 key = c.image->picture().cacheKey();
        // Changing the edit first means that a "99" still there afterwards shows the edits were
        // left alone.
        c.w.setText(QStringLiteral("99"));
        QVERIFY(!TemplatePicture::load(db.scratch, 8, &c.w, &c.h, &c.panel, c.image));
        QCOMPARE(c.w.text(), QStringLiteral("99"));
        QCOMPARE(c.panel.size(), QSize(794, 454));
        QCOMPARE(c.image->picture().cacheKey(), key);
    }

    void loadsStoredRealSizes()
    {
        ScriptedDialogs dialogs;
        Db db;
        db.picRow(3, 297, 25.5, FormPicture::jpeg(FormPicture::draw(300, 200)));
        Controls c;
        QVERIFY(TemplatePicture::load(db.scratch, 3, &c.w, &c.h, &c.panel, c.image));
        QCOMPARE(c.w.text(), QStringLiteral("297"));
        QCOMPARE(c.h.text(), QStringLiteral("25.5"));
        // 25.5 × 3.78 = 96.39, which rounds to 96; the edit keeps the stored text "25.5".
        QCOMPARE(c.panel.size(), QSize(1123, 96));   // 96.39
    }

    void unreadableStoredPicture_data()
    {
        QTest::addColumn<QVariant>("pic");
        QTest::addColumn<QString>("message");
        // A null or empty picture gets one message, and other bytes or text get another; the test
        // only checks that the shown message contains the expected text.
        QTest::newRow("null") << QVariant() << "还没有底图";
        QTest::newRow("empty") << QVariant(QByteArray()) << "还没有底图";
        QTest::newRow("not a jpeg") << QVariant(QByteArray("GIF89a garbage")) << "不是JPEG图片";
        QTest::newRow("text") << QVariant(QStringLiteral("图片")) << "不是JPEG图片";
    }
    void unreadableStoredPicture()
    {
        QFETCH(QVariant, pic);
        QFETCH(QString, message);
        ScriptedDialogs dialogs;
        Db db;
        db.picRow(5, 210, 120, pic);
        Controls c;
        QImage before(50, 50, QImage::Format_RGB32);
        before.fill(Qt::red);
        // A red picture is set beforehand so the test can show that an unusable stored picture
        // clears it rather than leaving it in place.
        c.image->setPicture(before);
        // load still returns true, because the row was found even though its picture could not be
        // used.
        QVERIFY(TemplatePicture::load(db.scratch, 5, &c.w, &c.h, &c.panel, c.image));
        // The size is shown, the picture is not, and the user is told.
        QCOMPARE(c.panel.size(), QSize(794, 454));
        QVERIFY(!c.image->hasPicture());
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY2(dialogs.messages().first().contains(message), qPrintable(dialogs.messages().first()));
    }
};

QTEST_MAIN(TestTemplatePicture)
#include "test_templatepicture.moc"
