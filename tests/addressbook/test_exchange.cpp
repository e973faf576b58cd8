/*
 * Drives the address book window's export and import, in both the comma-separated and the XML
 * format, through its radio buttons and buttons, answering its file dialogs from a script and then
 * checking the table rows, the written files and the dialogs shown. init builds a fresh
 * AddressBookFixture for every case and data row and cleanup deletes it, so the login connection,
 * shuju and kehuweihu are new each time. fillBook, exportAs and importAs set up data and press the
 * window's buttons; useOtherDatabase moves the same connection to a second, empty database so an
 * import can be checked against a clean table. Some cases run xmllint or iconv, or repeat
 * themselves in a bounded child process.
 */
#include "AddressBookFixture.h"

#include "platform/data/AnsiCodec.h"
#include "support/FileBytes.h"
#include "support/LimitedChild.h"
#include "support/NumberLikeTexts.h"

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using F = AddressBookFixture;

namespace {

// Rows are compared as whole strings in Id order, and the last column makes a value that changes
// its stored type, such as a postcode turning from text into a number, show up as a difference.
const char *const kAddressRows = "select Id, kehuID, shname, gongsi, diqu, youbian, phone, TEL, address, beizu, "
                                 "typeof(youbian) from kehuaddress order by Id";

} // namespace

// The address book's export and import in both formats, over real files.
class TestExchange : public QObject
{
    Q_OBJECT

    AddressBookFixture *fx = nullptr;
    // The window is the global the fixture creates, so it exists only between init and cleanup.
    Tkehuweihu *w() const { return kehuweihu; }

    // Two contacts of both kinds with addresses, one address without an
    // owner (left out of every export) and one with awkward values.
    void fillBook()
    {
        // Kind 0 and kind 1, so each kind of contact owns an address.
        const qlonglong r = F::contact(QStringLiteral("张三"), 0);
        const qlonglong s = F::contact(QStringLiteral("李四"), 1);
        F::address(r, QStringLiteral("张三"), QStringLiteral("朝阳路1号"));
        F::address(s, QStringLiteral("李四"), QStringLiteral("南京路2号"));
        // A null QVariant leaves kehuID null; as the third row inserted, it is the one removed at
        // index 2 of the sorted rows in xmlIntoAnotherDatabase.
        F::address(QVariant(), QStringLiteral("无主"), QStringLiteral("无主路"));
        // Markup characters in the name, an empty company, a postcode with a leading zero that
        // must stay text, a line break and a tab in the address, and a null remark; the columns
        // left out keep their defaults.
        F::conn()->ExecSQL(QStringLiteral("insert into kehuaddress (kehuID, shname, gongsi, youbian, address, beizu) "
                                          "values(:1, :2, :3, :4, :5, :6)"),
                           {r, QStringLiteral("王<五>&\"'"), QStringLiteral(""), QStringLiteral("051000"),
                            QStringLiteral("两行\r\n地址\t完"), QVariant()});
    }

    // RadioButton1 chooses comma-separated and RadioButton2 XML; the dialog answer is queued
    // before the click because the save dialog opens during the click.
    void exportAs(bool csv, const QString &file)
    {
        (csv ? w()->RadioButton1 : w()->RadioButton2)->setChecked(true);
        fx->dialogs.answerFile(file);
        w()->BitBtn2->click();
    }

    // The same as exportAs, but the open dialog is answered and Button3 runs the import.
    void importAs(bool csv, const QString &file)
    {
        (csv ? w()->RadioButton1 : w()->RadioButton2)->setChecked(true);
        fx->dialogs.answerFile(file);
        w()->Button3->click();
    }

    // A second, empty database for the same connection.
    static void useOtherDatabase()
    {
        // The connection is closed before it is pointed at a new file with the same key; the
        // schema is then created and its first-start rows deleted, as the fixture does.
        F::conn()->Close();
        TestDatabase::use(*F::conn(), QStringLiteral("Other.db"), QStringLiteral("840729"));
        Schema::create(*F::conn());
        F::conn()->ExecSQL(QStringLiteral("delete from kehu"));
        F::conn()->ExecSQL(QStringLiteral("delete from kehuaddress"));
    }

private slots:
    // QtTest calls init before each test function and each data row, so no case sees another's
    // rows or dialogs.
    void init() { fx = new AddressBookFixture; }
    void cleanup()
    {
        delete fx;
        fx = nullptr;
    }

