#include "core/TreeRows.h"

#include "platform/data/SqlStatement.h"
#include "platform/data/TField.h"

void TTreeRows::read(sqlite3 *db, const QString &table, const QString &fieldIndex,
                     const QString &fieldPID, const QString &fieldCaption)
{
    m_rows.clear();
    m_children.clear();
    // For each row: the one whole number its parent column can equal, and
    // whether it does. The sum has no column affinity, like the number
    // written into "<parent column> = <id>", so the comparison is the same
    // as that statement's (a text '1' in an integer column is no 1; in a
    // text column it is).
    const QString cast = QStringLiteral("CAST(") + fieldPID + QStringLiteral(" AS INTEGER)");
    SqlStatement st(db, QStringLiteral("select ") + fieldIndex + QStringLiteral(", ")
                            + (fieldCaption.isEmpty() ? QStringLiteral("NULL") : fieldCaption)
                            + QStringLiteral(", ") + cast + QStringLiteral(", ") + fieldPID
                            + QStringLiteral(" = (") + cast + QStringLiteral(" + 0) from ") + table
                            + QStringLiteral(" order by rowid"));
    while (st.step()) {
        const int position = int(m_rows.size());
        m_rows.push_back(Row{int(st.value(0).toLongLong()), TField::textOf(st.value(1))});
        if (st.value(3).toLongLong() == 1)
            m_children[st.value(2).toLongLong()].push_back(position);
    }
}

const std::vector<int> &TTreeRows::childrenOf(int index) const
{
    static const std::vector<int> none;
    const auto it = m_children.constFind(qint64(index));
    return it == m_children.constEnd() ? none : *it;
}
