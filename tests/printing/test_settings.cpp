/*
 * Tests, under Qt Test, how the main window saves the field font and the printer name to the
 * settings file and reads them back, and how its beifen and huifu actions copy the database to
 * Zelqon.bak and put it back. Each test builds a MainRun fixture, drives the window through
 * maindy's widgets and actions, and answers dialogs through run.dialogs. It then checks the
 * settings file, the file bytes on disk and the messages shown. The tests on concurrent use open a
 * second SQLite connection on the database file, from a thread or a forked child, to check that
 * backup and restore stay whole while the file is in use.
 */
#include "MainFixture.h"

#include "start/Tpassedit.h"
#include "platform/data/FolderLock.h"
#include "platform/data/TIniFile.h"
#include "support/FileBytes.h"

#include <QApplication>
#include <QComboBox>
#include <QPalette>
#include <QPlainTextEdit>

#include <sqlite3.h>

#include <atomic>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

QString iniValue(const QString &section, const QString &key)
{
    return TIniFile(Tshuju::IniFileName()).ReadString(section, key, QStringLiteral("<none>"));
}

// Returns the whole file for byte-for-byte comparison. A file that fails to open yields an empty
// array rather than an error, so two unreadable files compare equal.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The field font as the next show reads it back.
TFontDialog readBack()
{
    // Resets the dialog to a Tahoma 8 default before duzitiExecute. Whatever comes back then
    // reflects only what was read from the settings: a flag or size that is not read keeps this
    // default, not the previous choice.
    maindy->FontDialog1 = TFontDialog();
    maindy->FontDialog1.Font = QFont(QStringLiteral("Tahoma"));
    maindy->FontDialog1.Font.setPointSize(8);
    maindy->duzitiExecute();
    return maindy->FontDialog1;
}

// Sets every style flag explicitly, so a data row lists only the flags it turns on.
QFont font(const QString &family, int points, bool bold = false, bool italic = false,
           bool underline = false, bool strikeOut = false)
{
    QFont f(family);
    f.setPointSize(points);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    return f;
}

