#include "start/Tlogin.h"
#include "views/TreeUtils.h"
#include "start/Tshuju.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/sheet/TExcelApplication.h"
#include "platform/sheet/TExcelWorkbook.h"
#include "app/Program.h"
#include "printing/Tmaindy.h"
#include "platform/sheet/SheetTestSupport.h"
#include "support/LimitedChild.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"
#include "support/TreeClick.h"
#include "support/NumberLikeTexts.h"

#include <QAction>
#include <QDesktopServices>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using namespace SheetTestSupport;

namespace {

const QStringList kStandard = {
    QStringLiteral("收件人姓名"), QStringLiteral("收件人邮编"), QStringLiteral("收件人单位"), QStringLiteral("收件人地区"),
    QStringLiteral("收件人手机"), QStringLiteral("收件人电话"), QStringLiteral("收件人地址"), QStringLiteral("寄件人姓名"),
    QStringLiteral("寄件人邮编"), QStringLiteral("寄件人单位"), QStringLiteral("寄件人地区"), QStringLiteral("寄件人手机"),
    QStringLiteral("寄件人电话"), QStringLiteral("寄件人地址")};

const QString kImportError = QStringLiteral("导入数据出错！请检查文件的格式是否正确！");
const QString kImportDone = QStringLiteral("数据导入成功!");

QString data(const QString &name)
{
    return QStringLiteral(SHEET_DATA "/") + name;
}

TFDConnection &conn()
{
    return *login->FDConnection1;
}

QVariant scalar(const QString &sql)
{
    return TestDatabase::scalar(conn(), sql);
}

// Every row of a statement, each value as the type SQLite keeps it and
// its text: "text:张三", "integer:51000", "null:".
QStringList rows(const QString &sql)
{
    TFDQuery q;
    q.setConnection(&conn());
    q.Open(sql);
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList cells;
        for (int i = 0; i < q.FieldCount(); ++i)
            cells << q.Fields(i).AsString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// A print list as the designer makes it: Id, then one varchar(100) column
// per element.
void makeList(int n, const QStringList &columns)
{
    QString sql = QStringLiteral("CREATE TABLE a%1 (Id integer PRIMARY KEY AUTOINCREMENT").arg(n);
    for (const QString &c : columns)
        sql += QStringLiteral(",[%1] varchar(100)").arg(c);
    conn().ExecSQL(sql + QLatin1Char(')'));
}

// One run of the program: the six windows, the database made by the first
// start, the main window shown with a template selected.
struct Run {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    OpenerCatcher opener;

    Run(bool spreadsheetApp = true)
    {
        useDesktop(dir.file(QStringLiteral("desktop")), spreadsheetApp);
        TExcelApplication::setExportFolder(exportFolder());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
        Tshuju::setIniFileName(dir.file(QStringLiteral("zelqon.ini")));
        Program::createWindows();
        login->show();
        maindy->show();
        if (!maindy->TreeUtil) {
            maindy->TreeUtil = std::make_unique<TTreeUtils>(maindy->TreeView1, login->FDConnection1,
                                                            QStringLiteral("kuaidname"), QStringLiteral("ID"),
                                                            QStringLiteral("PID"), QStringLiteral("Caption"),
                                                            QStringLiteral("快递"));
            maindy->TreeUtil->FillTree();
        }
        dialogs.clear();   // the first start's message
    }
    ~Run()
    {
        Program::destroyWindows();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        TExcelApplication::setExportFolder(QString());
        Tshuju::setIniFileName(QString());
    }

    QString exportFolder() const { return dir.file(QStringLiteral("exports")); }
    QStringList exports() const { return QDir(exportFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Selects the template with this id in the main window's tree.
    bool select(int id)
    {
        QTreeWidgetItem *found = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QTreeWidgetItemIterator it(maindy->TreeView1); *it; ++it) {
                const PNodeData d = TTreeUtils::nodeData(*it);
                if (d && d->Index == id)
                    found = *it;
            }
            return found != nullptr;
        });
        if (!found)
            return false;
        maindy->setActiveTab(maindy->TabSheet1);
        if (!clickTreeNode(maindy->TreeView1, found))
            return false;
        dialogs.clear();
        return maindy->TreeUtil->getSelNodeIndex() == id;
    }

    QStringList boxes() const
    {
        QStringList out;
        for (const ScriptedDialogs::Shown &s : dialogs.shown)
            out << s.kind + QLatin1Char(':') + s.caption + QLatin1Char(':') + s.text;
        return out;
    }
};

} // namespace

