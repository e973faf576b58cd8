/*
 * Reads and writes the seven CREATE TABLE statements used both to create the database and to name
 * its tables, and fills a new database with its first rows. tableNames cuts the names out of the
 * statement texts, so the two lists stay in step. create runs all seven creations first, then
 * inserts two kehu rows, one sample address for each, the fourteen catalogue elements and three
 * template tree nodes. The address and tree inserts depend on the ids a fresh table hands out,
 * starting at 1.
 */
#include "core/Schema.h"

#include "platform/data/TFDConnection.h"

#include <QVariantList>

namespace Schema {

// Every text column is declared varchar(N): a type name with text
// affinity, so a postcode 010020, a number 01012345678 typed without a dash
// or a caption 1e3 is stored as the characters typed, never as a number.
QStringList tableStatements()
{
    // tableNames cuts each name out of these texts, so the name must directly follow "CREATE TABLE
    // " and end at a space, as "kuaidname" in "CREATE TABLE kuaidname (Id ...".
    return {
        QStringLiteral("CREATE TABLE kuaidname (Id integer PRIMARY KEY AUTOINCREMENT,PID integer,CAPTION varchar(10))"),
        QStringLiteral("CREATE TABLE kuaidican (Id integer PRIMARY KEY AUTOINCREMENT,mocanid integer, KID integer,moren integer,biaoti varchar(20),neirong varchar(100),top integer ,left integer,heigh integer,widt integer,fonts integer,leixin integer )"),
        QStringLiteral("CREATE TABLE kehu (Id\tinteger PRIMARY KEY AUTOINCREMENT,paiID\tINTEGER,ty\tINTEGER,Name\tvarchar(50) ,logtime timestamp DEFAULT (datetime('now','localtime')) )"),
        QStringLiteral("CREATE TABLE kehuaddress (Id\tinteger PRIMARY KEY AUTOINCREMENT,kehuID\tINTEGER,shname\tvarchar(50),youbian\tvarchar(7),gongsi\tvarchar(50),diqu\tvarchar(10),\tphone\tvarchar(11),\tTEL\tvarchar(11),\taddress varchar(100),beizu varchar(50) )"),
        QStringLiteral("CREATE TABLE mocan (Id integer PRIMARY KEY AUTOINCREMENT,biaoti varchar(20),moren integer,zhuangtai integer,leixin integer,top integer ,left integer,hig integer,wit integer)"),
        QStringLiteral("CREATE TABLE kuaidpic (Id integer PRIMARY KEY AUTOINCREMENT,KID integer,pWidth  integer,PHeight  integer,pic BLOB)"),
        QStringLiteral("CREATE TABLE dayinlog (Id\tinteger PRIMARY KEY AUTOINCREMENT,shname\tvarchar(50),youbian\tvarchar(7),gongsi\tvarchar(50),diqu\tvarchar(10),\tphone\tvarchar(11),\tTEL\tvarchar(11),\taddress varchar(100),shname1\tvarchar(50),youbian1\tvarchar(7),gongsi1\tvarchar(50),diqu1\tvarchar(10),\tphone1\tvarchar(11),\tTEL1\tvarchar(11),\taddress1 varchar(100),logtime timestamp DEFAULT (datetime('now','localtime')) )"),
    };
}

QStringList tableNames()
{
    QStringList names;
    const QString head = QStringLiteral("CREATE TABLE ");
    // Keeps the text after the prefix up to the first space. For "CREATE TABLE kehu (Id\tinteger
    // ..." this gives "kehu", because a space, not a tab, follows the name.
    for (const QString &sql : tableStatements())
        names << sql.mid(head.size()).section(QLatin1Char(' '), 0, 0);
    return names;
}

void create(TFDConnection &conn)
{
    for (const QString &sql : tableStatements())
        conn.ExecSQL(sql);

    // All values are bound as texts. The integer columns paiID and ty store "0" and "1" as numbers
    // because of their affinity.
    const QString kehu = QStringLiteral("insert into kehu ( paiID,ty, name) values(:1, :2, :3)");
    conn.ExecSQL(kehu, {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("Zelqon收货")});
    conn.ExecSQL(kehu, {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("Zelqon发货")});

    const QString address = QStringLiteral(
        "insert into kehuaddress ( kehuID\t,shname\t,youbian\t,gongsi\t,diqu\t,\tphone ,\tTEL\t,\taddress,beizu ) values(:1, :2, :3,:4, :5, :6,:7,:8,:9)");
    const QVariantList sample = {QStringLiteral("张三"), QStringLiteral("100000"),
                                 QStringLiteral("示例商贸有限公司"), QStringLiteral("北京"),
                                 QStringLiteral("13800000000"), QStringLiteral("010-12345678"),
                                 QStringLiteral("北京市东城区示例路1号"), QStringLiteral("示例地址")};
    // 1 and 2 are the ids the two kehu rows above get in a fresh table. Each insert binds that id
    // followed by the eight sample values, nine values in all for :1 to :9.
    for (int kehuId : {1, 2})
        conn.ExecSQL(address, QVariantList{kehuId} + sample);

    // leixin 0 marks a recipient element and 1 a sender element. zhuangtai is 1 only for the two
    // 电话 captions.
    struct Element { const char *caption; const char *zhuangtai; const char *leixin; };
    static const Element elements[] = {
        {"收件人姓名", "0", "0"}, {"收件人邮编", "0", "0"}, {"收件人单位", "0", "0"},
        {"收件人地区", "0", "0"}, {"收件人手机", "0", "0"}, {"收件人电话", "1", "0"},
        {"收件人地址", "0", "0"}, {"寄件人姓名", "0", "1"}, {"寄件人邮编", "0", "1"},
        {"寄件人单位", "0", "1"}, {"寄件人地区", "0", "1"}, {"寄件人手机", "0", "1"},
        {"寄件人电话", "1", "1"}, {"寄件人地址", "0", "1"},
    };
    const QString mocan = QStringLiteral("insert into mocan ( biaoti,zhuangtai,leixin,moren) values(:1, :2,:3,:4)");
    for (const Element &e : elements)
        conn.ExecSQL(mocan, {QString::fromUtf8(e.caption), QString::fromLatin1(e.zhuangtai),
                             QString::fromLatin1(e.leixin), QStringLiteral("1")});

    const QString tree = QStringLiteral("insert into kuaidname (PID,CAPTION) values(:1, :2)");
    conn.ExecSQL(tree, {QStringLiteral("0"), QStringLiteral("顺丰")});
    // PID 1 places this node below the first node, which gets id 1 in a fresh table. PID 0 hangs a
    // node directly under the root.
    conn.ExecSQL(tree, {QStringLiteral("1"), QStringLiteral("顺丰慢递")});
    conn.ExecSQL(tree, {QStringLiteral("0"), QStringLiteral("申通")});
}

} // namespace Schema
