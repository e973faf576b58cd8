#include "start/Tlogin.h"
#include "start/Tpassedit.h"
#include "start/Tshuju.h"
#include "platform/data/EDatabaseError.h"
#include "platform/data/FolderLock.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "app/Program.h"
#include "printing/Tmaindy.h"
#include "ProgramRun.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include "support/LimitedChild.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"
#include "support/NumberLikeTexts.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>


using TestDatabase::scalar;

// Program start, first-start creation, login and password change, each on
// a real encrypted database file in its own directory.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void firstStartCreatesTheDatabase()
    {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        QString typedWhenShown = QStringLiteral("unset");
        dialogs.onShow([&](const ScriptedDialogs::Shown &) { typedWhenShown = login->Edit1->text(); });
        Run run;
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("初始密码为：840729 ")});
        QCOMPARE(typedWhenShown, QString());
        QVERIFY(QFile::exists(QStringLiteral("Zelqon.db")));
        QVERIFY(!QFile::exists(QStringLiteral("Zelqon.tmp")));
        QVERIFY(fileHead(QStringLiteral("Zelqon.db")) != kPlainHeader);

        TFDConnection fresh;
        TestDatabase::use(fresh, QStringLiteral("Zelqon.db"), QStringLiteral("840729"));
        TFDQuery q;
        q.setConnection(&fresh);
        q.Open(QStringLiteral("select name, sql from sqlite_master order by rowid"));
        QStringList names;
        for (; !q.Eof(); q.Next())
            names << q.Fields(0).AsString();
        QCOMPARE(names, (QStringList{"kuaidname", "sqlite_sequence", "kuaidican", "kehu", "kehuaddress",
                                     "mocan", "kuaidpic", "dayinlog"}));
        QCOMPARE(scalar(fresh, QStringLiteral("select sql from sqlite_master where name='kehu'")).toString(),
                 QStringLiteral("CREATE TABLE kehu (Id\tinteger PRIMARY KEY AUTOINCREMENT,paiID\tINTEGER,"
                                "ty\tINTEGER,Name\tvarchar(50) ,logtime timestamp DEFAULT "
                                "(datetime('now','localtime')) )"));
        const QStringList tables{"kuaidname", "kuaidican", "kehu", "kehuaddress", "mocan", "kuaidpic", "dayinlog"};
        const QList<int> counts{3, 0, 2, 2, 14, 0, 0};
        for (int i = 0; i < tables.size(); ++i)
            QCOMPARE(scalar(fresh, "select count(*) from " + tables[i]).toInt(), counts[i]);

        QVERIFY(run.logIn(QStringLiteral("840729")));
    }

    void firstStartValuesAndAffinity()
    {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        Run run;
        TFDConnection &c = *login->FDConnection1;
        QCOMPARE(scalar(c, QStringLiteral("select typeof(zhuangtai)||zhuangtai from mocan where Id=6")).toString(),
                 QStringLiteral("integer1"));
        QCOMPARE(scalar(c, QStringLiteral("select typeof(PID)||PID from kuaidname where Id=2")).toString(),
                 QStringLiteral("integer1"));
        QCOMPARE(scalar(c, QStringLiteral("select group_concat(biaoti) from mocan where zhuangtai<>0")).toString(),
                 QStringLiteral("收件人电话,寄件人电话"));
        QCOMPARE(scalar(c, QStringLiteral("select group_concat(kehuID) from kehuaddress")).toString(),
                 QStringLiteral("1,2"));
        c.ExecSQL(QStringLiteral("insert into kehuaddress (youbian, TEL) values(:1, :2)"),
                  {QStringLiteral("051000"), QStringLiteral("0312-5551234")});
        QCOMPARE(scalar(c, QStringLiteral("select typeof(youbian)||youbian from kehuaddress where Id=3")).toString(),
                 QStringLiteral("text051000"));
        QCOMPARE(scalar(c, QStringLiteral("select TEL from kehuaddress where Id=3")).toString(),
                 QStringLiteral("0312-5551234"));
        const QString longCaption = QStringLiteral("一二三四五六七八九十一二三四五");
        c.ExecSQL(QStringLiteral("insert into kuaidname (PID,CAPTION) values(:1, :2)"), {QStringLiteral("0"), longCaption});
        QCOMPARE(scalar(c, QStringLiteral("select CAPTION from kuaidname where Id=4")).toString(), longCaption);
    }

    // Every text column of every table a first start makes keeps the
    // characters written into it, however much they look like a number.
    void textColumnsKeepTheirCharacters_data()
    {
        addNumberLikeRows("value");
    }

    void textColumnsKeepTheirCharacters()
    {
        QFETCH(QString, value);
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        Run run;
        TFDConnection &c = *login->FDConnection1;
        int checked = 0;
        for (const QString table : {"kuaidname", "kuaidican", "kehu", "kehuaddress", "mocan", "kuaidpic", "dayinlog"}) {
            TFDQuery info;
            info.setConnection(&c);
            info.Open(QStringLiteral("PRAGMA table_info(%1)").arg(table));
            QStringList texts;
            for (; !info.Eof(); info.Next()) {
                const QString type = info.FieldByName(QStringLiteral("type")).AsString().toLower();
                if (!type.startsWith(QLatin1String("integer")) && type != QLatin1String("blob")
                    && type != QLatin1String("timestamp"))
                    texts << info.FieldByName(QStringLiteral("name")).AsString();
            }
            for (const QString &column : texts) {
                c.ExecSQL(QStringLiteral("insert into %1 ([%2]) values(:1)").arg(table, column), {value});
                QCOMPARE(scalar(c, QStringLiteral("select typeof([%2])||'|'||[%2] from %1 where Id=last_insert_rowid()")
                                       .arg(table, column))
                             .toString(),
                         QStringLiteral("text|") + value);
                ++checked;
            }
        }
        QCOMPARE(checked, 1 + 2 + 1 + 8 + 1 + 0 + 14);
    }

    void failedFirstStartLeavesNoFile()
    {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        {
            // The disk fills up while the tables are made.
            FileSizeLimit full(4096);
            Run run;
            QCOMPARE(dialogs.shown.size(), 1);
            QCOMPARE(dialogs.shown[0].kind, QStringLiteral("error"));
            QVERIFY(login->isVisible());
        }
        QCOMPARE(FileFaults::names(), QStringList());
        dialogs.clear();
        Run again;
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("初始密码为：840729 ")});
        QVERIFY(again.logIn(QStringLiteral("840729")));
    }

    void secondStartCopiesAndAsks()
    {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        { Run first; }
        writeBytes(QStringLiteral("Zelqon.tmp"), "an older copy");
        dialogs.clear();
        Run second;
        QVERIFY(dialogs.shown.isEmpty());
        QFile db(QStringLiteral("Zelqon.db")), copy(QStringLiteral("Zelqon.tmp"));
        QVERIFY(db.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), db.readAll());
        QVERIFY(!login->FDConnection1->Connected());
        QVERIFY(second.logIn(QStringLiteral("840729")));
        QCOMPARE(scalar(*login->FDConnection1, QStringLiteral("select count(*) from mocan")).toInt(), 14);
    }

    // A start copy that fails part way keeps the previous copy whole.
    void failedStartCopyKeepsThePreviousOne()
    {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        { Run first; }
        writeBytes(QStringLiteral("Zelqon.tmp"), "an older copy");
        dialogs.clear();
        {
            FileSizeLimit full(1024);
            Run second;
        }
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(FileFaults::bytes(QStringLiteral("Zelqon.tmp")), QByteArray("an older copy"));
        QCOMPARE(FileFaults::names(), (QStringList{"Zelqon.db", "Zelqon.tmp"}));
    }

    void loginTries()
    {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        { Run first; }
        dialogs.clear();
        Run run;
        // Enter in the password box does not log in.
        login->Edit1->setText(QStringLiteral("840729"));
        QTest::keyClick(login->Edit1, Qt::Key_Return);
        QVERIFY(!maindy->isVisible());
        QVERIFY(dialogs.shown.isEmpty());

        QVERIFY(!run.logIn(QStringLiteral("84072")));
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("密码错误")});
        QVERIFY(login->isVisible());
        QVERIFY(!login->FDConnection1->Connected());
        QVERIFY(run.logIn(QStringLiteral("  840729\t")));
        QCOMPARE(dialogs.messages().size(), 1);
        QCOMPARE(login->FDConnection1->Params.Value(QStringLiteral("password")), QStringLiteral("840729"));
    }

    void closingTheLoginWindowEndsTheProgram()
    {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        Run run;
        passedit->show();           // any other window only hides
        passedit->close();
        QVERIFY(!passedit->isVisible());
        QTimer::singleShot(0, login, &QWidget::close);
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    // A second start in a folder where the program runs already is told
    // so and goes no further; once the first has ended, it starts.
    void secondStartInTheSameFolder()
    {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        FolderLock running;
        QVERIFY(Program::claimFolder(running));
        QVERIFY(dialogs.messages().isEmpty());
        FolderLock second;
        QVERIFY(!Program::claimFolder(second));
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("程序已经在这个文件夹中运行")});
        running.release();
        QVERIFY(Program::claimFolder(second));
    }

    // A start in another folder whose database is a hard link to the running
    // program's is told that the database is in use, and goes no further.
    void secondStartOnAHardLinkedDatabase()
    {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        { Run first; }
        FolderLock running;
        QVERIFY(Program::claimFolder(running));
        QVERIFY(QDir().mkdir(QStringLiteral("other")));
        QVERIFY(::link("Zelqon.db", "other/Zelqon.db") == 0);
        dialogs.clear();
        QDir::setCurrent(dir.file(QStringLiteral("other")));
        FolderLock second;
        QVERIFY(!Program::claimFolder(second));
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("数据库文件 Zelqon.db 正在被另一个运行中的程序使用")});
    }

    // Where the file system cannot lock (a network folder: ENOLCK, or EBADF
    // where a lock needs a file open for writing), the program starts as it
    // would without the lock, and works. Where only folders cannot be
    // locked, the database file's lock, taken when the first start puts the
    // file in place, still refuses a second copy on a hard link. Run in a
    // copy of this program that a library makes the locks fail in.
    void startsWhereFilesCannotBeLocked_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("calls");
        QTest::newRow("ENOLCK") << ENOLCK << "all";
        QTest::newRow("EBADF") << EBADF << "all";
        QTest::newRow("EBADF on folders only") << EBADF << "flock";
    }

    void startsWhereFilesCannotBeLocked()
    {
        QFETCH(int, error);
        QFETCH(QString, calls);
        if (!LimitedChild::inChild()) {
            return LimitedChild::runThisCase(
                120, {QStringLiteral("LD_PRELOAD=" ZELQON_LOCK_FAULT),
                      QStringLiteral("ZELQON_LOCK_FAULT_ERRNO=%1").arg(error),
                      QStringLiteral("ZELQON_LOCK_FAULT_CALLS=") + calls,
                      // The library comes before the sanitizer's runtime.
                      QStringLiteral("ASAN_OPTIONS=%1:verify_asan_link_order=0")
                          .arg(qEnvironmentVariable("ASAN_OPTIONS"))});
        }
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        {
            const int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), -1);
            QCOMPARE(errno, error);
            ::close(fd);
        }
        FolderLock running;
        QVERIFY(Program::claimFolder(running));
        QVERIFY(dialogs.messages().isEmpty());
        Run run;
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("初始密码为：840729 ")});
        QVERIFY(run.logIn(QStringLiteral("840729")));

        QVERIFY(QDir().mkdir(QStringLiteral("other")));
        QVERIFY(::link("Zelqon.db", "other/Zelqon.db") == 0);
        FolderLock second;
        QCOMPARE(second.acquire(dir.file(QStringLiteral("other")), QStringLiteral("Zelqon.db")), calls == "all");
    }

    // The first start put a whole database in place, and then opening it
    // failed: the initial password is told all the same, and it opens the
    // file at the next start.
    void initialPasswordToldWhenOpeningFails()
    {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        QVERIFY(QDir().mkdir(QStringLiteral("Zelqon.db-journal")));
        {
            Run first;
            QVERIFY(QFile::exists(QStringLiteral("Zelqon.db")));
            QCOMPARE(dialogs.messages().value(0), QStringLiteral("初始密码为：840729 "));
            QCOMPARE(dialogs.messages().size(), 2);   // and the error of the opening
        }
        QVERIFY(QDir().rmdir(QStringLiteral("Zelqon.db-journal")));
        dialogs.clear();
        Run next;
        QVERIFY(dialogs.messages().isEmpty());
        QVERIFY(next.logIn(QStringLiteral("840729")));
    }

    // What an interrupted change or creation left beside the database goes
    // at the next start, also beside the file a link points to.
    void leftoversGoAtTheNextStart()
    {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        QVERIFY(QDir().mkdir(QStringLiteral("data")));
        { Run first; }
        QVERIFY(QFile::rename(QStringLiteral("Zelqon.db"), QStringLiteral("data/real.db")));
        QVERIFY(QFile::link(QStringLiteral("data/real.db"), QStringLiteral("Zelqon.db")));
        QFile::remove(QStringLiteral("Zelqon.tmp"));
        const QStringList left{"real.db.new", "real.db.new-journal", "real.db.rekey", "real.db.rekey-journal",
                               "real.db.copy", "real.db-mj5A3F09C2"};
        for (const QString &name : left) {
            QFile f(QStringLiteral("data/") + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("left over");
        }
        const QByteArray db = FileFaults::bytes(QStringLiteral("data/real.db"));
        // An interrupted start copy and backup leave theirs beside the copy.
        writeBytes(QStringLiteral("Zelqon.tmp.copy"), "left over");
        writeBytes(QStringLiteral("Zelqon.bak.copy"), "left over");
        dialogs.clear();
        Run next;
        QVERIFY(dialogs.shown.isEmpty());
        QCOMPARE(FileFaults::names(QStringLiteral("data")), QStringList{"real.db"});
        QVERIFY(!QFile::exists(QStringLiteral("Zelqon.bak.copy")));
        QVERIFY(!QFile::exists(QStringLiteral("Zelqon.tmp.copy")));
        QVERIFY(FileFaults::bytes(QStringLiteral("data/real.db")) == db);
        QVERIFY(next.logIn(QStringLiteral("840729")));
    }

    // A first start killed while it creates the database leaves no
    // "Zelqon.db": the next start creates it whole.
    void firstStartKilled_data()
    {
        QTest::addColumn<int>("limit");   // the first write past this many bytes kills it
        QTest::newRow("at once") << 0;
        QTest::newRow("after one page") << 1024;
        QTest::newRow("after four pages") << 4096;
    }

    void firstStartKilled()
    {
        QFETCH(int, limit);
        TempWorkDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELQON_KILLED_FIRST_START"), QString::number(limit));
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(dir.path());
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        ScriptedDialogs dialogs;
        Run next;
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("初始密码为：840729 ")});
        QCOMPARE(FileFaults::names(), QStringList{"Zelqon.db"});
        QVERIFY(next.logIn(QStringLiteral("840729")));
        QCOMPARE(scalar(*login->FDConnection1, QStringLiteral("select count(*) from kuaidname")).toInt(), 3);
        QCOMPARE(scalar(*login->FDConnection1, QStringLiteral("select count(*) from mocan")).toInt(), 14);
    }
};

// Run with ZELQON_KILLED_FIRST_START set, the program's first start is
// killed by the first write past that many bytes (firstStartKilled).
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("ZELQON_KILLED_FIRST_START")) {
        ScriptedDialogs dialogs;
        Program::createWindows();
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        rlimit lim{};
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = rlim_t(qEnvironmentVariableIntValue("ZELQON_KILLED_FIRST_START"));
        setrlimit(RLIMIT_FSIZE, &lim);
        std::signal(SIGXFSZ, SIG_DFL);
        login->show();
        return 0;
    }
    TestLogin tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "test_login.moc"
