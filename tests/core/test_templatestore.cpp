#include "core/PrintList.h"
#include "core/TemplateStore.h"
#include "core/TreeTable.h"
#include "platform/data/EDatabaseError.h"
#include "support/FormPicture.h"
#include "StoreDb.h"

#include <QtTest>

// What is stored about templates, on a plain encrypted database without
// windows: the delete of a part of the tree with all that belongs to its
// templates, the save of size, picture and boxes, the placing of an element
// and the reading of a template's element rows.
class TestTemplateStore : public QObject
{
    Q_OBJECT

    struct Db : StoreDb {
        TemplateStore store{scratch, command};
        qlonglong count(const QString &sql) { return scalar(sql).toLongLong(); }
        bool listExists(int n) { return PrintList(n, scratch, command).exists(); }
        // Template n with an element row, a picture row and a print list.
        void belongings(int n)
        {
            conn.ExecSQL(QStringLiteral("insert into kuaidican (KID,mocanid,biaoti,leixin) values(:1,1,'收件人姓名',0)"), {n});
            conn.ExecSQL(QStringLiteral("insert into kuaidpic (KID,pWidth,PHeight) values(:1,210,120)"), {n});
            PrintList list(n, scratch, command, &columnQuery);
            list.create();
            list.addColumn(QStringLiteral("收件人姓名"));
        }
        QString picSize(int n)
        {
            TFDQuery q;
            q.setConnection(&conn);
            q.SQL.setText(QStringLiteral("select pWidth, PHeight, length(pic) from kuaidpic where KID=:1"));
            q.ParamByName(QStringLiteral("1")).setAsInteger(n);
            q.Open();
            if (q.IsEmpty())
                return QStringLiteral("none");
            return QStringLiteral("%1x%2 pic %3").arg(q.Fields(0).AsString(), q.Fields(1).AsString(),
                                                      q.Fields(2).IsNull() ? QStringLiteral("-") : q.Fields(2).AsString());
        }
    };

private slots:
    // The delete walks the tree by the parent column it is given; the
    // belongings of exactly the templates it deletes go with them, each
    // template after the ones below it.
    void deleteSubtreeFollowsTheParentColumn()
    {
        Db db;
        db.exec(QStringLiteral("create table tpl (ID integer PRIMARY KEY, up integer, PID integer, Caption string(10))"));
        // By "up": 10 > 11 > 12, and 13 beside 10. "PID" says otherwise (13
        // below 12), so a walk by the wrong column takes 13 too.
        for (const auto &[id, up, pid] : {std::tuple{10, 0, 0}, {11, 10, 10}, {12, 11, 11}, {13, 0, 12}}) {
            db.exec(QStringLiteral("insert into tpl values(:1,:2,:3,:4)"), {id, up, pid, QStringLiteral("t%1").arg(id)});
            db.belongings(id);
        }
        const QList<int> ids = db.store.deleteSubtree(TreeTable(QStringLiteral("tpl"), QStringLiteral("ID"), QStringLiteral("up")), 10);
        QCOMPARE(ids, (QList<int>{12, 11, 10}));
        QCOMPARE(db.count(QStringLiteral("select count(*) from tpl")), 1);
        for (int n : {10, 11, 12}) {
            QCOMPARE(db.count(QStringLiteral("select count(*) from kuaidican where KID=%1").arg(n)), 0);
            QCOMPARE(db.count(QStringLiteral("select count(*) from kuaidpic where KID=%1").arg(n)), 0);
            QVERIFY(!db.listExists(n));
        }
        QCOMPARE(db.count(QStringLiteral("select count(*) from kuaidican where KID=13")), 1);
        QCOMPARE(db.count(QStringLiteral("select count(*) from kuaidpic where KID=13")), 1);
        QVERIFY(db.listExists(13));
        QVERIFY(!db.conn.InTransaction());
    }

