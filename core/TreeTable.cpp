/*
 * Runs the tree's changes against a database connection, building each statement from the table
 * and column names kept at construction. Inserting, renaming and moving each execute one statement
 * through runChange, whose transaction guard commits only after the statement returns.
 * deleteSubtree reads all rows once through TTreeRows, then walks them depth first with a stack of
 * its own. It deletes each row after all of its children, calls 'each' for it and collects its id,
 * and commits once at the end. No state is kept between calls besides the four names.
 */
#include "core/TreeTable.h"

#include "core/TreeRows.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TransactionGuard.h"

#include <QSet>
#include <vector>

TreeTable::TreeTable(const QString &table, const QString &fieldIndex, const QString &fieldPID,
                     const QString &fieldCaption)
    : m_table(table), m_fieldIndex(fieldIndex), m_fieldPID(fieldPID), m_fieldCaption(fieldCaption)
{
}

QString TreeTable::insertStatement() const
{
    // Placeholders bind in list order: insertRow passes id, pid and caption for :1, :2 and :3.
    return QStringLiteral("Insert into ") + m_table + QStringLiteral(" (") + m_fieldIndex
           + QLatin1Char(',') + m_fieldPID + QLatin1Char(',') + m_fieldCaption
           + QStringLiteral(") values(:1,:2,:3)");
}

QString TreeTable::renameStatement() const
{
    // :1 is the new caption and :2 the id, so renameRow passes the caption first; moveStatement
    // keeps the same order with the parent in place of the caption.
    return QStringLiteral("Update ") + m_table + QStringLiteral(" set ") + m_fieldCaption
           + QStringLiteral("=:1 where ") + m_fieldIndex + QStringLiteral(" = :2");
}

QString TreeTable::moveStatement() const
{
    return QStringLiteral("Update ") + m_table + QStringLiteral(" set ") + m_fieldPID
           + QStringLiteral("=:1 where ") + m_fieldIndex + QStringLiteral(" = :2");
}

// One statement as one change: the guard takes the connection's lock, so
// the filling thread does not read halfway, and joins a transaction that
// the caller has open.
static void runChange(TFDConnection *conn, const QString &sql, const QVariantList &values)
{
    TransactionGuard tx(conn);
    conn->ExecSQL(sql, values);
    // Reached only when ExecSQL returns; an error it raises leaves the change uncommitted.
    tx.commit();
}

void TreeTable::insertRow(TFDConnection *conn, int id, int pid, const QString &caption) const
{
    runChange(conn, insertStatement(), {id, pid, caption});
}

void TreeTable::renameRow(TFDConnection *conn, int id, const QString &caption) const
{
    runChange(conn, renameStatement(), {caption, id});
}

void TreeTable::moveRow(TFDConnection *conn, int id, int pid) const
{
    runChange(conn, moveStatement(), {pid, id});
}

QList<int> TreeTable::deleteSubtree(TFDConnection *conn, int id,
                                    const std::function<void(int)> &each) const
{
    // The guard holds the connection's lock: the filling thread cannot
    // read between the deletes, and the rows read here stay as read.
    TransactionGuard tx(conn);
    TTreeRows rows;
    // Read inside the guard and without the caption column, since only ids and parents steer the
    // walk.
    rows.read(conn->handle(), m_table, m_fieldIndex, m_fieldPID);
    const QString remove = QStringLiteral("Delete from ") + m_table + QStringLiteral(" where ")
                           + m_fieldIndex + QStringLiteral(" = :1");

    struct Level {
        int id;
        const std::vector<int> *children;
        size_t next;
    };
    QList<int> deleted;
    QSet<int> seen{id};
    // rows is not changed after read, so the pointers into its child lists stay valid for the
    // whole walk.
    std::vector<Level> stack{{id, &rows.childrenOf(id), 0}};
    while (!stack.empty()) {
        // A reference into the stack: each branch that pushes continues at once, so it is never
        // used after push_back may have moved the elements.
        Level &level = stack.back();
        if (level.next < level.children->size()) {
            const int child = rows.rows()[size_t((*level.children)[level.next++])].index;
            if (seen.contains(child))
                continue;   // parents that loop back
            seen.insert(child);
            stack.push_back(Level{child, &rows.childrenOf(child), 0});
            continue;
        }
        // Reached once all children are done, so deletes go deepest first: for 5 with child 7 and
        // grandchild 9, the order is 9, 7, 5.
        conn->ExecSQL(remove, {level.id});
        if (each)
            each(level.id);
        deleted << level.id;
        stack.pop_back();
    }
    tx.commit();
    return deleted;
}
