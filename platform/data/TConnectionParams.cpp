/*
 * Keeps the connection's parameter lines and finds a name by the text before a line's first '=',
 * trimmed and compared without case. Both Clear and Add call the change callback afterwards, which
 * the connection uses to close itself.
 */
#include "platform/data/TConnectionParams.h"

void TConnectionParams::Clear()
{
    m_lines.clear();
    if (m_onChange)
        m_onChange();
}

void TConnectionParams::Add(const QString &line)
{
    m_lines.append(line);
    if (m_onChange)
        m_onChange();
}

int TConnectionParams::find(const QString &name) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString &l = m_lines.at(i);
        const int eq = l.indexOf(QLatin1Char('='));
        // A line without '=' is all name, so Has finds it and Value gives empty text. The first
        // matching line wins: " Database = x" matches "database", and Value gives " x", untrimmed.
        const QString n = eq < 0 ? l : l.left(eq);
        if (n.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool TConnectionParams::Has(const QString &name) const
{
    return find(name) >= 0;
}

QString TConnectionParams::Value(const QString &name) const
{
    const int i = find(name);
    if (i < 0)
        return QString();
    const QString &l = m_lines.at(i);
    const int eq = l.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : l.mid(eq + 1);
}
