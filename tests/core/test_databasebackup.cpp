/*
 * Tests the backup and restore of the encrypted store file through DatabaseBackup, each case on a
 * fresh StoreDb whose database file is read and compared byte by byte with the backup. The helpers
 * fill the contact table so the file spans many pages, take a backup and return its bytes, and
 * build a broken backup from a good one. Each case then checks what a restore reports, the file
 * bytes, whether the connection stays open, and that FileFaults::names gives just the backup and
 * the database. The cases on folder permissions and a full disk run only where the support code
 * can arrange them.
 */
#include "core/DatabaseBackup.h"
#include "core/StoreDb.h"
#include "platform/data/TFDConnection.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include "support/SmallDisk.h"

#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The same file name StoreDb gives its database; every case reads both files by these relative
// names.
const QString kDb = QStringLiteral("Zelqon.db");
const QString kBak = QStringLiteral("Zelqon.bak");

// Rows enough for the file to span many pages.
void fill(StoreDb &db, int rows = 200)
{
    // The recursive query counts from 1 to the given number and inserts one contact for each. With
    // the default 200 and the two first-start contacts, the table holds 202 rows, the count the
    // restore cases expect back.
    db.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                           "insert into kehu (paiID, ty, Name) select i, 0, '联系人' || i from n")
                .arg(rows));
}

QByteArray backupOf(StoreDb &db)
{
    // A failed backup only warns: the case then reads whatever the backup file holds, and its own
    // comparisons report the failure.
    QString why;
    if (!DatabaseBackup(&db.conn).backup(why))
        qWarning("backup failed: %s", qPrintable(why));
    return readBytes(kBak);
}

mode_t modeOf(const QString &file)
{
    // Zeroed first, so a failed stat gives mode 0. The mask keeps the permission, setuid, setgid
    // and sticky bits and drops the file type, so the result compares directly with a value such
    // as 0640.
    struct stat st {};
    ::stat(QFile::encodeName(file).constData(), &st);
    return st.st_mode & 07777;
}

// The database answers a read and takes a write.
void usable(StoreDb &db)
{
    // A read, a write, then the read again, which must see exactly one more row.
    const qlonglong before = db.count(QStringLiteral("kehu"));
    db.exec(QStringLiteral("insert into kehu (Name) values ('之后')"));
    QCOMPARE(db.count(QStringLiteral("kehu")), before + 1);
}

// Each kind is one way a backup file can be unusable; damaged builds it.
enum Damage { CutInPage, CutAtPage, FirstPageOnly, Empty, Text, ForeignPlain, ForeignKeyed, DamagedPage };

// A bad backup made from a good one.
QByteArray damaged(Damage damage, const QByteArray &good)
{
    // Cuts and offsets below are measured in pages of the encrypted file.
    const int page = int(TFDConnection::EncryptedPageSize());
    switch (damage) {
    case CutInPage:
        // Drops a third of a page from the end, so the file stops partway through a page. With a
        // page of 4096 bytes, for example, the last 1365 bytes go.
        return good.left(good.size() - page / 3);
    case CutAtPage:
        // Drops two whole pages, so the length stays on a page boundary when the good file ends on
        // one.
        return good.left(good.size() - 2 * page);
    case FirstPageOnly:
        return good.left(page);
    case Empty:
        return QByteArray();
    case Text:
        // Comma-separated text repeated 40 times: a file of some size that is no database at all.
        return QStringLiteral("收件人姓名,收件人电话\n张三,13800000000\n").repeated(40).toUtf8();
    case ForeignPlain:
    case ForeignKeyed: {
        // Another program's database, not encrypted or under the same key.
        const QString file = QStringLiteral("foreign.db");
        {
            TFDConnection other;
            // An empty password gives an unencrypted file, and "k" the same key as StoreDb's
            // database. That second file decrypts but holds another program's table. The inner
            // scope ends the connection before its bytes are read.
            TestDatabase::use(other, file, damage == ForeignKeyed ? QStringLiteral("k") : QString());
            other.ExecSQL(QStringLiteral("create table orders (id integer primary key, item text)"));
            other.ExecSQL(QStringLiteral("insert into orders (item) values ('x')"));
        }
        const QByteArray bytes = readBytes(file);
        // Removed so that only the backup and the database are left in the folder, as
        // damagedBackupIsRefused checks.
        QFile::remove(file);
        return bytes;
    }
    case DamagedPage: {
        // Some bytes of a page in the middle of the file changed.
        QByteArray bytes = good;
        // Halfway into the middle page. For a file of 10 pages: 10 / 2 = 5, so the offset is 5
        // pages plus half a page, inside the sixth page. XOR with the nonzero 0x5a changes each of
        // the eight bytes.
        const int at = (bytes.size() / page / 2) * page + page / 2;
        for (int i = 0; i < 8; ++i)
            bytes[at + i] = char(bytes[at + i] ^ 0x5a);
        return bytes;
    }
    }
    // Reached only for a value outside the enum.
    return QByteArray();
}

} // namespace

