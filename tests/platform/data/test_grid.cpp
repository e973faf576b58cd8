/*
 * Binds a QTableView to a TFDQuery through TDBGridLink and checks that the link's TFDGridModel
 * mirrors the query: opening, appending, editing, deleting and closing change its rows and
 * columns, query moves move the view's current index, and clicks and keys move the query back.
 * Before each test, init creates a temporary work directory, a connection to an encrypted test
 * file holding a five-row table, an idle query and a shown 500x300 view. A
 * QAbstractItemModelTester watches the model through every test unless the test deletes it, and
 * cleanup deletes the tester before the view, and the view before the query and connection.
 * CountingHeader lets one test count row-header measurements.
 */
#include "platform/ui/TDBGridLink.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDGridModel.h"
#include "platform/data/TFDQuery.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>

// A row header that counts how often it measures its sections.
class CountingHeader : public QHeaderView
{
public:
    CountingHeader() : QHeaderView(Qt::Vertical) {}
    // Mutable because the counting override below is const; the test resets it to zero just before
    // the step it measures.
    mutable int measured = 0;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        // Counts every call and then measures exactly as the base header does, so only the count
        // differs from a plain header.
        ++measured;
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    }
};

// A table view bound to a query, as the windows bind their grids, on a real
// encrypted file and a real view under the offscreen platform.
class TestGrid : public QObject
{
    Q_OBJECT

    TempWorkDir *m_dir = nullptr;
    TFDConnection *m_conn = nullptr;
    TFDQuery *m_query = nullptr;
    QTableView *m_view = nullptr;
    TDBGridLink *m_link = nullptr;
    QAbstractItemModelTester *m_tester = nullptr;

    TFDGridModel *model() const { return m_link->model(); }
    // Reads the display role as text, so numbers compare as strings, e.g. an Id of 6 as "6".
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }

