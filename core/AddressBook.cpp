#include "core/AddressBook.h"

#include "core/ImportRun.h"
#include "platform/data/EDatabaseError.h"
#include "platform/data/SqlStatement.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/data/TField.h"
#include "platform/data/TransactionGuard.h"

#include <mutex>

namespace {

// An id read from a grid as text goes into a statement as a number.
QVariant idValue(const QString &text)
{
    bool ok = false;
    const qlonglong id = text.toLongLong(&ok);
    return ok ? QVariant(id) : QVariant(text);
}

// The first row of a statement, its first 'columns' values; empty when it
// gives no row.
QVariantList firstRow(TFDConnection *conn, const QString &sql, const QVariantList &values, int columns)
{
    std::lock_guard<std::recursive_mutex> lock(conn->mutex());
    const std::shared_ptr<SqlStatement> st = conn->statement(sql);
    ResetOnExit reset(*st);
    for (int i = 0; i < values.size(); ++i)
        st->bind(i + 1, values.at(i));
    QVariantList row;
    if (st->step())
        for (int c = 0; c < columns; ++c)
            row << st->value(c);
    return row;
}

AddressBook::Address textsOf(const QVariantList &row)
{
    AddressBook::Address texts;
    for (int i = 0; i < AddressBook::addressColumns().size(); ++i)
        texts << (i < row.size() && !row.at(i).isNull() ? row.at(i).toString() : QString());
    return texts;
}

// Eight texts, as the address columns take them.
QVariantList valuesOf(const AddressBook::Address &address)
{
    QVariantList values;
    for (int i = 0; i < AddressBook::addressColumns().size(); ++i)
        values << QVariant(address.value(i));
    return values;
}

// The names, each after 'prefix', separated by commas.
QString prefixed(const QString &prefix, const QStringList &names)
{
    QStringList out;
    for (const QString &name : names)
        out << prefix + name;
    return out.join(QLatin1Char(','));
}

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// An address id above 2^53 leaves the table no room for the ids the
// database hands out after it: one at 2^63-1 makes every later save fail.
const qlonglong kIdLimit = qlonglong(1) << 53;

bool idBeyondKeySpace(const QVariant &id)
{
    switch (id.typeId()) {
    case QMetaType::Double:
        return id.toDouble() > double(kIdLimit);
    case QMetaType::QString: {
        bool ok = false;
        const qlonglong n = id.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n > kIdLimit;
        const double d = id.toString().trimmed().toDouble(&ok);
        return ok && d > double(kIdLimit);
    }
    default:
        return id.isValid() && id.toLongLong() > kIdLimit;
    }
}

} // namespace

AddressBook::AddressBook(TFDConnection *conn) : m_conn(conn) {}

const QStringList &AddressBook::addressColumns()
{
    static const QStringList columns{QStringLiteral("shname"), QStringLiteral("gongsi"), QStringLiteral("diqu"),
                                     QStringLiteral("youbian"), QStringLiteral("phone"), QStringLiteral("TEL"),
                                     QStringLiteral("address"), QStringLiteral("beizu")};
    return columns;
}

void AddressBook::openContacts(TFDQuery &grid, int kind)
{
    grid.Close();
    grid.SQL.Clear();
    grid.SQL.Add(kind == 1 ? QStringLiteral("select * from kehu where ty = 1 ")
                           : QStringLiteral("select * from kehu where ty = 0 "));
    grid.Open();
}

void AddressBook::openAddresses(TFDQuery &grid, const QString &contactId)
{
    grid.Close();
    grid.SQL.Clear();
    grid.SQL.Add(QStringLiteral("select id,kehuid,shname,gongsi,diqu,youbian, phone,tel, address,beizu "
                                "from kehuaddress where kehuid=:kehuid  "));
    grid.ParamByName(QStringLiteral("kehuid")).setValue(idValue(contactId));
    grid.Open();
}

void AddressBook::openExport(TFDQuery &query)
{
    query.Close();
    query.SQL.Clear();
    query.SQL.Add(QStringLiteral("select b.id,b.shname,b.gongsi,b.diqu,b.youbian, b.phone,b.tel, b.address,b.beizu "
                                 "from kehu a ,kehuaddress b where a.id=b.kehuid "));
    query.Open();
}

namespace {

const QString &pickQuery()
{
    static const QString sql = QStringLiteral(
        "select a.ty, b.id,b.shname,b.youbian,b.gongsi,b.diqu, b.phone,b.tel, b.address,b.beizu "
        "from kehu a ,kehuaddress b where a.id=b.kehuid");
    return sql;
}

} // namespace

void AddressBook::openRecipientAddresses(TFDQuery &grid)
{
    grid.Close();
    grid.SQL.Clear();
    grid.SQL.Add(pickQuery() + QStringLiteral("  and a.ty= 0 "));
    grid.Open();
}

void AddressBook::openAddressesNamed(TFDQuery &grid, const QString &name)
{
    grid.Close();
    grid.SQL.Clear();
    grid.SQL.Add(pickQuery() + QStringLiteral(" and a.name =:name  "));
    grid.ParamByName(QStringLiteral("name")).setAsString(name);
    grid.Open();
}

