/*
 * Takes apart a single-table SELECT of a restricted form and rebuilds it as statements that read
 * the table in pieces by rowid. parse tokenizes the text and checks the shape SELECT columns FROM
 * table [AS alias] [WHERE condition]. It keeps the column part, the FROM part, the condition and
 * the name that qualifies the rowid. pieceSql and maxRowidSql are built from those parts, and
 * readsInRowidOrder checks from the engine's query plan that a built statement walks the rows in
 * rowid order through a single loop.
 */
#include "platform/data/KeyedSelect.h"

#include "platform/data/SqlStatement.h"

#include <QStringList>
#include <vector>

// These are the names of the parameters pieceSql adds. parse refuses a statement that already uses
// any of them, in any letter case.
const char *const KeyedSelect::kAfter = "zelqon_after";
const char *const KeyedSelect::kUpTo = "zelqon_upto";
const char *const KeyedSelect::kLimit = "zelqon_limit";

namespace {

struct Token {
    enum Kind { Word, Quoted, String, Parameter, Open, Close, Comma, Semicolon, Dot, Other } kind;
    int start;
    int end;      // one past the last character
    // Open and Close carry the depth outside them: in f(a), the f and both parentheses are at 0
    // and a is at 1.
    int depth;    // parentheses around it
};

bool isWordChar(QChar c)
{
    // Every character above ASCII counts as part of a word, so a non-ASCII name stays a single
    // token.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c.unicode() > 127;
}

// The tokens of a statement text, without blanks and comments; false when
// a quote, a bracket or a comment does not end or a parenthesis does not
// match.
bool tokenize(const QString &s, std::vector<Token> &out)
{
    const int n = int(s.size());
    int depth = 0;
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            // A line comment runs to its newline, or to the end of the text when no newline
            // follows.
            const int end = int(s.indexOf(QLatin1Char('\n'), i));
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            const int end = int(s.indexOf(QStringLiteral("*/"), i + 2));
            if (end < 0)
                return false;
            i = end + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')
                   || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    return false;
                if (s.at(j) == close) {
                    // Doubled quotes stand for one; brackets have no escape.
                    if (close != QLatin1Char(']') && j + 1 < n && s.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Single quotes make a string literal. Double quotes, backquotes and brackets make a
            // quoted name, which parse accepts as a table or an alias.
            out.push_back({c == QLatin1Char('\'') ? Token::String : Token::Quoted, i, j + 1, depth});
            i = j + 1;
        } else if (c == QLatin1Char('(')) {
            out.push_back({Token::Open, i, i + 1, depth++});
            ++i;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0)
                return false;
            out.push_back({Token::Close, i, i + 1, depth});
            ++i;
        } else if (c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('.')) {
            const Token::Kind k = c == QLatin1Char(',') ? Token::Comma
                                  : c == QLatin1Char(';') ? Token::Semicolon
                                                          : Token::Dot;
            out.push_back({k, i, i + 1, depth});
            ++i;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(s.at(j)))
                ++j;
            out.push_back({Token::Word, i, j, depth});
            i = j;
        } else if (c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('?')) {
            // A parameter: its name or number belongs to it.
            int j = i + 1;
            while (j < n && isWordChar(s.at(j)))
                ++j;
            out.push_back({Token::Parameter, i, j, depth});
            i = j;
        } else {
            out.push_back({Token::Other, i, i + 1, depth});
            ++i;
        }
    }
    return depth == 0;
}

