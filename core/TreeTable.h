#pragma once

#include <QList>
#include <QString>
#include <functional>

class TFDConnection;

// A table whose rows form a tree through a parent column: the rows whose
// parent column holds a row's id are the rows below it; 0 stands for the
// root, which is no row.
class TreeTable
{
public:
    TreeTable(const QString &table, const QString &fieldIndex, const QString &fieldPID);

    const QString &table() const { return m_table; }
    const QString &fieldIndex() const { return m_fieldIndex; }
    const QString &fieldPID() const { return m_fieldPID; }

    // Deletes row 'id' and every row below it, each after the rows below
    // it, in one change through the transaction guard (inside a transaction
    // already open, as part of it). 'each', when given, runs for each row
    // right after its delete, in the same change: what belongs to the row
    // goes with it. Gives the ids deleted, in the order of their deletes.
    // A failing delete, or a failing 'each', takes all of it back and
    // raises its error. The rows are read in one pass and walked with a
    // stack of their own, so a chain of any depth is safe; parents that
    // loop back are walked once.
    QList<int> deleteSubtree(TFDConnection *conn, int id,
                             const std::function<void(int)> &each = {}) const;

private:
    QString m_table;
    QString m_fieldIndex;
    QString m_fieldPID;
};
