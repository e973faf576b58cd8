#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

class TFDQuery;

// A field of a query's current record (or of the record being edited).
// A small handle: copy it freely while the query stays open.
class TField
{
public:
    TField(TFDQuery *query, int column) : m_query(query), m_column(column) {}

    int Index() const { return m_column; }
    QString FieldName() const;
    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;        // empty for NULL
    qlonglong AsInteger() const;     // 0 for NULL; text is converted
    double AsFloat() const;
    QByteArray AsBytes() const;

    void setValue(const QVariant &v);
    void setAsString(const QString &s) { setValue(QVariant(s)); }
    void setAsInteger(qlonglong i) { setValue(QVariant(i)); }
    void setAsFloat(double d) { setValue(QVariant(d)); }
    void setAsBytes(const QByteArray &b) { setValue(QVariant(b)); }
    void Clear() { setValue(QVariant()); }

    // How a stored value reads as text: whole numbers without a fraction,
    // reals in their shortest form.
    static QString textOf(const QVariant &v);
    // How a stored value reads as a number, as AsFloat reads it: 0 for
    // NULL, an error for a value that is no number.
    static double floatOf(const QVariant &v);

private:
    TFDQuery *m_query;
    int m_column;
};
