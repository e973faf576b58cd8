/*
 * Chooses a reader from the file's first bytes and, over the streaming readers' readRow, keeps a
 * window of the current row for cell look-ups in any order. cellText reads forward through the
 * rows, with m_gapFrom marking where the blank rows before the current row begin, and rewinds when
 * asked for a row before that.
 */
#include "platform/sheet/SheetReader.h"

#include "platform/sheet/ESheetError.h"
#include "platform/sheet/OdsReader.h"
#include "platform/sheet/XlsReader.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/sheet/ZipArchive.h"

#include <QFile>

SheetReader::~SheetReader() = default;

std::unique_ptr<SheetReader> SheetReader::open(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ESheetError(QStringLiteral("无法打开文件 \"%1\"").arg(fileName));
    const QByteArray head = f.read(8);
    f.close();
    // A file starting with these eight bytes goes to XlsReader. A zip archive is told apart by the
    // part it holds, with xl/workbook.xml checked first.
    if (head.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return std::make_unique<XlsReader>(fileName);
    if (head.startsWith("PK")) {
        auto zip = std::make_unique<ZipArchive>(fileName);
        if (zip->contains(QStringLiteral("xl/workbook.xml")))
            return std::make_unique<XlsxReader>(std::move(zip));
        if (zip->contains(QStringLiteral("content.xml")))
            return std::make_unique<OdsReader>(std::move(zip));
    }
    throw ESheetError(QStringLiteral("\"%1\" 不是可以读取的工作簿").arg(fileName));
}

QString SheetReader::cellText(int row, int column)
{
    if (row < 1 || column < 1)
        return QString();
    const int r = row - 1;
    // A row before the gap has already been passed, so reading restarts from the top of the sheet.
    if (r < m_gapFrom) {
        rewind();
        m_row = Row();
        m_gapFrom = 0;
        m_atEnd = false;
    }
    while (!m_atEnd && r >= m_row.first + m_row.count) {
        m_gapFrom = m_row.first + m_row.count;
        if (!readRow(m_row)) {
            m_atEnd = true;
            m_row = Row();
            m_row.first = m_gapFrom;
        } else if (m_row.first < m_gapFrom) {
            throw ESheetError(QStringLiteral("第 %1 行出现在第 %2 行之后").arg(m_row.first + 1).arg(m_gapFrom));
        }
    }
    if (r < m_row.first || r >= m_row.first + m_row.count)
        return QString();
    return m_row.cells.value(column - 1);
}

bool SheetReader::readRow(Row &)
{
    return false;
}

void SheetReader::rewind()
{
}

void SheetReader::checkLength(const QString &text)
{
    if (text.size() > kMaxCellLength)
        throw ESheetError(QStringLiteral("单元格中的文字超过 %1 个字符").arg(kMaxCellLength));
}
