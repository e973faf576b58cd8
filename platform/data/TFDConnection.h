#pragma once

#include "platform/data/TConnectionParams.h"

#include <QObject>
#include <QVariantList>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class SqlStatement;
struct sqlite3;

// The one database connection: an SQLCipher file opened with the parameter
// lines "Database=", "Password=" and, to re-key the file, "NewPassword=".
// It opens on demand when a statement runs while it is closed. Statements of
// every thread run under its own lock, so the tree filling thread can share
// it with the interface thread.
class TFDConnection : public QObject
{
    Q_OBJECT
public:
    explicit TFDConnection(QObject *parent = nullptr);
    ~TFDConnection() override;

    TConnectionParams Params;

    bool Connected() const;
    void setConnected(bool on);
    void Open();
    void Close();

    // Creates the database the lines name, which must not exist yet:
    // 'build' makes its tables and rows, in one transaction, in a new file
    // beside it under the lines' key; only a complete, checked file is
    // renamed to the name, and the connection then opens it. A failure
    // leaves no file behind.
    void Create(const std::function<void(TFDConnection &)> &build);

    // Runs 'work' while this connection holds a read transaction on its
    // file: no connection, of this program or another, can commit
    // meanwhile, so a copy of the file that 'work' makes is one whole state
    // of the database. Refused while this connection has a transaction open.
    void WhileReading(const std::function<void()> &work);
    // Runs 'work', which puts another file in the place of 'database',
    // while holding that file the way the engine's writers hold it, so that
    // no connection reads or writes it meanwhile (EDatabaseError when one
    // is using it). A journal beside the file belongs to the content being
    // replaced and goes first: it is never rolled back into the new file.
    static void WhileHeldExclusively(const QString &database, const std::function<void()> &work);

    // A database file as it reads, looked at read only (it is never
    // written): with the key this connection reads its own file with, or,
    // when that key does not read it, without a key (a file that is not
    // encrypted).
    struct FileReading {
        bool opens = false;    // a key, or none, reads its schema
        bool intact = false;   // every page, index and cipher checks out
        QStringList tables;    // the names of its tables
    };
    FileReading Examine(const QString &file) const;
    // An encrypted database file is a whole number of pages of this size.
    static qint64 EncryptedPageSize();

    // The parameter lines with what they have done to the file, and
    // whether the connection is open: taken before the lines are replaced,
    // put back after a replacement that failed.
    struct Setting {
        QStringList lines;
        bool keyChanged = false;
        QString changeError;
        bool open = false;
    };
    Setting setting() const;
    // The lines and their state as they were; opens the connection again
    // when it was open (an exception when that fails, the lines restored).
    void restore(const Setting &setting);

    void ExecSQL(const QString &sql);
    void ExecSQL(const QString &sql, const QVariantList &values);

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // The raw handle, opening the connection first. Hold mutex() while using it.
    sqlite3 *handle();
    // A prepared statement of the text, reset and unbound, opening the
    // connection first. The last few texts stay prepared, so a command that
    // runs the same statements once per row prepares them once. Hold
    // mutex() while using it and reset it when done (a kept statement must
    // not hold a table); a text whose statement is still in use gets one of
    // its own. Statements go when the connection closes.
    std::shared_ptr<SqlStatement> statement(const QString &sql);
    std::recursive_mutex &mutex() const { return m_mutex; }

signals:
    // Emitted on the closing thread, before the handle goes; every query and
    // bound grid listens with a direct connection.
    void closing();
    void opened();

private:
    void dropStatements();
    sqlite3 *openKeyed(const QString &path, const QString &key) const;
    QString currentKey() const;
    void changeKey(const QString &path, const QString &oldKey, const QString &newKey);

    mutable std::recursive_mutex m_mutex;
    sqlite3 *m_db = nullptr;
    struct Kept {
        QString sql;
        std::shared_ptr<SqlStatement> statement;
    };
    std::vector<Kept> m_kept;   // the most recently used last
    // The lines asking for a new key have made the change; cleared when
    // the lines change.
    bool m_keyChanged = false;
    // Why the change these lines ask for failed; cleared with the lines.
    QString m_changeError;
};
