#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

// One case of a test run again in a copy of the test program that has a
// small RAM disk of its own, so that a write fills the disk for real
// (ENOSPC). The disk is mounted in a mount namespace of the child alone:
// nothing outside sees it, and it goes with the child. The child's
// temporary files (TempWorkDir, QTemporaryDir) lie on it.
//
//   void fullDisk() {
//       if (!SmallDisk::inChild())
//           return SmallDisk::runThisCase(QStringLiteral("1m"));
//       ... the work, on a disk of 1 MiB ...
//   }
namespace SmallDisk {

inline bool inChild()
{
    return qEnvironmentVariableIsSet("ZELQON_SMALL_DISK");
}

// In the parent: runs the current test function (without data tag) in a
// child on a disk of 'size' (as tmpfs takes it: "1m", "256k"); skips where
// the system allows no mount namespace.
inline void runThisCase(const QString &size)
{
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}) != 0)
        QSKIP("no mount namespace for a small disk here");
    QTemporaryDir mountPoint;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELQON_SMALL_DISK"), mountPoint.path());
    env.insert(QStringLiteral("TMPDIR"), mountPoint.path());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("mount -t tmpfs -o size=\"$1\" tmpfs \"$2\" && shift 2 && exec \"$@\""),
             QStringLiteral("sh"), size, mountPoint.path(), QCoreApplication::applicationFilePath(),
             QString::fromLatin1(QTest::currentTestFunction())});
    // The child ends on every path: killed when it outlives its time.
    const bool finished = p.waitForFinished(120000);
    if (!finished) {
        p.kill();
        p.waitForFinished();
    }
    const QByteArray output = p.readAll();
    QVERIFY2(finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, output.constData());
}

} // namespace SmallDisk
