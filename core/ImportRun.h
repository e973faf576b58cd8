#pragma once

#include <exception>
#include <functional>

class TFDConnection;
class TransactionGuard;

// The row loop of an import (comma-separated, XML dataset, spreadsheet),
// run as one transaction: a row the database refuses ends the import there
// and the rows before it stay; when memory runs out nothing of the import
// stays.
class ImportRun
{
public:
    // Runs 'rows', the import's loop, in one transaction on 'conn' that
    // keeps the rows before a failing one. The loop writes each row through
    // the guard it is given (guard.row(...)), or through a store service
    // whose write takes itself back when it fails.
    //  - Out of memory, the program's (std::bad_alloc) or the database
    //    engine's: all of the import is taken back and std::bad_alloc is
    //    raised, which the error handler shows as "内存不足，操作没有完成。".
    //  - Any other error: the rows before it are stored and the error is
    //    raised again.
    static void run(TFDConnection *conn, const std::function<void(TransactionGuard &)> &rows);

    // Whether an error means that memory ran out, in the program or in the
    // database engine.
    static bool outOfMemory(std::exception_ptr e);
};
