#pragma once

#include <QString>

class TFDConnection;

// The backup of the database: a byte-for-byte copy of the database file in
// the backup file, and the way back. Both files are replaced only whole
// (through SafeFile), and a failure says what failed and leaves the file
// it would have replaced as it was.
class DatabaseBackup
{
public:
    explicit DatabaseBackup(TFDConnection *conn, const QString &database = QStringLiteral("Zelqon.db"),
                            const QString &backup = QStringLiteral("Zelqon.bak"));

    // Copies the database over the backup while the connection holds a
    // read transaction, so that no writer commits in the middle and the
    // copy is one whole state of the database. False with the cause in
    // 'why'; the previous backup then stays.
    bool backup(QString &why);

    enum class Restore {
        Done,        // the backup is the database now; the connection is closed
        NoBackup,    // there is no backup file; nothing changed
        NotWhole,    // the backup is not a whole database; nothing changed
        Failed,      // the copy or the replacement failed ('why'); the database is as it was
    };
    // Puts the backup in the place of the database, its connection closed
    // first. The backup is copied beside the database and checked there
    // before anything is replaced: a copy that opens with the connection's
    // key (or, not encrypted, without one) must pass the engine's checks
    // and hold the program's tables; one that opens with neither, a backup
    // made under an earlier password, must be a whole encrypted file.
    Restore restore(QString &why);

    // Whether a file can be a backup of the database, read as the
    // connection would read it (see restore()).
    bool isWholeBackup(const QString &file) const;

private:
    TFDConnection *m_conn;
    QString m_database;
    QString m_backup;
};
