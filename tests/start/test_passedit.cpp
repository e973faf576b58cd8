#include "ProgramRun.h"
#include "start/Tshuju.h"
#include "platform/data/EDatabaseError.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "support/FileFaults.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Another program with the database open: the sqlcipher shell, fed
// statements on its input, keeping the lock its transaction took until it
// is told to finish.
struct OtherProgram {
    QProcess shell;
    bool start(const QString &key, const QString &statements)
    {
        shell.start(QStringLiteral("sqlcipher"), {QStringLiteral("-bail"), QStringLiteral("Zelqon.db")});
        if (!shell.waitForStarted(5000))
            return false;
        shell.write(QStringLiteral(".timeout 5000\nPRAGMA key='%1';\n%2\nselect 'zelqon-locked';\n")
                        .arg(key, statements)
                        .toUtf8());
        shell.waitForBytesWritten(5000);
        QByteArray out;
        while (!out.contains("zelqon-locked") && shell.waitForReadyRead(10000))
            out += shell.readAllStandardOutput();
        return out.contains("zelqon-locked");
    }
    bool finish(const QString &statements = QString())
    {
        shell.write(statements.toUtf8() + "\n.quit\n");
        shell.closeWriteChannel();
        return shell.waitForFinished(10000) && shell.exitCode() == 0;
    }
    ~OtherProgram()
    {
        if (shell.state() != QProcess::NotRunning) {
            shell.kill();
            shell.waitForFinished();
        }
    }
};

// "Zelqon.db" as a first start makes it, under the initial password, with
// n more addresses, so that the file spans many pages. Each size is made
// once and copied. Call it before the test installs its dialogs.
void writeDatabase(int n)
{
    static QMap<int, QByteArray> made;
    if (!made.contains(n)) {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        {
            Run first;
            TFDConnection &c = *login->FDConnection1;
            c.StartTransaction();
            for (int i = 0; i < n; ++i)
                c.ExecSQL(QStringLiteral("insert into kehuaddress (shname, address) values(:1, :2)"),
                          {QStringLiteral("收件人%1").arg(i), QStringLiteral("北京市朝阳区某某路%1号").arg(i)});
            c.Commit();
        }
        made[n] = FileFaults::bytes(QStringLiteral("Zelqon.db"));
    }
    QFile f(QStringLiteral("Zelqon.db"));
    if (f.open(QIODevice::WriteOnly))
        f.write(made[n]);
}

