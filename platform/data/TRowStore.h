#pragma once

#include <QVariant>
#include <vector>

struct sqlite3_stmt;

// The rows of an open query, kept compact: one small cell per value and the
// bytes of every text and blob in one shared buffer, so reading a result of
// a hundred thousand rows costs no allocation per value. A value becomes a
// QVariant only when someone reads it.
class TRowStore
{
public:
    void reset(int columns);                 // empty, with this many columns
    int columnCount() const { return m_columns; }
    int rowCount() const { return m_columns ? int(m_cells.size() / size_t(m_columns)) : 0; }

    void appendFrom(sqlite3_stmt *stmt);     // the statement's current row
    void appendEmptyRow();                   // every value NULL
    void removeRow(int row);

    QVariant value(int row, int column) const;
    void setValue(int row, int column, const QVariant &v);
    std::vector<QVariant> rowValues(int row) const;

private:
    enum Kind : quint8 { Null, Integer, Real, Text, Blob };
    struct Cell {
        Kind kind = Null;
        quint32 size = 0;
        union {
            qint64 i;
            double d;
            quint64 offset;
        };
        Cell() : i(0) {}
    };
    Cell bytesCell(Kind kind, const char *p, int n);

    int m_columns = 0;
    std::vector<Cell> m_cells;   // row after row
    std::vector<char> m_bytes;   // texts (UTF-8) and blobs
};