// The main window's exchange with spreadsheet files: the list exported to
// a workbook, list rows and addresses imported from one.
class TestSheetExchange : public QObject
{
    Q_OBJECT

private slots:
    // A list of three rows of a template of fourteen elements, as a reader
    // that no one here wrote sees it; a second export leaves the first alone.
    void exportsTheList()
    {
        Run run;
        makeList(1, kStandard);
        conn().ExecSQL(QStringLiteral("insert into a1 ([收件人姓名],[收件人手机],[收件人地址],[寄件人电话]) values "
                                      "('张三','13800138000','北京市 东城区','123456789012345678'),"
                                      "('李四',NULL,'O''Brien 路',''),"
                                      "('王五','12.50','上海','010-1234567')"));
        QVERIFY(run.select(1));
        maindy->daochumoban->trigger();
        QCOMPARE(run.boxes(), QStringList());
        QCOMPARE(run.exports().size(), 1);
        const QString first = run.exportFolder() + QLatin1Char('/') + run.exports().first();
        QCOMPARE(run.opener.urls, QList<QUrl>{QUrl::fromLocalFile(first)});

        const QVariantList cells = openpyxlCells(first);
        QCOMPARE(cells.size(), 4);   // row 5 is empty
        const auto value = [&](int r, int c) { return cells.at(r - 1).toList().value(c - 1).toList().value(0); };
        const auto format = [&](int r, int c) { return cells.at(r - 1).toList().value(c - 1).toList().value(1).toString(); };
        QStringList header;
        for (int c = 1; c <= 15; ++c)
            header << value(1, c).toString();
        QCOMPARE(header, QStringList{QStringLiteral("Id")} + kStandard);
        QCOMPARE(format(1, 1), QStringLiteral("General"));
        for (int r = 2; r <= 4; ++r)
            for (int c = 1; c <= 15; ++c)
                QVERIFY2(format(r, c) == QLatin1String("@"), qPrintable(QStringLiteral("(%1, %2)").arg(r).arg(c)));
        QCOMPARE(value(2, 1), QVariant(QStringLiteral("1")));
        QCOMPARE(value(2, 2), QVariant(QStringLiteral("张三")));
        QCOMPARE(value(2, 6), QVariant(QStringLiteral("13800138000")));
        QCOMPARE(value(2, 14), QVariant(QStringLiteral("123456789012345678")));
        QVERIFY(value(3, 6).isNull());
        QCOMPARE(value(3, 8), QVariant(QStringLiteral("O'Brien 路")));
        QCOMPARE(value(4, 1), QVariant(QStringLiteral("3")));
        QCOMPARE(value(4, 6), QVariant(QStringLiteral("12.50")));   // the list keeps the characters
        QCOMPARE(value(4, 14), QVariant(QStringLiteral("010-1234567")));

        // A second export: a second file; the first stays as it was.
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        conn().ExecSQL(QStringLiteral("insert into a1 ([收件人姓名]) values ('赵六')"));
        maindy->daochumoban->trigger();
        QCOMPARE(run.exports().size(), 2);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QCOMPARE(run.opener.urls.size(), 2);
        QCOMPARE(openpyxlCells(run.opener.urls.last().toLocalFile()).size(), 5);
    }

    void exportsAnEmptyListAsItsHeader()
    {
        Run run;
        makeList(1, {QStringLiteral("收件人姓名"), QStringLiteral("收件人地址")});
        QVERIFY(run.select(1));
        maindy->daochumoban->trigger();
        QCOMPARE(run.opener.urls.size(), 1);
        const QVariantList cells = openpyxlCells(run.opener.urls.first().toLocalFile());
        QCOMPARE(cells.size(), 1);
        QCOMPARE(cells.first().toList().size(), 3);
    }

