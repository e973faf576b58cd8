#include "platform/data/FolderLock.h"

#include "platform/data/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FolderLock::~FolderLock()
{
    release();
}

bool FolderLock::acquire(const QString &folder, const QString &database)
{
    release();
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
    return true;
}

void FolderLock::release()
{
    for (const int fd : std::as_const(m_fds))
        ::close(fd);
    m_fds.clear();
}
