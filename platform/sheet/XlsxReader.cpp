/*
 * Reads the first worksheet of a zipped Office Open XML workbook, one row at a time. The
 * constructor finds the sheet through the workbook's relations. If there is a shared strings part,
 * it opens it as a stream. It reads the cell styles whole to learn which of them show dates, and
 * then opens the sheet stream. readRow pulls one <row> at a time through readCells, which turns
 * each cell into text. Shared strings are parsed only up to the highest index a cell has asked
 * for, and are kept in one pooled string. Every limit passed and every malformed part ends in
 * ESheetError.
 */
#include "platform/sheet/XlsxReader.h"

#include "platform/sheet/ESheetError.h"
#include "platform/sheet/SheetText.h"
#include "platform/sheet/XmlPartStream.h"
#include "platform/sheet/ZipArchive.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Parts that are read whole before the sheet (the workbook, its relations,
// the styles) are small in any real workbook.
const qint64 kMaxWholePart = qint64(32) << 20;
// The shared strings held at most: their count and their characters.
const int kMaxSharedStrings = 1 << 21;
const qsizetype kMaxSharedChars = qsizetype(64) << 20;
const int kMaxRows = 1048576;
const int kMaxColumns = 16384;

// When the guard device has recorded a fault, its message is used; otherwise the reader's own
// error string is used.
void failOn(const QXmlStreamReader &xml, const XmlGuardDevice &guarded, const QString &part)
{
    if (xml.hasError())
        throw ESheetError(QStringLiteral("\"%1\" 已损坏：%2")
                              .arg(part, guarded.fault().isEmpty() ? xml.errorString() : guarded.fault()));
}

// "_x000D_" in a text of the file stands for the character it names.
QString unescaped(const QString &s)
{
    // Most texts hold no escape, so they skip the regular expression pass.
    if (!s.contains(QLatin1String("_x")))
        return s;
    static const QRegularExpression code(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = code.globalMatch(s);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // "A_x000D_B" gives "A", then the character with hex code 000D, and the tail "B" is added
        // at the return.
        out += s.mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    return out + s.mid(last);
}

// The texts of the <t> elements inside the current element (a shared
// string or an inline string), phonetic runs left out.
QString runText(QXmlStreamReader &xml)
{
    QString text;
    // The element's own name ends the loop at its end tag. rPh end tags are counted down
    // separately, so a <t> inside a phonetic run is never added.
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // The loop stops once the text is longer than a cell holds, before reaching the
            // element's end, so the text returned is then over that length.
            if (text.size() > SheetReader::kMaxCellLength)
                break;
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return unescaped(text);
}

// A part named relative to the folder of the part that names it.
QString resolved(const QString &base, const QString &target)
{
    // A target starting with '/' is taken from the archive root, with the slash dropped.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    // Base "xl/workbook.xml" keeps ["xl"]. Target "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml", and "../x.xml" pops "xl" and gives "x.xml". A ".." at the root
    // is ignored.
    QStringList parts = base.split(QLatin1Char('/'));
    parts.removeLast();
    for (const QString &p : target.split(QLatin1Char('/'))) {
        if (p == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != QLatin1String(".") && !p.isEmpty()) {
            parts << p;
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString relsOf(const QString &part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". With no slash, lastIndexOf gives -1,
    // so "a.xml" gives "_rels/a.xml.rels".
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

bool isDateFormat(int id, const QString &code)
{
    // Built-in format ids in these ranges count as dates whatever code the file gives. Any other
    // id counts only through its format code.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // Letters of dates and times outside quoted texts, escapes and
    // bracketed colours or conditions; only the first section counts.
    bool quoted = false;
    // "yyyy-mm-dd" returns at its first 'y'. In 0.00"d" the quoted d is passed over, so it returns
    // false. "[h]:mm" returns true at the bracket. "[Red]0" jumps to the ']'. A backslash, '_' or
    // '*' skips the character after it.
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i);
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (inside == QLatin1String("h") || inside == QLatin1String("hh") || inside == QLatin1String("m")
                || inside == QLatin1String("mm") || inside == QLatin1String("s") || inside == QLatin1String("ss"))
                return true;
            if (end < 0)
                break;
            i = end;
        } else if (c == QLatin1Char(';')) {
            break;
        } else {
            const QChar l = c.toLower();
            if (l == QLatin1Char('y') || l == QLatin1Char('m') || l == QLatin1Char('d') || l == QLatin1Char('h')
                || l == QLatin1Char('s'))
                return true;
        }
    }
    return false;
}

// "BC12" -> row 11, column 54 (both from 0); false when it is no reference.
bool parseRef(QStringView ref, int &row, int &column)
{
    int i = 0;
    int col = 0;
    while (i < ref.size() && ref.at(i).isLetter()) {
        // Letters fold in base 26 with A as 1: "BC" gives 2*26+3 = 55, stored as 54. Checking
        // after each letter keeps col from growing without bound.
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        if (col > 16384)
            return false;
        ++i;
    }
    // A text with no leading letters, or with letters and no digits after them, is no reference.
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > 1048576)
        return false;
    row = r - 1;
    column = col - 1;
    return true;
}

} // namespace

