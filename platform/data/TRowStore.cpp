/*
 * Holds query results as fixed-size cells, one per value, with row r and column c at index r *
 * columns + c. The cells live in blocks that are never moved; the block sizes come from blockSize
 * and the header's cell() maps an index to its block. The bytes of text and blob values are copied
 * into separate byte blocks that the cells point into. Those bytes are freed only when reset drops
 * all blocks, so removing or overwriting a value leaves its bytes in place. appendFrom copies a
 * SQLite row in, and value and setValue convert between cells and QVariant.
 */
#include "platform/data/TRowStore.h"

#include <cstring>
#include <sqlite3.h>

void TRowStore::reset(int columns)
{
    // Dropping the blocks frees every cell and byte, so views from textBytes stop being valid
    // here.
    m_columns = columns;
    m_shift = 6;
    // The small blocks, 64, 64, 128, ..., 32768 cells for shift 6, add up to kCellBlock; there are
    // 16 - 6 + 1 = 11 of them.
    m_small = kMaxShift - m_shift + 1;
    m_cellBlocks.clear();
    m_cellCount = 0;
    m_cellRoom = 0;
    m_byteBlocks.clear();
    m_lastBytes = 0;
    m_free = nullptr;
    m_freeSize = 0;
}

void TRowStore::reserveRows(int rows)
{
    // Works only while no block exists, because a new m_shift would remap cells already placed.
    if (!m_cellBlocks.empty() || rows <= 0 || m_columns <= 0)
        return;
    const size_t cells = size_t(rows) * size_t(m_columns);
    int shift = 6;
    // Takes the smallest power of two that covers the rows, from 64 up to 65536 cells; 10 rows of
    // 30 columns is 300 cells, which gives shift 9 (512) and 8 small blocks.
    while (shift < kMaxShift && (size_t(1) << shift) < cells)
        ++shift;
    m_shift = shift;
    m_small = kMaxShift - m_shift + 1;
}

size_t TRowStore::blockSize(size_t b) const
{
    if (b == 0)
        return size_t(1) << m_shift;
    if (b < size_t(m_small))
        return size_t(1) << (m_shift + int(b) - 1);
    return kCellBlock;
}

TRowStore::Cell &TRowStore::newCell()
{
    // A new block is made only when all room is used; blocks never move, so Cell references stay
    // valid.
    if (m_cellCount == m_cellRoom) {
        const size_t size = blockSize(m_cellBlocks.size());
        m_cellBlocks.emplace_back(new Cell[size]);
        m_cellRoom += size;
    }
    Cell &c = cell(m_cellCount++);
    // Block memory is uninitialised, so every new cell is set to NULL before use.
    c = nullCell();
    return c;
}

TRowStore::Cell TRowStore::bytesCell(Kind kind, const char *p, int n)
{
    Cell c = nullCell();
    c.kind = kind;
    c.size = quint32(n);
    // An empty value stores no bytes; value() and textBytes() check size before they touch the
    // pointer.
    if (n <= 0)
        return c;
    // A value that does not fit in the rest of the current block starts a new block, and that rest
    // goes unused.
    if (size_t(n) > m_freeSize) {
        // Each byte block twice the last, up to the largest size.
        const size_t grown = m_byteBlocks.empty() ? kFirstBytes : qMin(kByteBlock, m_lastBytes * 2);
        // Blocks run 4096, 8192, and so on up to 1 MiB; a 3 MB value gets a block of exactly its
        // size.
        const size_t size = qMax(grown, size_t(n));
        m_byteBlocks.emplace_back(new char[size]);
        // The record keeps the grown size rather than that block's size, so one long value does
        // not make later blocks larger.
        m_lastBytes = qMax(grown, m_lastBytes);
        m_free = m_byteBlocks.back().get();
        m_freeSize = size;
    }
    memcpy(m_free, p, size_t(n));
    c.bytes = m_free;
    m_free += n;
    m_freeSize -= size_t(n);
    return c;
}

