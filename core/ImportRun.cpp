/*
 * Runs an import's row loop in one guarded transaction and sorts a failure by its cause. Memory
 * running out takes everything back and becomes std::bad_alloc, and any other error is raised
 * again unchanged.
 */
#include "core/ImportRun.h"

#include "platform/data/EDatabaseError.h"
#include "platform/data/TransactionGuard.h"

#include <new>

bool ImportRun::outOfMemory(std::exception_ptr e)
{
    // Rethrowing is the only way to test the type held by an exception_ptr.
    try {
        std::rethrow_exception(e);
    } catch (const std::bad_alloc &) {
        return true;
    } catch (const EDatabaseError &error) {
        return error.outOfMemory();
    } catch (...) {
        return false;
    }
}

void ImportRun::run(TFDConnection *conn, const std::function<void(TransactionGuard &)> &rows)
{
    TransactionGuard tx(conn, TransactionGuard::KeepRowsBefore);
    try {
        rows(tx);
        tx.commit();
    } catch (...) {
        if (!outOfMemory(std::current_exception()))
            throw;   // the guard keeps the rows before the failing one
        tx.rollback();
        throw std::bad_alloc();
    }
}
