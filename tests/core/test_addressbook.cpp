#include "core/AddressBook.h"
#include "core/ImportRun.h"
#include "platform/data/EDatabaseError.h"
#include "platform/data/TransactionGuard.h"
#include "platform/ui/Guard.h"
#include "StoreDb.h"
#include "support/LimitedChild.h"

#include <QtTest>
#include <new>

// The address book's rules on a plain encrypted database, without windows:
// saves by name, by id and with a loaded address, deletions, the imports'
// rows, and the import routine's rule for a refused row and for memory
// running out (the program's and the engine's).
class TestAddressBook : public QObject
{
    Q_OBJECT

    static AddressBook::Address texts(const QString &tag)
    {
        AddressBook::Address a;
        for (const QString &c : AddressBook::addressColumns())
            a << tag + QLatin1Char('-') + c;
        return a;
    }

    // Contacts after the two first-start ones, as "ty|Name".
    static QStringList contacts(StoreDb &db)
    {
        QStringList out;
        for (const QStringList &r : db.rows(QStringLiteral("select ty, Name from kehu where Id > 2 order by Id")))
            out << r.join(QLatin1Char('|'));
        return out;
    }
    // Every address after the two first-start ones, as "owner's name|shname|beizu",
    // an address without an existing owner under "-".
    static QStringList addresses(StoreDb &db)
    {
        QStringList out;
        for (const QStringList &r : db.rows(QStringLiteral(
                 "select coalesce(k.Name, '-'), a.shname, coalesce(a.beizu, 'NULL') from kehuaddress a "
                 "left join kehu k on k.Id = a.kehuID where a.Id > 2 order by a.Id")))
            out << r.join(QLatin1Char('|'));
        return out;
    }

    // A trigger that makes the database refuse an address of this person.
    static void refuseAddressOf(StoreDb &db, const QString &person)
    {
        db.exec(QStringLiteral("create trigger refuse before insert on kehuaddress when new.shname = '%1' "
                               "begin select raise(abort, 'refused'); end")
                    .arg(person));
    }

private slots:
    // The names parted by kind, each list in the table's order: a
    // recipient is a contact whose kind is the number 0 (also when written
    // as the text "0", which the column stores as a number); any other kind,
    // a fraction, a text or none, makes the contact a sender. A name stored
    // as none shows empty, one stored as bytes shows their text.
    void namesByKind()
    {
        StoreDb db;
        db.exec(QStringLiteral("delete from kehu"));
        const QList<QVariantList> rows = {
            {0, QStringLiteral("甲")},
            {1, QStringLiteral("乙")},
            {QStringLiteral("0"), QStringLiteral("丙")},
            {QVariant(), QStringLiteral("丁")},
            {0, QVariant()},
            {0.5, QStringLiteral("戊")},
            {QStringLiteral("零"), QStringLiteral("己")},
            {0, QByteArray("\xE5\xBA\x9A")},   // 庚
            {2, QByteArray("\xE8\xBE\x9B")},   // 辛
        };
        for (const QVariantList &r : rows)
            db.exec(QStringLiteral("insert into kehu (ty, Name) values (?, ?)"), r);

        QStringList recipients{QStringLiteral("stale")}, others{QStringLiteral("stale")};
        AddressBook(&db.conn).names(recipients, others);
        QCOMPARE(recipients, (QStringList{"甲", "丙", "", "庚"}));
        QCOMPARE(others, (QStringList{"乙", "丁", "戊", "己", "辛"}));
    }

