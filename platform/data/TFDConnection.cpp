#include "platform/data/TFDConnection.h"

#include "platform/data/EDatabaseError.h"
#include "platform/data/EFileError.h"
#include "platform/data/FolderLock.h"
#include "platform/data/SafeFile.h"
#include "platform/data/SqlStatement.h"
#include "platform/data/TransactionGuard.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TFDConnection::TFDConnection(QObject *parent) : QObject(parent)
{
    Params.setOnChange([this] {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_keyChanged = false;
        m_changeError.clear();
        Close();
    });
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
// Opens a file with the given flags and gives it the key; the handle is
// closed again when either fails.
static sqlite3 *openWithKey(const QString &path, const QString &key, int flags)
{
    sqlite3 *db = nullptr;
    if (const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr); rc != SQLITE_OK) {
        const QString msg = lastError(db);
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close(db);
        throw EDatabaseError(msg, code);
    }
    if (!key.isEmpty()) {
        const QByteArray k = key.toUtf8();
        if (const int rc = sqlite3_key(db, k.constData(), k.size()); rc != SQLITE_OK) {
            const QString msg = lastError(db);
            sqlite3_close(db);
            throw EDatabaseError(msg, rc);
        }
    }
    return db;
}

sqlite3 *TFDConnection::openKeyed(const QString &path, const QString &key) const
{
    sqlite3 *db = openWithKey(path, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX);
    try {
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

namespace {

void exec(sqlite3 *db, const QString &sql)
{
    SqlStatement(db, sql).run();
}

qlonglong dataVersion(sqlite3 *db)
{
    SqlStatement st(db, QStringLiteral("PRAGMA main.data_version"));
    return st.step() ? st.value(0).toLongLong() : -1;
}

// Opens the copy on its own with its key, as the next start will, and lets
// the engine check every page and index of it.
void checkCopy(const QString &file, const QString &key, qlonglong objects)
{
    sqlite3 *db = openWithKey(file, key, SQLITE_OPEN_READONLY);
    try {
        {
            SqlStatement count(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
            if (!count.step() || count.value(0).toLongLong() != objects)
                throw EDatabaseError(QStringLiteral("新数据库文件不完整"));
        }
        {
            SqlStatement check(db, QStringLiteral("PRAGMA integrity_check"));
            if (!check.step() || check.value(0).toString() != QLatin1String("ok") || check.step())
                throw EDatabaseError(QStringLiteral("新数据库文件未通过完整性检查"));
        }
        {
            // Engines that know it also check every page's cipher; to the
            // others it is an unknown pragma, which gives no rows.
            SqlStatement cipher(db, QStringLiteral("PRAGMA cipher_integrity_check"));
            if (cipher.step())
                throw EDatabaseError(QStringLiteral("新数据库文件未通过加密检查：%1")
                                         .arg(cipher.value(0).toString()));
        }
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

} // namespace

// Re-encrypts the open file. The whole database is exported under the new
// key into a new file beside it, which is checked, flushed and then renamed
// over the old file; the old file is never written, so any failure leaves
// it as it was. No other connection may write meanwhile: the export holds
// the database exclusively, and before the rename it is held exclusively
// again and must be unchanged since the export.
void TFDConnection::changeKey(const QString &path, const QString &oldKey, const QString &newKey)
{
    if (oldKey == newKey)
        return;
    // A database reached through a link is replaced where it lies.
    const QString target = SafeFile::resolved(path);
    // A file the user may not write keeps its key, though the new file
    // would go in by a rename: asked of the file itself, with this
    // program's own rights, not of the engine, which may reach the file
    // through a descriptor it opened earlier.
    if (sqlite3_db_readonly(m_db, "main") != 0
        || ::faccessat(AT_FDCWD, QFile::encodeName(target).constData(), W_OK, AT_EACCESS) != 0)
        throw EDatabaseError(QStringLiteral("数据库文件 %1 只读，无法修改密码").arg(path));
    const QString tmp = SafeFile::tempBeside(target, SafeFile::Work::Rekey);
    SafeFile::removeTemp(tmp);
    bool attached = false;
    try {
        SafeFile::createLike(tmp, target);
        {
            SqlStatement attach(m_db, QStringLiteral("ATTACH DATABASE ? AS rekeyed KEY ?"));
            attach.bind(1, QFileInfo(tmp).absoluteFilePath());
            attach.bind(2, newKey);
            attach.run();
            attached = true;
        }
        // A read transaction on the database, a write one on the copy only:
        // no other connection can commit while the export reads, and the
        // engine needs no super-journal, which a transaction writing two
        // files leaves beside the database when it is killed part way.
        exec(m_db, QStringLiteral("BEGIN"));
        qlonglong objects = 0;
        {
            SqlStatement count(m_db, QStringLiteral("SELECT count(*) FROM main.sqlite_master"));
            if (count.step())
                objects = count.value(0).toLongLong();
        }
        const qlonglong version = dataVersion(m_db);
        exec(m_db, QStringLiteral("SELECT sqlcipher_export('rekeyed')"));
        exec(m_db, QStringLiteral("COMMIT"));
        exec(m_db, QStringLiteral("DETACH DATABASE rekeyed"));
        attached = false;

        checkCopy(tmp, newKey, objects);
        SafeFile::flush(tmp);

        exec(m_db, QStringLiteral("BEGIN EXCLUSIVE"));
        if (dataVersion(m_db) != version)
            throw EDatabaseError(QStringLiteral("修改密码时数据库被另一个程序改动"));
        SafeFile::moveInto(tmp, target, true);
    } catch (...) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (attached)
            sqlite3_exec(m_db, "DETACH DATABASE rekeyed", nullptr, nullptr, nullptr);
        SafeFile::removeTemp(tmp);
        try {
            throw;
        } catch (const EFileError &e) {
            throw EDatabaseError(e.message());
        }
    }
    // The lock was held on the old file, which is gone now; the handle goes
    // with it and the new file is opened in its place.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    dropStatements();
    sqlite3_close(m_db);
    m_db = nullptr;
    FolderLock::databaseReplaced(path);
    m_db = openKeyed(path, newKey);
}

void TFDConnection::Create(const std::function<void(TFDConnection &)> &build)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Close();
    const QString path = Params.Value(QStringLiteral("Database"));
    if (path.isEmpty())
        throw EDatabaseError(QStringLiteral("未指定数据库文件"));
    const QString key = Params.Value(QStringLiteral("Password"));
    const QString target = SafeFile::resolved(path);
    const QString tmp = SafeFile::tempBeside(target, SafeFile::Work::New);
    SafeFile::removeTemp(tmp);
    try {
        SafeFile::createLike(tmp, QString());
        qlonglong objects = 0;
        {
            TFDConnection maker;
            maker.Params.Add(QStringLiteral("Database=") + tmp);
            maker.Params.Add(QStringLiteral("Password=") + key);
            maker.StartTransaction();
            build(maker);
            maker.Commit();
            SqlStatement count(maker.handle(), QStringLiteral("SELECT count(*) FROM sqlite_master"));
            if (count.step())
                objects = count.value(0).toLongLong();
        }
        checkCopy(tmp, key, objects);
        SafeFile::flush(tmp);
        SafeFile::moveInto(tmp, target, false);
        FolderLock::databaseReplaced(path);
    } catch (...) {
        SafeFile::removeTemp(tmp);
        try {
            throw;
        } catch (const EFileError &e) {
            throw EDatabaseError(e.message());
        }
    }
    Open();
}

void TFDConnection::WhileReading(const std::function<void()> &work)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (InTransaction())
        throw EDatabaseError(QStringLiteral("数据正在写入，请稍后再试"));
    TransactionGuard read(this);
    // The first read takes the shared lock, which every writer's commit
    // waits for, and rolls back a journal a killed writer left.
    SqlStatement(handle(), QStringLiteral("SELECT count(*) FROM sqlite_master")).run();
    work();
    read.commit();
}

namespace {

// Where the engine's locks lie in a database file (its unix file system
// layer): the pending byte, the reserved byte and the shared range.
const off_t kLockStart = 0x40000000;
const off_t kLockLength = 2 + 510;

} // namespace

void TFDConnection::WhileHeldExclusively(const QString &database, const std::function<void()> &work)
{
    const QString target = SafeFile::resolved(database);
    const QByteArray name = QFile::encodeName(target);
    const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT)
        throw EDatabaseError(QStringLiteral("无法打开数据库文件 %1：%2").arg(target, SafeFile::causeOf(errno)));
    if (fd >= 0) {
        // An open file description's lock: it also keeps out the other
        // connections of this program, which share its process.
        struct flock all {};
        all.l_type = F_WRLCK;
        all.l_whence = SEEK_SET;
        all.l_start = kLockStart;
        all.l_len = kLockLength;
        if (::fcntl(fd, F_OFD_SETLK, &all) != 0) {
            ::close(fd);
            throw EDatabaseError(QStringLiteral("数据库文件 %1 正在被使用").arg(target));
        }
    }
    try {
        // No writer holds the file, so a journal beside it is one that a
        // killed writer left for the old content (one that a connection of
        // ours could open has been rolled back by it already).
        QFile::remove(target + QStringLiteral("-journal"));
        work();
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        throw;
    }
    if (fd >= 0)
        ::close(fd);
}

QString TFDConnection::currentKey() const
{
    // Once the lines asking for a new key have made the change, the file
    // carries the new key.
    if (m_keyChanged && Params.Has(QStringLiteral("NewPassword")))
        return Params.Value(QStringLiteral("NewPassword"));
    return Params.Value(QStringLiteral("Password"));
}

namespace {

// Runs a statement to its end; the engine's result code.
int runAll(sqlite3 *db, const char *sql, const std::function<void(sqlite3_stmt *)> &row = {})
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (row)
            row(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads a file with one key: false when the key does not read its schema
// (a wrong key, or no database at all).
bool readWith(const QString &file, const QString &key, TFDConnection::FileReading &out)
{
    sqlite3 *db = nullptr;
    try {
        db = openWithKey(file, key, SQLITE_OPEN_READONLY);
    } catch (const EDatabaseError &) {
        return false;
    }
    QStringList tables;
    int rc = runAll(db, "SELECT name FROM sqlite_master WHERE type = 'table'", [&](sqlite3_stmt *st) {
        tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    });
    if (rc == SQLITE_NOTADB) {
        sqlite3_close(db);
        return false;
    }
    out.opens = true;
    out.tables = tables;
    if (rc == SQLITE_OK) {
        bool ok = false, rows = false;
        rc = runAll(db, "PRAGMA integrity_check", [&](sqlite3_stmt *st) {
            ok = !rows && qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "ok") == 0;
            rows = true;
        });
        // Engines that know it also check every page's cipher; to the
        // others it is an unknown pragma, which gives no rows.
        bool cipherFaults = false;
        if (rc == SQLITE_OK && ok)
            rc = runAll(db, "PRAGMA cipher_integrity_check", [&](sqlite3_stmt *) { cipherFaults = true; });
        out.intact = rc == SQLITE_OK && ok && !cipherFaults;
    }
    sqlite3_close(db);
    return true;
}

} // namespace

TFDConnection::FileReading TFDConnection::Examine(const QString &file) const
{
    QString key;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        key = currentKey();
    }
    FileReading reading;
    if (!readWith(file, key, reading) && !key.isEmpty())
        readWith(file, QString(), reading);
    return reading;
}

