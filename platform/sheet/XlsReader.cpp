#include "platform/sheet/XlsReader.h"

#include "platform/sheet/ESheetError.h"
#include "platform/sheet/SheetText.h"

#include <QFile>
#include <freexl.h>

XlsReader::XlsReader(const QString &fileName)
{
    if (freexl_open(QFile::encodeName(fileName).constData(), &m_handle) != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        throw ESheetError(QStringLiteral("无法读取工作簿 \"%1\"").arg(fileName));
    }
    if (freexl_select_active_worksheet(m_handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns) != FREEXL_OK) {
        freexl_close(m_handle);
        m_handle = nullptr;
        throw ESheetError(QStringLiteral("工作簿 \"%1\" 中没有工作表").arg(fileName));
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
