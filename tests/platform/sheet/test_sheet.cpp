/*
 * Tests the spreadsheet layer end to end: workbooks written through TExcelApplication and
 * TExcelWorkbook are checked with openpyxl, DesktopApps picks the desktop's .xlsx application from
 * fake freedesktop.org folders, and SheetReader reads .xls, .xlsx and .ods files, including
 * hostile and damaged ones. initTestCase sends file URLs to an OpenerCatcher and points exports at
 * a temporary folder, and init empties both before each case, so every case sees only its own
 * exports and opened files. Failures arrive as ESheetError and sheetError turns them into message
 * text, where an empty string means success.
 */
#include "SheetTestSupport.h"
#include "support/LimitedChild.h"

#include "platform/sheet/DesktopApps.h"
#include "platform/sheet/ESheetError.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/TExcelApplication.h"
#include "platform/sheet/TExcelWorkbook.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace SheetTestSupport;

namespace {

// Builds the path of a fixture under SHEET_DATA; the literal concatenation needs SHEET_DATA to be
// a string-literal macro.
QString data(const QString &name)
{
    return QStringLiteral(SHEET_DATA "/") + name;
}

// Creates the parent folders first, so a path such as "sys/applications/a.desktop" under a fresh
// desktop root can be written.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failure here is recorded on the running test function and returns from this helper only.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Gives an empty array when the file cannot be opened, so a missing file compares as empty instead
// of failing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs f and returns the ESheetError's message, or an empty string when nothing was thrown; any
// other exception passes through.
QString sheetError(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ESheetError &e) {
        return e.message();
    }
    return QString();
}

// The .xlsx MIME type, used both in desktop entries' MimeType lines and as the key in
// mimeapps.list.
const QString kXlsx = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

} // namespace