bool isWord(const QString &s, const Token &t, const char *word)
{
    // Only bare words match, so a keyword written in quotes is taken as a name.
    return t.kind == Token::Word
           && QStringView(s).mid(t.start, t.end - t.start).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isAnyWord(const QString &s, const Token &t, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (isWord(s, t, w))
            return true;
    return false;
}

// Words that begin a clause or a join: none of them may follow the table.
const std::initializer_list<const char *> kClauseWords = {
    "SELECT", "FROM", "WHERE", "GROUP", "ORDER", "LIMIT", "HAVING", "WINDOW", "UNION", "INTERSECT",
    "EXCEPT", "JOIN", "NATURAL", "LEFT", "RIGHT", "FULL", "INNER", "CROSS", "OUTER", "INDEXED",
    "NOT", "ON", "USING", "VALUES", "OFFSET"};

QString unquoted(const QString &s, const Token &t)
{
    const QString text = s.mid(t.start, t.end - t.start);
    if (t.kind != Token::Quoted)
        return text;
    QString inner = text.mid(1, text.size() - 2);
    if (text.at(0) != QLatin1Char('['))
        inner.replace(QString(2, text.at(0)), QString(text.at(0)));
    return inner;
}

} // namespace

std::optional<KeyedSelect> KeyedSelect::parse(const QString &sql)
{
    std::vector<Token> t;
    if (!tokenize(sql, t) || t.empty())
        return std::nullopt;
    // One statement: a semicolon may only end it.
    size_t end = t.size();
    // A trailing semicolon is allowed and kept out of every stored part; end marks one past the
    // last token that counts.
    if (t.back().kind == Token::Semicolon)
        --end;
    for (size_t i = 0; i < end; ++i)
        if (t[i].kind == Token::Semicolon)
            return std::nullopt;

    size_t i = 0;
    if (!isWord(sql, t[i], "SELECT"))
        return std::nullopt;
    ++i;
    if (i < end && isWord(sql, t[i], "DISTINCT"))
        return std::nullopt;
    // The columns, up to FROM outside parentheses.
    size_t from = i;
    // Clause words are checked only at depth 0, so a subquery in parentheses among the columns
    // passes. A top-level one, as in SELECT a UNION SELECT b, is refused before FROM is reached.
    while (from < end && !(t[from].depth == 0 && isWord(sql, t[from], "FROM"))) {
        if (t[from].depth == 0 && isAnyWord(sql, t[from], kClauseWords))
            return std::nullopt;
        ++from;
    }
    if (from == i || from >= end)
        return std::nullopt;

    // The table, without a schema, and its alias.
    size_t k = from + 1;
    if (k >= end || (t[k].kind != Token::Word && t[k].kind != Token::Quoted)
        || isAnyWord(sql, t[k], kClauseWords))
        return std::nullopt;
    const Token table = t[k++];
    std::optional<Token> alias;
    if (k < end && isWord(sql, t[k], "AS"))
        ++k;
    if (k < end && !isWord(sql, t[k], "WHERE")) {
        // Anything after the table that is neither WHERE nor a name is refused: the dot of
        // schema.table, the comma of a second table, or a JOIN.
        if ((t[k].kind != Token::Word && t[k].kind != Token::Quoted) || isAnyWord(sql, t[k], kClauseWords))
            return std::nullopt;
        alias = t[k++];
    } else if (k > 0 && isWord(sql, t[k - 1], "AS")) {
        return std::nullopt;
    }

    KeyedSelect s;
    // The column part is all the text before FROM, blanks and comments included.
    s.m_head = sql.left(t[from].start);
    if (k < end) {
        // WHERE and its condition, which holds no further clause.
        if (!isWord(sql, t[k], "WHERE") || k + 1 >= end)
            return std::nullopt;
        // No condition token at depth 0 may be a comma or begin a later clause, so WHERE x = 1
        // ORDER BY y is refused.
        for (size_t w = k + 1; w < end; ++w)
            if (t[w].depth == 0 && (t[w].kind == Token::Comma || isAnyWord(sql, t[w], {
                "GROUP", "ORDER", "LIMIT", "HAVING", "WINDOW", "UNION", "INTERSECT", "EXCEPT", "OFFSET"})))
                return std::nullopt;
        s.m_from = sql.mid(t[from].start, t[k].start - t[from].start);
        // The condition runs from its first token to the end of its last, so a trailing semicolon
        // or comment is left out.
        s.m_where = sql.mid(t[k + 1].start, t[end - 1].end - t[k + 1].start);
    } else {
        s.m_from = sql.mid(t[from].start, t[end - 1].end - t[from].start);
    }
    s.m_table = unquoted(sql, table);
    const Token q = alias ? *alias : table;
    // The qualifier keeps the alias, or else the table, exactly as written with its quotes, so it
    // can stand before the rowid name; m_table holds the name unquoted.
    s.m_qualifier = sql.mid(q.start, q.end - q.start);
    // The statement's own parameters must not meet the names of a piece.
    for (const Token &p : t) {
        if (p.kind != Token::Parameter || p.end - p.start < 2)
            continue;
        const QString name = sql.mid(p.start + 1, p.end - p.start - 1);
        for (const char *own : {kAfter, kUpTo, kLimit})
            if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
                return std::nullopt;
    }
    return s;
}