void TRowStore::appendFrom(sqlite3_stmt *stmt)
{
    for (int col = 0; col < m_columns; ++col) {
        Cell &c = newCell();
        switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER:
            c.kind = SqlStatement::Integer;
            c.i = sqlite3_column_int64(stmt, col);
            break;
        case SQLITE_FLOAT:
            c.kind = SqlStatement::Real;
            c.d = sqlite3_column_double(stmt, col);
            break;
        case SQLITE_TEXT: {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
            // The text pointer is taken before the byte count, as SQLite requires, so that the
            // count is the UTF-8 length.
            c = bytesCell(SqlStatement::Text, p, sqlite3_column_bytes(stmt, col));
            break;
        }
        case SQLITE_BLOB: {
            const auto *p = static_cast<const char *>(sqlite3_column_blob(stmt, col));
            c = bytesCell(SqlStatement::Blob, p, sqlite3_column_bytes(stmt, col));
            break;
        }
        // NULL and any unknown type keep the NULL cell that newCell set.
        default:
            break;
        }
    }
}

void TRowStore::appendEmptyRow()
{
    for (int col = 0; col < m_columns; ++col)
        newCell();
}

void TRowStore::removeRow(int row)
{
    const size_t cols = size_t(m_columns);
    // Each later cell moves back one row; the block room stays allocated and the removed bytes
    // stay in their block.
    for (size_t i = size_t(row) * cols; i + cols < m_cellCount; ++i)
        cell(i) = cell(i + cols);
    m_cellCount -= cols;
}

void TRowStore::insertRows(int at, TRowStore &&rows)
{
    const size_t first = size_t(at) * size_t(m_columns);
    // The cells from 'at' on are set aside, the new cells appended, the
    // set-aside cells put back after them. The bytes stay where they are:
    // their blocks change owner, never place.
    std::vector<Cell> after;
    after.reserve(m_cellCount - first);
    for (size_t i = first; i < m_cellCount; ++i)
        after.push_back(cell(i));
    // Cutting the count reuses the existing room: newCell writes again from index 'first' on.
    m_cellCount = first;
    for (size_t i = 0; i < rows.m_cellCount; ++i)
        newCell() = rows.cell(i);
    for (const Cell &c : after)
        newCell() = c;
    // The byte blocks change owner, so the pointers in the copied cells still point at owned
    // memory.
    for (auto &b : rows.m_byteBlocks)
        m_byteBlocks.push_back(std::move(b));
    // The source's byte list now holds only moved-from pointers; reset clears it and leaves the
    // store empty and usable.
    rows.reset(rows.m_columns);
}

QVariant TRowStore::value(int row, int column) const
{
    const Cell &c = cell(size_t(row) * size_t(m_columns) + size_t(column));
    switch (c.kind) {
    case SqlStatement::Integer:
        return QVariant(qlonglong(c.i));
    case SqlStatement::Real:
        return QVariant(c.d);
    case SqlStatement::Text:
        // Empty text gives an empty, non-null QString, which keeps it apart from NULL, an invalid
        // QVariant.
        return QVariant(c.size ? QString::fromUtf8(c.bytes, qsizetype(c.size)) : QString(QLatin1String("")));
    case SqlStatement::Blob:
        return QVariant(c.size ? QByteArray(c.bytes, qsizetype(c.size)) : QByteArray(""));
    case SqlStatement::Null:
        break;
    }
    return QVariant();
}

bool TRowStore::textBytes(int row, int column, QByteArrayView &utf8) const
{
    const Cell &c = cell(size_t(row) * size_t(m_columns) + size_t(column));
    if (c.kind != SqlStatement::Text)
        return false;
    utf8 = c.size ? QByteArrayView(c.bytes, qsizetype(c.size)) : QByteArrayView("", 0);
    return true;
}

void TRowStore::setValue(int row, int column, const QVariant &v)
{
    Cell c = nullCell();
    c.kind = SqlStatement::storageClassOf(v);
    switch (c.kind) {
    case SqlStatement::Null:
        break;
    case SqlStatement::Integer:
        c.i = v.toLongLong();
        break;
    case SqlStatement::Real:
        c.d = v.toDouble();
        break;
    case SqlStatement::Blob: {
        const QByteArray b = v.toByteArray();
        c = bytesCell(SqlStatement::Blob, b.constData(), int(b.size()));
        break;
    }
    case SqlStatement::Text: {
        const QByteArray t = v.toString().toUtf8();
        c = bytesCell(SqlStatement::Text, t.constData(), int(t.size()));
        break;
    }
    }
    // The bytes of the overwritten value are not freed; they stay in their block until reset.
    cell(size_t(row) * size_t(m_columns) + size_t(column)) = c;
}

std::vector<QVariant> TRowStore::rowValues(int row) const
{
    std::vector<QVariant> values;
    values.reserve(size_t(m_columns));
    for (int c = 0; c < m_columns; ++c)
        values.push_back(value(row, c));
    return values;
}
