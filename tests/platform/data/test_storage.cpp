/*
 * Saves a query's result to an XML dataset file and loads it back, checking that each value keeps
 * its storage class and that the document is well-formed XML with a fixed root and version. It
 * also checks that damaged files are refused with an EFileError naming the file while the query
 * keeps its old result, and that a save stopped by a file size limit leaves the old file whole
 * with nothing beside it. Each test gets a fresh temporary work directory and connection from
 * init, and cleanup deletes them. fillFixture fills table t, and typedRows turns a query into
 * strings that the tests compare.
 */
#include "platform/data/EFileError.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "support/FileBytes.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"

#include <QProcess>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// A value with its storage class, so that 1 and "1" and NULL and "" differ.
QString typed(const QVariant &v)
{
    // Checked before the switch, so an absent value never reaches the type cases and always reads
    // "null".
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    switch (v.typeId()) {
    // Int and LongLong share one prefix, so the same integer read at either width compares equal:
    // 12 gives "i:12".
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QStringLiteral("i:") + QString::number(v.toLongLong());
    case QMetaType::Double:
        // With 17 significant digits any change in a double shows: 0.1 gives
        // "r:0.10000000000000001".
        return QStringLiteral("r:") + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        // Blobs are written as hex, so the three bytes 00 01 FF give "b:0001ff" and an empty blob
        // gives "b:".
        return QStringLiteral("b:") + QString::fromLatin1(v.toByteArray().toHex());
    default:
        // Every other type counts as text, so the empty text reads "s:" and differs from "null".
        return QStringLiteral("s:") + v.toString();
    }
}

QStringList typedRows(TFDQuery &q)
{
    QStringList out;
    for (int r = 0; r < q.RecordCount(); ++r) {
        QStringList row;
        for (int c = 0; c < q.FieldCount(); ++c)
            row << typed(q.value(r, c));
        // A row's values are joined with " | ", giving strings such as "i:12 | null | s:x | null".
        out << row.join(QStringLiteral(" | "));
    }
    return out;
}

// Texts that XML must carry exactly.
QStringList awkwardTexts()
{
    // Eleven texts covering markup characters, CR, LF and CRLF endings, tabs, outer and only
    // spaces, control characters, backslashes that look like escapes, the two noncharacters and a
    // character beyond the BMP, a CDATA end marker, and a number-like text with a leading zero.
    return {QStringLiteral("<a href=\"x\">&amp; 'q'</a>"),
            QStringLiteral("两行\n第二行"),
            QStringLiteral("回车\r换行\r\n结束\r"),
            QStringLiteral("\t制表符\t"),
            QStringLiteral("  前后空格  "),
            QStringLiteral("   "),
            QString::fromUtf16(u"控制\u0001\u0008\u000B\u001F字符"),
            QStringLiteral("反斜杠 \\u0041 \\\\ \\"),
            QString::fromUtf16(u"\uFFFE\uFFFF 和 \U00020000 张三"),
            QStringLiteral("]]> <![CDATA[ x ]]>"),
            QStringLiteral("051000")};
}

} // namespace

// The XML dataset files: what goes in comes back, with its type, and a file
// that is not such a dataset is refused whole.
class TestStorage : public QObject
{
    Q_OBJECT

    TempWorkDir *m_dir = nullptr;
    TFDConnection *m_conn = nullptr;

    // A table without declared types keeps every value as bound.
    void fillFixture()
    {
        // Id counts from 1 in insert order, so the eleven texts take Ids 1 to 11 and the values
        // below take 12 to 19.
        m_conn->ExecSQL(QStringLiteral("create table t (Id integer PRIMARY KEY AUTOINCREMENT, v, w)"));
        for (const QString &s : awkwardTexts())
            m_conn->ExecSQL(QStringLiteral("insert into t (v, w) values(:1, :2)"), {s, QVariant()});
        // -9007199254740993 is one past what a double holds exactly, so it shows whether integers
        // pass through a double; the empty blob and the empty text must stay apart.
        const QVariantList others{QVariant(), QString(QLatin1String("")), QVariant(qlonglong(-9007199254740993LL)),
                                  QVariant(0.1), QVariant(1e300), QVariant(-2.5), QVariant(QByteArray("\x00\x01\xFF", 3)),
                                  QVariant(QByteArray(""))};
        for (const QVariant &v : others)
            m_conn->ExecSQL(QStringLiteral("insert into t (v, w) values(:1, :2)"), {v, QStringLiteral("x")});
    }

private slots:
    void init()
    {
        m_dir = new TempWorkDir;
        m_conn = new TFDConnection;
        TestDatabase::use(*m_conn, QStringLiteral("s.db"), QStringLiteral("k"));
    }

    void cleanup()
    {
        // The connection goes before the directory that holds its database file.
        delete m_conn;
        delete m_dir;
    }