qint64 TFDConnection::EncryptedPageSize()
{
    // Files are encrypted with the engine's default page size, which the
    // engine tells.
    static const qint64 size = [] {
        qint64 pageSize = 0;
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            runAll(db, "PRAGMA cipher_default_page_size",
                   [&](sqlite3_stmt *st) { pageSize = sqlite3_column_int64(st, 0); });
        sqlite3_close(db);
        return pageSize > 0 ? pageSize : qint64(1024);
    }();
    return size;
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
    if (rekey && m_keyChanged) {
        // These lines have changed the key already: the file carries the
        // new one, which opens it from now on.
        m_db = openKeyed(path, newKey);
        emit opened();
        return;
    }
    // A change these lines could not make is not tried again behind the
    // user's back, who was told it failed: every opening with them fails
    // the same way until the lines change.
    if (rekey && !m_changeError.isEmpty())
        throw EDatabaseError(m_changeError);
    try {
        // The old key proves itself by opening the file; a wrong one fails
        // here, whatever the new one is.
        m_db = openKeyed(path, key);
        if (rekey)
            changeKey(path, key, newKey);
    } catch (const EDatabaseError &e) {
        dropStatements();
        if (m_db)
            sqlite3_close(m_db);
        m_db = nullptr;
        if (rekey)
            m_changeError = e.message();
        throw;
    } catch (...) {
        dropStatements();
        if (m_db)
            sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
    if (rekey)
        m_keyChanged = true;
    emit opened();
}

void TFDConnection::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_db)
        return;
    emit closing();
    dropStatements();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

