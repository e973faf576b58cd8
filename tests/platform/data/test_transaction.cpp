#include "platform/data/EDatabaseError.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TransactionGuard.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <functional>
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

    // A row whose error makes the database take back the whole transaction
    // (a full disk; a trigger that rolls back): whatever the policy, the
    // guard says that nothing of the change was kept, from the row and from
    // commit(), runs no further row, and nothing is stored. (A row that only
    // breaks a constraint keeps the rows before it: see policies.)
    void wholeTransactionTakenBack_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("oneStatement");
        QTest::addColumn<bool>("joined");
        QTest::newRow("full disk") << "full" << true << false;
        QTest::newRow("full disk, rows of statements") << "full" << false << false;
        QTest::newRow("full disk, joined") << "full" << true << true;
        QTest::newRow("rollback trigger") << "trigger" << false << false;
    }

    void wholeTransactionTakenBack()
    {
        QFETCH(QString, cause);
        QFETCH(bool, oneStatement);
        QFETCH(bool, joined);
        const QString gone = QStringLiteral("数据库撤销了整个操作，这次操作的数据都没有保存。");
        m_conn->ExecSQL(QStringLiteral("create table big(k integer, b blob)"));
        if (cause == QLatin1String("trigger")) {
            m_conn->ExecSQL(QStringLiteral("create trigger stop before insert on big when new.k = 3 "
                                           "begin select raise(rollback, '第三行停下'); end"));
        } else {
            const qlonglong pages = TestDatabase::scalar(*m_conn, QStringLiteral("pragma page_count")).toLongLong();
            m_conn->ExecSQL(QStringLiteral("pragma max_page_count = %1").arg(pages + 20));
        }
        if (joined) {
            m_conn->StartTransaction();
            m_conn->ExecSQL(QStringLiteral("insert into t(k) values(1000)"));
        }
        const auto row = [&](int i) {
            m_conn->ExecSQL(QStringLiteral("insert into t(k) values(:1)"), {i});
            m_conn->ExecSQL(QStringLiteral("insert into big values(:1, randomblob(3000))"), {i});
        };
        const auto kind = oneStatement ? TransactionGuard::OneStatement : TransactionGuard::Statements;
        const auto message = [](const std::function<void()> &work) {
            try {
                work();
            } catch (const EDatabaseError &e) {
                return e.message();
            }
            return QString();
        };
        {
            TransactionGuard tx(m_conn, TransactionGuard::KeepRowsBefore);
            int done = 0;
            const QString error = message([&] {
                for (int i = 1; i <= 100; ++i, ++done)
                    tx.row([&] { row(i); }, kind);
            });
            QVERIFY2(done >= 2, qPrintable(QString::number(done) + error));
            QVERIFY2(error.startsWith(gone), qPrintable(error));
            QVERIFY2(error.contains(cause == QLatin1String("full") ? QStringLiteral("full") : QStringLiteral("第三行停下")),
                     qPrintable(error));
            QVERIFY(message([&] { tx.row([&] { row(200); }, kind); }).startsWith(gone));
            QVERIFY(message([&] { tx.commit(); }).startsWith(gone));
        }
        QVERIFY(!m_conn->InTransaction());
        QCOMPARE(rows(), 0);
        QCOMPARE(TestDatabase::scalar(*m_conn, QStringLiteral("select count(*) from big")).toInt(), 0);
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
