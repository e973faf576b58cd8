#pragma once

#include <QStringList>
#include <functional>

// The statement lines of a query or command.
class TSQLStrings
{
public:
    void Clear();
    void Add(const QString &line);
    QString Text() const;
    void setText(const QString &text);
    int Count() const { return m_lines.size(); }

    void setOnChange(std::function<void()> f) { m_onChange = std::move(f); }

private:
    void changed();
    QStringList m_lines;
    mutable QString m_text;          // the lines joined, kept until they change
    mutable bool m_textValid = true;
    std::function<void()> m_onChange;
};