void AddressBook::findRecipientAddresses(TFDQuery &grid, const QString &person, const QString &street,
                                         const QString &mobile)
{
    grid.Close();
    grid.SQL.Clear();
    grid.SQL.Add(pickQuery()
                 + QStringLiteral(" and a.ty= 0 and b.shname like '%'||:shname||'%' and b.address like "
                                  "'%'||:address||'%'  and b.phone like '%'||:phone||'%'   "));
    grid.ParamByName(QStringLiteral("shname")).setAsString(person);
    grid.ParamByName(QStringLiteral("address")).setAsString(street);
    grid.ParamByName(QStringLiteral("phone")).setAsString(mobile);
    grid.Open();
}

void AddressBook::names(QStringList &recipients, QStringList &others)
{
    recipients.clear();
    others.clear();
    std::lock_guard<std::recursive_mutex> lock(m_conn->mutex());
    const std::shared_ptr<SqlStatement> st = m_conn->statement(QStringLiteral("select id,name,ty from kehu "));
    ResetOnExit reset(*st);
    while (st->step()) {
        // A recipient is a contact whose kind is the number 0; a kind
        // stored as text, or none, is not.
        const SqlStatement::Value kind = st->column(2);
        const SqlStatement::StorageClass ty = kind.storageClass();
        const bool recipient = (ty == SqlStatement::Integer || ty == SqlStatement::Real) && kind.real() == 0;
        // Tens of thousands of names: each value is looked up once, and a
        // text is read as it is, without a QVariant; any other value as a
        // field shows it.
        const SqlStatement::Value name = st->column(1);
        (recipient ? recipients : others)
            << (name.storageClass() == SqlStatement::Text ? name.text() : TField::textOf(st->value(1)));
    }
}

QString AddressBook::contactName(const QString &contactId)
{
    const QVariantList row = firstRow(m_conn, QStringLiteral("select name from kehu where id = ?"),
                                      {idValue(contactId)}, 1);
    return row.isEmpty() || row.at(0).isNull() ? QString() : row.at(0).toString();
}

AddressBook::Address AddressBook::firstAddress(const QString &contactId)
{
    return textsOf(firstRow(m_conn,
                            QStringLiteral("select shname,gongsi,diqu,youbian,phone,tel,address,beizu "
                                           "from kehuaddress where kehuid = ?"),
                            {idValue(contactId)}, 8));
}

AddressBook::Address AddressBook::address(const QString &addressId)
{
    return textsOf(firstRow(m_conn,
                            QStringLiteral("select shname,gongsi,diqu,youbian,phone,tel,address,beizu "
                                           "from kehuaddress where id = ?"),
                            {idValue(addressId)}, 8));
}

qlonglong AddressBook::insertContact(int kind, const QString &name)
{
    m_conn->ExecSQL(QStringLiteral("insert into kehu (ty, Name) values (?, ?)"), {kind, name});
    return firstRow(m_conn, QStringLiteral("select last_insert_rowid()"), {}, 1).value(0).toLongLong();
}

// The statement that writes a new address with the given columns.
QString AddressBook::insertStatement(const QStringList &columns)
{
    return QStringLiteral("insert into kehuaddress (%1) values (%2)")
        .arg(columns.join(QLatin1Char(',')), placeholders(int(columns.size())));
}

// Every new address is written by this one statement, the values of the
// columns named in 'insert', but a new recipient's (prepareRecipientRow).
void AddressBook::insertAddress(const QString &insert, const QVariantList &values)
{
    m_conn->ExecSQL(insert, values);
}

qlonglong AddressBook::save(const QString &contactId, int kind, const QString &name, const QString &addressId,
                            const Address &address)
{
    TransactionGuard tx(m_conn);
    // The contact, by its id or by its name.
    const QVariantList contact =
        contactId.isEmpty()
            ? firstRow(m_conn, QStringLiteral("select id from kehu where name = ?"), {name}, 1)
            : firstRow(m_conn, QStringLiteral("select id from kehu where id = ?"), {idValue(contactId)}, 1);
    qlonglong K;
    if (contact.isEmpty()) {
        K = insertContact(kind, name);
    } else {
        K = contact.at(0).toLongLong();
        m_conn->ExecSQL(QStringLiteral("update kehu set ty = ?, Name = ? where id = ?"), {kind, name, K});
    }

    // The address, by its id or the contact's first.
    const QVariantList found =
        addressId.isEmpty()
            ? firstRow(m_conn, QStringLiteral("select id from kehuaddress where kehuid = ?"), {K}, 1)
            : firstRow(m_conn, QStringLiteral("select id from kehuaddress where id = ?"), {idValue(addressId)}, 1);
    QVariantList values = QVariantList{K} + valuesOf(address);
    if (found.isEmpty()) {
        insertAddress(ownedInsert(), values);
    } else {
        values << found.at(0);
        m_conn->ExecSQL(QStringLiteral("update kehuaddress set kehuID = ?, %1 = ? where id = ?")
                            .arg(addressColumns().join(QStringLiteral(" = ?, "))),
                        values);
    }
    tx.commit();
    return K;
}