// The backup and the restore on real encrypted database files.
class TestDatabaseBackup : public QObject
{
    Q_OBJECT

private slots:
    // The backup is the database file byte for byte, and taking it leaves the connection open and
    // working.
    void backupIsACopyOfTheDatabase()
    {
        StoreDb db;
        fill(db);
        const QByteArray bak = backupOf(db);
        QVERIFY(!bak.isEmpty());
        QCOMPARE(bak, readBytes(kDb));
        QVERIFY(db.conn.Connected());
        usable(db);
    }

    // The backup put back, and the database then reads as it was then.
    void restoreOfAGoodBackup()
    {
        StoreDb db;
        fill(db);
        const QByteArray bak = backupOf(db);
        db.exec(QStringLiteral("delete from kehu"));
        QString why;
        // The restore closes the connection. The later count of 202 shows that the backed-up rows
        // came back over the emptied table.
        QCOMPARE(DatabaseBackup(&db.conn).restore(why), DatabaseBackup::Restore::Done);
        QVERIFY(!db.conn.Connected());
        QCOMPARE(readBytes(kDb), bak);
        QCOMPARE(db.count(QStringLiteral("kehu")), 202);
        QCOMPARE(FileFaults::names(), (QStringList{kBak, kDb}));
    }

    void restoreWithoutBackup()
    {
        StoreDb db;
        const QByteArray before = readBytes(kDb);
        QString why;
        // Without a backup file the restore reports NoBackup and touches neither the connection
        // nor the file.
        QCOMPARE(DatabaseBackup(&db.conn).restore(why), DatabaseBackup::Restore::NoBackup);
        QVERIFY(db.conn.Connected());
        QCOMPARE(readBytes(kDb), before);
    }

