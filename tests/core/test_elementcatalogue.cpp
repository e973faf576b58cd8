/*
 * Tests ElementCatalogue, built over the fixture's scratch query and command, against the mocan
 * table of a real encrypted database. A new database holds 14 built-in elements, so added ones
 * take Id 15 onward. The cases cover adding by caption, refusing a caption already taken, listing
 * every element in Id order, and removing only added elements. Each case checks the stored rows
 * directly rather than trusting the catalogue's answers.
 */
#include "core/ElementCatalogue.h"
#include "core/StoreDb.h"

#include <QtTest>

// The element catalogue on a real encrypted database.
class TestElementCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void add_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("ticked");
        // The stored row's first three columns, in this order.
        QTest::addColumn<QStringList>("stored");   // zhuangtai, leixin, moren
        // Together the rows show the mapping: leixin holds the kind (Text 0, SenderText 1, Tick
        // 2), zhuangtai is 0 when ticked and 1 when not, and moren is 0 in each row.
        QTest::newRow("text, ticked") << QStringLiteral("备注") << int(ElementCatalogue::Text) << true
                                      << QStringList{"0", "0", "0"};
        QTest::newRow("sender, unticked") << QStringLiteral("寄件备注") << int(ElementCatalogue::SenderText) << false
                                          << QStringList{"1", "1", "0"};
        QTest::newRow("tick box") << QStringLiteral("保价") << int(ElementCatalogue::Tick) << true
                                  << QStringList{"0", "2", "0"};
        // Values are bound: quotes and a statement's text are only a caption.
        QTest::newRow("quotes") << QStringLiteral("O'Brien\"x'); drop table mocan; --") << int(ElementCatalogue::Text)
                                << false << QStringList{"1", "0", "0"};
        // A null caption is stored as empty text, as the check on biaoti below expects.
        QTest::newRow("empty caption") << QString() << int(ElementCatalogue::Text) << true
                                       << QStringList{"0", "0", "0"};
    }

    void add()
    {
        QFETCH(QString, caption);
        QFETCH(int, kind);
        QFETCH(bool, ticked);
        QFETCH(QStringList, stored);
        StoreDb db;
        ElementCatalogue catalogue(db.scratch, db.command);
        // Counted first, so the check holds whatever number of built-in elements the schema
        // creates.
        const qlonglong before = db.count(QStringLiteral("mocan"));
        QVERIFY(catalogue.add(caption, ElementCatalogue::Kind(kind), ticked));
        QCOMPARE(db.count(QStringLiteral("mocan")), before + 1);
        const QList<QStringList> rows = db.rows(QStringLiteral("select zhuangtai, leixin, moren, biaoti from mocan "
                                                               "where Id = (select max(Id) from mocan)"));
        // value(0) gives an empty list when no row came back, so a missing row fails the
        // comparison instead of crashing.
        QCOMPARE(rows.value(0).mid(0, 3), stored);
        QCOMPARE(rows.value(0).value(3), caption.isNull() ? QStringLiteral("") : caption);
        // The same caption a second time adds nothing.
        QVERIFY(!catalogue.add(caption, ElementCatalogue::Kind(kind), ticked));
        QCOMPARE(db.count(QStringLiteral("mocan")), before + 1);
    }

    // The catalogue as stored, in Id order: the built-in elements of a new
    // database, then those added.
    void elements()
    {
        StoreDb db;
        ElementCatalogue catalogue(db.scratch, db.command);
        QVERIFY(catalogue.add(QStringLiteral("保价"), ElementCatalogue::Tick, false));
        const QVector<ElementCatalogue::Element> all = catalogue.elements();
        // The 14 built-in elements and the one just added.
        QCOMPARE(all.size(), 15);
        QStringList seen;
        for (int i = 0; i < all.size(); ++i) {
            const ElementCatalogue::Element &e = all[i];
            QCOMPARE(e.id, i + 1);
            // For example "8:+1b" is element 8, ticked, kind 1, built in; the added one shows as
            // "15:-2", unticked, a tick box, not built in.
            seen << QStringLiteral("%1:%2%3%4").arg(e.id).arg(e.ticked ? "+" : "-").arg(e.kind).arg(e.builtIn ? "b" : "");
        }
        QCOMPARE(seen.join(QLatin1Char(' ')),
                 QStringLiteral("1:+0b 2:+0b 3:+0b 4:+0b 5:+0b 6:-0b 7:+0b 8:+1b 9:+1b 10:+1b 11:+1b 12:+1b 13:-1b 14:+1b 15:-2"));
        QCOMPARE(all.last().caption, QStringLiteral("保价"));
        // The first caption is read from the table, so the case does not depend on its text.
        QCOMPARE(all.first().caption, db.scalar(QStringLiteral("select biaoti from mocan where Id = 1")).toString());
    }

    // A built-in element's caption is taken as well; captions compare
    // exactly.
    void captionsOfBuiltInElementsAreTaken()
    {
        StoreDb db;
        ElementCatalogue catalogue(db.scratch, db.command);
        const QString builtIn = db.scalar(QStringLiteral("select biaoti from mocan where Id = 1")).toString();
        QVERIFY(!catalogue.add(builtIn, ElementCatalogue::Text, true));
        // A trailing space makes a different caption, so it is added.
        QVERIFY(catalogue.add(builtIn + QLatin1Char(' '), ElementCatalogue::Text, true));
        // The 14 built-in elements plus the one with the space.
        QCOMPARE(db.count(QStringLiteral("mocan")), 15);
    }

    void remove_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("removed");
        // Ids 1 to 14 are built in and must not be removed; 15 and 16 are the two added below.
        QTest::newRow("first built-in") << 1 << false;
        QTest::newRow("last built-in") << 14 << false;
        QTest::newRow("added") << 15 << true;
        QTest::newRow("added later") << 16 << true;
    }

    // Only the element goes: the other elements, and its boxes on the
    // templates, stay.
    void remove()
    {
        QFETCH(int, id);
        QFETCH(bool, removed);
        StoreDb db;
        ElementCatalogue catalogue(db.scratch, db.command);
        QVERIFY(catalogue.add(QStringLiteral("一"), ElementCatalogue::Text, true));
        QVERIFY(catalogue.add(QStringLiteral("二"), ElementCatalogue::Tick, true));
        // The two added elements take Ids 15 and 16, after the built-in ones.
        QCOMPARE(db.scalar(QStringLiteral("select max(Id) from mocan")).toInt(), 16);
        // A template box pointing at the element. It must survive the removal, as the last check
        // shows.
        db.exec(QStringLiteral("insert into kuaidican (mocanid, KID, biaoti) values (:1, 3, 'box')"), {id});
        QCOMPARE(catalogue.remove(id), removed);
        QCOMPARE(db.count(QStringLiteral("mocan")), removed ? 15 : 16);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from mocan where Id = %1").arg(id)).toInt(), removed ? 0 : 1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from kuaidican where mocanid = %1").arg(id)).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestElementCatalogue)
#include "test_elementcatalogue.moc"
