#pragma once

#include "platform/data/TConnectionParams.h"

#include <QObject>
#include <QVariantList>
#include <functional>
#include <mutex>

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

    void ExecSQL(const QString &sql);
    void ExecSQL(const QString &sql, const QVariantList &values);

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // The raw handle, opening the connection first. Hold mutex() while using it.
    sqlite3 *handle();
    std::recursive_mutex &mutex() const { return m_mutex; }

signals:
    // Emitted on the closing thread, before the handle goes; every query and
    // bound grid listens with a direct connection.
    void closing();
    void opened();

private:
    sqlite3 *openKeyed(const QString &path, const QString &key) const;
    void changeKey(const QString &path, const QString &oldKey, const QString &newKey);

    mutable std::recursive_mutex m_mutex;
    sqlite3 *m_db = nullptr;
    // The lines asking for a new key have made the change; cleared when
    // the lines change.
    bool m_keyChanged = false;
    // Why the change these lines ask for failed; cleared with the lines.
    QString m_changeError;
};
