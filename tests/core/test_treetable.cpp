#include "core/TreeTable.h"
#include "platform/data/EDatabaseError.h"
#include "platform/data/TransactionGuard.h"
#include "StoreDb.h"

#include <QtTest>

// Adding, renaming and moving rows of a tree table, on a plain encrypted
// database without a view.
class TestTreeTable : public QObject
{
    Q_OBJECT

    // A tree table whose columns are not the template table's: "up" is its
    // parent column and "name" its caption column, beside a "PID" and a
    // "Caption" that mean nothing, so a change written to the wrong column
    // shows.
    struct Db : StoreDb {
        TreeTable tree{QStringLiteral("tpl"), QStringLiteral("ID"), QStringLiteral("up"),
                       QStringLiteral("name")};
        Db()
        {
            exec(QStringLiteral("create table tpl (ID integer PRIMARY KEY, up integer, PID integer, "
                                "name string(10), Caption string(10))"));
            exec(QStringLiteral("insert into tpl values(1, 0, 7, '甲', 'x')"));
            exec(QStringLiteral("insert into tpl values(2, 1, 7, '乙', 'x')"));
        }
        // Each row as ID, up, PID, name, Caption and the stored types of
        // up and name.
        QList<QStringList> all()
        {
            return rows(QStringLiteral("select ID, up, PID, name, Caption, typeof(up), typeof(name) "
                                       "from tpl order by ID"));
        }
        // One change by its name.
        void change(const QString &what)
        {
            if (what == QLatin1String("insert"))
                tree.insertRow(&conn, 3, 2, QStringLiteral("丙"));
            else if (what == QLatin1String("rename"))
                tree.renameRow(&conn, 2, QStringLiteral("丙"));
            else
                tree.moveRow(&conn, 2, 0);
        }
    };

private slots:
    void changesGoToTheConfiguredColumns()
    {
        Db db;
        const QString typed = QStringLiteral("it's \"丙\" :1");
        db.tree.insertRow(&db.conn, 3, 2, typed);
        db.tree.renameRow(&db.conn, 1, QStringLiteral("ID"));   // a column's name is only a caption
        db.tree.moveRow(&db.conn, 2, 0);
        QCOMPARE(db.all(), (QList<QStringList>{
                               {"1", "0", "7", "ID", "x", "integer", "text"},
                               {"2", "0", "7", "乙", "x", "integer", "text"},
                               {"3", "2", QString(), typed, QString(), "integer", "text"}}));
        QVERIFY(!db.conn.InTransaction());
    }

    void changes_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("insert") << "insert" << "before insert";
        QTest::newRow("rename") << "rename" << "before update";
        QTest::newRow("move") << "move" << "before update";
    }

    // A change the database refuses raises its error as it is and leaves
    // the rows; a change inside a transaction already open is part of it
    // and goes when it is taken back.
    void changes()
    {
        QFETCH(QString, what);
        QFETCH(QString, trigger);
        Db db;
        const QList<QStringList> before = db.all();

        db.exec(QStringLiteral("create trigger refuse %1 on tpl begin select raise(abort, '不许改'); end")
                    .arg(trigger));
        try {
            db.change(what);
            QFAIL("no error raised");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.message(), QStringLiteral("不许改"));
        }
        QCOMPARE(db.all(), before);
        QVERIFY(!db.conn.InTransaction());
        db.exec(QStringLiteral("drop trigger refuse"));

        {
            TransactionGuard outer(&db.conn);
            db.change(what);
            QVERIFY(db.all() != before);
            QVERIFY(db.conn.InTransaction());
        }   // taken back
        QCOMPARE(db.all(), before);

        db.change(what);
        QVERIFY(db.all() != before);
        QVERIFY(!db.conn.InTransaction());
    }
};

QTEST_MAIN(TestTreeTable)
#include "test_treetable.moc"