    // Nothing is written when there is no spreadsheet application, no list
    // table or no template selected.
    void exportRefusals()
    {
        {
            Run run(false);
            makeList(1, kStandard);
            QVERIFY(run.select(1));
            maindy->daochumoban->trigger();
            QCOMPARE(run.boxes(), QStringList{QStringLiteral("box:警告:Excel 没有安装!")});
            QCOMPARE(run.exports(), QStringList());
            QVERIFY(run.opener.urls.isEmpty());
        }
        {
            Run run;
            QVERIFY(run.select(3));   // 申通 has no list yet
            maindy->daochumoban->trigger();
            QCOMPARE(run.dialogs.shown.size(), 1);
            QCOMPARE(run.dialogs.shown.first().kind, QStringLiteral("error"));
            QVERIFY(run.dialogs.shown.first().text.contains(QStringLiteral("a3")));
            QCOMPARE(run.exports(), QStringList());   // no empty workbook, no temporary file
            QVERIFY(run.opener.urls.isEmpty());
        }
        {
            Run run;
            maindy->TreeView1->clearSelection();
            maindy->daochumoban->trigger();
            QVERIFY(run.dialogs.shown.isEmpty());
            QVERIFY(!QFileInfo::exists(run.exportFolder()));
        }
    }

    // Workbooks that our export wrote and another program saved in each of
    // the three formats: rows from 2 down while column 2 is not blank,
    // trimmed, column k+1 into the list's column k.
    void importsListRows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << QStringLiteral("list.xls");
        QTest::newRow("xlsx") << QStringLiteral("list.xlsx");
        QTest::newRow("ods") << QStringLiteral("list.ods");
    }

    void importsListRows()
    {
        QFETCH(QString, file);
        Run run;
        makeList(1, {QStringLiteral("收件人姓名"), QStringLiteral("收件人手机"), QStringLiteral("收件人地址"),
                     QStringLiteral("寄件人姓名")});
        makeList(2, {QStringLiteral("收件人姓名"), QStringLiteral("收件人手机")});
        conn().ExecSQL(QStringLiteral("insert into a1 ([收件人姓名]) values ('已有')"));
        QVERIFY(run.select(1));
        run.dialogs.answerFile(data(file));
        maindy->daorushuju->trigger();

        QCOMPARE(run.dialogs.shown.first().kind, QStringLiteral("open"));
        QCOMPARE(run.dialogs.shown.first().caption, QStringLiteral("请选择相应的Excel文件"));
        for (const QString &ext : {QStringLiteral("a.xls"), QStringLiteral("a.xlsx"), QStringLiteral("a.ods")})
            QVERIFY(DialogService::matchesFilter(ext, run.dialogs.shown.first().text));
        QCOMPARE(run.boxes().mid(1), QStringList{QStringLiteral("box:警告:") + kImportDone});
        QCOMPARE(rows(QStringLiteral("select Id, [收件人姓名], [收件人手机], [收件人地址], [寄件人姓名] from a1 order by Id")),
                 (QStringList{QStringLiteral("1|已有|||"),
                              QStringLiteral("2|张三|13800138000|北京市 东城区\u3000|李四"),
                              QStringLiteral("3|王五|||"),
                              QStringLiteral("4|O'Brien|051000|上海|赵六")}));
        // Missing cells give empty texts, not NULL.
        QCOMPARE(scalar(QStringLiteral("select typeof([寄件人姓名]) from a1 where Id = 3")), QVariant(QStringLiteral("text")));

        // A list with fewer columns than the sheet takes the first ones.
        QVERIFY(run.select(2));
        run.dialogs.answerFile(data(file));
        maindy->daorushuju->trigger();
        QCOMPARE(rows(QStringLiteral("select * from a2")),
                 (QStringList{QStringLiteral("1|张三|13800138000"), QStringLiteral("2|王五|"),
                              QStringLiteral("3|O'Brien|051000")}));
    }

    // A number-like value goes out to the workbook as the characters it
    // is, and the workbook comes back into a list unchanged.
    void valueKeepsItsCharactersThroughTheWorkbook_data()
    {
        addNumberLikeRows("v");
    }

    void valueKeepsItsCharactersThroughTheWorkbook()
    {
        QFETCH(QString, v);
        Run run;
        const QStringList columns{QStringLiteral("收件人姓名"), QStringLiteral("收件人邮编"), QStringLiteral("收件人手机")};
        makeList(1, columns);
        makeList(2, columns);
        conn().ExecSQL(QStringLiteral("insert into a1 ([收件人姓名],[收件人邮编],[收件人手机]) values ('张三',:1,:1)"), {v});
        QVERIFY(run.select(1));
        maindy->daochumoban->trigger();
        QCOMPARE(run.exports().size(), 1);
        const QString file = run.exportFolder() + QLatin1Char('/') + run.exports().first();
        const QVariantList cells = openpyxlCells(file);
        const auto value = [&](int r, int c) { return cells.at(r - 1).toList().value(c - 1).toList().value(0); };
        QCOMPARE(value(2, 3), QVariant(v));
        QCOMPARE(value(2, 4), QVariant(v));

        QVERIFY(run.select(2));
        run.dialogs.answerFile(file);
        maindy->daorushuju->trigger();
        QCOMPARE(rows(QStringLiteral("select [收件人姓名], [收件人邮编], [收件人手机], typeof([收件人邮编]) from a2")),
                 QStringList{QStringLiteral("张三|%1|%1|text").arg(v)});
    }

    // Row 2 with a value in column 1 only ends the import at once.
    void importStopsAtABlankSecondColumn()
    {
        Run run;
        makeList(1, {QStringLiteral("收件人姓名"), QStringLiteral("收件人地址")});
        {
            TExcelApplication::setExportFolder(run.dir.file(QStringLiteral("made")));
            auto book = TExcelApplication().WorkbooksAdd(QStringLiteral("blank"));
            book->setCell(1, 1, QStringLiteral("Id"));
            book->setCell(2, 1, QStringLiteral("1"));
            book->setCell(2, 3, QStringLiteral("地址"));
            book->setCell(3, 1, QStringLiteral("2"));
            book->setCell(3, 2, QStringLiteral("张三"));
            run.dialogs.answerFile(book->Show());
            TExcelApplication::setExportFolder(run.exportFolder());
        }
        QVERIFY(run.select(1));
        run.dialogs.answerFile(run.opener.urls.first().toLocalFile());
        maindy->daorushuju->trigger();
        QCOMPARE(run.boxes().mid(1), QStringList{QStringLiteral("box:警告:") + kImportDone});
        QCOMPARE(scalar(QStringLiteral("select count(*) from a1")).toInt(), 0);
    }

    // A file that cannot be read, a cancelled dialog or a missing list
    // changes nothing; a row the database refuses ends the import, and the
    // rows before it stay.
    void importListFailures()
    {
        Run run;
        makeList(1, {QStringLiteral("收件人姓名"), QStringLiteral("收件人手机"), QStringLiteral("收件人地址"),
                     QStringLiteral("寄件人姓名")});
        QVERIFY(run.select(1));

        maindy->daorushuju->trigger();   // cancelled
        QCOMPARE(run.boxes().size(), 1);

        QFile damaged(run.dir.file(QStringLiteral("damaged.xlsx")));
        QFile source(data(QStringLiteral("list.xlsx")));
        QVERIFY(source.open(QIODevice::ReadOnly) && damaged.open(QIODevice::WriteOnly));
        damaged.write(source.readAll().left(2500));
        damaged.close();
        run.dialogs.clear();
        run.dialogs.answerFile(damaged.fileName());
        maindy->daorushuju->trigger();
        QCOMPARE(run.boxes().mid(1), QStringList{QStringLiteral("box:提示信息:") + kImportError});
        QCOMPARE(scalar(QStringLiteral("select count(*) from a1")).toInt(), 0);

        conn().ExecSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON a1 WHEN NEW.[收件人姓名] = 'O''Brien' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        run.dialogs.clear();
        run.dialogs.answerFile(data(QStringLiteral("list.ods")));
        maindy->daorushuju->trigger();
        QCOMPARE(run.boxes().mid(1), QStringList{QStringLiteral("box:提示信息:") + kImportError});
        QCOMPARE(rows(QStringLiteral("select [收件人姓名] from a1 order by Id")),
                 (QStringList{QStringLiteral("张三"), QStringLiteral("王五")}));
        QVERIFY(!conn().InTransaction());

        QVERIFY(run.select(3));   // no list table
        run.dialogs.answerFile(data(QStringLiteral("list.ods")));
        maindy->daorushuju->trigger();
        QCOMPARE(run.boxes().mid(1), QStringList{QStringLiteral("box:提示信息:") + kImportError});
    }

    // A row after which the database takes back the whole transaction by
    // itself (as on a full disk): the import says that nothing was kept,
    // not that the file is at fault, and nothing was.
    void importTakenBackWhole_data()
    {
        QTest::addColumn<bool>("addresses");
        QTest::newRow("list rows") << false;
        QTest::newRow("addresses") << true;
    }
    void importTakenBackWhole()
    {
        QFETCH(bool, addresses);
        Run run;
        makeList(1, {QStringLiteral("收件人姓名"), QStringLiteral("收件人手机"), QStringLiteral("收件人地址"),
                     QStringLiteral("寄件人姓名")});
        QVERIFY(run.select(1));
        const QString count = addresses ? QStringLiteral("select count(*) from kehu") : QStringLiteral("select count(*) from a1");
        const int before = scalar(count).toInt();
        conn().ExecSQL(addresses ? QStringLiteral("CREATE TRIGGER lost AFTER INSERT ON kehuaddress WHEN "
                                                  "(select count(*) from kehuaddress) > 3 "
                                                  "BEGIN SELECT RAISE(ROLLBACK, '磁盘已满'); END")
                                 : QStringLiteral("CREATE TRIGGER lost AFTER INSERT ON a1 WHEN NEW.Id > 1 "
                                                  "BEGIN SELECT RAISE(ROLLBACK, '磁盘已满'); END"));
        run.dialogs.clear();
        run.dialogs.answerFile(data(addresses ? QStringLiteral("address.xlsx") : QStringLiteral("list.xlsx")));
        (addresses ? maindy->daorudizhi : maindy->daorushuju)->trigger();
        const QStringList boxes = run.dialogs.messages();
        QVERIFY2(boxes.join(QLatin1Char('|')).contains(QStringLiteral("这次操作的数据都没有保存")), qPrintable(boxes.join('|')));
        QVERIFY2(!boxes.join(QLatin1Char('|')).contains(kImportError), qPrintable(boxes.join('|')));
        QCOMPARE(scalar(count).toInt(), before);
        QVERIFY(!conn().InTransaction());
    }

    // Workbooks made to exhaust the reader: each ends, within 300 MB more
    // memory and 5 s of processor time, with the import's error or its
    // rows imported, and the rows before a refused one stay.
    void hostileWorkbooks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("name");   // of the first row imported
        const QString done = QStringLiteral("box:警告:") + kImportDone;
        const QString error = QStringLiteral("box:提示信息:") + kImportError;
        const QString first = QStringLiteral("张三");
        QTest::newRow("6,000 rows with a cell in XFD") << QStringLiteral("xfd") << done << 0 << first;
        QTest::newRow("50 million shared strings") << QStringLiteral("strings") << error << 1 << first;
        QTest::newRow("a cell of 200 MB") << QStringLiteral("bigcell") << error << 1 << first;
        QTest::newRow("300,000 attributes on worksheet") << QStringLiteral("attributes") << error << 0 << first;
        QTest::newRow("nothing read after the stop") << QStringLiteral("afterstop") << done << 1 << first;
        // Every declared row holds values, so every one is imported.
        QTest::newRow("one repeated row of 2 cells") << QStringLiteral("odsrows") << done << 1048575
                                                     << QStringLiteral("王五");
        QTest::newRow("1,048,575 rows of 16,384 repeated cells") << QStringLiteral("odsgrid") << done << 1048575
                                                                 << QStringLiteral("王五");
        QTest::newRow("6 million nested elements before the rows") << QStringLiteral("deep") << error << 0 << first;
        QTest::newRow("3 million nested spans in a cell") << QStringLiteral("odsdeep") << error << 0 << first;
        QTest::newRow("242 KB inflating to 248 MB") << QStringLiteral("inflated") << error << 1 << first;
        QTest::newRow("xls of 65,537 rows") << QStringLiteral("xlsrows") << error << 0 << first;
        QTest::newRow("xls of 257 columns") << QStringLiteral("xlscolumns") << error << 0 << first;
        QTest::newRow("xls of 65,537 rows x 256 columns") << QStringLiteral("xlsgrid") << error << 0 << first;
    }

    void hostileWorkbooks()
    {
        if (!LimitedChild::inChild())
            return LimitedChild::runThisCase();
        QFETCH(QString, kind);
        QFETCH(QString, box);
        QFETCH(int, rows);
        QFETCH(QString, name);
        Run run;
        makeList(1, {QStringLiteral("收件人姓名"), QStringLiteral("收件人手机")});
        const QString file = run.dir.file(hostileName(kind));
        QVERIFY(makeHostile(kind, file));
        QVERIFY(run.select(1));
        run.dialogs.answerFile(file);

        QElapsedTimer clock;
        clock.start();
        LimitedChild::limit(qint64(300) << 20, 5);
        maindy->daorushuju->trigger();
        qInfo("import: %lld ms, peak resident %lld kB", qint64(clock.elapsed()), LimitedChild::statusKb("VmHWM"));

        QCOMPARE(run.boxes().mid(1), QStringList{box});
        QCOMPARE(scalar(QStringLiteral("select count(*) from a1")).toInt(), rows);
        if (rows > 0)
            QCOMPARE(scalar(QStringLiteral("select [收件人姓名] from a1")).toString(), name);
        QVERIFY(!conn().InTransaction());
    }

    // A list of 100,000 rows as the export writes it inflates far less than
    // the readers allow a part to, and imports back whole.
    void largeExportImportsBack()
    {
        Run run;
        makeList(1, kStandard);
        makeList(2, kStandard);
        // Recipients differ from row to row, the sender is the same on every
        // row, and the recipient's telephone is empty.
        conn().ExecSQL(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
            "insert into a1 ([收件人姓名],[收件人邮编],[收件人单位],[收件人地区],[收件人手机],[收件人地址],"
            "[寄件人姓名],[寄件人邮编],[寄件人单位],[寄件人地区],[寄件人手机],[寄件人电话],[寄件人地址]) "
            "select '收件人' || i, printf('%06d', i * 7 % 1000000), '公司' || (i % 1000), '北京', "
            "printf('138%08d', i * 7919 % 100000000), '朝阳区建国路' || (i % 997) || '号 ' || i, "
            "'王经理', '100020', '某某电子商务有限公司', '北京市朝阳区', '13911112222', '010-65001234', "
            "'朝阳区光华路1号' from n"));
        QVERIFY(run.select(1));
        maindy->daochumoban->trigger();
        QCOMPARE(run.exports().size(), 1);
        const QString file = run.exportFolder() + QLatin1Char('/') + run.exports().first();

        // Each part's inflated and compressed size, as Python's zipfile
        // reads them: the sheet is well past the first 10 MB that may
        // inflate freely, and inflates less than 100 times.
        QProcess p;
        p.start(python(), {QStringLiteral("-c"),
                           QStringLiteral("import sys, zipfile\n"
                                          "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                          "    print(i.filename, i.file_size, i.compress_size)\n"),
                           file});
        QVERIFY(p.waitForFinished(30000) && p.exitCode() == 0);
        double sheetRatio = 0;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() != 3)
                continue;
            const double ratio = f.at(1).toDouble() / qMax(1.0, f.at(2).toDouble());
            qInfo("%s: %s bytes, inflating %.1f times", f.at(0).constData(), f.at(1).constData(), ratio);
            if (f.at(0).startsWith("xl/worksheets/")) {
                QVERIFY(f.at(1).toLongLong() > (qint64(10) << 20));
                sheetRatio = ratio;
            }
        }
        QVERIFY(sheetRatio > 1 && sheetRatio < 100);

        QVERIFY(run.select(2));
        run.dialogs.answerFile(file);
        maindy->daorushuju->trigger();
        QCOMPARE(run.boxes().mid(1), QStringList{QStringLiteral("box:警告:") + kImportDone});
        QCOMPARE(scalar(QStringLiteral("select count(*) from a2")).toInt(), 100000);
        // Every row as it was, in its order; the empty telephone as an empty text.
        QString columns = QStringLiteral("Id");
        for (const QString &c : kStandard)
            columns += QStringLiteral(", ifnull([%1], '')").arg(c);
        QCOMPARE(scalar(QStringLiteral("select count(*) from (select %1 from a1 except select %1 from a2)").arg(columns)).toInt(), 0);
    }

    // Address rows from 2 down while column 1 is not blank: one recipient
    // contact and one address each, the name with its quote.
    void importsAddresses_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << QStringLiteral("address.xls");
        QTest::newRow("xlsx") << QStringLiteral("address.xlsx");
        QTest::newRow("ods") << QStringLiteral("address.ods");
    }

    void importsAddresses()
    {
        QFETCH(QString, file);
        Run run;
        const int contacts = scalar(QStringLiteral("select count(*) from kehu")).toInt();
        const int addresses = scalar(QStringLiteral("select count(*) from kehuaddress")).toInt();
        run.dialogs.answerFile(data(file));
        maindy->daorudizhi->trigger();
        QCOMPARE(run.dialogs.shown.first().caption, QStringLiteral("请选择相应的Excel文件"));
        QCOMPARE(run.boxes().mid(1), QStringList{QStringLiteral("box:警告:") + kImportDone});
        QCOMPARE(scalar(QStringLiteral("select count(*) from kehu")).toInt(), contacts + 2);
        QCOMPARE(scalar(QStringLiteral("select count(*) from kehuaddress")).toInt(), addresses + 2);
        QCOMPARE(rows(QStringLiteral("select k.ty, k.Name, a.shname, a.gongsi, a.diqu, a.youbian, a.phone, a.TEL, "
                                     "a.address, typeof(a.beizu), typeof(k.logtime) "
                                     "from kehu k join kehuaddress a on a.kehuID = k.Id where k.Id > 2 order by k.Id")),
                 (QStringList{QStringLiteral("0|O'Neil 张|O'Neil 张|公司A|北京|100000|13800138000|010-1234567|长安街1号|null|text"),
                              QStringLiteral("0|||||||||null|text")}));
    }

    // The database engine out of memory at the second row: the program's
    // out-of-memory message, and nothing of the import stays.
    void addressImportOutOfMemory()
    {
        if (LimitedChild::underSanitizer())
            QSKIP("memory does not run out under a sanitizer");
        if (!LimitedChild::inChild())
            return LimitedChild::runThisCase();
        Run run;
        const int contacts = scalar(QStringLiteral("select count(*) from kehu")).toInt();
        const int addresses = scalar(QStringLiteral("select count(*) from kehuaddress")).toInt();
        conn().ExecSQL(QStringLiteral("CREATE TRIGGER big AFTER INSERT ON kehuaddress WHEN NEW.shname = '' "
                                      "BEGIN SELECT randomblob(900000000); END"));
        run.dialogs.answerFile(data(QStringLiteral("address.xlsx")));
        LimitedChild::limit(qint64(200) << 20, 10);
        maindy->daorudizhi->trigger();
        QCOMPARE(run.dialogs.shown.last().kind, QStringLiteral("error"));
        QCOMPARE(run.dialogs.shown.last().text, QStringLiteral("内存不足，操作没有完成。"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from kehu")).toInt(), contacts);
        QCOMPARE(scalar(QStringLiteral("select count(*) from kehuaddress")).toInt(), addresses);
        QVERIFY(!conn().InTransaction());
    }

    // A row the database refuses ends the import: the rows before it stay,
    // and no contact is left without its address.
    void addressImportFailures()
    {
        Run run;
        const int contacts = scalar(QStringLiteral("select count(*) from kehu")).toInt();
        run.dialogs.answerFile(run.dir.file(QStringLiteral("nothing.xls")));
        maindy->daorudizhi->trigger();
        QCOMPARE(run.boxes().mid(1), QStringList{QStringLiteral("box:提示信息:") + kImportError});

        conn().ExecSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON kehuaddress WHEN NEW.shname = '' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        run.dialogs.clear();
        run.dialogs.answerFile(data(QStringLiteral("address.xlsx")));
        maindy->daorudizhi->trigger();
        QCOMPARE(run.boxes().mid(1), QStringList{QStringLiteral("box:提示信息:") + kImportError});
        QCOMPARE(rows(QStringLiteral("select Name from kehu where Id > 2")), QStringList{QStringLiteral("O'Neil 张")});
        QCOMPARE(scalar(QStringLiteral("select count(*) from kehu")).toInt(), contacts + 1);
        QCOMPARE(scalar(QStringLiteral("select count(*) from kehu where Id not in "
                                       "(select kehuID from kehuaddress where kehuID is not null)")).toInt(), 0);
        QVERIFY(!conn().InTransaction());
    }
};

QTEST_MAIN(TestSheetExchange)
#include "test_sheetexchange.moc"
