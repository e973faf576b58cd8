#pragma once

#include "platform/data/SqlStatement.h"

#include <QVariant>
#include <memory>
#include <vector>

// The rows of an open query, kept compact: one small cell per value, the
// bytes of every text and blob in large shared blocks, and the cells
// themselves in fixed blocks, so reading a result of a hundred thousand
// rows costs no allocation per value and never moves what was read. A
// value becomes a QVariant only when someone reads it.
class TRowStore
{
public:
    void reset(int columns);                 // empty, with this many columns
    int columnCount() const { return m_columns; }
    int rowCount() const { return m_columns ? int(m_cellCount / size_t(m_columns)) : 0; }

    void appendFrom(sqlite3_stmt *stmt);     // the statement's current row
    void appendEmptyRow();                   // every value NULL
    void removeRow(int row);
    // Moves the rows of 'rows' (with as many columns) in before row 'at';
    // 'rows' is left empty.
    void insertRows(int at, TRowStore &&rows);

    QVariant value(int row, int column) const;
    void setValue(int row, int column, const QVariant &v);
    std::vector<QVariant> rowValues(int row) const;

private:
    using Kind = SqlStatement::StorageClass;
    struct Cell {
        Kind kind = SqlStatement::Null;
        quint32 size = 0;
        union {
            qint64 i;
            double d;
            const char *bytes;
        };
        Cell() : i(0) {}
    };
    static constexpr size_t kCellBlock = 1 << 16;     // cells per block
    static constexpr size_t kByteBlock = 1 << 20;     // bytes per block, at least

    Cell &cell(size_t i) { return m_cellBlocks[i / kCellBlock][i % kCellBlock]; }
    const Cell &cell(size_t i) const { return m_cellBlocks[i / kCellBlock][i % kCellBlock]; }
    Cell &newCell();
    Cell bytesCell(Kind kind, const char *p, int n);

    int m_columns = 0;
    std::vector<std::unique_ptr<Cell[]>> m_cellBlocks;
    size_t m_cellCount = 0;
    std::vector<std::unique_ptr<char[]>> m_byteBlocks;
    char *m_free = nullptr;    // the unused rest of the last byte block
    size_t m_freeSize = 0;
};
