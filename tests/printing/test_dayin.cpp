#include "support/PdfWords.h"
#include "support/TreeClick.h"
#include "MainFixture.h"

#include "designer/Tsheji.h"
#include "platform/report/TRMBandMasterData.h"
#include "platform/report/TRMDesignerForm.h"
#include "platform/report/TRMMemoView.h"
#include "platform/report/TRMPictureView.h"
#include "platform/report/TRMPreparation.h"
#include "platform/report/TRMPreparedReport.h"
#include "platform/report/TRMPreviewForm.h"
#include "platform/report/TRMReport.h"
#include "platform/report/TRMReportPage.h"
#include "platform/ui/TTreeView.h"

#include <QPlainTextEdit>
#include <QPrinter>
#include <QTableView>
#include <QProcess>
#include <QRegularExpression>

namespace {

const double kMmPerPx = 25.4 / 96.0;

using Word = PdfWord;

TRMReport &report()
{
    return *shuju->RMReport1;
}

// The preview's pages once every one is there.
std::shared_ptr<const TRMPreparedReport> previewPages()
{
    TRMPreviewForm *preview = report().PreviewForm();
    if (!preview)
        return nullptr;
    if (report().Preparation())
        report().Preparation()->finish();
    return preview->report();
}

// A template with a picture, two elements and a list of 'rows' rows; its
// list shown in the main window.
struct PrintRun : MainRun {
    int kid = -1;

    explicit PrintRun(int rows = 3, const QString &name = QStringLiteral("申通快递"))
    {
        kid = addList(name, rows);
        QVERIFY_THROWS_NO_EXCEPTION(refillTree());
        select(kid);
        clickTab(maindy->ts1);
    }

