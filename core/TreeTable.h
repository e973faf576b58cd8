#pragma once

#include <QList>
#include <QString>
#include <functional>

class TFDConnection;

// A table whose rows form a tree through a parent column: the rows whose
// parent column holds a row's id are the rows below it; 0 stands for the
// root, which is no row. The caption column is needed only to add a row or
// to rename one.
class TreeTable
{
public:
    TreeTable(const QString &table, const QString &fieldIndex, const QString &fieldPID,
              const QString &fieldCaption = QString());

    const QString &table() const { return m_table; }
    const QString &fieldIndex() const { return m_fieldIndex; }
    const QString &fieldPID() const { return m_fieldPID; }
    const QString &fieldCaption() const { return m_fieldCaption; }

    // Adds row 'id' below 'pid' with its caption as typed; renames row 'id';
    // gives row 'id' the parent 'pid'. Each is one change through the
    // transaction guard (inside a transaction already open, part of it);
    // an error the database raises comes out as it is, and nothing of the
    // change stays.
    void insertRow(TFDConnection *conn, int id, int pid, const QString &caption) const;
    void renameRow(TFDConnection *conn, int id, const QString &caption) const;
    void moveRow(TFDConnection *conn, int id, int pid) const;
    // The statements these run, their values bound.
    QString insertStatement() const;
    QString renameStatement() const;
    QString moveStatement() const;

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
    QString m_fieldCaption;
};
