/*
 * Tests the data window's helpers against a real encrypted database and real files in a temporary
 * folder. Each test gets a fresh login, database, schema, Tshuju and settings file, created in
 * init and torn down in cleanup. The tests check that the window's queries share the login
 * connection, that the report reads the list query, and how settings files are read and written.
 * They also check how links and file names are opened, and how CSV export and import encode, split
 * and store rows. Relative file names resolve inside the temporary folder.
 */
#include "core/Schema.h"
#include "start/Tlogin.h"
#include "start/Tshuju.h"
#include "platform/data/AnsiCodec.h"
#include "platform/data/EFileError.h"
#include "platform/data/TFDCommand.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/report/TRMBandMasterData.h"
#include "platform/report/TRMDBDataSet.h"
#include "platform/report/TRMMemoView.h"
#include "platform/report/TRMPreparedReport.h"
#include "platform/report/TRMReport.h"
#include "platform/report/TRMReportPage.h"
#include "resources/Resources.h"
#include "support/FileFaults.h"
#include "support/FileBytes.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"

#include <QDesktopServices>
#include <QStringEncoder>
#include <QUrl>
#include <QtTest>

namespace {

// Encodes text as bare UTF-16 in the given byte order; callers prepend the byte-order mark
// themselves.
QByteArray utf16(const QString &text, QStringEncoder::Encoding e)
{
    QStringEncoder enc(e);
    return QByteArray(enc(text));
}

// Catches what the shell open hands to the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to open(), in call order, so a test can compare the whole sequence at once.
    QList<QUrl> urls;
public slots:
    // Registered through QDesktopServices::setUrlHandler by its slot name, so openUrl for a caught
    // scheme lands here instead of launching anything.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

// The data window's helpers over a real encrypted database and real files.
class TestShuju : public QObject
{
    Q_OBJECT

    TempWorkDir *m_dir = nullptr;

    // Every query and command of Tshuju is expected to use this one connection, so it only exists
    // while a Tlogin is alive.
    static TFDConnection *conn() { return login->FDConnection1; }

    // The imported addresses, one text per row: the eight columns joined by '|'.
    static QStringList addresses()
    {
        // A query of its own, so reading the result never moves the cursor of one of Tshuju's
        // queries.
        TFDQuery q;
        q.setConnection(conn());
        // Imported rows are the ones with no kehuID, so rows already in the table are never
        // counted here. Sorting by Id gives the order of import.
        q.Open(QStringLiteral("select shname,gongsi,diqu,youbian,phone,TEL,address,beizu from kehuaddress "
                              "where kehuID is null order by Id"));
        QStringList rows;
        for (; !q.Eof(); q.Next()) {
            QStringList v;
            for (int i = 0; i < q.FieldCount(); ++i)
                v << q.Fields(i).AsString();
            rows << v.join(QLatin1Char('|'));
        }
        // Empty when nothing was imported, which is how the failing import cases are compared.
        return rows;
    }

private slots:
    void initTestCase() { initResources(); }

    // The order matters: the login must exist before its connection is opened and given the
    // schema, and Tshuju is built only afterwards so its queries find that connection ready.
    void init()
    {
        m_dir = new TempWorkDir;
        login = new Tlogin;
        TestDatabase::use(*conn(), QStringLiteral("Zelqon.db"), QStringLiteral("840729"));
        Schema::create(*conn());
        shuju = new Tshuju;
        // Points the settings file into the temporary folder, so no test touches a file beside the
        // application.
        Tshuju::setIniFileName(m_dir->file(QStringLiteral("zelqon.ini")));
    }

    void cleanup()
    {
        // Clears the override first so the next test, or settingsFile's fallback check, starts
        // from the default name. Objects go in reverse order of creation.
        Tshuju::setIniFileName(QString());
        delete shuju;
        shuju = nullptr;
        delete login;
        login = nullptr;
        delete m_dir;
    }

