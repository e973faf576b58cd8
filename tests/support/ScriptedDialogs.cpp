/*
 * A dialog service for tests: the constructor installs this object and the destructor installs
 * null, so dialogs reach it only while it lives. Each dialog first records itself through record,
 * which appends to shown and calls the onShow hook. It then takes the next answer from its own
 * queue, falling back to No, an empty name or false.
 */
#include "support/ScriptedDialogs.h"

ScriptedDialogs::ScriptedDialogs()
{
    DialogService::install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    DialogService::install(nullptr);
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.text;
    return out;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    // Questions, file, font, print and page setup dialogs are left out.
    for (const Shown &s : shown)
        if (s.kind == QLatin1String("message") || s.kind == QLatin1String("box")
            || s.kind == QLatin1String("error"))
            out << s.text;
    return out;
}

void ScriptedDialogs::record(const QString &kind, const QString &text, const QString &caption,
                             const QString &proposed)
{
    shown.append({kind, text, caption, proposed});
    // The hook runs after the append, so shown.last() is this dialog, and before any answer is
    // taken.
    if (m_onShow)
        m_onShow(shown.last());
}

void ScriptedDialogs::showMessage(const QString &text)
{
    record(QStringLiteral("message"), text);
}

void ScriptedDialogs::showError(const QString &text)
{
    record(QStringLiteral("error"), text);
}

void ScriptedDialogs::messageBox(const QString &text, const QString &caption, Icon)
{
    record(QStringLiteral("box"), text, caption);
}

DialogService::Answer ScriptedDialogs::question(const QString &text, const QString &caption, Icon)
{
    record(QStringLiteral("question"), text, caption);
    return m_answers.isEmpty() ? No : m_answers.takeFirst();
}

QString ScriptedDialogs::openFileName(const QString &filter, const QString &title)
{
    record(QStringLiteral("open"), filter, title);
    // Open and save dialogs share one queue of names, taken by whichever comes first.
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

QString ScriptedDialogs::saveFileName(const QString &filter, const QString &title, const QString &defaultExt,
                                      const QString &proposed)
{
    record(QStringLiteral("save"), filter, title, proposed);
    return m_files.isEmpty() ? QString() : withDefaultExt(m_files.takeFirst(), defaultExt);
}

bool ScriptedDialogs::chooseFont(QFont &font, QColor &color)
{
    record(QStringLiteral("font"), font.family());
    if (m_fonts.isEmpty())
        return false;
    const Font f = m_fonts.takeFirst();
    // A cancelled answer leaves both font and colour as they were.
    if (f.ok) {
        font = f.font;
        if (f.color.isValid())
            color = f.color;
    }
    return f.ok;
}

bool ScriptedDialogs::printDialog(QPrinter &printer, int pageCount, const QString &pdfFile)
{
    record(QStringLiteral("print"), QString::number(pageCount), QString(), pdfFile);
    // The scripted function's return decides whether the dialog counts as accepted.
    return m_prints.isEmpty() ? false : m_prints.takeFirst()(printer);
}

bool ScriptedDialogs::pageSetup(QPrinter &printer)
{
    record(QStringLiteral("pagesetup"), QString());
    return m_pageSetups.isEmpty() ? false : m_pageSetups.takeFirst()(printer);
}
