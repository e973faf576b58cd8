#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstring>

// The process's memory from /proc (Linux), in MB: statusMB("VmRSS:") is the
// resident size now, statusMB("VmHWM:") its high-water mark since the last
// clearPeakMemory().
inline double statusMB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(strlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Resets the high-water mark to the resident size now.
inline void clearPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