// The order is needed. The first sheet's relation id comes from workbook.xml and is matched among
// the relations. Shared strings and styles are found by the end of the relation type. rewind comes
// last, to open the sheet stream that readRow reads.
XlsxReader::XlsxReader(std::unique_ptr<ZipArchive> zip) : m_zip(std::move(zip))
{
    const QString workbook = QStringLiteral("xl/workbook.xml");
    const QHash<QString, QString> rels = readRelations(workbook);
    const QString sheetRel = firstSheetRelation();
    QString strings;
    QString styles;
    for (auto it = rels.constBegin(); it != rels.constEnd(); ++it) {
        // Each relation value is "type\ntarget" as packed by readRelations.
        const QStringList typeAndTarget = it.value().split(QLatin1Char('\n'));
        const QString type = typeAndTarget.value(0);
        const QString target = resolved(workbook, typeAndTarget.value(1));
        // The first sheet's relation is taken as the sheet whatever its type says.
        if (it.key() == sheetRel)
            m_sheetPart = target;
        else if (type.endsWith(QLatin1String("/sharedStrings")))
            strings = target;
        else if (type.endsWith(QLatin1String("/styles")))
            styles = target;
    }
    if (m_sheetPart.isEmpty() || !m_zip->contains(m_sheetPart))
        throw ESheetError(QStringLiteral("工作簿中没有工作表"));
    // Without a shared strings part, m_strings stays null, and any "s" cell then fails in
    // sharedString as an invalid index.
    if (!strings.isEmpty() && m_zip->contains(strings))
        m_strings = std::make_unique<XmlPartStream>(*m_zip, strings);
    // Without styles, m_dateStyles stays empty, and no number is shown as a date.
    if (!styles.isEmpty() && m_zip->contains(styles))
        readStyles(styles);
    rewind();
}

XlsxReader::~XlsxReader() = default;

// Id -> "type\ntarget" of every relation of a part.
QHash<QString, QString> XlsxReader::readRelations(const QString &part) const
{
    // The whole .rels part is read into memory, up to kMaxWholePart, and a missing part throws
    // there. For a repeated Id, the later relation replaces the earlier one.
    const QString name = relsOf(part);
    QHash<QString, QString> rels;
    XmlGuardDevice::Limits limits;
    QByteArray bytes = m_zip->read(name, kMaxWholePart);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    XmlGuardDevice guarded(&buffer, limits);
    QXmlStreamReader xml(&guarded);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = xml.attributes();
            rels.insert(a.value(QLatin1String("Id")).toString(),
                        a.value(QLatin1String("Type")).toString() + QLatin1Char('\n')
                            + a.value(QLatin1String("Target")).toString());
        }
    }
    failOn(xml, guarded, name);
    return rels;
}

// The relation id of the first <sheet> of the workbook, in the order the
// workbook lists its sheets.
QString XlsxReader::firstSheetRelation() const
{
    const QString name = QStringLiteral("xl/workbook.xml");
    QByteArray bytes = m_zip->read(name, kMaxWholePart);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    XmlGuardDevice guarded(&buffer, XmlGuardDevice::Limits());
    QXmlStreamReader xml(&guarded);
    while (!xml.atEnd()) {
        xml.readNext();
        // Only a namespaced "id" attribute (the relation reference) is taken. The first <sheet>
        // that has one decides.
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
            for (const QXmlStreamAttribute &a : xml.attributes())
                if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                    return a.value().toString();
        }
    }
    failOn(xml, guarded, name);
    // Reached when the part parsed without error but no <sheet> had such an attribute.
    throw ESheetError(QStringLiteral("工作簿中没有工作表"));
}

