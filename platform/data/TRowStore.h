#pragma once

#include "platform/data/SqlStatement.h"

#include <QVariant>
#include <QtAlgorithms>
#include <memory>
#include <vector>

// The rows of an open query, kept compact: one small cell per value, the
// bytes of every text and blob in shared blocks, and the cells themselves
// in blocks that never move, so reading a result of a hundred thousand rows
// costs no allocation per value and never moves what was read. The blocks
// grow with what the store holds: the first ones are small (a one-value
// result takes a few hundred bytes), each next one twice the last, up to a
// largest size that every later block has. A value becomes a QVariant only
// when someone reads it.
class TRowStore
{
public:
    void reset(int columns);                 // empty, with this many columns
    // Room for this many rows in the first cell block, when the store is
    // still empty; a hint only.
    void reserveRows(int rows);
    int columnCount() const { return m_columns; }
    int rowCount() const { return m_columns ? int(m_cellCount / size_t(m_columns)) : 0; }

    void appendFrom(sqlite3_stmt *stmt);     // the statement's current row
    void appendEmptyRow();                   // every value NULL
    void removeRow(int row);
    // Moves the rows of 'rows' (with as many columns) in before row 'at';
    // 'rows' is left empty.
    void insertRows(int at, TRowStore &&rows);

    QVariant value(int row, int column) const;
    // The UTF-8 bytes of a text value, as the database gave them, through
    // 'utf8' (they stay in place while the store keeps the row); false for
    // a value of any other kind.
    bool textBytes(int row, int column, QByteArrayView &utf8) const;
    void setValue(int row, int column, const QVariant &v);
    std::vector<QVariant> rowValues(int row) const;

private:
    using Kind = SqlStatement::StorageClass;
    // Left uninitialised when a block is made; newCell() sets every cell.
    struct Cell {
        Kind kind;
        quint32 size;
        union {
            qint64 i;
            double d;
            const char *bytes;
        };
    };
    static Cell nullCell()
    {
        Cell c;
        c.kind = SqlStatement::Null;
        c.size = 0;
        c.i = 0;
        return c;
    }
    static constexpr int kMaxShift = 16;
    static constexpr size_t kCellBlock = size_t(1) << kMaxShift;   // cells in the largest blocks
    static constexpr size_t kFirstBytes = 4096;                    // bytes in the first byte block
    static constexpr size_t kByteBlock = 1 << 20;                  // bytes per block, at most (but for one long value)

    // Block b < m_small holds cells [first(b), first(b) + size(b)): block 0
    // the first 1 << m_shift, block b >= 1 the next 1 << (m_shift + b - 1),
    // so the small blocks end at kCellBlock; every later block holds
    // kCellBlock cells.
    Cell &cell(size_t i) { return const_cast<Cell &>(static_cast<const TRowStore *>(this)->cell(i)); }
    const Cell &cell(size_t i) const
    {
        if (i >= kCellBlock)
            return m_cellBlocks[size_t(m_small) + (i >> kMaxShift) - 1][i & (kCellBlock - 1)];
        const size_t q = i >> m_shift;
        if (q == 0)
            return m_cellBlocks[0][i];
        const int b = 64 - int(qCountLeadingZeroBits(quint64(q)));
        return m_cellBlocks[size_t(b)][i - (size_t(1) << (m_shift + b - 1))];
    }
    size_t blockSize(size_t b) const;
    Cell &newCell();
    Cell bytesCell(Kind kind, const char *p, int n);

    int m_columns = 0;
    int m_shift = 6;       // the first block holds 1 << m_shift cells
    int m_small = kMaxShift - 6 + 1;   // how many blocks hold fewer than kCellBlock cells
    std::vector<std::unique_ptr<Cell[]>> m_cellBlocks;
    size_t m_cellCount = 0;
    size_t m_cellRoom = 0;     // cells the blocks hold
    std::vector<std::unique_ptr<char[]>> m_byteBlocks;
    size_t m_lastBytes = 0;    // the size the last byte block grew to
    char *m_free = nullptr;    // the unused rest of the last byte block
    size_t m_freeSize = 0;
};
