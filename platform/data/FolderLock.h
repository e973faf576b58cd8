#pragma once

#include <QList>
#include <QString>

// One running copy of the program per database: the folder that holds the
// database is locked exclusively for as long as the program runs. The lock
// is the system's (flock on the folder itself), so it goes when the program
// ends or dies; no file is made, and nothing left on disk can ever mean
// "locked".
class FolderLock
{
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Locks the folder 'folder' and, when the database file 'database'
    // (a name in that folder, which may be a link) lies in another folder,
    // that folder too. False only when another running program holds one
    // of the locks; a folder that cannot be opened or locked (a network
    // folder without locks) is left unlocked.
    bool acquire(const QString &folder, const QString &database);
    void release();
    bool held() const { return !m_fds.isEmpty(); }

private:
    QList<int> m_fds;
};
