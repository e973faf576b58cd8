#pragma once

#include "platform/data/EDatabaseError.h"

#include <QString>
#include <mutex>

class TFDConnection;

// The error of a change the database took back whole by itself: its
// message tells that nothing of the change was kept, and a caller that
// would put its own words on a failure lets this one through.
class ETransactionLost : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

// What the user sees as one change is one transaction, and this guard is
// the one way to make it. It holds the connection's lock for its whole life
// (the tree filling thread shares the connection), starts a transaction,
// or, inside one that is already open, a savepoint of its own in it, and
// ends it by one of two policies:
//  - AllOrNothing: commit() stores the work; a guard left without commit()
//    (an error, an early return) takes all of it back.
//  - KeepRowsBefore: the work is a run of rows, each given to row(), which
//    takes back a failing row whole; whether commit() is reached or not,
//    the rows before a failing one are stored.
// A joined guard releases its savepoint where an own guard would commit, so
// the outer transaction decides in the end.
// Some errors make the database take back the whole transaction by itself
// (a full disk, an I/O error, memory running out in the engine): then
// nothing of the change is kept, whatever the policy, and the guard says so
// with an error of its own, raised by the failing row and by commit().
class TransactionGuard
{
public:
    enum Policy { AllOrNothing, KeepRowsBefore };

    explicit TransactionGuard(TFDConnection *conn, Policy policy = AllOrNothing);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    // Stores the work. A failing commit takes the work back and raises.
    void commit();
    // Takes all of the work back now, whatever the policy: when memory ran
    // out, nothing of the change stays.
    void rollback() { undo(); }

    // How a row is written: by several statements, which a savepoint
    // around the row takes back together; or by one statement, which the
    // database takes back by itself when it fails, so that no savepoint is
    // needed (a savepoint per row costs more than the row's insert).
    enum RowKind { Statements, OneStatement };

    // One row: stored together or not at all. The row's error is raised
    // again after the row is taken back; when the database took back the
    // whole transaction with it, the guard's error is raised instead, and
    // no further row runs.
    template <typename Row>
    void row(Row &&work, RowKind kind = Statements)
    {
        if (m_gone)
            throwGone();
        if (kind == OneStatement) {
            try {
                work();
            } catch (...) {
                rowFailed();
            }
            return;
        }
        beginRow();
        try {
            work();
        } catch (...) {
            undoRow();
            rowFailed();
        }
        endRow();
    }

    // Whether this guard started the transaction (rather than joining one).
    bool own() const { return m_own; }

private:
    void beginRow();
    void endRow();
    void undoRow();
    [[noreturn]] void rowFailed();
    [[noreturn]] void throwGone() const;
    void undo();

    TFDConnection *m_conn;
    std::unique_lock<std::recursive_mutex> m_lock;
    Policy m_policy;
    bool m_own = false;
    bool m_done = false;
    bool m_gone = false;     // the database took the whole transaction back
    QString m_cause;         // the error that made it do so
    QString m_savepoint;     // the joined guard's own savepoint
    QString m_rowSavepoint;
};
