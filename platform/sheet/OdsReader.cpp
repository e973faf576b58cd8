/*
 * Reads the first table of an .ods workbook's content.xml as a stream of rows for
 * SheetReader::cellText. rewind opens the content part afresh and stops at the table's start tag.
 * readRow walks that table's children, entering row groups and counting them in m_depth, and
 * returns each row that has a value as first, count and cells. readCells builds one row's vector,
 * cellValue turns each cell into text, and paragraphText flattens one text:p. All four share the
 * one XmlPartStream reader, and each callee reads up to its own element's end tag, so its caller
 * resumes among that element's siblings.
 */
#include "platform/sheet/OdsReader.h"

#include "platform/sheet/ESheetError.h"
#include "platform/sheet/SheetText.h"
#include "platform/sheet/XmlPartStream.h"
#include "platform/sheet/ZipArchive.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Elements are matched by local name alone; these URIs are checked only for the table's start tag,
// the repeat attributes, the office value attributes and the text:s count.
const QLatin1String kTableNs("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QLatin1String kOfficeNs("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QLatin1String kTextNs("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
// The row and column counters are clamped to these bounds, so a huge repeat count can neither
// overflow an int nor make readCells allocate without limit.
const int kMaxRows = 1048576;
const int kMaxColumns = 16384;

int repeatOf(const QXmlStreamReader &xml, QLatin1String attribute)
{
    // A missing, non-numeric, zero or negative repeat count counts as 1, so every row or cell
    // element moves the position on by at least one.
    bool ok = false;
    const int n = xml.attributes().value(kTableNs, attribute).toInt(&ok);
    return ok && n > 0 ? n : 1;
}

// "PT12H30M05S" -> "12:30:05".
QString durationText(const QString &value)
{
    // A day count is matched but dropped, and so is a leading minus; for example "P1DT02H00M00S"
    // gives "02:00:00". A value of any other form is returned unchanged.
    static const QRegularExpression re(QStringLiteral("^-?P(?:\\d+D)?T(\\d+)H(\\d+)M(\\d+)(?:[.,]\\d+)?S$"));
    const QRegularExpressionMatch m = re.match(value);
    if (!m.hasMatch())
        return value;
    return QStringLiteral("%1:%2:%3")
        .arg(m.captured(1).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'))
        .arg(m.captured(3).toInt(), 2, 10, QLatin1Char('0'));
}

} // namespace

OdsReader::OdsReader(std::unique_ptr<ZipArchive> zip) : m_zip(std::move(zip))
{
    // Because rewind runs here, a content part without a table fails when the reader is made, not
    // at the first cellText.
    rewind();
}

OdsReader::~OdsReader() = default;

// Opens the content and reads up to the start of its first table.
void OdsReader::rewind()
{
    // The old stream is released before the new one opens on the same archive.
    m_content.reset();
    m_content = std::make_unique<XmlPartStream>(*m_zip, QStringLiteral("content.xml"));
    m_nextRow = 0;
    m_depth = 0;
    QXmlStreamReader &xml = m_content->xml;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("table") && xml.namespaceUri() == kTableNs)
            return;
    }
    // check runs before the no-table error is thrown, so any error it raises for the part comes
    // first.
    m_content->check();
    throw ESheetError(QStringLiteral("工作簿中没有工作表"));
}

// Rows stand in the table itself or in row groups, header rows and row
// blocks; only their order counts. A repeated row is given once, with its
// count.
bool OdsReader::readRow(Row &row)
{
    // m_content is null once the table has ended, so every later call returns false until rewind.
    if (!m_content)
        return false;
    QXmlStreamReader &xml = m_content->xml;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            // With no row group open, this end tag closes the table itself; readCells has already
            // consumed each row's own end tag.
            if (m_depth == 0) {   // </table:table>
                m_content.reset();
                return false;
            }
            --m_depth;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("table-row")) {
            const int repeat = repeatOf(xml, QLatin1String("number-rows-repeated"));
            QVector<QString> cells = readCells(xml);
            const int first = m_nextRow;
            // Row numbers advance by the repeat count even for empty rows. For example, at row 5 a
            // row repeated 3 times covers rows 5 to 7, and the next row starts at 8.
            m_nextRow = int(qMin<qint64>(qint64(m_nextRow) + repeat, kMaxRows));
            // Empty rows return nothing and just move m_nextRow on; a row past the clamp, where
            // first equals kMaxRows, is dropped too.
            if (!cells.isEmpty() && first < m_nextRow) {
                row.first = first;
                row.count = m_nextRow - first;
                row.cells = std::move(cells);
                return true;
            }
        } else if (name == QLatin1String("table-row-group") || name == QLatin1String("table-header-rows")
                   || name == QLatin1String("table-rows")) {
            // A container is entered rather than skipped, and its end tag then lowers m_depth
            // instead of ending the table.
            ++m_depth;
        } else {
            // Any other child of the table is skipped with all its content.
            xml.skipCurrentElement();
        }
    }
    m_content->check();
    m_content.reset();
    return false;
}

