#include "platform/data/FolderLock.h"

#include "platform/data/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The byte of the database file that the lock takes: one the engine never
// locks. Its unix layer locks 512 bytes from 1 GiB on (the pending byte, the
// reserved byte and the shared range); this is the first byte after them.
const off_t kOwnByte = 0x40000000 + 512;

enum class Take { Locked, Held, Unlocked };

// Locks the database file through a descriptor of its own. The lock is an
// open file description's, tied to that descriptor alone: the engine's own
// record locks on the file neither see it nor take it with them when the
// engine closes the file (closing any descriptor of a file drops every
// classic record lock the process holds on it, and a flock is emulated by
// a lock on the whole file on network file systems, where it would stop the
// engine). Only a lock held by another means another copy; a file that
// cannot be opened for writing or locked at all runs unlocked.
Take lockFile(const QString &path, int &fd)
{
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Take::Unlocked;
    struct flock one {};
    one.l_type = F_WRLCK;
    one.l_whence = SEEK_SET;
    one.l_start = kOwnByte;
    one.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &one) == 0)
        return Take::Locked;
    const int why = errno;
    ::close(fd);
    fd = -1;
    return why == EAGAIN || why == EACCES ? Take::Held : Take::Unlocked;
}

// The database file a name stands for, links followed, as one text for
// every way of naming it: its folder's real path and its own name.
QString databaseKey(const QString &name)
{
    const QFileInfo file(SafeFile::resolved(QDir::current().absoluteFilePath(name)));
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + file.fileName();
}

std::mutex registryMutex;
std::vector<FolderLock *> &registry()
{
    static std::vector<FolderLock *> locks;
    return locks;
}

} // namespace

FolderLock::~FolderLock()
{
    release();
}

bool FolderLock::acquire(const QString &folder, const QString &database)
{
    release();
    m_databaseInUse = false;
    QStringList folders{QFileInfo(folder).canonicalFilePath()};
    const QString real = QFileInfo(QFileInfo(SafeFile::resolved(QDir(folder).filePath(database))).path())
                             .canonicalFilePath();
    if (!real.isEmpty() && !folders.contains(real))
        folders << real;
    for (const QString &path : folders) {
        // Opened without being inherited by the programs this one starts
        // (the help file's viewer), so the lock ends with this program.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fds << fd;
            continue;
        }
        const int why = errno;
        ::close(fd);
        // Only a lock held by another means another copy. A folder that
        // cannot be locked at all (a network folder: ENOLCK, or EBADF where
        // the lock needs a file open for writing) runs as it would without.
        if (why == EWOULDBLOCK) {
            release();
            return false;
        }
    }
    // The database file itself, which a hard link may share with a folder
    // of another copy. A first start has none yet: the lock is taken when
    // the new file is put in place.
    m_database = databaseKey(QDir(folder).filePath(database));
    if (lockFile(m_database, m_fileFd) == Take::Held) {
        release();
        m_databaseInUse = true;
        return false;
    }
    std::lock_guard<std::mutex> lock(registryMutex);
    registry().push_back(this);
    return true;
}

void FolderLock::release()
{
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        auto &locks = registry();
        locks.erase(std::remove(locks.begin(), locks.end(), this), locks.end());
    }
    for (const int fd : std::as_const(m_fds))
        ::close(fd);
    m_fds.clear();
    if (m_fileFd >= 0)
        ::close(m_fileFd);
    m_fileFd = -1;
    m_database.clear();
}

void FolderLock::databaseReplaced(const QString &database)
{
    const QString key = databaseKey(database);
    std::lock_guard<std::mutex> lock(registryMutex);
    for (FolderLock *held : registry())
        if (held->m_database == key)
            held->relockDatabase();
}

// The lock goes to the file that now has the database's name. No other
// program can know that file yet, so taking it cannot meet another's lock;
// the old file, gone from its place, is let go.
void FolderLock::relockDatabase()
{
    const QByteArray name = QFile::encodeName(m_database);
    struct stat now {};
    struct stat locked {};
    if (m_fileFd >= 0 && ::stat(name.constData(), &now) == 0 && ::fstat(m_fileFd, &locked) == 0
        && now.st_dev == locked.st_dev && now.st_ino == locked.st_ino)
        return;   // still the same file
    int fd = -1;
    lockFile(m_database, fd);
    if (m_fileFd >= 0)
        ::close(m_fileFd);
    m_fileFd = fd;
}