// The shared string 'index', read from the part as far as it is needed.
QString XlsxReader::sharedString(int index)
{
    // Each pass reads one more <si> and appends it, so asking first for index 5 reads strings 0 to
    // 5. m_stringEnds[i] is where string i ends in m_stringPool: "ab" and "c" give pool "abc" and
    // ends [2, 3], and index 1 spans 2 to 3.
    while (index >= int(m_stringEnds.size()) && m_strings) {
        QXmlStreamReader &xml = m_strings->xml;
        bool found = false;
        while (!found && !xml.atEnd()) {
            xml.readNext();
            found = xml.isStartElement() && xml.name() == QLatin1String("si");
        }
        // At the end of the part the stream is checked and dropped. Any index at or past the count
        // then throws below.
        if (!found) {
            m_strings->check();
            m_strings.reset();
            break;
        }
        const QString text = runText(xml);
        // A parse error met inside runText is reported here rather than ending the loop silently.
        if (xml.hasError())
            m_strings->check();
        checkLength(text);
        // These checks bound both how many strings are kept and their total characters, whatever
        // the part declares.
        if (int(m_stringEnds.size()) >= kMaxSharedStrings)
            throw ESheetError(QStringLiteral("\"%1\" 中的共享文本多于 %2 条").arg(m_strings->name).arg(kMaxSharedStrings));
        if (m_stringPool.size() + text.size() > kMaxSharedChars)
            throw ESheetError(QStringLiteral("\"%1\" 中的共享文本多于 %2 个字符").arg(m_strings->name).arg(kMaxSharedChars));
        m_stringPool += text;
        m_stringEnds.push_back(quint32(m_stringPool.size()));
    }
    if (index < 0 || index >= int(m_stringEnds.size()))
        throw ESheetError(QStringLiteral("\"%1\" 中的共享文本编号无效").arg(m_sheetPart));
    const quint32 begin = index == 0 ? 0 : m_stringEnds[size_t(index) - 1];
    return m_stringPool.mid(begin, m_stringEnds[size_t(index)] - begin);
}

void XlsxReader::readStyles(const QString &part)
{
    // Custom format codes are collected as they are met, so only a numFmt seen before an xf is
    // found for its id. Each xf inside cellXfs appends in order, so m_dateStyles[s] belongs to the
    // cell style index s.
    QHash<int, QString> codes;
    QByteArray bytes = m_zip->read(part, kMaxWholePart);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    XmlGuardDevice guarded(&buffer, XmlGuardDevice::Limits());
    QXmlStreamReader xml(&guarded);
    // The flag keeps the xf entries of other lists, such as cellStyleXfs, out of m_dateStyles.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt")) {
                codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                m_dateStyles << isDateFormat(id, codes.value(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    failOn(xml, guarded, part);
}

void XlsxReader::rewind()
{
    m_sheet.reset();
    // The sheet is read again from its start, and forgetting the last row lets the ordering checks
    // begin anew.
    m_sheet = std::make_unique<XmlPartStream>(*m_zip, m_sheetPart);
    m_lastRow = -1;
}

bool XlsxReader::readRow(Row &row)
{
    // After the sheet ends, m_sheet is null and calls return false until rewind.
    if (!m_sheet)
        return false;
    QXmlStreamReader &xml = m_sheet->xml;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("row"))
            continue;
        bool ok = false;
        const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
        // A row without r gets -1. readCells may set it from the first cell's address; otherwise
        // it follows the last row.
        int number = ok ? r - 1 : -1;
        if (ok && (r < 1 || r > kMaxRows))
            throw ESheetError(QStringLiteral("\"%1\" 中的行号 %2 无效").arg(m_sheetPart).arg(r));
        QVector<QString> cells = readCells(number);
        if (number < 0)
            number = m_lastRow + 1;
        // Rows must come in rising order. After row 5 (m_lastRow 4), a row with r="3" gives number
        // 2 and throws.
        if (number <= m_lastRow)
            throw ESheetError(QStringLiteral("\"%1\" 中第 %2 行出现在第 %3 行之后").arg(m_sheetPart).arg(number + 1).arg(m_lastRow + 1));
        if (number >= kMaxRows)
            throw ESheetError(QStringLiteral("\"%1\" 的行多于 %2 行").arg(m_sheetPart).arg(kMaxRows));
        m_lastRow = number;
        // A row with no non-empty cell still advances m_lastRow but is not returned, and the loop
        // reads on.
        if (!cells.isEmpty()) {
            row.first = number;
            row.count = 1;
            row.cells = std::move(cells);
            return true;
        }
    }
    m_sheet->check();
    m_sheet.reset();
    return false;
}