void AddressBook::addAddress(const QString &contactId, const Address &address)
{
    insertAddress(ownedInsert(), QVariantList{idValue(contactId)} + valuesOf(address));
}

// A contact's address with all eight texts.
const QString &AddressBook::ownedInsert()
{
    static const QString insert = insertStatement(QStringList{QStringLiteral("kehuID")} + addressColumns());
    return insert;
}

void AddressBook::deleteContact(const QString &contactId)
{
    TransactionGuard tx(m_conn);
    m_conn->ExecSQL(QStringLiteral("delete from kehu where id = ?"), {idValue(contactId)});
    m_conn->ExecSQL(QStringLiteral("delete from kehuaddress where kehuid = ?"), {idValue(contactId)});
    tx.commit();
}

void AddressBook::deleteAddress(const QString &addressId)
{
    m_conn->ExecSQL(QStringLiteral("delete from kehuaddress where id = ?"), {idValue(addressId)});
}

// The view through which a new recipient and its address are written by
// one statement: its trigger writes the contact, then the address with the
// contact's id. The database takes back a failing statement whole, the
// trigger's writes with it: a statement that can stop midway (a constraint,
// a trigger that raises) gets a statement journal, and the errors that can
// stop any other (memory, disk) take back the whole transaction, which the
// guard reports. So the row needs no savepoint of its own, whose journal
// copies every page a row touches and costs more than the row's inserts.
// The view and its trigger belong to the connection; they are made when
// first needed, and again when a transaction taken back took them with it.
void AddressBook::prepareRecipientRow()
{
    static const QStringList columns = addressColumns().mid(0, 7);   // every column but the remark
    static const QString view =
        QStringLiteral("create temp view if not exists new_recipient as select %1")
            .arg(prefixed(QStringLiteral("null as "), columns));
    static const QString trigger =
        QStringLiteral("create temp trigger if not exists new_recipient_insert instead of insert on new_recipient "
                       "begin "
                       "insert into kehu (ty, Name) values (0, new.shname); "
                       "insert into kehuaddress (kehuID, %1) values (last_insert_rowid(), %2); "
                       "end")
            .arg(columns.join(QLatin1Char(',')), prefixed(QStringLiteral("new."), columns));
    m_conn->ExecSQL(view);
    m_conn->ExecSQL(trigger);
}

void AddressBook::addRecipient(TransactionGuard &tx, const QString &name, const QStringList &details)
{
    static const QString insert = QStringLiteral("insert into temp.new_recipient values (%1)").arg(placeholders(7));
    prepareRecipientRow();
    QVariantList values{name};
    for (int i = 0; i < 6; ++i)
        values << QVariant(details.value(i));
    // The contact and its address are one statement, so one row of the
    // guard: a failing address takes back its contact, and nothing before it.
    tx.row([&] { m_conn->ExecSQL(insert, values); }, TransactionGuard::OneStatement);
}

void AddressBook::addUnowned(const QList<QStringView> &items)
{
    const int n = int(addressColumns().size());
    // The last item is never taken; the eight before it are the texts.
    if (items.size() - 1 > n)
        throw EDatabaseError(QStringLiteral("参数序号 %1 超出范围").arg(n));
    if (items.size() - 1 < n)
        throw EDatabaseError(
            QStringLiteral("参数 [%1] 没有赋值").arg(addressColumns().at(items.isEmpty() ? 0 : int(items.size()) - 1)));
    QVariantList values;
    values.reserve(n);
    for (int i = 0; i < n; ++i)
        values << QVariant(QString::fromRawData(items.at(i).data(), items.at(i).size()));
    static const QString insert = insertStatement(addressColumns());
    insertAddress(insert, values);
}

void AddressBook::importDataset(TFDQuery &source)
{
    const QStringList columns = QStringList{QStringLiteral("id")} + addressColumns();
    const int width = source.FieldCount();
    const QString insert = insertStatement(columns.mid(0, width));
    ImportRun::run(m_conn, [&](TransactionGuard &tx) {
        int row = 0;
        source.First();
        while (!source.Eof()) {
            ++row;
            if (idBeyondKeySpace(source.Fields(0).Value()))
                throw EDatabaseError(QStringLiteral("第 %1 行的 Id %2 太大：地址的 Id 不能大于 %3")
                                         .arg(row)
                                         .arg(source.Fields(0).AsString())
                                         .arg(kIdLimit));
            if (width > columns.size())
                throw EDatabaseError(QStringLiteral("字段序号 %1 超出范围").arg(columns.size()));
            QVariantList values;
            values.reserve(width);
            for (int i = 0; i < width; ++i)
                values << source.Fields(i).Value();
            tx.row([&] { insertAddress(insert, values); }, TransactionGuard::OneStatement);
            source.Next();
        }
    });
}
