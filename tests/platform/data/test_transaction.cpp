#include "platform/data/EDatabaseError.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TransactionGuard.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <stdexcept>
#include <thread>

// The transaction guard on a real encrypted file: what each policy keeps
// after a failing row, on its own and inside a transaction of the caller's.
class TestTransaction : public QObject
{
    Q_OBJECT

    TempWorkDir *m_dir = nullptr;
    TFDConnection *m_conn = nullptr;

    qlonglong rows() const
    {
        return TestDatabase::scalar(*m_conn, QStringLiteral("select count(*) from t")).toLongLong();
    }

    // Rows 1..5 through the guard; row 'failAt' breaks the unique key
    // after its first insert, so a row taken back only in part would show.
    void fiveRows(TransactionGuard &tx, int failAt)
    {
        for (int i = 1; i <= 5; ++i)
            tx.row([&] {
                m_conn->ExecSQL(QStringLiteral("insert into t(k) values(:1)"), {i * 10});
                m_conn->ExecSQL(QStringLiteral("insert into t(k) values(:1)"), {i == failAt ? 10 : i * 10 + 1});
            });
        tx.commit();
    }

    // Rows 1..5 of one insert each; row 'failAt' breaks the unique key.
    void fiveOneStatementRows(TransactionGuard &tx, int failAt)
    {
        for (int i = 1; i <= 5; ++i)
            tx.row([&] { m_conn->ExecSQL(QStringLiteral("insert into t(k) values(:1)"), {i == failAt ? 10 : i * 10}); },
                   TransactionGuard::OneStatement);
        tx.commit();
    }

private slots:
    void init()
    {
        m_dir = new TempWorkDir;
        m_conn = new TFDConnection;
        TestDatabase::use(*m_conn, QStringLiteral("t.db"), QStringLiteral("k"));
        m_conn->ExecSQL(QStringLiteral("create table t(k integer unique)"));
    }
    void cleanup()
    {
        delete m_conn;
        delete m_dir;
    }

    void policies_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<int>("stored");   // rows stored in the end
        QTest::addColumn<bool>("oneStatement");
        QTest::newRow("all or nothing, no failure") << false << false << 0 << 10 << false;
        QTest::newRow("all or nothing, third row fails") << false << false << 3 << 0 << false;
        QTest::newRow("keep rows before, no failure") << true << false << 0 << 10 << false;
        QTest::newRow("keep rows before, third row fails") << true << false << 3 << 4 << false;
        QTest::newRow("keep rows before, first row fails") << true << false << 1 << 0 << false;
        QTest::newRow("joined, all or nothing, third row fails") << false << true << 3 << 1 << false;
        QTest::newRow("joined, keep rows before, third row fails") << true << true << 3 << 5 << false;
        QTest::newRow("one-statement rows, keep rows before, third fails") << true << false << 3 << 2 << true;
        QTest::newRow("one-statement rows, all or nothing, third fails") << false << false << 3 << 0 << true;
        QTest::newRow("one-statement rows, joined, keep rows before, third fails") << true << true << 3 << 3 << true;
    }
    void policies()
    {
        QFETCH(bool, keep);
        QFETCH(bool, joined);
        QFETCH(int, failAt);
        QFETCH(int, stored);
        QFETCH(bool, oneStatement);
        // A joined guard works inside the caller's transaction, which
        // already holds one row and is committed by the caller.
        if (joined) {
            m_conn->StartTransaction();
            m_conn->ExecSQL(QStringLiteral("insert into t(k) values(1000)"));
        }
        try {
            TransactionGuard tx(m_conn, keep ? TransactionGuard::KeepRowsBefore : TransactionGuard::AllOrNothing);
            QCOMPARE(tx.own(), !joined);
            if (oneStatement)
                fiveOneStatementRows(tx, failAt);
            else
                fiveRows(tx, failAt);
            QCOMPARE(failAt, 0);
        } catch (const EDatabaseError &) {
            QVERIFY(failAt != 0);
        }
        QCOMPARE(m_conn->InTransaction(), joined);
        if (joined)
            m_conn->Commit();
        QCOMPARE(rows(), qlonglong(stored));
    }

    // An error that is no database error (a value the work could not make)
    // takes back an all-or-nothing change just the same.
    void anyErrorTakesTheChangeBack()
    {
        try {
            TransactionGuard tx(m_conn);
            m_conn->ExecSQL(QStringLiteral("insert into t(k) values(1)"));
            throw std::runtime_error("no value");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!m_conn->InTransaction());
        QCOMPARE(rows(), 0);
    }

    // The guard holds the connection's lock: another thread's statement
    // waits until the change is over and never sees half of it.
    void anotherThreadWaitsForTheChange()
    {
        qlonglong seen = -1;
        std::thread reader;
        {
            TransactionGuard tx(m_conn);
            m_conn->ExecSQL(QStringLiteral("insert into t(k) values(1)"));
            reader = std::thread([&] { seen = rows(); });
            QTest::qWait(50);
            m_conn->ExecSQL(QStringLiteral("insert into t(k) values(2)"));
            tx.commit();
        }
        reader.join();
        QCOMPARE(seen, 2);
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "test_transaction.moc"
