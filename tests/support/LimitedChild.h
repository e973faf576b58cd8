#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QtTest>
#include <sys/resource.h>

// One case of a test run again in a copy of the test program, with a bound
// on the memory and the processor time it may take from a chosen point on:
// a case that would take the machine's memory or hang fails instead, and
// the test program itself goes on.
//
//   void hostile() {
//       if (!LimitedChild::inChild())
//           return LimitedChild::runThisCase();
//       ... prepare ...
//       LimitedChild::limit(300 << 20, 10);
//       ... the work, checked as usual ...
//   }
namespace LimitedChild {

inline bool inChild()
{
    return qEnvironmentVariableIsSet("ZELQON_LIMITED_CHILD");
}

// Under a sanitizer the process holds memory the sanitizer's way (shadow
// memory, a quarantine of freed blocks) and takes several times the
// processor time: memory is not bounded there, and time is bounded more
// loosely. A case that needs memory to run out cannot run there.
inline bool underSanitizer()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

// Kilobytes of a line of /proc/self/status ("VmSize", "VmHWM").
inline qint64 statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// In the child: from here on the process may take 'bytes' of address space
// more than it holds now, and 'cpuSeconds' of processor time more than it
// has used; past the first an allocation fails, past the second the
// process is killed.
inline void limit(qint64 bytes, int cpuSeconds)
{
    if (underSanitizer()) {
        cpuSeconds *= 4;
    } else {
        const rlim_t space = rlim_t(statusKb("VmSize") * 1024 + bytes);
        const struct rlimit as = {space, space};
        QVERIFY(setrlimit(RLIMIT_AS, &as) == 0);
    }
    struct rusage used;
    getrusage(RUSAGE_SELF, &used);
    const rlim_t cpu = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1 + cpuSeconds);
    const struct rlimit c = {cpu, cpu};
    QVERIFY(setrlimit(RLIMIT_CPU, &c) == 0);
}

// In the parent: runs the current test function with its current data tag
// in a child and fails the test with the child's output when it fails.
// 'environment' adds "NAME=value" entries to the child's environment.
inline void runThisCase(int wallSeconds = 120, const QStringList &environment = {})
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        name += QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELQON_LIMITED_CHILD"), QStringLiteral("1"));
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    p.start(QCoreApplication::applicationFilePath(), {name});
    const bool finished = p.waitForFinished(wallSeconds * 1000);
    if (!finished) {
        p.kill();
        p.waitForFinished();
    }
    const QByteArray output = p.readAll();
    QVERIFY2(finished, qPrintable(QStringLiteral("still running after %1 s:\n").arg(wallSeconds) + QString::fromUtf8(output)));
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
             qPrintable(QStringLiteral("the case failed in its child (killed: %1):\n").arg(p.exitStatus() != QProcess::NormalExit)
                        + QString::fromUtf8(output)));
    qInfo("%s: child done in %lld ms", qPrintable(name), qint64(clock.elapsed()));
}

} // namespace LimitedChild