// m_tmp holds the export folder and the fake desktops and is removed with the object; m_opener
// records what would have been launched.
class TestSheet : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    OpenerCatcher m_opener;

    QString exportFolder() const { return m_tmp.filePath(QStringLiteral("exports")); }
    // Sorted file names, hidden ones included, so a leftover dot-file is counted too; subfolders
    // are not listed.
    QStringList exports() const
    {
        return QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        // QDesktopServices::openUrl on any file URL now calls m_opener.open, so Show's opening is
        // recorded instead of starting a program.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opener, "open");
        // Set before any workbook is made, so every export in these cases goes into the temporary
        // folder.
        TExcelApplication::setExportFolder(exportFolder());
    }

    void cleanupTestCase()
    {
        // Removes the handler before m_opener is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void init()
    {
        // Starts each case with no exports, so the counts below include only files made by that
        // case.
        QDir(exportFolder()).removeRecursively();
        m_opener.urls.clear();
    }

    // The export's workbook as another program reads it: names in the
    // default format, every data cell in the text format "@" with its value
    // as text (long digit strings whole), NULL an empty "@" cell.
    void writtenWorkbookReadByOpenpyxl()
    {
        // The name given here becomes the prefix of the exported file's name, as checked below.
        auto book = TExcelApplication().WorkbooksAdd(QStringLiteral("顺丰"));
        const QList<QVariantList> rows = {
            {QStringLiteral("Id"), QStringLiteral("收件人手机"), QStringLiteral("收件人地址")},
            {qlonglong(1), qlonglong(13800138000), QStringLiteral(" 北京市\u3000")},
            {qlonglong(2), QStringLiteral("123456789012345678"), QVariant()},
            {qlonglong(3), 12.5, QStringLiteral("O'Brien")},
        };
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) {
                // The header row keeps the default format ("General"); every later cell gets "@"
                // before its value is set.
                if (r > 0)
                    book->setNumberFormatLocal(r + 1, c + 1, QStringLiteral("@"));
                book->setCell(r + 1, c + 1, rows[r][c]);
            }
        // Before Show the workbook exists only as one file ending in ".part".
        QVERIFY(exports().size() == 1 && exports().first().endsWith(QLatin1String(".part")));
        const QString file = book->Show();

        QCOMPARE(m_opener.urls, QList<QUrl>{QUrl::fromLocalFile(file)});
        QCOMPARE(QFileInfo(file).path(), exportFolder());
        QVERIFY(QFileInfo(file).fileName().startsWith(QStringLiteral("顺丰-")));
        // After Show the ".part" file is gone and only the final file remains.
        QCOMPARE(exports(), QStringList{QFileInfo(file).fileName()});   // no temporary file left

        const QVariantList cells = openpyxlCells(file);
        // Converts the 1-based row and column to the 0-based lists openpyxl returned.
        const auto cell = [&](int r, int c) { return cells.at(r - 1).toList().at(c - 1).toList(); };
        QCOMPARE(cells.size(), 4);
        QCOMPARE(cell(1, 2), (QVariantList{QStringLiteral("收件人手机"), QStringLiteral("General")}));
        // The integer 13800138000 is stored as the text "13800138000", not as a number.
        QCOMPARE(cell(2, 2), (QVariantList{QStringLiteral("13800138000"), QStringLiteral("@")}));
        QCOMPARE(cell(2, 3), (QVariantList{QStringLiteral(" 北京市\u3000"), QStringLiteral("@")}));
        // The 18-digit string stays whole; as a double it would lose its last digits.
        QCOMPARE(cell(3, 2), (QVariantList{QStringLiteral("123456789012345678"), QStringLiteral("@")}));
        // An empty QVariant gives a cell with no value that still carries the "@" format.
        QVERIFY(cell(3, 3).at(0).isNull());
        QCOMPARE(cell(3, 3).at(1), QVariant(QStringLiteral("@")));
        QCOMPARE(cell(4, 1), (QVariantList{QStringLiteral("3"), QStringLiteral("@")}));
        // Numbers become their shortest text: qlonglong 3 gives "3", the double 12.5 gives "12.5".
        QCOMPARE(cell(4, 2), (QVariantList{QStringLiteral("12.5"), QStringLiteral("@")}));
    }

    // Each export is a file of its own: a second one, in the same second,
    // never replaces the first; a workbook dropped before it was shown
    // leaves nothing behind.
    void exportsNeverOverwrite()
    {
        // The name contains a slash, and both workbooks share it within the same second.
        auto first = TExcelApplication().WorkbooksAdd(QStringLiteral("a/b"));
        first->setCell(1, 1, QStringLiteral("第一"));
        const QString one = first->Show();
        // Saved so the later comparison shows the second Show did not rewrite the first file.
        const QByteArray oneBytes = readFile(one);
        auto second = TExcelApplication().WorkbooksAdd(QStringLiteral("a/b"));
        second->setCell(1, 1, QStringLiteral("第二"));
        const QString two = second->Show();
        QVERIFY(one != two);
        QCOMPARE(readFile(one), oneBytes);
        QCOMPARE(openpyxlCells(two).value(0).toList().value(0).toList().value(0), QVariant(QStringLiteral("第二")));
        // exports() lists only files directly in the folder, so this count also fails if "a/b" had
        // put a file into a subfolder.
        QCOMPARE(exports().size(), 2);
        QVERIFY(!QFileInfo(one).fileName().contains(QLatin1Char('/')));

        {
            // Goes out of scope without Show: it must leave no file and open nothing.
            auto dropped = TExcelApplication().WorkbooksAdd(QStringLiteral("x"));
            dropped->setCell(1, 1, QStringLiteral("丢弃"));
        }
        QCOMPARE(exports().size(), 2);
        QCOMPARE(m_opener.urls.size(), 2);
    }

    // Rows are written in order; a row above the last one written, or row 0, throws ESheetError.
    void rowsAboveTheCurrentOneFail()
    {
        auto book = TExcelApplication().WorkbooksAdd(QStringLiteral("x"));
        // Row 3 written first makes row 2 a row above the current one.
        book->setCell(3, 1, QStringLiteral("c"));
        // The message names the cell that failed.
        QVERIFY(sheetError([&] { book->setCell(2, 1, QStringLiteral("b")); }).contains(QStringLiteral("(2, 1)")));
        QVERIFY(sheetError([&] { book->setCell(0, 1, QStringLiteral("b")); }).contains(QStringLiteral("(0, 1)")));
    }

    // The application the desktop opens .xlsx files with.
    void desktopDefault_data()
    {
        QTest::addColumn<QStringList>("files");   // path, content, path, content ...
        QTest::addColumn<QString>("expected");    // the entry's file name, empty for none

        // A spreadsheet entry that also declares text/csv, run by "sh", a program found on PATH.
        const QString calc = QStringLiteral("[Desktop Entry]\nType=Application\nExec=sh %U\nMimeType=") + kXlsx
                             + QStringLiteral(";text/csv;\n");
        const QString other = QStringLiteral("[Desktop Entry]\nType=Application\nExec=true\nMimeType=") + kXlsx
                              + QStringLiteral(";\n");
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("installed declares it") << QStringList{QStringLiteral("sys/applications/calc.desktop"), calc}
                                               << QStringLiteral("calc.desktop");
        QTest::newRow("declared by no application")
            << QStringList{QStringLiteral("sys/applications/calc.desktop"),
                           QStringLiteral("[Desktop Entry]\nType=Application\nExec=sh\nMimeType=text/csv;\n")}
            << QString();
        // An entry whose Exec program does not exist is not offered.
        QTest::newRow("program missing")
            << QStringList{QStringLiteral("sys/applications/calc.desktop"),
                           QString(calc).replace(QStringLiteral("Exec=sh"), QStringLiteral("Exec=/nonexistent/calc"))}
            << QString();
        QTest::newRow("hidden") << QStringList{QStringLiteral("sys/applications/calc.desktop"),
                                               calc + QStringLiteral("Hidden=true\n")}
                                << QString();
        // The user's entry of the same file name in data/ replaces the system's one, and its
        // Hidden=true hides both.
        QTest::newRow("user's hidden copy hides the system's")
            << QStringList{QStringLiteral("sys/applications/calc.desktop"), calc,
                           QStringLiteral("data/applications/calc.desktop"), calc + QStringLiteral("Hidden=true\n")}
            << QString();
        QTest::newRow("default chosen")
            << QStringList{QStringLiteral("sys/applications/a.desktop"), calc,
                           QStringLiteral("sys/applications/b.desktop"), other,
                           QStringLiteral("config/mimeapps.list"),
                           QStringLiteral("[Default Applications]\n") + kXlsx + QStringLiteral("=b.desktop;\n")}
            << QStringLiteral("b.desktop");
        // The default names an entry that does not exist, so another entry declaring the type is
        // used.
        QTest::newRow("default gone, another declares it")
            << QStringList{QStringLiteral("sys/applications/a.desktop"), calc,
                           QStringLiteral("config/mimeapps.list"),
                           QStringLiteral("[Default Applications]\n") + kXlsx + QStringLiteral("=gone.desktop\n")}
            << QStringLiteral("a.desktop");
        QTest::newRow("association removed")
            << QStringList{QStringLiteral("sys/applications/a.desktop"), calc,
                           QStringLiteral("config/mimeapps.list"),
                           QStringLiteral("[Removed Associations]\n") + kXlsx + QStringLiteral("=a.desktop;\n")}
            << QString();
        // z.desktop declares no MIME type; the association is added only through a mimeapps.list
        // in the system's applications folder.
        QTest::newRow("added association")
            << QStringList{QStringLiteral("sys/applications/z.desktop"),
                           QStringLiteral("[Desktop Entry]\nType=Application\nExec=true\n"),
                           QStringLiteral("sys/applications/mimeapps.list"),
                           QStringLiteral("[Added Associations]\n") + kXlsx + QStringLiteral("=z.desktop;\n")}
            << QStringLiteral("z.desktop");
    }

    void desktopDefault()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        const QString root = m_tmp.filePath(QStringLiteral("desktop"));
        // A fresh desktop with no spreadsheet application, to which the row's files are then
        // added.
        useDesktop(root, false);
        // Steps through path/content pairs; i + 1 < size ignores a trailing path that has no
        // content.
        for (int i = 0; i + 1 < files.size(); i += 2)
            writeFile(root + QLatin1Char('/') + files.at(i), files.at(i + 1).toUtf8());

        // Only the entry's file name is compared, since its folder depends on the temporary root.
        QCOMPARE(QFileInfo(DesktopApps::defaultFor(kXlsx)).fileName(), expected);
        TExcelApplication xl;
        // Connect must fail exactly when no application was expected, and Connected must agree
        // with that.
        const QString error = sheetError([&] { xl.Connect(); });
        QCOMPARE(error.isEmpty(), !expected.isEmpty());
        QCOMPARE(xl.Connected(), !expected.isEmpty());
    }

    // Workbooks written by the export and saved by another program in the
    // three formats read back the same; values are not trimmed here.
    void readsListFixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("our export") << QStringLiteral("list-export.xlsx");
        QTest::newRow("xls") << QStringLiteral("list.xls");
        QTest::newRow("xlsx") << QStringLiteral("list.xlsx");
        QTest::newRow("ods") << QStringLiteral("list.ods");
    }

    // All four files hold the same list, so each row expects the same text.
    void readsListFixtures()
    {
        QFETCH(QString, file);
        const auto sheet = SheetReader::open(data(file));
        QCOMPARE(sheet->cellText(1, 1), QStringLiteral("Id"));
        QCOMPARE(sheet->cellText(1, 5), QStringLiteral("寄件人姓名"));
        QCOMPARE(sheet->cellText(2, 1), QStringLiteral("1"));
        // Leading and trailing blanks, tabs and the ideographic space U+3000 are kept.
        QCOMPARE(sheet->cellText(2, 2), QStringLiteral("  张三 "));
        QCOMPARE(sheet->cellText(2, 3), QStringLiteral("13800138000"));
        QCOMPARE(sheet->cellText(2, 4), QStringLiteral("\t北京市 东城区\u3000"));
        QCOMPARE(sheet->cellText(3, 2), QStringLiteral("王五"));
        QCOMPARE(sheet->cellText(3, 3), QString());
        QCOMPARE(sheet->cellText(4, 2), QStringLiteral("O'Brien"));
        // A leading zero survives, so "051000" is read as text and not as 51000.
        QCOMPARE(sheet->cellText(4, 3), QStringLiteral("051000"));
        QCOMPARE(sheet->cellText(5, 2), QString());
        QCOMPARE(sheet->cellText(6, 2), QStringLiteral("不应导入"));
        QCOMPARE(sheet->cellText(7, 1), QString());
        // Columns past the data and row 0 give an empty string instead of an error.
        QCOMPARE(sheet->cellText(2, 200), QString());
        QCOMPARE(sheet->cellText(0, 1), QString());
    }

    // Real numbers and a date, as the other program stored them.
    void readsNumbers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << QStringLiteral("numbers.xls");
        QTest::newRow("xlsx") << QStringLiteral("numbers.xlsx");
        QTest::newRow("ods") << QStringLiteral("numbers.ods");
    }

    void readsNumbers()
    {
        QFETCH(QString, file);
        const auto sheet = SheetReader::open(data(file));
        QStringList row;
        for (int c = 1; c <= 6; ++c)
            row << sheet->cellText(2, c);
        // Numbers come back without exponent or trailing zeros and the date as yyyy-MM-dd, in
        // every format.
        QCOMPARE(row, (QStringList{QStringLiteral("13800138000"), QStringLiteral("12.5"), QStringLiteral("2026-12-12"),
                                   QStringLiteral("-7"), QStringLiteral("0.1"), QStringLiteral("51000")}));
    }

    // Sheets made to exhaust the reader, read as the list import reads
    // them (from row 2 while column 2 is not blank, fifteen cells a row):
    // within 300 MB more memory and 5 s of processor time each gives its
    // rows or the reader's error. An .xls whose header declares more than
    // the format holds is said to be damaged or too large.
    void hostileSheets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rows");        // rows read before the end
        QTest::addColumn<QString>("error");   // in the error; empty: none
        const QString tooLarge = QStringLiteral("已损坏或超出 Excel 的大小，无法读取");
        // Expects every one of the 1,048,575 repeated rows to be read within the limits.
        QTest::newRow("1,048,575 rows x 16,384 columns repeated") << QStringLiteral("odsgrid") << 1048575 << QString();
        QTest::newRow("a row of 2 cells repeated 1,048,575 times") << QStringLiteral("odsrows") << 1048575 << QString();
        // A cell whose text is too long is refused with an error before any row is counted.
        QTest::newRow("a cell of 200 million blanks") << QStringLiteral("odsspaces") << 0
                                                      << QStringLiteral("单元格中的文字超过");
        QTest::newRow("xls of 65,537 rows") << QStringLiteral("xlsrows") << 0 << tooLarge;
        QTest::newRow("xls of 257 columns") << QStringLiteral("xlscolumns") << 0 << tooLarge;
        QTest::newRow("xls of 65,537 rows x 256 columns") << QStringLiteral("xlsgrid") << 0 << tooLarge;
    }

    void hostileSheets()
    {
        // Outside LimitedChild's child this case only hands itself to LimitedChild and returns.
        if (!LimitedChild::inChild())
            return LimitedChild::runThisCase();
        QFETCH(QString, kind);
        QFETCH(int, rows);
        QFETCH(QString, error);
        // hostileName picks the extension from the kind, for example "xlsgrid" gives
        // "xlsgrid.xls".
        const QString file = m_tmp.filePath(hostileName(kind));
        QVERIFY(makeHostile(kind, file));
        // 300 << 20 is 314,572,800 bytes of extra memory and 5 seconds of processor time, set
        // after the file is made so that the reading comes under them.
        LimitedChild::limit(qint64(300) << 20, 5);
        // Data starts on row 2; reading stops at the first row whose column 2 is blank after
        // trimming.
        int row = 2;
        QString last;
        const QString shown = sheetError([&] {
            const auto sheet = SheetReader::open(file);
            while (!sheet->cellText(row, 2).trimmed().isEmpty()) {
                for (int c = 1; c <= 15; ++c)
                    last = sheet->cellText(row, c);
                ++row;
            }
        });
        // row − 2 is the number of rows read; if the reader throws, row stays where it failed.
        QCOMPARE(row - 2, rows);
        QVERIFY2(error.isEmpty() ? shown.isEmpty() : shown.contains(error), qPrintable(shown));
        if (error.isEmpty())
            QCOMPARE(last, kind == QLatin1String("odsgrid") ? QStringLiteral("王五") : QString());
    }

    // A file that is no workbook, or a damaged one, is refused at opening.
    void refusesDamagedFiles_data()
    {
        QTest::addColumn<QString>("source");
        // −2 means a zip with the workbook part renamed, and −3 means no file at all.
        QTest::addColumn<int>("keep");   // bytes kept of the source; -1 all
        QTest::addColumn<QByteArray>("bytes");   // used when there is no source
        QTest::newRow("xls cut") << QStringLiteral("list.xls") << 3000 << QByteArray();
        QTest::newRow("xlsx cut") << QStringLiteral("list.xlsx") << 3000 << QByteArray();
        QTest::newRow("ods cut") << QStringLiteral("list.ods") << 6000 << QByteArray();
        QTest::newRow("text") << QString() << -1 << QByteArray("Id,收件人姓名\n1,张三\n");
        QTest::newRow("empty") << QString() << -1 << QByteArray();
        QTest::newRow("zip without workbook") << QStringLiteral("list.xlsx") << -2 << QByteArray();
        QTest::newRow("missing") << QString() << -3 << QByteArray();
    }

    void refusesDamagedFiles()
    {
        QFETCH(QString, source);
        QFETCH(int, keep);
        QFETCH(QByteArray, bytes);
        // Always named .xlsx, so the file's extension cannot decide whether it is refused.
        const QString file = m_tmp.filePath(QStringLiteral("damaged.xlsx"));
        // Removes the previous row's file; without this the "missing" row would find a file.
        QFile::remove(file);
        if (keep == -2) {
            // A zip of another kind: the workbook's own part renamed.
            QByteArray zip = readFile(data(source));
            // Both names are 15 bytes long, so every offset in the zip stays valid and only the
            // part's name changes.
            zip.replace("xl/workbook.xml", "xl/workbook.xmm");
            writeFile(file, zip);
        } else if (keep != -3) {
            // left(keep) keeps the first keep bytes, for example the first 3000 of list.xls.
            writeFile(file, source.isEmpty() ? bytes : readFile(data(source)).left(keep));
        }
        // An error at opening or while reading any of the first 100 cells counts as refusal.
        const QString error = sheetError([&] {
            const auto sheet = SheetReader::open(file);
            for (int r = 1; r <= 10; ++r)
                for (int c = 1; c <= 10; ++c)
                    sheet->cellText(r, c);
        });
        QVERIFY2(!error.isEmpty(), "a damaged file must be refused");
    }
};

int main(int argc, char **argv)
{
    // A GUI application object, because the tests use QDesktopServices from Qt GUI.
    QGuiApplication app(argc, argv);
    // Created after the application object, so its temporary folder and URL handler are set up
    // while that object exists.
    TestSheet t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_sheet.moc"