    int addList(const QString &name, int rows)
    {
        const int id = addTemplate(name);
        addPicture(id, 210, 120, jpeg(800, 457, QColor(250, 240, 220)));
        placeElements(id, {1, 7});
        for (int r = 0; r < rows; ++r)
            exec(QStringLiteral("insert into a%1 ([收件人姓名],[收件人地址]) values(:1,:2)").arg(id),
                 {QStringLiteral("%1张伟%2").arg(name.left(1)).arg(r + 1),
                  QStringLiteral("海淀区中关村大街%1号").arg(r + 1)});
        return id;
    }
};

bool selectInDesigner(int kid)
{
    for (QTreeWidgetItemIterator it(sheji->TreeView1); *it; ++it)
        if (TTreeUtils::nodeData(*it) && TTreeUtils::nodeData(*it)->Index == kid) {
            sheji->TreeView1->setCurrentItem(*it);
            return true;
        }
    return false;
}

QTreeWidgetItem *designerNode(int kid)
{
    for (QTreeWidgetItemIterator it(sheji->TreeView1); *it; ++it)
        if (TTreeUtils::nodeData(*it) && TTreeUtils::nodeData(*it)->Index == kid)
            return *it;
    return nullptr;
}

// A double click on a row of the main window's list grid, as the user
// gives it.
void doubleClickListRow(int row)
{
    QTableView *grid = maindy->dbgrdh1;
    const QModelIndex cell = maindy->ds1->model()->index(row, 1);
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// The recipient names of a list, in its order.
QStringList names(int kid)
{
    TFDQuery q;
    q.setConnection(login->FDConnection1);
    q.Open(QStringLiteral("select [收件人姓名] from a%1 order by Id").arg(kid));
    QStringList out;
    for (; !q.Eof(); q.Next())
        out << q.Fields(0).AsString();
    return out;
}

void showDesigner()
{
    sheji->show();
    QElapsedTimer t;
    t.start();
    while ((TTreeFill::running() > 0 || TTreeFill::isFilling(sheji->TreeView1)) && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

// The print of the waybills and the designer's preview.
class TestDayin : public QObject
{
    Q_OBJECT

private slots:
    void printShowsOneWaybillPerListRowAtItsBoxes()
    {
        PrintRun run;
        maindy->FontDialog1.Font = QFont(QStringLiteral("WenQuanYi Micro Hei"), 11);
        maindy->FontDialog1.Color = TFontDialog::fromQColor(QColor(0, 0, 160));
        run.dialogs.clear();
        maindy->btndayin->click();
        QVERIFY(run.dialogs.shown.isEmpty());

        // The report: the page, the band, the picture at the corner, the boxes.
        const TRMReportPage *page = report().Pages.Pages(0);
        QCOMPARE(report().Pages.Count(), 1);
        QCOMPARE(QSize(page->PaperWidth(), page->PaperHeight()), QSize(2100, 1200));
        auto *pic = dynamic_cast<const TRMPictureView *>(page->Objects(1));
        QVERIFY(pic && !pic->Printable);
        QCOMPARE(QPointF(pic->spLeft(), pic->spTop()), QPointF(0, 0));
        QCOMPARE(pic->Picture, maindy->Image1->picture());
        auto *name = dynamic_cast<const TRMMemoView *>(page->Objects(2));
        QVERIFY(name);
        QCOMPARE(name->Font, maindy->FontDialog1.Font);
        QCOMPARE(name->FontColor, QColor(0, 0, 160));
        QVERIFY(name->WordWrap);

        // The preview: a waybill per row, each value alone.
        auto pages = previewPages();
        QVERIFY(pages);
        QCOMPARE(pages->PageCount(), 3);
        for (int r = 0; r < 3; ++r)
            QCOMPARE(pages->texts(r), QStringList({QStringLiteral("申张伟%1").arg(r + 1),
                                                   QStringLiteral("海淀区中关村大街%1号").arg(r + 1)}));
        QVERIFY(pages->missingFields.isEmpty());

        // Printed through the print dialog into a file: every value at its
        // box's millimetre.
        const QString file = run.dir.file(QStringLiteral("printed.pdf"));
        run.dialogs.answerPrint([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        });
        report().PreviewForm()->printClick();
        // Output to a file proposed a PDF named after the template.
        QCOMPARE(run.dialogs.shown.last().proposed, run.dir.file(QStringLiteral("申通快递.pdf")));
        const QList<Word> words = pdfWords(file);
        QStringList names;
        for (const Word &w : words)
            if (w.text.contains(QStringLiteral("张伟"))) {
                names << w.text;
                // The first element's box: left 20, top 10 (placeElements).
                QVERIFY2(qAbs(w.mm.left() - 20 * kMmPerPx) <= kBoxTolerance, qPrintable(QString::number(w.mm.left())));
                QVERIFY2(qAbs(w.mm.top() - 10 * kMmPerPx) <= kBoxTolerance, qPrintable(QString::number(w.mm.top())));
            }
        QCOMPARE(names, QStringList({QStringLiteral("申张伟1"), QStringLiteral("申张伟2"),
                                     QStringLiteral("申张伟3")}));

        // A second print builds the same report again.
        maindy->btndayin->click();
        QVERIFY(*previewPages() == *pages);

        // After a search only the rows found print.
        maindy->edt1->setText(QStringLiteral("大街2"));
        maindy->btn1->click();
        maindy->btndayin->click();
        QCOMPARE(previewPages()->PageCount(), 1);
        QCOMPARE(previewPages()->texts(0).first(), QStringLiteral("申张伟2"));
    }

    // The user's real clicks on the tree, the first after the login and
    // then another: each shows the clicked template, and the print carries
    // that template's rows on its paper size, without the picture.
    void clickedTemplateIsShownAndPrinted()
    {
        MainRun run;
        const int a = run.addTemplate(QStringLiteral("申通快递"));
        run.addPicture(a, 210, 120, MainRun::jpeg(800, 457, QColor(250, 240, 220)));
        run.placeElements(a, {1, 7});
        run.exec(QStringLiteral("insert into a%1 ([收件人姓名],[收件人地址]) values('申张伟','申地址')").arg(a));
        const int b = run.addTemplate(QStringLiteral("顺丰快递"));
        run.addPicture(b, 150, 100, MainRun::jpeg(600, 400, QColor(220, 240, 250)));
        run.placeElements(b, {1});
        for (const QString name : {QStringLiteral("顺李娜"), QStringLiteral("顺王芳")})
            run.exec(QStringLiteral("insert into a%1 ([收件人姓名]) values(:1)").arg(b), {name});
        run.refillTree();
        run.dialogs.clear();

        auto boxTexts = [] {
            QStringList out;
            for (QPlainTextEdit *box : maindy->memo1m)
                out << box->toPlainText();
            return out;
        };
        QVERIFY(run.select(a));
        QCOMPARE(maindy->TreeUtil->getSelNodeIndex(), a);
        QCOMPARE(maindy->Edit15->text() + QLatin1Char('x') + maindy->Edit16->text(), QStringLiteral("210x120"));
        QCOMPARE(boxTexts(), (QStringList{"收件人姓名", "收件人地址"}));
        QVERIFY(run.select(b));
        QCOMPARE(maindy->Edit15->text() + QLatin1Char('x') + maindy->Edit16->text(), QStringLiteral("150x100"));
        QCOMPARE(maindy->Panel2->size(), QSize(567, 378));
        QCOMPARE(boxTexts(), QStringList{"收件人姓名"});

        run.clickTab(maindy->ts1);
        maindy->btndayin->click();
        QVERIFY(run.dialogs.messages().isEmpty());
        const QString file = run.dir.file(QStringLiteral("clicked.pdf"));
        run.dialogs.answerPrint([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        });
        QVERIFY(previewPages());
        report().PreviewForm()->printClick();
        QStringList words;
        for (const Word &w : pdfWords(file))
            words << QString::number(w.page) + QLatin1Char(':') + w.text;
        QCOMPARE(words, (QStringList{"0:顺李娜", "1:顺王芳"}));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {file});
        QVERIFY(info.waitForFinished(30000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(out);
        QVERIFY2(size.hasMatch(), qPrintable(out));
        QVERIFY(qAbs(size.captured(1).toDouble() * 25.4 / 72 - 150) < 0.5);
        QVERIFY(qAbs(size.captured(2).toDouble() * 25.4 / 72 - 100) < 0.5);
        QProcess images;
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
        QVERIFY(images.waitForFinished(30000));
        // The header lines only: the picture of the form is not printed.
        QCOMPARE(QString::fromUtf8(images.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).size(), 2);
    }

    // The designer deletes the template the main window shows: its list
    // commands name the cause instead of failing on the missing table.
    void deletedTemplateIsNamed()
    {
        PrintRun run;
        QCOMPARE(maindy->dbgrdh1->model()->rowCount(), 3);
        showDesigner();
        QVERIFY(selectInDesigner(run.kid));
        run.dialogs.answerQuestion(DialogService::Yes);
        sheji->acDelete->trigger();
        QCOMPARE(run.scalar(QStringLiteral("select count(*) from kuaidname where Id=%1").arg(run.kid)).toInt(), 0);
        QCOMPARE(maindy->TreeUtil->getSelNodeIndex(), run.kid);   // the main tree still shows it

        const QStringList gone{QStringLiteral("所选模板已被删除，请重新选择模板")};
        for (QAction *command : {maindy->baocundizhi, maindy->xiugai, maindy->N10, maindy->dayin}) {
            run.dialogs.clear();
            command->trigger();
            QCOMPARE(run.dialogs.texts(), gone);
        }
        QVERIFY(!report().PreviewForm());
    }

    void refusedBeforeTheReportIsTouched_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("message");
        QTest::newRow("decimal") << "210.5" << "120" << "'210.5' is not a valid integer value";
        QTest::newRow("empty") << "210" << "" << "'' is not a valid integer value";
        QTest::newRow("zero") << "0" << "120" << "宽和高须在 1 到 2000 毫米之间";
        QTest::newRow("negative") << "210" << "-120" << "宽和高须在 1 到 2000 毫米之间";
        QTest::newRow("too wide") << "2001" << "120" << "宽和高须在 1 到 2000 毫米之间";
    }

    void refusedBeforeTheReportIsTouched()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, message);
        PrintRun run;
        maindy->btndayin->click();
        const TRMReportPage *before = report().Pages.Pages(0);
        report().PreviewForm()->close();
        QTRY_VERIFY(!report().PreviewForm());
        run.dialogs.clear();

        maindy->Edit15->setText(width);
        maindy->Edit16->setText(height);
        maindy->btndayin->click();
        QCOMPARE(run.dialogs.messages().size(), 1);
        QVERIFY2(run.dialogs.messages().first().contains(message), qPrintable(run.dialogs.messages().first()));
        QCOMPARE(report().Pages.Pages(0), before);
        QCOMPARE(before->PaperWidth(), 2100);
        QVERIFY(!report().PreviewForm());
    }

    void nothingWithoutTemplateOrPicture()
    {
        PrintRun run;
        const int bare = run.addTemplate(QStringLiteral("无图快递"));
        run.refillTree();
        // No template selected: nothing at all.
        run.select(-1);
        run.dialogs.clear();
        maindy->btndayin->click();
        QVERIFY(run.dialogs.shown.isEmpty());
        QCOMPARE(report().Pages.Count(), 0);
        QVERIFY(!report().PreviewForm());
        // No picture on show: the message and nothing else.
        run.select(bare);
        maindy->Image1->setPicture(QImage());
        run.dialogs.clear();
        maindy->btndayin->click();
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("请选择快递模板")});
        QCOMPARE(report().Pages.Count(), 0);
        QVERIFY(!report().PreviewForm());
    }

