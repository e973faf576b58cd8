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
    if (head.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return std::make_unique<XlsReader>(fileName);
    if (head.startsWith("PK")) {
        ZipArchive zip(fileName);
        if (zip.contains(QStringLiteral("xl/workbook.xml")))
            return std::make_unique<XlsxReader>(zip);
        if (zip.contains(QStringLiteral("content.xml")))
            return std::make_unique<OdsReader>(zip);
    }
    throw ESheetError(QStringLiteral("\"%1\" 不是可以读取的工作簿").arg(fileName));
}

QString SheetReader::cellText(int row, int column) const
{
    if (row < 1 || row > m_rows.size())
        return QString();
    const QVector<QString> &cells = m_rows.at(row - 1);
    if (column < 1 || column > cells.size())
        return QString();
    return cells.at(column - 1);
}

void SheetReader::put(int row, int column, const QString &text)
{
    if (text.isEmpty() || row < 0 || column < 0)
        return;
    if (row >= m_rows.size())
        m_rows.resize(row + 1);
    QVector<QString> &cells = m_rows[row];
    if (column >= cells.size())
        cells.resize(column + 1);
    cells[column] = text;
}
