#include "core/PrintHistory.h"
#include "core/PrintList.h"
#include "platform/data/EDatabaseError.h"
#include "StoreDb.h"

#include <QDateTime>
#include <QtTest>
#include <cstdlib>
#include <ctime>

// The print-list rules on a plain encrypted database, without windows: the
// address-to-list mapping, the sender update, the columns and their
// adding, the rows written by column name, the query a grid shows a list
// by, the move into the history, the way back and the history itself.
class TestPrintList : public QObject
{
    Q_OBJECT

    static PrintList::Address address(const QString &tag)
    {
        PrintList::Address a;
        for (const char *f : {"name", "zip", "firm", "area", "mobile", "tel", "street"})
            a << tag + QLatin1Char('-') + QLatin1String(f);
        return a;
    }

    // Addresses to pick from: rows of a table without column types (a
    // number stays a number), the seven fields from its first column on.
    static void addAddresses(StoreDb &db, const QStringList &tags)
    {
        db.exec(QStringLiteral("create table if not exists src (n, z, g, d, p, t, a)"));
        for (const QString &tag : tags) {
            const PrintList::Address a = address(tag);
            db.exec(QStringLiteral("insert into src values (:1, :2, :3, :4, :5, :6, :7)"), {a.begin(), a.end()});
        }
    }

    static const QStringList &all() { return PrintList::standardColumns(); }

private slots:
    void initTestCase()
    {
        // The history's time is the local time: in UTC it could not be told
        // from the universal time.
        if (QDateTime::currentDateTime().offsetFromUtc() == 0) {
            qputenv("TZ", "Asia/Shanghai");
            tzset();
        }
        QVERIFY(QDateTime::currentDateTime().offsetFromUtc() != 0);
    }

    void nameAndColumns()
    {
        StoreDb db;
        PrintList list(7, db.scratch, db.command, &db.columnQuery);
        QCOMPARE(list.name(), QStringLiteral("a7"));
        QVERIFY(!list.exists());
        list.create();
        list.create();   // an existing list is left as it is
        QVERIFY(list.exists());
        QCOMPARE(list.columns(), QStringList{"Id"});
        list.addColumn(QStringLiteral("收件人姓名"));
        list.addColumn(QStringLiteral("a \"quoted\" 'name'"));
        QCOMPARE(list.columns(), (QStringList{"Id", "收件人姓名", "a \"quoted\" 'name'"}));
        list.drop();
        QVERIFY(!db.tableExists(QStringLiteral("a7")));
        list.drop();     // nothing to drop: no error
    }