    void queriesAndCommandShareTheLoginConnection()
    {
        // All nine list queries are checked by hand, so one that was left unbound shows up by
        // name.
        for (TFDQuery *q : {shuju->FDQuery1, shuju->FDQuery2, shuju->FDQuery3, shuju->FDQuery4, shuju->FDQuery5,
                            shuju->FDQuery6, shuju->FDQuery7, shuju->FDQuery8, shuju->FDQuery9})
            QCOMPARE(q->Connection(), conn());
        QCOMPARE(shuju->FDCommand1->Connection(), conn());
    }

    // The report prints what the list query holds, through the data source
    // that bands and text boxes name "RMDB".
    void reportPrintsTheListQuery()
    {
        // The report finds its data source by the name "RMDB", so the registry lookup and the
        // member must be the same object.
        QCOMPARE(TRMDBDataSet::find(QStringLiteral("RMDB")), shuju->RMDB);
        QCOMPARE(shuju->RMDB->DataSet(), shuju->FDQuery8);
        // A throwaway table with a Chinese column name, to check that the bracketed and quoted
        // field reference in the text box survives as written.
        conn()->ExecSQL(QStringLiteral("create table a1 (Id integer PRIMARY KEY AUTOINCREMENT,[收件人姓名] string(100))"));
        for (const char *name : {"张三", "李四"})
            conn()->ExecSQL(QStringLiteral("insert into a1 ([收件人姓名]) values(:1)"), {QString::fromUtf8(name)});
        shuju->FDQuery8->Open(QStringLiteral("select * from [a1] "));

        TRMReport *r = shuju->RMReport1;
        // Drops any pages the form came with, so the prepared result depends only on the band and
        // text box built below.
        r->Pages.Clear();
        TRMReportPage *page = r->Pages.AddReportPage();
        page->ChangePaper(256, 2100, 1200, 0, rmpoPortrait);
        auto *band = new TRMBandMasterData(page);
        band->SetspBounds(20, 10, 777, 444);
        band->DataSetName = QStringLiteral("RMDB");
        auto *memo = new TRMMemoView(page);
        memo->SetspBounds(60, 40, 200, 30);
        memo->setDataField(QStringLiteral("[RMDB.\"收件人姓名\"]"));
        memo->Memo.append(QStringLiteral("收件人姓名"));
        // The master data band repeats once per record of FDQuery8. With two rows this test
        // expects two pages, each holding just that record's name.
        const auto prepared = r->PrepareReport();
        QCOMPARE(prepared->PageCount(), 2);
        QCOMPARE(prepared->texts(0), QStringList{QStringLiteral("张三")});
        QCOMPARE(prepared->texts(1), QStringList{QStringLiteral("李四")});
    }

    void settingsFile()
    {
        // Reading before anything was written, with no file present, yields an empty string rather
        // than an error.
        QCOMPARE(shuju->ReadIniFile(QStringLiteral("打印"), QStringLiteral("针打")), QString());   // no file
        shuju->SetIniFile(QStringLiteral("打印"), QStringLiteral("针打"), QStringLiteral("EPSON LQ-630K"));
        // The second write to the same key replaces the first, so the file keeps a single entry.
        shuju->SetIniFile(QStringLiteral("打印"), QStringLiteral("针打"), QStringLiteral("映美 FP-312K"));
        QCOMPARE(shuju->ReadIniFile(QStringLiteral("打印"), QStringLiteral("针打")), QStringLiteral("映美 FP-312K"));
        // Both a missing section and a missing key in an existing section come back empty.
        QCOMPARE(shuju->ReadIniFile(QStringLiteral("title"), QStringLiteral("font-name")), QString());
        QCOMPARE(shuju->ReadIniFile(QStringLiteral("打印"), QStringLiteral("font-name")), QString());
        // The file is written in the ANSI code page with CRLF line ends, and only the one section
        // and key appear.
        QCOMPARE(AnsiCodec::decode(readBytes(QStringLiteral("zelqon.ini"))),
                 QStringLiteral("[打印]\r\n针打=映美 FP-312K\r\n"));

        Tshuju::setIniFileName(QString());
        // An empty name falls back to zelqon.ini in the application's folder.
        QCOMPARE(Tshuju::IniFileName(), QCoreApplication::applicationDirPath() + QStringLiteral("/zelqon.ini"));
    }

