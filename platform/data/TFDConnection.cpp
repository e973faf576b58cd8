#include "platform/data/TFDConnection.h"

#include "platform/data/EDatabaseError.h"
#include "platform/data/SqlStatement.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <sqlite3.h>

TFDConnection::TFDConnection(QObject *parent) : QObject(parent)
{
    Params.setOnChange([this] { Close(); });
}

TFDConnection::~TFDConnection()
{
    Params.setOnChange(nullptr);
    Close();
}

bool TFDConnection::Connected() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_db != nullptr;
}

void TFDConnection::setConnected(bool on)
{
    if (on)
        Open();
    else
        Close();
}

static QString lastError(sqlite3 *db)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
}

// Opens the file and proves the key by reading the schema: SQLCipher takes
// any key and only fails at the first read. Nothing is written here.
//
// The handle is opened in the engine's serialized mode, and every user also
// holds the connection's own lock for a whole statement, so the tree filling
// thread never interleaves with a statement of the interface thread.
sqlite3 *TFDConnection::openKeyed(const QString &path, const QString &key) const
{
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr) != SQLITE_OK) {
        const QString msg = lastError(db);
        sqlite3_close(db);
        throw EDatabaseError(msg);
    }
    try {
        if (!key.isEmpty()) {
            const QByteArray k = key.toUtf8();
            if (sqlite3_key(db, k.constData(), k.size()) != SQLITE_OK)
                throw EDatabaseError(lastError(db));
        }
        SqlStatement check(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        check.run();
        // Decrypted pages stay in memory (up to 64 MiB), so reopening a long
        // list does not decrypt the file again.
        SqlStatement(db, QStringLiteral("PRAGMA cache_size = -65536")).run();
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

// Re-encrypts the open file. Between two keys SQLCipher re-keys in place;
// to or from an empty key the whole database is exported into a new file
// which then replaces the old one, so a failure leaves the old file whole.
void TFDConnection::changeKey(const QString &path, const QString &oldKey, const QString &newKey)
{
    if (oldKey == newKey)
        return;
    if (!oldKey.isEmpty() && !newKey.isEmpty()) {
        const QByteArray k = newKey.toUtf8();
        if (sqlite3_rekey(m_db, k.constData(), k.size()) != SQLITE_OK)
            throw EDatabaseError(lastError(m_db));
        return;
    }
    const QString tmp = path + QStringLiteral(".rekey");
    QFile::remove(tmp);
    try {
        {
            SqlStatement attach(m_db, QStringLiteral("ATTACH DATABASE ? AS rekeyed KEY ?"));
            attach.bind(1, QFileInfo(tmp).absoluteFilePath());
            attach.bind(2, newKey);
            attach.run();
        }
        {
            SqlStatement exp(m_db, QStringLiteral("SELECT sqlcipher_export('rekeyed')"));
            exp.run();
        }
        SqlStatement(m_db, QStringLiteral("DETACH DATABASE rekeyed")).run();
    } catch (...) {
        try {
            SqlStatement(m_db, QStringLiteral("DETACH DATABASE rekeyed")).run();
        } catch (...) {
        }
        QFile::remove(tmp);
        throw;
    }
    sqlite3_close(m_db);
    m_db = nullptr;
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmp);
        m_db = openKeyed(path, oldKey);
        throw EDatabaseError(QStringLiteral("无法替换数据库文件 %1").arg(path));
    }
    m_db = openKeyed(path, newKey);
}

void TFDConnection::Open()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_db)
        return;
    const QString path = Params.Value(QStringLiteral("Database"));
    if (path.isEmpty())
        throw EDatabaseError(QStringLiteral("未指定数据库文件"));
    const QString key = Params.Value(QStringLiteral("Password"));
    const bool rekey = Params.Has(QStringLiteral("NewPassword"));
    const QString newKey = Params.Value(QStringLiteral("NewPassword"));
    try {
        m_db = openKeyed(path, key);
    } catch (const EDatabaseError &) {
        // After a change the lines still name the old key; the file already
        // carries the new one.
        if (!rekey || newKey == key)
            throw;
        m_db = openKeyed(path, newKey);
        emit opened();
        return;
    }
    if (rekey) {
        try {
            changeKey(path, key, newKey);
        } catch (...) {
            if (m_db)
                sqlite3_close(m_db);
            m_db = nullptr;
            throw;
        }
    }
    emit opened();
}

void TFDConnection::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_db)
        return;
    emit closing();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

sqlite3 *TFDConnection::handle()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_db)
        Open();
    return m_db;
}

void TFDConnection::ExecSQL(const QString &sql)
{
    ExecSQL(sql, {});
}

void TFDConnection::ExecSQL(const QString &sql, const QVariantList &values)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    SqlStatement st(handle(), sql);
    const int n = qMin(st.parameterCount(), int(values.size()));
    for (int i = 0; i < n; ++i)
        st.bind(i + 1, values.at(i));
    st.run();
}

void TFDConnection::StartTransaction()
{
    ExecSQL(QStringLiteral("BEGIN"));
}

void TFDConnection::Commit()
{
    ExecSQL(QStringLiteral("COMMIT"));
}

void TFDConnection::Rollback()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_db && !sqlite3_get_autocommit(m_db))
        ExecSQL(QStringLiteral("ROLLBACK"));
}

bool TFDConnection::InTransaction() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_db && !sqlite3_get_autocommit(m_db);
}
