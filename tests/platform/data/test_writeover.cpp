#include "platform/data/EFileError.h"
#include "platform/data/SafeFile.h"
#include "support/FileFaults.h"
#include "support/TempWorkDir.h"

#include <QtTest>
#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>

// Writing a file anew: the settings file, the exports and the saved
// reports all replace their file this one way.
class TestWriteOver : public QObject
{
    Q_OBJECT

    static void put(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    static mode_t modeOf(const QString &name)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(name).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }

private slots:
    // The file a link points to is replaced, the link stays a link, and
    // the file keeps its permissions; a new file is made.
    void replacesThroughLinksKeepingTheMode()
    {
        TempWorkDir dir;
        QVERIFY(QDir().mkdir(QStringLiteral("real")));
        put(QStringLiteral("real/zelqon.ini"), "[old]\r\n");
        QVERIFY(::chmod("real/zelqon.ini", 0640) == 0);
        QVERIFY(QFile::link(QStringLiteral("real/zelqon.ini"), QStringLiteral("zelqon.ini")));

        SafeFile::writeOver(QStringLiteral("zelqon.ini"), QByteArray("[new]\r\n"));
        QVERIFY(QFileInfo(QStringLiteral("zelqon.ini")).isSymLink());
        QCOMPARE(FileFaults::bytes(QStringLiteral("real/zelqon.ini")), QByteArray("[new]\r\n"));
        QCOMPARE(modeOf(QStringLiteral("real/zelqon.ini")), mode_t(0640));
        QCOMPARE(FileFaults::names(QStringLiteral("real")), QStringList{"zelqon.ini"});

        SafeFile::writeOver(QStringLiteral("fresh.csv"), QByteArray("a,\r\n"));
        QCOMPARE(FileFaults::bytes(QStringLiteral("fresh.csv")), QByteArray("a,\r\n"));
    }

    // A leftover of an interrupted write is no obstacle and goes.
    void leftoverOfAnInterruptedWriteGoes()
    {
        TempWorkDir dir;
        put(QStringLiteral("out.csv"), "old");
        put(SafeFile::tempBeside(QStringLiteral("out.csv"), SafeFile::Work::Write), "half of a");
        SafeFile::writeOver(QStringLiteral("out.csv"), QByteArray("new"));
        QCOMPARE(FileFaults::bytes(QStringLiteral("out.csv")), QByteArray("new"));
        QCOMPARE(FileFaults::names(), QStringList{"out.csv"});
    }

    // Whatever fails, the old file stays whole, nothing is left beside it,
    // and the error says which file.
    void failureKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("the disk fills up") << "full";
        QTest::newRow("the writer reports a failure") << "false";
        QTest::newRow("the writer raises") << "raise";
    }
    void failureKeepsTheOldFile()
    {
        QFETCH(QString, fault);
        TempWorkDir dir;
        const QByteArray old = QByteArray("the export before, ").repeated(20);
        put(QStringLiteral("out.XML"), old);
        const QByteArray large(1 << 20, 'x');
        QString message;
        try {
            FileSizeLimit full(fault == QLatin1String("full") ? rlim_t(old.size()) : RLIM_INFINITY);
            SafeFile::writeOver(QStringLiteral("out.XML"), [&](QIODevice &out) {
                if (fault == QLatin1String("raise"))
                    throw EFileError(QStringLiteral("源数据无法读取"));
                out.write(large);
                return fault != QLatin1String("false");
            });
            QFAIL("no error");
        } catch (const EFileError &e) {
            message = e.message();
        }
        QVERIFY2(message.contains(fault == QLatin1String("raise") ? QStringLiteral("源数据无法读取")
                                                                  : QStringLiteral("out.XML")),
                 qPrintable(message));
        // The system's cause in the user's words, not Qt's English text.
        if (fault == QLatin1String("full"))
            QVERIFY2(message.contains(SafeFile::causeOf(EFBIG)), qPrintable(message));
        QCOMPARE(FileFaults::bytes(QStringLiteral("out.XML")), old);
        QCOMPARE(FileFaults::names(), QStringList{"out.XML"});
    }

    // A folder that is not there: the error names the file.
    void missingFolderNamesTheFile()
    {
        TempWorkDir dir;
        const QString file = dir.file(QStringLiteral("no/dir/out.csv"));
        try {
            SafeFile::writeOver(file, QByteArray("a"));
            QFAIL("no error");
        } catch (const EFileError &e) {
            QVERIFY2(e.message().contains(file), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestWriteOver)
#include "test_writeover.moc"