private slots:
    void init()
    {
        m_dir = new TempWorkDir;
        m_conn = new TFDConnection;
        TestDatabase::use(*m_conn, QStringLiteral("g.db"), QStringLiteral("k"));
        // The two text columns have Chinese names, which the tests expect back unchanged as header
        // titles and field names.
        m_conn->ExecSQL(QStringLiteral("CREATE TABLE a1 (Id integer PRIMARY KEY AUTOINCREMENT, [收件人姓名] string(100), [收件人邮编] string(100))"));
        // Five rows: names 客户1 to 客户5 and codes 100001 to 100005, so row 4, column 2 later reads
        // "100005".
        for (int i = 1; i <= 5; ++i)
            m_conn->ExecSQL(QStringLiteral("insert into a1 ([收件人姓名], [收件人邮编]) values(:1, :2)"),
                            {QStringLiteral("客户%1").arg(i), QStringLiteral("10000%1").arg(i)});
        m_query = new TFDQuery;
        m_query->setConnection(m_conn);
        m_view = new QTableView;
        m_view->resize(500, 300);
        m_link = new TDBGridLink(m_view, m_query);
        // Attached before any opening, so every reset and insert the tests cause is checked;
        // QtTest mode turns a broken model rule into a test failure.
        m_tester = new QAbstractItemModelTester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_view->show();
        // Waits for exposure so visualRect and the mouse clicks below land on laid-out rows.
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }

    void cleanup()
    {
        delete m_tester;
        delete m_view;
        delete m_query;
        delete m_conn;
        delete m_dir;
    }

    void followsTheQuery()
    {
        QCOMPARE(model()->rowCount(), 0);
        m_query->Open(QStringLiteral("select * from a1 order by Id"));
        QCOMPARE(model()->rowCount(), 5);
        QCOMPARE(model()->columnCount(), 3);
        QCOMPARE(model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("收件人姓名"));
        QCOMPARE(cell(4, 2), QStringLiteral("100005"));

        // The appended row shows as the sixth before it is posted, and its edited value shows
        // before the post too.
        m_query->Append();
        QCOMPARE(model()->rowCount(), 6);
        m_query->Fields(1).setAsString(QStringLiteral("新客户"));
        QCOMPARE(cell(5, 1), QStringLiteral("新客户"));   // the row being edited shows its values
        m_query->Post();
        // After the post the row shows the autoincrement Id 6.
        QCOMPARE(cell(5, 0), QStringLiteral("6"));        // the Id the database gave
        QCOMPARE(m_view->currentIndex().row(), 5);

        m_query->setRecNo(2);
        m_query->Edit();
        m_query->Fields(2).setAsString(QStringLiteral("051000"));
        m_query->Post();
        // The code was set as the text 051000 but reads back as 51000: the column stores it as a
        // number.
        QCOMPARE(cell(2, 2), QStringLiteral("51000"));

        m_query->setRecNo(0);
        // Deleting the first row shifts the rest up, so 客户2 now sits in row 0.
        m_query->Delete();
        QCOMPARE(model()->rowCount(), 5);
        QCOMPARE(cell(0, 1), QStringLiteral("客户2"));

        // Closing empties the columns as well as the rows; the one-column text then rebuilds them,
        // and Ids 5 and 6 are the two rows over 4 left after the delete.
        m_query->Close();
        QCOMPARE(model()->rowCount(), 0);
        QCOMPARE(model()->columnCount(), 0);
        m_query->Open(QStringLiteral("select [收件人姓名] from a1 where Id > 4"));
        QCOMPARE(model()->rowCount(), 2);
        QCOMPARE(model()->columnCount(), 1);
    }

    // A list refreshed (closed and opened again) and drawn: the row header,
    // measured section by section, is measured once.
    void aRefreshMeasuresTheRowHeaderOnce()
    {
        auto *header = new CountingHeader;
        m_view->setVerticalHeader(header);
        header->show();
        m_query->Open(QStringLiteral("select * from a1"));
        m_view->repaint();
        // Reset after the first paint, so only the measuring done for the refresh is counted.
        header->measured = 0;
        m_query->Close();
        m_query->Open();
        m_view->repaint();
        // Five rows allow at most five measurements; the count is printed if the check fails.
        QVERIFY2(header->measured <= model()->rowCount(), qPrintable(QString::number(header->measured)));
    }

    void titlesAndWidthsLastUntilTheNextOpening()
    {
        m_query->Open(QStringLiteral("select * from a1"));
        // Width 0 hides the column in the view, 150 sets its width in pixels and a title replaces
        // the header text; the view shows all three at once.
        model()->setColumnWidth(0, 0);
        model()->setColumnWidth(1, 150);
        model()->setColumnTitle(2, QStringLiteral("邮编"));
        QVERIFY(m_view->isColumnHidden(0));
        QCOMPARE(m_view->columnWidth(1), 150);
        QCOMPARE(model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("邮编"));

        // Reopening drops all three: the column shows again, the width goes back to the header
        // default, the title back to the field name, and the model reports -1 for a width not set.
        m_query->Close();
        m_query->Open();
        QVERIFY(!m_view->isColumnHidden(0));
        QCOMPARE(m_view->columnWidth(1), m_view->horizontalHeader()->defaultSectionSize());
        QCOMPARE(model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("收件人邮编"));
        QCOMPARE(model()->columnWidth(1), -1);
    }

    void currentRowAndSelectionAreDatasetPositions()
    {
        m_query->Open(QStringLiteral("select * from a1 order by Id"));
        // Opening puts the view on row 0, and each Next moves it down one row.
        QCOMPARE(m_view->currentIndex().row(), 0);
        m_query->Next();
        m_query->Next();
        QCOMPARE(m_view->currentIndex().row(), 2);

        // The user clicks a row: the cursor follows.
        m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Rows count from 0, so clicking row 3 makes RecNo 3 and puts the cursor on 客户4.
        const QRect r3 = m_view->visualRect(model()->index(3, 1));
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, r3.center());
        QCOMPARE(m_query->RecNo(), 3);
        QCOMPARE(m_query->FieldByName(QStringLiteral("收件人姓名")).AsString(), QStringLiteral("客户4"));
        const QRect r1 = m_view->visualRect(model()->index(1, 1));
        // Ctrl+clicks add rows 1 and 4 to the picks; SelectedRows lists them in row order, and the
        // last click also moves the cursor to row 4.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ControlModifier, r1.center());
        const QRect r4 = m_view->visualRect(model()->index(4, 1));
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ControlModifier, r4.center());
        QCOMPARE(m_link->SelectedRows(), (QList<int>{1, 3, 4}));
        QCOMPARE(m_query->RecNo(), 4);
        // A second Ctrl+click takes a row out of the picks.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ControlModifier, r3.center());
        QCOMPARE(m_link->SelectedRows(), (QList<int>{1, 4}));
    }

    void aFailedMoveShowsTheErrorAndStays()
    {
        // Collects the error messages the grid would show, so the test can count them.
        ScriptedDialogs dialogs;
        m_query->Open(QStringLiteral("select [收件人姓名] from a1 order by Id"));   // no Id: cannot be posted
        m_query->Edit();
        m_query->Fields(0).setAsString(QStringLiteral("改"));
        const QRect r2 = m_view->visualRect(model()->index(2, 0));
        // The click moves off a row whose edit cannot be posted: one error is shown, the query
        // stays on row 0, and QTRY lets the view return to row 0 once the click's events have been
        // handled.
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, r2.center());
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(m_query->RecNo(), 0);
        QTRY_COMPARE(m_view->currentIndex().row(), 0);
    }

    void refreshesARowThatChanged()
    {
        m_query->Open(QStringLiteral("select * from a1 order by Id"));
        // Records every dataChanged range, so the lambda can look for one that covers a whole row.
        QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
        // True when a change covered every column of the row.
        auto refreshed = [&](int row) {
            for (const QList<QVariant> &args : changed) {
                const QModelIndex tl = args.at(0).toModelIndex(), br = args.at(1).toModelIndex();
                // A whole row means a range from column 0 to the last column that includes the
                // row.
                if (tl.row() <= row && row <= br.row() && tl.column() == 0 && br.column() == model()->columnCount() - 1)
                    return true;
            }
            return false;
        };
        m_query->setRecNo(2);
        m_query->Edit();
        m_query->Fields(1).setAsString(QStringLiteral("改名"));
        m_query->Post();
        QVERIFY(refreshed(2));
        // Only the posted row is reported, not its neighbour.
        QVERIFY(!refreshed(1));
        QCOMPARE(cell(2, 1), QStringLiteral("改名"));

        // The database's own values of a new row (its Id) come in too.
        changed.clear();
        m_query->Append();
        m_query->Fields(1).setAsString(QStringLiteral("新客户"));
        m_query->Post();
        QVERIFY(refreshed(5));
        QCOMPARE(cell(5, 0), QStringLiteral("6"));

        // Controls switched on again: every row.
        changed.clear();
        // Switching controls back on reports a whole-row change covering every row.
        m_query->DisableControls();
        m_query->EnableControls();
        for (int r = 0; r < model()->rowCount(); ++r)
            QVERIFY(refreshed(r));
    }

    void deleteMovesTheGridWithTheCursor()
    {
        m_query->Open(QStringLiteral("select * from a1 order by Id"));
        // Deleting row 3 (客户4) keeps the view on row 3, now 客户5; deleting that last row moves both
        // the view and the cursor up to the new last row, 2 (客户3).
        m_query->setRecNo(3);
        m_query->Delete();
        QCOMPARE(m_view->currentIndex().row(), 3);
        QCOMPARE(cell(3, 1), QStringLiteral("客户5"));
        m_query->Delete();
        QCOMPARE(m_view->currentIndex().row(), 2);
        QCOMPARE(m_query->FieldByName(QStringLiteral("收件人姓名")).AsString(), QStringLiteral("客户3"));
        QCOMPARE(cell(m_view->currentIndex().row(), 1), QStringLiteral("客户3"));
    }

    // A long list: the grid shows the rows the query has read and reads on
    // as the view scrolls; a jump to the end reads the rest.
    void readsRowsAsTheViewScrolls()
    {
        const int total = 3000;
        // One transaction around the 2995 inserts, Ids 6 to 3000; the later rows have only a name.
        m_conn->StartTransaction();
        for (int i = 6; i <= total; ++i)
            m_conn->ExecSQL(QStringLiteral("insert into a1 ([收件人姓名]) values(:1)"), {QStringLiteral("客户%1").arg(i)});
        m_conn->Commit();

        m_query->Open(QStringLiteral("select * from [a1] "));
        // The first opening reads fewer than all rows, yet enough to reach past the viewport's
        // bottom, so scrolling has something to read.
        const int first = model()->rowCount();
        QVERIFY(first < total);
        QVERIFY(m_view->visualRect(model()->index(first - 1, 1)).bottom() > m_view->viewport()->height());
        m_view->scrollToBottom();
        QVERIFY(model()->rowCount() > first);
        // The check expects rows in insertion order: row n-1 holds 客户n.
        QCOMPARE(cell(model()->rowCount() - 1, 1), QStringLiteral("客户%1").arg(model()->rowCount()));

        // Ctrl+End: the last row of the list, not of the rows read so far.
        m_query->Close();
        m_query->Open();
        m_view->setFocus();
        // Ctrl+End reads to the end of the source: 3000 rows, with the query and the view on row
        // 2999.
        QTest::keyClick(m_view, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(m_query->SourceEOF());
        QCOMPARE(model()->rowCount(), total);
        QCOMPARE(m_query->RecNo(), total - 1);
        QCOMPARE(m_view->currentIndex().row(), total - 1);

        // A row added with rows still unread stays the last, and current,
        // as the rest comes in. (The model tester asks for more rows at
        // every change, as no view does: it goes for this part.)
        delete m_tester;
        // Cleared so that cleanup's delete of the tester does nothing.
        m_tester = nullptr;
        m_query->Close();
        m_query->Open();
        m_query->Append();
        m_query->Fields(1).setAsString(QStringLiteral("新客户"));
        m_query->Post();
        QVERIFY(!m_query->SourceEOF());
        // The posted row is the last of the rows read; fetchMore reads more rows in ahead of it,
        // and it stays last and current.
        const int added = model()->rowCount() - 1;
        QCOMPARE(m_view->currentIndex().row(), added);
        model()->fetchMore({});
        QVERIFY(model()->rowCount() > added + 1);
        QCOMPARE(m_view->currentIndex().row(), model()->rowCount() - 1);
        QCOMPARE(m_query->RecNo(), model()->rowCount() - 1);
        m_query->Last();
        // Last reads everything: 3001 rows, the new row at 3000 and the last stored row, 客户3000,
        // just before it.
        QCOMPARE(model()->rowCount(), total + 1);
        QCOMPARE(m_view->currentIndex().row(), total);
        QCOMPARE(cell(total, 1), QStringLiteral("新客户"));
        QCOMPARE(cell(total - 1, 1), QStringLiteral("客户%1").arg(total));

        // Reading on fails (the table went): the error shows, the rows stay.
        ScriptedDialogs dialogs;
        m_query->Close();
        m_query->Open();
        const int read = model()->rowCount();
        // Dropped while rows are still unread, so the next read fails.
        m_conn->ExecSQL(QStringLiteral("drop table a1"));
        m_view->scrollToBottom();
        QTRY_COMPARE(dialogs.messages().size(), 1);
        QCOMPARE(model()->rowCount(), read);
        // After the failed read the model offers no further reading.
        QVERIFY(!model()->canFetchMore({}));
    }

    void closingTheConnectionEmptiesTheGrid()
    {
        m_query->Open(QStringLiteral("select * from a1"));
        QCOMPARE(m_view->model()->rowCount(), 5);
        // Closing the connection closes the query and empties the rows and the header.
        m_conn->Close();
        QVERIFY(!m_query->Active());
        QCOMPARE(m_view->model()->rowCount(), 0);
        QCOMPARE(m_view->horizontalHeader()->count(), 0);
        // Params replaced, as a login does: closed as well.
        m_query->Open();
        QCOMPARE(m_view->model()->rowCount(), 5);
        // Clearing the params closes the query as well; reopening first brings the five rows back.
        m_conn->Params.Clear();
        QCOMPARE(m_view->model()->rowCount(), 0);
    }
};

// QTEST_MAIN runs the tests with a full application object, which the widgets need.
QTEST_MAIN(TestGrid)
#include "test_grid.moc"