    void roundTrip()
    {
        fillFixture();
        TFDQuery q;
        q.setConnection(m_conn);
        // "nothing" is a column that is NULL in every row.
        q.Open(QStringLiteral("select Id, v, w, null as nothing from t"));
        const QStringList before = typedRows(q);
        // 19 rows are the 11 texts plus the 8 other values.
        QCOMPARE(before.size(), 19);
        QVERIFY(before.contains(QStringLiteral("i:12 | null | s:x | null")));   // NULL
        QVERIFY(before.contains(QStringLiteral("i:13 | s: | s:x | null")));     // the empty text
        q.SaveToFile(QStringLiteral("t.XML"));

        TFDQuery back;
        back.setConnection(m_conn);
        // The loaded query must give the same column names and the same typed rows, with the
        // current record at 0.
        back.LoadFromFile(QStringLiteral("t.XML"));
        QCOMPARE(back.fieldNames(), (QStringList{"Id", "v", "w", "nothing"}));
        QCOMPARE(typedRows(back), before);
        QCOMPARE(back.RecNo(), 0);

        // The document says what it is, and another XML reader takes it.
        const QByteArray doc = readBytes(QStringLiteral("t.XML"));
        // The header bytes must match exactly, including the newline before the root element.
        QVERIFY(doc.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FDBS Version=\"1\">"));
        QVERIFY(doc.endsWith("</FDBS>\n"));
        QProcess lint;
        // xmllint with --noout prints nothing for a well-formed file, so any text on standard
        // error fails the test.
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("t.XML")});
        QVERIFY(lint.waitForFinished(10000));
        QCOMPARE(lint.readAllStandardError(), QByteArray());
        QCOMPARE(lint.exitCode(), 0);
        // The XPath expression yields the root name, its Version attribute and the number of Row
        // elements, so 19 rows give "FDBS 1 19".
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"),
                                               QStringLiteral("concat(name(/*), ' ', /*/@Version, ' ', count(//Row))"),
                                               QStringLiteral("t.XML")});
        QVERIFY(lint.waitForFinished(10000));
        QCOMPARE(lint.readAllStandardOutput().trimmed(), QByteArray("FDBS 1 19"));
    }

    // No rows: the columns alone come back.
    void emptyDataset()
    {
        fillFixture();
        TFDQuery q;
        q.setConnection(m_conn);
        // "where 0" selects no row but still gives the two columns.
        q.Open(QStringLiteral("select Id, v from t where 0"));
        q.SaveToFile(QStringLiteral("e.XML"));
        TFDQuery back;
        // This query has no connection; loading a file does not need one.
        back.LoadFromFile(QStringLiteral("e.XML"));
        QCOMPARE(back.fieldNames(), (QStringList{"Id", "v"}));
        QCOMPARE(back.RecordCount(), 0);
        QVERIFY(back.Eof());
    }

    // Anything that is not a whole dataset file is refused with the file's
    // name, and the query keeps what it held.
    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("doc");
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
        const QByteArray cols = "<Columns><Column Name=\"id\" Type=\"integer\"/><Column Name=\"s\" Type=\"text\"/></Columns>";
        // Builds a valid document around the given rows, with an integer column id and a text
        // column s.
        auto doc = [&](const QByteArray &rows) { return head + "<FDBS Version=\"1\">" + cols + "<Rows>" + rows + "</Rows></FDBS>"; };
        const QByteArray good = doc("<Row><V>1</V><V>甲</V></Row><Row><V>2</V><V>乙</V></Row>");
        // Dropping the last 20 bytes cuts into the closing tags.
        QTest::newRow("cut short") << good.left(good.size() - 20);
        QTest::newRow("not XML") << QByteArray("Id,shname,\r\n1,张三,\r\n");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("other root") << QByteArray(head + "<dataset Version=\"1\">" + cols + "<Rows/></dataset>");
        QTest::newRow("no version") << QByteArray(head + "<FDBS>" + cols + "<Rows/></FDBS>");
        QTest::newRow("other version") << QByteArray(head + "<FDBS Version=\"15\">" + cols + "<Rows/></FDBS>");
        QTest::newRow("no columns") << QByteArray(head + "<FDBS Version=\"1\"><Rows/></FDBS>");
        QTest::newRow("unknown type") << QByteArray(head + "<FDBS Version=\"1\"><Columns><Column Name=\"id\" Type=\"Int64\"/></Columns><Rows/></FDBS>");
        QTest::newRow("value too many") << doc("<Row><V>1</V><V>甲</V><V>x</V></Row>");
        QTest::newRow("value missing") << doc("<Row><V>1</V><V>甲</V></Row><Row><V>2</V></Row>");
        QTest::newRow("not an integer") << doc("<Row><V>1x</V><V>甲</V></Row>");
        QTest::newRow("not a real") << doc("<Row><V t=\"real\">1,5</V><V>甲</V></Row>");
        QTest::newRow("bad base64") << doc("<Row><V t=\"blob\">@@@</V><V>甲</V></Row>");
        // esc="1" marks a value written with backslash escapes, and each escape here stops short
        // of its digits.
        QTest::newRow("bad escape") << doc("<Row><V>1</V><V esc=\"1\">\\u00</V></Row>");
        QTest::newRow("escape one short at the end") << doc("<Row><V>1</V><V esc=\"1\">ab\\u004</V></Row>");
        QTest::newRow("escape on a number") << doc("<Row><V esc=\"1\">1</V><V>甲</V></Row>");
        QTest::newRow("null with a value") << doc("<Row><V t=\"null\">3</V><V>甲</V></Row>");
        QTest::newRow("unknown value type") << doc("<Row><V t=\"date\">3</V><V>甲</V></Row>");
        QTest::newRow("element in a value") << doc("<Row><V>1</V><V><b>甲</b></V></Row>");
        QTest::newRow("text between rows") << doc("<Row><V>1</V><V>甲</V></Row>zz");
        QTest::newRow("second root") << QByteArray(good + "<FDBS Version=\"1\"/>");
    }

    void damagedFiles()
    {
        QFETCH(QByteArray, doc);
        writeBytes(QStringLiteral("bad.XML"), doc);
        TFDQuery q;
        q.setConnection(m_conn);
        // The query already holds one row, so the checks below show that a refused file leaves the
        // old result in place.
        q.Open(QStringLiteral("select 7 as kept"));
        try {
            q.LoadFromFile(QStringLiteral("bad.XML"));
            QFAIL("a damaged file was loaded");
        } catch (const EFileError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("bad.XML")), qPrintable(e.message()));
        }
        QCOMPARE(q.fieldNames(), QStringList{QStringLiteral("kept")});
        QCOMPARE(q.Fields(0).AsInteger(), 7);
    }

    // The file read back by the same reader is the one the good case above
    // was cut from: it loads.
    void handWrittenFileLoads()
    {
        writeBytes(QStringLiteral("ok.XML"),
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<FDBS Version=\"1\"><Columns>"
                   "<Column Name=\"id\" Type=\"integer\"/><Column Name=\"s\" Type=\"text\"/></Columns>"
                   "<Rows><Row><V>1</V><V>\xE7\x94\xB2</V></Row><Row><V t=\"text\">2</V><V t=\"null\"/></Row></Rows></FDBS>");
        TFDQuery q;
        q.LoadFromFile(QStringLiteral("ok.XML"));
        // A value's own t attribute wins over its column's type: "2" marked text stays "s:2" in an
        // integer column, and t="null" gives NULL.
        QCOMPARE(typedRows(q), (QStringList{QStringLiteral("i:1 | s:甲"), QStringLiteral("s:2 | null")}));
    }

    // A write that fails half-way, or only when the last buffered bytes go
    // out, leaves the file that was there whole.
    void failingSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("extraRows");
        QTest::addColumn<int>("limit");
        QTest::newRow("half-way") << 200 << 8192;
        QTest::newRow("in an early one of many blocks") << 3000 << 8192;
        QTest::newRow("in the last buffer") << 0 << 256;
    }
    void failingSaveKeepsTheOldFile()
    {
        QFETCH(int, extraRows);
        QFETCH(int, limit);
        fillFixture();
        // Each extra row adds 100 characters of text, so 200 or 3000 rows make a file far larger
        // than 8192 bytes.
        for (int i = 0; i < extraRows; ++i)
            m_conn->ExecSQL(QStringLiteral("insert into t (v, w) values(:1, :2)"),
                            {QStringLiteral("很长的地址").repeated(20), QVariant(i)});
        TFDQuery q;
        q.setConnection(m_conn);
        q.Open(QStringLiteral("select * from t"));
        // 1200 bytes of old content, written before the limit is lowered; the limit only stops
        // writes past it.
        const QByteArray old = QByteArray("old export, ").repeated(100);
        writeBytes(QStringLiteral("out.XML"), old);

        struct rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit small = saved;
        small.rlim_cur = rlim_t(limit);   // the new file would be larger
        // Going over RLIMIT_FSIZE raises SIGXFSZ, which would end the process; while the signal is
        // ignored, the write fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        bool failed = false;
        try {
            q.SaveToFile(QStringLiteral("out.XML"));
        } catch (const EFileError &e) {
            // Counts as failed only if the message names the file.
            failed = e.message().contains(QStringLiteral("out.XML"));
        }
        // The limit is put back before any check, because a failing QVERIFY returns at once and
        // would leave the small limit on.
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(failed);
        QCOMPARE(readBytes(QStringLiteral("out.XML")), old);
        // Only the old file and the database remain, so no temporary file from the save is left
        // behind.
        QCOMPARE(QDir().entryList(QDir::Files), (QStringList{"out.XML", "s.db"}));
    }
};

QTEST_GUILESS_MAIN(TestStorage)
#include "test_storage.moc"
