#include "platform/data/SafeFile.h"

#include "platform/data/EFileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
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
    return causeOf(errno);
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
    int error() const { return m_error; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_file.write(data, size) == size)
            return size;
        m_failed = true;
        m_error = errno;
        return -1;
    }

private:
    QFile &m_file;
    bool m_failed = false;
    int m_error = 0;
};

} // namespace

QString causeOf(int error, bool reading)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EACCES:
    case EPERM:
        return reading ? QStringLiteral("没有读取权限") : QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("没有写入权限，磁盘只读");
    case EIO:
        return QStringLiteral("读写错误");
    case EFBIG:
        return QStringLiteral("文件超过允许的大小");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case EISDIR:
        return QStringLiteral("这是一个文件夹");
    case ENOTDIR:
        return QStringLiteral("路径中的一项不是文件夹");
    case EEXIST:
        return QStringLiteral("文件已经存在");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正在被使用");
    case EXDEV:
        return QStringLiteral("不能移到另一个磁盘");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case ELOOP:
        return QStringLiteral("链接层次太多");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件太多");
    case ENOMEM:
        return QStringLiteral("内存不足");
    case 0:
        return QStringLiteral("原因不明");
    default:
        return QStringLiteral("系统错误 %1").arg(error);
    }
}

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

namespace {

// Creates 'temp' empty and exclusively like 'model' (see createLike) and
// gives it open for writing; -1 with errno set when that fails, and then
// no file is left.
int createdLike(const QString &temp, const QString &model)
{
    struct stat st {};
    const bool like = !model.isEmpty() && ::stat(native(model).constData(), &st) == 0;
    const mode_t mode = like ? (st.st_mode & 07777) : 0644;
    // Created with at most the model's permissions (the umask may take some
    // away), then given exactly those, before anything is written into it.
    const int fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 || !like)
        return fd;
    // Only root may give the file away; anyone else keeps it as made.
    if ((::fchown(fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) || ::fchmod(fd, mode) != 0) {
        const int saved = errno;
        ::close(fd);
        ::unlink(native(temp).constData());
        errno = saved;
        return -1;
    }
    return fd;
}

} // namespace

void createLike(const QString &temp, const QString &model)
{
    const int fd = createdLike(temp, model);
    if (fd < 0)
        throw EFileError(QStringLiteral("无法创建文件 \"%1\"：%2").arg(temp, cause()));
    ::close(fd);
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

namespace {

// Writes all of 'size' bytes; false with errno set when the file takes
// fewer (a full disk gives a short write first, then ENOSPC).
bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

QString copyBeside(const QString &source, const QString &target, const QString &modeOf)
{
    const QString dest = resolved(target);
    const QString tmp = tempBeside(dest, Work::Copy);
    // The user knows the files by the names given, not by the temporary one.
    const auto failed = [&](const char *what, const QString &file, bool reading) {
        const int error = errno;
        return EFileError(QStringLiteral("%1 %2（%3）").arg(QString::fromUtf8(what), file, causeOf(error, reading)));
    };
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw failed("无法读取", source, true);
    int out = -1;
    try {
        removeTemp(tmp);
        struct stat st {};
        const QString model = !modeOf.isEmpty() ? modeOf : ::stat(native(dest).constData(), &st) == 0 ? dest : source;
        out = createdLike(tmp, model);
        if (out < 0)
            throw failed("无法写入", target, false);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(in, chunk.data(), size_t(chunk.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw failed("无法读取", source, true);
            if (n == 0)
                break;
            if (!writeAll(out, chunk.constData(), n))
                throw failed("无法写入", target, false);
        }
        if (::fsync(out) != 0)
            throw failed("无法写入", target, false);
        const int rc = ::close(out);
        out = -1;
        if (rc != 0)
            throw failed("无法写入", target, false);
    } catch (const EFileError &) {
        if (out >= 0)
            ::close(out);
        ::close(in);
        removeTemp(tmp);
        throw;
    }
    ::close(in);
    return tmp;
}

void copyOver(const QString &source, const QString &target, const QString &modeOf)
{
    const QString tmp = copyBeside(source, target, modeOf);
    try {
        moveInto(tmp, resolved(target), true);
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
        // The cause is the system's error of the failing call, read at once.
        const auto failed = [&](int error) {
            return EFileError(QStringLiteral("无法写入文件 \"%1\"（%2）")
                                  .arg(target, error != 0 ? causeOf(error) : QStringLiteral("写入没有完成")));
        };
        if (!out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly))
            throw failed(errno);
        CheckedFile checked(out);
        checked.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const bool written = write(checked);
        if (checked.failed())
            throw failed(checked.error());
        // The last buffered bytes are written and checked before the file
        // goes into place: a write that fails on the final flush must not
        // put a cut-off file there.
        errno = 0;
        if (!out.flush() || out.error() != QFileDevice::NoError)
            throw failed(errno != 0 ? errno : EIO);
        if (!written)
            throw failed(0);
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
