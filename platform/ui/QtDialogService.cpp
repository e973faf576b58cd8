#include "platform/ui/QtDialogService.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

static QWidget *owner()
{
    return QApplication::activeWindow();
}

// Room on a title bar beside the title: the window's icon and its buttons.
static const int kTitleBarRoom = 120;

// The title as the title bar shows it: Qt adds the application's display
// name to a window's own title.
static QString shownTitle(const QString &title)
{
    const QString app = QApplication::applicationDisplayName();
    if (app.isEmpty() || title.endsWith(app))
        return title.isEmpty() ? app : title;
    return title.isEmpty() ? app : title + QStringLiteral(" \u2014 ") + app;
}

// A message box is as wide as its text needs, and a window manager cuts a
// title wider than the window: the box is made wide enough for its title too,
// measured in the bold type title bars use.
static void fitTitle(QMessageBox &box)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int need = QFontMetrics(bold).horizontalAdvance(shownTitle(box.windowTitle())) + kTitleBarRoom;
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
}

void QtDialogService::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, owner());
    fitTitle(box);
    box.exec();
}

void QtDialogService::showError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, owner());
    fitTitle(box);
    box.exec();
}

static QMessageBox::Icon qtIcon(DialogService::Icon icon)
{
    switch (icon) {
    case DialogService::Information: return QMessageBox::Information;
    case DialogService::Warning: return QMessageBox::Warning;
    case DialogService::Critical: return QMessageBox::Critical;
    case DialogService::Question: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

void QtDialogService::messageBox(const QString &text, const QString &caption, Icon icon)
{
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::Ok, owner());
    fitTitle(box);
    box.exec();
}

DialogService::Answer QtDialogService::question(const QString &text, const QString &caption, Icon icon)
{
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, owner());
    fitTitle(box);
    // The answers in the interface's language, as the platform words them.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    return box.exec() == QMessageBox::Yes ? Yes : No;
}

QString QtDialogService::openFileName(const QString &filter, const QString &title)
{
    QFileDialog dialog(owner(), title, QString(), qtFilter(filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString QtDialogService::saveFileName(const QString &filter, const QString &title, const QString &defaultExt,
                                      const QString &proposed)
{
    const QFileInfo file(proposed);
    QFileDialog dialog(owner(), title, proposed.isEmpty() ? QString() : file.absolutePath(), qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setDefaultSuffix(defaultExt);
    // The name after the filter: Qt gives a name the filter's extension when
    // the filter is chosen, and ours are patterns of any case.
    if (!proposed.isEmpty() && !file.fileName().isEmpty())
        dialog.selectFile(file.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return withDefaultExt(dialog.selectedFiles().constFirst(), defaultExt);
}

// The font dialog with a colour button beside OK and Cancel.
bool QtDialogService::chooseFont(QFont &font, QColor &color)
{
    QDialog dialog(owner());
    dialog.setWindowTitle(QStringLiteral("字体"));
    auto *fonts = new QFontDialog(font, &dialog);
    fonts->setOptions(QFontDialog::NoButtons);
    fonts->setWindowFlags(Qt::Widget);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton *colorButton = buttons->addButton(QStringLiteral("颜色..."), QDialogButtonBox::ActionRole);
    QColor chosen = color;
    QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
        const QColor c = QColorDialog::getColor(chosen, &dialog);
        if (c.isValid())
            chosen = c;
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Escape reaches the font dialog inside first: it would close itself and
    // leave the frame empty, so it closes the frame.
    QObject::connect(fonts, &QDialog::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    font = fonts->currentFont();
    color = chosen;
    return true;
}

bool QtDialogService::printDialog(QPrinter &printer, int pageCount, const QString &pdfFile)
{
    QPrintDialog dialog(&printer, owner());
    dialog.setMinMax(1, qMax(1, pageCount));
    dialog.setFromTo(1, qMax(1, pageCount));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The output file's box: it proposes our file in place of Qt's
    // "print.pdf" in the home folder, and a name typed without an extension
    // gets ".pdf" as soon as the box is left, so that the question whether
    // to write over a file asks about the file that will be written.
    if (auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename"))) {
        QObject::connect(file, &QLineEdit::editingFinished, file, [file] {
            const QString named = withDefaultExt(file->text(), QStringLiteral("pdf"));
            if (named != file->text())
                file->setText(named);
        });
        if (printer.outputFileName().isEmpty() && !pdfFile.isEmpty())
            file->setText(pdfFile);
    }
    return dialog.exec() == QDialog::Accepted;
}

// Qt's page setup lists the standard papers (or the printer's), and opens a
// paper that is not among them, such as a waybill form's own size, on the
// list's first entry: confirming it unchanged would put that paper on the
// printer. The printer's paper joins the list and is chosen, so that the
// dialog opens on it and confirming keeps it.
static void openOnPaper(QPageSetupDialog &dialog, const QPageSize &paper)
{
    auto *papers = dialog.findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
    if (!papers || !paper.isValid())
        return;
    const QVariant data = QVariant::fromValue(paper);
    int i = papers->findData(data);
    if (i < 0) {
        // At the end: the dialog knows its own "Custom" entry by its place.
        papers->addItem(paper.name(), data);
        i = papers->count() - 1;
    }
    papers->setCurrentIndex(i);
}

bool QtDialogService::pageSetup(QPrinter &printer)
{
    const QPageSize paper = printer.pageLayout().pageSize();
    QPageSetupDialog dialog(&printer, owner());
    openOnPaper(dialog, paper);
    return dialog.exec() == QDialog::Accepted;
}
