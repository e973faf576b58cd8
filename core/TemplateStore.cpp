/*
 * Reads and writes the rows that make up a template: its element rows in kuaidican, its picture
 * row in kuaidpic, and its print list table through PrintList. Every statement runs on the one
 * scratch query or on that query's connection, so each method closes the query before giving it a
 * new statement and leaves it closed afterwards. The methods that change data wrap their steps in
 * a TransactionGuard and commit only after the last step. save opens its own guard and calls
 * saveBoxes inside it. deleteSubtree lets the tree pick the ids to delete and calls
 * removeBelongings for each one.
 */
#include "core/TemplateStore.h"

#include "core/PrintList.h"
#include "core/ScratchQuery.h"
#include "core/TreeTable.h"
#include "platform/data/TFDCommand.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/data/TransactionGuard.h"

namespace {

// The mark at the start of a tick box's text; only the text after it is stored as the caption.
const QString kTick = QStringLiteral("√");

} // namespace

TemplateStore::TemplateStore(TFDQuery &scratch, TFDCommand &command)
    : m_scratch(scratch), m_command(command)
{
}

// Reads every row into a list and then closes the query. With AsStored no order by is added, so
// the rows come in whatever order the database returns them.
QList<TemplateElement> TemplateStore::elements(TFDQuery &scratch, int templateId, Order order)
{
    TFDQuery &q = scratch;
    q.Close();
    q.SQL.Clear();
    q.SQL.setText(QStringLiteral("select ID,KID,biaoti,top,left,heigh,widt,leixin,mocanid  from kuaidican where KID=:1")
                  + (order == ByElement ? QStringLiteral(" order by mocanid ") : QString()));
    q.ParamByName(QStringLiteral("1")).setAsInteger(templateId);
    q.Open();
    QList<TemplateElement> rows;
    for (q.First(); !q.Eof(); q.Next()) {
        TemplateElement e;
        e.id = q.FieldByName(QStringLiteral("ID")).AsString();
        e.element = int(q.FieldByName(QStringLiteral("mocanid")).AsInteger());
        e.caption = q.FieldByName(QStringLiteral("biaoti")).AsString();
        // QRect takes x, y, width, height, so left goes to x and top to y.
        e.box = QRect(int(q.FieldByName(QStringLiteral("left")).AsInteger()),
                      int(q.FieldByName(QStringLiteral("top")).AsInteger()),
                      int(q.FieldByName(QStringLiteral("widt")).AsInteger()),
                      int(q.FieldByName(QStringLiteral("heigh")).AsInteger()));
        e.kind = int(q.FieldByName(QStringLiteral("leixin")).AsInteger());
        rows << e;
    }
    q.Close();
    return rows;
}

// Only the first row by ID is read. Value() keeps a NULL size as a null QVariant instead of
// turning it into 0.
std::optional<TemplatePaper> TemplateStore::paper(TFDQuery &scratch, int templateId)
{
    TFDQuery &q = scratch;
    q.Close();
    q.SQL.Clear();
    q.SQL.setText(QStringLiteral("Select * From kuaidpic  where kid = :1 Order By ID"));
    q.ParamByName(QStringLiteral("1")).setAsInteger(templateId);
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        return std::nullopt;
    }
    q.First();
    TemplatePaper paper;
    paper.width = q.FieldByName(QStringLiteral("pWidth")).Value();
    paper.height = q.FieldByName(QStringLiteral("PHeight")).Value();
    paper.picture = q.FieldByName(QStringLiteral("pic")).AsBytes();
    q.Close();   // the picture bytes are not kept twice
    return paper;
}

bool TemplateStore::pictureGoesTo(int templateId, bool chosen, const QString &file, int owner)
{
    // Example: a picture chosen while template 5 was open, with template 7 being saved, gives
    // false. So do no choice and an empty file name.
    return chosen && !file.isEmpty() && owner == templateId;
}

void TemplateStore::save(int templateId, int widthMm, int heightMm, const QByteArray *picture,
                         const QList<ElementBox> &boxes)
{
    // Commits only after both the picture row and the boxes are stored.
    TransactionGuard tx(m_scratch.Connection());
    TFDQuery &q = m_scratch;
    q.Close();
    q.SQL.setText(QStringLiteral("select * from kuaidpic where [kid] =:1"));
    q.ParamByName(QStringLiteral("1")).setAsInteger(templateId);
    q.Open();
    bool write = true;
    if (!q.IsEmpty()) {
        q.First();
        // A row that already holds this size and keeps its picture is left
        // as it is: rewriting it would copy the picture into new pages of
        // the file at every save.
        write = picture || q.FieldByName(QStringLiteral("pWidth")).Value() != QVariant(widthMm)
                || q.FieldByName(QStringLiteral("PHeight")).Value() != QVariant(heightMm);
        if (write)
            q.Edit();
    } else {
        // A missing row is always written. Without a picture its pic stays unset.
        q.Append();
    }
    if (write) {
        q.FieldByName(QStringLiteral("KID")).setAsInteger(templateId);
        q.FieldByName(QStringLiteral("pWidth")).setAsInteger(widthMm);
        q.FieldByName(QStringLiteral("PHeight")).setAsInteger(heightMm);
        // Without a picture an edited row keeps its stored pic.
        if (picture)
            q.FieldByName(QStringLiteral("pic")).setAsBytes(*picture);
        q.Post();
    }
    q.Close();
    saveBoxes(templateId, boxes);
    tx.commit();
}