// The cells of the current row, read to its end, as wide as its last cell
// with a value; a repeated cell is spread out only when it has one.
QVector<QString> OdsReader::readCells(QXmlStreamReader &xml)
{
    QVector<QString> cells;
    int column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement())
            break;   // </table:table-row>
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        // Anything in a row but a cell is skipped whole.
        if (name != QLatin1String("table-cell") && name != QLatin1String("covered-table-cell")) {
            xml.skipCurrentElement();
            continue;
        }
        const int repeat = repeatOf(xml, QLatin1String("number-columns-repeated"));
        const QString text = cellValue(xml);
        if (!text.isEmpty()) {
            // A cell with text fills the columns from column up to end; for example, at column 2 a
            // value repeated 3 times fills columns 2, 3 and 4. Empty cells only move the column
            // on, so trailing blanks never widen the vector.
            const int end = int(qMin<qint64>(qint64(column) + repeat, kMaxColumns));
            if (cells.size() < end)
                cells.resize(end);
            for (int c = column; c < end; ++c)
                cells[c] = text;
        }
        column = int(qMin<qint64>(qint64(column) + repeat, kMaxColumns));
    }
    m_content->check();
    return cells;
}

// The value of the current cell as text; reads to the cell's end.
QString OdsReader::cellValue(QXmlStreamReader &xml)
{
    // The attributes are copied because the reader moves past the cell's start tag before they are
    // used.
    const QXmlStreamAttributes a = xml.attributes();
    QString type;
    for (const QXmlStreamAttribute &at : a)
        if (at.name() == QLatin1String("value-type") && at.namespaceUri() == kOfficeNs)
            type = at.value().toString();
    QString text;
    bool firstParagraph = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement())
            break;   // end of the cell
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("p")) {
            // Paragraphs are joined by newlines, so "a" and "b" read as "a\nb".
            if (!firstParagraph)
                text += QLatin1Char('\n');
            text += paragraphText(xml);
            checkLength(text);
            firstParagraph = false;
        } else {
            xml.skipCurrentElement();   // notes, drawings
        }
    }
    const auto office = [&a](QLatin1String name) {
        for (const QXmlStreamAttribute &at : a)
            if (at.name() == name && at.namespaceUri() == kOfficeNs)
                return at.value().toString();
        return QString();
    };
    // These types read from the stored office:value, not the shown paragraphs, so 0.25 shown as
    // "25%" reads "0.25". The paragraphs remain the fallback when the value does not parse.
    if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency")) {
        bool ok = false;
        const double v = office(QLatin1String("value")).toDouble(&ok);
        return ok ? SheetText::fromNumber(v) : text;
    }
    if (type == QLatin1String("date")) {
        // A midnight time is cut off, leaving the date alone; any other time is kept, with the "T"
        // replaced by a blank.
        QString v = office(QLatin1String("date-value"));
        if (v.endsWith(QLatin1String("T00:00:00")))
            v.chop(9);
        return v.replace(QLatin1Char('T'), QLatin1Char(' '));
    }
    if (type == QLatin1String("time"))
        return durationText(office(QLatin1String("time-value")));
    // Anything but "true", including a missing value, reads as FALSE.
    if (type == QLatin1String("boolean"))
        return office(QLatin1String("boolean-value")) == QLatin1String("true") ? QStringLiteral("TRUE")
                                                                               : QStringLiteral("FALSE");
    // Strings and untyped cells read as their paragraphs.
    return text;
}

// The text of a paragraph: spans and links read through, "text:s" as its
// count of blanks, tabs and line breaks as characters, notes left out.
QString OdsReader::paragraphText(QXmlStreamReader &xml)
{
    QString text;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        // Once the text passes the cell limit, reading stops early; cellValue's checkLength then
        // throws on the same text.
        if (text.size() > kMaxCellLength)
            break;
        if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("s")) {
                bool ok = false;
                const int n = xml.attributes().value(kTextNs, QLatin1String("c")).toInt(&ok);
                // A text:s count is capped at 1024 blanks, and a missing or invalid count gives
                // one blank.
                text += QString(ok && n > 0 ? qMin(n, 1024) : 1, QLatin1Char(' '));
                xml.skipCurrentElement();
            } else if (name == QLatin1String("tab")) {
                text += QLatin1Char('\t');
                xml.skipCurrentElement();
            } else if (name == QLatin1String("line-break")) {
                text += QLatin1Char('\n');
                xml.skipCurrentElement();
            } else if (name == QLatin1String("annotation") || name == QLatin1String("note")) {
                xml.skipCurrentElement();
            } else {
                // Other elements, such as spans or links, are read through; depth counts them so
                // that their end tags are not taken for the paragraph's own.
                ++depth;
            }
        } else if (xml.isEndElement()) {
            // At depth 0 the end tag closes the text:p itself.
            if (depth == 0)
                break;
            --depth;
        }
    }
    return text;
}
