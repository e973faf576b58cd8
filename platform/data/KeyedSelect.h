#pragma once

#include <QString>
#include <optional>

struct sqlite3;

// A select over one table that a query can read a piece at a time by row
// id: "SELECT <columns> FROM <table> [[AS] <alias>] [WHERE <condition>]",
// nothing else. Each piece is a statement of its own, run to its end, that
// reads the rows of the next row id range; no statement stays half read
// between two pieces, so what the connection writes meanwhile never
// disturbs a read in progress.
class KeyedSelect
{
public:
    // The names of the three parameters a piece binds after the
    // statement's own: the last row id read, the largest row id to read,
    // and how many rows to read at most (-1: all).
    static const char *const kAfter;
    static const char *const kUpTo;
    static const char *const kLimit;

    // The parts of 'sql' when it has the form above; nothing otherwise.
    static std::optional<KeyedSelect> parse(const QString &sql);

    QString table() const { return m_table; }   // as a plain name, without quotes

    // The statement that reads one piece: the statement's own columns,
    // then the row id, in row id order. 'rowidName' is the name under
    // which the table's row id is reached ("rowid", "oid" or "_rowid_").
    QString pieceSql(const QString &rowidName) const;
    // The largest row id of the table.
    QString maxRowidSql(const QString &rowidName) const;

    // True when 'db' reads the statement in the table's row id order: one
    // scan of the table or a search by its row id, using no other index and
    // no sort of its own.
    static bool readsInRowidOrder(sqlite3 *db, const QString &sql);

private:
    QString m_head;       // from SELECT up to FROM
    QString m_from;       // FROM, the table and its alias
    QString m_where;      // the condition, without WHERE; empty when none
    QString m_table;
    QString m_qualifier;  // the alias, or the table as written
};
