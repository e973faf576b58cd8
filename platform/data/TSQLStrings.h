#pragma once

#include <QStringList>
#include <functional>

// The statement lines of a query or command.
class TSQLStrings
{
public:
    void Clear();
    void Add(const QString &line);
    QString Text() const { return m_lines.join(QLatin1Char('\n')); }
    void setText(const QString &text);
    int Count() const { return m_lines.size(); }

    void setOnChange(std::function<void()> f) { m_onChange = std::move(f); }

private:
    void changed();
    QStringList m_lines;
    std::function<void()> m_onChange;
};