// A connection of its own on the program's database, as another program
// would have it: the engine's handle, without the program's data layer.
struct OtherConnection {
    sqlite3 *db = nullptr;
    // Opens the existing file read-write without creating it, then keys the connection with the
    // initial password, which is six bytes long. The busy timeout of 10000 ms makes statements
    // wait up to ten seconds for locks the program holds, instead of failing at once.
    OtherConnection()
    {
        sqlite3_open_v2("Zelqon.db", &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(db, "840729", 6);
        exec("PRAGMA busy_timeout = 10000");
    }
    ~OtherConnection() { sqlite3_close(db); }
    // True only when every statement in the string succeeds. sqlite3_exec stops at the first
    // failing statement, so a failed BEGIN…COMMIT string can leave its transaction open.
    bool exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

// Whether a database file opens with the initial password and passes the
// engine's check of every page.
QString integrity(const QString &file)
{
    TFDConnection c;
    TestDatabase::use(c, file, QStringLiteral("840729"));
    // Only the query is guarded: an error it raises is returned as its text. A damaged file then
    // shows up as a string other than "ok" instead of aborting the test.
    try {
        return TestDatabase::scalar(c, QStringLiteral("PRAGMA integrity_check")).toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

// The field font and the printer name in the settings file; the backup
// and its restore.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // Each row lists the fonts confirmed in turn, optional font-style text written by hand
    // afterwards, and the flags expected after reading back. The expected flags are what the
    // read-back yields, which is not always what was chosen. Bold with italic comes back italic
    // only, and underline chosen in the dialog comes back off, but underline written by hand is
    // read.
    void fontRoundTrip_data()
    {
        QTest::addColumn<QList<QFont>>("chosen");      // confirmed one after another
        QTest::addColumn<QString>("handStyle");        // font-style edited by hand afterwards
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("strikeOut");
        const QString wqy = QStringLiteral("WenQuanYi Micro Hei");
        QTest::newRow("bold and italic come back italic")
            << QList<QFont>{font(wqy, 12, true, true)} << QString() << false << true << false << false;
        QTest::newRow("plain after bold comes back bold")
            << QList<QFont>{font(wqy, 12, true), font(wqy, 10)} << QString() << true << false << false << false;
        QTest::newRow("underline is lost")
            << QList<QFont>{font(wqy, 12, false, false, true)} << QString() << false << false << false << false;
        QTest::newRow("strikeout is kept")
            << QList<QFont>{font(wqy, 12, true, false, false, true)} << QString() << false << false << false << true;
        QTest::newRow("hand-edited bold italic")
            << QList<QFont>{font(wqy, 12)} << QStringLiteral("fsBold fsItalic") << true << true << false << false;
        QTest::newRow("hand-edited underline is read")
            << QList<QFont>{font(wqy, 12)} << QStringLiteral("fsUnderline") << false << false << true << false;
    }

    // Each font is answered to the font dialog and confirmed with Button1, so each is saved in
    // turn. Family and size must then match the last one.
    void fontRoundTrip()
    {
        QFETCH(QList<QFont>, chosen);
        QFETCH(QString, handStyle);
        MainRun run;
        for (const QFont &f : chosen) {
            run.dialogs.answerFont(f);
            maindy->Button1->click();
        }
        // Written after the clicks, so the read-back sees only the hand-written style text, not
        // what the saves wrote.
        if (!handStyle.isEmpty())
            TIniFile(Tshuju::IniFileName()).WriteString(QStringLiteral("title"), QStringLiteral("font-style"), handStyle);
        const TFontDialog back = readBack();
        QCOMPARE(back.Font.family(), chosen.last().family());
        QCOMPARE(back.Font.pointSize(), chosen.last().pointSize());
        QTEST(back.Font.bold(), "bold");
        QTEST(back.Font.italic(), "italic");
        QTEST(back.Font.underline(), "underline");
        QTEST(back.Font.strikeOut(), "strikeOut");
    }

    void fontColour()
    {
        MainRun run;
        // The initial colour is the system's window text, stored as such.
        QCOMPARE(maindy->FontDialog1.Color, -16777208);
        QCOMPARE(maindy->FontDialog1.color(), QApplication::palette().color(QPalette::WindowText));
        run.dialogs.answerFont(font(QStringLiteral("WenQuanYi Micro Hei"), 9));
        maindy->Button1->click();
        // The colour number is stored even when it is the system colour, and a plain font leaves
        // the style key unwritten.
        QCOMPARE(iniValue(QStringLiteral("title"), QStringLiteral("font-color")), QStringLiteral("-16777208"));
        QCOMPARE(iniValue(QStringLiteral("title"), QStringLiteral("font-size")), QStringLiteral("9"));
        QCOMPARE(iniValue(QStringLiteral("title"), QStringLiteral("font-style")), QStringLiteral("<none>"));
        QCOMPARE(readBack().color(), QApplication::palette().color(QPalette::WindowText));

        // A chosen colour: red in the lowest byte.
        run.dialogs.answerFont(font(QStringLiteral("WenQuanYi Micro Hei"), 9), true, QColor(10, 20, 200));
        maindy->Button1->click();
        // Red sits in the lowest byte, green in the next and blue in the third: 10 + 20*256 +
        // 200*65536 = 10 + 5120 + 13107200 = 13112330.
        QCOMPARE(iniValue(QStringLiteral("title"), QStringLiteral("font-color")),
                 QString::number(10 + 20 * 256 + 200 * 65536));
        QCOMPARE(readBack().color(), QColor(10, 20, 200));

        // A cancelled dialog changes nothing.
        const QByteArray before = bytesOf(Tshuju::IniFileName());
        // The false answers the dialog with Cancel, so this bold 20 pt Tahoma must not be applied.
        run.dialogs.answerFont(font(QStringLiteral("Tahoma"), 20, true), false);
        maindy->Button1->click();
        // The settings file is byte-identical, and the in-memory font keeps the 9 pt of the last
        // confirmed choice.
        QCOMPARE(bytesOf(Tshuju::IniFileName()), before);
        QCOMPARE(maindy->FontDialog1.Font.pointSize(), 9);
    }

    // A template with two placed elements shows two memo boxes. The confirmed font and colour must
    // reach every box already built, and also the boxes built when the template is selected again.
    void chosenFontReachesTheBoxes()
    {
        MainRun run;
        const int kid = run.addTemplate(QStringLiteral("字体"));
        run.placeElements(kid, {1, 7});
        run.refillTree();
        QVERIFY(run.select(kid));
        QCOMPARE(maindy->memo1m.size(), 2);
        run.dialogs.answerFont(font(QStringLiteral("WenQuanYi Micro Hei"), 16, true), true, QColor(Qt::red));
        maindy->Button1->click();
        for (QPlainTextEdit *box : maindy->memo1m) {
            QCOMPARE(box->font().pointSize(), 16);
            QVERIFY(box->font().bold());
            QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::red));
        }
        // The next selection builds the boxes in it too.
        QVERIFY(run.select(0));
        // Selecting 0 and then kid rebuilds the boxes, which must take the saved font rather than
        // a default.
        QVERIFY(run.select(kid));
        QCOMPARE(maindy->memo1m.first()->font().pointSize(), 16);
    }

    // Each keystroke in the editable combo stores the text under 打印/针打, trimmed of the surrounding
    // spaces, with no confirm step.
    void printerName()
    {
        MainRun run;
        QComboBox *box = maindy->ComboBox4;
        box->lineEdit()->clear();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("  Office Dot-Matrix  "));
        QCOMPARE(iniValue(QStringLiteral("打印"), QStringLiteral("针打")), QStringLiteral("Office Dot-Matrix"));
        // A pick from the list is stored too.
        maindy->fillPrinterBox({QStringLiteral("激光一号"), QStringLiteral("激光二号")});
        // Filling the list with names does not overwrite the stored value.
        QCOMPARE(iniValue(QStringLiteral("打印"), QStringLiteral("针打")), QStringLiteral("Office Dot-Matrix"));
        box->setFocus();
        // Down moves the current text to a list entry, and that pick is stored like typed text.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(iniValue(QStringLiteral("打印"), QStringLiteral("针打")), box->currentText());
        QVERIFY(box->currentText().startsWith(QStringLiteral("激光")));
        // Shown again at the next show.
        const QString stored = box->currentText();
        // The edit text is cleared while hidden, so after show it can only hold the stored name if
        // show reloads it.
        maindy->hide();
        box->setEditText(QString());
        maindy->show();
        QCOMPARE(box->currentText(), stored);
    }

