#include "platform/data/EDatabaseError.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"

#include <QtTest>

// Queries over a real encrypted file: reading a result, editing rows and
// what a post writes.
class TestQuery : public QObject
{
    Q_OBJECT

    TempWorkDir *m_dir = nullptr;
    TFDConnection *m_conn = nullptr;

    QVariant scalar(const QString &sql) { return TestDatabase::scalar(*m_conn, sql); }

private slots:
    void init()
    {
        m_dir = new TempWorkDir;
        m_conn = new TFDConnection;
        TestDatabase::use(*m_conn, QStringLiteral("q.db"), QStringLiteral("k"));
        m_conn->ExecSQL(QStringLiteral(
            "CREATE TABLE t (Id integer PRIMARY KEY AUTOINCREMENT, name string(50), code string(7), "
            "note string(20) DEFAULT '默认', pic BLOB, logtime timestamp DEFAULT (datetime('now','localtime')))"));
        m_conn->ExecSQL(QStringLiteral("insert into t (name, code, note, pic) values(:1, :2, :3, :4)"),
                        {QStringLiteral("张三"), QStringLiteral("051000"), QVariant(), QByteArray("\x00\xFF", 2)});
        m_conn->ExecSQL(QStringLiteral("insert into t (name, code) values(:1, :2)"),
                        {QStringLiteral("张三"), QStringLiteral("12.50")});
        m_conn->ExecSQL(QStringLiteral("insert into t (name, code) values(:1, :2)"),
                        {QStringLiteral("李四"), QStringLiteral("010-1234")});
    }

    void cleanup()
    {
        delete m_conn;
        delete m_dir;
    }

    void readsFieldsAndParameters()
    {
        TFDQuery q;
        q.setConnection(m_conn);
        q.SQL.Add(QStringLiteral("select Id, name as 姓名, code, note, pic, LOGTIME"));
        q.SQL.Add(QStringLiteral("from t where name = :who or Id = :2 order by Id"));
        QCOMPARE(q.Params().Count(), 2);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Open());   // no values yet
        q.ParamByName(QStringLiteral("WHO")).setAsString(QStringLiteral("张三"));
        q.Params()[1].setAsInteger(3);
        q.Open();
        // A plain column takes its name from the table, an aliased one its alias.
        QCOMPARE(q.fieldNames(), (QStringList{"Id", "姓名", "code", "note", "pic", "logtime"}));
        QCOMPARE(q.RecordCount(), 3);
        QCOMPARE(q.FieldByName(QStringLiteral("姓名")).AsString(), QStringLiteral("张三"));
        QCOMPARE(q.FieldByName(QStringLiteral("CODE")).AsInteger(), 51000);   // numeric affinity
        QVERIFY(q.Fields(3).IsNull());
        QCOMPARE(q.Fields(3).AsString(), QString());
        QCOMPARE(q.Fields(4).AsBytes(), QByteArray("\x00\xFF", 2));
        QVERIFY(!q.Fields(5).IsNull());
        q.Next();
        QCOMPARE(q.Fields(2).AsFloat(), 12.5);
        QCOMPARE(q.Fields(2).AsString(), QStringLiteral("12.5"));
        q.Next();
        QCOMPARE(q.Fields(2).AsString(), QStringLiteral("010-1234"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Fields(2).AsInteger());
        QVERIFY(!q.Eof());
        q.Next();
        QVERIFY(q.Eof());
        QCOMPARE(q.RecNo(), 2);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.FieldByName(QStringLiteral("nosuch")));

        // Empty text and an empty blob are values, not NULL.
        TFDQuery e;
        e.setConnection(m_conn);
        e.Open(QStringLiteral("select '', x'', null"));
        QVERIFY(!e.Fields(0).IsNull());
        QVERIFY(!e.Fields(1).IsNull());
        QVERIFY(e.Fields(2).IsNull());

