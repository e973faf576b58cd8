#include "platform/ui/QtDialogService.h"

#include <QApplication>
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
    return QFileDialog::getOpenFileName(owner(), title, QString(), qtFilter(filter));
}

QString QtDialogService::saveFileName(const QString &filter, const QString &title)
{
    return QFileDialog::getSaveFileName(owner(), title, QString(), qtFilter(filter));
}

bool QtDialogService::chooseFont(QFont &font)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, font, owner());
    if (ok)
        font = f;
    return ok;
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