    // Each backup is a byte copy of the database at that moment. The second one replaces the first
    // once the database has changed.
    void backupTwice()
    {
        MainRun run;
        maindy->beifen->trigger();
        QCOMPARE(run.dialogs.messages().last(), QStringLiteral("备份文件文件为：Zelqon.bak 已经生成！"));
        const QByteArray first = bytesOf(QStringLiteral("Zelqon.bak"));
        QCOMPARE(first, bytesOf(QStringLiteral("Zelqon.db")));
        run.addTemplate(QStringLiteral("备份后加的"));
        maindy->beifen->trigger();
        const QByteArray second = bytesOf(QStringLiteral("Zelqon.bak"));
        QVERIFY(second != first);
        QCOMPARE(second, bytesOf(QStringLiteral("Zelqon.db")));
        // The backup is a database that opens with the password.
        TFDConnection bak;
        TestDatabase::use(bak, QStringLiteral("Zelqon.bak"), QStringLiteral("840729"));
        QCOMPARE(TestDatabase::scalar(bak, QStringLiteral("select count(*) from kuaidname where CAPTION='备份后加的'")).toInt(), 1);
        // filter matches substrings, so a leftover such as Zelqon.bak.copy would also count. A
        // size of 1 means no temporary copy was left beside the backup.
        QCOMPARE(QDir(run.dir.path()).entryList(QDir::Files).filter(QStringLiteral("Zelqon.bak")).size(), 1);
    }

    void failedBackupKeepsThePreviousOne()
    {
        MainRun run;
        maindy->beifen->trigger();
        const QByteArray previous = bytesOf(QStringLiteral("Zelqon.bak"));
        QVERIFY(!previous.isEmpty());
        // The database file cannot be read: the open connection keeps its
        // file under another name, a folder stands in its place.
        QVERIFY(QFile::rename(QStringLiteral("Zelqon.db"), QStringLiteral("moved.db")));
        QVERIFY(QDir().mkdir(QStringLiteral("Zelqon.db")));
        run.dialogs.clear();
        maindy->beifen->trigger();
        QCOMPARE(run.dialogs.messages().size(), 1);
        QVERIFY(run.dialogs.messages().first().startsWith(QStringLiteral("数据备份失败")));
        // The earlier backup is untouched, so it is not overwritten before a copy has succeeded.
        QCOMPARE(bytesOf(QStringLiteral("Zelqon.bak")), previous);
        // Names are put back so that the fixture's teardown finds the database.
        QVERIFY(QDir().rmdir(QStringLiteral("Zelqon.db")));
        QVERIFY(QFile::rename(QStringLiteral("moved.db"), QStringLiteral("Zelqon.db")));
    }