void TemplateStore::saveBoxes(int templateId, const QList<ElementBox> &boxes)
{
    TransactionGuard tx(m_scratch.Connection());
    TFDQuery &q = m_scratch;
    // Each box reopens the query on its own element row by Id.
    for (const ElementBox &b : boxes) {
        q.Close();
        q.SQL.Clear();
        q.SQL.setText(QStringLiteral("select ID,KID,biaoti,top,left,heigh,widt,leixin from kuaidican where ID=:1"));
        q.ParamByName(QStringLiteral("1")).setAsString(b.id);
        q.Open();
        if (q.IsEmpty())
            continue;   // the row went meanwhile: nothing to store it in
        q.First();
        q.Edit();
        // Sets the row's template to the one being saved.
        q.FieldByName(QStringLiteral("KID")).setAsInteger(templateId);
        // A tick box shows a tick before its caption; the caption is what
        // follows the tick.
        QString caption = b.text;
        // Example: a tick box whose text is "√寄件人" stores "寄件人". Text without a tick is stored
        // whole, and other kinds always store the whole text.
        if (q.FieldByName(QStringLiteral("leixin")).AsInteger() == 2) {
            const int tick = b.text.indexOf(kTick);
            if (tick >= 0)
                caption = b.text.mid(tick + kTick.size());
        }
        q.FieldByName(QStringLiteral("biaoti")).setAsString(caption);
        q.FieldByName(QStringLiteral("left")).setAsInteger(b.box.x());
        q.FieldByName(QStringLiteral("top")).setAsInteger(b.box.y());
        q.FieldByName(QStringLiteral("widt")).setAsInteger(b.box.width());
        q.FieldByName(QStringLiteral("heigh")).setAsInteger(b.box.height());
        q.Post();
    }
    q.Close();
    tx.commit();
}

// 0 is the root and returns true without a query. count(*) always yields exactly one row, so
// Fields(0) can be read.
bool TemplateStore::exists(TFDQuery &scratch, int templateId)
{
    if (templateId == 0)
        return true;
    scratch.Close();
    scratch.SQL.Clear();
    scratch.SQL.setText(QStringLiteral("select count(*) from kuaidname where Id=:1"));
    scratch.ParamByName(QStringLiteral("1")).setAsInteger(templateId);
    scratch.Open();
    const bool found = scratch.Fields(0).AsInteger() > 0;
    scratch.Close();
    return found;
}

bool TemplateStore::isPlaced(int templateId, int element)
{
    // The values bind in parameter order: :1 is the element and :2 the template.
    return ScratchQuery::finds(m_scratch, QStringLiteral("select * from kuaidican where mocanid =:1 and KID =:2 "),
                               {element, templateId});
}

void TemplateStore::place(PrintList &list, const TemplateElement &e, bool builtIn)
{
    TransactionGuard tx(m_scratch.Connection());
    // The query is closed before the column is added, so that step starts from a closed query.
    m_scratch.Close();
    list.addColumn(e.caption);
    // The box goes in as top = y, left = x, heigh = height and widt = width. moren is 1 only for a
    // built-in element.
    m_scratch.Connection()->ExecSQL(
        QStringLiteral("insert into kuaidican (mocanid,KID,biaoti,top,left,heigh,widt,moren,leixin) "
                       "values(:1,:2,:3,:4,:5,:6,:7,:8,:9)"),
        {e.element, list.templateId(), e.caption, e.box.y(), e.box.x(), e.box.height(), e.box.width(),
         builtIn ? 1 : 0, e.kind});
    tx.commit();
}

void TemplateStore::removeBelongings(int templateId)
{
    TFDConnection *conn = m_scratch.Connection();
    conn->ExecSQL(QStringLiteral(" delete from kuaidican  where KID =:1  "), {templateId});
    conn->ExecSQL(QStringLiteral(" delete from kuaidpic   where KID =:1  "), {templateId});
    // The list is built here without a column query. drop removes the table only if it exists.
    PrintList(templateId, m_scratch, m_command).drop();
}

QList<int> TemplateStore::deleteSubtree(const TreeTable &tree, int templateId)
{
    // The tree decides which ids are deleted. removeBelongings runs once for each of them.
    return tree.deleteSubtree(m_scratch.Connection(), templateId,
                              [this](int id) { removeBelongings(id); });
}
