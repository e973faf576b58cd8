#include "FillWindow.h"

#include "platform/data/TFDGridModel.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

using namespace AddressFixture;

namespace {

const QStringList kHistory{"shname", "youbian", "gongsi", "diqu", "phone", "TEL", "address",
                           "shname1", "youbian1", "gongsi1", "diqu1", "phone1", "TEL1", "address1"};

// Fills the list of template n with rows of the fourteen standard values
// (and "保价" where the list has it): row r's values are "<column>r", the
// recipient name given.
void fillList(int n, const QStringList &columns, const QStringList &names)
{
    for (int r = 0; r < names.size(); ++r) {
        QStringList marks;
        QVariantList values;
        for (const QString &c : columns) {
            marks << QStringLiteral("?");
            values << (c == QStringLiteral("收件人姓名") ? names.at(r) : c + QString::number(r));
        }
        FillWindow::conn().ExecSQL(
            QStringLiteral("insert into a%1 (%2) values(%3)").arg(n).arg(columns.join(','), marks.join(',')), values);
    }
}

void addHistory(const QVariantList &values)
{
    QVariantList all = values;
    while (all.size() < 14)
        all << QVariant();
    FillWindow::conn().ExecSQL(
        QStringLiteral("insert into dayinlog (shname, youbian, gongsi, diqu, phone, TEL, address, shname1, youbian1, "
                       "gongsi1, diqu1, phone1, TEL1, address1) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        all);
}

} // namespace

// The print history: "清空" on the list tab, and "查询", "清除打印记录" and
// "重打" on the history tab.
class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    // Every row of the list moves, also while the grid shows a search
    // result, with one local time; columns outside the fourteen stay
    // behind; the list is emptied and shown anew.
    void clearMovesEveryRow()
    {
        FillWindow w;
        QStringList columns = standardColumns();
        std::reverse(columns.begin(), columns.end());
        columns.insert(3, QStringLiteral("保价"));
        makeList(w.conn(), 3, columns);
        fillList(3, columns, {"甲", "O'乙", "丙"});
        FillWindow::selectTemplate(3);
        maindy->setActiveTab(maindy->ts1);
        maindy->edt1->setText(QStringLiteral("甲"));
        QTest::mouseClick(maindy->btn1, Qt::LeftButton);
        QCOMPARE(shuju->FDQuery8->RecordCount(), 1);
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        QTest::mouseClick(maindy->btn9, Qt::LeftButton);
        const QDateTime after = QDateTime::currentDateTime().addSecs(2);
        QVERIFY(w.dialogs.shown.isEmpty());
        QCOMPARE(count(w.conn(), QStringLiteral("a3")), 0);
        QStringList expected;
        const QStringList names{"甲", "O'乙", "丙"};
        for (int r = 0; r < 3; ++r) {
            QStringList cells{names.at(r)};
            for (int c = 1; c < 14; ++c)
                cells << standardColumns().at(c) + QString::number(r);
            expected << cells.join('|');
        }
        QCOMPARE(rows(w.conn(), QStringLiteral("dayinlog"), kHistory), expected);
        TFDQuery q;
        q.setConnection(&w.conn());
        q.Open(QStringLiteral("select distinct logtime from dayinlog"));
        QCOMPARE(q.RecordCount(), 1);
        const QDateTime at = QDateTime::fromString(q.Fields(0).AsString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY2(at >= before && at <= after, qPrintable(q.Fields(0).AsString()));
        QVERIFY(shuju->FDQuery8->Active());
        QCOMPARE(shuju->FDQuery8->RecordCount(), 0);   // the list shown anew

        // An empty list adds no history row.
        QTest::mouseClick(maindy->btn9, Qt::LeftButton);
        QCOMPARE(count(w.conn(), QStringLiteral("dayinlog")), 3);
    }

    // A list laid out with the catalogue's defaults lacks the two
    // telephone columns: its rows move all the same, those two NULL in the
    // history. Without a template nothing happens.
    void clearMovesAListWithoutTelephones()
    {
        FillWindow w;
        QStringList columns = standardColumns();
        columns.removeAll(QStringLiteral("收件人电话"));
        columns.removeAll(QStringLiteral("寄件人电话"));
        makeList(w.conn(), 3, columns);
        fillList(3, columns, {"甲", "乙"});
        FillWindow::run(&Tmaindy::btn9Click);
        QCOMPARE(count(w.conn(), QStringLiteral("a3")), 2);
        FillWindow::selectTemplate(3);
        maindy->setActiveTab(maindy->ts1);
        QTest::mouseClick(maindy->btn9, Qt::LeftButton);
        QVERIFY(w.dialogs.shown.isEmpty());
        QCOMPARE(count(w.conn(), QStringLiteral("a3")), 0);
        QStringList expected;
        for (int r = 0; r < 2; ++r) {
            QStringList cells;
            for (const QString &c : standardColumns())
                cells << (c == QStringLiteral("收件人姓名") ? QStringList{"甲", "乙"}.at(r)
                          : c.endsWith(QStringLiteral("电话")) ? QStringLiteral("<null>")
                                                               : c + QString::number(r));
            expected << cells.join('|');
        }
        QCOMPARE(rows(w.conn(), QStringLiteral("dayinlog"), kHistory), expected);
    }

    // The copy and the delete land together or not at all.
    void clearIsOneChange()
    {
        FillWindow w;
        makeList(w.conn(), 3, standardColumns());
        fillList(3, standardColumns(), {"甲", "乙"});
        w.conn().ExecSQL(QStringLiteral("create trigger keep before delete on a3 "
                                        "begin select raise(abort, '不能删除'); end"));
        FillWindow::selectTemplate(3);
        FillWindow::run(&Tmaindy::btn9Click);
        QCOMPARE(w.errors().size(), 1);
        QCOMPARE(count(w.conn(), QStringLiteral("a3")), 2);
        QCOMPARE(count(w.conn(), QStringLiteral("dayinlog")), 0);
        QVERIFY(!w.conn().InTransaction());
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");   // the recipient names, table order
        QTest::newRow("empty skips rows without any of the four") << "" << QStringList{"甲", "O'乙", "", "丁", "5%"};
        QTest::newRow("recipient name") << "甲" << QStringList{"甲"};
        QTest::newRow("sender address") << "寄址丁" << QStringList{"丁"};
        QTest::newRow("quote") << "O'" << QStringList{"O'乙"};
        QTest::newRow("quote that would end the text") << "' or ''='" << QStringList{};
        QTest::newRow("percent is a wildcard") << "收%甲" << QStringList{"甲"};
        QTest::newRow("underscore is a wildcard") << "O_乙" << QStringList{"O'乙"};
    }

    // "查询" looks at the recipient and sender names and addresses.
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        FillWindow w;
        addHistory({"甲", 1, "公司", "", "", "", "收址甲"});
        addHistory({"O'乙", 1, "公司", "", "", "", "收址乙"});
        addHistory({QVariant(), 1, "公司", "", "", "", QVariant(), "寄丙"});
        addHistory({"丁", 1, "", "", "", "", QVariant(), QVariant(), "", "", "", "", "", "寄址丁"});
        addHistory({"5%", 1, "", "", "", "", "路", "", "", "", "", "", "", ""});
        addHistory({QVariant(), 1, "公司", "北京", "1", "2", QVariant(), QVariant(), 3, "公司", "上海", 4, 5});
        maindy->setActiveTab(maindy->ts2);
        maindy->edt2->setText(text);
        QTest::mouseClick(maindy->btn2, Qt::LeftButton);
        QVERIFY(w.dialogs.shown.isEmpty());
        const QStringList names = FillWindow::column(shuju->FDQuery9, 1);
        QCOMPARE(names, found);
        const TFDGridModel *m = maindy->ds2->model();
        QCOMPARE(m->columnCount(), 16);
        for (int c = 0; c < 16; ++c)
            QCOMPARE(m->columnWidth(c), 60);
        QCOMPARE(m->headerData(15, Qt::Horizontal).toString(), QStringLiteral("logtime"));
    }

    // "清除打印记录" asks first; "否" deletes nothing, "是" deletes the whole
    // history and the grid shows it empty.
    void clearHistory()
    {
        FillWindow w;
        addHistory({"甲"});
        addHistory({"乙"});
        maindy->setActiveTab(maindy->ts2);
        QTest::mouseClick(maindy->btn2, Qt::LeftButton);
        QCOMPARE(maindy->ds2->model()->rowCount(), 2);
        const QStringList question{QStringLiteral("确定要清除全部打印记录吗？")};

        w.dialogs.answerQuestion(DialogService::No);
        QTest::mouseClick(maindy->btn3, Qt::LeftButton);
        QCOMPARE(w.dialogs.texts(), question);
        QCOMPARE(w.dialogs.shown.at(0).kind, QStringLiteral("question"));
        QCOMPARE(count(w.conn(), QStringLiteral("dayinlog")), 2);
        QCOMPARE(maindy->ds2->model()->rowCount(), 2);

        w.dialogs.clear();
        w.dialogs.answerQuestion(DialogService::Yes);
        QTest::mouseClick(maindy->btn3, Qt::LeftButton);
        QCOMPARE(w.dialogs.texts(), question);
        QCOMPARE(count(w.conn(), QStringLiteral("dayinlog")), 0);
        QCOMPARE(maindy->ds2->model()->rowCount(), 0);
    }

    // "重打" puts the current history row into the list of the template
    // selected now; a column outside the fourteen stays empty.
    void reprint()
    {
        FillWindow w;
        makeList(w.conn(), 1, standardColumns());
        QStringList other = standardColumns();
        other.insert(2, QStringLiteral("保价"));
        makeList(w.conn(), 3, other);
        addHistory({"甲", 1, "公司", "", "", "", "收址甲"});
        addHistory({"O'Brien", "051000", "公'司", "北京", "13800000000", QVariant(), "50%_路'); --", "寄件人",
                    "100000", "寄公司", "上海", "13900000000", "021-1234", "寄址"});
        FillWindow::selectTemplate(1);
        edtSearch(QString());
        shuju->FDQuery9->setRecNo(1);
        FillWindow::selectTemplate(3);
        maindy->setActiveTab(maindy->ts2);
        FillWindow::doubleClickRow(maindy->DBGridEh2, 1);
        QVERIFY2(w.dialogs.shown.isEmpty(), qPrintable(w.dialogs.texts().join('\n')));
        QCOMPARE(rows(w.conn(), QStringLiteral("a3"), other),
                 QStringList{"O'Brien|051000|<null>|公'司|北京|13800000000||50%_路'); --|寄件人|100000|寄公司|上海|"
                             "13900000000|021-1234|寄址"});
        QCOMPARE(count(w.conn(), QStringLiteral("a1")), 0);
        QCOMPARE(count(w.conn(), QStringLiteral("dayinlog")), 2);
        // The button does the same.
        QTest::mouseClick(maindy->btn5, Qt::LeftButton);
        QCOMPARE(count(w.conn(), QStringLiteral("a3")), 2);
    }

    // Without a history row or a template, "重打" does nothing; a list that
    // lacks standard columns gets the ones it has, one with none of them an
    // empty row.
    void reprintWithoutRowOrColumns()
    {
        FillWindow w;
        makeList(w.conn(), 3, standardColumns());
        QStringList lacking = standardColumns();
        lacking.removeAll(QStringLiteral("寄件人电话"));
        lacking.removeAll(QStringLiteral("收件人电话"));
        makeList(w.conn(), 1, lacking);
        makeList(w.conn(), 2, {QStringLiteral("保价")});
        addHistory({"甲", "010020", "", "", "", "0312-1", "路", "乙", "", "", "", "", "0312-2", "寄路"});
        FillWindow::selectTemplate(3);
        FillWindow::run(&Tmaindy::zhongdaExecute);          // no search yet
        edtSearch(QStringLiteral("没有这个人"));
        FillWindow::run(&Tmaindy::zhongdaExecute);          // nothing found
        QVERIFY(w.dialogs.shown.isEmpty());
        QCOMPARE(count(w.conn(), QStringLiteral("a3")), 0);
        edtSearch(QString());
        FillWindow::selectTemplate(1);
        FillWindow::run(&Tmaindy::zhongdaExecute);
        QVERIFY(w.dialogs.shown.isEmpty());
        QCOMPARE(rows(w.conn(), QStringLiteral("a1"), lacking),
                 QStringList{QStringLiteral("甲|010020||||路|乙|||||寄路")});
        FillWindow::selectTemplate(2);
        FillWindow::run(&Tmaindy::zhongdaExecute);
        QVERIFY(w.dialogs.shown.isEmpty());
        QCOMPARE(rows(w.conn(), QStringLiteral("a2"), {QStringLiteral("保价")}), QStringList{QStringLiteral("<null>")});
    }

private:
    static void edtSearch(const QString &text)
    {
        maindy->edt2->setText(text);
        FillWindow::run(&Tmaindy::btn2Click);
    }
};

QTEST_MAIN(TestHistory)
#include "test_history.moc"