QString KeyedSelect::pieceSql(const QString &rowidName) const
{
    const QString key = m_qualifier + QLatin1Char('.') + rowidName;
    // Each part is joined after a newline, so a line comment that the part before ends in cannot
    // swallow what follows.
    QString sql = m_head + QStringLiteral("\n, ") + key + QLatin1Char('\n') + m_from + QStringLiteral("\nWHERE ");
    if (!m_where.isEmpty())
        sql += QStringLiteral("(") + m_where + QStringLiteral("\n) AND ");
    // For example, with head SELECT x, table t, no alias, rowid name rowid and no WHERE, the
    // result is SELECT x, t.rowid FROM t WHERE t.rowid > :p AND t.rowid <= :q ORDER BY t.rowid
    // LIMIT :r. Here p, q and r are the kAfter, kUpTo and kLimit names.
    sql += QStringLiteral("%1 > :%2 AND %1 <= :%3 ORDER BY %1 LIMIT :%4")
               .arg(key, QLatin1String(kAfter), QLatin1String(kUpTo), QLatin1String(kLimit));
    return sql;
}

QString KeyedSelect::maxRowidSql(const QString &rowidName) const
{
    // m_from stops before WHERE, so the maximum is taken over the whole table, not only the rows
    // the condition selects.
    return QStringLiteral("SELECT max(%1.%2) %3").arg(m_qualifier, rowidName, m_from);
}

bool KeyedSelect::readsInRowidOrder(sqlite3 *db, const QString &sql)
{
    SqlStatement plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    // Two forms of the plan: (selectid, order, from, detail) in older
    // engines, (id, parent, notused, detail) in newer ones. Only the lines
    // of the outer statement count; a scalar subquery in the condition
    // does not change the order of the rows.
    const bool older = plan.columnName(0).compare(QLatin1String("selectid"), Qt::CaseInsensitive) == 0;
    int loops = 0;
    while (plan.step()) {
        // A line whose parent column (selectid in the older form) is 0 belongs to the outer
        // statement.
        const qlonglong outer = plan.value(older ? 0 : 1).toLongLong();
        QString detail = plan.value(3).toString();
        if (outer != 0)
            continue;
        // An EXECUTE prefix is dropped so the rest of the line is judged like any other.
        if (detail.startsWith(QLatin1String("EXECUTE ")))
            detail = detail.mid(8);
        if (detail.startsWith(QLatin1String("SCALAR SUBQUERY"))
            || detail.startsWith(QLatin1String("CORRELATED SCALAR SUBQUERY")))
            continue;
        const bool scan = detail.startsWith(QLatin1String("SCAN "));
        const bool search = detail.startsWith(QLatin1String("SEARCH "));
        if (!scan && !search)
            return false;   // a sort, a list subquery, anything else
        if (detail.contains(QLatin1String("INDEX")) || detail.contains(QLatin1String("VIRTUAL")))
            return false;
        // A SEARCH passes only through the integer primary key, as in SEARCH t USING INTEGER
        // PRIMARY KEY (rowid>? AND rowid<?).
        if (search && !detail.contains(QLatin1String("INTEGER PRIMARY KEY")))
            return false;
        ++loops;
    }
    // Exactly one outer loop is needed: a join gives two and is refused, and a plan with none is
    // refused as well.
    return loops == 1;
}