    // The designer's preview of the template the main window shows leaves
    // the grid on that template's list, so 修改 and 删除 act on it; after a
    // preview of another template the grid shows that one's rows, and both
    // are refused.
    void listCheckAfterTheDesignPreview()
    {
        PrintRun run(3, QStringLiteral("申通快递"));
        const int other = run.addList(QStringLiteral("顺丰快递"), 2);
        showDesigner();
        QVERIFY(clickTreeNode(sheji->TreeView1, designerNode(run.kid)));
        QTest::mouseClick(sheji->btn6, Qt::LeftButton);
        QVERIFY(report().DesignerForm());
        report().DesignerForm()->close();
        QCOMPARE(maindy->dbgrdh1->model()->rowCount(), 3);

        run.dialogs.clear();
        doubleClickListRow(1);
        QCOMPARE(run.dialogs.messages(), QStringList());
        QVERIFY(maindy->xiudizhi);
        QCOMPARE(maindy->edit1m[0]->text(), QStringLiteral("申张伟2"));
        maindy->edit1m[0]->setText(QStringLiteral("改过"));
        QTest::mouseClick(maindy->btn4, Qt::LeftButton);
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("保存成功 ")});
        QTest::mouseClick(sheji->btn6, Qt::LeftButton);
        report().DesignerForm()->close();
        maindy->dbgrdh1->setCurrentIndex(maindy->ds1->model()->index(0, 1));
        run.dialogs.clear();
        maindy->N10->trigger();
        QCOMPARE(run.dialogs.messages(), QStringList());
        QCOMPARE(maindy->dbgrdh1->model()->rowCount(), 2);
        QCOMPARE(names(run.kid), (QStringList{"改过", "申张伟3"}));

        // Another template's preview: its rows in the grid, and the main
        // window's commands refused.
        QVERIFY(clickTreeNode(sheji->TreeView1, designerNode(other)));
        QTest::mouseClick(sheji->btn6, Qt::LeftButton);
        report().DesignerForm()->close();
        QCOMPARE(maindy->dbgrdh1->model()->rowCount(), 2);
        QCOMPARE(shuju->FDQuery8->value(0, 1).toString(), QStringLiteral("顺张伟1"));
        run.dialogs.clear();
        doubleClickListRow(0);
        maindy->N10->trigger();
        const QString refused = QStringLiteral("表格显示的不是所选模板的打印列表，请刷新列表");
        QCOMPARE(run.dialogs.messages(), (QStringList{refused, refused}));
        QVERIFY(!maindy->xiudizhi);
        QCOMPARE(names(other), (QStringList{"顺张伟1", "顺张伟2"}));
        QCOMPARE(names(run.kid), (QStringList{"改过", "申张伟3"}));
    }

    void designPreviewRepointsTheSharedList()
    {
        PrintRun run(3, QStringLiteral("申通快递"));
        const int other = run.addList(QStringLiteral("顺丰快递"), 2);
        const int noList = run.addTemplate(QStringLiteral("新模板"));
        run.addPicture(noList, 100, 80, MainRun::jpeg(400, 300));
        showDesigner();
        QCOMPARE(maindy->dbgrdh1->model()->rowCount(), 3);

        // The designer's preview of another template: its list in the main
        // window's grid, its report in the report designer.
        QVERIFY(selectInDesigner(other));
        QVERIFY(sheji->Image1->hasPicture());
        run.dialogs.clear();
        sheji->btn6->click();
        QVERIFY(run.dialogs.shown.isEmpty());
        QVERIFY(shuju->FDQuery8->SQL.Text().contains(QStringLiteral("[a%1]").arg(other)));
        QCOMPARE(maindy->dbgrdh1->model()->rowCount(), 2);
        QVERIFY(report().DesignerForm());
        QCOMPARE(report().Title, QStringLiteral("顺丰快递"));
        const TRMReportPage *page = report().Pages.Pages(0);
        auto *pic = dynamic_cast<const TRMPictureView *>(page->Objects(1));
        QCOMPARE(QPointF(pic->spLeft(), pic->spTop()), QPointF(20, 10));
        auto *name = dynamic_cast<const TRMMemoView *>(page->Objects(2));
        QVERIFY(name->BottomFrame && name->Font.bold() && !name->WordWrap);
        QCOMPARE(name->FontColor, QColor(18, 24, 152));

        // The main window's print prints its own template's list, shown
        // anew, never the other template's rows through its boxes.
        run.dialogs.clear();
        maindy->btndayin->click();
        QVERIFY(run.dialogs.shown.isEmpty());
        QCOMPARE(maindy->dbgrdh1->model()->rowCount(), 3);
        QCOMPARE(previewPages()->PageCount(), 3);
        QCOMPARE(previewPages()->texts(1), (QStringList{"申张伟2", "海淀区中关村大街2号"}));
        QVERIFY(previewPages()->missingFields.isEmpty());
        report().PreviewForm()->close();
        QTRY_VERIFY(!report().PreviewForm());
        QVERIFY(selectInDesigner(other));
        sheji->btn6->click();
        QCOMPARE(maindy->dbgrdh1->model()->rowCount(), 2);
        page = report().Pages.Pages(0);

        // What the report holds now, told by its content: the print may
        // have freed the page the preview built, so a new page can come at
        // the same address.
        const auto held = [] {
            const TRMReportPage *p = report().Pages.Pages(0);
            QStringList s{QStringLiteral("%1x%2").arg(p->PaperWidth()).arg(p->PaperHeight())};
            for (int i = 0; i < p->Count(); ++i)
                if (auto *m = dynamic_cast<const TRMMemoView *>(p->Objects(i)))
                    s << m->DataField() + (m->WordWrap ? QStringLiteral(" wrap") : QString())
                             + (m->BottomFrame ? QStringLiteral(" line") : QString());
            return s;
        };
        const QStringList printed = held();
        QVERIFY(printed.size() > 1);

        // A size box that is no whole number: the list is repointed first.
        QVERIFY(selectInDesigner(run.kid));
        sheji->Edit15->setText(QStringLiteral("210.5"));
        run.dialogs.clear();
        sheji->btn6->click();
        QCOMPARE(run.dialogs.messages().size(), 1);
        QVERIFY(run.dialogs.messages().first().contains(QStringLiteral("is not a valid integer value")));
        QCOMPARE(maindy->dbgrdh1->model()->rowCount(), 3);
        QCOMPARE(held(), printed);

        // A template without a list yet: the database error, an empty grid.
        QVERIFY(selectInDesigner(noList));
        run.dialogs.clear();
        sheji->btn6->click();
        QCOMPARE(run.dialogs.shown.size(), 1);
        QCOMPARE(run.dialogs.shown.first().kind, QStringLiteral("error"));
        QVERIFY(!shuju->FDQuery8->Active());
        QCOMPARE(maindy->dbgrdh1->model()->rowCount(), 0);
        QCOMPARE(held(), printed);
    }
};

QTEST_MAIN(TestDayin)
#include "test_dayin.moc"
