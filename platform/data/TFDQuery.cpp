#include "platform/data/TFDQuery.h"

#include "platform/data/EDatabaseError.h"
#include "platform/data/KeyedSelect.h"
#include "platform/data/SqlStatement.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/EFileError.h"
#include "platform/data/SafeFile.h"

#include <QFile>

#include <algorithm>
#include <limits>
#include <sqlite3.h>

// Rows read at Open: a screenful of the largest grid, and then some.
static const int kFirstPiece = 100;
// Rows read each time the cursor or a grid needs more.
static const int kPiece = 1000;

namespace {

// Holds the engine's own (recursive) lock of the handle over a run of
// calls: each call of the run then finds it held by its thread and need not
// take it again, where reading a row would take it once per column.
class EngineLock
{
public:
    explicit EngineLock(sqlite3 *db) : m_mutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(m_mutex); }
    ~EngineLock() { sqlite3_mutex_leave(m_mutex); }
    EngineLock(const EngineLock &) = delete;
    EngineLock &operator=(const EngineLock &) = delete;

private:
    sqlite3_mutex *m_mutex;
};

} // namespace

static QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

TFDQuery::TFDQuery(QObject *parent) : QObject(parent)
{
    // A new statement text closes the query and drops every parameter value.
    SQL.setOnChange([this] {
        Close();
        m_params.parse(SQL.Text());
    });
}

TFDQuery::~TFDQuery()
{
    SQL.setOnChange(nullptr);
    releasePiece();
}

// Statements go under the connection's lock, as they came.
void TFDQuery::releasePiece()
{
    if (!m_piece)
        return;
    if (m_conn) {
        std::lock_guard<std::recursive_mutex> lock(m_conn->mutex());
        m_piece.reset();
    } else {
        m_piece.reset();
    }
}

void TFDQuery::connectionClosing()
{
    Close();
}

void TFDQuery::setConnection(TFDConnection *conn)
{
    if (m_conn == conn)
        return;
    Close();
    if (m_conn)
        disconnect(m_conn, nullptr, this, nullptr);
    m_conn = conn;
    if (m_conn)
        connect(m_conn, &TFDConnection::closing, this, &TFDQuery::connectionClosing, Qt::DirectConnection);
}

void TFDQuery::Open(const QString &sql)
{
    SQL.setText(sql);
    Open();
}

void TFDQuery::Open()
{
    if (Active())
        return;
    if (!m_conn)
        throw EDatabaseError(QStringLiteral("查询没有连接"));
    std::lock_guard<std::recursive_mutex> lock(m_conn->mutex());
    sqlite3 *db = m_conn->handle();
    const QString text = SQL.Text();
    QStringList names, origins, tables;
    auto readColumns = [&](const SqlStatement &st) {
        const int cols = st.columnCount();
        for (int c = 0; c < cols; ++c) {
            names << st.columnName(c);
            origins << st.columnOrigin(c);
            tables << st.columnTable(c);
        }
    };
    TRowStore rows;
    if (KeyedSelect::parse(text)) {
        SqlStatement st(db, text);
        m_params.bindTo(st);
        readColumns(st);
        rows.reset(names.size());
        std::unique_ptr<SqlStatement> piece = pieceFor(db, st, text, names, origins, tables);
        if (piece) {
            // The first rows now, the rest on demand.
            m_piece = std::move(piece);
            m_after = std::numeric_limits<qlonglong>::min();
            m_skip.clear();
            m_sourceEof = false;
            try {
                SqlStatement top(db, m_upToSql);
                m_upTo = top.step() ? top.value(0).toLongLong() : 0;
                rows.reserveRows(kFirstPiece);
                readPiece(rows, kFirstPiece, names);
                if (m_sourceEof)
                    m_piece.reset();
            } catch (...) {
                m_piece.reset();
                m_sourceEof = true;
                throw;
            }
        } else {
            EngineLock engine(db);
            while (st.step())
                rows.appendFrom(st.raw());
            m_sourceEof = true;
        }
    } else {
        // Read whole, on a statement kept for the next opening of the same
        // text (a scalar read once per imported row). Its columns are taken
        // after the first step, which prepares it anew when the tables
        // changed since it was kept.
        const std::shared_ptr<SqlStatement> st = m_conn->statement(text);
        ResetOnExit reset(*st);
        m_params.bindTo(*st);
        EngineLock engine(db);
        bool more = st->step();
        readColumns(*st);
        rows.reset(names.size());
        for (; more; more = st->step())
            rows.appendFrom(st->raw());
        m_sourceEof = true;
    }
    emit beforeOpen();
    m_names = names;
    m_origins = origins;
    m_tables = tables;
    m_rows = std::move(rows);
    m_dbRows = m_rows.rowCount();
    m_state = dsBrowse;
    m_row = m_rows.rowCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_rows.rowCount() == 0;
    emit afterOpen();
}

