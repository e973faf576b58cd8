#include "core/DatabaseBackup.h"

#include "core/Schema.h"
#include "platform/data/EDatabaseError.h"
#include "platform/data/EFileError.h"
#include "platform/data/FolderLock.h"
#include "platform/data/SafeFile.h"
#include "platform/data/TFDConnection.h"

#include <QFileInfo>

DatabaseBackup::DatabaseBackup(TFDConnection *conn, const QString &database, const QString &backup)
    : m_conn(conn), m_database(database), m_backup(backup)
{
}

bool DatabaseBackup::backup(QString &why)
{
    try {
        m_conn->WhileReading([&] { SafeFile::copyOver(m_database, m_backup); });
    } catch (const EFileError &e) {
        why = e.message();
        return false;
    } catch (const EDatabaseError &e) {
        why = e.message();
        return false;
    }
    return true;
}

bool DatabaseBackup::isWholeBackup(const QString &file) const
{
    const TFDConnection::FileReading reading = m_conn->Examine(file);
    if (reading.opens) {
        if (!reading.intact)
            return false;
        for (const QString &table : Schema::tableNames())
            if (!reading.tables.contains(table, Qt::CaseInsensitive))
                return false;
        return true;
    }
    // Made under a key this connection does not know: its pages cannot be
    // read, but it must be a whole number of them.
    const qint64 size = QFileInfo(file).size();
    return size > 0 && size % TFDConnection::EncryptedPageSize() == 0;
}

DatabaseBackup::Restore DatabaseBackup::restore(QString &why)
{
    if (!QFileInfo::exists(m_backup))
        return Restore::NoBackup;
    QString copy;
    bool failed = true;
    try {
        // The copy that will be put in place is the one checked.
        copy = SafeFile::copyBeside(m_backup, m_database);
        if (!isWholeBackup(copy)) {
            SafeFile::removeTemp(copy);
            return Restore::NotWhole;
        }
        // 1. The connection is closed, once it has rolled back what a
        // killed writer may have left (a database it cannot open is
        // replaced as it is).
        try {
            m_conn->WhileReading([] {});
        } catch (const EDatabaseError &) {
        }
        m_conn->Close();
        // 2. The checked copy takes the database's place, which no
        // connection may use meanwhile; the old content's journal does not
        // outlive it.
        TFDConnection::WhileHeldExclusively(m_database, [&] {
            const QString target = SafeFile::resolved(m_database);
            SafeFile::moveInto(copy, target, true);
            // The lock on the database file moves to the new file.
            FolderLock::databaseReplaced(m_database);
        });
        failed = false;
    } catch (const EFileError &e) {
        why = e.message();
    } catch (const EDatabaseError &e) {
        why = e.message();
    }
    if (failed) {
        if (!copy.isEmpty())
            SafeFile::removeTemp(copy);
        return Restore::Failed;
    }
    return Restore::Done;
}
