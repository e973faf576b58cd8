/*
 * Writes a query's columns and rows as an FDBS XML document and reads such a document back into
 * names, types and a row store. Save reads every row through TFDQuery::value and takes each
 * column's type from its first value that is not NULL. It streams the XML through BlockOut, which
 * encodes and writes the gathered text in large blocks. Load puts the device behind an
 * XmlGuardDevice and runs Reader, which walks the elements strictly in order and stops at the
 * first fault. Texts that XML cannot carry go out through escaped and come back through unescaped.
 */
#include "platform/data/TFDStanStorageXML.h"

#include "platform/data/EFileError.h"
#include "platform/data/SqlStatement.h"
#include "platform/data/TFDQuery.h"
#include "platform/data/XmlGuardDevice.h"

#include <QIODevice>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// These are the type names written in the Type and t attributes; typeName, isValueType and Reader
// all compare against this one set.
const QString kNull = QStringLiteral("null");
const QString kInteger = QStringLiteral("integer");
const QString kReal = QStringLiteral("real");
const QString kText = QStringLiteral("text");
const QString kBlob = QStringLiteral("blob");

// Text leaves the switch and reaches the return after it, as any other value would.
QString typeName(SqlStatement::StorageClass c)
{
    switch (c) {
    case SqlStatement::Null:
        return kNull;
    case SqlStatement::Integer:
        return kInteger;
    case SqlStatement::Real:
        return kReal;
    case SqlStatement::Blob:
        return kBlob;
    case SqlStatement::Text:
        break;
    }
    return kText;
}

bool isValueType(const QString &t)
{
    return t == kNull || t == kInteger || t == kReal || t == kText || t == kBlob;
}

// Whether XML 1.0 carries the text as it is (a carriage return would come
// back as a line feed).
bool plainXml(const QString &s)
{
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Tab, line feed, U+0020 to U+D7FF and U+E000 to U+FFFD pass; a carriage return (0x0D) or
        // any other control character fails.
        const char16_t c = s.at(i).unicode();
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (c == 0x09 || c == 0x0A)
            continue;
        // A valid pair is stepped over as one unit. A high surrogate at the end or before a
        // non-low unit falls through to false, and so does a lone low surrogate.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (c >= 0xE000 && c <= 0xFFFD)
            continue;
        return false;
    }
    return true;
}

QString escaped(const QString &s)
{
    QString out;
    out.reserve(s.size() + 16);
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        bool plain = (c >= 0x20 && c < 0xD800) || c == 0x09 || c == 0x0A || (c >= 0xE000 && c <= 0xFFFD);
        // A valid pair is copied before the backslash test; neither of its units can be a
        // backslash.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
            out += s.at(i);
            out += s.at(++i);
            continue;
        }
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (plain)
            out += s.at(i);
        else
            out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
    }
    return out;
}

// The text of an escaped value; false when an escape is malformed.
bool unescaped(const QString &s, QString &out)
{
    out.clear();
    out.reserve(s.size());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (s.at(i) != u'\\') {
            out += s.at(i);
            continue;
        }
        if (i + 1 < n && s.at(i + 1) == u'\\') {
            out += u'\\';
            ++i;
            continue;
        }
        if (i + 5 >= n || s.at(i + 1) != u'u')
            return false;
        bool ok = false;
        // Four hex characters give at most 0xFFFF, so the cast to char16_t loses nothing.
        const uint code = QStringView(s).mid(i + 2, 4).toUInt(&ok, 16);
        if (!ok)
            return false;
        out += QChar(char16_t(code));
        // Moves i to the last digit; the loop's ++i then passes it.
        i += 5;
    }
    return true;
}

