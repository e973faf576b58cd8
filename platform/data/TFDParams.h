#pragma once

#include <QString>
#include <QVariant>
#include <QStringList>
#include <utility>
#include <vector>

class SqlStatement;

// One statement parameter: a name (without ':') and a value that counts only
// once it was assigned.
class TFDParam
{
public:
    explicit TFDParam(const QString &name) : m_name(name) {}
    const QString &Name() const { return m_name; }
    bool Assigned() const { return m_assigned; }
    QVariant Value() const { return m_value; }
    const QVariant &valueRef() const { return m_value; }

    void setValue(const QVariant &v) { m_value = v; m_assigned = true; }
    void setAsString(const QString &s) { setValue(QVariant(s)); }
    void setAsInteger(qlonglong i) { setValue(QVariant(i)); }
    void setAsFloat(double d) { setValue(QVariant(d)); }
    void setAsBlob(const QByteArray &b) { setValue(QVariant(b)); }
    void Clear() { m_value = QVariant(); m_assigned = false; }

private:
    QString m_name;
    QVariant m_value;
    bool m_assigned = false;
};

// The parameters of a statement, found in its text (":name" outside quotes,
// brackets and comments) in the order of their first appearance.
class TFDParams
{
public:
    void parse(const QString &sql);        // replaces the list, values dropped
    int Count() const { return int(m_params.size()); }
    TFDParam &operator[](int i);
    TFDParam &ByName(const QString &name); // without ':'; case-insensitive
    TFDParam *Find(const QString &name);
    // Binds every parameter of the statement, or its first 'count'; one
    // that has no value fails.
    void bindTo(SqlStatement &st);
    void bindTo(SqlStatement &st, int count);

    static QStringList namesIn(const QString &sql);

private:
    std::vector<TFDParam> m_params;
    QString m_parsed;   // the text the names were found in
    std::vector<std::pair<QString, QStringList>> m_known;   // texts and their names
};
