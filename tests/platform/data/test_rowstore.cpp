#include "platform/data/TRowStore.h"

#include <QtTest>

// The row store keeps its cells in blocks of growing size; whatever the
// size of the result and the hint it was given, every value reads back as
// it was put in, also after rows were inserted and removed in the middle.
class TestRowStore : public QObject
{
    Q_OBJECT

    // The value a test puts at (row, column): integers, texts of every
    // length up to past a byte block, reals and NULLs mixed.
    static QVariant valueAt(int row, int column)
    {
        switch ((row + column) % 5) {
        case 0:
            return QVariant(qlonglong(row) * 1000 + column);
        case 1:
            return QVariant(QStringLiteral("行%1列%2").arg(row).arg(column));
        case 2:
            return QVariant(row + column / 10.0);
        case 3:
            return QVariant();
        default:
            return QVariant(QString(row % 97, QLatin1Char('x')) + QString::number(row));
        }
    }

    static void fill(TRowStore &store, int first, int rows)
    {
        for (int r = first; r < first + rows; ++r) {
            store.appendEmptyRow();
            for (int c = 0; c < store.columnCount(); ++c)
                store.setValue(store.rowCount() - 1, c, valueAt(r, c));
        }
    }

    // The row of the store holds what valueAt gave for 'origin'.
    static bool rowIs(const TRowStore &store, int row, int origin)
    {
        for (int c = 0; c < store.columnCount(); ++c)
            if (store.value(row, c) != valueAt(origin, c))
                return false;
        return true;
    }

private slots:
    void valuesReadBackAcrossBlocks_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("hint");
        QTest::newRow("one value") << 1 << 1 << 0;
        QTest::newRow("small blocks only") << 3 << 5000 << 0;
        QTest::newRow("past the small blocks") << 15 << 9000 << 0;
        QTest::newRow("hinted first piece") << 14 << 6000 << 100;
        QTest::newRow("hint larger than a block") << 2 << 70000 << 70000;
        QTest::newRow("hint on an odd size") << 7 << 1000 << 333;
    }

    void valuesReadBackAcrossBlocks()
    {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, hint);
        TRowStore store;
        store.reset(columns);
        store.reserveRows(hint);
        fill(store, 0, rows);
        QCOMPARE(store.rowCount(), rows);
        for (int r = 0; r < rows; ++r)
            QVERIFY2(rowIs(store, r, r), qPrintable(QStringLiteral("row %1").arg(r)));
        // A value longer than a byte block has its own.
        const QString longText(3 << 20, QChar(0x5F20));
        store.appendEmptyRow();
        store.setValue(rows, 0, longText);
        QCOMPARE(store.value(rows, 0).toString(), longText);
        QVERIFY(rowIs(store, rows - 1, rows - 1));
    }

    void insertAndRemoveKeepTheOtherRows()
    {
        const int columns = 9;
        TRowStore store;
        store.reset(columns);
        fill(store, 0, 8000);
        TRowStore more;
        more.reset(columns);
        more.reserveRows(1000);
        fill(more, 100000, 7000);
        store.insertRows(3000, std::move(more));
        QCOMPARE(more.rowCount(), 0);
        QCOMPARE(store.rowCount(), 15000);
        store.removeRow(0);
        store.removeRow(14998);
        for (int r = 0; r < store.rowCount(); ++r) {
            const int origin = r < 2999 ? r + 1 : r < 9999 ? 100000 + r - 2999 : r - 7000 + 1;
            QVERIFY2(rowIs(store, r, origin), qPrintable(QStringLiteral("row %1").arg(r)));
        }
    }
};

QTEST_GUILESS_MAIN(TestRowStore)
#include "test_rowstore.moc"