// The cells of the current <row>, read to its end, as wide as its last cell
// with a value. 'number' is the row's number from 0, or -1 when the row
// does not give it: then the first cell's address does, if it has one.
QVector<QString> XlsxReader::readCells(int &number)
{
    QXmlStreamReader &xml = m_sheet->xml;
    QVector<QString> cells;
    // column holds the last cell's index, so a cell without an address takes the next column.
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("row"))
            break;
        if (!xml.isStartElement())
            continue;
        // Children of <row> other than <c> are skipped whole.
        if (xml.name() != QLatin1String("c")) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        int r = number;
        int c = column + 1;
        if (a.hasAttribute(QLatin1String("r"))) {
            // When the row gave its number, every addressed cell must lie in it.
            if (!parseRef(a.value(QLatin1String("r")), r, c) || (number >= 0 && r != number))
                throw ESheetError(QStringLiteral("\"%1\" 中的单元格地址 %2 无效").arg(m_sheetPart, a.value(QLatin1String("r"))));
            // When the row gave no number, its first addressed cell sets it. An address at or
            // before the last row is replaced by the next row number, so the check below throws:
            // with m_lastRow 4, cell "A3" gives r 2 against number 5.
            if (number < 0)
                number = r <= m_lastRow ? m_lastRow + 1 : r;
            if (r != number)
                throw ESheetError(QStringLiteral("\"%1\" 中的单元格地址 %2 无效").arg(m_sheetPart, a.value(QLatin1String("r"))));
        } else if (c >= kMaxColumns) {
            throw ESheetError(QStringLiteral("\"%1\" 中的一行多于 %2 个单元格").arg(m_sheetPart).arg(kMaxColumns));
        }
        column = c;
        const QString type = a.value(QLatin1String("t")).toString();
        // A missing s attribute reads as style 0.
        const int style = a.value(QLatin1String("s")).toInt();
        QString value;
        bool hasValue = false;
        QString inlineText;
        // The cell's children: <v>, <f>, <is>.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                inlineText = runText(xml);
            } else {
                // A formula <f> is skipped; its cached result, if any, is in <v>.
                xml.skipCurrentElement();
            }
        }
        QString text;
        // An inline string is used even when the cell has no <v>.
        if (type == QLatin1String("inlineStr")) {
            text = inlineText;
        } else if (!hasValue) {
            // A cell without a value adds nothing, but it has already moved column on.
            continue;
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            // An index that is no number is passed as -1, so sharedString throws.
            text = sharedString(ok ? index : -1);
        } else if (type == QLatin1String("b")) {
            text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            text = unescaped(value);
        } else if (type == QLatin1String("d")) {
            // A value ending in "T00:00:00" loses those nine characters. Any remaining 'T' becomes
            // a space.
            text = value.endsWith(QLatin1String("T00:00:00")) ? value.left(value.size() - 9) : value;
            text.replace(QLatin1Char('T'), QLatin1Char(' '));
        } else {
            bool ok = false;
            const double number = value.toDouble(&ok);
            // A <v> that does not parse as a number is kept as written.
            if (!ok)
                text = value;
            else if (style >= 0 && style < m_dateStyles.size() && m_dateStyles.at(style))
                text = SheetText::fromDateSerial(number);
            else
                text = SheetText::fromNumber(number);
        }
        checkLength(text);
        // Empty texts leave no entry, so cells only grows as far as the last non-empty column. A1
        // and C1 give size 3 with index 1 empty.
        if (text.isEmpty())
            continue;
        if (cells.size() <= c)
            cells.resize(c + 1);
        cells[c] = text;
    }
    // The reader is checked once the row is read, so a cut or faulty part throws here instead of
    // passing as the row's end.
    m_sheet->check();
    return cells;
}
