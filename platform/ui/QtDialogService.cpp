#include "platform/ui/QtDialogService.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

static QWidget *owner()
{
    return QApplication::activeWindow();
}

void QtDialogService::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, owner());
    box.exec();
}

void QtDialogService::showError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, owner());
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
    box.exec();
}

DialogService::Answer QtDialogService::question(const QString &text, const QString &caption, Icon icon)
{
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, owner());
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

QString QtDialogService::saveFileName(const QString &filter, const QString &title, const QString &defaultExt)
{
    QFileDialog dialog(owner(), title, QString(), qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setDefaultSuffix(defaultExt);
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
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    font = fonts->currentFont();
    color = chosen;
    return true;
}

bool QtDialogService::printDialog(QPrinter &printer, int pageCount)
{
    QPrintDialog dialog(&printer, owner());
    dialog.setMinMax(1, qMax(1, pageCount));
    dialog.setFromTo(1, qMax(1, pageCount));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogService::pageSetup(QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, owner());
    return dialog.exec() == QDialog::Accepted;
}