    void damagedBackupIsRefused_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<bool>("keyChanged");
        QTest::newRow("cut short in a page") << int(CutInPage) << false;
        QTest::newRow("cut short at a page") << int(CutAtPage) << false;
        QTest::newRow("first page only") << int(FirstPageOnly) << false;
        QTest::newRow("empty") << int(Empty) << false;
        QTest::newRow("text file") << int(Text) << false;
        QTest::newRow("foreign database") << int(ForeignPlain) << false;
        QTest::newRow("foreign database, same key") << int(ForeignKeyed) << false;
        QTest::newRow("damaged page") << int(DamagedPage) << false;
        // In these rows the database's password is changed before the restore, so the damaged
        // backup is also under an older key.
        QTest::newRow("older key, cut short") << int(CutInPage) << true;
        QTest::newRow("older key, empty") << int(Empty) << true;
    }

    // Nothing is replaced: the database keeps every byte and goes on
    // working, and nothing is left beside it.
    void damagedBackupIsRefused()
    {
        QFETCH(int, damage);
        QFETCH(bool, keyChanged);
        StoreDb db;
        fill(db);
        const QByteArray good = backupOf(db);
        writeBytes(kBak, damaged(Damage(damage), good));
        if (keyChanged) {
            // Reopening with NewPassword changes the database's password, so its bytes no longer
            // match the backup, as restoreOfABackupFromBeforeAPasswordChange checks.
            db.conn.Params.Add(QStringLiteral("NewPassword=新的"));
            db.conn.Open();
        }
        const QByteArray before = readBytes(kDb);
        QString why;
        // Every kind of damage, under either key, must be reported as NotWhole.
        QCOMPARE(DatabaseBackup(&db.conn).restore(why), DatabaseBackup::Restore::NotWhole);
        QCOMPARE(readBytes(kDb), before);
        QCOMPARE(FileFaults::names(), (QStringList{kBak, kDb}));
        usable(db);
    }

    // A backup made under the password before a change cannot be read
    // with the new one; it is put back whole, and opens with the old.
    void restoreOfABackupFromBeforeAPasswordChange()
    {
        StoreDb db;
        fill(db);
        const QByteArray bak = backupOf(db);
        db.conn.Params.Add(QStringLiteral("NewPassword=新的"));
        db.conn.Open();
        QVERIFY(readBytes(kDb) != bak);
        QString why;
        // The restore accepts a backup the current password cannot read, puts it back byte for
        // byte, and a new connection under the old key "k" finds all 202 contacts.
        QCOMPARE(DatabaseBackup(&db.conn).restore(why), DatabaseBackup::Restore::Done);
        QCOMPARE(readBytes(kDb), bak);
        TFDConnection old;
        TestDatabase::use(old, kDb, QStringLiteral("k"));
        QCOMPARE(TestDatabase::scalar(old, QStringLiteral("select count(*) from kehu")).toInt(), 202);
    }

    void restoreKeepsTheLinkAndTheMode_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("file") << false;
        QTest::newRow("linked file") << true;
    }

    // The database file stays where the link points, and keeps its
    // permissions, whatever the backup's.
    void restoreKeepsTheLinkAndTheMode()
    {
        QFETCH(bool, linked);
        StoreDb db;
        fill(db);
        const QByteArray bak = backupOf(db);
        db.exec(QStringLiteral("delete from kehu"));
        db.conn.Close();
        const QString real = linked ? QStringLiteral("store/real.db") : kDb;
        if (linked) {
            QVERIFY(QDir().mkdir(QStringLiteral("store")));
            QVERIFY(QFile::rename(kDb, real));
            // The database name becomes a relative link into the store folder, and the link's
            // target is resolved from the link's own folder.
            QVERIFY(::symlink("store/real.db", "Zelqon.db") == 0);
        }
        // The two files get different modes, so the checks below can tell whether the database
        // kept its own 0640 or took the backup's 0604.
        QVERIFY(::chmod(QFile::encodeName(real).constData(), 0640) == 0);
        QVERIFY(::chmod("Zelqon.bak", 0604) == 0);
        QString why;
        QCOMPARE(DatabaseBackup(&db.conn).restore(why), DatabaseBackup::Restore::Done);
        // A link must still be a link after the restore, with the bytes written into its target.
        QCOMPARE(QFileInfo(kDb).isSymLink(), linked);
        QCOMPARE(readBytes(real), bak);
        QCOMPARE(modeOf(real), mode_t(0640));
        QCOMPARE(modeOf(kBak), mode_t(0604));
        QCOMPARE(db.count(QStringLiteral("kehu")), 202);
    }

    // The backup, too, is written where a linked backup file points, with
    // that file's permissions.
    void backupKeepsTheLinkAndTheMode()
    {
        StoreDb db;
        QVERIFY(QDir().mkdir(QStringLiteral("store")));
        // An older file behind the link, with mode 0600, which the backup must overwrite in place.
        writeBytes(QStringLiteral("store/real.bak"), "older");
        QVERIFY(::chmod("store/real.bak", 0600) == 0);
        QVERIFY(::symlink("store/real.bak", "Zelqon.bak") == 0);
        QString why;
        QVERIFY2(DatabaseBackup(&db.conn).backup(why), qPrintable(why));
        QVERIFY(QFileInfo(kBak).isSymLink());
        // The backup's bytes land in the link's target and equal the database file.
        QCOMPARE(readBytes(QStringLiteral("store/real.bak")), readBytes(kDb));
        QCOMPARE(modeOf(QStringLiteral("store/real.bak")), mode_t(0600));
    }

    // A folder that cannot be written: the cause is told in words, and
    // the file that would have been replaced stays.
    void failureNamesItsCause()
    {
        // When permissions cannot be enforced here, a read-only folder would not stop the writes,
        // so the case is skipped.
        PermissionsEnforced enforced;
        if (!enforced.active())
            QSKIP("permissions cannot be enforced here");
        StoreDb db;
        const QByteArray bak = backupOf(db);
        db.exec(QStringLiteral("insert into kehu (Name) values ('备份之后')"));
        const QByteArray before = readBytes(kDb);
        // With the folder read-only, no file can be created in it, so both the backup and the
        // restore fail.
        QVERIFY(::chmod(".", 0555) == 0);
        QString backupWhy, restoreWhy;
        const bool backedUp = DatabaseBackup(&db.conn).backup(backupWhy);
        const DatabaseBackup::Restore restored = DatabaseBackup(&db.conn).restore(restoreWhy);
        ::chmod(".", 0755);
        QVERIFY(!backedUp);
        QCOMPARE(backupWhy, QStringLiteral("无法写入 Zelqon.bak（没有写入权限）"));
        QCOMPARE(restored, DatabaseBackup::Restore::Failed);
        QCOMPARE(restoreWhy, QStringLiteral("无法写入 Zelqon.db（没有写入权限）"));
        // Both files keep their bytes: the old backup, and the database with the row added after
        // it.
        QCOMPARE(readBytes(kBak), bak);
        QCOMPARE(readBytes(kDb), before);
        usable(db);
    }

    // A disk too full for the copy: the backup keeps the previous one, the
    // restore keeps the database, and both say why.
    void fullDisk()
    {
        // The parent runs this case again in a child on a small disk of the given size, then
        // returns.
        if (!SmallDisk::inChild())
            return SmallDisk::runThisCase(QStringLiteral("1m"));
        StoreDb db;
        db.exec(QStringLiteral("create table filler (x blob)"));
        // Free bytes available to the process, or -1 if statvfs fails, which makes the second
        // growUntil stop at once.
        const auto room = [] {
            struct statvfs fs {};
            return ::statvfs(".", &fs) == 0 ? qint64(fs.f_bavail) * qint64(fs.f_frsize) : qint64(-1);
        };
        const auto growUntil = [&](const std::function<bool()> &done) {
            while (!done())
                db.exec(QStringLiteral("insert into filler values (randomblob(20000))"));
        };
        // The database first grows past 200000 bytes, so the backup is large enough that a filled
        // disk cannot take a copy.
        growUntil([&] { return QFileInfo(kDb).size() > 200000; });
        const QByteArray bak = backupOf(db);
        QVERIFY(!bak.isEmpty());
        // No room left for a copy of either file.
        growUntil([&] { return room() < bak.size(); });
        const QByteArray before = readBytes(kDb);

        QString why;
        QVERIFY(!DatabaseBackup(&db.conn).backup(why));
        QCOMPARE(why, QStringLiteral("无法写入 Zelqon.bak（磁盘空间不足）"));
        QCOMPARE(readBytes(kBak), bak);
        why.clear();
        QCOMPARE(DatabaseBackup(&db.conn).restore(why), DatabaseBackup::Restore::Failed);
        QCOMPARE(why, QStringLiteral("无法写入 Zelqon.db（磁盘空间不足）"));
        QCOMPARE(readBytes(kDb), before);
        QCOMPARE(FileFaults::names(), (QStringList{kBak, kDb}));
        // Only the two first-start contacts: this case inserted its rows into filler, not into
        // kehu.
        QCOMPARE(db.count(QStringLiteral("kehu")), 2);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseBackup)
#include "test_databasebackup.moc"
