#include "AddressBookFixture.h"

#include "platform/data/TFDGridModel.h"
#include "platform/ui/TDBGridLink.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

using F = AddressBookFixture;

// The address book window driven as a user drives it, over a real database.
class TestKehuweihu : public QObject
{
    Q_OBJECT

    AddressBookFixture *fx = nullptr;
    Tkehuweihu *w() const { return kehuweihu; }

    static int rowOf(TFDQuery *q, qlonglong id)
    {
        for (int r = 0; r < q->RecordCount(); ++r)
            if (q->value(r, 0).toLongLong() == id)
                return r;
        return -1;
    }

    static QPoint cellCentre(QTableView *view, int row, int column)
    {
        view->scrollTo(view->model()->index(row, column));
        return view->visualRect(view->model()->index(row, column)).center();
    }

    // A mouse click on the contact's name in the contact grid.
    void clickContact(qlonglong id)
    {
        const int row = rowOf(shuju->FDQuery2, id);
        QVERIFY2(row >= 0, "contact not listed");
        QTest::mouseClick(w()->DBGrid1->viewport(), Qt::LeftButton, {}, cellCentre(w()->DBGrid1, row, 3));
        QCOMPARE(shuju->FDQuery2->RecNo(), row);
    }

    // Moves the contact grid's current row without a click (as the arrow keys do).
    void selectContact(qlonglong id)
    {
        const int row = rowOf(shuju->FDQuery2, id);
        QVERIFY2(row >= 0, "contact not listed");
        shuju->FDQuery2->setRecNo(row);
    }

    void selectAddress(qlonglong id)
    {
        const int row = rowOf(shuju->FDQuery3, id);
        QVERIFY2(row >= 0, "address not listed");
        shuju->FDQuery3->setRecNo(row);
    }

    void doubleClickAddress(qlonglong id)
    {
        const int row = rowOf(shuju->FDQuery3, id);
        QVERIFY2(row >= 0, "address not listed");
        QTest::mouseDClick(w()->DBGrid2->viewport(), Qt::LeftButton, {}, cellCentre(w()->DBGrid2, row, 2));
    }

    // The name box and the address boxes in their order: shname, gongsi,
    // diqu, youbian, phone, TEL, address, beizu.
    QStringList boxes() const
    {
        QStringList out{w()->Edit8->text()};
        for (QLineEdit *e : {w()->Edit1, w()->Edit16, w()->Edit11, w()->Edit13, w()->Edit14, w()->Edit12,
                             w()->Edit15, w()->Edit2})
            out << e->text();
        return out;
    }

    void fill(const QString &name, const QString &person, const QString &street)
    {
        w()->Edit8->setText(name);
        w()->Edit1->setText(person);
        w()->Edit16->setText(person + QStringLiteral("公司"));
        w()->Edit11->setText(QStringLiteral("上海"));
        w()->Edit13->setText(QStringLiteral("200000"));
        w()->Edit14->setText(QStringLiteral("13900000000"));
        w()->Edit12->setText(QStringLiteral("021-5678"));
        w()->Edit15->setText(street);
        w()->Edit2->setText(QStringLiteral("新备注"));
    }

    static QStringList listedNames()
    {
        QStringList out;
        for (int r = 0; r < shuju->FDQuery2->RecordCount(); ++r)
            out << shuju->FDQuery2->value(r, 3).toString();
        return out;
    }

    static QList<qlonglong> listedAddresses()
    {
        QList<qlonglong> out;
        if (shuju->FDQuery3->Active())
            for (int r = 0; r < shuju->FDQuery3->RecordCount(); ++r)
                out << shuju->FDQuery3->value(r, 0).toLongLong();
        return out;
    }

    static QString contactsTable() { return F::rows(QStringLiteral("select Id, ty, Name from kehu order by Id")).join(';'); }
    static QString addressTable()
    {
        return F::rows(QStringLiteral("select Id, kehuID, shname, address from kehuaddress order by Id")).join(';');
    }

private slots:
    void init()
    {
        fx = new AddressBookFixture;
    }

    void cleanup()
    {
        delete fx;
        fx = nullptr;
    }

