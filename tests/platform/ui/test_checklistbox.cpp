#include "platform/ui/TCheckListBox.h"

#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QtTest>

// A check list box filled with names: every line shows an unticked box,
// which the user's click on it ticks and a second click unticks; a click on
// the name makes the line current without ticking it; filling the list
// anew unticks every box and leaves no line current.
class TestCheckListBox : public QObject
{
    Q_OBJECT

    // Where the style draws the box of the line.
    static QPoint boxCentre(TCheckListBox &list, int row)
    {
        QStyleOptionViewItem option;
        option.initFrom(list.viewport());
        option.rect = list.itemRect(row);
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = list.itemText(row);
        return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
    }

    // The line as drawn, beside a plain list's line with an unticked box.
    static bool drawnLikeUnticked(TCheckListBox &list, int row)
    {
        const QImage drawn = list.viewport()->grab(list.itemRect(row)).toImage();
        QListWidget plain;
        plain.resize(list.size());
        plain.addItem(list.itemText(row));
        plain.item(0)->setCheckState(Qt::Unchecked);
        plain.show();
        if (!QTest::qWaitForWindowExposed(&plain))
            return false;
        return drawn == plain.viewport()->grab(plain.visualItemRect(plain.item(0))).toImage();
    }

private slots:
    void linesCarryBoxesTheUserTicks()
    {
        TCheckListBox list;
        list.resize(160, 300);
        list.setItems({QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(drawnLikeUnticked(list, 1));

        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, boxCentre(list, 1));
        QCOMPARE(list.checkState(1), Qt::Checked);
        QCOMPARE(list.checkState(0), Qt::Unchecked);
        QVERIFY(!drawnLikeUnticked(list, 1));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, boxCentre(list, 1));
        QCOMPARE(list.checkState(1), Qt::Unchecked);

        QSignalSpy clicked(&list, &QAbstractItemView::clicked);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.itemRect(2).center());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(list.currentText(), QStringLiteral("王五"));
        QCOMPARE(list.checkState(2), Qt::Unchecked);

        list.setCheckState(0, Qt::Checked);
        list.setItems({QStringLiteral("赵六"), QStringLiteral("张三")});
        QCOMPARE(list.items(), (QStringList{QStringLiteral("赵六"), QStringLiteral("张三")}));
        QCOMPARE(list.currentRow(), -1);
        QCOMPARE(list.currentText(), QString());
        QCOMPARE(list.checkState(0), Qt::Unchecked);
    }

    // A shown list filled anew draws its new lines at the very next paint,
    // not one turn of the event loop later (an empty list drawn between);
    // a hidden list filled anew draws its lines once it is shown.
    void refillDrawnAtNextPaint()
    {
        QWidget window;
        window.resize(200, 300);
        TCheckListBox list(&window);
        list.resize(160, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList names;
        for (int i = 0; i < 200; ++i)
            names << QStringLiteral("联系人%1").arg(i);

        // What the next paint draws, taken before the event loop turns
        // again, when it is what the list draws once all pending work ran.
        auto drawnNext = [&list] {
            const QImage next = list.viewport()->grab().toImage();
            QTest::qWait(20);
            return next == list.viewport()->grab().toImage() ? next : QImage();
        };
        const QImage empty = drawnNext();
        list.setItems(names.mid(0, 100));
        const QImage first = drawnNext();
        QVERIFY(!first.isNull() && first != empty);
        list.setItems(names.mid(100));
        const QImage second = drawnNext();
        QVERIFY(!second.isNull() && second != first);

        list.hide();
        list.setItems(names.mid(0, 100));
        list.show();
        QCOMPARE(drawnNext(), first);
    }
};

QTEST_MAIN(TestCheckListBox)
#include "test_checklistbox.moc"
