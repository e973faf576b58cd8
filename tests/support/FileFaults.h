#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// Faults of the file system, made on purpose and undone when the object goes.

// A disk that fills up: no file of this process grows past 'bytes' (writes
// beyond it fail as on a full disk, without the signal that would end the
// process).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Makes file permissions count for the calling thread also when it runs as
// root, who otherwise reads and writes any file: root's overriding
// capabilities are switched off until the object goes. active() is false
// when they could not be switched off.
class PermissionsEnforced
{
public:
    PermissionsEnforced()
    {
        if (geteuid() != 0) {
            m_active = true;
            return;
        }
        __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &head, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_changed = syscall(SYS_capset, &head, reduced) == 0;
        m_active = m_changed;
    }
    ~PermissionsEnforced()
    {
        if (m_changed) {
            __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
            syscall(SYS_capset, &head, m_saved);
        }
    }
    PermissionsEnforced(const PermissionsEnforced &) = delete;
    PermissionsEnforced &operator=(const PermissionsEnforced &) = delete;
    bool active() const { return m_active; }

private:
    __user_cap_data_struct m_saved[2]{};
    bool m_changed = false;
    bool m_active = false;
};

namespace FileFaults {

inline QByteArray bytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The names in a folder, hidden ones included, sorted.
inline QStringList names(const QString &dir = QStringLiteral("."))
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System
                                   | QDir::NoDotAndDotDot,
                               QDir::Name);
}

} // namespace FileFaults