    // The backup is no more readable than the database it copies, and a
    // copy an interrupted run left half written goes at the next start.
    void backupPermissionsAndLeftovers()
    {
        // A directory of its own, so the second MainRun at 262 starts on the files the first one
        // left.
        QTemporaryDir dir;
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
        {
            MainRun run(true, dir.path());
            // The database is readable and writable by its owner only, before the backup is made.
            QVERIFY(QFile::setPermissions(QStringLiteral("Zelqon.db"), owner));
            maindy->beifen->trigger();
            QCOMPARE(run.dialogs.messages().last(), QStringLiteral("备份文件文件为：Zelqon.bak 已经生成！"));
            // Masks out the current-user bits, which overlap the owner's, so any group or other
            // permission on the backup fails the comparison.
            QCOMPARE(QFile::permissions(QStringLiteral("Zelqon.bak")) & ~(QFile::ReadUser | QFile::WriteUser), owner);
            // Fakes half-written copies. Leaving the block ends the run, and the next start must
            // remove both while keeping the real backup.
            for (const QString &left : {QStringLiteral("Zelqon.bak.copy"), QStringLiteral("Zelqon.db.copy")}) {
                QFile f(left);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("half");
            }
        }
        MainRun run(false, dir.path());
        QVERIFY(!QFile::exists(QStringLiteral("Zelqon.bak.copy")));
        QVERIFY(!QFile::exists(QStringLiteral("Zelqon.db.copy")));
        QVERIFY(QFile::exists(QStringLiteral("Zelqon.bak")));
    }

    // Backups made while another connection commits large transactions
    // one after another are each one whole database.
    void backupWhileAnotherConnectionWrites()
    {
        MainRun run;
        run.exec(QStringLiteral("create table filler (x blob)"));
        std::atomic<bool> stop{false};
        std::atomic<int> commits{0};
        // Each loop replaces the table with 300 random blobs of 4000 bytes, about 1.2 MB per
        // transaction, so every commit rewrites many pages while backups run.
        std::thread writer([&] {
            OtherConnection other;
            while (!stop) {
                if (other.exec("BEGIN; delete from filler; "
                               "with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                               "insert into filler select randomblob(4000) from n; COMMIT"))
                    ++commits;
                else
                    other.exec("ROLLBACK");
            }
        });
        int made = 0;
        QStringList broken;
        // A backup that does not report success within its attempt is skipped, not counted as
        // broken. Only the backups that were made are checked whole.
        for (int i = 0; i < 30; ++i) {
            run.dialogs.clear();
            maindy->beifen->trigger();
            if (run.dialogs.messages().value(0) != QStringLiteral("备份文件文件为：Zelqon.bak 已经生成！"))
                continue;
            ++made;
            const QString check = integrity(QStringLiteral("Zelqon.bak"));
            if (check != QStringLiteral("ok"))
                broken << check;
        }
        stop = true;
        writer.join();
        // The test only shows something if the writer committed at least once and at least one
        // backup was made alongside it.
        QVERIFY(commits > 0);
        QVERIFY(made > 0);
        QCOMPARE(broken, QStringList());
    }

    // The restore does not replace a database that another connection is
    // using: it says so, and the database stays as it was.
    void restoreRefusedWhileAnotherConnectionUsesTheDatabase_data()
    {
        // Each held statement leaves the other connection inside an open transaction: a read that
        // holds a shared lock, or BEGIN IMMEDIATE with a pending insert.
        QTest::addColumn<QString>("held");
        QTest::newRow("read transaction") << QStringLiteral("BEGIN; select count(*) from kuaidname;");
        QTest::newRow("write pending") << QStringLiteral("BEGIN IMMEDIATE; insert into kehu (Name) values ('x');");
    }

    void restoreRefusedWhileAnotherConnectionUsesTheDatabase()
    {
        QFETCH(QString, held);
        MainRun run;
        maindy->beifen->trigger();
        // Added after the backup, so a restore that went through would lose it; its presence at
        // 331 proves the database was not replaced.
        run.addTemplate(QStringLiteral("备份后加的"));
        const QByteArray db = bytesOf(QStringLiteral("Zelqon.db"));
        OtherConnection other;
        QVERIFY(other.exec(held.toUtf8().constData()));
        run.dialogs.clear();
        maindy->huifu->trigger();
        QCOMPARE(run.dialogs.messages().size(), 1);
        QVERIFY(run.dialogs.messages().first().startsWith(QStringLiteral("恢复数据失败")));
        QCOMPARE(bytesOf(QStringLiteral("Zelqon.db")), db);
        // Ends the held transaction. Only then are integrity and content checked, so the restore
        // left nothing half applied.
        QVERIFY(other.exec("COMMIT"));
        QCOMPARE(integrity(QStringLiteral("Zelqon.db")), QStringLiteral("ok"));
        QCOMPARE(run.scalar(QStringLiteral("select count(*) from kuaidname where CAPTION='备份后加的'")).toInt(), 1);
    }

    // A writer killed in the middle of a transaction left its journal and
    // half its pages in the database: the restore puts the backup in place
    // whole, and no journal of the old file is rolled back into it.
    void restoreAfterAKilledWriter()
    {
        MainRun run;
        run.exec(QStringLiteral("create table filler (x blob)"));
        // 300 blobs of 4000 bytes are far more than the 10-page cache the child sets, so its
        // update must spill pages into the file.
        run.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                                "insert into filler select randomblob(4000) from n"));
        maindy->beifen->trigger();
        const QByteArray backup = bytesOf(QStringLiteral("Zelqon.bak"));
        // The child ends with _exit while its transaction is open, so nothing rolls it back and
        // the journal stays beside the database.
        const pid_t child = ::fork();
        if (child == 0) {
            // A small cache makes the engine write changed pages into the
            // file before the commit, with the journal beside it.
            sqlite3 *db = nullptr;
            sqlite3_open_v2("Zelqon.db", &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_key(db, "840729", 6);
            sqlite3_exec(db, "PRAGMA cache_size = 10; BEGIN; update filler set x = randomblob(4000);",
                         nullptr, nullptr, nullptr);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The journal on disk confirms the child really left a transaction half written before the
        // restore runs.
        QVERIFY(QFile::exists(QStringLiteral("Zelqon.db-journal")));
        run.dialogs.clear();
        maindy->huifu->trigger();
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("备份文件已经恢复，请重新登录！")});
        // No journal remains and the database equals the backup byte for byte, so the old journal
        // was not replayed into the restored file.
        QVERIFY(!QFile::exists(QStringLiteral("Zelqon.db-journal")));
        QCOMPARE(bytesOf(QStringLiteral("Zelqon.db")), backup);
        QCOMPARE(integrity(QStringLiteral("Zelqon.db")), QStringLiteral("ok"));
    }

