#include "platform/data/SafeFile.h"

#include "platform/data/EFileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

QByteArray native(const QString &name)
{
    return QFile::encodeName(name);
}

QString cause()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Links within links are followed this far; a loop ends here too.
const int kMaxLinks = 40;

// The temporary file as the writer sees it: a write that the file takes
// only in part (a full disk) counts as failed, also when the writer does
// not look at what its write gave back.
class CheckedFile : public QIODevice
{
public:
    explicit CheckedFile(QFile &file) : m_file(file) {}
    bool failed() const { return m_failed; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_file.write(data, size) == size)
            return size;
        m_failed = true;
        setErrorString(m_file.errorString());
        return -1;
    }

private:
    QFile &m_file;
    bool m_failed = false;
};

} // namespace

QString resolved(const QString &name)
{
    QString path = name;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(native(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(native(path).constData(), target.data(), size_t(target.size()));
        if (n <= 0)
            return path;
        target.truncate(int(n));
        const QString next = QFile::decodeName(target);
        path = QDir::isAbsolutePath(next)
                   ? next
                   : QDir::cleanPath(QFileInfo(path).path() + QLatin1Char('/') + next);
    }
    return path;
}

QString tempBeside(const QString &target, Work work)
{
    switch (work) {
    case Work::New:
        return target + QStringLiteral(".new");
    case Work::Rekey:
        return target + QStringLiteral(".rekey");
    case Work::Write:
        return target + QStringLiteral(".write");
    case Work::Copy:
        break;
    }
    return target + QStringLiteral(".copy");
}

void createLike(const QString &temp, const QString &model)
{
    struct stat st {};
    const bool like = !model.isEmpty() && ::stat(native(model).constData(), &st) == 0;
    const mode_t mode = like ? (st.st_mode & 07777) : 0644;
    // Created with at most the model's permissions (the umask may take some
    // away), then given exactly those, before anything is written into it.
    const int fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        throw EFileError(QStringLiteral("无法创建文件 \"%1\"：%2").arg(temp, cause()));
    bool ok = true;
    if (like) {
        // Only root may give the file away; anyone else keeps it as made.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM)
            ok = false;
        if (ok && ::fchmod(fd, mode) != 0)
            ok = false;
    }
    const QString why = ok ? QString() : cause();
    ::close(fd);
    if (!ok) {
        ::unlink(native(temp).constData());
        throw EFileError(QStringLiteral("无法设置文件 \"%1\" 的权限：%2").arg(temp, why));
    }
}

void flush(const QString &file)
{
    const int fd = ::open(native(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw EFileError(QStringLiteral("无法打开文件 \"%1\"：%2").arg(file, cause()));
    const bool ok = ::fsync(fd) == 0;
    const QString why = ok ? QString() : cause();
    ::close(fd);
    if (!ok)
        throw EFileError(QStringLiteral("无法写入文件 \"%1\"：%2").arg(file, why));
}

void moveInto(const QString &temp, const QString &target, bool replace)
{
    const QByteArray from = native(temp);
    const QByteArray to = native(target);
    int rc;
    if (replace) {
        rc = ::rename(from.constData(), to.constData());
    } else {
        rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without that kind of rename: a new hard link
            // fails as well when the name is taken.
            rc = ::link(from.constData(), to.constData());
            if (rc == 0)
                ::unlink(from.constData());
        }
    }
    if (rc != 0)
        throw EFileError(QStringLiteral("无法替换文件 \"%1\"：%2").arg(target, cause()));

    // The rename is done; flushing the folder makes it last. A file system
    // that cannot flush a folder is no reason to call the move failed.
    const int dir = ::open(native(QFileInfo(target).path()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void removeTemp(const QString &temp)
{
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
}

void removeLeftovers(const QString &target)
{
    const QString file = resolved(target);
    for (Work work : {Work::New, Work::Rekey, Work::Copy, Work::Write})
        removeTemp(tempBeside(file, work));
    // A super-journal ("-mj" and a random suffix) left over from a killed
    // transaction that wrote two files. While the file's own journal is
    // there the engine may still need it to roll that journal back, so it
    // stays until then.
    if (!QFileInfo::exists(file + QStringLiteral("-journal"))) {
        const QFileInfo info(file);
        const QDir dir = info.dir();
        const QStringList supers = dir.entryList({info.fileName() + QStringLiteral("-mj*")},
                                                 QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : supers)
            QFile::remove(dir.filePath(name));
    }
}

void copyOver(const QString &source, const QString &target, const QString &modeOf)
{
    const QString dest = resolved(target);
    const QString tmp = tempBeside(dest, Work::Copy);
    try {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("无法读取 %1（%2）").arg(source, in.errorString()));
        removeTemp(tmp);
        const QString model = !modeOf.isEmpty() ? modeOf : QFile::exists(dest) ? dest : source;
        createLike(tmp, model);
        QFile out(tmp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
            throw EFileError(QStringLiteral("无法写入 %1（%2）").arg(tmp, out.errorString()));
        QByteArray chunk;
        while (!in.atEnd()) {
            chunk = in.read(1 << 20);
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                break;
            if (out.write(chunk) != chunk.size())
                throw EFileError(QStringLiteral("无法写入 %1（%2）").arg(target, out.errorString()));
        }
        if (in.error() != QFileDevice::NoError)
            throw EFileError(QStringLiteral("无法读取 %1（%2）").arg(source, in.errorString()));
        if (!out.flush())
            throw EFileError(QStringLiteral("无法写入 %1（%2）").arg(target, out.errorString()));
        out.close();
        flush(tmp);
        moveInto(tmp, dest, true);
    } catch (const EFileError &) {
        removeTemp(tmp);
        throw;
    }
}

void writeOver(const QString &target, const std::function<bool(QIODevice &)> &write)
{
    const QString dest = resolved(target);
    const QString tmp = tempBeside(dest, Work::Write);
    try {
        removeTemp(tmp);   // a leftover of an interrupted write
        createLike(tmp, QFile::exists(dest) ? dest : QString());
        QFile out(tmp);
        if (!out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
            throw EFileError(QStringLiteral("无法写入文件 \"%1\"：%2").arg(target, out.errorString()));
        CheckedFile checked(out);
        checked.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        // The last buffered bytes are written and checked before the file
        // goes into place: a write that fails on the final flush must not
        // put a cut-off file there.
        const bool written = write(checked);
        if (!written || checked.failed() || !out.flush() || out.error() != QFileDevice::NoError)
            throw EFileError(QStringLiteral("无法写入文件 \"%1\"：%2")
                                 .arg(target, out.error() != QFileDevice::NoError ? out.errorString()
                                              : checked.failed()                 ? checked.errorString()
                                                                                 : QStringLiteral("写入没有完成")));
        out.close();
        flush(tmp);
        moveInto(tmp, dest, true);
    } catch (...) {
        removeTemp(tmp);
        throw;
    }
}

void writeOver(const QString &target, const QByteArray &bytes)
{
    writeOver(target, [&](QIODevice &out) { return out.write(bytes) == bytes.size(); });
}

} // namespace SafeFile
