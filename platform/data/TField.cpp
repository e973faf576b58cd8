/*
 * Implements TField by reading and writing the query's current value for its column, through the
 * same text and number conversions that textOf and floatOf give to other code.
 */
#include "platform/data/TField.h"

#include "platform/data/EDatabaseError.h"
#include "platform/data/TFDQuery.h"

QString TField::textOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
        // Fifteen significant digits, so 0.1 + 0.2 reads as "0.3" and not as its seventeen-digit
        // form.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        // Byte values read as UTF-8 text.
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QString TField::FieldName() const
{
    return m_query->fieldName(m_column);
}

QVariant TField::Value() const
{
    return m_query->currentValue(m_column);
}

bool TField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QString TField::AsString() const
{
    return textOf(Value());
}

qlonglong TField::AsInteger() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    // A double is truncated toward zero without the conversion check below: 2.9 gives 2 and -2.9
    // gives -2.
    if (v.typeId() == QMetaType::Double)
        return qlonglong(v.toDouble());
    bool ok = false;
    const qlonglong i = v.toLongLong(&ok);
    // Text such as "12" converts, while "abc" throws.
    if (!ok)
        throw EDatabaseError(QStringLiteral("'%1' 不是有效的整数").arg(textOf(v)));
    return i;
}

double TField::AsFloat() const
{
    return floatOf(Value());
}

double TField::floatOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("'%1' 不是有效的数值").arg(textOf(v)));
    return d;
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    // Byte arrays come back as stored. Any other value comes back as its textOf text in UTF-8, so
    // NULL gives an empty array.
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return textOf(v).toUtf8();
}

void TField::setValue(const QVariant &v)
{
    m_query->setCurrentValue(m_column, v);
}