        // A new text closes the query and drops the values.
        q.SQL.setText(QStringLiteral("select * from t where Id = :id"));
        QVERIFY(!q.Active());
        QVERIFY(!q.ParamByName(QStringLiteral("id")).Assigned());
    }

    void postWritesOnlyTheColumnsSet()
    {
        TFDQuery q;
        q.setConnection(m_conn);
        q.Open(QStringLiteral("select * from t order by Id"));
        q.Append();
        q.FieldByName(QStringLiteral("name")).setAsString(QStringLiteral("王五"));
        q.Fields(2).setAsString(QStringLiteral("100000"));
        QCOMPARE(q.RecordCount(), 4);
        q.Post();
        // The database filled the rest: the new Id and both defaults, read back.
        QCOMPARE(q.FieldByName(QStringLiteral("Id")).AsInteger(), 4);
        QCOMPARE(q.FieldByName(QStringLiteral("note")).AsString(), QStringLiteral("默认"));
        QVERIFY(!q.FieldByName(QStringLiteral("logtime")).IsNull());
        QCOMPARE(scalar(QStringLiteral("select count(*) from t where note = '默认' and logtime is not null and Id = 4")).toInt(), 1);

        // An edit writes the one column it set, into the row with that Id:
        // a change made elsewhere to another column of the row stays.
        m_conn->ExecSQL(QStringLiteral("update t set note = '别处' where Id = 2"));
        q.setRecNo(1);
        q.Edit();
        q.FieldByName(QStringLiteral("code")).setAsString(QStringLiteral("200000"));
        q.Post();
        QCOMPARE(scalar(QStringLiteral("select note || '/' || code from t where Id = 2")).toString(),
                 QStringLiteral("别处/200000"));
        QCOMPARE(scalar(QStringLiteral("select code from t where Id = 1")).toInt(), 51000);

        // Cancel drops an appended row and an edit without writing.
        q.Append();
        q.Fields(1).setAsString(QStringLiteral("不存"));
        q.Cancel();
        QCOMPARE(q.RecordCount(), 4);
        q.First();
        q.Edit();
        q.Fields(1).setAsString(QStringLiteral("不改"));
        q.Cancel();
        QCOMPARE(q.Fields(1).AsString(), QStringLiteral("张三"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from t where name like '不%'")).toInt(), 0);

        // Moving on posts the pending edit.
        q.Edit();
        q.Fields(1).setAsString(QStringLiteral("赵六"));
        q.Next();
        QCOMPARE(scalar(QStringLiteral("select name from t where Id = 1")).toString(), QStringLiteral("赵六"));
    }

    void execRunsTheSameTextAgainSafely()
    {
        // An import runs one text many times; the statement is kept between
        // runs and must survive failures, schema changes and a closed connection.
        TFDQuery q;
        q.setConnection(m_conn);
        const QString insert = QStringLiteral("insert into t (name, code) values(:name, :code)");
        auto run = [&](const QVariant &name, const QVariant &code) {
            q.SQL.setText(insert);
            if (name.isValid())
                q.ParamByName(QStringLiteral("name")).setValue(name);
            if (code.isValid())
                q.Params()[1].setValue(code);
            q.ExecSQL();
        };
        run(QStringLiteral("一"), QStringLiteral("1"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, run(QStringLiteral("二"), QVariant()));   // values dropped with the text
        run(QStringLiteral("三"), QStringLiteral("3"));
        m_conn->ExecSQL(QStringLiteral("alter table t add column extra string(10) default 'x'"));
        run(QStringLiteral("四"), QStringLiteral("4"));
        m_conn->Close();
        run(QStringLiteral("五"), QStringLiteral("5"));
        QCOMPARE(scalar(QStringLiteral("select group_concat(name || code || ifnull(extra, '-'), ',') from "
                                       "(select * from t where Id > 3 order by Id)")).toString(),
                 QStringLiteral("一1x,三3x,四4x,五5x"));
        // The kept statement does not hold the table.
        m_conn->ExecSQL(QStringLiteral("drop table t"));
    }

    void reopenedQueriesSeeTheTableAsItIsNow()
    {
        // A result read whole keeps its statement prepared for the next
        // opening of the same text; that opening shows the table's columns
        // and rows as they are then, and a failed opening holds no table.
        TFDQuery q;
        q.setConnection(m_conn);
        const QString text = QStringLiteral("select * from t where name <> :n order by name, Id");
        auto open = [&] {
            q.Close();
            q.SQL.setText(text);
            q.ParamByName(QStringLiteral("n")).setAsString(QStringLiteral("李四"));
            q.Open();
        };
        open();
        QCOMPARE(q.FieldCount(), 6);
        QCOMPARE(q.RecordCount(), 2);
        m_conn->ExecSQL(QStringLiteral("alter table t add column extra string(10) default 'x'"));
        m_conn->ExecSQL(QStringLiteral("insert into t (name) values('王五')"));
        open();
        QCOMPARE(q.fieldNames().last(), QStringLiteral("extra"));
        QCOMPARE(q.RecordCount(), 3);
        QCOMPARE(q.value(2, 6).toString(), QStringLiteral("x"));
        q.Close();
        m_conn->ExecSQL(QStringLiteral("alter table t rename to old"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, open());
        m_conn->ExecSQL(QStringLiteral("drop table old"));
        // The same text on another file after the connection was closed.
        TestDatabase::use(*m_conn, QStringLiteral("other.db"), QStringLiteral("k"));
        m_conn->ExecSQL(QStringLiteral("create table t (Id integer primary key, name text)"));
        m_conn->ExecSQL(QStringLiteral("insert into t values(7, '赵六')"));
        open();
        QCOMPARE(q.FieldCount(), 2);
        QCOMPARE(q.value(0, 1).toString(), QStringLiteral("赵六"));
    }

    void deleteLeavesTheCursorOnTheNextRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<qlonglong>>("left");
        QTest::addColumn<qlonglong>("current");   // -1: none

        QTest::newRow("first") << 0 << QList<qlonglong>{2, 3} << qlonglong(2);
        QTest::newRow("middle") << 1 << QList<qlonglong>{1, 3} << qlonglong(3);
        QTest::newRow("last: the new last") << 2 << QList<qlonglong>{1, 2} << qlonglong(2);
    }

    void deleteLeavesTheCursorOnTheNextRow()
    {
        QFETCH(int, row);
        QFETCH(QList<qlonglong>, left);
        QFETCH(qlonglong, current);
        TFDQuery q;
        q.setConnection(m_conn);
        q.Open(QStringLiteral("select * from t order by Id"));
        int scrolls = 0;
        connect(&q, &TFDQuery::afterScroll, this, [&] { ++scrolls; });
        q.setRecNo(row);
        scrolls = 0;
        q.Delete();
        QCOMPARE(scrolls, 1);
        QCOMPARE(q.FieldByName(QStringLiteral("Id")).AsInteger(), current);
        QCOMPARE(q.RecNo(), left.indexOf(current));
        QList<qlonglong> ids;
        for (int r = 0; r < q.RecordCount(); ++r)
            ids << q.value(r, 0).toLongLong();
        QCOMPARE(ids, left);
        QCOMPARE(scalar(QStringLiteral("select group_concat(Id) from t")).toString(),
                 QStringLiteral("%1,%2").arg(left.at(0)).arg(left.at(1)));
        // Down to no row at all.
        q.Delete();
        q.Delete();
        QCOMPARE(q.RecNo(), -1);
        QVERIFY(q.Eof());
        QVERIFY(q.IsEmpty());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, q.Delete());
    }

    void editFindsTheRowByIdWhereverTheQueryPutsIt()
    {
        TFDQuery q;
        q.setConnection(m_conn);
        // Two rows alike but for their Id, the Id last and the order reversed.
        q.Open(QStringLiteral("select name, Id from t where name = '张三' order by Id desc"));
        q.Edit();
        q.Fields(0).setAsString(QStringLiteral("改过"));
        q.Post();
        QCOMPARE(scalar(QStringLiteral("select group_concat(name, ',') from (select name from t order by Id)")).toString(),
                 QStringLiteral("张三,改过,李四"));
        q.Delete();
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from t where Id = 2")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestQuery)
#include "test_query.moc"
