#include "FillWindow.h"

#include "designer/Tsheji.h"
#include "platform/report/TRMPreparation.h"
#include "platform/report/TRMPreviewForm.h"
#include "platform/report/TRMReport.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TTreeView.h"
#include "support/FormPicture.h"
#include "support/PdfWords.h"
#include "support/TreeFillWait.h"
#include "support/NumberLikeTexts.h"

#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>

using namespace AddressFixture;

// A value that looks like a number, carried along the whole road of a
// waybill: from the address book into the list by the recipient, sender
// and batch fills, through the entry panel, onto the printed page, into
// the history and back by "重打". Every step keeps its characters.
class TestTextRoundTrip : public QObject
{
    Q_OBJECT

    // The list's fourteen standard columns, row by row.
    static QStringList listRows() { return rows(FillWindow::conn(), QStringLiteral("a3"), standardColumns()); }

private slots:
    void roadKeepsTheCharacters_data()
    {
        addNumberLikeRows("v");
    }

    void roadKeepsTheCharacters()
    {
        QFETCH(QString, v);
        FillWindow w;
        // Template 3 laid out in the designer with all fourteen elements.
        sheji->show();
        QVERIFY(waitTreeFilled(sheji->TreeView1));
        for (QTreeWidgetItemIterator it(sheji->TreeView1); *it; ++it)
            if (TTreeUtils::nodeData(*it) && TTreeUtils::nodeData(*it)->Index == 3)
                sheji->TreeView1->setCurrentItem(*it);
        sheji->rzpgcntrl1->setCurrentWidget(sheji->TabSheet2);
        for (TCheckBox *tick : sheji->checkm)
            tick->setChecked(true);
        sheji->btn3->click();
        QCOMPARE(w.dialogs.messages(), QStringList{QStringLiteral("提交成功！")});
        sheji->hide();
        w.conn().ExecSQL(QStringLiteral("insert into kuaidpic (KID,pWidth,PHeight,pic) values(3,210,120,:1)"),
                         {FormPicture::jpeg(FormPicture::draw(794, 454))});
        const qlonglong r = addContact(w.conn(), 0, QStringLiteral("收件客户"));
        addAddress(w.conn(), r, {QStringLiteral("收"), v, v, v, v, v, QStringLiteral("收址"), v});
        const qlonglong s = addContact(w.conn(), 1, QStringLiteral("寄件客户"));
        addAddress(w.conn(), s, {QStringLiteral("寄"), v, v, v, v, v, QStringLiteral("寄址"), v});
        w.dialogs.clear();

        // The recipient, then the sender, by double clicks; one more
        // recipient by the batch tab.
        FillWindow::selectTemplate(3);
        FillWindow::clickTab(maindy->TabSheet2);
        FillWindow::clickName(maindy->CheckListBox1, QStringLiteral("收件客户"));
        FillWindow::doubleClickRow(maindy->DBGrid1, 0);
        FillWindow::clickName(maindy->CheckListBox2, QStringLiteral("寄件客户"));
        FillWindow::doubleClickRow(maindy->DBGrid2, 0);
        FillWindow::clickTab(maindy->TabSheet4);
        QTableView *batch = maindy->DBGridEh1;
        QTest::mouseClick(batch->viewport(), Qt::LeftButton, {}, batch->visualRect(batch->model()->index(0, 2)).center());
        maindy->xuanzhong->trigger();
        const QString full = QStringList{"收", v, v, v, v, v, "收址", "寄", v, v, v, v, v, "寄址"}.join('|');
        const QString recipientOnly =
            QStringList{"收", v, v, v, v, v, "收址", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>"}
                .join('|');
        QCOMPARE(listRows(), (QStringList{full, recipientOnly}));

        // The entry panel shows the row as stored and writes it back so.
        QCOMPARE(maindy->PageControl1->currentWidget(), maindy->ts1);
        FillWindow::doubleClickRow(maindy->dbgrdh1, 0);
        QVERIFY(maindy->xiudizhi);
        QCOMPARE(maindy->edit1m.at(1)->text(), v);     // 收件人邮编
        QCOMPARE(maindy->edit1m.at(12)->text(), v);    // 寄件人电话
        maindy->btn4->click();
        QCOMPARE(listRows(), (QStringList{full, recipientOnly}));

        // Printed: the value as typed on every waybill.
        w.dialogs.clear();
        maindy->btndayin->click();
        QVERIFY(w.dialogs.messages().isEmpty());
        TRMReport &report = *shuju->RMReport1;
        QVERIFY(report.PreviewForm());
        if (report.Preparation())
            report.Preparation()->finish();
        const QString pdf = w.dir.file(QStringLiteral("waybills.pdf"));
        w.dialogs.answerPrint([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        report.PreviewForm()->printClick();
        QList<int> perPage{0, 0};
        for (const PdfWord &word : pdfWords(pdf))
            if (word.text == v && word.page < 2)
                ++perPage[word.page];
        QCOMPARE(perPage, (QList<int>{10, 5}));
        report.PreviewForm()->close();

        // "清空" into the history, "重打" back into the list.
        maindy->btn9->click();
        QCOMPARE(count(w.conn(), QStringLiteral("a3")), 0);
        QCOMPARE(rows(w.conn(), QStringLiteral("dayinlog"),
                      {"shname", "youbian", "gongsi", "diqu", "phone", "TEL", "address", "shname1", "youbian1",
                       "gongsi1", "diqu1", "phone1", "TEL1", "address1"}),
                 (QStringList{full, recipientOnly}));
        FillWindow::clickTab(maindy->ts2);
        maindy->edt2->clear();
        maindy->btn2->click();
        FillWindow::doubleClickRow(maindy->DBGridEh2, 0);
        QCOMPARE(listRows(), QStringList{full});
    }
};

QTEST_MAIN(TestTextRoundTrip)
#include "test_textroundtrip.moc"
