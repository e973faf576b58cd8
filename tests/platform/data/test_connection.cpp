#include "platform/data/EDatabaseError.h"
#include "platform/data/FolderLock.h"
#include "platform/data/TFDCommand.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "support/FileFaults.h"
#include "support/HeldByChild.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"

#include <QFile>

#include <unistd.h>
#include <QtTest>


// The connection over real SQLCipher files in a temporary directory.
class TestConnection : public QObject
{
    Q_OBJECT

    static void setParams(TFDConnection &c, const QString &pwd, const QString *newPwd = nullptr)
    {
        TestDatabase::use(c, QStringLiteral("t.db"), pwd);
        if (newPwd)
            c.Params.Add(QStringLiteral("NewPassword=") + *newPwd);
    }

    static qlonglong count(TFDConnection &c)
    {
        return TestDatabase::scalar(c, QStringLiteral("select count(*) from t")).toLongLong();
    }

    static QByteArray head()
    {
        QFile f(QStringLiteral("t.db"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return f.read(16);
    }

    static void create(const QString &pwd)
    {
        TFDConnection c;
        setParams(c, pwd);
        c.ExecSQL(QStringLiteral("create table t (Id integer PRIMARY KEY AUTOINCREMENT, a string(10))"));
        c.ExecSQL(QStringLiteral("insert into t (a) values(:1)"), {QStringLiteral("x")});
        c.ExecSQL(QStringLiteral("insert into t (a) values(:1)"), {QStringLiteral("y")});
    }

private slots:
    void paramNamesIgnoreCase()
    {
        TFDConnection c;
        c.Params.Add(QStringLiteral("database=a.db"));
        c.Params.Add(QStringLiteral("PASSWORD=k=1"));
        QCOMPARE(c.Params.Value(QStringLiteral("Database")), QStringLiteral("a.db"));
        QCOMPARE(c.Params.Value(QStringLiteral("password")), QStringLiteral("k=1"));
        QVERIFY(!c.Params.Has(QStringLiteral("NewPassword")));
    }

    void opensOnDemandEncryptedAndRefusesWrongKey()
    {
        TempWorkDir dir;
        create(QStringLiteral("840729"));
        QVERIFY(head() != QByteArray("SQLite format 3\0", 16));
        QVERIFY(!head().isEmpty());

        TFDConnection c;
        setParams(c, QStringLiteral("wrong"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.Open());
        QVERIFY(!c.Connected());
        const qint64 size = QFileInfo(QStringLiteral("t.db")).size();
        setParams(c, QStringLiteral("840729"));
        QCOMPARE(count(c), 2);   // opened on demand
        QVERIFY(c.Connected());
        QCOMPARE(QFileInfo(QStringLiteral("t.db")).size(), size);
    }

    void closingClosesQueries()
    {
        TempWorkDir dir;
        create(QStringLiteral("k"));
        TFDConnection c;
        setParams(c, QStringLiteral("k"));
        TFDQuery q;
        q.setConnection(&c);
        q.Open(QStringLiteral("select * from t"));
        QVERIFY(q.Active());
        c.setConnected(false);
        QVERIFY(!q.Active());
    }

    void rekey_data()
    {
        QTest::addColumn<QString>("oldKey");
        QTest::addColumn<QString>("newKey");
        QTest::newRow("key to key") << "840729" << "新密码1";
        QTest::newRow("key to empty") << "840729" << "";
        QTest::newRow("empty to key") << "" << "abc";
    }

    void rekey()
    {
        QFETCH(QString, oldKey);
        QFETCH(QString, newKey);
        TempWorkDir dir;
        create(oldKey);
        {
            TFDConnection c;
            setParams(c, oldKey, &newKey);
            c.Open();
            QCOMPARE(count(c), 2);   // goes on working on the re-keyed file
            c.ExecSQL(QStringLiteral("insert into t (a) values('z')"));
            QCOMPARE(count(c), 3);
            c.Close();
            QCOMPARE(count(c), 3);   // reopens: the old key line no longer fits
        }
        QCOMPARE(head() == QByteArray("SQLite format 3\0", 16), newKey.isEmpty());
        TFDConnection fresh;
        setParams(fresh, newKey);
        QCOMPARE(count(fresh), 3);
        fresh.ExecSQL(QStringLiteral("insert into t (a) values('w')"));
        TFDQuery q;
        q.setConnection(&fresh);
        q.Open(QStringLiteral("select max(Id) from t"));
        QCOMPARE(q.Fields(0).AsInteger(), 4);   // the sequence came along
        if (!oldKey.isEmpty()) {
            TFDConnection old;
            setParams(old, oldKey);
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, old.Open());
        }
    }

    void wrongOldKeyLeavesFileAndConnectionClosed()
    {
        TempWorkDir dir;
        create(QStringLiteral("a"));
        const QByteArray before = [] { QFile f(QStringLiteral("t.db")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        TFDConnection c;
        const QString newKey = QStringLiteral("b");
        setParams(c, QStringLiteral("x"), &newKey);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.Open());
        QVERIFY(!c.Connected());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, count(c));
        QFile f(QStringLiteral("t.db"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    // Once the lines have changed the key, reopening them uses the new key;
    // the same lines given anew ask for the change anew, and the old key,
    // which no longer opens the file, is refused.
    void changedLinesGivenAnewTestTheOldKeyAgain()
    {
        TempWorkDir dir;
        create(QStringLiteral("a"));
        const QString newKey = QStringLiteral("b");
        TFDConnection c;
        setParams(c, QStringLiteral("a"), &newKey);
        c.Open();
        c.Close();
        QCOMPARE(count(c), 2);
        setParams(c, QStringLiteral("a"), &newKey);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.Open());
        QVERIFY(!c.Connected());
        setParams(c, newKey, &newKey);
        QCOMPARE(count(c), 2);
    }

    // A change that failed (here on a full disk) is not made later by an
    // opening on demand with the same lines, once the disk has room again:
    // the user was told it failed.
    void failedChangeIsNotMadeLaterOnDemand()
    {
        TempWorkDir dir;
        create(QStringLiteral("a"));
        const QByteArray before = FileFaults::bytes(QStringLiteral("t.db"));
        const QString newKey = QStringLiteral("b");
        TFDConnection c;
        setParams(c, QStringLiteral("a"), &newKey);
        {
            FileSizeLimit full(1024);
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.Open());
        }
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, count(c));
        QVERIFY(FileFaults::bytes(QStringLiteral("t.db")) == before);
        QCOMPARE(FileFaults::names(), QStringList{"t.db"});
        setParams(c, QStringLiteral("a"));
        QCOMPARE(count(c), 2);
    }

    void nonEmptyKeyDoesNotOpenPlainFile()
    {
        TempWorkDir dir;
        create(QString());
        TFDConnection c;
        setParams(c, QStringLiteral("k"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.Open());
    }

    void boundValuesKeepTheirKind()
    {
        TempWorkDir dir;
        TFDConnection c;
        setParams(c, QStringLiteral("k"));
        c.ExecSQL(QStringLiteral("create table v (a integer, b string(7), c BLOB)"));
        c.ExecSQL(QStringLiteral("insert into v values(:1, :2, :3)"),
                  {QStringLiteral("1"), QStringLiteral("051000"), QStringLiteral("0510")});
        c.ExecSQL(QStringLiteral("insert into v values(:1, :2, :3)"),
                  {7, QStringLiteral("010-1234"), QStringLiteral("12.50")});
        TFDQuery q;
        q.setConnection(&c);
        q.Open(QStringLiteral("select typeof(a), a, typeof(b), b, typeof(c), c from v"));
        QCOMPARE(q.Fields(0).AsString(), QStringLiteral("integer"));
        QCOMPARE(q.Fields(3).AsString(), QStringLiteral("51000"));
        QCOMPARE(q.Fields(5).AsString(), QStringLiteral("0510"));
        q.Next();
        QCOMPARE(q.Fields(0).AsString(), QStringLiteral("integer"));
        QCOMPARE(q.Fields(3).AsString(), QStringLiteral("010-1234"));
        QCOMPARE(q.Fields(4).AsString(), QStringLiteral("text"));
    }

    void commandParametersMustBeAssigned()
    {
        TempWorkDir dir;
        TFDConnection c;
        setParams(c, QStringLiteral("k"));
        c.ExecSQL(QStringLiteral("create table v (a, b, c)"));
        TFDCommand cmd;
        cmd.setConnection(&c);
        cmd.CommandText.Add(QStringLiteral("insert into v values(:a, ':b', :b)"));
        QCOMPARE(cmd.Params().Count(), 2);
        cmd.ParamByName(QStringLiteral("a")).setAsString(QStringLiteral("1"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, cmd.Execute());
        cmd.ParamByName(QStringLiteral("B")).setAsInteger(2);
        cmd.Execute();
    }

    // One program per database folder: the lock is refused while another
    // program holds it, also through a link to a database in another
    // folder, and goes when that program ends, however it ends.
    void oneProgramPerFolder()
    {
        TempWorkDir dir;
        QVERIFY(QDir().mkdir(QStringLiteral("other")));
        QVERIFY(QFile::link(QStringLiteral("../Zelqon.db"), QStringLiteral("other/Zelqon.db")));

        // The other program: holds the folder until it is ended.
        HeldByChild other([&] {
            auto *held = new FolderLock;   // held until the child is ended
            return held->acquire(dir.path(), QStringLiteral("Zelqon.db")) ? '1' : '0';
        });
        QCOMPARE(other.answer(), '1');

        FolderLock second;
        QVERIFY(!second.acquire(dir.path(), QStringLiteral("Zelqon.db")));
        QVERIFY(!second.held());
        // Another folder whose database is a link into the locked one.
        QVERIFY(!second.acquire(dir.file(QStringLiteral("other")), QStringLiteral("Zelqon.db")));

        other.end();
        QVERIFY(second.acquire(dir.path(), QStringLiteral("Zelqon.db")));
        // Within one program a second holder is refused as well.
        FolderLock third;
        QVERIFY(!third.acquire(dir.path(), QStringLiteral("Zelqon.db")));
        second.release();
        QVERIFY(third.acquire(dir.path(), QStringLiteral("Zelqon.db")));
        // Nothing on disk stands for the lock.
        QCOMPARE(FileFaults::names(), QStringList{"other"});
    }

    // A second folder whose database is a hard link to the locked one's is
    // refused: the database file itself is locked, and the engine's use of
    // the file (its own locks, opening and closing it) neither blocks on
    // that lock nor takes it away.
    void databaseSharedByAHardLink()
    {
        TempWorkDir dir;
        TFDConnection c;
        TestDatabase::use(c, QStringLiteral("Zelqon.db"), QStringLiteral("k"));
        c.ExecSQL(QStringLiteral("create table t (a)"));
        c.Close();
        QVERIFY(QDir().mkdir(QStringLiteral("other")));
        QVERIFY(::link("Zelqon.db", "other/Zelqon.db") == 0);

        HeldByChild running([&] {
            auto *held = new FolderLock;   // held until the child is ended
            return held->acquire(dir.path(), QStringLiteral("Zelqon.db")) ? '1' : '0';
        });
        QCOMPARE(running.answer(), '1');
        FolderLock second;
        QVERIFY(!second.acquire(dir.file(QStringLiteral("other")), QStringLiteral("Zelqon.db")));
        QVERIFY(second.databaseInUse());
        // The running program's engine works on the file as before.
        c.ExecSQL(QStringLiteral("insert into t values (1)"));
        running.end();

        QVERIFY(second.acquire(dir.file(QStringLiteral("other")), QStringLiteral("Zelqon.db")));
        QVERIFY(!second.databaseInUse());
        c.Close();
        c.ExecSQL(QStringLiteral("insert into t values (2)"));
        c.Close();
        FolderLock third;
        QVERIFY(!third.acquire(dir.path(), QStringLiteral("Zelqon.db")));
        QVERIFY(third.databaseInUse());
    }

    // A new file renamed into the database's place (a first creation, a
    // change of key) is locked in its turn: a hard link to it, made in
    // another folder afterwards, is refused.
    void lockFollowsTheNewFile_data()
    {
        QTest::addColumn<bool>("rekey");
        QTest::newRow("first creation") << false;
        QTest::newRow("change of key") << true;
    }

    void lockFollowsTheNewFile()
    {
        QFETCH(bool, rekey);
        TempWorkDir dir;
        if (rekey)
            create(QStringLiteral("a"));
        FolderLock running;
        QVERIFY(running.acquire(dir.path(), QStringLiteral("t.db")));
        TFDConnection c;
        if (rekey) {
            const QString newKey = QStringLiteral("b");
            setParams(c, QStringLiteral("a"), &newKey);
            c.Open();
        } else {
            setParams(c, QStringLiteral("a"));
            c.Create([](TFDConnection &made) { made.ExecSQL(QStringLiteral("create table t (a)")); });
        }
        QVERIFY(QDir().mkdir(QStringLiteral("other")));
        QVERIFY(::link("t.db", "other/t.db") == 0);
        FolderLock second;
        QVERIFY(!second.acquire(dir.file(QStringLiteral("other")), QStringLiteral("t.db")));
        QVERIFY(second.databaseInUse());
        c.ExecSQL(QStringLiteral("insert into t (a) values ('w')"));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "test_connection.moc"
