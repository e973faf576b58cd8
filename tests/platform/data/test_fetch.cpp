#include "platform/data/EDatabaseError.h"
#include "platform/data/SqlStatement.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/data/TField.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"

#include <QRandomGenerator>
#include <QtTest>
#include <atomic>
#include <set>
#include <thread>

// Queries that read their rows on demand, on a real encrypted file: the
// rows they give are the rows a whole read gives, each once, also while the
// same connection writes into the table between two reads.
class TestFetch : public QObject
{
    Q_OBJECT

    static constexpr int kRows = 2500;   // well beyond what an open reads

    TempWorkDir *m_dir = nullptr;
    TFDConnection *m_conn = nullptr;

    QVariant scalar(const QString &sql) { return TestDatabase::scalar(*m_conn, sql); }

    // The rows of a statement read whole and straight from the engine,
    // each row its values as text.
    QList<QStringList> rawRows(const QString &sql)
    {
        std::lock_guard<std::recursive_mutex> lock(m_conn->mutex());
        SqlStatement st(m_conn->handle(), sql);
        QList<QStringList> rows;
        while (st.step()) {
            QStringList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << (st.value(c).isNull() ? QStringLiteral("<null>") : TField::textOf(st.value(c)));
            rows << row;
        }
        return rows;
    }

    // The rows of an open query as a user walks them, from the first on.
    static QList<QStringList> walk(TFDQuery &q)
    {
        QList<QStringList> rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList row;
            for (int c = 0; c < q.FieldCount(); ++c)
                row << (q.Fields(c).IsNull() ? QStringLiteral("<null>") : q.Fields(c).AsString());
            rows << row;
        }
        return rows;
    }

    static QList<qlonglong> ids(TFDQuery &q)
    {
        QList<qlonglong> out;
        const int idc = q.fieldIndex(QStringLiteral("Id"));
        for (q.First(); !q.Eof(); q.Next())
            out << q.Fields(idc).AsInteger();
        return out;
    }

    static QList<qlonglong> range(qlonglong from, qlonglong to)
    {
        QList<qlonglong> out;
        for (qlonglong i = from; i <= to; ++i)
            out << i;
        return out;
    }

    void fill(const QString &table, int rows)
    {
        m_conn->StartTransaction();
        for (int i = 1; i <= rows; ++i)
            m_conn->ExecSQL(QStringLiteral("insert into %1 (name, n) values(:1, :2)").arg(table),
                            {QStringLiteral("客户%1").arg(i), i % 10});
        m_conn->Commit();
    }