mode_t modeOf(const QString &name)
{
    struct stat st{};
    return ::stat(QFile::encodeName(name).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

using TestDatabase::scalar;

// The password change on a real encrypted database file in its own
// directory: its outcomes, the faults that must leave the file as it was,
// and what the new file keeps of the old one.
class TestPassedit : public QObject
{
    Q_OBJECT

private slots:
    void passwordChange_data()
    {
        QTest::addColumn<QString>("oldTyped");
        QTest::addColumn<QString>("newTyped");
        QTest::addColumn<QString>("confirmTyped");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("nextStartKey");   // the key the file opens with afterwards
        QTest::newRow("mismatch") << "840729" << "abc" << "abd" << "确定密码不同" << "840729";
        QTest::newRow("wrong old") << "111111" << "abc" << "abc" << "密码错误" << "840729";
        QTest::newRow("wrong old, the current one as new") << "111111" << "840729" << "840729" << "密码错误" << "840729";
        QTest::newRow("success, trimmed") << " 840729" << " 新密码abc" << "新密码abc " << "密码修改成功" << "新密码abc";
        QTest::newRow("empty new") << "840729" << "" << " " << "密码修改成功" << "";
    }

    void passwordChange()
    {
        QFETCH(QString, oldTyped);
        QFETCH(QString, newTyped);
        QFETCH(QString, confirmTyped);
        QFETCH(QString, message);
        QFETCH(QString, nextStartKey);
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        {
            Run run;
            QVERIFY(run.logIn(QStringLiteral("840729")));
            dialogs.clear();
            TFDConnection &conn = *login->FDConnection1;
            const QStringList loginLines = conn.Params.Lines();
            passedit->show();
            passedit->Edit1->setText(oldTyped);
            passedit->Edit2->setText(newTyped);
            passedit->Edit3->setText(confirmTyped);
            passedit->Button2->click();
            QCOMPARE(dialogs.messages(), QStringList{message});
            if (message != QStringLiteral("密码修改成功")) {
                // Nothing changed: the login's lines, the connection open.
                QCOMPARE(conn.Params.Lines(), loginLines);
                QVERIFY(conn.Connected());
            }
            // The running program goes on without a new login.
            QCOMPARE(scalar(conn, QStringLiteral("select count(*) from mocan")).toInt(), 14);
        }
        QCOMPARE(fileHead(QStringLiteral("Zelqon.db")) == kPlainHeader, nextStartKey.isEmpty());
        dialogs.clear();
        Run next;
        QVERIFY(dialogs.shown.isEmpty());
        if (nextStartKey != QStringLiteral("840729")) {
            QVERIFY(!next.logIn(QStringLiteral("840729")));
            QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("密码错误")});
        }
        QVERIFY(next.logIn(nextStartKey));
        QCOMPARE(scalar(*login->FDConnection1, QStringLiteral("select count(*) from kuaidname")).toInt(), 3);
    }

    // A wrong old password after a change that went through: the program
    // keeps working under the new key, and the failed change is not made
    // by any later opening.
    void failedChangeAfterASuccessfulOne()
    {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        {
            Run run;
            QVERIFY(run.logIn(QStringLiteral("840729")));
            run.change(QStringLiteral("840729"), QStringLiteral("第二"), QStringLiteral("第二"));
            TFDConnection &conn = *login->FDConnection1;
            const QStringList changed = conn.Params.Lines();
            dialogs.clear();
            run.change(QStringLiteral("840729"), QStringLiteral("第三"), QStringLiteral("第三"));
            QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("密码错误")});
            QCOMPARE(conn.Params.Lines(), changed);
            conn.ExecSQL(QStringLiteral("insert into kehu (Name) values('之后')"));
            conn.Close();   // the next opening, with the lines as they are
            QCOMPARE(scalar(conn, QStringLiteral("select count(*) from kehu")).toInt(), 3);
        }
        dialogs.clear();
        Run next;
        QVERIFY(!next.logIn(QStringLiteral("第三")));
        QVERIFY(next.logIn(QStringLiteral("第二")));
        QCOMPARE(scalar(*login->FDConnection1, QStringLiteral("select count(*) from kehu")).toInt(), 3);
    }

    // Whatever keeps the change from being made, the user reads "密码错误",
    // "Zelqon.db" stays byte for byte as it was, nothing is left beside it,
    // and the old password still opens it. Once the cause is gone, the
    // same change goes through.
    void passwordChangeFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("other");   // the other program's statements
        QTest::addColumn<double>("fraction"); // disk full at this part of the file's size,
        QTest::addColumn<int>("offset");      // plus this many bytes
        QTest::newRow("read-only database file") << "file" << "" << 0.0 << 0;
        QTest::newRow("read-only folder") << "folder" << "" << 0.0 << 0;
        QTest::newRow("another program holds the database")
            << "program" << "BEGIN EXCLUSIVE; select count(*) from kehu;" << 0.0 << 0;
        QTest::newRow("another program reads")
            << "program" << "BEGIN; select count(*) from kehu;" << 0.0 << 0;
        QTest::newRow("another program has a write pending")
            << "program" << "BEGIN IMMEDIATE; insert into kehu (Name) values('别处');" << 0.0 << 0;
        QTest::newRow("another connection has a write pending") << "connection" << "" << 0.0 << 0;
        QTest::newRow("disk full at once") << "disk" << "" << 0.0 << 0;
        QTest::newRow("disk full after one page") << "disk" << "" << 0.0 << 1024;
        QTest::newRow("disk full half way") << "disk" << "" << 0.5 << 0;
        QTest::newRow("disk full one page short") << "disk" << "" << 1.0 << -1024;
    }

    void passwordChangeFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, other);
        QFETCH(double, fraction);
        QFETCH(int, offset);
        TempWorkDir dir;
        writeDatabase(600);
        ScriptedDialogs dialogs;
        const QString newKey = QStringLiteral("新密码abc");
        const int contacts = other.contains(QLatin1String("insert")) || fault == QLatin1String("connection") ? 3 : 2;
        {
            Run run;
            QVERIFY(run.logIn(QStringLiteral("840729")));
            const QByteArray before = FileFaults::bytes(QStringLiteral("Zelqon.db"));
            const QStringList names = FileFaults::names();
            const QStringList loginLines = login->FDConnection1->Params.Lines();
            dialogs.clear();

            OtherProgram program;
            TFDConnection connection;
            if (fault == QLatin1String("file") || fault == QLatin1String("folder")) {
                const QString name = fault == QLatin1String("file") ? QStringLiteral("Zelqon.db") : dir.path();
                const QFile::Permissions open = fault == QLatin1String("file")
                    ? QFile::ReadOwner | QFile::WriteOwner
                    : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
                QVERIFY(QFile::setPermissions(name, open & ~QFile::Permissions(QFile::WriteOwner)));
                {
                    PermissionsEnforced enforced;
                    if (!enforced.active())
                        QSKIP("file permissions cannot be made to count for root here");
                    run.change(QStringLiteral("840729"), newKey, newKey);
                }
                QVERIFY(QFile::setPermissions(name, open));
            } else if (fault == QLatin1String("program")) {
                QVERIFY(program.start(QStringLiteral("840729"), other));
                run.change(QStringLiteral("840729"), newKey, newKey);
            } else if (fault == QLatin1String("connection")) {
                TestDatabase::use(connection, QStringLiteral("Zelqon.db"), QStringLiteral("840729"));
                connection.StartTransaction();
                connection.ExecSQL(QStringLiteral("insert into kehu (Name) values('别处')"));
                run.change(QStringLiteral("840729"), newKey, newKey);
            } else {
                const qint64 size = before.size();
                FileSizeLimit full(rlim_t(qint64(size * fraction) + offset));
                run.change(QStringLiteral("840729"), newKey, newKey);
            }
            QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("密码错误")});
            QCOMPARE(login->FDConnection1->Params.Lines(), loginLines);
            QVERIFY(FileFaults::bytes(QStringLiteral("Zelqon.db")) == before);
            if (fault == QLatin1String("program"))
                QVERIFY(program.finish(QStringLiteral("COMMIT;")));
            if (fault == QLatin1String("connection"))
                connection.Commit();
            QCOMPARE(FileFaults::names(), names);
            // The running program goes on under the old key.
            QCOMPARE(scalar(*login->FDConnection1, QStringLiteral("select count(*) from kehu")).toInt(), contacts);
        }
        dialogs.clear();
        {
            Run next;
            QVERIFY(!next.logIn(newKey));
            QVERIFY(next.logIn(QStringLiteral("840729")));
            QCOMPARE(scalar(*login->FDConnection1, QStringLiteral("select count(*) from kehu")).toInt(), contacts);
            QCOMPARE(scalar(*login->FDConnection1, QStringLiteral("select count(*) from kehuaddress")).toInt(), 602);
            dialogs.clear();
            next.change(QStringLiteral("840729"), newKey, newKey);
            QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("密码修改成功")});
        }
        TFDConnection changed;
        TestDatabase::use(changed, QStringLiteral("Zelqon.db"), newKey);
        QCOMPARE(scalar(changed, QStringLiteral("select count(*) from kehuaddress")).toInt(), 602);
    }

    // The database keeps its permissions through a change; the temporary
    // file it is written to never has wider ones. A database reached
    // through a symbolic link is changed where it lies, and the link stays.
    void passwordChangeKeepsPermissionsAndLinks_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("newKey");
        QTest::newRow("key to key") << false << "abc";
        QTest::newRow("key to empty") << false << "";
        QTest::newRow("linked, key to key") << true << "abc";
        QTest::newRow("linked, key to empty") << true << "";
    }

    void passwordChangeKeepsPermissionsAndLinks()
    {
        QFETCH(bool, linked);
        QFETCH(QString, newKey);
        TempWorkDir dir;
        writeDatabase(100);
        ScriptedDialogs dialogs;
        QVERIFY(QDir().mkdir(QStringLiteral("data")));
        const QString real = linked ? QStringLiteral("data/real.db") : QStringLiteral("Zelqon.db");
        if (linked) {
            QVERIFY(QFile::rename(QStringLiteral("Zelqon.db"), real));
            QVERIFY(QFile::link(QStringLiteral("data/real.db"), QStringLiteral("Zelqon.db")));
        }
        QVERIFY(::chmod(QFile::encodeName(real).constData(), 0600) == 0);
        {
            Run run;
            QVERIFY(run.logIn(QStringLiteral("840729")));
            dialogs.clear();
            run.change(QStringLiteral("840729"), newKey, newKey);
            QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("密码修改成功")});
        }
        QCOMPARE(QFileInfo(QStringLiteral("Zelqon.db")).isSymLink(), linked);
        QCOMPARE(modeOf(real), mode_t(0600));
        QCOMPARE(FileFaults::names(QStringLiteral("data")), linked ? QStringList{"real.db"} : QStringList());
        QCOMPARE(FileFaults::bytes(real).startsWith(kPlainHeader), newKey.isEmpty());
        Run next;
        QVERIFY(next.logIn(newKey));
        QCOMPARE(scalar(*login->FDConnection1, QStringLiteral("select count(*) from kehuaddress")).toInt(), 102);
    }

};

QTEST_MAIN(TestPassedit)
#include "test_passedit.moc"
