#include "AddressBookFixture.h"

#include "platform/data/TFDGridModel.h"
#include "platform/ui/TDBGridLink.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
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
        // A double click as the system delivers it: a press and a release, then the double click.
        const QPoint at = cellCentre(w()->DBGrid2, row, 2);
        QTest::mouseClick(w()->DBGrid2->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w()->DBGrid2->viewport(), Qt::LeftButton, {}, at);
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
            // The titles show even when every column has a width of its own.
            QVERIFY(w()->DBGrid2->horizontalHeader()->sizeHint().height() > 10);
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

    // How each operation sets and clears the two flags, from both starting
    // states ('-': unchanged).
    void flagTable_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("kehu");
        QTest::addColumn<QString>("add");
        QTest::newRow("shown") << "show" << "clear" << "clear";
        QTest::newRow("check box") << "checkbox" << "clear" << "clear";
        QTest::newRow("save") << "save" << "clear" << "clear";
        QTest::newRow("contact deletion") << "deleteContact" << "clear" << "clear";
        QTest::newRow("load a contact") << "loadContact" << "set" << "-";
        QTest::newRow("new contact") << "newContact" << "clear" << "-";
        QTest::newRow("load an address") << "loadAddress" << "-" << "set";
        QTest::newRow("new address, address grid") << "N5" << "-" << "clear";
        QTest::newRow("contact click") << "contactClick" << "-" << "-";
        QTest::newRow("new address, contact grid") << "xinzdiz" << "-" << "-";
        QTest::newRow("address deletion") << "deleteAddress" << "-" << "-";
    }

    void flagTable()
    {
        QFETCH(QString, event);
        QFETCH(QString, kehu);
        QFETCH(QString, add);
        w()->show();
        for (bool start : {false, true}) {
            const qlonglong r = F::contact(QStringLiteral("张三"), w()->checkbox1->isChecked() ? 1 : 0);
            F::address(r, QStringLiteral("张三"), QStringLiteral("朝阳路1号"));
            F::address(r, QStringLiteral("张三"), QStringLiteral("朝阳路2号"));
            w()->shuaxin->trigger();
            clickContact(r);
            fill(QStringLiteral("张三"), QStringLiteral("张三"), QStringLiteral("朝阳路3号"));
            w()->xiugaikehu = w()->xiugaiadd = start;
            if (event == "show") {
                w()->hide();
                w()->show();
            } else if (event == "checkbox") {
                w()->checkbox1->setChecked(!w()->checkbox1->isChecked());
            } else if (event == "save") {
                w()->Button2->click();
            } else if (event == "deleteContact") {
                w()->shanlixi->trigger();
            } else if (event == "loadContact") {
                w()->xiulianx->trigger();
            } else if (event == "newContact") {
                w()->xzlianx->trigger();
            } else if (event == "loadAddress") {
                w()->DBGrid2DblClick();
            } else if (event == "N5") {
                w()->N5->trigger();
            } else if (event == "contactClick") {
                w()->DBGrid1CellClick();
            } else if (event == "xinzdiz") {
                w()->xinzdiz->trigger();
            } else if (event == "deleteAddress") {
                w()->shandiz->trigger();
            }
            auto expect = [start](const QString &rule) { return rule == "set" ? true : rule == "clear" ? false : start; };
            QCOMPARE(w()->xiugaikehu, expect(kehu));
            QCOMPARE(w()->xiugaiadd, expect(add));
            QCOMPARE(fx->dialogs.texts().filter(QStringLiteral("错误")), QStringList());
        }
    }

    // Neither flag: a new name makes a contact of the window's kind with
    // one address from the boxes, and the list shows it.
    void saveUnderANewName()
    {
        w()->checkbox1->setChecked(true);
        w()->show();
        fill(QStringLiteral("王五"), QStringLiteral("王小五"), QStringLiteral("南京路8号"));
        w()->Button2->click();
        QCOMPARE(fx->dialogs.messages(), QStringList{QStringLiteral("保存地址成功")});
        QCOMPARE(F::rows(QStringLiteral("select ty, Name from kehu")), QStringList{QStringLiteral("1|王五")});
        const qlonglong k = F::scalar(QStringLiteral("select Id from kehu")).toLongLong();
        QCOMPARE(F::rows(QStringLiteral("select kehuID, shname, gongsi, diqu, youbian, phone, TEL, address, beizu "
                                        "from kehuaddress")),
                 QStringList{QString::number(k) + QStringLiteral("|王小五|王小五公司|上海|200000|13900000000|021-5678|南京路8号|新备注")});
        QVERIFY(!F::scalar(QStringLiteral("select logtime from kehu")).isNull());
        QCOMPARE(listedNames(), QStringList{QStringLiteral("王五")});
    }

    // Neither flag, the name of a contact of the other kind: that contact
    // turns to the window's kind and its first address is overwritten; no
    // second contact. A contact without addresses gets one.
    void saveUnderAnExistingName()
    {
        const qlonglong s = F::contact(QStringLiteral("李四"), 1);
        const qlonglong a1 = F::address(s, QStringLiteral("李四"), QStringLiteral("旧路1号"));
        const qlonglong a2 = F::address(s, QStringLiteral("李四"), QStringLiteral("旧路2号"));
        const qlonglong bare = F::contact(QStringLiteral("赵六"), 0);
        w()->show();                                 // recipients
        fill(QStringLiteral("李四"), QStringLiteral("李小四"), QStringLiteral("新路9号"));
        w()->Button2->click();
        QCOMPARE(contactsTable(), QStringLiteral("%1|0|李四;%2|0|赵六").arg(s).arg(bare));
        QCOMPARE(addressTable(), QStringLiteral("%1|%3|李小四|新路9号;%2|%3|李四|旧路2号").arg(a1).arg(a2).arg(s));

        fill(QStringLiteral("赵六"), QStringLiteral("赵小六"), QStringLiteral("新路10号"));
        w()->Button2->click();
        QCOMPARE(F::rows(QStringLiteral("select shname from kehuaddress where kehuID = %1").arg(bare)),
                 QStringList{QStringLiteral("赵小六")});
    }

    // After a double click on an address, "新增联系人" and a new name: the
    // save makes the new contact and moves that address to it.
    void saveAfterLoadingAnAddress()
    {
        const qlonglong r = F::contact(QStringLiteral("张三"), 0);
        F::address(r, QStringLiteral("张三"), QStringLiteral("朝阳路1号"));
        const qlonglong a2 = F::address(r, QStringLiteral("张三"), QStringLiteral("朝阳路2号"));
        w()->show();
        clickContact(r);
        doubleClickAddress(a2);
        QVERIFY(w()->xiugaiadd);
        QCOMPARE(boxes(), (QStringList{QStringLiteral("张三"), QStringLiteral("张三"), QStringLiteral("张三公司"),
                                       QStringLiteral("北京"), QStringLiteral("100000"), QStringLiteral("13800000000"),
                                       QStringLiteral("010-1234"), QStringLiteral("朝阳路2号"), QStringLiteral("备注")}));
        w()->xzlianx->trigger();
        QCOMPARE(fx->dialogs.messages(), QStringList{QStringLiteral("请修改数据后按保存!")});
        w()->Edit8->setText(QStringLiteral("张三新店"));
        w()->Edit15->setText(QStringLiteral("朝阳路2号B座"));
        w()->Button2->click();
        const qlonglong k = F::scalar(QStringLiteral("select Id from kehu where Name = '张三新店'")).toLongLong();
        QVERIFY(k > r);
        QCOMPARE(F::rows(QStringLiteral("select kehuID, address from kehuaddress where Id = %1").arg(a2)),
                 QStringList{QStringLiteral("%1|朝阳路2号B座").arg(k)});
        QCOMPARE(F::scalar(QStringLiteral("select count(*) from kehuaddress")).toInt(), 2);
    }

    // A loaded contact renamed to the name of another contact: the save
    // renames the loaded one and writes its address, never the other's.
    void renameOntoAnExistingName()
    {
        const qlonglong b = F::contact(QStringLiteral("乙"), 0);    // found first by name
        const qlonglong ba = F::address(b, QStringLiteral("乙"), QStringLiteral("乙路1号"));
        const qlonglong a = F::contact(QStringLiteral("甲"), 0);
        const qlonglong aa = F::address(a, QStringLiteral("甲"), QStringLiteral("甲路1号"));
        w()->show();
        clickContact(a);
        w()->xiulianx->trigger();
        QVERIFY(w()->xiugaikehu);
        QCOMPARE(boxes().first(), QStringLiteral("甲"));
        QCOMPARE(w()->Edit15->text(), QStringLiteral("甲路1号"));
        w()->Edit8->setText(QStringLiteral("乙"));
        w()->Edit15->setText(QStringLiteral("甲路2号"));
        w()->Button2->click();
        QCOMPARE(contactsTable(), QStringLiteral("%1|0|乙;%2|0|乙").arg(b).arg(a));
        QCOMPARE(addressTable(), QStringLiteral("%1|%2|乙|乙路1号;%3|%4|甲|甲路2号").arg(ba).arg(b).arg(aa).arg(a));
    }

    // Names and addresses are looked up and stored exactly as typed.
    void namesAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("single quote") << QStringLiteral("O'Brien's 店");
        QTest::newRow("percent") << QStringLiteral("100%");
        QTest::newRow("underscore") << QStringLiteral("a_b");
        QTest::newRow("blanks") << QStringLiteral("   ");
        QTest::newRow("double quote and brackets") << QStringLiteral("\"[x]\"; drop table kehu --");
    }

    void namesAsTyped()
    {
        QFETCH(QString, name);
        // Contacts whose names a pattern or a pasted quote would also match.
        F::contact(QStringLiteral("O'Brien's 店铺"), 0);
        F::contact(QStringLiteral("1000"), 0);
        F::contact(QStringLiteral("axb"), 0);
        w()->show();
        fill(name, name, name);
        w()->Button2->click();
        QCOMPARE(fx->dialogs.messages(), QStringList{QStringLiteral("保存地址成功")});
        fill(name, QStringLiteral("第二次"), name);
        w()->Button2->click();                       // found again: the same contact and address
        QCOMPARE(F::scalar(QStringLiteral("select count(*) from kehu")).toInt(), 4);
        const QStringList stored = F::rows(QStringLiteral("select a.Name, b.shname, b.address from kehu a, kehuaddress b "
                                                          "where a.Id = b.kehuID"));
        QCOMPARE(stored, QStringList{name + QStringLiteral("|第二次|") + name});
    }

    // Two contacts of one name: the save edits the first and gives it the address.
    void twoContactsOfOneName()
    {
        const qlonglong first = F::contact(QStringLiteral("同名"), 0);
        const qlonglong second = F::contact(QStringLiteral("同名"), 1);
        const qlonglong sa = F::address(second, QStringLiteral("二"), QStringLiteral("二路"));
        w()->checkbox1->setChecked(true);
        w()->show();
        fill(QStringLiteral("同名"), QStringLiteral("一"), QStringLiteral("一路"));
        w()->Button2->click();
        QCOMPARE(contactsTable(), QStringLiteral("%1|1|同名;%2|1|同名").arg(first).arg(second));
        QCOMPARE(F::rows(QStringLiteral("select kehuID, shname from kehuaddress order by Id")),
                 (QStringList{QStringLiteral("%1|二").arg(second), QStringLiteral("%1|一").arg(first)}));
        Q_UNUSED(sa);
    }

    // The two "新增地址": of the contact grid (the selected contact, no
    // message, address flag kept, str1 after the insert) and of the address
    // grid (the owner of the selected address, message, flag cleared).
    void newAddressCommands()
    {
        const qlonglong a = F::contact(QStringLiteral("甲"), 0);
        const qlonglong b = F::contact(QStringLiteral("乙"), 0);
        const qlonglong ba = F::address(b, QStringLiteral("乙"), QStringLiteral("乙路1号"));
        w()->show();
        clickContact(b);
        selectContact(a);                            // the grid shows b's addresses still
        fill(QStringLiteral("不读"), QStringLiteral("新人"), QStringLiteral("新路"));
        w()->xiugaiadd = true;
        w()->xinzdiz->trigger();
        QCOMPARE(fx->dialogs.messages(), QStringList());
        QVERIFY(w()->xiugaiadd);
        QCOMPARE(w()->str1, QString::number(a));
        QCOMPARE(F::rows(QStringLiteral("select shname, gongsi, address, beizu from kehuaddress where kehuID = %1").arg(a)),
                 QStringList{QStringLiteral("新人|新人公司|新路|新备注")});
        QCOMPARE(listedAddresses().size(), 1);       // a's list now
        QCOMPARE(F::scalar(QStringLiteral("select count(*) from kehu")).toInt(), 2);   // the name box is not read

        clickContact(b);
        selectAddress(ba);
        selectContact(a);
        w()->N5->trigger();
        QCOMPARE(fx->dialogs.messages(), QStringList{QStringLiteral("新地址保存成功")});
        QVERIFY(!w()->xiugaiadd);
        QCOMPARE(w()->str1, QString::number(b));
        QCOMPARE(F::scalar(QStringLiteral("select count(*) from kehuaddress where kehuID = %1").arg(b)).toInt(), 2);
        QCOMPARE(listedAddresses().size(), 2);
    }

    // A contact goes with all of its addresses; an address alone.
    void deletions()
    {
        const qlonglong a = F::contact(QStringLiteral("甲"), 0);
        const qlonglong a1 = F::address(a, QStringLiteral("甲"), QStringLiteral("1"));
        const qlonglong a2 = F::address(a, QStringLiteral("甲"), QStringLiteral("2"));
        const qlonglong b = F::contact(QStringLiteral("乙"), 0);
        const qlonglong b1 = F::address(b, QStringLiteral("乙"), QStringLiteral("1"));
        w()->show();
        clickContact(a);
        selectAddress(a2);
        w()->shandiz->trigger();
        QCOMPARE(listedAddresses(), QList<qlonglong>{a1});
        QCOMPARE(addressTable(), QStringLiteral("%1|%2|甲|1;%3|%4|乙|1").arg(a1).arg(a).arg(b1).arg(b));

        w()->shanlixi->trigger();
        QCOMPARE(contactsTable(), QStringLiteral("%1|0|乙").arg(b));
        QCOMPARE(addressTable(), QStringLiteral("%1|%2|乙|1").arg(b1).arg(b));
        QCOMPARE(listedNames(), QStringList{QStringLiteral("乙")});
        QCOMPARE(listedAddresses(), QList<qlonglong>());   // the deleted contact's list, now empty
        QCOMPARE(fx->dialogs.texts(), QStringList());
    }

    // A list read again after a deletion from a grid's popup menu: the
    // grid keeps the focus, shows its columns as set, and still hears its
    // column header (a column widened afterwards widens the scrolled range).
    void refreshedGrid_data()
    {
        QTest::addColumn<bool>("contacts");
        QTest::newRow("contact grid, a contact deleted") << true;
        QTest::newRow("address grid, an address deleted") << false;
    }

    void refreshedGrid()
    {
        QFETCH(bool, contacts);
        const qlonglong a = F::contact(QStringLiteral("甲"), 0);
        F::address(a, QStringLiteral("甲"), QStringLiteral("1"));
        const qlonglong a2 = F::address(a, QStringLiteral("甲"), QStringLiteral("2"));
        F::contact(QStringLiteral("乙"), 0);
        w()->show();
        QVERIFY(QTest::qWaitForWindowActive(w()));
        clickContact(a);
        QTableView *grid = contacts ? w()->DBGrid1 : w()->DBGrid2;
        if (!contacts)
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              cellCentre(grid, rowOf(shuju->FDQuery3, a2), 2));
        QVERIFY(grid->hasFocus());

        (contacts ? w()->shanlixi : w()->shandiz)->trigger();
        QCOMPARE(contacts ? listedNames().size() : listedAddresses().size(), 1);
        QVERIFY(grid->hasFocus());
        // The cursor's row current, in the first column.
        QCOMPARE((contacts ? shuju->FDQuery2 : shuju->FDQuery3)->RecNo(), 0);
        QCOMPARE(grid->currentIndex(), grid->model()->index(0, 0));
        if (contacts) {
            QVERIFY(grid->isColumnHidden(1) && grid->isColumnHidden(2) && !grid->isColumnHidden(3));
            QCOMPARE(grid->columnWidth(0), 50);
            QCOMPARE(grid->columnWidth(3), 100);
        } else {
            QVERIFY(grid->isColumnHidden(0) && grid->isColumnHidden(1) && !grid->isColumnHidden(8));
            QCOMPARE(grid->columnWidth(8), 250);
        }
        QHeaderView *header = grid->horizontalHeader();
        grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        header->resizeSection(3, header->sectionSize(3) + 2 * grid->viewport()->width());
        QTRY_COMPARE(grid->horizontalScrollBar()->maximum(), header->length() - grid->viewport()->width());
    }

    // An empty name box: the box gets the focus, nothing is written.
    void saveWithoutAName()
    {
        w()->show();
        QVERIFY(QTest::qWaitForWindowActive(w()));
        fill(QString(), QStringLiteral("无名"), QStringLiteral("无名路"));
        w()->Edit15->setFocus();
        w()->Button2->click();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w()->Edit8));
        QCOMPARE(contactsTable(), QString());
        QCOMPARE(addressTable(), QString());
        QCOMPARE(fx->dialogs.texts(), QStringList());
    }

    // A save is one change: when the address cannot be stored the contact
    // stays as it was, and no success is reported.
    void failingAddressKeepsTheContact()
    {
        const qlonglong r = F::contact(QStringLiteral("张三"), 1);
        F::conn()->ExecSQL(QStringLiteral("create trigger refuse before insert on kehuaddress "
                                          "begin select raise(abort, '地址写不进去'); end"));
        w()->show();
        fill(QStringLiteral("张三"), QStringLiteral("张三"), QStringLiteral("朝阳路"));
        w()->Button2->click();                       // recipients: it would switch ty to 0
        QCOMPARE(contactsTable(), QStringLiteral("%1|1|张三").arg(r));
        fill(QStringLiteral("新名字"), QStringLiteral("新"), QStringLiteral("路"));
        w()->Button2->click();
        QCOMPARE(contactsTable(), QStringLiteral("%1|1|张三").arg(r));
        QCOMPARE(addressTable(), QString());
        const QStringList shown = fx->dialogs.messages();
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.at(0).contains(QStringLiteral("地址写不进去")));
        QVERIFY(!F::conn()->InTransaction());
    }

    // A contact whose addresses cannot be deleted stays too.
    void failingAddressDeletionKeepsTheContact()
    {
        const qlonglong r = F::contact(QStringLiteral("张三"), 0);
        F::address(r, QStringLiteral("张三"), QStringLiteral("朝阳路"));
        F::conn()->ExecSQL(QStringLiteral("create trigger refuse before delete on kehuaddress "
                                          "begin select raise(abort, '删不掉'); end"));
        w()->show();
        selectContact(r);
        w()->shanlixi->trigger();
        QCOMPARE(contactsTable(), QStringLiteral("%1|0|张三").arg(r));
        QCOMPARE(F::scalar(QStringLiteral("select count(*) from kehuaddress")).toInt(), 1);
        QCOMPARE(fx->dialogs.messages().size(), 1);
        QVERIFY(!F::conn()->InTransaction());
    }

    // Before the first contact click the address grid has no list; commands
    // that need a row of an empty grid do nothing.
    void emptyGridsWriteNothing()
    {
        w()->show();
        fill(QStringLiteral("甲"), QStringLiteral("甲"), QStringLiteral("路"));
        w()->DBGrid2DblClick();
        w()->shandiz->trigger();
        w()->N5->trigger();
        w()->xinzdiz->trigger();
        w()->shanlixi->trigger();
        w()->xiulianx->trigger();
        QVERIFY(!w()->xiugaiadd && !w()->xiugaikehu);
        QCOMPARE(w()->str1, QString());
        QCOMPARE(F::scalar(QStringLiteral("select count(*) from kehuaddress")).toInt(), 0);
        QCOMPARE(fx->dialogs.texts(), QStringList());
        QCOMPARE(boxes().first(), QStringLiteral("甲"));
    }

    // Values that hold nothing, and a contact without addresses, load as empty boxes.
    void nothingLoadsEmpty()
    {
        const qlonglong r = F::contact(QStringLiteral("空"), 0);
        const qlonglong bare = F::contact(QStringLiteral("无地址"), 0);
        F::conn()->ExecSQL(QStringLiteral("insert into kehuaddress (kehuID, shname) values(%1, '只有名')").arg(r));
        w()->show();
        fill(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"));
        clickContact(r);
        doubleClickAddress(F::scalar(QStringLiteral("select Id from kehuaddress")).toLongLong());
        QCOMPARE(boxes(), (QStringList{QStringLiteral("空"), QStringLiteral("只有名"), "", "", "", "", "", "", ""}));
        fill(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"));
        selectContact(bare);
        w()->xiulianx->trigger();
        QCOMPARE(boxes(), (QStringList{QStringLiteral("无地址"), "", "", "", "", "", "", "", ""}));
    }
};

QTEST_MAIN(TestKehuweihu)
#include "test_kehuweihu.moc"
