#pragma once

#include <QStringList>
#include <functional>

// The connection's parameter lines, "Name=Value" each. Names are looked up
// without regard to case; the lines stay exactly as they were added.
class TConnectionParams
{
public:
    void Clear();
    void Add(const QString &line);
    int Count() const { return m_lines.size(); }
    QStringList Lines() const { return m_lines; }
    QString Text() const { return m_lines.join(QLatin1Char('\n')); }

    bool Has(const QString &name) const;
    QString Value(const QString &name) const;   // empty when absent

    // Called after every change; the connection closes itself on it.
    void setOnChange(std::function<void()> f) { m_onChange = std::move(f); }

private:
    int find(const QString &name) const;
    QStringList m_lines;
    std::function<void()> m_onChange;
};