// The writer's many small pieces gather in a text that goes to the device
// in large blocks, encoded once per block, so the file is not written (nor
// a buffer grown) piece by piece. Every write to the device is checked.
class BlockOut
{
public:
    // The extra quarter gives room for the row that carries a block past kBlock before pass sees
    // it.
    explicit BlockOut(QIODevice &out) : m_out(out) { m_text.reserve(kBlock + kBlock / 4); }
    // The writer is built on this pointer, so everything QXmlStreamWriter writes lands in m_text.
    QString *text() { return &m_text; }
    // Writes the gathered text once a block is full.
    void pass()
    {
        if (m_text.size() >= kBlock)
            flush();
    }
    bool flush()
    {
        if (!m_text.isEmpty()) {
            // requiredSpace gives the most bytes that many UTF-16 units can need. appendToBuffer
            // returns the end of what it wrote, and the difference is the length to write.
            m_bytes.resize(m_utf8.requiredSpace(m_text.size()));
            const char *end = m_utf8.appendToBuffer(m_bytes.data(), m_text);
            const qint64 n = end - m_bytes.constData();
            // Once a write falls short, m_ok stays false. Later blocks are encoded but not
            // written, and the final flush reports the failure.
            if (m_ok && m_out.write(m_bytes.constData(), n) != n)
                m_ok = false;
            m_text.resize(0);   // keeps its room for the next block
        }
        return m_ok;
    }

private:
    static constexpr qsizetype kBlock = 1 << 16;
    QIODevice &m_out;
    QString m_text;
    QByteArray m_bytes;
    QStringEncoder m_utf8{QStringEncoder::Utf8};
    bool m_ok = true;
};

} // namespace