// The statement that reads the next rows of 'st' by row id, when 'st' can
// be read that way (see KeyedSelect); nothing when it is to be read whole.
std::unique_ptr<SqlStatement> TFDQuery::pieceFor(sqlite3 *db, const SqlStatement &st, const QString &text,
                                                 const QStringList &names, const QStringList &origins,
                                                 const QStringList &tables)
{
    const std::optional<KeyedSelect> select = KeyedSelect::parse(text);
    if (!select || names.isEmpty())
        return nullptr;
    // Every column a column of that table: no expression, so no aggregate.
    for (int c = 0; c < names.size(); ++c)
        if (origins.at(c).isEmpty() || tables.at(c).compare(select->table(), Qt::CaseInsensitive) != 0)
            return nullptr;
    try {
        // A name for the row id that no column of the table takes.
        QStringList columns;
        {
            QString quotedTable = select->table();
            quotedTable.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            SqlStatement info(db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(quotedTable));
            while (info.step())
                columns << info.value(1).toString().toLower();
        }
        QString rowid;
        for (const char *name : {"rowid", "_rowid_", "oid"}) {
            if (!columns.contains(QLatin1String(name))) {
                rowid = QLatin1String(name);
                break;
            }
        }
        if (rowid.isEmpty() || !KeyedSelect::readsInRowidOrder(db, text))
            return nullptr;
        auto piece = std::make_unique<SqlStatement>(db, select->pieceSql(rowid));
        // The statement's own parameters keep their places; the piece's
        // three follow them.
        const int own = st.parameterCount();
        if (piece->parameterCount() != own + 3 || piece->columnCount() != names.size() + 1)
            return nullptr;
        for (int i = 1; i <= own; ++i)
            if (piece->parameterName(i) != st.parameterName(i))
                return nullptr;
        for (int c = 0; c < names.size(); ++c)
            if (piece->columnName(c) != names.at(c))
                return nullptr;
        m_params.bindTo(*piece, own);
        m_upToSql = select->maxRowidSql(rowid);
        return piece;
    } catch (const EDatabaseError &) {
        // A table without row ids, a view: read whole.
        return nullptr;
    }
}

// Reads the next rows, up to 'limit' of them (-1: all), into 'into'. Rows
// the query wrote itself are skipped: they are in memory already.
void TFDQuery::readPiece(TRowStore &into, int limit, const QStringList &names)
{
    SqlStatement &st = *m_piece;
    const int after = st.parameterCount() - 2;
    EngineLock engine(m_conn->handle());
    try {
        do {
            st.rewind();
            st.bind(after, m_after);
            st.bind(after + 1, m_upTo);
            st.bind(after + 2, limit);
            int stepped = 0;
            while (st.step()) {
                if (stepped++ == 0) {
                    // The table may have gained columns since the query was
                    // opened ("*" then names them too); the query keeps its own.
                    const int cols = int(names.size());
                    bool same = st.columnCount() > cols;
                    for (int c = 0; same && c < cols; ++c)
                        same = st.columnName(c) == names.at(c);
                    if (!same)
                        throw EDatabaseError(QStringLiteral("表的结构已改变，请重新打开"));
                }
                const qlonglong id = sqlite3_column_int64(st.raw(), st.columnCount() - 1);
                m_after = id;
                if (std::find(m_skip.begin(), m_skip.end(), id) != m_skip.end())
                    continue;
                into.appendFrom(st.raw());
            }
            st.rewind();
            if (limit < 0 || stepped < limit)
                m_sourceEof = true;
        } while (into.rowCount() == 0 && !m_sourceEof);
    } catch (...) {
        // A table that went away ends the reading; what was read stays.
        st.rewind();
        m_sourceEof = true;
        throw;
    }
    if (m_sourceEof)
        m_skip.clear();
}