    void shellOpen()
    {
        ScriptedDialogs dialogs;
        UrlCatcher catcher;
        // Handlers are set for https, file and http, so none of the four links below reaches a
        // real browser or opener.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        writeBytes(QStringLiteral("说明文档.txt"), "help");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        shuju->URLink(QStringLiteral("https://zelqon.example/about"));
        shuju->URLink(QStringLiteral("说明文档.txt"));
        shuju->URLink(QStringLiteral("www.zelqon.example"));
        shuju->URLink(QStringLiteral("没有的文件.txt"));   // stays a file name, never becomes an address
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.urls,
                 (QList<QUrl>{QUrl(QStringLiteral("https://zelqon.example/about")),
                              QUrl::fromLocalFile(m_dir->file(QStringLiteral("说明文档.txt"))),
                              QUrl(QStringLiteral("http://www.zelqon.example")),
                              QUrl::fromLocalFile(m_dir->file(QStringLiteral("没有的文件.txt")))}));
        // None of the four links brought up a dialog.
        QVERIFY(dialogs.shown.isEmpty());

        // Without the desktop's opener the file does not open, and a message
        // says so.
        const QByteArray path = qgetenv("PATH");
        // The guard puts PATH back even when a QCOMPARE below returns early, so later tests still
        // find their tools.
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });
        // With the file handler unset and PATH holding only the temporary folder, the desktop
        // opener cannot be found, and the failure surfaces as a message naming the file and the
        // missing program.
        qputenv("PATH", m_dir->path().toLocal8Bit());
        shuju->URLink(QStringLiteral("说明文档.txt"));
        QCOMPARE(dialogs.messages(),
                 QStringList{QStringLiteral("无法打开“说明文档.txt”：系统中没有打开它的程序（xdg-open）。")});
    }

    void writer()
    {
        // One row built to stress the writer. A null postcode should come out empty, and a comma
        // inside "1,234" should be dropped. The full-width comma and the quotes should be kept,
        // and the character beyond the basic plane should round-trip.
        conn()->ExecSQL(QStringLiteral("insert into kehuaddress (shname, youbian, gongsi, address, beizu) values(:1, :2, :3, :4, :5)"),
                        {QStringLiteral("李 四"), QVariant(), QStringLiteral("1,234"),
                         QStringLiteral("北京，东城\"区\""), QStringLiteral("𠀀")});
        TFDQuery *q = shuju->FDQuery1;

        // A closed dataset leaves an existing file alone.
        writeBytes(QStringLiteral("out.csv"), "old");
        // Query2CSV on a closed query writes nothing, and it must still turn the grid controls
        // back on.
        shuju->Query2CSV(q, QStringLiteral("out.csv"));
        QCOMPARE(readBytes(QStringLiteral("out.csv")), QByteArray("old"));
        QVERIFY(!q->ControlsDisabled());

        // No records: the header line alone.
        q->Open(QStringLiteral("select shname, youbian as 邮编 from kehuaddress where 1 = 0"));
        // An empty result still writes the header. Each column name is taken from its alias and
        // encoded in the ANSI code page, and the line ends with a trailing comma and CRLF.
        shuju->Query2CSV(q, QStringLiteral("out.csv"));
        QCOMPARE(readBytes(QStringLiteral("out.csv")), QByteArray("shname,\xD3\xCA\xB1\xE0,\r\n"));

        q->Close();
        q->SQL.setText(QStringLiteral("select shname, youbian, gongsi, address, beizu from kehuaddress order by Id desc"));
        q->Open();
        // Counts scroll notifications during the export. Zero means the walk over the records
        // happened with controls disabled, so grids bound to the query stayed put.
        QSignalSpy scrolled(q, &TFDQuery::afterScroll);
        shuju->Query2CSV(q, QStringLiteral("out.csv"));
        QCOMPARE(scrolled.count(), 0);            // the bound grids did not follow
        QVERIFY(!q->ControlsDisabled());
        // After the export the cursor is left at the end of the data rather than put back.
        QVERIFY(q->Eof());
        QCOMPARE(q->RecNo(), 2);
        const QByteArray bytes = readBytes(QStringLiteral("out.csv"));
        // No UTF-8 signature: the file is written in the ANSI code page only.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("\xC0\xEE \xCB\xC4,"));   // "李 四" in code page 936
        // Sorting by Id descending puts the newly inserted row first. Every line, header included,
        // ends with a comma and CRLF, and no value is quoted.
        QCOMPARE(AnsiCodec::decode(bytes),
                 QStringLiteral("shname,youbian,gongsi,address,beizu,\r\n"
                                "李 四,,1234,北京，东城\"区\",𠀀,\r\n"
                                "张三,100000,示例商贸有限公司,北京市东城区示例路1号,示例地址,\r\n"
                                "张三,100000,示例商贸有限公司,北京市东城区示例路1号,示例地址,\r\n"));

        // A write that fails part way (the disk fills up) leaves the file the
        // user chose to overwrite as it was, with nothing beside it.
        writeBytes(QStringLiteral("keep.csv"), "an earlier export");
        const QStringList before = FileFaults::names();
        {
            // Caps any file of this process at 64 bytes for the block, so the export runs out of
            // room part way through and must throw EFileError.
            FileSizeLimit full(64);
            QVERIFY_THROWS_EXCEPTION(EFileError, shuju->Query2CSV(q, QStringLiteral("keep.csv")));
        }
        QCOMPARE(readBytes(QStringLiteral("keep.csv")), QByteArray("an earlier export"));
        // The folder lists exactly the same names afterwards, so no partial or temporary file was
        // left behind.
        QCOMPARE(FileFaults::names(), before);
        QVERIFY(!q->ControlsDisabled());

        // A file that cannot be created: the error names it, controls are on again.
        const QString bad = m_dir->file(QStringLiteral("no/dir/out.csv"));
        try {
            shuju->Query2CSV(q, bad);
            QFAIL("no error");
        } catch (const EFileError &e) {
            QVERIFY(e.message().contains(bad));
        }
        QVERIFY(!q->ControlsDisabled());
    }

    // A long export is written a piece at a time; no piece may cut a
    // character in two (a character beyond the basic plane is two UTF-16
    // units and four bytes in the file) or a dropped comma back in.
    void writerLongFile()
    {
        // Ten thousand rows. For i = 8 the name is "x" (8 % 7 = 1), then ten supplementary
        // characters, then "8". The long names push the export past any single write piece, so
        // piece boundaries fall inside the pair characters.
        conn()->ExecSQL(QStringLiteral(
            "insert into kehuaddress (shname, gongsi) "
            "with recursive n(i) as (select 0 union all select i + 1 from n where i < 9999) "
            "select substr('xxxxxx', 1, i % 7) || '𠀀𠀀𠀀𠀀𠀀𠀀𠀀𠀀𠀀𠀀' || i, 'a,b,,c' from n"));
        TFDQuery *q = shuju->FDQuery1;
        q->Open(QStringLiteral("select shname, gongsi from kehuaddress where gongsi = 'a,b,,c' order by Id"));
        shuju->Query2CSV(q, QStringLiteral("long.csv"));
        QString expected = QStringLiteral("shname,gongsi,\r\n");
        for (int i = 0; i < 10000; ++i)
            expected += QString(i % 7, QLatin1Char('x')) + QString(QStringLiteral("𠀀")).repeated(10) +
                        QString::number(i) + QStringLiteral(",abc,\r\n");
        const QByteArray bytes = readBytes(QStringLiteral("long.csv"));
        // A '?' in the output would show a character damaged at a piece boundary.
        QVERIFY(!bytes.contains('?'));
        QCOMPARE(AnsiCodec::decode(bytes), expected);
    }

    void reader_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("rows");

        // The header line is skipped on import and never stored.
        const QByteArray head = "shname,gongsi,diqu,youbian,phone,tel,address,beizu,\r\n";
        // line1 and row1 are the same record, as file bytes and as the stored text expected from
        // them.
        const QByteArray line1 = "\xD5\xC5\xC8\xFD,\xB9\xAB\xCB\xBE,\xB1\xB1\xBE\xA9,051000,13800000000,010-1234,\xB6\xAB\xB3\xC7,\xB1\xB8\xD7\xA2,";
        const QString row1 = QStringLiteral("张三|公司|北京|051000|13800000000|010-1234|东城|备注");
        const QByteArray line2 = "b,c,d,1,2,3,e,f,";
        const QString row2 = QStringLiteral("b|c|d|1|2|3|e|f");

        QTest::newRow("empty file") << QByteArray() << true << QStringList();
        QTest::newRow("header only") << head << true << QStringList();
        QTest::newRow("eight values, trailing comma") << head + line1 + "\r\n" << true << QStringList{row1};
        QTest::newRow("no line break at the end") << head + line1 << true << QStringList{row1};
        QTest::newRow("lone CR and LF") << head + line1 + "\r" + line2 + "\n" << true << QStringList{row1, row2};
        // A data line needs eight values plus a trailing comma. Eight items without the comma
        // fail, and a ninth item is accepted and dropped.
        QTest::newRow("eight items fail") << head + "b,c,d,1,2,3,e,f\r\n" << false << QStringList();
        QTest::newRow("ninth value ignored") << head + "b,c,d,1,2,3,e,f,g\r\n" << true << QStringList{row2};
        // Rows before a bad line stay imported and the import reports failure; nothing after the
        // bad line is read.
        QTest::newRow("too many items fail") << head + line2 + "\r\n" + line2 + "x,\r\n" + line2 + "\r\n"
                                              << false << QStringList{row2};
        // A blank line stops the import with a failure, leaving earlier rows in place.
        QTest::newRow("blank line ends the import") << head + line2 + "\r\n\r\n" + line1 + "\r\n"
                                                     << false << QStringList{row2};
        // Quoted items may hold commas, and a doubled quote inside them stands for one quote.
        QTest::newRow("quoted item with a comma") << head + "\"Wang, \"\"Wu\"\"\",c,d,1,2,3,e,f,\r\n" << true
                                                   << QStringList{QStringLiteral("Wang, \"Wu\"|c|d|1|2|3|e|f")};
        QTest::newRow("quoted items, plain and with quotes inside")
            << head + "\"Li, Si\",\"a\"\"b\",\"c\"\"d\"\"\",1,2,3,e,f,\r\n" << true
            << QStringList{QStringLiteral("Li, Si|a\"b|c\"d\"|1|2|3|e|f")};
        // Blanks and tabs around a value are trimmed, and those inside it are kept, so a lone tab
        // becomes an empty value.
        QTest::newRow("blank inside a value kept") << head + "\xD5\xC5 \xC8\xFD,c\td,  d ,1,2,3,e f,\t,\r\n" << true
                                                    << QStringList{QStringLiteral("张 三|c\td|d|1|2|3|e f|")};
        QTest::newRow("empty items") << head + ",,,,,,,,\r\n" << true << QStringList{QStringLiteral("|||||||")};

        // The same record with a one-word header, in each encoding the reader must recognise by
        // signature, and as UTF-8 without one.
        const QString text = QStringLiteral("h\r\n张三,公司,北京,051000,13800000000,010-1234,东城,备注,\r\n");
        QTest::newRow("UTF-8 signature") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << true << QStringList{row1};
        QTest::newRow("UTF-16 LE signature") << QByteArray("\xFF\xFE") + utf16(text, QStringEncoder::Utf16LE)
                                             << true << QStringList{row1};
        QTest::newRow("UTF-16 BE signature") << QByteArray("\xFE\xFF") + utf16(text, QStringEncoder::Utf16BE)
                                             << true << QStringList{row1};
        QTest::newRow("UTF-8 without signature") << text.toUtf8() << true << QStringList{row1};
        QTest::newRow("GB18030 beyond 936") << head + QByteArray("\x95\x32\x82\x36,c,d,1,2,3,e,f,\r\n") << true
                                            << QStringList{QStringLiteral("𠀀|c|d|1|2|3|e|f")};
    }

    void reader()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, result);
        QFETCH(QStringList, rows);
        writeBytes(QStringLiteral("in.csv"), file);
        // The return value is true only when every line was taken.
        QCOMPARE(shuju->SaveToDB(shuju->FDQuery1, QStringLiteral("in.csv")), result);
        QCOMPARE(addresses(), rows);
        // Whatever the outcome, the query is closed afterwards and no transaction is left open on
        // the shared connection.
        QVERIFY(!shuju->FDQuery1->Active());
        QVERIFY(!conn()->InTransaction());
    }

    void importedRowsAreStoredForGood()
    {
        // The first row is valid and the second has only seven items, so the import fails after
        // storing one row.
        writeBytes(QStringLiteral("in.csv"), "h\r\nb,c,d,051000,2,3,e,f,\r\nb,c,d,1,2,3,e\r\n");
        QVERIFY(!shuju->SaveToDB(shuju->FDQuery1, QStringLiteral("in.csv")));
        QVERIFY(!shuju->FDQuery1->Active());
        // A second connection sees the row: it was committed to the file.
        TFDConnection other;
        TestDatabase::use(other, QStringLiteral("Zelqon.db"), QStringLiteral("840729"));
        TFDQuery q;
        q.setConnection(&other);
        // The postcode and phone are stored as text, so the leading zero of "051000" is kept.
        q.Open(QStringLiteral("select kehuID is null, typeof(youbian), youbian, typeof(phone) from kehuaddress where shname = 'b'"));
        QCOMPARE(q.RecordCount(), 1);
        QCOMPARE(q.Fields(0).AsInteger(), 1);
        QCOMPARE(q.Fields(1).AsString(), QStringLiteral("text"));
        QCOMPARE(q.Fields(2).AsString(), QStringLiteral("051000"));
        QCOMPARE(q.Fields(3).AsString(), QStringLiteral("text"));

        // A missing input file raises EFileError instead of returning false.
        QVERIFY_THROWS_EXCEPTION(EFileError, shuju->SaveToDB(shuju->FDQuery1, QStringLiteral("missing.csv")));
    }

    void exportThenImport()
    {
        TFDQuery *q = shuju->FDQuery1;
        // The address book's export, Id first: ten items a line, nothing imported.
        q->Open(QStringLiteral("select Id, shname,gongsi,diqu,youbian,phone,TEL,address,beizu from kehuaddress"));
        shuju->Query2CSV(q, QStringLiteral("all.csv"));
        // With Id first, every exported line has nine values plus the trailing comma, ten items in
        // all. The first line fails and nothing is stored.
        QVERIFY(!shuju->SaveToDB(q, QStringLiteral("all.csv")));
        QCOMPARE(addresses(), QStringList());

        // The eight address columns go out and come back as they were.
        conn()->ExecSQL(QStringLiteral("update kehuaddress set shname = '欧阳 修' where Id = 2"));
        q->Open(QStringLiteral("select shname,gongsi,diqu,youbian,phone,TEL,address,beizu from kehuaddress order by Id"));
        shuju->Query2CSV(q, QStringLiteral("eight.csv"));
        // Exporting the eight address columns and importing them back succeeds. addresses() then
        // lists only the imported copies, which match the source rows field for field.
        QVERIFY(shuju->SaveToDB(q, QStringLiteral("eight.csv")));
        QCOMPARE(addresses(),
                 (QStringList{QStringLiteral("张三|示例商贸有限公司|北京|100000|13800000000|010-12345678|北京市东城区示例路1号|示例地址"),
                              QStringLiteral("欧阳 修|示例商贸有限公司|北京|100000|13800000000|010-12345678|北京市东城区示例路1号|示例地址")}));
    }
};

// QTEST_MAIN provides main() and the application object, from which the settings file's fallback
// path takes its folder.
QTEST_MAIN(TestShuju)
#include "test_shuju.moc"
