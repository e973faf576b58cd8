/*
 * Tests the design-time controls by sending simulated mouse input to them and checking their
 * MouseDown, MouseMove, MouseUp and MouseLeave signals, their popup menus, their check states and
 * the pixels the window shows. TMemo and TImage report mouse events and open a menu through their
 * own PopupMenu pointer. A control like QCheckBox gets the same behaviour from a TMouseHook
 * attached with TMouseHook::on. Each test builds its own parent widget, connects its handlers
 * before sending input, and waits until the window is exposed before it clicks or reads pixels.
 */
#include "platform/ui/TImage.h"
#include "platform/ui/TMemo.h"
#include "platform/ui/TMouseHook.h"
#include "platform/ui/TRadioButton.h"

#include <QBackingStore>
#include <QCheckBox>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

// The run-time controls of the layout editor and the catalogue: boxes that
// report their mouse in their own coordinates, popups that open on the
// release, and option pairs that allow none selected.
class TestDesignControls : public QObject
{
    Q_OBJECT
private slots:
    void boxReportsInItsOwnCoordinates()
    {
        QWidget panel;
        panel.resize(400, 300);
        auto *box = new TMemo(&panel);
        box->setGeometry(50, 60, 120, 28);
        box->setPlainText(QStringLiteral("收件人姓名"));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QStringList seen;
        // Each signal is recorded as one text line, so the order of events and their coordinates
        // can be compared as plain strings.
        connect(box, &TMemo::MouseDown, [&](Qt::MouseButton b, Qt::KeyboardModifiers, int X, int Y) {
            seen << QStringLiteral("down %1 %2,%3").arg(b == Qt::LeftButton ? "L" : "R").arg(X).arg(Y);
        });
        connect(box, &TMemo::MouseMove, [&](Qt::KeyboardModifiers, int X, int Y) {
            seen << QStringLiteral("move %1,%2").arg(X).arg(Y);
        });
        connect(box, &TMemo::MouseUp, [&](Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
            seen << QStringLiteral("up %1,%2").arg(X).arg(Y);
        });
        // Events of the text area arrive in the box's coordinates; the press
        // keeps the pointer, so a move far outside still reaches the box.
        QWidget *area = box->viewport();
        // The offset of the text area inside the box, such as its frame; if it were (1,1), the
        // press at (10,5) would be reported as "down L 11,6".
        const QPoint off = area->mapTo(box, QPoint(0, 0));
        QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
        QTest::mouseMove(area, QPoint(200, 150));
        QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
        // Only the first and last entries are compared exactly; the move is looked up with
        // contains because more than one move may be reported.
        QCOMPARE(seen.first(), QStringLiteral("down L %1,%2").arg(10 + off.x()).arg(5 + off.y()));
        QVERIFY(seen.contains(QStringLiteral("move %1,%2").arg(200 + off.x()).arg(150 + off.y())));
        QCOMPARE(seen.last(), QStringLiteral("up %1,%2").arg(200 + off.x()).arg(150 + off.y()));
        // The text stays editable.
        QVERIFY(!box->isReadOnly());
    }