bool TFDStanStorageXML::Save(TFDQuery &query, QIODevice &out)
{
    // RecordCount reads every row first, so the value calls below find their rows already in
    // memory.
    const int cols = query.FieldCount();
    const int rows = query.RecordCount();

    // A column's type is that of its first value that holds something.
    QStringList types;
    for (int c = 0; c < cols; ++c) {
        // A column whose values are all NULL, or any column of an empty query, is declared text.
        // Each of its NULLs then carries t="null".
        QString t = kText;
        for (int r = 0; r < rows; ++r) {
            const SqlStatement::StorageClass k = SqlStatement::storageClassOf(query.value(r, c));
            if (k != SqlStatement::Null) {
                t = typeName(k);
                break;
            }
        }
        types << t;
    }

    // The declaration as the format has it (the writer's own says "UTF-8");
    // the writer's line breaks follow it.
    static const char declaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    // The declaration goes to the device directly and writeStartDocument is never called, so the
    // writer adds no second declaration.
    if (out.write(declaration, qint64(sizeof declaration - 1)) != qint64(sizeof declaration - 1))
        return false;
    BlockOut block(out);
    QXmlStreamWriter w(block.text());
    // Each element goes on its own line, indented one space per level. That whitespace-only text
    // between elements is what nextElement skips on reading.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartElement(QStringLiteral("FDBS"));
    w.writeAttribute(QStringLiteral("Version"), version());
    w.writeStartElement(QStringLiteral("Columns"));
    for (int c = 0; c < cols; ++c) {
        w.writeEmptyElement(QStringLiteral("Column"));
        w.writeAttribute(QStringLiteral("Name"), query.fieldName(c));
        w.writeAttribute(QStringLiteral("Type"), types.at(c));
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Rows"));
    const QString V = QStringLiteral("V");
    const QString T = QStringLiteral("t");
    for (int r = 0; r < rows; ++r) {
        w.writeStartElement(QStringLiteral("Row"));
        for (int c = 0; c < cols; ++c) {
            const QVariant v = query.value(r, c);
            const SqlStatement::StorageClass k = SqlStatement::storageClassOf(v);
            const QString t = typeName(k);
            w.writeStartElement(V);
            // t is written only where the value's type differs from the column's. For example, an
            // integer in a real column gets t="integer".
            if (t != types.at(c))
                w.writeAttribute(T, t);
            switch (k) {
            case SqlStatement::Null:
                break;
            case SqlStatement::Integer:
                w.writeCharacters(QString::number(v.toLongLong()));
                break;
            case SqlStatement::Real:
                w.writeCharacters(QString::number(v.toDouble(), 'g', 17));
                break;
            case SqlStatement::Blob:
                // Base64 output is plain ASCII, so reading it as Latin-1 keeps it as it is.
                w.writeCharacters(QString::fromLatin1(v.toByteArray().toBase64()));
                break;
            case SqlStatement::Text: {
                const QString s = v.toString();
                if (plainXml(s)) {
                    w.writeCharacters(s);
                } else {
                    // The attribute has to be written before writeCharacters ends the start tag.
                    w.writeAttribute(QStringLiteral("esc"), QStringLiteral("1"));
                    w.writeCharacters(escaped(s));
                }
                break;
            }
            }
            w.writeEndElement();
        }
        w.writeEndElement();
        // Checked once per row, so the text held in memory stays near one block plus one row.
        block.pass();
    }
    // These close Rows and then FDBS.
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    // The final flush writes what remains. The result is false if any device write fell short or
    // the writer reported an error.
    return block.flush() && !w.hasError();
}

namespace {

// Reads the document and stops at the first fault with its description.
class Reader
{
public:
    explicit Reader(QIODevice *in) : x(in) {}

    bool read(TFDStanStorageXML::Contents &c)
    {
        // The document must open with FDBS whose Version equals version(), followed by Columns. A
        // file with any other version is rejected rather than read.
        if (!nextElement() || x.name() != QLatin1String("FDBS"))
            return fail(QStringLiteral("根元素不是 FDBS"));
        if (!x.attributes().hasAttribute(QLatin1String("Version")))
            return fail(QStringLiteral("缺少 Version"));
        if (x.attributes().value(QLatin1String("Version")) != TFDStanStorageXML::version())
            return fail(QStringLiteral("不支持的版本 %1").arg(x.attributes().value(QLatin1String("Version"))));
        if (!nextElement() || x.name() != QLatin1String("Columns"))
            return fail(QStringLiteral("缺少列定义"));
        while (nextElement()) {
            if (x.name() != QLatin1String("Column"))
                return fail(QStringLiteral("列定义中有未知元素 %1").arg(x.name()));
            const QString name = x.attributes().value(QLatin1String("Name")).toString();
            const QString type = x.attributes().value(QLatin1String("Type")).toString();
            if (name.isEmpty())
                return fail(QStringLiteral("列没有名称"));
            // A column may not be declared null; Save never declares one, since an all-NULL column
            // is written as text.
            if (!isValueType(type) || type == kNull)
                return fail(QStringLiteral("列 %1 的类型 \"%2\" 未知").arg(name, type));
            c.names << name;
            c.types << type;
            // A Column must be empty: the next call has to meet its end tag, and a child element
            // is an error.
            if (nextElement())
                return fail(QStringLiteral("列定义 %1 不是空元素").arg(name));
        }
        // nextElement returns false both at an end tag and on a parse error. Each loop is
        // therefore followed by this check, and fail then reports the reader's own message.
        if (x.hasError())
            return fail(QString());
        if (c.names.isEmpty())
            return fail(QStringLiteral("没有列"));
        const int cols = c.names.size();
        c.rows.reset(cols);
        if (!nextElement() || x.name() != QLatin1String("Rows"))
            return fail(QStringLiteral("缺少行"));
        int row = 0;
        while (nextElement()) {
            if (x.name() != QLatin1String("Row"))
                return fail(QStringLiteral("行中有未知元素 %1").arg(x.name()));
            // The row is added before its values, and each V is then set in place by its column
            // index.
            c.rows.appendEmptyRow();
            int col = 0;
            while (nextElement()) {
                // A V beyond the column count, or any other element, fails; the message gives the
                // row counted from 1.
                if (x.name() != QLatin1String("V") || col >= cols)
                    return fail(QStringLiteral("第 %1 行的值多于列数").arg(row + 1));
                QVariant v;
                // value reads the V to its end tag, so the next nextElement continues after it.
                if (!value(c.types.at(col), v))
                    return fail(QStringLiteral("第 %1 行第 %2 列的值无效").arg(row + 1).arg(col + 1));
                c.rows.setValue(row, col, v);
                ++col;
            }
            if (x.hasError())
                return fail(QString());
            if (col != cols)
                return fail(QStringLiteral("第 %1 行的值少于列数").arg(row + 1));
            ++row;
        }
        if (x.hasError())
            return fail(QString());
        // After Rows the next call must meet the end of FDBS; any further child of the root fails.
        if (nextElement())
            return fail(QStringLiteral("行之后有多余的元素 %1").arg(x.name()));
        if (x.hasError())
            return fail(QString());
        // Only the end of the root may follow.
        while (!x.atEnd()) {
            // Comments, processing instructions and whitespace are read past, while a start
            // element fails.
            x.readNext();
            if (x.isStartElement())
                return fail(QStringLiteral("根元素之后有多余的内容"));
        }
        if (x.hasError())
            return fail(QString());
        return true;
    }

    QString error;

private:
    // The next child element of the current element: false at its end.
    bool nextElement()
    {
        // Skips whitespace-only text and tokens such as comments. Other text raises an error, so
        // the caller's hasError check reports it. At atEnd, which is also where a parse error
        // leaves the reader, the result is false.
        while (!x.atEnd()) {
            switch (x.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::Characters:
                if (!x.isWhitespace()) {
                    x.raiseError(QStringLiteral("元素之间有文本"));
                    return false;
                }
                break;
            default:
                break;
            }
        }
        return false;
    }

    // The value of the current V element, read to its end.
    bool value(const QString &columnType, QVariant &v)
    {
        const QXmlStreamAttributes a = x.attributes();
        // The column's type applies unless t overrides it, and esc="1" is accepted only on text.
        // In a column of integers, <V t="null"/> gives a null QVariant, while <V t="null">x</V>
        // fails because a null must be empty.
        const QString t = a.hasAttribute(QLatin1String("t")) ? a.value(QLatin1String("t")).toString() : columnType;
        const bool esc = a.value(QLatin1String("esc")) == QLatin1String("1");
        if (!isValueType(t) || (esc && t != kText))
            return false;
        // A child element inside V is an error, not skipped.
        const QString text = x.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (x.hasError())
            return false;
        bool ok = true;
        if (t == kNull) {
            ok = text.isEmpty();
            v = QVariant();
        } else if (t == kInteger) {
            // An empty V in an integer column fails here, since empty text does not convert.
            v = QVariant(text.toLongLong(&ok));
        } else if (t == kReal) {
            v = QVariant(text.toDouble(&ok));
        } else if (t == kBlob) {
            // Characters outside base64 make the decode fail instead of being dropped.
            const auto r = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            ok = bool(r);
            v = QVariant(r.decoded);
        } else if (esc) {
            QString s;
            ok = unescaped(text, s);
            v = QVariant(s);
        } else {
            // An empty element gives a null QString; it is replaced by an empty one so a text
            // value never holds a null string.
            v = QVariant(text.isNull() ? QString(QLatin1String("")) : text);
        }
        return ok;
    }

    bool fail(const QString &what)
    {
        // The reader's own error, when set, takes the place of the given message, which is why
        // callers pass an empty one after hasError.
        error = x.hasError() ? x.errorString() : what;
        return false;
    }

    QXmlStreamReader x;
};

} // namespace

TFDStanStorageXML::Contents TFDStanStorageXML::Load(QIODevice &in, const QString &fileName)
{
    Contents c;
    XmlGuardDevice guarded(&in, XmlGuardDevice::Limits());
    Reader r(&guarded);
    // On any fault the guard's own fault, when it has one, is named in the thrown error instead of
    // the reader's message.
    if (!r.read(c))
        throw EFileError(QStringLiteral("文件 \"%1\" 不是有效的数据集文件：%2")
                             .arg(fileName, guarded.fault().isEmpty() ? r.error : guarded.fault()));
    return c;
}