    // A caption can become a column unless it is empty or a column of that
    // name is there, names compared as the database does (ASCII case only).
    void columnAllowed_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("new") << QStringLiteral("备注") << true;
        QTest::newRow("taken") << QStringLiteral("收件人姓名") << false;
        QTest::newRow("Id in other case") << QStringLiteral("ID") << false;
        QTest::newRow("ASCII case differs") << QStringLiteral("GIFT") << false;
        QTest::newRow("non-ASCII case differs") << QStringLiteral("Ä") << true;
        QTest::newRow("empty") << QString() << false;
    }
    void columnAllowed()
    {
        QFETCH(QString, caption);
        QFETCH(bool, allowed);
        StoreDb db;
        db.makeList(3, {"收件人姓名", "gift", "ä"});
        PrintList list(3, db.scratch, db.command);
        QString why;
        QCOMPARE(list.columnAllowed(caption, why), allowed);
        QCOMPARE(why.isEmpty(), allowed);
    }

    // A recipient row fills exactly the recipient columns the list has, by
    // name, whatever their order; a sender fills the sender columns of
    // every row. Nothing else is touched.
    void addressMapping_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("all fourteen") << all();
        QTest::newRow("reversed, with a user column")
            << (QStringList{"寄件人地址", "礼品", "收件人地址", "收件人姓名", "寄件人姓名"});
        QTest::newRow("no telephones")
            << (QStringList{"收件人姓名", "收件人邮编", "收件人手机", "寄件人姓名", "寄件人手机"});
        QTest::newRow("recipients only") << PrintList::recipientColumns();
    }
    void addressMapping()
    {
        QFETCH(QStringList, columns);
        StoreDb db;
        db.makeList(3, columns);
        PrintList list(3, db.scratch, db.command);
        list.appendRecipient(address(QStringLiteral("r1")));
        list.appendRecipient(address(QStringLiteral("r2")));
        const bool senders = list.setSender(address(QStringLiteral("s")));
        QCOMPARE(senders, columns.contains(QStringLiteral("寄件人姓名")));

        const QList<QStringList> rows = db.rows(QStringLiteral("select * from a3"));
        QCOMPARE(rows.size(), 2);
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < columns.size(); ++c) {
                const int recipient = PrintList::recipientColumns().indexOf(columns[c]);
                const int sender = PrintList::senderColumns().indexOf(columns[c]);
                const QString want = recipient >= 0 ? address(QStringLiteral("r%1").arg(r + 1)).at(recipient)
                                     : sender >= 0 ? address(QStringLiteral("s")).at(sender)
                                                   : QString();
                QCOMPARE(rows[r][c + 1], want);
            }
        }
    }

    // A NULL address field gives the empty text; the remark never reaches
    // the list.
    void addressFromTheAddressQuery()
    {
        StoreDb db;
        db.exec(QStringLiteral("insert into kehu(Id,ty,Name) values(50,0,'x')"));
        db.exec(QStringLiteral("insert into kehuaddress(kehuID,shname,youbian,gongsi,diqu,phone,TEL,address,beizu) "
                               "values(50,'n',NULL,'g','d','p','t','a','remark')"));
        TFDQuery q;
        q.setConnection(&db.conn);
        q.Open(QStringLiteral("select a.ty, b.id,b.shname,b.youbian,b.gongsi,b.diqu, b.phone,b.tel, b.address,b.beizu "
                              "from kehu a ,kehuaddress b where a.id=b.kehuid and a.id=50"));
        const PrintList::Address a = PrintList::addressAt(q, 2);
        QCOMPARE(a, (QStringList{"n", "", "g", "d", "p", "t", "a"}));
        QVERIFY(!a.at(1).isNull());
    }

    // A row is written by column name, whatever the order of the values and
    // of the list's columns: NULL stays NULL, the empty text stays the empty
    // text; the columns not named keep what they held. Read back, it comes
    // in the table's order.
    void rowsByColumnName()
    {
        StoreDb db;
        const QStringList columns{"收件人姓名", "保价", "收件人地址", "备注", "a \"quoted\" 'name'"};
        db.makeList(3, columns.mid(0, 4));
        PrintList list(3, db.scratch, db.command, &db.columnQuery);
        list.addColumn(columns.at(4));
        using Cell = PrintList::Cell;
        const auto stored = [&](int id) {
            QStringList out;
            for (const QString &c : columns)
                out << db.scalar(QStringLiteral("select typeof([%1]) || ':' || ifnull([%1], '') from a3 where Id=%2")
                                     .arg(c)
                                     .arg(id))
                           .toString();
            return out;
        };

        list.append({{"收件人地址", "北京"}, {"保价", QStringLiteral("")}, {"a \"quoted\" 'name'", "O'Neil"},
                     {"收件人姓名", QVariant()}});
        list.append({});
        list.append({{"收件人姓名", "乙"}, {"收件人地址", "上海"}});
        QCOMPARE(db.count(QStringLiteral("a3")), 3);
        QCOMPARE(stored(1), (QStringList{"null:", "text:", "text:北京", "null:", "text:O'Neil"}));
        QCOMPARE(stored(2), (QStringList{"null:", "null:", "null:", "null:", "null:"}));

        const PrintList::Row row = list.row(1);
        QStringList names;
        for (const Cell &c : row)
            names << c.column;
        QCOMPARE(names, QStringList{"Id"} + columns);
        QCOMPARE(row.at(0).value.toLongLong(), 1);
        QVERIFY(row.at(1).value.isNull());
        QVERIFY(!row.at(2).value.isNull() && row.at(2).value.toString().isEmpty());
        QCOMPARE(row.at(3).value.toString(), QStringLiteral("北京"));
        QVERIFY(list.row(99).isEmpty());

        // An update names the columns it writes.
        QVERIFY(list.update(1, {{"备注", "加急"}, {"收件人地址", QVariant()}, {"收件人姓名", QStringLiteral("")}}));
        QCOMPARE(stored(1), (QStringList{"text:", "text:", "null:", "text:加急", "text:O'Neil"}));
        QCOMPARE(stored(3), (QStringList{"text:乙", "null:", "text:上海", "null:", "null:"}));
        // No such row: nothing written.
        QVERIFY(!list.update(99, {{"收件人姓名", "丙"}}));
        QCOMPARE(db.count(QStringLiteral("a3")), 3);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from a3 where [收件人姓名]='丙'")).toInt(), 0);
        // A column the list lacks is the database's error, and nothing is written.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, list.append({{"收件人姓名", "丁"}, {"没有的列", "x"}}));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, list.update(3, {{"收件人姓名", "丁"}, {"没有的列", "x"}}));
        QCOMPARE(stored(3).first(), QStringLiteral("text:乙"));
        QCOMPARE(db.count(QStringLiteral("a3")), 3);
        QVERIFY(!db.conn.InTransaction());

        list.remove(2);
        list.remove(99);   // none: no error
        QCOMPARE(db.rows(QStringLiteral("select Id from a3")), (QList<QStringList>{{"1"}, {"3"}}));
    }

    // Which list an open query shows, told by the query itself: whoever
    // opened it through the list, the main window or the designer's preview.
    void listOpenIn()
    {
        StoreDb db;
        db.makeList(3, {"收件人姓名", "收件人地址"});
        db.makeList(30, {"收件人姓名", "收件人地址"});
        TFDQuery grid;
        grid.setConnection(&db.conn);
        QCOMPARE(PrintList::listOpenIn(grid), -1);
        PrintList(3, db.scratch, db.command).openAll(grid);
        QCOMPARE(PrintList::listOpenIn(grid), 3);
        PrintList(30, db.scratch, db.command).openSearch(grid, QStringLiteral("x"));
        QCOMPARE(PrintList::listOpenIn(grid), 30);
        grid.Close();
        QCOMPARE(PrintList::listOpenIn(grid), -1);
        grid.Open(QStringLiteral("select * from [a3] where 0"));
        QCOMPARE(PrintList::listOpenIn(grid), 3);
        grid.Open(QStringLiteral("select name from sqlite_master"));
        QCOMPARE(PrintList::listOpenIn(grid), -1);
        // A list that is not there: the query stays closed.
        PrintList(3, db.scratch, db.command).openAll(grid);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, PrintList(4, db.scratch, db.command).openAll(grid));
        QVERIFY(!grid.Active());
        QCOMPARE(PrintList::listOpenIn(grid), -1);
    }

    // A run of recipients is one change; a failing row is taken back and
    // raised, the rows before it stay and none after it is written.
    void appendRecipients()
    {
        StoreDb db;
        db.makeList(3, all());
        addAddresses(db, {"r1", "r2", "r3", "bad", "r4"});
        TFDQuery q;
        q.setConnection(&db.conn);
        q.Open(QStringLiteral("select * from src"));
        PrintList list(3, db.scratch, db.command);
        list.appendRecipients(q, {1, 0}, 0);
        QCOMPARE(db.rows(QStringLiteral("select [收件人姓名] from a3")),
                 (QList<QStringList>{{"r2-name"}, {"r1-name"}}));
        db.exec(QStringLiteral("create trigger refuse before insert on a3 when new.[收件人姓名]='bad-name' "
                               "begin select raise(abort, 'refused'); end"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, list.appendRecipients(q, {2, 3, 4}, 0));
        QCOMPARE(db.rows(QStringLiteral("select [收件人姓名] from a3")),
                 (QList<QStringList>{{"r2-name"}, {"r1-name"}, {"r3-name"}}));
        QVERIFY(!db.conn.InTransaction());
    }

    // A picked address reaches the list as the database holds it: a text
    // byte for byte, a number as its text, NULL as the empty text; each
    // value in its own column.
    void pickedAddressBytes_data()
    {
        QTest::addColumn<QString>("stored");   // the name as an SQL expression
        QTest::addColumn<QString>("hex");      // the list's name, in hex
        QTest::newRow("NULL") << "NULL" << "";
        QTest::newRow("empty") << "''" << "";
        QTest::newRow("Chinese") << "'张三'" << "E5BCA0E4B889";
        QTest::newRow("leading zero") << "'010020'" << "303130303230";
        QTest::newRow("whole number") << "13800000001" << "3133383030303030303031";
        QTest::newRow("real") << "1234567.125" << "313233343536372E313235";
        QTest::newRow("leading byte order mark") << "char(65279)||'甲'" << "EFBBBFE794B2";
    }

    void pickedAddressBytes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, hex);
        StoreDb db;
        // Untyped columns: a number stays a number until it is picked.
        db.exec(QStringLiteral("create table src (n, z, g, d, p, t, a)"));
        db.exec(QStringLiteral("insert into src values (%1, 'zip', '公司', 'area', 'mobile', NULL, '路')").arg(stored));
        db.makeList(3, all());
        TFDQuery q;
        q.setConnection(&db.conn);
        q.Open(QStringLiteral("select * from src"));
        PrintList list(3, db.scratch, db.command);
        list.appendRecipients(q, {0}, 0);
        QCOMPARE(db.rows(QStringLiteral("select hex(收件人姓名), typeof(收件人姓名), 收件人邮编, 收件人单位, 收件人地区, "
                                        "收件人手机, 收件人电话, 收件人地址 from a3")),
                 (QList<QStringList>{{hex, "text", "zip", "公司", "area", "mobile", "", "路"}}));
    }

    // The history searched by the recipient's and the sender's name and
    // address ("%" and "_" are wildcards, a quote is searched for), and
    // cleared.
    void history_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty: all four NULL is not listed") << QString() << QStringList{"张三", "李四", "O'Neil", "-"};
        QTest::newRow("recipient name") << QStringLiteral("张") << QStringList{"张三"};
        QTest::newRow("recipient address") << QStringLiteral("朝阳") << QStringList{"李四"};
        QTest::newRow("sender address") << QStringLiteral("寄自") << QStringList{"O'Neil"};
        QTest::newRow("sender name") << QStringLiteral("老王") << QStringList{"-"};
        QTest::newRow("quote") << QStringLiteral("O'N") << QStringList{"O'Neil"};
        QTest::newRow("wildcard") << QStringLiteral("张_") << QStringList{"张三"};
    }
    void history()
    {
        QFETCH(QString, text);
        StoreDb db;
        const QString insert = QStringLiteral("insert into dayinlog(shname,address,shname1,address1) values(:1,:2,:3,:4)");
        db.exec(insert, {"张三", QVariant(), QVariant(), QVariant()});
        db.exec(insert, {"李四", "北京朝阳", QVariant(), QVariant()});
        db.exec(insert, {"O'Neil", QVariant(), QVariant(), "寄自上海"});
        db.exec(insert, {QVariant(), QVariant(), "老王", QVariant()});
        db.exec(insert, {QVariant(), QVariant(), QVariant(), QVariant()});
        TFDQuery grid;
        grid.setConnection(&db.conn);
        PrintHistory history(db.command);
        history.search(grid, text);
        QStringList found;
        for (grid.First(); !grid.Eof(); grid.Next())
            found << (grid.FieldByName(QStringLiteral("shname")).IsNull() ? QStringLiteral("-")
                                                                           : grid.FieldByName(QStringLiteral("shname")).AsString());
        QTEST(found, "found");
        history.clear();
        QCOMPARE(db.count(QStringLiteral("dayinlog")), 0);
    }

    // "清空": every row into the history, the fourteen values in the
    // history's order and the local time of the move, and the list emptied.
    void moveToHistory()
    {
        StoreDb db;
        db.makeList(3, QStringList{"礼品"} + all());
        PrintList list(3, db.scratch, db.command);
        list.appendRecipient(address(QStringLiteral("r1")));
        list.appendRecipient(address(QStringLiteral("r2")));
        list.setSender(address(QStringLiteral("s")));
        db.exec(QStringLiteral("update a3 set 礼品='gift'"));

        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        list.moveToHistory();
        const QDateTime after = QDateTime::currentDateTime().addSecs(2);

        QCOMPARE(db.count(QStringLiteral("a3")), 0);
        const QList<QStringList> history = db.rows(QStringLiteral("select * from dayinlog order by Id"));
        QCOMPARE(history.size(), 2);
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(history[r].mid(1, 7), address(QStringLiteral("r%1").arg(r + 1)));
            QCOMPARE(history[r].mid(8, 7), address(QStringLiteral("s")));
            const QDateTime at = QDateTime::fromString(history[r].at(15), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY2(at >= before && at <= after, qPrintable(history[r].at(15)));
        }
        QCOMPARE(history[0].at(15), history[1].at(15));
    }

    // A list without some of the standard columns moves all the same,
    // those columns NULL in the history; "重打" gives it back the columns it
    // has, and a list with none of them an empty row.
    void listWithoutStandardColumns()
    {
        StoreDb db;
        QStringList columns = all();
        columns.removeAll(QStringLiteral("收件人电话"));
        columns.removeAll(QStringLiteral("寄件人电话"));
        db.makeList(4, columns);
        PrintList lacking(4, db.scratch, db.command);
        lacking.appendRecipient(address(QStringLiteral("r")));
        lacking.setSender(address(QStringLiteral("s")));
        lacking.moveToHistory();
        QCOMPARE(db.count(QStringLiteral("a4")), 0);
        QStringList expected = address(QStringLiteral("r")) + address(QStringLiteral("s"));
        QStringList moved = db.rows(QStringLiteral("select * from dayinlog")).value(0).mid(1, 14);
        QVERIFY(moved.at(5).isNull() && moved.at(12).isNull());
        expected[5] = expected[12] = moved[5] = moved[12] = QStringLiteral("-");
        QCOMPARE(moved, expected);

        lacking.putBack(address(QStringLiteral("r")) + address(QStringLiteral("s")));
        QStringList back = db.rows(QStringLiteral("select * from a4")).value(0).mid(1);
        expected.removeAll(QStringLiteral("-"));
        QCOMPARE(back, expected);

        db.makeList(5, {QStringLiteral("礼品")});
        PrintList none(5, db.scratch, db.command);
        none.putBack(address(QStringLiteral("r")) + address(QStringLiteral("s")));
        QCOMPARE(db.count(QStringLiteral("a5")), 1);
    }

    // A move that fails part way moves nothing and empties nothing.
    void historyMoveIsWholeOrNothing()
    {
        StoreDb db;
        db.makeList(3, all());
        PrintList list(3, db.scratch, db.command);
        list.appendRecipient(address(QStringLiteral("r1")));
        db.exec(QStringLiteral("create trigger refuse before delete on a3 begin select raise(abort, 'refused'); end"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, list.moveToHistory());
        QCOMPARE(db.count(QStringLiteral("dayinlog")), 0);
        QCOMPARE(db.count(QStringLiteral("a3")), 1);
        QVERIFY(!db.conn.InTransaction());
    }

    // "重打": a history row back into the list, the standard columns
    // filled in the history's order, a user column empty; a value with a
    // quote goes in whole.
    void putBack()
    {
        StoreDb db;
        db.makeList(3, all() + QStringList{"礼品"});
        PrintList list(3, db.scratch, db.command);
        QStringList values = address(QStringLiteral("r")) + address(QStringLiteral("s"));
        values[6] = QStringLiteral("O'Brien Road");
        list.putBack(values);
        const QList<QStringList> rows = db.rows(QStringLiteral("select * from a3"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].mid(1, 14), values);
        QVERIFY(rows[0].at(15).isNull());
    }
};

QTEST_GUILESS_MAIN(TestPrintList)
#include "test_printlist.moc"
