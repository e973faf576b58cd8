#include "platform/ui/ChineseUi.h"
#include "platform/ui/DialogService.h"
#include "support/TempWorkDir.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Runs 'look' on the modal dialog that the real dialog service opens next,
// then closes it with Escape unless 'look' closed it.
void onNextDialog(std::function<void(QWidget *)> look)
{
    QTimer::singleShot(0, [look] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        look(dialog);
        if (dialog->isVisible())
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
}

QString buttonText(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    return box && box->button(which) ? box->button(which)->text() : QString();
}

} // namespace

// Qt's own texts in Chinese and the interface font, as the program sets them
// up at start; the dialogs are the real ones of the dialog service.
class TestChineseUi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(ChineseUi::install());
    }

    void interfaceFontIsTwelvePixelWenQuanYi()
    {
        QLabel label(QStringLiteral("快递单宽高："));
        QCOMPARE(label.font().pixelSize(), ChineseUi::kFontPixels);
        QCOMPARE(QFontInfo(label.font()).family(), QStringLiteral("WenQuanYi Micro Hei"));
        // Twelve pixels whatever the screen's resolution: a CJK glyph is 12 wide.
        QCOMPARE(label.fontMetrics().horizontalAdvance(QStringLiteral("宽")), 12);
    }

    void standardButtonsSpeakChinese()
    {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                             | QDialogButtonBox::No);
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QVERIFY(box.button(QDialogButtonBox::Yes)->text().startsWith(QStringLiteral("是")));
        QVERIFY(box.button(QDialogButtonBox::No)->text().startsWith(QStringLiteral("否")));
    }

    void messageBoxesShowTitleAndTextWhole()
    {
        QApplication::setApplicationDisplayName(QStringLiteral("Zelqon快递打印"));
        const QString title = QStringLiteral("Zelqon快递打印");
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int titleWidth = QFontMetrics(bold).horizontalAdvance(title);
        int width = 0;
        QString ok;
        onNextDialog([&](QWidget *dialog) {
            width = dialog->width();
            ok = buttonText(dialog, QDialogButtonBox::Ok);
        });
        DialogService::instance().showMessage(QStringLiteral("已保存"));
        QCOMPARE(ok, QStringLiteral("确定"));
        // The title with room for the title bar's icon and buttons.
        QVERIFY2(width >= titleWidth + 100, qPrintable(QString::number(width)));

        // A caption of its own: the title bar shows it with the program's name.
        QString yes;
        onNextDialog([&](QWidget *dialog) {
            width = dialog->width();
            yes = buttonText(dialog, QDialogButtonBox::Yes);
        });
        QCOMPARE(DialogService::instance().question(QStringLiteral("确定删除？"), QStringLiteral("提示")),
                 DialogService::No);
        QVERIFY(yes.startsWith(QStringLiteral("是")));
        const int shownWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("提示 \u2014 ") + title);
        QVERIFY2(width >= shownWidth + 100, qPrintable(QString::number(width)));
    }

    void fileDialogsSpeakChinese()
    {
        QString title;
        onNextDialog([&](QWidget *dialog) { title = dialog->windowTitle(); });
        DialogService::instance().openFileName(QStringLiteral("图片(*.jpg)|*.jpg"));
        QCOMPARE(title, QStringLiteral("打开"));

        // A save dialog opens on the file it proposes.
        TempWorkDir dir;
        const QString proposed = dir.file(QStringLiteral("顺丰标准.pdf"));
        QString name;
        onNextDialog([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            title = files->windowTitle();
            name = files->selectedFiles().value(0);
        });
        DialogService::instance().saveFileName(QStringLiteral("PDF 文件(*.pdf)|*.pdf"), QString(),
                                               QStringLiteral("pdf"), proposed);
        QCOMPARE(title, QStringLiteral("另存为"));
        QCOMPARE(name, proposed);

        // The type column describes files in Chinese.
        QCOMPARE(QMimeDatabase().mimeTypeForName(QStringLiteral("image/jpeg")).comment(),
                 QStringLiteral("JPEG 图像"));
    }

    // Escape in the font lists closes the whole font dialog, not only the
    // lists inside it.
    void fontDialogClosesOnEscape()
    {
        QFont font(QStringLiteral("WenQuanYi Micro Hei"), 11);
        QColor color(Qt::black);
        bool closed = false;
        onNextDialog([&](QWidget *dialog) {
            auto *fonts = dialog->findChild<QFontDialog *>();
            QVERIFY(fonts);
            QTest::keyClick(fonts, Qt::Key_Escape);
            closed = !dialog->isVisible();
        });
        QVERIFY(!DialogService::instance().chooseFont(font, color));
        QVERIFY(closed);
        QCOMPARE(font.pointSize(), 11);
    }

    // Output to a file proposes the file asked for, in place of Qt's
    // "print.pdf" in the home folder, and a name typed without an extension
    // gets ".pdf" before the dialog checks whether the file exists.
    void printDialogProposesThePdfAndItsExtension()
    {
        TempWorkDir dir;
        const QString proposed = dir.file(QStringLiteral("顺丰标准.pdf"));
        QPrinter printer;
        QString shown, typed, title;
        onNextDialog([&](QWidget *dialog) {
            title = dialog->windowTitle();
            auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            QVERIFY(file);
            shown = file->text();
            file->setText(dir.file(QStringLiteral("今天")));
            emit file->editingFinished();
            typed = file->text();
        });
        QVERIFY(!DialogService::instance().printDialog(printer, 3, proposed));
        QCOMPARE(title, QStringLiteral("打印"));
        QCOMPARE(shown, proposed);
        QCOMPARE(typed, dir.file(QStringLiteral("今天.pdf")));
    }

    // The page setup opens on the printer's paper, a size of its own or a
    // standard one, in its orientation; confirmed unchanged, it keeps it.
    void pageSetupOpensOnThePrintersPaper_data()
    {
        QTest::addColumn<QPageSize>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("shown");
        const QPageSize form(QSizeF(210, 120), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        QTest::newRow("form") << form << false << QStringLiteral("自定义 (210mm x 120mm)");
        QTest::newRow("form, landscape") << form << true << QStringLiteral("自定义 (210mm x 120mm)");
        QTest::newRow("A4") << QPageSize(QPageSize::A4) << false << QPageSize(QPageSize::A4).name();
    }

    void pageSetupOpensOnThePrintersPaper()
    {
        QFETCH(QPageSize, paper);
        QFETCH(bool, landscape);
        QFETCH(QString, shown);
        QPrinter printer;
        const QPageLayout given(paper, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        printer.setPageLayout(given);
        QString text;
        QSizeF boxes;
        bool landscapeShown = !landscape;
        onNextDialog([&](QWidget *dialog) {
            auto *papers = dialog->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
            QVERIFY(papers);
            text = papers->currentText();
            boxes = QSizeF(dialog->findChild<QDoubleSpinBox *>(QStringLiteral("pageWidth"))->value(),
                           dialog->findChild<QDoubleSpinBox *>(QStringLiteral("pageHeight"))->value());
            landscapeShown = dialog->findChild<QRadioButton *>(QStringLiteral("landscape"))->isChecked();
            QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        QVERIFY(DialogService::instance().pageSetup(printer));
        QCOMPARE(text, shown);
        QCOMPARE(boxes, given.fullRect(QPageLayout::Millimeter).size());
        QCOMPARE(landscapeShown, landscape);
        QCOMPARE(printer.pageLayout().pageSize(), paper);
        QCOMPARE(printer.pageLayout().orientation(), given.orientation());
    }
};

QTEST_MAIN(TestChineseUi)
#include "test_chineseui.moc"