// Reads the next rows and puts them in after the rows read before, ahead
// of the rows appended through the query.
int TFDQuery::fetch(int limit)
{
    if (!Active() || m_sourceEof || !m_piece || m_fetching)
        return 0;
    m_fetching = true;
    TRowStore got;
    got.reset(FieldCount());
    got.reserveRows(limit);
    try {
        std::lock_guard<std::recursive_mutex> lock(m_conn->mutex());
        readPiece(got, limit, m_names);
    } catch (...) {
        m_fetching = false;
        throw;
    }
    if (m_sourceEof)
        releasePiece();
    const int n = got.rowCount();
    if (n > 0) {
        const int first = m_dbRows;
        emit rowsAboutToBeFetched(first, first + n - 1);
        m_rows.insertRows(first, std::move(got));
        m_dbRows += n;
        if (m_row >= first)
            m_row += n;
        emit rowsFetched(first, first + n - 1);
    }
    m_fetching = false;
    return n;
}

int TFDQuery::FetchNext()
{
    return fetch(kPiece);
}

void TFDQuery::FetchAll()
{
    while (!m_sourceEof && fetch(-1) > 0) {
    }
}

// Reads on until 'row' is in memory; false when there is no such row.
bool TFDQuery::reachRow(int row)
{
    while (row >= m_rows.rowCount() && !m_sourceEof && fetch(kPiece) > 0) {
    }
    return row >= 0 && row < m_rows.rowCount();
}

// A row the query wrote with an id still to be read is not read again.
void TFDQuery::noteWritten(qlonglong rowid)
{
    if (m_sourceEof || rowid <= m_after || rowid > m_upTo)
        return;
    if (std::find(m_skip.begin(), m_skip.end(), rowid) == m_skip.end())
        m_skip.push_back(rowid);
}

void TFDQuery::Close()
{
    if (!Active())
        return;
    emit beforeClose();
    releasePiece();
    m_skip.clear();
    m_sourceEof = true;
    m_dbRows = 0;
    m_state = dsInactive;
    m_names.clear();
    m_origins.clear();
    m_tables.clear();
    m_rows.reset(0);
    m_buffer.clear();
    m_set.clear();
    forgetStatements();
    m_row = -1;
    m_eof = m_bof = true;
    emit afterClose();
}

void TFDQuery::forgetStatements()
{
    m_insertColumns.clear();
    m_insertSql = QString();
    m_updateColumns.clear();
    m_updateSql = QString();
    m_refreshSql = QString();
    m_refreshFields.clear();
}

void TFDQuery::ExecSQL(const QString &sql)
{
    SQL.setText(sql);
    ExecSQL();
}

void TFDQuery::ExecSQL()
{
    if (!m_conn)
        throw EDatabaseError(QStringLiteral("查询没有连接"));
    Close();
    std::lock_guard<std::recursive_mutex> lock(m_conn->mutex());
    // The statement stays prepared for the next run of the same text, as
    // an import runs one insert per line.
    const std::shared_ptr<SqlStatement> st = m_conn->statement(SQL.Text());
    ResetOnExit reset(*st);
    m_params.bindTo(*st);
    st->run();
}

void TFDQuery::requireActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("数据集未打开"));
}

int TFDQuery::RecordCount() const
{
    reader()->FetchAll();
    return m_rows.rowCount();
}

bool TFDQuery::IsEmpty() const
{
    if (m_rows.rowCount() == 0)
        reader()->fetch(kPiece);
    return m_rows.rowCount() == 0;
}

bool TFDQuery::Eof() const
{
    return !Active() || m_eof;
}