    // The running program's lock on the database file moves to the restored
    // file: a hard link to it in another folder is refused.
    void restoredDatabaseStaysLocked()
    {
        MainRun run;
        FolderLock running;
        // Holds the program's lock on Zelqon.db in the run's folder through the restore.
        QVERIFY(running.acquire(run.dir.path(), QStringLiteral("Zelqon.db")));
        maindy->beifen->trigger();
        run.dialogs.clear();
        maindy->huifu->trigger();
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("备份文件已经恢复，请重新登录！")});
        QVERIFY(QDir().mkdir(QStringLiteral("other")));
        QVERIFY(::link("Zelqon.db", "other/Zelqon.db") == 0);
        FolderLock second;
        // The hard link reaches the same file from another folder. Its refusal, with
        // databaseInUse, means the lock sits on the restored file itself, not only on its path.
        QVERIFY(!second.acquire(run.dir.file(QStringLiteral("other")), QStringLiteral("Zelqon.db")));
        QVERIFY(second.databaseInUse());
    }

    // No backup is made first, so Zelqon.bak is absent. One message is expected, the connection
    // stays up and the database stays untouched.
    void restoreWithoutBackup()
    {
        MainRun run;
        QVERIFY(run.conn().Connected());
        const QByteArray db = bytesOf(QStringLiteral("Zelqon.db"));
        run.dialogs.clear();
        maindy->huifu->trigger();
        QCOMPARE(run.dialogs.messages().size(), 1);
        QVERIFY(run.dialogs.messages().first().contains(QStringLiteral("没有找到备份文件")));
        QVERIFY(run.conn().Connected());
        QCOMPARE(bytesOf(QStringLiteral("Zelqon.db")), db);
    }

    void failedRestoreKeepsTheDatabase()
    {
        MainRun run;
        const int kid = run.addTemplate(QStringLiteral("恢复前"));
        // A folder named like the backup exists but cannot be read as a file, so the restore must
        // fail before touching the database.
        QVERIFY(QDir().mkdir(QStringLiteral("Zelqon.bak")));   // cannot be read as a file
        const QByteArray db = bytesOf(QStringLiteral("Zelqon.db"));
        run.dialogs.clear();
        maindy->huifu->trigger();
        QCOMPARE(run.dialogs.messages().size(), 1);
        QVERIFY(run.dialogs.messages().first().startsWith(QStringLiteral("恢复数据失败")));
        QCOMPARE(bytesOf(QStringLiteral("Zelqon.db")), db);
        // Still usable: the next action opens it again.
        QCOMPARE(run.scalar(QStringLiteral("select CAPTION from kuaidname where Id=%1").arg(kid)).toString(),
                 QStringLiteral("恢复前"));
    }

    // A backup cut short is refused before anything is replaced, and the
    // database goes on working.
    void restoreOfACutBackupIsRefused()
    {
        MainRun run;
        maindy->beifen->trigger();
        const QByteArray bak = bytesOf(QStringLiteral("Zelqon.bak"));
        // Keeps half the backup plus 100 bytes: a backup of 8192 bytes would become 4096 + 100 =
        // 4196 bytes.
        writeBytes(QStringLiteral("Zelqon.bak"), bak.left(bak.size() / 2 + 100));
        // Added after the cut, so the database differs from any backup, and the unchanged bytes at
        // 428 prove nothing was replaced.
        const int kid = run.addTemplate(QStringLiteral("恢复前"));
        const QByteArray db = bytesOf(QStringLiteral("Zelqon.db"));
        run.dialogs.clear();
        maindy->huifu->trigger();
        QCOMPARE(run.dialogs.messages(),
                 QStringList{QStringLiteral("恢复数据失败：Zelqon.bak 不是完整的数据库备份，数据库没有改变。")});
        QCOMPARE(bytesOf(QStringLiteral("Zelqon.db")), db);
        QVERIFY(run.conn().Connected());
        QCOMPARE(run.scalar(QStringLiteral("select CAPTION from kuaidname where Id=%1").arg(kid)).toString(),
                 QStringLiteral("恢复前"));
    }

    // A backup made under the old password, restored after a change.
    void restoreOfAnOlderBackup()
    {
        // The first run makes a backup holding a template, deletes it, then changes the password.
        // The second run logs in with the new password and restores the older backup. The third
        // run finds that only the initial password opens the restored file, and the template is
        // back.
        QTemporaryDir dir;
        {
            MainRun run(true, dir.path());
            const int kid = run.addTemplate(QStringLiteral("备份里的模板"));
            maindy->beifen->trigger();
            run.exec(QStringLiteral("delete from kuaidname where Id=%1").arg(kid));
            passedit->Edit1->setText(QStringLiteral("840729"));
            passedit->Edit2->setText(QStringLiteral("新密码"));
            passedit->Edit3->setText(QStringLiteral("新密码"));
            // Submits the password change with the current password in Edit1 and the new one
            // twice.
            passedit->Button2Click();
            QCOMPARE(run.dialogs.messages().last(), QStringLiteral("密码修改成功"));
        }
        {
            MainRun run(false, dir.path());
            run.logIn(QStringLiteral("新密码"));
            QVERIFY(maindy->isVisible());
            run.dialogs.clear();
            maindy->huifu->trigger();
            QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("备份文件已经恢复，请重新登录！")});
            // After a successful restore the connection is closed, and the message asks for a new
            // login.
            QVERIFY(!run.conn().Connected());
            // The next database action fails with the data layer's error.
            run.dialogs.clear();
            // select still returns true, but the restored file needs the initial password, so the
            // data layer shows exactly one error dialog.
            QVERIFY(run.select(0));
            QCOMPARE(run.dialogs.shown.size(), 1);
            QCOMPARE(run.dialogs.shown.first().kind, QStringLiteral("error"));
        }
        {
            MainRun run(false, dir.path());
            run.logIn(QStringLiteral("新密码"));
            // The new password no longer opens the restored file, so the main window stays hidden
            // until the initial password is given.
            QVERIFY(!maindy->isVisible());
            run.logIn(QStringLiteral("840729"));
            QVERIFY(maindy->isVisible());
            QCOMPARE(run.scalar(QStringLiteral("select count(*) from kuaidname where CAPTION='备份里的模板'")).toInt(), 1);
        }
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