TFDConnection::Setting TFDConnection::setting() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return Setting{Params.Lines(), m_keyChanged, m_changeError, m_db != nullptr};
}

void TFDConnection::restore(const Setting &setting)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Params.Clear();
    for (const QString &line : setting.lines)
        Params.Add(line);
    m_keyChanged = setting.keyChanged;
    m_changeError = setting.changeError;
    if (setting.open)
        Open();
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

static const size_t kKeptStatements = 16;

std::shared_ptr<SqlStatement> TFDConnection::statement(const QString &sql)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    sqlite3 *db = handle();
    for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
        if (it->sql != sql)
            continue;
        if (it->statement.use_count() > 1)
            return std::make_shared<SqlStatement>(db, sql);   // in use: one of its own
        Kept kept = std::move(*it);
        m_kept.erase(std::next(it).base());
        kept.statement->reset();
        m_kept.push_back(std::move(kept));
        return m_kept.back().statement;
    }
    auto st = std::make_shared<SqlStatement>(db, sql);
    if (m_kept.size() >= kKeptStatements)
        m_kept.erase(m_kept.begin());
    m_kept.push_back({sql, st});
    return st;
}

void TFDConnection::dropStatements()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_kept.clear();
}

void TFDConnection::ExecSQL(const QString &sql, const QVariantList &values)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const std::shared_ptr<SqlStatement> st = statement(sql);
    ResetOnExit reset(*st);
    const int n = qMin(st->parameterCount(), int(values.size()));
    for (int i = 0; i < n; ++i)
        st->bind(i + 1, values.at(i));
    st->run();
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