bool TFDQuery::Bof() const
{
    return !Active() || m_bof;
}

void TFDQuery::scrolled()
{
    if (!ControlsDisabled())
        emit afterScroll();
}

// Rows in memory are the rows read from the database, then the rows
// appended through the query; the rows still to be read belong between the
// two. A move across that gap reads first.

void TFDQuery::First()
{
    requireActive();
    if (m_state != dsBrowse)
        Post();
    if (m_dbRows == 0)
        fetch(kPiece);
    m_row = FetchedCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = FetchedCount() == 0;
    scrolled();
}

void TFDQuery::Last()
{
    requireActive();
    if (m_state != dsBrowse)
        Post();
    FetchAll();
    m_row = FetchedCount() - 1;
    m_eof = true;
    m_bof = FetchedCount() == 0;
    scrolled();
}

void TFDQuery::Next()
{
    requireActive();
    if (m_state != dsBrowse)
        Post();
    if (m_row < m_dbRows)
        while (m_row + 1 >= m_dbRows && fetch(kPiece) > 0) {
        }
    if (m_row + 1 < FetchedCount()) {
        ++m_row;
        m_bof = false;
    } else {
        m_eof = true;
    }
    scrolled();
}

void TFDQuery::Prior()
{
    requireActive();
    if (m_state != dsBrowse)
        Post();
    if (m_row == m_dbRows)
        FetchAll();   // the row before the first appended one is the last one to read
    if (m_row > 0) {
        --m_row;
        m_eof = false;
    } else {
        m_bof = true;
    }
    scrolled();
}

void TFDQuery::setRecNo(int row)
{
    requireActive();
    if (!reachRow(row))
        return;
    if (m_state != dsBrowse)
        Post();
    m_row = row;
    m_eof = m_bof = false;
    scrolled();
}

QString TFDQuery::fieldName(int column) const
{
    checkColumn(column);
    return m_names.at(column);
}

int TFDQuery::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TFDQuery::checkColumn(int column) const
{
    if (column < 0 || column >= m_names.size())
        throw EDatabaseError(QStringLiteral("字段序号 %1 超出范围").arg(column));
}

TField TFDQuery::Fields(int column)
{
    requireActive();
    checkColumn(column);
    return TField(this, column);
}

TField TFDQuery::FieldByName(const QString &name)
{
    requireActive();
    const int i = fieldIndex(name);
    if (i < 0)
        throw EDatabaseError(QStringLiteral("找不到字段 '%1'").arg(name));
    return TField(this, i);
}

QVariant TFDQuery::value(int row, int column) const
{
    if (row < 0 || column < 0 || column >= m_names.size() || !reader()->reachRow(row))
        return QVariant();
    return m_rows.value(row, column);
}

QByteArrayView TFDQuery::textBytes(int row, int column, QByteArray &scratch) const
{
    if (row < 0 || column < 0 || column >= m_names.size() || !reader()->reachRow(row))
        return QByteArrayView();
    QByteArrayView utf8;
    if (m_rows.textBytes(row, column, utf8))
        return utf8;
    const QString text = TField::textOf(m_rows.value(row, column));
    if (text.isNull())
        return QByteArrayView();
    scratch = text.toUtf8();
    return scratch;
}

QVariant TFDQuery::currentValue(int column) const
{
    checkColumn(column);
    if (m_state == dsInsert || m_state == dsEdit)
        return m_buffer[size_t(column)];
    return value(m_row, column);
}

void TFDQuery::setCurrentValue(int column, const QVariant &v)
{
    checkColumn(column);
    if (m_state != dsInsert && m_state != dsEdit)
        throw EDatabaseError(QStringLiteral("数据集不在编辑或插入状态"));
    m_buffer[size_t(column)] = v;
    m_set[size_t(column)] = true;
}