    // A save writes the contact and its address: the contact by the given
    // id, else the first of the name, else a new one; the address by the
    // given id, else the contact's first, else a new one.
    void save()
    {
        StoreDb db;
        AddressBook book(&db.conn);
        const qlonglong a = book.save(QString(), 0, QStringLiteral("甲"), QString(), texts(QStringLiteral("a")));
        QCOMPARE(contacts(db), QStringList{"0|甲"});
        QCOMPARE(addresses(db), QStringList{"甲|a-shname|a-beizu"});
        QCOMPARE(book.firstAddress(QString::number(a)), texts(QStringLiteral("a")));

        // Same name, other kind: the contact switches kind, its first address is overwritten.
        QCOMPARE(book.save(QString(), 1, QStringLiteral("甲"), QString(), texts(QStringLiteral("b"))), a);
        QCOMPARE(contacts(db), QStringList{"1|甲"});
        QCOMPARE(addresses(db), QStringList{"甲|b-shname|b-beizu"});

        // By id: renamed; a second address, then that one loaded and moved
        // to a new contact named in the box.
        book.save(QString::number(a), 1, QStringLiteral("乙"), QString(), texts(QStringLiteral("b")));
        book.addAddress(QString::number(a), texts(QStringLiteral("c")));
        const QString second = db.scalar(QStringLiteral("select max(Id) from kehuaddress")).toString();
        QCOMPARE(book.address(second), texts(QStringLiteral("c")));
        const qlonglong c = book.save(QString(), 0, QStringLiteral("丙"), second, texts(QStringLiteral("d")));
        QVERIFY(c != a);
        QCOMPARE(contacts(db), (QStringList{"1|乙", "0|丙"}));
        QCOMPARE(addresses(db), (QStringList{"乙|b-shname|b-beizu", "丙|d-shname|d-beizu"}));
        QCOMPARE(book.contactName(QString::number(c)), QStringLiteral("丙"));

        // A name with a quote; a contact without addresses gets a new one.
        db.exec(QStringLiteral("insert into kehu (ty, Name) values (0, 'O''Neil')"));
        book.save(QString(), 0, QStringLiteral("O'Neil"), QString(), texts(QStringLiteral("e")));
        QCOMPARE(contacts(db), (QStringList{"1|乙", "0|丙", "0|O'Neil"}));
        QCOMPARE(addresses(db).last(), QStringLiteral("O'Neil|e-shname|e-beizu"));
        // Nothing found: empty texts, no row.
        QCOMPARE(book.address(QStringLiteral("999")), AddressBook::Address(8));
        QCOMPARE(book.contactName(QStringLiteral("999")), QString());
    }

    // A save or a contact's deletion whose second write fails leaves the
    // first undone: both or neither.
    void bothOrNeither()
    {
        StoreDb db;
        AddressBook book(&db.conn);
        refuseAddressOf(db, QStringLiteral("bad"));
        AddressBook::Address bad = texts(QStringLiteral("x"));
        bad[0] = QStringLiteral("bad");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, book.save(QString(), 0, QStringLiteral("新"), QString(), bad));
        QCOMPARE(contacts(db), QStringList());

        book.save(QString(), 0, QStringLiteral("甲"), QString(), texts(QStringLiteral("a")));
        book.addAddress(db.scalar(QStringLiteral("select max(Id) from kehu")).toString(), texts(QStringLiteral("b")));
        const QString id = db.scalar(QStringLiteral("select max(Id) from kehu")).toString();
        db.exec(QStringLiteral("create trigger keep before delete on kehuaddress when old.shname = 'b-shname' "
                               "begin select raise(abort, 'kept'); end"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, book.deleteContact(id));
        QCOMPARE(contacts(db), QStringList{"0|甲"});
        db.exec(QStringLiteral("drop trigger keep"));
        book.deleteContact(id);
        QCOMPARE(contacts(db), QStringList());
        QCOMPARE(addresses(db), QStringList());
        QVERIFY(!db.conn.InTransaction());
    }

