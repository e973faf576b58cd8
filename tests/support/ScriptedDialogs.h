#pragma once

#include "platform/ui/DialogService.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The test double of the dialog service: records every dialog with its text
// and gives the scripted answers in order. A dialog with no scripted answer
// gets No / empty text / cancel, so a test never blocks on a window.
// Installs itself while it lives.
class ScriptedDialogs : public DialogService
{
public:
    struct Shown {
        QString kind;      // "message", "box", "error", "question", "open", "save", "font", "print", "pagesetup"
        QString text;      // message text, or the file filter
        QString caption;
        QString proposed;  // the file a save or print dialog proposes
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Scripted answers, taken in order by the dialogs of their kind.
    void answerQuestion(Answer a) { m_answers << a; }
    void answerFile(const QString &path) { m_files << path; }
    void answerFont(const QFont &font, bool ok = true, const QColor &color = QColor())
    {
        m_fonts << Font{font, color, ok};
    }
    // The print and page setup dialogs run the scripted function on the
    // printer (to choose an output file, a page range, copies, a paper) and
    // return its answer; with none left they are cancelled.
    void answerPrint(std::function<bool(QPrinter &)> f) { m_prints << std::move(f); }
    void answerPageSetup(std::function<bool(QPrinter &)> f) { m_pageSetups << std::move(f); }
    // Called when a dialog is shown, inside the dialog (to look at windows).
    void onShow(std::function<void(const Shown &)> f) { m_onShow = std::move(f); }

    QList<Shown> shown;
    QStringList texts() const;          // the texts of every dialog, in order
    QStringList messages() const;       // the texts of messages and errors
    void clear() { shown.clear(); }

    void showMessage(const QString &text) override;
    void showError(const QString &text) override;
    void messageBox(const QString &text, const QString &caption, Icon icon) override;
    Answer question(const QString &text, const QString &caption, Icon icon) override;
    QString openFileName(const QString &filter, const QString &title) override;
    // The scripted name gets the default extension as the real dialog gives it.
    QString saveFileName(const QString &filter, const QString &title, const QString &defaultExt,
                         const QString &proposed) override;
    // The colour is left as it was when the scripted answer has none.
    bool chooseFont(QFont &font, QColor &color) override;
    bool printDialog(QPrinter &printer, int pageCount, const QString &pdfFile) override;
    bool pageSetup(QPrinter &printer) override;

private:
    void record(const QString &kind, const QString &text, const QString &caption = QString(),
                const QString &proposed = QString());
    QList<Answer> m_answers;
    QStringList m_files;
    struct Font {
        QFont font;
        QColor color;
        bool ok;
    };
    QList<Font> m_fonts;
    QList<std::function<bool(QPrinter &)>> m_prints;
    QList<std::function<bool(QPrinter &)>> m_pageSetups;
    std::function<void(const Shown &)> m_onShow;
};