private slots:
    void init()
    {
        m_dir = new TempWorkDir;
        m_conn = new TFDConnection;
        TestDatabase::use(*m_conn, QStringLiteral("f.db"), QStringLiteral("k"));
        // Hundreds of single writes: not one flush to the disk each.
        m_conn->ExecSQL(QStringLiteral("PRAGMA synchronous = OFF"));
        m_conn->ExecSQL(QStringLiteral("CREATE TABLE big (Id integer PRIMARY KEY AUTOINCREMENT, name string(50), n integer)"));
        fill(QStringLiteral("big"), kRows);
    }

    void cleanup()
    {
        delete m_conn;
        delete m_dir;
    }

    void readsWhatAWholeReadGives_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("onDemand");   // 1 read on demand, 0 read whole, -1 either

        QTest::newRow("list") << "select * from [big] " << 1;
        QTest::newRow("condition") << "select * from big where name like '%7%'" << 1;
        QTest::newRow("alias, some columns") << "select b.name as 姓名, b.Id from big as b where b.n = 3" << 1;
        QTest::newRow("alias without as") << "select * from big b where b.n <> 3" << 1;
        QTest::newRow("id range") << "select * from big where Id > 100 and Id <= 2300" << 1;
        QTest::newRow("ids listed") << "select * from big where Id in (2000, 3, 1700)" << -1;
        QTest::newRow("scalar subquery") << "select * from big where n = (select max(n) from big)" << 1;
        QTest::newRow("comment, semicolon") << "select * from big -- the list\n where n = 2;" << 1;
        QTest::newRow("comment last") << "select * from big where n = 2 -- the twos" << 1;
        QTest::newRow("keywords in a text") << "select * from big where name <> 'x from y order by z' " << 1;
        QTest::newRow("sorted") << "select * from big order by name desc" << 0;
        QTest::newRow("aggregate") << "select count(*), max(name) from big" << 0;
        QTest::newRow("expression") << "select name || '!' from big" << 0;
        QTest::newRow("join") << "select a.name, b.Id from big a, big b where a.Id = b.Id and a.n = 1" << 0;
        QTest::newRow("distinct") << "select distinct n from big" << 0;
        QTest::newRow("grouped") << "select n, count(*) from big group by n" << 0;
        QTest::newRow("limited") << "select * from big where n = 1 limit 150 offset 3" << 0;
        QTest::newRow("union") << "select Id from big where n = 1 union all select Id from big where n = 2" << 0;
        QTest::newRow("view") << "select * from bigview" << 0;
        QTest::newRow("in index order") << "select * from graded where n > 5" << 0;
        QTest::newRow("without row ids") << "select * from norowid" << 0;
        QTest::newRow("a column named rowid") << "select * from named" << 1;
        QTest::newRow("zero and negative ids") << "select * from signed" << -1;
    }

    void readsWhatAWholeReadGives()
    {
        QFETCH(QString, sql);
        QFETCH(int, onDemand);
        m_conn->ExecSQL(QStringLiteral("create view bigview as select * from big where n < 5"));
        m_conn->ExecSQL(QStringLiteral("create table graded (Id integer PRIMARY KEY, name string(50), n integer)"));
        m_conn->ExecSQL(QStringLiteral("create index graded_n on graded (n)"));
        fill(QStringLiteral("graded"), 1200);
        m_conn->ExecSQL(QStringLiteral("create table norowid (k text primary key, v text) without rowid"));
        m_conn->StartTransaction();
        for (int i = 0; i < 300; ++i)
            m_conn->ExecSQL(QStringLiteral("insert into norowid values(:1, :2)"),
                            {QStringLiteral("k%1").arg(i), QStringLiteral("v%1").arg(i)});
        m_conn->Commit();
        m_conn->ExecSQL(QStringLiteral("create table named (rowid text, name string(50), n integer)"));
        m_conn->ExecSQL(QStringLiteral("insert into named select 'r' || Id, name, n from big"));
        m_conn->ExecSQL(QStringLiteral("create table signed (Id integer PRIMARY KEY, name string(50))"));
        for (int id : {-5, 0, 3})
            m_conn->ExecSQL(QStringLiteral("insert into signed values(:1, :2)"), {id, QStringLiteral("号%1").arg(id)});

        const QList<QStringList> whole = rawRows(sql);
        QVERIFY(!whole.isEmpty());
        TFDQuery q;
        q.setConnection(m_conn);
        q.Open(sql);
        if (onDemand >= 0)
            QCOMPARE(!q.SourceEOF(), onDemand == 1);
        QCOMPARE(walk(q), whole);
        QCOMPARE(q.RecordCount(), whole.size());
        QVERIFY(q.SourceEOF());
    }

    void parametersBindEveryPiece()
    {
        TFDQuery q;
        q.setConnection(m_conn);
        q.SQL.setText(QStringLiteral("select Id, name from big where n = :n and name like :pattern"));
        q.ParamByName(QStringLiteral("n")).setAsInteger(4);
        q.ParamByName(QStringLiteral("pattern")).setAsString(QStringLiteral("客户1%"));
        q.Open();
        QVERIFY(!q.SourceEOF());
        // A value changed while the query is open counts from the next opening.
        q.ParamByName(QStringLiteral("n")).setAsInteger(5);
        QCOMPARE(walk(q), rawRows(QStringLiteral("select Id, name from big where n = 4 and name like '客户1%'")));
    }

    void cursorMovesReadWhatTheyNeed()
    {
        TFDQuery q;
        q.setConnection(m_conn);
        const QString list = QStringLiteral("select * from big");
        q.Open(list);
        QVERIFY(q.FetchedCount() < kRows);
        QVERIFY(!q.IsEmpty());
        QVERIFY(q.FetchedCount() < kRows);
        QCOMPARE(q.FieldByName(QStringLiteral("Id")).AsInteger(), 1);

        // A row far on, by its number and by a value.
        q.setRecNo(1500);
        QCOMPARE(q.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("客户1501"));
        QVERIFY(q.FetchedCount() < kRows);
        q.Prior();
        QCOMPARE(q.RecNo(), 1499);
        QCOMPARE(q.FieldByName(QStringLiteral("Id")).AsInteger(), 1500);
        QCOMPARE(q.value(2200, 0).toLongLong(), 2201);
        QVERIFY(!q.value(kRows, 0).isValid());

        // The last row, a count: everything.
        q.Close();
        q.Open();
        q.Last();
        QVERIFY(q.Eof());
        QCOMPARE(q.RecNo(), kRows - 1);
        QCOMPARE(q.FieldByName(QStringLiteral("Id")).AsInteger(), kRows);
        QVERIFY(q.SourceEOF());
        q.Close();
        q.Open();
        QCOMPARE(q.RecordCount(), kRows);

        // Walking on reads on, each row once.
        q.Close();
        q.Open();
        QCOMPARE(ids(q), range(1, kRows));

        // A delete leaves the cursor on the row that followed, also when
        // that one is still to be read.
        q.Close();
        q.Open();
        const int read = q.FetchedCount();
        q.setRecNo(read - 1);
        q.Delete();
        QCOMPARE(q.RecNo(), read - 1);
        QCOMPARE(q.FieldByName(QStringLiteral("Id")).AsInteger(), read + 1);
        // The last row, appended here: the cursor goes to the new last row,
        // the table's last.
        q.Append();
        q.Fields(1).setAsString(QStringLiteral("新"));
        q.Post();
        q.Delete();
        QCOMPARE(q.FieldByName(QStringLiteral("Id")).AsInteger(), kRows);
        QVERIFY(q.SourceEOF());

        m_conn->ExecSQL(QStringLiteral("delete from big"));
        q.Close();
        q.Open();
        QVERIFY(q.IsEmpty());
        QVERIFY(q.Eof());
        QCOMPARE(q.RecNo(), -1);
    }

    void ownWritesAreNotReadAgain()
    {
        TFDQuery q;
        q.setConnection(m_conn);
        q.Open(QStringLiteral("select * from big"));
        q.Append();
        q.FieldByName(QStringLiteral("name")).setAsString(QStringLiteral("新"));
        q.Post();
        QCOMPARE(q.FieldByName(QStringLiteral("Id")).AsInteger(), kRows + 1);
        QVERIFY(!q.SourceEOF());
        // The row before the new one is the table's last, still to be read.
        q.Prior();
        QCOMPARE(q.FieldByName(QStringLiteral("Id")).AsInteger(), kRows);
        q.Last();
        // Reading on puts the rest before the new row, which stays current.
        q.FetchNext();
        QCOMPARE(q.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("新"));
        QCOMPARE(ids(q), range(1, kRows + 1));
        QCOMPARE(q.RecordCount(), kRows + 1);

        // A table that hands a freed row id out again: the new row takes
        // the id of a row deleted before it was read.
        m_conn->ExecSQL(QStringLiteral("create table plain (Id integer PRIMARY KEY, name string(50), n integer)"));
        fill(QStringLiteral("plain"), 1200);
        TFDQuery p;
        p.setConnection(m_conn);
        p.Open(QStringLiteral("select * from plain"));
        m_conn->ExecSQL(QStringLiteral("delete from plain where Id = 1200"));
        p.Append();
        p.FieldByName(QStringLiteral("name")).setAsString(QStringLiteral("新"));
        p.Post();
        QCOMPARE(p.FieldByName(QStringLiteral("Id")).AsInteger(), 1200);
        QCOMPARE(ids(p), range(1, 1200));
        p.Last();
        QCOMPARE(p.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("新"));

        // An edit that gives a row read already an id still to be read.
        TFDQuery e;
        e.setConnection(m_conn);
        e.Open(QStringLiteral("select * from plain"));
        m_conn->ExecSQL(QStringLiteral("delete from plain where Id = 1000"));
        e.Edit();
        e.FieldByName(QStringLiteral("Id")).setAsInteger(1000);
        e.Post();
        QCOMPARE(e.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("客户1"));
        QList<qlonglong> expected = range(2, 1200);
        expected.removeOne(1000);
        expected.prepend(1000);
        QCOMPARE(ids(e), expected);
    }

    void otherWritesShowWhenTheRowIsRead()
    {
        TFDQuery q;
        q.setConnection(m_conn);
        q.Open(QStringLiteral("select * from big"));
        QVERIFY(!q.SourceEOF());
        // Through the connection, and through another query on the table.
        m_conn->ExecSQL(QStringLiteral("update big set name = '改' where Id = 2000"));
        m_conn->ExecSQL(QStringLiteral("delete from big where Id = 1500"));
        m_conn->ExecSQL(QStringLiteral("insert into big (name) values ('别处')"));
        TFDQuery other;
        other.setConnection(m_conn);
        other.Open(QStringLiteral("select * from big"));
        other.Append();
        other.Fields(1).setAsString(QStringLiteral("另一个"));
        other.Post();

        // The rows the table held at the opening, as they are now; rows
        // added since belong to the next opening.
        QList<qlonglong> expected = range(1, kRows);
        expected.removeOne(1500);
        QCOMPARE(ids(q), expected);
        q.setRecNo(1998);
        QCOMPARE(q.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("改"));
        q.Close();
        q.Open();
        QCOMPARE(q.RecordCount(), kRows + 1);
    }

    // Random mixes of reads, own writes and writes through the connection,
    // with rows still to be read all along. Whatever the order: no row
    // twice, every row of the opening that still exists, every row appended
    // through the query (after the others, in their order), no row that
    // others added after the opening.
    void eachRowOnceWhateverTheOrder()
    {
        QRandomGenerator rng(20261212);
        for (int round = 0; round < 25; ++round) {
            TFDQuery q;
            q.setConnection(m_conn);
            q.Open(QStringLiteral("select * from big"));
            const qlonglong topAtOpen = scalar(QStringLiteral("select max(Id) from big")).toLongLong();
            QList<qlonglong> appended;
            std::set<qlonglong> deletedHere;
            for (int op = 0; op < 40; ++op) {
                const qlonglong top = scalar(QStringLiteral("select max(Id) from big")).toLongLong();
                const qlonglong someId = 1 + qlonglong(rng.bounded(quint32(top)));
                switch (rng.bounded(9)) {
                case 0:
                    for (int k = int(rng.bounded(300)); k > 0 && !q.Eof(); --k)
                        q.Next();
                    break;
                case 1:
                    q.Append();
                    q.Fields(1).setAsString(QStringLiteral("追加%1").arg(round));
                    q.Post();
                    appended << q.Fields(0).AsInteger();
                    break;
                case 2:
                    if (q.RecNo() >= 0) {
                        q.Edit();
                        q.Fields(1).setAsString(QStringLiteral("改%1").arg(op));
                        q.Post();
                    }
                    break;
                case 3:
                    if (q.RecNo() >= 0) {
                        const qlonglong id = q.Fields(0).AsInteger();
                        q.Delete();
                        deletedHere.insert(id);
                        appended.removeOne(id);
                    }
                    break;
                case 4:
                    m_conn->ExecSQL(QStringLiteral("update big set name = '别处改' where Id = :1"), {someId});
                    break;
                case 5:
                    m_conn->ExecSQL(QStringLiteral("delete from big where Id = :1"), {someId});
                    break;
                case 6:
                    m_conn->ExecSQL(QStringLiteral("insert into big (name, n) values ('别处加', 1)"));
                    break;
                case 7:
                    q.FetchNext();
                    break;
                case 8:
                    q.setRecNo(int(rng.bounded(quint32(q.FetchedCount() + 500))));
                    break;
                }
            }
            const QList<qlonglong> seen = ids(q);
            const std::set<qlonglong> unique(seen.begin(), seen.end());
            QCOMPARE(int(unique.size()), int(seen.size()));
            QCOMPARE(seen.mid(seen.size() - appended.size()), appended);
            QList<qlonglong> older = seen.mid(0, seen.size() - appended.size());
            QVERIFY(std::is_sorted(older.begin(), older.end()));
            for (qlonglong id : older)
                QVERIFY(id <= topAtOpen);
            // Every row of the table now that was there at the opening.
            TFDQuery now;
            now.setConnection(m_conn);
            now.SQL.setText(QStringLiteral("select Id from big where Id <= :top"));
            now.ParamByName(QStringLiteral("top")).setAsInteger(topAtOpen);
            now.Open();
            for (now.First(); !now.Eof(); now.Next())
                QVERIFY2(unique.count(now.Fields(0).AsInteger()), qPrintable(QString::number(now.Fields(0).AsInteger())));
            for (qlonglong id : deletedHere)
                QVERIFY(!unique.count(id));
            QCOMPARE(q.RecordCount(), seen.size());
        }
    }

    void tableChangesWhileRowsAreUnread()
    {
        TFDQuery q;
        q.setConnection(m_conn);
        q.Open(QStringLiteral("select * from big"));
        const int fields = q.FieldCount();
        // The designer adds a column to a list the main window shows.
        m_conn->ExecSQL(QStringLiteral("alter table big add column extra string(10) default 'x'"));
        QCOMPARE(ids(q), range(1, kRows));
        QCOMPARE(q.FieldCount(), fields);

        // A table that goes: the rows read stay, reading on fails.
        q.Close();
        q.Open();
        const int read = q.FetchedCount();
        m_conn->ExecSQL(QStringLiteral("drop table big"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Last());
        QCOMPARE(q.RecordCount(), read);
        QVERIFY(q.Active());

        // Closing the connection with rows unread closes the query.
        m_conn->ExecSQL(QStringLiteral("CREATE TABLE big (Id integer PRIMARY KEY AUTOINCREMENT, name string(50), n integer)"));
        fill(QStringLiteral("big"), kRows);
        q.Close();
        q.Open();
        QVERIFY(!q.SourceEOF());
        m_conn->Close();
        QVERIFY(!q.Active());
        q.Open();
        QCOMPARE(q.RecordCount(), kRows);
    }

    // The tree fill reads on the connection from its own thread while the
    // interface thread's queries read on demand and post.
    void readsBesideAnotherThread()
    {
        std::atomic<bool> stop{false};
        std::atomic<int> wrong{0};
        std::thread reader([&] {
            while (!stop) {
                std::lock_guard<std::recursive_mutex> lock(m_conn->mutex());
                SqlStatement st(m_conn->handle(), QStringLiteral("select Id from big where n = 1 and Id <= 100"));
                int rows = 0;
                while (st.step())
                    ++rows;
                if (rows != 10)
                    ++wrong;
            }
        });
        for (int i = 0; i < 20; ++i) {
            TFDQuery q;
            q.setConnection(m_conn);
            q.Open(QStringLiteral("select * from big"));
            q.setRecNo(1200 + i);
            q.Edit();
            q.Fields(1).setAsString(QStringLiteral("并行%1").arg(i));
            q.Post();
            q.Append();
            q.Fields(2).setAsInteger(7);
            q.Post();
            QCOMPARE(q.RecordCount(), kRows + i + 1);
        }
        stop = true;
        reader.join();
        QCOMPARE(wrong.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFetch)
#include "test_fetch.moc"
