/*
 * Declares the Qt implementation of every DialogService call, each shown as a modal dialog.
 */
#pragma once

#include "platform/ui/DialogService.h"

// The real modal dialogs, parented to the active window.
class QtDialogService : public DialogService
{
public:
    void showMessage(const QString &text) override;
    void showError(const QString &text) override;
    void messageBox(const QString &text, const QString &caption, Icon icon) override;
    // No override repeats the base class's default arguments: a call through a DialogService
    // reference gets them, while a call on a QtDialogService must pass every argument.
    Answer question(const QString &text, const QString &caption, Icon icon) override;
    QString openFileName(const QString &filter, const QString &title) override;
    QString saveFileName(const QString &filter, const QString &title, const QString &defaultExt,
                         const QString &proposed) override;
    bool chooseFont(QFont &font, QColor &color) override;
    bool printDialog(QPrinter &printer, int pageCount, const QString &pdfFile) override;
    bool pageSetup(QPrinter &printer) override;
};
