#include "platform/data/TransactionGuard.h"

#include "platform/data/EDatabaseError.h"
#include "platform/data/TFDConnection.h"

#include <atomic>
#include <new>

namespace {

// Savepoint names differ between guards, so that nested ones never take
// back each other's work.
QString nextSavepoint(const char *kind)
{
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("%1_%2").arg(QLatin1String(kind)).arg(++counter);
}

// A step of taking work back: the database may have dropped the whole
// transaction already, and then there is nothing left to take back.
template <typename Step>
void quietly(Step step)
{
    try {
        step();
    } catch (...) {
    }
}

} // namespace

TransactionGuard::TransactionGuard(TFDConnection *conn, Policy policy)
    : m_conn(conn), m_lock(conn->mutex()), m_policy(policy)
{
    if (!m_conn->InTransaction()) {
        m_conn->StartTransaction();
        m_own = true;
    } else {
        m_savepoint = nextSavepoint("guard");
        m_conn->ExecSQL(QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
}

TransactionGuard::~TransactionGuard()
{
    if (m_done)
        return;
    if (m_policy == KeepRowsBefore) {
        // The rows before the failing one stay.
        try {
            commit();
        } catch (...) {
        }
        return;
    }
    undo();
}

void TransactionGuard::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_conn->InTransaction()) {
        // The database dropped it: nothing of the work is left to store.
        m_gone = true;
        throwGone();
    }
    try {
        if (m_own)
            m_conn->Commit();
        else
            m_conn->ExecSQL(QStringLiteral("RELEASE ") + m_savepoint);
    } catch (...) {
        undo();
        throw;
    }
}

void TransactionGuard::undo()
{
    m_done = true;
    if (m_own) {
        quietly([this] { m_conn->Rollback(); });
    } else if (m_conn->InTransaction()) {
        quietly([this] {
            m_conn->ExecSQL(QStringLiteral("ROLLBACK TO ") + m_savepoint);
            m_conn->ExecSQL(QStringLiteral("RELEASE ") + m_savepoint);
        });
    }
}

// Called while a row's error is being handled: the error goes on, unless
// the database took back the whole transaction with the row.
void TransactionGuard::rowFailed()
{
    if (m_conn->InTransaction())
        throw;
    m_gone = true;
    try {
        throw;
    } catch (const std::bad_alloc &) {
        throw;   // out of memory says by itself that nothing was done
    } catch (const EDatabaseError &e) {
        if (e.outOfMemory())
            throw;   // so does the engine's, which callers take as the same
        m_cause = e.message();
    } catch (const std::exception &e) {
        m_cause = QString::fromUtf8(e.what());
    } catch (...) {
    }
    throwGone();
}

void TransactionGuard::throwGone() const
{
    QString message = QStringLiteral("数据库撤销了整个操作，这次操作的数据都没有保存。");
    if (!m_cause.isEmpty())
        message += QStringLiteral("原因：") + m_cause;
    throw ETransactionLost(message);
}

void TransactionGuard::beginRow()
{
    // One name for every row of this guard (each row's savepoint is gone
    // before the next begins), so its statements are prepared once.
    if (m_rowSavepoint.isEmpty())
        m_rowSavepoint = nextSavepoint("row");
    m_conn->ExecSQL(QStringLiteral("SAVEPOINT ") + m_rowSavepoint);
}

void TransactionGuard::endRow()
{
    m_conn->ExecSQL(QStringLiteral("RELEASE ") + m_rowSavepoint);
}

void TransactionGuard::undoRow()
{
    if (!m_conn->InTransaction())
        return;
    quietly([this] {
        m_conn->ExecSQL(QStringLiteral("ROLLBACK TO ") + m_rowSavepoint);
        m_conn->ExecSQL(QStringLiteral("RELEASE ") + m_rowSavepoint);
    });
}
