#pragma once

#include <QList>
#include <QString>

// One running copy of the program per database: the folder that holds the
// database is locked exclusively for as long as the program runs, and so is
// the database file itself, so that a second folder whose database is a
// hard link to the same file is refused too. The locks are the system's, so
// they go when the program ends or dies; no file is made, and nothing left
// on disk can ever mean "locked". A file system that cannot lock (a network
// folder) leaves the program running unlocked.
class FolderLock
{
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Locks the folder 'folder' and, when the database file 'database'
    // (a name in that folder, which may be a link) lies in another folder,
    // that folder too; and the database file, when it exists. False only
    // when another running program holds one of the locks; a folder or file
    // that cannot be opened or locked is left unlocked.
    bool acquire(const QString &folder, const QString &database);
    void release();
    bool held() const { return !m_fds.isEmpty() || m_fileFd >= 0; }
    // After a refused acquire: whether it was the database file that another
    // program holds (reached from a folder of its own), not a folder.
    bool databaseInUse() const { return m_databaseInUse; }

    // A new file has been renamed into the place of the database file
    // 'database' (a name relative to the current folder, or absolute): every
    // lock of this program on that database moves to the new file. Call it
    // with no connection of the engine open on the old file or the new one.
    static void databaseReplaced(const QString &database);

private:
    void relockDatabase();

    QList<int> m_fds;
    QString m_database;   // the database file, its folder's real path
    int m_fileFd = -1;
    bool m_databaseInUse = false;
};