    // The spreadsheet's rows in an import: each a recipient with one
    // address (no remark); a refused address takes back its own contact
    // and ends the import, the rows before it stay.
    void recipientsInAnImport()
    {
        StoreDb db;
        AddressBook book(&db.conn);
        refuseAddressOf(db, QStringLiteral("丙"));
        const QStringList details{"公司", "北京", "100000", "138", "010", "路"};
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ImportRun::run(&db.conn, [&](TransactionGuard &tx) {
            for (const char *name : {"甲", "乙", "丙", "丁"})
                book.addRecipient(tx, QString::fromUtf8(name), details);
        }));
        QCOMPARE(contacts(db), (QStringList{"0|甲", "0|乙"}));
        QCOMPARE(addresses(db), (QStringList{"甲|甲|NULL", "乙|乙|NULL"}));
        QCOMPARE(db.rows(QStringLiteral("select gongsi, diqu, youbian, phone, TEL, address from kehuaddress "
                                        "where shname = '甲'")),
                 QList<QStringList>{details});
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from kehu where Id not in "
                                          "(select kehuID from kehuaddress where kehuID is not null)"))
                     .toInt(),
                 0);
        QVERIFY(!db.conn.InTransaction());
    }

    // A comma-separated line: eight texts and a ninth item ignored; any
    // other count is refused.
    void unowned_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("stored");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("eight") << 8 << false;
        QTest::newRow("nine") << 9 << true;
        QTest::newRow("ten") << 10 << false;
    }

    void unowned()
    {
        QFETCH(int, items);
        QFETCH(bool, stored);
        StoreDb db;
        AddressBook book(&db.conn);
        const QString line = QStringLiteral("a,b,c,d,e,f,g,h,i,j");
        QList<QStringView> views;
        for (int i = 0; i < items; ++i)
            views << QStringView(line).mid(2 * i, 1);
        if (stored) {
            book.addUnowned(views);
            QCOMPARE(addresses(db), QStringList{"-|a|h"});
        } else {
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, book.addUnowned(views));
            QCOMPARE(addresses(db), QStringList());
        }
    }

    // A dataset's rows keep their ids; a NULL stays NULL; a row the
    // database refuses ends the import and the rows before it stay.
    void dataset()
    {
        StoreDb db;
        AddressBook book(&db.conn);
        TFDQuery source;
        source.setConnection(&db.conn);
        source.Open(QStringLiteral("select 100 as id, 'a' as shname, null as gongsi union all "
                                   "select 101, 'b', 'c' union all select 1, 'dup', null union all select 102, 'x', null"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, book.importDataset(source));
        QCOMPARE(db.rows(QStringLiteral("select Id, shname, coalesce(gongsi, 'NULL'), kehuID is null from kehuaddress "
                                        "where Id > 2 order by Id")),
                 (QList<QStringList>{{"100", "a", "NULL", "1"}, {"101", "b", "c", "1"}}));

        TFDQuery wide;
        wide.setConnection(&db.conn);
        wide.Open(QStringLiteral("select 200,'a','b','c','d','e','f','g','h','i'"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, book.importDataset(wide));
        QCOMPARE(db.count(QStringLiteral("kehuaddress")), 4);
        QVERIFY(!db.conn.InTransaction());
    }

    // Out of memory, the program's or the database engine's, takes back
    // the whole import and says so as the program's own.
    void outOfMemoryKeepsNothing_data()
    {
        QTest::addColumn<int>("kind");   // 0 std::bad_alloc, 1 the engine's error
        QTest::newRow("program") << 0;
        QTest::newRow("engine") << 1;
    }

    void outOfMemoryKeepsNothing()
    {
        QFETCH(int, kind);
        StoreDb db;
        AddressBook book(&db.conn);
        try {
            ImportRun::run(&db.conn, [&](TransactionGuard &tx) {
                book.addRecipient(tx, QStringLiteral("甲"), {});
                book.addRecipient(tx, QStringLiteral("乙"), {});
                if (kind == 0)
                    throw std::bad_alloc();
                throw EDatabaseError(QStringLiteral("out of memory"), 7);
            });
            QFAIL("no error");
        } catch (...) {
            QCOMPARE(Guard::messageOf(std::current_exception()), QStringLiteral("内存不足，操作没有完成。"));
        }
        QCOMPARE(contacts(db), QStringList());
        QVERIFY(!db.conn.InTransaction());

        // What the import needs on the connection went back with it and is
        // there again for the next one.
        ImportRun::run(&db.conn, [&](TransactionGuard &tx) { book.addRecipient(tx, QStringLiteral("丙"), {}); });
        QCOMPARE(contacts(db), QStringList{"0|丙"});
        QCOMPARE(addresses(db), QStringList{"丙|丙|NULL"});
    }

    // The engine itself out of memory: a row whose write makes the engine
    // ask for more memory than the process may take. The engine's error
    // tells it, the import keeps nothing, and the message is the program's.
    void engineOutOfMemory()
    {
        if (LimitedChild::underSanitizer())
            QSKIP("memory does not run out under a sanitizer");
        if (!LimitedChild::inChild())
            return LimitedChild::runThisCase();
        StoreDb db;
        AddressBook book(&db.conn);
        db.exec(QStringLiteral("create trigger big after insert on kehuaddress when new.shname = 'big' "
                               "begin select randomblob(900000000); end"));
        LimitedChild::limit(qint64(200) << 20, 10);
        try {
            db.exec(QStringLiteral("select randomblob(900000000)"));
            QFAIL("no error");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.outOfMemory(), qPrintable(e.message()));
            QCOMPARE(Guard::messageOf(std::current_exception()), QStringLiteral("内存不足，操作没有完成。"));
        }
        QVERIFY_THROWS_EXCEPTION(std::bad_alloc, ImportRun::run(&db.conn, [&](TransactionGuard &tx) {
            for (const char *name : {"甲", "乙", "big", "丁"})
                book.addRecipient(tx, QString::fromUtf8(name), {});
        }));
        QCOMPARE(contacts(db), QStringList());
        QCOMPARE(addresses(db), QStringList());
        QVERIFY(!db.conn.InTransaction());
    }
};

QTEST_GUILESS_MAIN(TestAddressBook)
#include "test_addressbook.moc"