    // The main window sets the check box, then shows the window; the user
    // may switch the mode in the window too. Either way the list, the
    // caption and the person label follow, and the address grid stays.
    void modeByCodeAndByUser()
    {
        const qlonglong r = F::contact(QStringLiteral("张三"), 0);
        const qlonglong s = F::contact(QStringLiteral("李四"), 1);
        const qlonglong a = F::address(r, QStringLiteral("张三"), QStringLiteral("朝阳路1号"));

        w()->checkbox1->setChecked(true);           // by code, while hidden
        QCOMPARE(listedNames(), QStringList{QStringLiteral("李四")});
        w()->show();
        QVERIFY(QTest::qWaitForWindowExposed(w()));
        QCOMPARE(w()->windowTitle(), QStringLiteral("发件人地址维护"));
        QCOMPARE(w()->Label8->text(), QStringLiteral("发件人"));

        w()->checkbox1->setChecked(false);          // by code, while shown
        QCOMPARE(listedNames(), QStringList{QStringLiteral("张三")});
        QCOMPARE(w()->windowTitle(), QStringLiteral("收件人地址维护"));
        QCOMPARE(w()->Label8->text(), QStringLiteral("收件人"));
        clickContact(r);
        QCOMPARE(listedAddresses(), QList<qlonglong>{a});
        QCOMPARE(w()->str1, QString::number(r));

        w()->xiugaikehu = w()->xiugaiadd = true;
        QTest::mouseClick(w()->checkbox1, Qt::LeftButton);   // by the user
        QVERIFY(w()->checkbox1->isChecked());
        QCOMPARE(listedNames(), QStringList{QStringLiteral("李四")});
        QCOMPARE(w()->windowTitle(), QStringLiteral("发件人地址维护"));
        QVERIFY(!w()->xiugaikehu && !w()->xiugaiadd);
        QCOMPARE(listedAddresses(), QList<qlonglong>{a});    // still the contact last clicked
        QCOMPARE(w()->str1, QString::number(r));
        Q_UNUSED(s);

        // Closing only hides; the next show lists again.
        w()->close();
        QVERIFY(!w()->isVisible());
        QVERIFY(kehuweihu);
    }

    // Grid titles and widths stand after every opening; the popup menus
    // hold their entries in order, "修改地址" disabled.
    void gridsAndMenus()
    {
        const qlonglong r = F::contact(QStringLiteral("张三"), 0);
        F::address(r, QStringLiteral("张三"), QStringLiteral("朝阳路1号"));
        w()->show();
        clickContact(r);
        for (int pass = 0; pass < 2; ++pass) {       // the second after a reopening
            TFDGridModel *m1 = w()->DataSource1()->model();
            QCOMPARE(m1->headerData(3, Qt::Horizontal).toString(), QStringLiteral("姓名"));
            QCOMPARE(m1->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Id"));
            QVERIFY(!w()->DBGrid1->isColumnHidden(0) && w()->DBGrid1->isColumnHidden(1)
                    && w()->DBGrid1->isColumnHidden(2) && !w()->DBGrid1->isColumnHidden(4));
            QCOMPARE(w()->DBGrid1->columnWidth(3), 100);
            TFDGridModel *m2 = w()->DataSource2()->model();
            QStringList titles;
            for (int c = 0; c < m2->columnCount(); ++c)
                titles << (w()->DBGrid2->isColumnHidden(c) ? QStringLiteral("-") : m2->headerData(c, Qt::Horizontal).toString());
            QCOMPARE(titles.join(','), QStringLiteral("-,-,收件人,公司,地区,邮编,手机,电话,地址,备注"));
            QCOMPARE(w()->DBGrid2->columnWidth(8), 250);
            w()->checkbox1->setChecked(true);
            w()->checkbox1->setChecked(false);
            clickContact(r);
        }
        auto captions = [](QMenu *m) {
            QStringList out;
            for (QAction *a : m->actions())
                out << a->text() + (a->isEnabled() ? QString() : QStringLiteral("(x)"));
            return out.join(',');
        };
        QCOMPARE(captions(w()->PopupMenu1), QStringLiteral("新增联系人,删除联系人,修改联系人,新增地址"));
        QCOMPARE(captions(w()->PopupMenu2), QStringLiteral("新增联系人,删除地址,新增地址,修改地址(x)"));
        QCOMPARE(w()->Panels.size(), 5);
    }
};

QTEST_MAIN(TestKehuweihu)
#include "test_kehuweihu.moc"
