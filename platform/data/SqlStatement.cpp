/*
 * Wraps one prepared SQLite statement. The constructor prepares it, bind and bindText fill its
 * parameters, step or run executes it, and column and value read the current row. Every engine
 * failure goes through fail, which raises EDatabaseError with the connection's message and
 * extended code. Text parameters are bound without a copy, from buffers the statement keeps per
 * parameter.
 */
#include "platform/data/SqlStatement.h"

#include "platform/data/EDatabaseError.h"

#include <QStringEncoder>
#include <cstring>
#include <sqlite3.h>

SqlStatement::SqlStatement(sqlite3 *db, const QString &sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), utf8.size(), &m_stmt, &tail) != SQLITE_OK)
        fail();
    // The engine reports success without a statement when the text holds only blanks or comments.
    if (!m_stmt)
        throw EDatabaseError(QStringLiteral("空的SQL语句"));
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqlStatement::fail() const
{
    // Reads the connection's latest error, so it must come right after the failing call, before
    // anything else runs on the same connection.
    throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db));
}

int SqlStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

const QString &SqlStatement::parameterName(int index) const
{
    // Names are read once, on the first call, and cached; parameters without a name, such as a
    // bare '?', get an empty string.
    if (m_paramNames.isEmpty()) {
        const int n = parameterCount();
        for (int i = 1; i <= n; ++i) {
            const char *name = sqlite3_bind_parameter_name(m_stmt, i);
            m_paramNames << (name ? QString::fromUtf8(name) : QString());
        }
    }
    static const QString none;
    // Indexes are 1-based; one out of range gets a static empty string, so the returned reference
    // never dangles.
    return index >= 1 && index <= m_paramNames.size() ? m_paramNames.at(index - 1) : none;
}

int SqlStatement::parameterIndex(const QString &name) const
{
    return sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
}

SqlStatement::StorageClass SqlStatement::storageClassOf(const QVariant &value)
{
    // Only the listed types bind as numbers; anything else, a ULongLong or a date for example,
    // binds as its text form.
    if (!value.isValid() || value.isNull())
        return Null;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool:
        return Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Real;
    case QMetaType::QByteArray:
        return Blob;
    default:
        return Text;
    }
}

void SqlStatement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    switch (storageClassOf(value)) {
    case Null:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case Integer:
        rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
        break;
    case Real:
        rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
        break;
    case Blob: {
        const QByteArray b = value.toByteArray();
        // SQLITE_TRANSIENT has the engine copy the bytes, since 'b' dies at the end of this case.
        rc = sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case Text: {
        QByteArray &buf = textBuffer(index);
        const QString text = value.typeId() == QMetaType::QString
                                 ? *static_cast<const QString *>(value.constData())
                                 : value.toString();
        QStringEncoder utf8(QStringEncoder::Utf8);
        // requiredSpace gives the worst case, so the bound length is taken from where the encoder
        // stopped: "é" needs 2 bytes of a larger buffer.
        buf.resize(utf8.requiredSpace(text.size()));
        const char *end = utf8.appendToBuffer(buf.data(), text);
        rc = sqlite3_bind_text(m_stmt, index, buf.constData(), int(end - buf.constData()), SQLITE_STATIC);
        break;
    }
    }
    if (rc != SQLITE_OK)
        fail();
}

// Each text parameter has a buffer of its own that the statement keeps and
// reuses on every run, so the engine need not copy the text and a statement
// run many times allocates nothing for it.
QByteArray &SqlStatement::textBuffer(int index)
{
    // An index outside 1..parameterCount raises the same range error the engine would give.
    if (index < 1 || index > parameterCount())
        throw EDatabaseError(QString::fromUtf8(sqlite3_errstr(SQLITE_RANGE)), SQLITE_RANGE);
    if (m_texts.size() < size_t(parameterCount()))
        m_texts.resize(size_t(parameterCount()));
    return m_texts[size_t(index - 1)];
}

void SqlStatement::bindText(int index, QByteArrayView utf8)
{
    QByteArray &buf = textBuffer(index);
    buf.resize(utf8.size());
    if (!utf8.isEmpty())
        memcpy(buf.data(), utf8.data(), size_t(utf8.size()));
    // A null pointer would bind NULL: the empty text points at the buffer.
    if (sqlite3_bind_text(m_stmt, index, buf.constData(), int(buf.size()), SQLITE_STATIC) != SQLITE_OK)
        fail();
}

void SqlStatement::reset()
{
    // Clearing the bindings sets every parameter to NULL; rewind keeps them for a rerun with the
    // same values.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void SqlStatement::rewind()
{
    sqlite3_reset(m_stmt);
}

bool SqlStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail();
}

void SqlStatement::run()
{
    // Runs to the end and drops any rows, for statements whose result is not read.
    while (step()) {
    }
}

int SqlStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString SqlStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString SqlStatement::columnTable(int column) const
{
    const char *t = sqlite3_column_table_name(m_stmt, column);
    return t ? QString::fromUtf8(t) : QString();
}

QString SqlStatement::columnOrigin(int column) const
{
    const char *t = sqlite3_column_origin_name(m_stmt, column);
    return t ? QString::fromUtf8(t) : QString();
}

static SqlStatement::StorageClass storageOf(int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return SqlStatement::Integer;
    case SQLITE_FLOAT:
        return SqlStatement::Real;
    case SQLITE_TEXT:
        return SqlStatement::Text;
    case SQLITE_BLOB:
        return SqlStatement::Blob;
    default:
        return SqlStatement::Null;
    }
}

SqlStatement::Value SqlStatement::column(int column) const
{
    // The Value points into the engine and is valid only until the next step, rewind or reset.
    return Value(sqlite3_column_value(m_stmt, column));
}

static sqlite3_value *engineValue(void *value)
{
    return static_cast<sqlite3_value *>(value);
}

SqlStatement::StorageClass SqlStatement::Value::storageClass() const
{
    return storageOf(sqlite3_value_type(engineValue(m_value)));
}

QString SqlStatement::Value::text() const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(engineValue(m_value)));
    // The text is taken before its byte count, as the engine requires after a conversion; the
    // count keeps embedded zeros.
    return QString::fromUtf8(p, sqlite3_value_bytes(engineValue(m_value)));
}

double SqlStatement::Value::real() const
{
    return sqlite3_value_double(engineValue(m_value));
}

QVariant SqlStatement::value(int column) const
{
    // Each value keeps the class it is stored with: an integer 7 becomes a qlonglong 7, not text.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(p, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        // NULL becomes an invalid QVariant, which storageClassOf maps back to Null when bound
        // again.
        return QVariant();
    }
}
