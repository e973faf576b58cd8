#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement on a raw handle. The caller holds the connection's
// lock for as long as the statement lives.
class SqlStatement
{
public:
    // How a value is stored: the storage classes of the database.
    enum StorageClass : quint8 { Null, Integer, Real, Text, Blob };
    // Text as text, whole numbers as integers, doubles as reals, byte arrays
    // as blobs, a null variant as NULL.
    static StorageClass storageClassOf(const QVariant &value);

    SqlStatement(sqlite3 *db, const QString &sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;

    int parameterCount() const;
    const QString &parameterName(int index) const;   // 1-based, with its ':'
    int parameterIndex(const QString &name) const;   // with its ':'; 0 when absent
    // Binds a value in its storage class (storageClassOf).
    void bind(int index, const QVariant &value);
    // Binds text given as its UTF-8 bytes, taken as they are; empty bytes
    // are the empty text, never NULL.
    void bindText(int index, QByteArrayView utf8);

    void reset();                              // ready to run again, values unbound
    void rewind();                             // ready to run again, values kept
    bool step();                               // true while a row is there
    void run();                                // steps to the end

    int columnCount() const;
    QString columnName(int column) const;
    QString columnTable(int column) const;
    QString columnOrigin(int column) const;   // the table column behind it
    QVariant value(int column) const;

    // A value of the current row, looked up once and then read as often as
    // needed (its storage class, then its text or number) without a look-up
    // under the engine's lock each time: the caller's hold on the
    // connection's lock guards it. Valid until the statement steps on.
    class Value
    {
    public:
        StorageClass storageClass() const;
        QString text() const;
        double real() const;

    private:
        friend class SqlStatement;
        explicit Value(void *value) : m_value(value) {}
        void *m_value;   // the engine's value, whose type its header names
    };
    Value column(int column) const;

    sqlite3_stmt *raw() const { return m_stmt; }

private:
    [[noreturn]] void fail() const;
    // The buffer of a text parameter, kept from run to run.
    QByteArray &textBuffer(int index);
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    mutable QStringList m_paramNames;   // found at the first look
    std::vector<QByteArray> m_texts;    // the bound texts, one buffer per parameter
};

// Resets a statement when it goes out of scope, so that a statement kept
// for the next run never holds a table, also after an error.
class ResetOnExit
{
public:
    explicit ResetOnExit(SqlStatement &st) : m_st(st) {}
    ~ResetOnExit() { m_st.reset(); }
    ResetOnExit(const ResetOnExit &) = delete;
    ResetOnExit &operator=(const ResetOnExit &) = delete;

private:
    SqlStatement &m_st;
};
