#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPrinter;
class QWidget;

// Every message box, question and file or font dialog of the program goes
// through the one installed service, so that a test can script the answers.
class DialogService
{
public:
    enum Icon { NoIcon, Information, Warning, Critical, Question };
    enum Answer { Ok, Yes, No, Cancel };

    virtual ~DialogService() = default;

    // A plain message with an OK button.
    virtual void showMessage(const QString &text) = 0;
    // The default error handler's box for an exception nobody caught.
    virtual void showError(const QString &text) = 0;
    // A message box with a caption, an icon and an OK button.
    virtual void messageBox(const QString &text, const QString &caption, Icon icon) = 0;
    // A question with Yes and No; returns Yes or No.
    virtual Answer question(const QString &text, const QString &caption, Icon icon = Question) = 0;
    // File dialogs: the chosen file, or empty text when cancelled. The filter
    // is in the form "描述(*.ext)|*.ext"; its patterns offer files whatever
    // the case of their extension. A save dialog with a default extension
    // (without the dot) gives it to a name typed without one, and opens on
    // the proposed file (its folder, its name ready to keep or overtype).
    virtual QString openFileName(const QString &filter, const QString &title = QString()) = 0;
    virtual QString saveFileName(const QString &filter, const QString &title = QString(),
                                 const QString &defaultExt = QString(),
                                 const QString &proposed = QString()) = 0;
    // Font dialog with a colour choice: true with the chosen font and colour
    // in 'font' and 'color' when confirmed.
    virtual bool chooseFont(QFont &font, QColor &color) = 0;
    // The print dialog over 'printer' for a document of pageCount pages:
    // true when the user chose to print (printer, page range and copies are
    // then set on 'printer'). Output to a file proposes 'pdfFile' while the
    // printer names no output file of its own.
    virtual bool printDialog(QPrinter &printer, int pageCount, const QString &pdfFile = QString());
    // The page setup dialog over 'printer', open on the printer's paper and
    // orientation: true when confirmed (the chosen paper is then set on
    // 'printer'; confirmed unchanged, the paper stays as it was).
    virtual bool pageSetup(QPrinter &printer);

    // The installed service; the real dialogs unless a test installed another.
    static DialogService &instance();
    // Installs a service (not owned); nullptr puts the real dialogs back.
    static void install(DialogService *service);

    // Converts "Desc(*.a)|*.a|Other(*.b)|*.b" into Qt's ";;" form, each
    // pattern matching without regard to case.
    static QString qtFilter(const QString &filter);
    // Whether a dialog with this filter offers the file: its name matches one
    // of the patterns, without regard to case.
    static bool matchesFilter(const QString &fileName, const QString &filter);
    // The chosen name with the default extension added when it has none.
    static QString withDefaultExt(const QString &fileName, const QString &defaultExt);
};

// Shorthand for the platform's ShowMessage.
void ShowMessage(const QString &text);
