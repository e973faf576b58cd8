/*
 * Reads and edits the element table mocan through a scratch query and command borrowed from the
 * caller, each left holding the last statement run here. elements() turns each row into an
 * Element. add() tests for the caption and inserts inside one transaction. remove() refuses
 * built-in ids before it deletes.
 */
#include "core/ElementCatalogue.h"

#include "core/ScratchQuery.h"
#include "platform/data/TFDCommand.h"
#include "platform/data/TFDQuery.h"
#include "platform/data/TField.h"
#include "platform/data/TransactionGuard.h"

ElementCatalogue::ElementCatalogue(TFDQuery &scratch, TFDCommand &command)
    : m_scratch(scratch), m_command(command)
{
}

QVector<ElementCatalogue::Element> ElementCatalogue::elements()
{
    TFDQuery &q = m_scratch;
    q.Close();
    q.SQL.Clear();
    q.SQL.setText(QStringLiteral("select ID,biaoti,zhuangtai,leixin,moren from mocan"));
    q.Open();
    QVector<Element> out;
    for (q.First(); !q.Eof(); q.Next()) {
        Element e;
        e.id = int(q.FieldByName(QStringLiteral("ID")).AsInteger());
        e.caption = q.FieldByName(QStringLiteral("biaoti")).AsString();
        // zhuangtai is stored inverted: 0 marks a row that starts ticked, and any other value
        // reads as unticked.
        e.ticked = q.FieldByName(QStringLiteral("zhuangtai")).AsInteger() == 0;
        e.kind = int(q.FieldByName(QStringLiteral("leixin")).AsInteger());
        // Only a moren of exactly 1 marks a built-in element, and add() stores 0.
        e.builtIn = q.FieldByName(QStringLiteral("moren")).AsInteger() == 1;
        out << e;
    }
    q.Close();
    return out;
}

bool ElementCatalogue::add(const QString &caption, Kind kind, bool ticked)
{
    // The test and the insert in one transaction: no other writer can add
    // the same caption in between.
    TransactionGuard tx(m_scratch.Connection());
    if (ScratchQuery::finds(m_scratch, QStringLiteral("SELECT * FROM  mocan where biaoti=:1"), {caption}))
        return false;
    TFDQuery &q = m_scratch;
    q.SQL.Clear();
    q.SQL.setText(QStringLiteral("insert into mocan ( biaoti,zhuangtai,leixin,moren) values(:1, :2,:3,:4)"));
    q.ParamByName(QStringLiteral("1")).setAsString(caption);
    // Stored inverted, as elements() reads it: ticked gives 0, unticked 1.
    q.ParamByName(QStringLiteral("2")).setAsInteger(ticked ? 0 : 1);
    q.ParamByName(QStringLiteral("3")).setAsInteger(kind);
    q.ParamByName(QStringLiteral("4")).setAsString(QStringLiteral("0"));
    q.ExecSQL();
    tx.commit();
    return true;
}

bool ElementCatalogue::isBuiltIn(int id)
{
    // Ids 1 to 14, and any zero or negative id, count as built-in, so 15 is the first removable
    // id.
    return id < 15;
}

bool ElementCatalogue::remove(int id)
{
    if (isBuiltIn(id))
        return false;
    m_command.CommandText.Clear();
    m_command.CommandText.setText(QStringLiteral("delete from mocan where ID =:1"));
    m_command.ParamByName(QStringLiteral("1")).setAsInteger(id);
    m_command.Execute();
    return true;
}