    // A delete that fails part way, at a template row or at a belonging,
    // raises and leaves every row, picture and list.
    void failedDeleteKeepsEverything_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("a template row deep below")
            << "create trigger refuse before delete on kuaidname when old.Id = 3 begin select raise(abort, 'refused'); end";
        QTest::newRow("the template's own row")
            << "create trigger refuse before delete on kuaidname when old.Id = 1 begin select raise(abort, 'refused'); end";
        QTest::newRow("the last picture row")
            << "create trigger refuse before delete on kuaidpic when old.KID = 1 begin select raise(abort, 'refused'); end";
    }
    void failedDeleteKeepsEverything()
    {
        QFETCH(QString, trigger);
        Db db;
        db.exec(QStringLiteral("delete from kuaidname"));
        for (const auto &[id, pid] : {std::pair{1, 0}, {2, 1}, {3, 2}}) {
            db.exec(QStringLiteral("insert into kuaidname (Id,PID,CAPTION) values(:1,:2,:3)"),
                    {id, pid, QStringLiteral("t%1").arg(id)});
            db.belongings(id);
        }
        db.exec(trigger);
        const TreeTable templates(QStringLiteral("kuaidname"), QStringLiteral("ID"), QStringLiteral("PID"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, db.store.deleteSubtree(templates, 1));
        QVERIFY(!db.conn.InTransaction());
        QCOMPARE(db.count(QStringLiteral("select count(*) from kuaidname")), 3);
        QCOMPARE(db.count(QStringLiteral("select count(*) from kuaidican")), 3);
        QCOMPARE(db.count(QStringLiteral("select count(*) from kuaidpic")), 3);
        for (int n : {1, 2, 3})
            QVERIFY(db.listExists(n));
    }

    // Size and picture: a new row, the size changed with the picture kept,
    // the picture replaced; a failure in the boxes stores nothing.
    void saveSizeAndPicture()
    {
        Db db;
        const QByteArray first = FormPicture::jpeg(FormPicture::draw(80, 40));
        const QByteArray second = FormPicture::jpeg(FormPicture::draw(60, 30));
        db.store.save(5, 210, 120, &first, {});
        QCOMPARE(db.picSize(5), QStringLiteral("210x120 pic %1").arg(first.size()));
        db.store.save(5, 230, 127, nullptr, {});
        QCOMPARE(db.picSize(5), QStringLiteral("230x127 pic %1").arg(first.size()));
        db.store.save(5, 230, 127, &second, {});
        QCOMPARE(db.picSize(5), QStringLiteral("230x127 pic %1").arg(second.size()));
        QCOMPARE(db.count(QStringLiteral("select count(*) from kuaidpic")), 1);

        db.conn.ExecSQL(QStringLiteral("insert into kuaidican (Id,KID,mocanid,biaoti,leixin) values(40,5,1,'收件人姓名',0)"));
        db.exec(QStringLiteral("create trigger refuse before update on kuaidican begin select raise(abort, 'refused'); end"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, db.store.save(5, 100, 100, &first, {{QStringLiteral("40"), QStringLiteral("x"), QRect(1, 2, 3, 4)}}));
        QCOMPARE(db.picSize(5), QStringLiteral("230x127 pic %1").arg(second.size()));
        QVERIFY(!db.conn.InTransaction());
    }

    // The paper read back is what the save stored, from the template's
    // first picture row; a template without one has none, one without a
    // picture gives no bytes.
    void paperReadsBackTheSave()
    {
        Db db;
        const QByteArray picture = FormPicture::jpeg(FormPicture::draw(80, 40));
        db.store.save(5, 210, 120, &picture, {});
        db.exec(QStringLiteral("insert into kuaidpic (KID,pWidth,PHeight,pic) values(5,99,98,null)"));
        db.exec(QStringLiteral("insert into kuaidpic (KID,pWidth,PHeight,pic) values(6,297,25.5,null)"));

        const std::optional<TemplatePaper> five = TemplateStore::paper(db.scratch, 5);
        QVERIFY(five);
        QCOMPARE(five->width, QVariant(210));
        QCOMPARE(five->height, QVariant(120));
        QCOMPARE(five->picture, picture);
        const std::optional<TemplatePaper> six = TemplateStore::paper(db.scratch, 6);
        QVERIFY(six);
        QCOMPARE(six->height.toDouble(), 25.5);
        QVERIFY(six->picture.isEmpty());
        QVERIFY(!TemplateStore::paper(db.scratch, 7));
    }

    // Boxes go into their rows; a tick box keeps its caption without the
    // tick; a box whose row is gone is skipped.
    void saveBoxes()
    {
        Db db;
        db.conn.ExecSQL(QStringLiteral("insert into kuaidican (Id,KID,mocanid,biaoti,leixin) values(40,5,1,'收件人姓名',0)"));
        db.conn.ExecSQL(QStringLiteral("insert into kuaidican (Id,KID,mocanid,biaoti,leixin) values(41,5,15,'易碎',2)"));
        db.store.save(5, 210, 120, nullptr,
                      {{QStringLiteral("40"), QStringLiteral("姓名"), QRect(10, 20, 120, 28)},
                       {QStringLiteral("99"), QStringLiteral("gone"), QRect(0, 0, 9, 9)},
                       {QStringLiteral("41"), QStringLiteral("√易碎品"), QRect(300, 5, 60, 30)}});
        QList<TemplateElement> rows = TemplateStore::elements(db.scratch, 5, TemplateStore::ByElement);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].caption, QStringLiteral("姓名"));
        QCOMPARE(rows[0].box, QRect(10, 20, 120, 28));
        QCOMPARE(rows[1].caption, QStringLiteral("易碎品"));
        QCOMPARE(rows[1].box, QRect(300, 5, 60, 30));
        QCOMPARE(rows[1].kind, 2);
    }

    // The picture chosen goes only into the template it was chosen for.
    void pendingPicture_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("owner");
        QTest::addColumn<bool>("goes");
        QTest::newRow("chosen for this one") << true << QStringLiteral("a.jpg") << 3 << true;
        QTest::newRow("chosen for another") << true << QStringLiteral("a.jpg") << 4 << false;
        QTest::newRow("chosen for none") << true << QStringLiteral("a.jpg") << -1 << false;
        QTest::newRow("already stored") << false << QStringLiteral("a.jpg") << 3 << false;
        QTest::newRow("no file") << true << QString() << 3 << false;
    }
    void pendingPicture()
    {
        QFETCH(bool, chosen);
        QFETCH(QString, file);
        QFETCH(int, owner);
        QFETCH(bool, goes);
        QCOMPARE(TemplateStore::pictureGoesTo(3, chosen, file, owner), goes);
    }

    // Placing an element adds its list column and its row together; when
    // the row cannot be stored the column is not added either.
    void placeElement()
    {
        Db db;
        PrintList list(6, db.scratch, db.command, &db.columnQuery);
        list.create();
        TemplateElement e;
        e.element = 3;
        e.caption = QStringLiteral("收件人单位");
        e.box = QRect(135, 40, 120, 28);
        e.kind = 0;
        QVERIFY(!db.store.isPlaced(6, 3));
        db.store.place(list, e, true);
        QVERIFY(db.store.isPlaced(6, 3));
        QCOMPARE(list.columns(), (QStringList{"Id", "收件人单位"}));
        const QList<TemplateElement> rows = TemplateStore::elements(db.scratch, 6, TemplateStore::AsStored);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].box, e.box);
        QCOMPARE(rows[0].element, 3);
        QCOMPARE(db.count(QStringLiteral("select moren from kuaidican where KID=6")), 1);

        db.exec(QStringLiteral("create trigger refuse before insert on kuaidican begin select raise(abort, 'refused'); end"));
        e.element = 15;
        e.caption = QStringLiteral("礼品");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, db.store.place(list, e, false));
        QCOMPARE(list.columns(), (QStringList{"Id", "收件人单位"}));
        QVERIFY(!db.conn.InTransaction());
    }

    // The element rows in the order they were stored, or by element.
    void elementOrder()
    {
        Db db;
        for (int element : {9, 2, 5})
            db.conn.ExecSQL(QStringLiteral("insert into kuaidican (KID,mocanid,biaoti) values(4,:1,:2)"),
                            {element, QStringLiteral("e%1").arg(element)});
        db.conn.ExecSQL(QStringLiteral("insert into kuaidican (KID,mocanid,biaoti) values(8,1,'other')"));
        auto elements = [&](TemplateStore::Order order) {
            QList<int> out;
            for (const TemplateElement &e : TemplateStore::elements(db.scratch, 4, order))
                out << e.element;
            return out;
        };
        QCOMPARE(elements(TemplateStore::AsStored), (QList<int>{9, 2, 5}));
        QCOMPARE(elements(TemplateStore::ByElement), (QList<int>{2, 5, 9}));
        QVERIFY(TemplateStore::elements(db.scratch, -1, TemplateStore::AsStored).isEmpty());
    }
};

QTEST_MAIN(TestTemplateStore)
#include "test_templatestore.moc"
