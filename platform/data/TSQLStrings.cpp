#include "platform/data/TSQLStrings.h"

void TSQLStrings::changed()
{
    if (m_onChange)
        m_onChange();
}

void TSQLStrings::Clear()
{
    m_lines.clear();
    changed();
}

void TSQLStrings::Add(const QString &line)
{
    m_lines.append(line);
    changed();
}

void TSQLStrings::setText(const QString &text)
{
    m_lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    changed();
}
