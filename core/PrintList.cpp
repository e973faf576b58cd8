#include "core/PrintList.h"

#include "core/ScratchQuery.h"
#include "platform/data/EDatabaseError.h"
#include "platform/data/SqlStatement.h"
#include "platform/data/TFDCommand.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/data/TField.h"
#include "platform/data/TransactionGuard.h"

#include <QRegularExpression>

#include <memory>
#include <vector>

namespace {

// A name between double quotes, as SQL quotes identifiers.
QString quotedName(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// SQLite compares column names ignoring the case of ASCII letters only.
QString asciiLower(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return out;
}

} // namespace

PrintList::PrintList(int templateId, TFDQuery &scratch, TFDCommand &command, TFDQuery *columnQuery)
    : m_id(templateId), m_name(nameOf(templateId)), m_scratch(scratch), m_command(command),
      m_columnQuery(columnQuery ? columnQuery : &scratch)
{
}

QString PrintList::nameOf(int templateId)
{
    return QStringLiteral("a") + QString::number(templateId);
}

const QStringList &PrintList::recipientColumns()
{
    static const QStringList columns{"收件人姓名", "收件人邮编", "收件人单位", "收件人地区",
                                     "收件人手机", "收件人电话", "收件人地址"};
    return columns;
}

const QStringList &PrintList::senderColumns()
{
    static const QStringList columns{"寄件人姓名", "寄件人邮编", "寄件人单位", "寄件人地区",
                                     "寄件人手机", "寄件人电话", "寄件人地址"};
    return columns;
}

const QStringList &PrintList::standardColumns()
{
    static const QStringList columns = recipientColumns() + senderColumns();
    return columns;
}

bool PrintList::exists()
{
    return ScratchQuery::finds(
        m_scratch, QStringLiteral("SELECT  name  FROM sqlite_master where type = 'table' and name = :1 "), {m_name});
}

void PrintList::create()
{
    if (exists())
        return;
    TFDQuery &q = m_scratch;
    q.SQL.Clear();
    q.SQL.setText(QStringLiteral("CREATE TABLE '") + m_name + QStringLiteral("' (Id integer PRIMARY KEY AUTOINCREMENT )"));
    q.ExecSQL();
}

TFDQuery &PrintList::openColumns()
{
    // Without rows: a long list costs nothing to learn the columns of, or
    // to append to.
    TFDQuery &q = m_scratch;
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select * from ") + m_name + QStringLiteral(" limit 0"));
    q.Open();
    return q;
}

QStringList PrintList::columns()
{
    return openColumns().fieldNames();
}

bool PrintList::columnAllowed(const QString &caption, QString &why)
{
    if (caption.isEmpty()) {
        why = QStringLiteral("名称为空");
        return false;
    }
    TFDQuery &q = m_scratch;
    q.Close();
    q.SQL.Clear();
    q.SQL.setText(QStringLiteral("PRAGMA table_info(") + quotedName(m_name) + QLatin1Char(')'));
    q.Open();
    const QString wanted = asciiLower(caption);
    bool clash = false;
    for (q.First(); !q.Eof(); q.Next())
        if (asciiLower(q.FieldByName(QStringLiteral("name")).AsString()) == wanted)
            clash = true;
    q.Close();
    if (clash) {
        why = QStringLiteral("打印列表%1中已有同名的列").arg(m_name);
        return false;
    }
    return true;
}

void PrintList::addColumn(const QString &caption)
{
    TFDQuery &q = *m_columnQuery;
    q.Close();
    q.SQL.Clear();
    // varchar: text affinity, so a postcode 010020 keeps its leading zero.
    q.SQL.setText(QStringLiteral("alter table  ") + quotedName(m_name) + QStringLiteral("  add ")
                  + quotedName(caption) + QStringLiteral(" varchar(100)"));
    q.ExecSQL();
}

void PrintList::drop()
{
    if (exists()) {
        m_command.CommandText.Clear();
        m_command.CommandText.Add(QStringLiteral(" DROP TABLE \"") + m_name + QLatin1Char('"'));
        m_command.Execute();
    }
}

namespace {

// The statement a query shows a whole list by; a search adds its condition.
QString allRows(const QString &list)
{
    return QStringLiteral("select * from [") + list + QStringLiteral("] ");
}

} // namespace

void PrintList::openAll(TFDQuery &query)
{
    query.Close();
    query.SQL.Clear();
    query.SQL.Add(allRows(m_name));
    query.Open();
}

void PrintList::openSearch(TFDQuery &query, const QString &text)
{
    query.Close();
    query.SQL.Clear();
    query.SQL.Add(allRows(m_name) + QStringLiteral("where 收件人姓名 like :name or 收件人地址 like :address  "));
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    query.ParamByName(QStringLiteral("name")).setAsString(pattern);
    query.ParamByName(QStringLiteral("address")).setAsString(pattern);
    query.Open();
}

int PrintList::listOpenIn(const TFDQuery &query)
{
    // A new statement text closes a query, so an open query still has the
    // text it was opened with.
    if (!query.Active())
        return -1;
    static const QRegularExpression opened(QStringLiteral("^select \\* from \\[a(-?[0-9]+)\\] "));
    const QRegularExpressionMatch m = opened.match(query.SQL.Text());
    if (!m.hasMatch())
        return -1;
    bool ok = false;
    const int n = m.captured(1).toInt(&ok);
    return ok && nameOf(n) == QLatin1Char('a') + m.captured(1) ? n : -1;
}

PrintList::Row PrintList::row(qlonglong id)
{
    TFDQuery &q = m_scratch;
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(allRows(m_name) + QStringLiteral("where Id=:id "));
    q.ParamByName(QStringLiteral("id")).setAsInteger(id);
    q.Open();
    Row values;
    if (!q.IsEmpty())
        for (int c = 0; c < q.FieldCount(); ++c)
            values << Cell{q.fieldName(c), q.currentValue(c)};
    q.Close();
    return values;
}

void PrintList::append(const Row &values)
{
    // One statement: the database takes a failing row back by itself.
    m_command.CommandText.setText(appendSql(values));
    for (int i = 0; i < values.size(); ++i)
        m_command.Params()[i].setValue(values.at(i).value);
    m_command.Execute();
}

const QString &PrintList::appendSql(const Row &values)
{
    // A run of rows of the same columns (an import) builds its text once.
    bool same = values.size() == m_appendColumns.size();
    for (int i = 0; same && i < values.size(); ++i)
        same = values.at(i).column == m_appendColumns.at(i);
    if (!same || m_appendSql.isEmpty()) {
        m_appendColumns.clear();
        QStringList names;
        QStringList marks;
        for (int i = 0; i < values.size(); ++i) {
            m_appendColumns << values.at(i).column;
            names << quotedName(values.at(i).column);
            marks << QStringLiteral(":v") + QString::number(i);
        }
        m_appendSql = values.isEmpty() ? QStringLiteral("insert into ") + m_name + QStringLiteral(" default values")
                                       : QStringLiteral("insert into ") + m_name + QStringLiteral(" (")
                                             + names.join(QLatin1Char(',')) + QStringLiteral(") values (")
                                             + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return m_appendSql;
}

bool PrintList::update(qlonglong id, const Row &values)
{
    TransactionGuard tx(m_command.Connection());
    if (!ScratchQuery::finds(m_scratch, QStringLiteral("select Id from ") + m_name + QStringLiteral(" where Id=:id "),
                             {id}))
        return false;
    if (!values.isEmpty()) {
        QStringList assignments;
        for (int i = 0; i < values.size(); ++i)
            assignments << quotedName(values.at(i).column) + QStringLiteral("=:v") + QString::number(i);
        m_command.CommandText.Clear();
        m_command.CommandText.Add(QStringLiteral("update ") + m_name + QStringLiteral(" set ")
                                  + assignments.join(QLatin1Char(',')) + QStringLiteral(" where Id=:id "));
        for (int i = 0; i < values.size(); ++i)
            m_command.Params()[i].setValue(values.at(i).value);
        m_command.ParamByName(QStringLiteral("id")).setAsInteger(id);
        m_command.Execute();
    }
    tx.commit();
    return true;
}

void PrintList::remove(qlonglong id)
{
    m_command.CommandText.Clear();
    m_command.CommandText.Add(QStringLiteral("delete  from  ") + m_name + QStringLiteral("  where id=:id "));
    m_command.ParamByName(QStringLiteral("id")).setAsInteger(id);
    m_command.Execute();
}

PrintList::Address PrintList::addressAt(TFDQuery &addresses, int firstField)
{
    Address a;
    for (int k = 0; k < recipientColumns().size(); ++k) {
        const QString s = addresses.Fields(firstField + k).AsString();
        a << (s.isNull() ? QStringLiteral("") : s);
    }
    return a;
}

PrintList::Row PrintList::recipientRow(const QStringList &have, const Address &address) const
{
    Row values;
    for (const QString &column : have) {
        const int k = recipientColumns().indexOf(column);
        if (k >= 0)
            values << Cell{column, address.value(k)};
    }
    return values;
}

void PrintList::appendRecipient(const Address &address)
{
    append(recipientRow(columns(), address));
}

void PrintList::appendRecipients(const TFDQuery &addresses, const QList<int> &rows, int firstField)
{
    if (rows.isEmpty())
        return;
    // The recipient columns the list has and the place in an address each
    // takes its value from, found once for the run; the insert is prepared
    // once, and each row only binds the address's bytes, as the address
    // query holds them, and runs it (a NULL field is the empty text).
    const QStringList have = columns();
    m_scratch.Close();
    Row last = recipientRow(have, Address());
    std::vector<int> from;
    for (const Cell &c : last)
        from.push_back(int(recipientColumns().indexOf(c.column)));
    const QString sql = appendSql(last);
    TFDConnection *conn = m_command.Connection();
    if (!conn)
        throw EDatabaseError(QStringLiteral("命令没有连接"));
    TransactionGuard tx(conn, TransactionGuard::KeepRowsBefore);
    {
        const std::shared_ptr<SqlStatement> st = conn->statement(sql);
        QByteArray scratch;
        for (int row : rows)
            tx.row(
                [&] {
                    ResetOnExit reset(*st);
                    for (size_t i = 0; i < from.size(); ++i)
                        st->bindText(int(i) + 1, addresses.textBytes(row, firstField + from[i], scratch));
                    st->run();
                },
                TransactionGuard::OneStatement);
        for (size_t i = 0; i < from.size(); ++i) {
            const QString s = QString::fromUtf8(addresses.textBytes(rows.last(), firstField + from[i], scratch));
            last[int(i)].value = s.isNull() ? QStringLiteral("") : s;
        }
    }
    tx.commit();
    // The command is left with the last row's insert, as appending the rows
    // one by one through it leaves it.
    m_command.CommandText.setText(sql);
    for (int i = 0; i < last.size(); ++i)
        m_command.Params()[i].setValue(last.at(i).value);
}

bool PrintList::setSender(const Address &address)
{
    // One assignment per sender column the list has, in its order.
    const QStringList have = columns();
    m_scratch.Close();
    QStringList assignments;
    QVariantList values;
    for (const QString &name : have) {
        const int k = senderColumns().indexOf(name);
        if (k < 0)
            continue;
        assignments << name + QStringLiteral("=:v") + QString::number(assignments.size());
        values << address.value(k);
    }
    if (assignments.isEmpty())
        return false;
    // Every row gets this sender.
    m_command.CommandText.Clear();
    m_command.CommandText.Add(QStringLiteral("Update  ") + m_name + QStringLiteral(" Set ")
                              + assignments.join(QLatin1Char(',')));
    for (int i = 0; i < values.size(); ++i)
        m_command.Params()[i].setValue(values.at(i));
    m_command.Execute();
    return true;
}

void PrintList::moveToHistory()
{
    // A standard column the list lacks (a template laid out without the
    // telephones) goes into the history as NULL: every list can be moved.
    const QStringList have = columns();
    m_scratch.Close();
    QStringList values;
    for (const QString &c : standardColumns())
        values << (have.contains(c) ? QLatin1Char('[') + c + QLatin1Char(']') : QStringLiteral("NULL"));
    TransactionGuard tx(m_command.Connection());
    // The rows into the history, all with the time of this move.
    m_command.CommandText.Clear();
    m_command.CommandText.Add(QStringLiteral("insert into dayinlog select null,") + values.join(QLatin1Char(','))
                              + QStringLiteral(" ,datetime('now','localtime')  from  ") + m_name
                              + QStringLiteral(" "));
    m_command.Execute();
    // The list emptied.
    m_command.CommandText.Clear();
    m_command.CommandText.Add(QStringLiteral("delete  from  ") + m_name + QStringLiteral(" "));
    m_command.Execute();
    tx.commit();
}

void PrintList::putBack(const QStringList &values)
{
    // The standard columns the list has get their values; a list without
    // any of them gets an empty row.
    const QStringList have = columns();
    m_scratch.Close();
    Row kept;
    for (int i = 0; i < standardColumns().size(); ++i)
        if (have.contains(standardColumns().at(i)))
            kept << Cell{standardColumns().at(i), values.value(i)};
    append(kept);
}
