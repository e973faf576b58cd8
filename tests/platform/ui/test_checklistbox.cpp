#include "platform/ui/TCheckListBox.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QtTest>

// A check list box filled by names alone: every line shows an unticked box,
// which the user's click on it ticks and a second click unticks again, and
// a click on the name selects the line without ticking it.
class TestCheckListBox : public QObject
{
    Q_OBJECT

    // Where the style draws the box of the line.
    static QPoint boxCentre(TCheckListBox &list, int row)
    {
        QStyleOptionViewItem option;
        option.initFrom(list.viewport());
        option.rect = list.visualItemRect(list.item(row));
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = list.item(row)->text();
        return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
    }

    // The line as the view draws it, beside the same line with its box set
    // as an unticked box is set by hand.
    static bool drawnLikeUnticked(TCheckListBox &list, int row)
    {
        const QRect r = list.visualItemRect(list.item(row));
        const QImage drawn = list.viewport()->grab(r).toImage();
        TCheckListBox other;
        other.resize(list.size());
        other.addItem(list.item(row)->text());
        other.item(0)->setCheckState(Qt::Unchecked);
        other.show();
        QTest::qWait(10);
        return drawn == other.viewport()->grab(other.visualItemRect(other.item(0))).toImage();
    }

private slots:
    void linesCarryBoxesTheUserTicks()
    {
        TCheckListBox list;
        list.resize(160, 300);
        list.addItems({QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(drawnLikeUnticked(list, 1));
        QCOMPARE(list.item(1)->checkState(), Qt::Unchecked);

        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, boxCentre(list, 1));
        QCOMPARE(list.item(1)->checkState(), Qt::Checked);
        QCOMPARE(list.item(0)->checkState(), Qt::Unchecked);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, boxCentre(list, 1));
        QCOMPARE(list.item(1)->checkState(), Qt::Unchecked);

        const QRect line = list.visualItemRect(list.item(2));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(line.right() - 10, line.center().y()));
        QCOMPARE(list.currentRow(), 2);
        QCOMPARE(list.item(2)->checkState(), Qt::Unchecked);
    }
};

QTEST_MAIN(TestCheckListBox)
#include "test_checklistbox.moc"
