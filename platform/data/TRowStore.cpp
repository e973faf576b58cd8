#include "platform/data/TRowStore.h"

#include <cstring>
#include <sqlite3.h>

void TRowStore::reset(int columns)
{
    m_columns = columns;
    std::vector<Cell>().swap(m_cells);
    std::vector<char>().swap(m_bytes);
}

TRowStore::Cell TRowStore::bytesCell(Kind kind, const char *p, int n)
{
    Cell c;
    c.kind = kind;
    c.size = quint32(n);
    c.offset = m_bytes.size();
    if (n > 0)
        m_bytes.insert(m_bytes.end(), p, p + n);
    return c;
}

void TRowStore::appendFrom(sqlite3_stmt *stmt)
{
    for (int col = 0; col < m_columns; ++col) {
        Cell c;
        switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER:
            c.kind = Integer;
            c.i = sqlite3_column_int64(stmt, col);
            break;
        case SQLITE_FLOAT:
            c.kind = Real;
            c.d = sqlite3_column_double(stmt, col);
            break;
        case SQLITE_TEXT: {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
            c = bytesCell(Text, p, sqlite3_column_bytes(stmt, col));
            break;
        }
        case SQLITE_BLOB: {
            const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt, col));
            c = bytesCell(Blob, p, sqlite3_column_bytes(stmt, col));
            break;
        }
        default:
            break;
        }
        m_cells.push_back(c);
    }
}

void TRowStore::appendEmptyRow()
{
    m_cells.resize(m_cells.size() + size_t(m_columns));
}

void TRowStore::removeRow(int row)
{
    const auto first = m_cells.begin() + std::ptrdiff_t(row) * m_columns;
    m_cells.erase(first, first + m_columns);
}

QVariant TRowStore::value(int row, int column) const
{
    const Cell &c = m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
    switch (c.kind) {
    case Integer:
        return QVariant(qlonglong(c.i));
    case Real:
        return QVariant(c.d);
    case Text:
        return QVariant(QString::fromUtf8(m_bytes.data() + c.offset, qsizetype(c.size)));
    case Blob:
        return QVariant(QByteArray(m_bytes.data() + c.offset, qsizetype(c.size)));
    case Null:
        break;
    }
    return QVariant();
}

void TRowStore::setValue(int row, int column, const QVariant &v)
{
    Cell c;
    if (v.isValid() && !v.isNull()) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::Bool:
            c.kind = Integer;
            c.i = v.toLongLong();
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            c.kind = Real;
            c.d = v.toDouble();
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            c = bytesCell(Blob, b.constData(), int(b.size()));
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            c = bytesCell(Text, t.constData(), int(t.size()));
            break;
        }
        }
    }
    m_cells[size_t(row) * size_t(m_columns) + size_t(column)] = c;
}

std::vector<QVariant> TRowStore::rowValues(int row) const
{
    std::vector<QVariant> values;
    values.reserve(size_t(m_columns));
    for (int c = 0; c < m_columns; ++c)
        values.push_back(value(row, c));
    return values;
}
