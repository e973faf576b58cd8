#include "platform/sheet/XlsReader.h"

#include "platform/sheet/ESheetError.h"
#include "platform/sheet/SheetText.h"

#include <QFile>
#include <freexl.h>

namespace {

// The rows and columns a worksheet of each version holds.
bool withinFormat(const void *handle, unsigned int rows, unsigned short columns)
{
    unsigned int version = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_VERSION, &version) != FREEXL_OK)
        return false;
    const unsigned int maxRows = version == FREEXL_BIFF_VER_8 ? 65536 : 16384;
    return rows <= maxRows && columns <= 256;
}

} // namespace

XlsReader::XlsReader(const QString &fileName)
{
    if (freexl_open(QFile::encodeName(fileName).constData(), &m_handle) != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        throw ESheetError(QStringLiteral("无法读取工作簿 \"%1\"").arg(fileName));
    }
    // A sheet whose header declares more rows or columns than the format
    // holds is a damaged file, or one made to take the reader's memory: the
    // library gives no workbook at all for some of them (far too many
    // cells), and opens the others.
    const QString damaged = QStringLiteral("工作簿 \"%1\" 已损坏或超出 Excel 的大小，无法读取").arg(fileName);
    if (!m_handle)
        throw ESheetError(damaged);
    if (freexl_select_active_worksheet(m_handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns) != FREEXL_OK) {
        freexl_close(m_handle);
        m_handle = nullptr;
        throw ESheetError(QStringLiteral("工作簿 \"%1\" 中没有工作表").arg(fileName));
    }
    if (!withinFormat(m_handle, m_rows, m_columns)) {
        freexl_close(m_handle);
        m_handle = nullptr;
        throw ESheetError(damaged);
    }
}

XlsReader::~XlsReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

QString XlsReader::cellText(int row, int column)
{
    if (row < 1 || column < 1 || unsigned(row) > m_rows || unsigned(column) > m_columns)
        return QString();
    FreeXL_CellValue cell;
    if (freexl_get_cell_value(m_handle, unsigned(row - 1), (unsigned short)(column - 1), &cell) != FREEXL_OK)
        throw ESheetError(QStringLiteral("无法读取单元格 (%1, %2)").arg(row).arg(column));
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return SheetText::fromNumber(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return QString();
    }
}
