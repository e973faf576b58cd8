/*
 * Drives the login window through whole program starts, each in a fresh working directory with
 * dialogs scripted, and checks the database file on disk afterwards. A Run creates the windows and
 * shows the login window, and its destructor tears them down, so tests end a run in an inner scope
 * before inspecting or reopening the file. A login counts as done when the main window is visible
 * and the login window hidden. Schema, seed counts and value types are read back through a
 * separate connection or through the login window's own one.
 */
#include "core/Tlogin.h"
#include "core/Tpassedit.h"
#include "core/Tshuju.h"
#include "platform/data/EDatabaseError.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "printing/Program.h"
#include "printing/Tmaindy.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Sixteen bytes including the trailing NUL, the exact start of an unencrypted SQLite file; a file
// that begins with anything else is taken as encrypted.
const QByteArray kPlainHeader("SQLite format 3\0", 16);

QByteArray fileHead(const QString &name)
{
    QFile f(name);
    // A missing or unreadable file gives an empty array, which never equals the header.
    return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
}

// One run of the program: the six windows, the login window shown.
struct Run {
    // Showing the login window is part of a start, so any dialog a start raises is already
    // recorded when the constructor returns.
    Run() { Program::createWindows(); login->show(); }
    ~Run() { Program::destroyWindows(); }
    bool logIn(const QString &typed)
    {
        login->Edit1->setText(typed);
        login->Button3->click();
        // Both conditions are needed: a failed try leaves the login window up and the main window
        // hidden.
        return maindy->isVisible() && !login->isVisible();
    }
};

} // namespace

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
        // The "unset" default shows whether the callback ran at all; an empty text then proves the
        // password box is not pre-filled when the message appears.
        dialogs.onShow([&](const ScriptedDialogs::Shown &) { typedWhenShown = login->Edit1->text(); });
        Run run;
        QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("初始密码为：840729 ")});
        QCOMPARE(typedWhenShown, QString());
        QVERIFY(QFile::exists(QStringLiteral("Zelqon.db")));
        // Creating the database makes no temporary copy; the copy belongs to later starts.
        QVERIFY(!QFile::exists(QStringLiteral("Zelqon.tmp")));
        QVERIFY(fileHead(QStringLiteral("Zelqon.db")) != kPlainHeader);

        TFDConnection fresh;
        TestDatabase::use(fresh, QStringLiteral("Zelqon.db"), QStringLiteral("840729"));
        TFDQuery q;
        q.setConnection(&fresh);
        // Ordering by rowid gives creation order, so sqlite_sequence follows the first table that
        // uses AUTOINCREMENT.
        q.Open(QStringLiteral("select name, sql from sqlite_master order by rowid"));
        QStringList names;
        for (; !q.Eof(); q.Next())
            names << q.Fields(0).AsString();
        QCOMPARE(names, (QStringList{"kuaidname", "sqlite_sequence", "kuaidican", "kehu", "kehuaddress",
                                     "mocan", "kuaidpic", "dayinlog"}));
        QCOMPARE(scalar(fresh, QStringLiteral("select sql from sqlite_master where name='kehu'")).toString(),
                 QStringLiteral("CREATE TABLE kehu (Id\tinteger PRIMARY KEY AUTOINCREMENT,paiID\tINTEGER,"
                                "ty\tINTEGER,Name\tstring(50) ,logtime timestamp DEFAULT "
                                "(datetime('now','localtime')) )"));
        const QStringList tables{"kuaidname", "kuaidican", "kehu", "kehuaddress", "mocan", "kuaidpic", "dayinlog"};
        // Paired with tables by index; for example, kuaidname holds 3 rows and mocan 14 right
        // after creation.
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
        // Queries the connection the start itself opened, without going through a login.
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
        // The text '051000' comes back as integer 51000: the column's type converts numeric text
        // and drops the leading zero, while TEL keeps its dashed text.
        QCOMPARE(scalar(c, QStringLiteral("select typeof(youbian)||youbian from kehuaddress where Id=3")).toString(),
                 QStringLiteral("integer51000"));
        QCOMPARE(scalar(c, QStringLiteral("select TEL from kehuaddress where Id=3")).toString(),
                 QStringLiteral("0312-5551234"));
        // Fifteen characters, expected back from CAPTION unchanged.
        const QString longCaption = QStringLiteral("一二三四五六七八九十一二三四五");
        c.ExecSQL(QStringLiteral("insert into kuaidname (PID,CAPTION) values(:1, :2)"), {QStringLiteral("0"), longCaption});
        QCOMPARE(scalar(c, QStringLiteral("select CAPTION from kuaidname where Id=4")).toString(), longCaption);
    }

    void failedFirstStartLeavesNoFile()
    {
        TempWorkDir dir;
        // A folder in the journal's place makes the first write fail.
        QVERIFY(QDir().mkdir(QStringLiteral("Zelqon.db-journal")));
        ScriptedDialogs dialogs;
        {
            Run run;
            // Exactly one dialog, an error, and the login window stays up instead of giving way to
            // the main window.
            QCOMPARE(dialogs.shown.size(), 1);
            QCOMPARE(dialogs.shown[0].kind, QStringLiteral("error"));
            QVERIFY(login->isVisible());
        }
        // Nothing half-made is left behind, so once the folder is removed the next start is a
        // first start again and announces the password.
        QVERIFY(!QFile::exists(QStringLiteral("Zelqon.db")));
        QVERIFY(QDir().rmdir(QStringLiteral("Zelqon.db-journal")));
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
        // A stale copy is planted first, so the comparison below proves it is overwritten rather
        // than merely created.
        QFile old(QStringLiteral("Zelqon.tmp"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older copy");
        old.close();
        dialogs.clear();
        Run second;
        QVERIFY(dialogs.shown.isEmpty());
        QFile db(QStringLiteral("Zelqon.db")), copy(QStringLiteral("Zelqon.tmp"));
        QVERIFY(db.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), db.readAll());
        // A second start copies the file but opens no connection before a password is entered.
        QVERIFY(!login->FDConnection1->Connected());
        QVERIFY(second.logIn(QStringLiteral("840729")));
        QCOMPARE(scalar(*login->FDConnection1, QStringLiteral("select count(*) from mocan")).toInt(), 14);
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
        // A wrong password leaves the connection closed.
        QVERIFY(!login->FDConnection1->Connected());
        // Surrounding spaces and the tab are trimmed; the connection's password parameter checked
        // below holds only the trimmed key.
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
        // A fallback exit with code 1 fails the comparison instead of hanging if closing the login
        // window does not end the event loop.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }

    void passwordChange_data()
    {
        QTest::addColumn<QString>("oldTyped");
        QTest::addColumn<QString>("newTyped");
        QTest::addColumn<QString>("confirmTyped");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("nextStartKey");   // the key the file opens with afterwards
        // nextStartKey is the key the following start must accept: unchanged after a rejected
        // change, the trimmed new text after a successful one.
        QTest::newRow("mismatch") << "840729" << "abc" << "abd" << "确定密码不同" << "840729";
        QTest::newRow("wrong old") << "111111" << "abc" << "abc" << "密码错误" << "840729";
        // Old, new and confirm are all trimmed, so " 新密码abc" and "新密码abc " match and become the
        // key.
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
            passedit->show();
            passedit->Edit1->setText(oldTyped);
            passedit->Edit2->setText(newTyped);
            passedit->Edit3->setText(confirmTyped);
            passedit->Button2->click();
            QCOMPARE(dialogs.messages(), QStringList{message});
            TFDConnection &conn = *login->FDConnection1;
            // A wrong old password closes the shared connection, so the data module's query on it
            // fails until the next login.
            if (message == QStringLiteral("密码错误")) {
                QVERIFY(!conn.Connected());
                shuju->FDQuery1->SQL.setText(QStringLiteral("select count(*) from mocan"));
                QVERIFY_THROWS_EXCEPTION(EDatabaseError, shuju->FDQuery1->Open());
            } else {
                // The running program goes on without a new login.
                QCOMPARE(scalar(conn, QStringLiteral("select count(*) from mocan")).toInt(), 14);
            }
        }
        QCOMPARE(fileHead(QStringLiteral("Zelqon.db")) == kPlainHeader, nextStartKey.isEmpty());
        dialogs.clear();
        Run next;
        // The file now exists, so no initial-password message is raised.
        QVERIFY(dialogs.shown.isEmpty());
        if (nextStartKey != QStringLiteral("840729")) {
            // After a successful change the old key is refused with the usual wrong-password
            // message.
            QVERIFY(!next.logIn(QStringLiteral("840729")));
            QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("密码错误")});
        }
        QVERIFY(next.logIn(nextStartKey));
        // The seed rows survive the change of key, so the data is kept rather than recreated.
        QCOMPARE(scalar(*login->FDConnection1, QStringLiteral("select count(*) from kuaidname")).toInt(), 3);
    }
};

// QTEST_MAIN creates a full application object, which the windows and the event loop in the close
// test need.
QTEST_MAIN(TestLogin)
#include "test_login.moc"
