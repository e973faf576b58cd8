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
};

QTEST_MAIN(TestCheckListBox)
#include "test_checklistbox.moc"
