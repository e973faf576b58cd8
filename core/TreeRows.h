#pragma once

#include <QHash>
#include <QString>
#include <vector>

struct sqlite3;

// The rows of a table that form a tree through a parent column, read in one
// pass: the children of a row are the rows whose parent column equals its
// id, as a statement "... where <parent column> = <id>" compares them, in
// the table's own order. Walking the tree then needs no statement per row,
// so a tree of any depth costs one read.
class TTreeRows
{
public:
    struct Row {
        int index;         // the id column as an integer, 0 for NULL
        QString caption;   // the caption column as text, empty for NULL
    };

    // Reads every row; the caption column only when named. The caller holds
    // the connection's lock. Raises EDatabaseError when the statement fails
    // (a missing table or column).
    void read(sqlite3 *db, const QString &table, const QString &fieldIndex,
              const QString &fieldPID, const QString &fieldCaption = QString());

    const std::vector<Row> &rows() const { return m_rows; }
    // Positions in rows() of the children of the row with id 'index'.
    const std::vector<int> &childrenOf(int index) const;

private:
    std::vector<Row> m_rows;
    QHash<qint64, std::vector<int>> m_children;
};