    void boxPopupOpensAfterTheRelease()
    {
        QWidget panel;
        panel.resize(400, 300);
        auto *box = new TMemo(&panel);
        box->setGeometry(50, 60, 120, 28);
        QMenu menu;
        menu.addAction(QStringLiteral("删除"));
        box->PopupMenu = &menu;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // This starts true, so the check after the release fails both when MouseUp is never
        // emitted and when the menu is already open at that moment.
        bool openAtRelease = true;
        int leaves = 0;
        connect(box, &TMemo::MouseUp, [&] { openAtRelease = menu.isVisible(); });
        connect(box, &TMemo::MouseLeave, [&] { ++leaves; });
        QTest::mousePress(box->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(!menu.isVisible());
        QTest::mouseRelease(box->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        // QTRY_VERIFY lets the event loop run, because the menu is expected to appear only after
        // the MouseUp handlers have returned.
        QTRY_VERIFY(menu.isVisible());
        QVERIFY(!openAtRelease);
        QCOMPARE(leaves, 0);   // the popup is no leaving of the box
        menu.hide();
        // Leaving the box is reported.
        QEvent leave(QEvent::Leave);
        // sendEvent delivers the event at once, so the count can be checked on the next line.
        QCoreApplication::sendEvent(box, &leave);
        QCOMPARE(leaves, 1);
    }

    // What the window holds on screen after a box moved over a picture:
    // the box shows its background, frame and text at the new place, and
    // the picture, pixel for pixel, where the box was.
    void boxRepaintsWhereItWasAndWhereItIs()
    {
        QWidget panel;
        panel.resize(300, 150);
        // A gradient in which neighbouring pixels differ, so a pixel from the wrong place, or one
        // left over, shows up in the comparison. At 600x300 against a 300x150 panel, it is
        // compared through image->scaledCopy() and not directly.
        QImage picture(600, 300, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x % 256, y % 256, 128));
        auto *image = new TImage(&panel);
        image->setDisplay(false, false, true, true);
        image->setGeometry(panel.rect());
        image->setPicture(picture);
        auto *box = new TMemo(&panel);
        box->setGeometry(50, 60, 120, 28);
        box->setPlainText(QStringLiteral("收件人姓名"));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const auto screen = [&] {
            // Flushes pending update requests first so that the backing store holds the latest
            // paint. The result is a null image when the backing store is not a QImage, and
            // showsBox rejects that.
            QCoreApplication::sendPostedEvents(&panel, QEvent::UpdateRequest);
            auto *shown = dynamic_cast<QImage *>(panel.backingStore()->paintDevice());
            return shown ? shown->copy(panel.rect()) : QImage();
        };
        const QRgb base = box->palette().color(QPalette::Base).rgb();
        const QRgb edge = box->palette().color(QPalette::Dark).rgb();
        // The frame must be Dark on the left, right and top edges, a pixel two in from the
        // bottom-right corner must be Base, and more than 20 pixels inside that 2-pixel inset must
        // differ from Base to count as drawn text.
        const auto showsBox = [&](const QImage &shot, const QRect &at) {
            QVERIFY(!shot.isNull());
            QCOMPARE(QColor(shot.pixel(at.left(), at.center().y())).rgb(), edge);
            QCOMPARE(QColor(shot.pixel(at.right(), at.center().y())).rgb(), edge);
            QCOMPARE(QColor(shot.pixel(at.center().x(), at.top())).rgb(), edge);
            QCOMPARE(QColor(shot.pixel(at.right() - 2, at.bottom() - 2)).rgb(), base);
            int text = 0;
            for (int x = at.left() + 2; x < at.right() - 1; ++x)
                for (int y = at.top() + 2; y < at.bottom() - 1; ++y)
                    text += QColor(shot.pixel(x, y)).rgb() != base;
            QVERIFY(text > 20);
        };
        const QImage scaled = image->scaledCopy();
        showsBox(screen(), box->geometry());
        // The one-pixel moves leave only a thin strip uncovered. With the box at (80,65) and
        // 120x28, moving by (-1,0) uncovers only column 199, rows 65 to 92, so corners (199,65)
        // and (199,92) must match the picture.
        for (const QPoint by : {QPoint(30, 5), QPoint(-1, 0), QPoint(0, 1)}) {
            const QRect was = box->geometry();
            box->move(box->pos() + by);
            const QImage moved = screen();
            showsBox(moved, box->geometry());
            for (const QRect &r : QRegion(was) - box->geometry())
                for (const QPoint at : {r.topLeft(), r.bottomRight()})
                    QCOMPARE(QColor(moved.pixel(at)).rgb(), QColor(scaled.pixel(at)).rgb());
        }
    }

    void hookReportsPressesAndOpensOnRelease()
    {
        QWidget row;
        row.resize(270, 25);
        auto *check = new QCheckBox(QStringLiteral("收件人姓名"), &row);
        check->setGeometry(2, 2, 150, 21);
        QMenu menu;
        menu.addAction(QStringLiteral("删除"));
        // The hook attaches to a control that already exists. The left click still ticks the box,
        // so the hook reports the press and still lets the control handle it.
        TMouseHook *hook = TMouseHook::on(check);
        hook->PopupMenu = &menu;
        int opened = 0;
        hook->OnPopup = [&] { ++opened; };
        QList<Qt::MouseButton> presses;
        connect(hook, &TMouseHook::MouseDown, [&](QWidget *w, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
            QCOMPARE(w, check);
            presses << b;
        });
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(check->isChecked());
        QTest::mousePress(check, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(!menu.isVisible());
        QTest::mouseRelease(check, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        QTRY_VERIFY(menu.isVisible());
        QCOMPARE(opened, 1);
        // Both presses reach MouseDown, each reporting the check box as its widget.
        QCOMPARE(presses, (QList<Qt::MouseButton>{Qt::LeftButton, Qt::RightButton}));
        menu.hide();
        // The picture control takes a hook like any other control.
        TImage image;
        // Fitted with a hook, the picture control still emits its own MouseUp once for a right
        // click, and the hook's menu opens as well.
        TMouseHook::on(&image)->PopupMenu = &menu;
        QSignalSpy up(&image, &TImage::MouseUp);
        image.resize(100, 100);
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        QTest::mouseClick(&image, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(up.count(), 1);
        QTRY_VERIFY(menu.isVisible());
        menu.hide();
    }

    void optionsAllowNone()
    {
        QWidget row;
        auto *send = new TRadioButton(QStringLiteral("发件"), &row);
        auto *tick = new TRadioButton(QStringLiteral("勾选"), &row);
        send->setGeometry(160, 2, 50, 21);
        tick->setGeometry(200, 2, 50, 21);
        // Only these two form a group. The button created next on the same parent is in none,
        // which the check after other->setChecked confirms.
        TRadioButton::group({send, tick});
        // A second pair on the same parent is a group of its own.
        auto *other = new TRadioButton(QStringLiteral("发件"), &row);
        other->setGeometry(0, 30, 50, 21);
        row.resize(270, 60);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // Neither button of a new group starts checked.
        QVERIFY(!send->isChecked() && !tick->isChecked());
        QTest::mouseClick(send, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
        QVERIFY(send->isChecked());
        QTest::mouseClick(send, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
        QVERIFY(send->isChecked());   // a click never clears
        tick->setChecked(true);
        // Checking one button of the pair unchecks the other.
        QVERIFY(tick->isChecked() && !send->isChecked());
        other->setChecked(true);
        QVERIFY(tick->isChecked());
        tick->setChecked(false);      // code may clear: none selected
        QVERIFY(!send->isChecked() && !tick->isChecked());
    }
};

QTEST_MAIN(TestDesignControls)
#include "test_designcontrols.moc"
