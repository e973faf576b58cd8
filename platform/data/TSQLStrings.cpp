/*
 * Keeps the statement lines and a joined text that Text() rebuilds only after Add; every change
 * runs the callback.
 */
#include "platform/data/TSQLStrings.h"

void TSQLStrings::changed()
{
    if (m_onChange)
        m_onChange();
}

QString TSQLStrings::Text() const
{
    if (!m_textValid) {
        m_text = m_lines.join(QLatin1Char('\n'));
        m_textValid = true;
    }
    return m_text;
}

void TSQLStrings::Clear()
{
    m_lines.clear();
    m_text.clear();
    m_textValid = true;
    changed();
}

void TSQLStrings::Add(const QString &line)
{
    m_lines.append(line);
    m_textValid = false;
    changed();
}

void TSQLStrings::setText(const QString &text)
{
    // Splits the text again unless it equals the valid cache; empty text gives no lines, not one
    // empty line.
    if (!m_textValid || text != m_text)
        m_lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    m_text = text;
    m_textValid = true;
    changed();
}
