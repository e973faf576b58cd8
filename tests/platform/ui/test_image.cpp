/*
 * Tests TImage against its static fitRect rule and its display flags. fitRule checks, row by row,
 * that fitRect, the widget's shownRect, the size of its scaled copy and the grabbed pixels all
 * agree. otherSettings walks the other flag settings, and oneScaledCopy uses cacheKey to see when
 * the scaled copy is rebuilt. mouseEventsPassedOn checks the arguments of the MouseDown, MouseMove
 * and MouseUp signals with QSignalSpy.
 */
#include "platform/ui/TImage.h"

#include <QSignalSpy>
#include <QtTest>

// The picture control: the fit rule of a centred, stretched, proportional
// picture, the one scaled copy it keeps, and the mouse events it passes on.
class TestImage : public QObject
{
    Q_OBJECT
private slots:
    void fitRule_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRect>("shown");
        // Worked rows: 1000x500 scales by width to 794x397, with top (454 - 397) / 2 = 28.5 shown
        // as 28; 500x1000 scales by height to 227x454, with left 283.5 shown as 283.
        QTest::newRow("wide in landscape area") << QSize(1000, 500) << QSize(794, 454) << QRect(0, 28, 794, 397);
        QTest::newRow("tall in landscape area") << QSize(500, 1000) << QSize(794, 454) << QRect(283, 0, 227, 454);
        // 2480x1417 is bound by width: 1417 * 794 / 2480 = 453.7 gives height 453, so fractions
        // are dropped, not rounded; the A4 row likewise gets width 793 from 793.9.
        QTest::newRow("paper proportions fill") << QSize(2480, 1417) << QSize(794, 454) << QRect(0, 0, 794, 453);
        QTest::newRow("wide, height bound") << QSize(1000, 900) << QSize(794, 454) << QRect(145, 0, 504, 454);
        QTest::newRow("square") << QSize(300, 300) << QSize(794, 454) << QRect(170, 0, 454, 454);
        QTest::newRow("tall, width bound") << QSize(400, 500) << QSize(300, 1000) << QRect(0, 312, 300, 375);
        QTest::newRow("A4 scan in A4 panel") << QSize(2480, 3508) << QSize(794, 1123) << QRect(0, 0, 793, 1123);
        // A smaller picture is enlarged to the same rect as the first wide row, since only its
        // proportions count.
        QTest::newRow("small picture enlarged") << QSize(100, 50) << QSize(794, 454) << QRect(0, 28, 794, 397);
    }
    void fitRule()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, area);
        QFETCH(QRect, shown);
        QCOMPARE(TImage::fitRect(picture, area), shown);

        TImage image;
        image.resize(area);
        // As this file uses the flags, (false, true, true, true) is centred, stretched and
        // proportional, (false, true, false, false) only centred, (false, false, true, false) only
        // stretched, and a leading true sizes the widget to the picture.
        image.setDisplay(false, true, true, true);
        QImage pic(picture, QImage::Format_RGB32);
        pic.fill(Qt::red);
        image.setPicture(pic);
        QCOMPARE(image.shownRect(), shown);
        QCOMPARE(image.scaledCopy().size(), shown.size());
        // Drawn where the rule puts it, the margins in the window's colour.
        QImage grab = image.grab().toImage();
        const QColor margin = image.palette().color(QPalette::Window);
        // The red centre proves the picture is drawn inside the rect; one pixel just outside the
        // left or top edge is checked only when that margin exists.
        QCOMPARE(QColor(grab.pixel(shown.center())), QColor(Qt::red));
        if (shown.left() > 0)
            QCOMPARE(QColor(grab.pixel(shown.left() - 1, shown.center().y())), margin);
        if (shown.top() > 0)
            QCOMPARE(QColor(grab.pixel(shown.center().x(), shown.top() - 1)), margin);
    }

    void otherSettings()
    {
        QImage pic(QSize(200, 100), QImage::Format_RGB32);
        pic.fill(Qt::blue);
        TImage image;
        image.resize(400, 400);
        image.setPicture(pic);
        QCOMPARE(image.shownRect(), QRect(0, 0, 200, 100));          // as it is, top left
        image.setDisplay(false, true, false, false);
        QCOMPARE(image.shownRect(), QRect(100, 150, 200, 100));      // centred
        image.setDisplay(false, false, true, false);
        QCOMPARE(image.shownRect(), QRect(0, 0, 400, 400));          // stretched over all
        image.setDisplay(true, false, false, false);
        // The first flag resizes the widget itself, here from 400x400 to the picture's 200x100.
        QCOMPARE(image.size(), QSize(200, 100));                      // sized to the picture
        // A null QImage leaves no picture and no scaled copy.
        image.setPicture(QImage());
        QVERIFY(image.scaledCopy().isNull());
        QVERIFY(!image.hasPicture());
    }

    void oneScaledCopy()
    {
        QImage pic(QSize(2480, 1417), QImage::Format_RGB32);
        pic.fill(Qt::green);
        TImage image;
        image.setDisplay(false, true, true, true);
        image.resize(794, 454);
        image.setPicture(pic);
        // cacheKey identifies the image data, so an equal key later means no new scaling happened.
        const qint64 copy = image.scaledCopy().cacheKey();
        // Painting and setting the same size again reuse the copy.
        image.grab();
        image.resize(794, 454);
        image.setDisplay(false, true, true, true);
        image.grab();
        QCOMPARE(image.scaledCopy().cacheKey(), copy);
        // A new size makes a new one.
        image.resize(397, 227);
        QVERIFY(image.scaledCopy().cacheKey() != copy);
        // 1417 * 397 / 2480 = 226.8, dropped to 226.
        QCOMPARE(image.scaledCopy().size(), QSize(397, 226));
        // The picture itself stays at full size.
        QCOMPARE(image.picture().size(), QSize(2480, 1417));
    }

    void mouseEventsPassedOn()
    {
        TImage image;
        image.resize(300, 200);
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        QSignalSpy down(&image, &TImage::MouseDown);
        QSignalSpy move(&image, &TImage::MouseMove);
        QSignalSpy up(&image, &TImage::MouseUp);
        QTest::mousePress(&image, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
        QTest::mouseMove(&image, QPoint(40, 50));
        QTest::mouseRelease(&image, Qt::RightButton, Qt::NoModifier, QPoint(41, 52));
        QCOMPARE(down.count(), 1);
        QCOMPARE(down[0][0].value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(down[0][1].value<Qt::KeyboardModifiers>(), Qt::KeyboardModifiers(Qt::ShiftModifier));
        QCOMPARE(down[0][2].toInt(), 10);
        QCOMPARE(down[0][3].toInt(), 20);
        // A move may deliver more than one event, so only the last is checked; its X and Y sit at
        // arguments 1 and 2, while down and up carry button, modifiers, X and Y at 0 to 3.
        QVERIFY(move.count() >= 1);
        QCOMPARE(move.last()[1].toInt(), 40);
        QCOMPARE(move.last()[2].toInt(), 50);
        QCOMPARE(up.count(), 1);
        QCOMPARE(up[0][2].toInt(), 41);
        QCOMPARE(up[0][3].toInt(), 52);
    }
};

QTEST_MAIN(TestImage)
#include "test_image.moc"