    // The format chosen decides both dialogs; XML at start; a name typed
    // without an extension gets the format's.
    void formatChoice_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::addColumn<QString>("saveFilter");
        QTest::addColumn<QString>("openFilter");
        QTest::addColumn<QString>("written");
        // The filters are compared exactly as the window passes them to the save and open dialogs.
        QTest::newRow("CVS") << true << "(*.csv,逗号分隔文本)|*.csv" << "逗号分隔文本(*.csv)|*.csv" << "out.csv";
        QTest::newRow("XML") << false << "(*.XML,超文本)|*.XML" << "超文本(*.XML)|*.XML" << "out.XML";
    }

    void formatChoice()
    {
        QFETCH(bool, csv);
        QFETCH(QString, saveFilter);
        QFETCH(QString, openFilter);
        QFETCH(QString, written);
        // With no choice made yet, XML is the selected format.
        QVERIFY(w()->RadioButton2->isChecked() && !w()->RadioButton1->isChecked());
        w()->show();
        // The name has no extension, so the file found must be out.csv or out.XML.
        exportAs(csv, fx->dir.file(QStringLiteral("out")));
        QVERIFY(QFile::exists(fx->dir.file(written)));
        // No answer is queued, so the open dialog counts as cancelled and nothing is imported; the
        // three dialogs are the save dialog, the success message and the open dialog.
        w()->Button3->click();                       // cancelled
        QCOMPARE(fx->dialogs.shown.size(), 3);
        QCOMPARE(fx->dialogs.shown.at(0).kind, QStringLiteral("save"));
        QCOMPARE(fx->dialogs.shown.at(0).text, saveFilter);
        QCOMPARE(fx->dialogs.shown.at(1).text, QStringLiteral("导出文件成功"));
        QCOMPARE(fx->dialogs.shown.at(2).kind, QStringLiteral("open"));
        QCOMPARE(fx->dialogs.shown.at(2).text, openFilter);
        // The fixture emptied the table, so the export still writes a file, and the cancelled
        // import must leave the count at zero.
        QCOMPARE(F::scalar(QStringLiteral("select count(*) from kehuaddress")).toInt(), 0);
    }

    // Export into another database that holds none of the ids: every row
    // comes in with its id, its values and their types, and no owner.
    void xmlIntoAnotherDatabase()
    {
        fillBook();
        w()->show();
        exportAs(false, fx->dir.file(QStringLiteral("book.XML")));
        QCOMPARE(fx->dialogs.messages(), QStringList{QStringLiteral("导出文件成功")});
        // Each expected row has its second field, kehuID, replaced by <null>, because imported
        // rows come in without an owner; for example "7|1|张三|…" becomes "7|<null>|张三|…".
        QStringList owned = F::rows(QString::fromLatin1(kAddressRows));
        owned.removeAt(2);                           // no owner: not exported
        for (QString &row : owned)
            row = row.section(QLatin1Char('|'), 0, 0) + QStringLiteral("|<null>|") + row.section(QLatin1Char('|'), 2);

        QProcess lint;
        // The XPath counts every Column element under any child of the root FDBS; the file must
        // list nine.
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("count(/FDBS/*/Column)"),
                                               fx->dir.file(QStringLiteral("book.XML"))});
        // The wait is up to 10 s; if xmllint cannot start, waitForFinished returns false and the
        // case fails here.
        QVERIFY(lint.waitForFinished(10000));
        QCOMPARE(lint.readAllStandardOutput().trimmed(), QByteArray("9"));

        useOtherDatabase();
        fx->dialogs.clear();
        importAs(false, fx->dir.file(QStringLiteral("book.XML")));
        QCOMPARE(fx->dialogs.messages(), QStringList{QStringLiteral("导入XML文件成功")});
        // Same ids, values and, through typeof(youbian), the same stored types as in the first
        // database.
        QCOMPARE(F::rows(QString::fromLatin1(kAddressRows)), owned);
        // Contacts are not carried by the file, so the new database has none.
        QCOMPARE(F::scalar(QStringLiteral("select count(*) from kehu")).toInt(), 0);
        // Whether the import succeeds or fails, it must not leave a transaction open.
        QVERIFY(!F::conn()->InTransaction());
    }

    // Into the database it came from: the first row's id is taken, the
    // key error shows and nothing comes in.
    void xmlIntoTheSameDatabase()
    {
        fillBook();
        w()->show();
        exportAs(false, fx->dir.file(QStringLiteral("book.XML")));
        // Every id in the file already exists here, so the table must be unchanged and the last
        // dialog an error.
        const QStringList before = F::rows(QString::fromLatin1(kAddressRows));
        fx->dialogs.clear();
        importAs(false, fx->dir.file(QStringLiteral("book.XML")));
        QCOMPARE(F::rows(QString::fromLatin1(kAddressRows)), before);
        QCOMPARE(fx->dialogs.shown.last().kind, QStringLiteral("error"));
        QVERIFY(!fx->dialogs.messages().contains(QStringLiteral("导入XML文件成功")));
        QVERIFY(!F::conn()->InTransaction());
    }

    // A failing row stops the import there; the rows before it stay.
    void xmlStopsAtAFailingRow()
    {
        // taken is an id already in the table; the file's third row reuses it, so rows 100 and 101
        // go in, the third fails and 102 is never tried.
        const qlonglong taken = F::address(QVariant(), QStringLiteral("已有"), QStringLiteral("已有路"));
        // A minimal file in the layout the import reads: a list of named, typed columns, then rows
        // of values in column order.
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FDBS Version=\"1\"><Columns>"
                                "<Column Name=\"id\" Type=\"integer\"/><Column Name=\"shname\" Type=\"text\"/></Columns><Rows>";
        writeBytes(QStringLiteral("part.XML"), head + "<Row><V>100</V><V>甲</V></Row><Row><V>101</V><V>乙</V></Row>"
                                                      "<Row><V>" + QByteArray::number(taken) + "</V><V>丙</V></Row>"
                                                      "<Row><V>102</V><V>丁</V></Row></Rows></FDBS>");
        w()->show();
        importAs(false, fx->dir.file(QStringLiteral("part.XML")));
        QCOMPARE(F::rows(QStringLiteral("select Id, shname from kehuaddress order by Id")),
                 (QStringList{QStringLiteral("%1|已有").arg(taken), "100|甲", "101|乙"}));
        QCOMPARE(fx->dialogs.shown.last().kind, QStringLiteral("error"));
        QVERIFY(!fx->dialogs.messages().contains(QStringLiteral("导入XML文件成功")));
        QVERIFY(!F::conn()->InTransaction());

        // More columns than the import takes: the first row fails.
        QString cols, vals;
        // Ten integer columns c0 to c9 are more than the import takes.
        for (int i = 0; i < 10; ++i) {
            cols += QStringLiteral("<Column Name=\"c%1\" Type=\"integer\"/>").arg(i);
            vals += QStringLiteral("<V>%1</V>").arg(200 + i);
        }
        writeBytes(QStringLiteral("wide.XML"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FDBS Version=\"1\"><Columns>"
                                                   + cols.toUtf8() + "</Columns><Rows><Row>" + vals.toUtf8()
                                                   + "</Row><Row>" + vals.toUtf8() + "</Row></Rows></FDBS>");
        fx->dialogs.clear();
        importAs(false, fx->dir.file(QStringLiteral("wide.XML")));
        // The three rows from the first half stay, and nothing from the wide file is added.
        QCOMPARE(F::scalar(QStringLiteral("select count(*) from kehuaddress")).toInt(), 3);
        // The two dialogs are the open dialog and the error.
        QCOMPARE(fx->dialogs.shown.size(), 2);
        QCOMPARE(fx->dialogs.shown.last().kind, QStringLiteral("error"));
    }

    // An id above 2^53 would use up the table's key space (at 2^63-1 every
    // later save fails): it is refused like a taken key, at its row, as
    // whatever type the file gives it; the rows before it stay and later
    // saves still get their ids.
    void xmlIdBeyondKeySpace_data()
    {
        // The first row, 100, always goes in; the third, 101, goes in only when the second is
        // accepted.
        QTest::addColumn<QByteArray>("id");   // the second row's id
        QTest::addColumn<bool>("refused");
        // 2^63-1, 2^53+1, the text form and the real 9.0e18 all lie above 2^53 and are refused;
        // 2^53 itself is accepted.
        QTest::newRow("2^63-1") << QByteArray("<V>9223372036854775807</V>") << true;
        QTest::newRow("2^53+1") << QByteArray("<V>9007199254740993</V>") << true;
        QTest::newRow("2^53") << QByteArray("<V>9007199254740992</V>") << false;
        QTest::newRow("as text") << QByteArray("<V t=\"text\">9223372036854775807</V>") << true;
        QTest::newRow("as real") << QByteArray("<V t=\"real\">9.0e18</V>") << true;
    }

    void xmlIdBeyondKeySpace()
    {
        QFETCH(QByteArray, id);
        QFETCH(bool, refused);
        // Only the second row's value element changes between data rows, including its optional t
        // attribute that states the type.
        writeBytes(QStringLiteral("ids.XML"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FDBS Version=\"1\"><Columns>"
                                              "<Column Name=\"id\" Type=\"integer\"/><Column Name=\"shname\" Type=\"text\"/>"
                                              "</Columns><Rows><Row><V>100</V><V>甲</V></Row><Row>" + id
                                                  + "<V>乙</V></Row><Row><V>101</V><V>丙</V></Row></Rows></FDBS>");
        w()->show();
        importAs(false, fx->dir.file(QStringLiteral("ids.XML")));
        // Refused leaves only 甲, the row before the failing one; accepted keeps all three, listed
        // in text order as 丙, 乙, 甲.
        QCOMPARE(F::rows(QStringLiteral("select shname from kehuaddress order by shname")),
                 refused ? QStringList{QStringLiteral("甲")} : (QStringList{"丙", "乙", "甲"}));
        QCOMPARE(fx->dialogs.shown.last().kind, refused ? QStringLiteral("error") : QStringLiteral("message"));
        if (refused)
            QVERIFY2(fx->dialogs.shown.last().text.contains(QStringLiteral("第 2 行")), qPrintable(fx->dialogs.shown.last().text));
        QVERIFY(!F::conn()->InTransaction());
        // In both cases a new address still gets an id: above 100 when the large id was refused,
        // and above 2^53 when it was taken.
        const qlonglong next = F::address(QVariant(), QStringLiteral("新"), QStringLiteral("新路"));
        QVERIFY(next > 100);
    }

    // Files made to exhaust the import, each run in a child with a bound on
    // its memory and 5 s of processor time: one with 300,000 attributes on
    // an element, or with elements nested 100,000 deep, is refused at once
    // with the storage's error; legitimate but large files that do not fit
    // show that memory ran out. Nothing is imported.
    void hostileFiles_data()
    {
        QTest::addColumn<QString>("kind");
        // Later shifted left by 20 bits, so 300 becomes 314,572,800 bytes.
        QTest::addColumn<int>("megabytes");   // memory the import may take
        QTest::addColumn<QString>("error");   // in the error shown
        QTest::newRow("300,000 attributes") << QStringLiteral("attributes") << 300 << QStringLiteral("属性");
        QTest::newRow("nested 100,000 deep") << QStringLiteral("deep") << 300 << QStringLiteral("嵌套");
        QTest::newRow("40 MB comma-separated") << QStringLiteral("csv") << 100 << QStringLiteral("内存不足，操作没有完成。");
        QTest::newRow("a value of 40 MB") << QStringLiteral("value") << 100 << QStringLiteral("内存不足，操作没有完成。");
        // The database engine runs out of memory at the third line.
        QTest::newRow("engine out of memory") << QStringLiteral("engine") << 200 << QStringLiteral("内存不足，操作没有完成。");
    }

    void hostileFiles()
    {
        QFETCH(QString, kind);
        QFETCH(int, megabytes);
        QFETCH(QString, error);
        // The attribute and nesting files are refused by the reader whatever the memory; the
        // others depend on memory running out, which a sanitizer prevents, so only they are
        // skipped there.
        const bool refused = kind == QLatin1String("attributes") || kind == QLatin1String("deep");
        if (!refused && LimitedChild::underSanitizer())
            QSKIP("memory does not run out under a sanitizer");
        // In the parent the case is handed to LimitedChild::runThisCase and the function returns;
        // the rest runs only when inChild is true.
        if (!LimitedChild::inChild())
            return LimitedChild::runThisCase();
        // The single row the final check expects to remain.
        F::address(QVariant(), QStringLiteral("已有"), QStringLiteral("已有路"));
        // The head stops inside the second Column element, just after its Type attribute, so the
        // attribute case can append more attributes before closing it.
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FDBS Version=\"1\"><Columns>"
                                "<Column Name=\"id\" Type=\"integer\"/><Column Name=\"shname\" Type=\"text\"";
        // These two kinds go through the comma-separated import, the other three through XML.
        const bool csv = kind == QLatin1String("csv") || kind == QLatin1String("engine");
        const QString file = csv ? QStringLiteral("big.csv") : QStringLiteral("big.XML");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("attributes")) {
                f.write(head);
                // 300,000 empty attributes a0 to a299999 on one Column element.
                for (int i = 0; i < 300000; ++i)
                    f.write(" a" + QByteArray::number(i) + "=\"\"");
                f.write("/></Columns><Rows><Row><V>100</V><V>甲</V></Row></Rows></FDBS>");
            } else if (kind == QLatin1String("deep")) {
                f.write(head + "/></Columns><Rows><Row><V>100</V><V>");
                // 100,000 nested a elements inside one value, followed by as many closing tags.
                f.write(QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000));
                f.write("</V></Row></Rows></FDBS>");
            } else if (kind == QLatin1String("csv")) {
                f.write("shname,gongsi,diqu,youbian,phone,tel,address,beizu,\r\n");
                const QByteArray line = "zhang,company,beijing,100000,13800000000,010-1234,chaoyang,remark,\r\n";
                // 40 << 20 is 41,943,040 bytes; at 68 bytes a line that is about 616,810 lines
                // under a 100 MB bound.
                for (qint64 n = 0; n < (qint64(40) << 20); n += line.size())
                    f.write(line);
            } else if (kind == QLatin1String("engine")) {
                // The trigger fires only for shname 'big', the third data line, and asks for a
                // 900,000,000-byte blob, far beyond the 200 MB bound; the check below expects the
                // two lines before it not to remain.
                F::conn()->ExecSQL(QStringLiteral("create trigger big after insert on kehuaddress when new.shname = 'big' "
                                                  "begin select randomblob(900000000); end"));
                f.write("shname,gongsi,diqu,youbian,phone,tel,address,beizu,\r\n"
                        "a,b,c,d,e,f,g,h,\r\na,b,c,d,e,f,g,h,\r\nbig,b,c,d,e,f,g,h,\r\na,b,c,d,e,f,g,h,\r\n");
            } else {
                f.write(head + "/></Columns><Rows><Row><V>100</V><V>");
                // A single value of 40 << 20 bytes of 'x'.
                f.write(QByteArray(40 << 20, 'x'));
                f.write("</V></Row></Rows></FDBS>");
            }
        }
        w()->show();
        // The bound is set after the file is written, so only the import runs under it.
        LimitedChild::limit(qint64(megabytes) << 20, 5);
        importAs(csv, fx->dir.file(file));
        // Only the row added before the import may remain, for every kind.
        QCOMPARE(F::rows(QStringLiteral("select shname from kehuaddress")), QStringList{QStringLiteral("已有")});
        QCOMPARE(fx->dialogs.shown.last().kind, QStringLiteral("error"));
        QVERIFY2(fx->dialogs.shown.last().text.contains(error), qPrintable(fx->dialogs.shown.last().text));
        QVERIFY(!F::conn()->InTransaction());
    }

    // A damaged or foreign file is refused before any row is written.
    void damagedXmlChangesNothing()
    {
        fillBook();
        w()->show();
        exportAs(false, fx->dir.file(QStringLiteral("book.XML")));
        useOtherDatabase();
        QByteArray doc = readBytes(QStringLiteral("book.XML"));
        // Cutting the last 40 bytes removes the closing tags, and the second file is well-formed
        // XML without the expected root.
        writeBytes(QStringLiteral("cut.XML"), doc.left(doc.size() - 40));
        writeBytes(QStringLiteral("foreign.XML"), "<?xml version=\"1.0\"?><html><body>地址</body></html>");
        for (const QString &f : {QStringLiteral("cut.XML"), QStringLiteral("foreign.XML")}) {
            fx->dialogs.clear();
            importAs(false, fx->dir.file(f));
            // The table is still empty after each file, and the error text names the file.
            QCOMPARE(F::scalar(QStringLiteral("select count(*) from kehuaddress")).toInt(), 0);
            QCOMPARE(fx->dialogs.shown.last().kind, QStringLiteral("error"));
            QVERIFY(fx->dialogs.shown.last().text.contains(f));
        }
    }

    // The comma-separated export holds the id first, so the reader refuses
    // it at its first address, silently; the rows read by iconv as GB18030.
    void csvExportAndImport()
    {
        fillBook();
        w()->show();
        exportAs(true, fx->dir.file(QStringLiteral("book.csv")));
        QCOMPARE(fx->dialogs.messages(), QStringList{QStringLiteral("导出文件成功")});
        QProcess iconv;
        // iconv exits with 0 only if every byte decodes as GB18030, so a wrong encoding fails
        // here.
        iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("GB18030"), QStringLiteral("-t"),
                                              QStringLiteral("UTF-8"), fx->dir.file(QStringLiteral("book.csv"))});
        QVERIFY(iconv.waitForFinished(10000));
        QCOMPARE(iconv.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(iconv.readAllStandardOutput()).split(QStringLiteral("\r\n"));
        // The header puts Id first and ends every item with a comma, as Query2CSV writes.
        QCOMPARE(lines.first(), QStringLiteral("Id,shname,gongsi,diqu,youbian,phone,TEL,address,beizu,"));
        // The lowest id belongs to 张三's address, the first inserted; 李四's follows at the next id.
        const qlonglong first = F::scalar(QStringLiteral("select min(Id) from kehuaddress")).toLongLong();
        QVERIFY(lines.contains(QStringLiteral("%1,张三,张三公司,北京,100000,13800000000,010-1234,朝阳路1号,备注,").arg(first)));
        QVERIFY(lines.contains(QStringLiteral("%1,李四,李四公司,北京,100000,13800000000,010-1234,南京路2号,备注,").arg(first + 1)));
        // The unowned address must be left out of the export.
        QVERIFY(!lines.join('\n').contains(QStringLiteral("无主")));

        const int before = F::scalar(QStringLiteral("select count(*) from kehuaddress")).toInt();
        fx->dialogs.clear();
        importAs(true, fx->dir.file(QStringLiteral("book.csv")));
        // The line count is unchanged, and the only dialog is the open filter: no success and no
        // error.
        QCOMPARE(F::scalar(QStringLiteral("select count(*) from kehuaddress")).toInt(), before);
        QCOMPARE(fx->dialogs.texts(), QStringList{QStringLiteral("逗号分隔文本(*.csv)|*.csv")});

        // Without addresses: only the column names, which import as nothing.
        useOtherDatabase();
        fx->dialogs.clear();
        exportAs(true, fx->dir.file(QStringLiteral("empty.csv")));
        // With no addresses the file is the header line alone, ended by CR LF.
        QCOMPARE(readBytes(QStringLiteral("empty.csv")), QByteArray("Id,shname,gongsi,diqu,youbian,phone,TEL,address,beizu,\r\n"));
        importAs(true, fx->dir.file(QStringLiteral("empty.csv")));
        // The export's success message, then the import's, even though no line came in.
        QCOMPARE(fx->dialogs.messages(), (QStringList{QStringLiteral("导出文件成功"), QStringLiteral("导入CSV成功")}));
        QCOMPARE(F::scalar(QStringLiteral("select count(*) from kehuaddress")).toInt(), 0);

        // The reader's own layout: eight values per line, each ended by a comma.
        writeBytes(QStringLiteral("in.csv"),
                   AnsiCodec::encode(QStringLiteral("shname,gongsi,diqu,youbian,phone,tel,address,beizu,\r\n"
                                                    "赵六,六号公司,上海,200000,13900000000,021-5678,浦东路6号,备注,\r\n")));
        fx->dialogs.clear();
        importAs(true, fx->dir.file(QStringLiteral("in.csv")));
        QCOMPARE(fx->dialogs.messages(), QStringList{QStringLiteral("导入CSV成功")});
        // Lines read from a comma-separated file get no owner.
        QCOMPARE(F::rows(QStringLiteral("select kehuID, shname, address from kehuaddress")),
                 QStringList{QStringLiteral("<null>|赵六|浦东路6号")});
    }

    // A number-like value typed into the address book keeps its characters
    // in the book, in both exports and through both imports.
    void textKeepsItsCharacters_data()
    {
        // Fills column v with number-like texts from the support helper, one data row each.
        addNumberLikeRows("v");
    }

    void textKeepsItsCharacters()
    {
        QFETCH(QString, v);
        const QString sql = QStringLiteral("select gongsi, diqu, youbian, phone, TEL, beizu, "
                                           "typeof(youbian)||typeof(phone)||typeof(TEL) from kehuaddress");
        // v in the six text columns, and all three of youbian, phone and TEL stored as text.
        const QString kept = QStringList{v, v, v, v, v, v, QStringLiteral("texttexttext")}.join('|');
        w()->show();
        w()->Edit8->setText(QStringLiteral("王五"));
        w()->Edit1->setText(QStringLiteral("王小五"));
        for (QLineEdit *e : {w()->Edit16, w()->Edit11, w()->Edit13, w()->Edit14, w()->Edit12, w()->Edit2})
            e->setText(v);
        w()->Edit15->setText(QStringLiteral("南京路8号"));
        // Saving through the window is the first path checked; the same texts then go through each
        // export and import.
        w()->Button2->click();
        QCOMPARE(fx->dialogs.messages(), QStringList{QStringLiteral("保存地址成功")});
        QCOMPARE(F::rows(sql), QStringList{kept});

        // The comma-separated export, read by iconv.
        exportAs(true, fx->dir.file(QStringLiteral("book.csv")));
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("GB18030"), QStringLiteral("-t"),
                                              QStringLiteral("UTF-8"), fx->dir.file(QStringLiteral("book.csv"))});
        QVERIFY(iconv.waitForFinished(10000));
        const QStringList lines = QString::fromUtf8(iconv.readAllStandardOutput()).split(QStringLiteral("\r\n"));
        // Items 2 to 5 of the first data line, after Id and shname, must be v exactly.
        QCOMPARE(lines.value(1).split(QLatin1Char(',')).mid(2, 4), (QStringList{v, v, v, v}));

        // The XML export into another database.
        exportAs(false, fx->dir.file(QStringLiteral("book.XML")));
        // The XML import goes into an empty database so the compared row is the imported one.
        useOtherDatabase();
        importAs(false, fx->dir.file(QStringLiteral("book.XML")));
        QCOMPARE(F::rows(sql), QStringList{kept});

        // The comma-separated import, in the reader's layout.
        F::conn()->ExecSQL(QStringLiteral("delete from kehuaddress"));
        writeBytes(QStringLiteral("in.csv"),
                   AnsiCodec::encode(QStringLiteral("shname,gongsi,diqu,youbian,phone,tel,address,beizu,\r\n"
                                                    "赵六,%1,%1,%1,%1,%1,浦东路6号,%1,\r\n")
                                         .arg(v)));
        importAs(true, fx->dir.file(QStringLiteral("in.csv")));
        QCOMPARE(F::rows(sql), QStringList{kept});
    }

    // Imported addresses belong to nobody: no list of the window shows them.
    void importedAddressesShowNowhere()
    {
        const qlonglong r = F::contact(QStringLiteral("张三"), 0);
        F::address(r, QStringLiteral("张三"), QStringLiteral("朝阳路1号"));
        w()->show();
        exportAs(false, fx->dir.file(QStringLiteral("book.XML")));
        F::conn()->ExecSQL(QStringLiteral("delete from kehuaddress"));
        importAs(false, fx->dir.file(QStringLiteral("book.XML")));
        // The import leaves the one address without an owner.
        QCOMPARE(F::scalar(QStringLiteral("select count(*) from kehuaddress where kehuID is null")).toInt(), 1);
        shuju->FDQuery2->setRecNo(0);
        // Selecting the first contact loads its addresses into FDQuery3; the imported one is not
        // among them.
        w()->DBGrid1CellClick();
        QCOMPARE(shuju->FDQuery3->RecordCount(), 0);
        fx->dialogs.clear();
        exportAs(false, fx->dir.file(QStringLiteral("again.XML")));
        TFDQuery q;
        // The export leaves out unowned addresses, so the new file holds no records.
        q.LoadFromFile(QStringLiteral("again.XML"));
        QCOMPARE(q.RecordCount(), 0);
    }

    // An export that fails part-way leaves the file the user chose to
    // overwrite as it was, in both formats, and reports no success.
    void failingExportKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("csv");
        QTest::newRow("CVS") << true;
        QTest::newRow("XML") << false;
    }

    void failingExportKeepsTheOldFile()
    {
        QFETCH(bool, csv);
        const qlonglong r = F::contact(QStringLiteral("张三"), 0);
        // One transaction around the 300 inserts commits them together.
        F::conn()->StartTransaction();
        for (int i = 0; i < 300; ++i)
            F::address(r, QStringLiteral("张三"), QStringLiteral("北京市东城区示例路%1号").arg(i));
        F::conn()->Commit();
        w()->show();
        const QString name = csv ? QStringLiteral("out.csv") : QStringLiteral("out.XML");
        // 950 bytes of old content, far less than 300 addresses would write.
        const QByteArray old = QByteArray("an earlier export\r\n").repeated(50);
        writeBytes(name, old);
        const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner;
        // Owner read and write only, so the last check can see whether the new file keeps them.
        QVERIFY(QFile::setPermissions(name, own));

        struct rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit small = saved;
        // A 4096-byte file size limit for the whole process makes the write fail part-way.
        small.rlim_cur = 4096;           // the new file would be far larger
        // Ignoring SIGXFSZ makes an oversized write fail with an error instead of ending the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        exportAs(csv, fx->dir.file(name));
        // The limit is restored at once so the checks and cleanup can write freely.
        setrlimit(RLIMIT_FSIZE, &saved);

        QCOMPARE(readBytes(name), old);
        QCOMPARE(fx->dialogs.shown.last().kind, QStringLiteral("error"));
        QVERIFY(fx->dialogs.shown.last().text.contains(name));
        QVERIFY(!fx->dialogs.messages().contains(QStringLiteral("导出文件成功")));
        // No side file, hidden or not, whose name begins with the chosen name is left beside it.
        QCOMPARE(QDir().entryList({name + QLatin1Char('*')}, QDir::Files | QDir::Hidden), QStringList{name});

        // Without the limit it replaces the file and keeps its permissions.
        exportAs(csv, fx->dir.file(name));
        QCOMPARE(fx->dialogs.messages().last(), QStringLiteral("导出文件成功"));
        QVERIFY(readBytes(name).size() > old.size());
        // The ReadUser and WriteUser bits are masked out because Qt reports them for the current
        // user; the remaining owner, group and other bits must equal own.
        QCOMPARE(QFile::permissions(name) & ~(QFile::ReadUser | QFile::WriteUser), own);
    }
};

// The class is declared in this source file, so its moc output is included here for Q_OBJECT to
// link.
QTEST_MAIN(TestExchange)
#include "test_exchange.moc"
