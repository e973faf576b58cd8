#pragma once

#include <QFile>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstring>
#include <sqlite3.h>

// The floors' way to the database: the encrypted file opened through the
// raw SQLCipher API, with the page cache the program's connection uses.
struct RawDatabase {
    sqlite3 *h = nullptr;
    RawDatabase(const QString &file, const char *key)
    {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(h, key, int(strlen(key)));
        exec("PRAGMA cache_size = -65536");
    }
    ~RawDatabase() { sqlite3_close(h); }
    RawDatabase(const RawDatabase &) = delete;
    RawDatabase &operator=(const RawDatabase &) = delete;

    // Steps the statement to the end (through its first 'limit' rows when
    // given), every column of every row read; a non-negative 'bound' is
    // bound to its first parameter.
    int select(const char *sql, qlonglong bound = -1, int limit = -1)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        if (bound >= 0)
            sqlite3_bind_int64(st, 1, bound);
        int rows = 0;
        while (rows != limit && sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            ++rows;
        }
        sqlite3_finalize(st);
        return rows;
    }
    void exec(const char *sql) { sqlite3_exec(h, sql, nullptr, nullptr, nullptr); }
};