void TFDQuery::Append()
{
    requireActive();
    if (m_state != dsBrowse)
        Post();
    const int cols = FieldCount();
    m_buffer.assign(size_t(cols), QVariant());
    m_set.assign(size_t(cols), false);
    // The new row goes after every row, also after those still to be read.
    emit rowAboutToBeInserted(FetchedCount());
    m_rows.appendEmptyRow();
    m_row = FetchedCount() - 1;
    m_eof = m_bof = false;
    m_state = dsInsert;
    emit rowInserted(m_row);
    scrolled();
}

void TFDQuery::Edit()
{
    requireActive();
    if (m_state != dsBrowse)
        return;
    if (m_row < 0)
        throw EDatabaseError(QStringLiteral("没有可编辑的记录"));
    const int cols = FieldCount();
    m_buffer = m_rows.rowValues(m_row);
    m_set.assign(size_t(cols), false);
    m_state = dsEdit;
}

QString TFDQuery::targetTable() const
{
    for (const QString &t : m_tables)
        if (!t.isEmpty())
            return t;
    throw EDatabaseError(QStringLiteral("无法确定要更新的表"));
}

int TFDQuery::idColumn() const
{
    for (int i = 0; i < m_origins.size(); ++i)
        if (m_origins.at(i).compare(QLatin1String("Id"), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Reads the stored values of the row back, so defaults and the new Id show.
void TFDQuery::refreshRow(int row, qlonglong rowid)
{
    if (m_refreshSql.isNull()) {
        const QString table = targetTable();
        QStringList cols;
        m_refreshFields.clear();
        for (int i = 0; i < m_origins.size(); ++i) {
            if (!m_origins.at(i).isEmpty() && m_tables.at(i) == table) {
                cols << quoted(m_origins.at(i));
                m_refreshFields << i;
            }
        }
        m_refreshSql = cols.isEmpty() ? QLatin1String("")
                                      : QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                            .arg(cols.join(QLatin1Char(',')), quoted(table));
    }
    if (m_refreshSql.isEmpty())
        return;
    const std::shared_ptr<SqlStatement> st = m_conn->statement(m_refreshSql);
    ResetOnExit reset(*st);
    st->bind(1, rowid);
    if (!st->step())
        return;
    for (int k = 0; k < m_refreshFields.size(); ++k)
        m_rows.setValue(row, m_refreshFields.at(k), st->value(k));
}

void TFDQuery::Post()
{
    requireActive();
    if (m_state == dsBrowse)
        return;
    const QString table = targetTable();
    // The statement for the columns set is made once while they stay the same.
    auto columnsSet = [&] {
        QStringList cols;
        for (int i = 0; i < FieldCount(); ++i)
            if (m_set[size_t(i)])
                cols << quoted(m_origins.at(i).isEmpty() ? m_names.at(i) : m_origins.at(i));
        return cols;
    };
    std::lock_guard<std::recursive_mutex> lock(m_conn->mutex());
    sqlite3 *db = m_conn->handle();
    qlonglong rowid = 0;
    if (m_state == dsInsert) {
        if (m_insertSql.isNull() || m_insertColumns != m_set) {
            const QStringList cols = columnsSet();
            if (cols.isEmpty()) {
                m_insertSql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table));
            } else {
                QStringList marks;
                for (int i = 0; i < cols.size(); ++i)
                    marks << QStringLiteral("?");
                m_insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoted(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            }
            m_insertColumns = m_set;
        }
        const std::shared_ptr<SqlStatement> st = m_conn->statement(m_insertSql);
        ResetOnExit reset(*st);
        int k = 1;
        for (int i = 0; i < FieldCount(); ++i)
            if (m_set[size_t(i)])
                st->bind(k++, m_buffer[size_t(i)]);
        st->run();
        rowid = sqlite3_last_insert_rowid(db);
    } else {
        const int idc = idColumn();
        if (idc < 0)
            throw EDatabaseError(QStringLiteral("无法更新：结果中没有 Id 字段"));
        rowid = value(m_row, idc).toLongLong();
        const qlonglong oldId = rowid;
        if (std::find(m_set.begin(), m_set.end(), true) != m_set.end()) {
            if (m_updateSql.isNull() || m_updateColumns != m_set) {
                QStringList sets;
                for (const QString &c : columnsSet())
                    sets << c + QStringLiteral("=?");
                m_updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                  .arg(quoted(table), sets.join(QLatin1Char(',')), quoted(m_origins.at(idc)));
                m_updateColumns = m_set;
            }
            const std::shared_ptr<SqlStatement> st = m_conn->statement(m_updateSql);
            ResetOnExit reset(*st);
            int k = 1;
            for (int i = 0; i < FieldCount(); ++i)
                if (m_set[size_t(i)])
                    st->bind(k++, m_buffer[size_t(i)]);
            st->bind(k, oldId);
            st->run();
            if (m_set[size_t(idc)])
                rowid = m_buffer[size_t(idc)].toLongLong();   // the row has a new Id
        }
    }
    noteWritten(rowid);
    emit rowAboutToChange(m_row);
    const int cols_n = FieldCount();
    for (int i = 0; i < cols_n; ++i)
        m_rows.setValue(m_row, i, m_buffer[size_t(i)]);
    refreshRow(m_row, rowid);
    m_state = dsBrowse;
    m_buffer.clear();
    m_set.clear();
    emit rowChanged(m_row);
}

void TFDQuery::Cancel()
{
    if (m_state == dsInsert) {
        m_state = dsBrowse;
        removeCurrent();
    } else if (m_state == dsEdit) {
        m_state = dsBrowse;
    }
    m_buffer.clear();
    m_set.clear();
}

void TFDQuery::Delete()
{
    requireActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    m_state = dsBrowse;
    if (m_row < 0)
        throw EDatabaseError(QStringLiteral("没有可删除的记录"));
    const int idc = idColumn();
    if (idc < 0)
        throw EDatabaseError(QStringLiteral("无法删除：结果中没有 Id 字段"));
    {
        std::lock_guard<std::recursive_mutex> lock(m_conn->mutex());
        SqlStatement st(m_conn->handle(), QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                              .arg(quoted(targetTable()), quoted(m_origins.at(idc))));
        st.bind(1, value(m_row, idc));
        st.run();
    }
    removeCurrent();
}

// Takes the current row out of memory. The cursor goes to the row that
// followed it (read first when it is still to be read), or to the new last
// row when it was the last.
void TFDQuery::removeCurrent()
{
    const int row = m_row;
    const bool fromDb = row < m_dbRows;
    emit rowAboutToBeRemoved(row);
    m_rows.removeRow(row);
    if (fromDb)
        --m_dbRows;
    m_row = -1;
    emit rowRemoved(row);
    if (fromDb && row == m_dbRows)
        fetch(kPiece);
    if (row < FetchedCount()) {
        m_row = row;
    } else {
        FetchAll();
        m_row = FetchedCount() - 1;
    }
    m_eof = FetchedCount() == 0;
    scrolled();
}

void TFDQuery::DisableControls()
{
    ++m_disabled;
}

void TFDQuery::EnableControls()
{
    if (m_disabled > 0 && --m_disabled == 0)
        emit dataSetChanged();
}

void TFDQuery::SaveToFile(const QString &AFileName, TFDStorageFormat)
{
    requireActive();
    if (m_state != dsBrowse)
        Post();
    SafeFile::writeOver(AFileName, [this](QIODevice &out) { return TFDStanStorageXML::Save(*this, out); });
}

void TFDQuery::LoadFromFile(const QString &AFileName, TFDStorageFormat)
{
    QFile in(AFileName);
    if (!in.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("无法打开文件 \"%1\"").arg(AFileName));
    TFDStanStorageXML::Contents c = TFDStanStorageXML::Load(in, AFileName);
    in.close();

    Close();
    emit beforeOpen();
    m_names = c.names;
    m_origins = QStringList();
    m_tables = QStringList();
    for (int i = 0; i < m_names.size(); ++i) {
        m_origins << QString();
        m_tables << QString();
    }
    m_rows = std::move(c.rows);
    m_dbRows = m_rows.rowCount();   // every row is there: nothing is left to read
    m_sourceEof = true;
    m_state = dsBrowse;
    m_row = RecordCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = RecordCount() == 0;
    emit afterOpen();
}
