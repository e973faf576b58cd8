/*
 * Writes and reads settings through TIniFile on real files in a temporary directory and checks the
 * bytes on disk as well as the values read back. The tests cover entries that are missing, which
 * read as empty, and names written in other letter cases, which match. They check that the file is
 * kept in the system code page with CR LF line ends, that a file written elsewhere keeps its
 * layout when a key is added, and that a failed write raises EFileError and leaves the old file as
 * it was.
 */
#include "platform/data/AnsiCodec.h"
#include "platform/data/EFileError.h"
#include "platform/data/TIniFile.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include "support/TempWorkDir.h"

#include <QFile>
#include <QtTest>

// The settings file, written and read back as real files.
class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void missingFileSectionOrKeyReadsEmpty()
    {
        TempWorkDir dir;
        // The file does not exist yet; a read then returns the default passed in, here an empty
        // string.
        TIniFile ini(dir.file(QStringLiteral("zelqon.ini")));
        QCOMPARE(ini.ReadString(QStringLiteral("打印"), QStringLiteral("针打"), QString()), QString());
        ini.WriteString(QStringLiteral("title"), QStringLiteral("font-size"), QStringLiteral("12"));
        // Writing one section creates the file, but a missing section, or a missing key in a
        // present section, still reads empty.
        QCOMPARE(ini.ReadString(QStringLiteral("打印"), QStringLiteral("针打"), QString()), QString());
        QCOMPARE(ini.ReadString(QStringLiteral("title"), QStringLiteral("font-name"), QString()), QString());
        QCOMPARE(ini.ReadString(QStringLiteral("title"), QStringLiteral("font-size"), QString()), QStringLiteral("12"));
    }

    void writesLiterallyAndReplaces()
    {
        TempWorkDir dir;
        const QString file = dir.file(QStringLiteral("zelqon.ini"));
        TIniFile ini(file);
        ini.WriteString(QStringLiteral("title"), QStringLiteral("font-name"), QStringLiteral("宋体"));
        ini.WriteString(QStringLiteral("打印"), QStringLiteral("针打"), QStringLiteral("EPSON LQ-630K"));
        // Title and TITLE match the existing title section, and a second write to a key replaces
        // its value rather than adding a line.
        ini.WriteString(QStringLiteral("Title"), QStringLiteral("Font-Size"), QStringLiteral("9"));
        ini.WriteString(QStringLiteral("打印"), QStringLiteral("针打"), QStringLiteral("映美 FP-312K"));
        // The section keeps the spelling it was first written with, title, while the replaced key
        // appears as FONT-NAME, the spelling of its last write.
        ini.WriteString(QStringLiteral("TITLE"), QStringLiteral("FONT-NAME"), QStringLiteral("黑体"));

        // One entry per key, section and key names as first written, the
        // file in the system code page with CR LF line ends.
        const QString expected = QStringLiteral(
            "[title]\r\nFONT-NAME=黑体\r\nFont-Size=9\r\n[打印]\r\n针打=映美 FP-312K\r\n");
        QCOMPARE(AnsiCodec::decode(readBytes(file)), expected);
        QVERIFY(readBytes(file).contains(QByteArray("[\xB4\xF2\xD3\xA1]\r\n\xD5\xEB\xB4\xF2=")));
        QCOMPARE(ini.ReadString(QStringLiteral("title"), QStringLiteral("font-name"), QString()), QStringLiteral("黑体"));
        QCOMPARE(ini.ReadString(QStringLiteral("打印"), QStringLiteral("针打"), QString()), QStringLiteral("映美 FP-312K"));
        // The writes leave nothing else in the directory: no .tmp beside the file and no other
        // entry.
        QVERIFY(!QFile::exists(file + QStringLiteral(".tmp")));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("zelqon.ini")});
    }

    void readsAFileWrittenByWindows()
    {
        TempWorkDir dir;
        const QString file = dir.file(QStringLiteral("zelqon.ini"));
        // Code page 936, blanks around the names, a comment, a new key later.
        writeBytes(file, QByteArray("; settings\r\n[ title ]\r\nfont-name = \xCB\xCE\xCC\xE5\r\n"
                                    "font-color=-16777208\r\n\r\n[\xB4\xF2\xD3\xA1]\r\n\xD5\xEB\xB4\xF2=\"EPSON\"\r\n"));
        TIniFile ini(file);
        // Blanks around the section name, the key and the equals sign are ignored, the comment
        // line is skipped, and the quotes around "EPSON" are dropped when read.
        QCOMPARE(ini.ReadString(QStringLiteral("title"), QStringLiteral("font-name"), QString()), QStringLiteral("宋体"));
        QCOMPARE(ini.ReadString(QStringLiteral("title"), QStringLiteral("font-color"), QString()), QStringLiteral("-16777208"));
        QCOMPARE(ini.ReadString(QStringLiteral("打印"), QStringLiteral("针打"), QString()), QStringLiteral("EPSON"));
        // The new key goes after the last key of its section, before the blank line, and the rest
        // keeps its blanks, comment and quotes.
        ini.WriteString(QStringLiteral("title"), QStringLiteral("font-style"), QStringLiteral("1"));
        QCOMPARE(AnsiCodec::decode(readBytes(file)),
                 QStringLiteral("; settings\r\n[ title ]\r\nfont-name = 宋体\r\nfont-color=-16777208\r\n"
                                "font-style=1\r\n\r\n[打印]\r\n针打=\"EPSON\"\r\n"));
    }

    void unwritableFileRaisesNamingIt()
    {
        TempWorkDir dir;
        // The directory does not exist, so the write fails; the error must carry the full path.
        const QString file = dir.file(QStringLiteral("no/such/dir/zelqon.ini"));
        TIniFile ini(file);
        try {
            ini.WriteString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
            // Reached only if WriteString raised nothing.
            QFAIL("no error");
        } catch (const EFileError &e) {
            QVERIFY(e.message().contains(file));
        }
    }

    // A write that fails part way (the disk fills up) raises its error and
    // leaves the settings as they were.
    void failingWriteKeepsTheOldFile()
    {
        TempWorkDir dir;
        const QString file = dir.file(QStringLiteral("zelqon.ini"));
        TIniFile ini(file);
        ini.WriteString(QStringLiteral("打印"), QStringLiteral("针打"), QStringLiteral("EPSON LQ-630K"));
        const QByteArray before = readBytes(file);
        {
            // Set to the current file's byte count and released at the closing brace, before the
            // checks run.
            FileSizeLimit full(before.size());
            QVERIFY_THROWS_EXCEPTION(EFileError,
                                     ini.WriteString(QStringLiteral("title"), QStringLiteral("font-name"),
                                                     QStringLiteral("微软雅黑")));
        }
        QCOMPARE(readBytes(file), before);
        // The failed write leaves no partial or extra file beside the settings.
        QCOMPARE(FileFaults::names(dir.path()), QStringList{QStringLiteral("zelqon.ini")});
        QCOMPARE(ini.ReadString(QStringLiteral("打印"), QStringLiteral("针打"), QString()),
                 QStringLiteral("EPSON LQ-630K"));
    }
};

// No widgets are used, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
