#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TFDCommand;
class TFDQuery;

// The print list of one template: the table "a"+N, whose columns after Id
// are named by the captions of the elements placed on the template. Every
// rule about what a list stores lives here: its name, whether it exists,
// its columns and their adding, the query a grid shows it through, its rows
// read, written and deleted by column name, how a contact address fills it,
// the move of its rows into the history ("清空") and the way back ("重打").
//
// It works through the data window's scratch query and command (and, for
// the statement that adds a column, the query the caller gives), so a
// statement run here leaves them as running it in place would.
class PrintList
{
public:
    PrintList(int templateId, TFDQuery &scratch, TFDCommand &command, TFDQuery *columnQuery = nullptr);

    // "a" followed by the template's id in decimal.
    static QString nameOf(int templateId);
    QString name() const { return m_name; }
    int templateId() const { return m_id; }

    // The seven recipient columns, the seven sender columns, and all
    // fourteen standard columns in the order the history keeps them.
    static const QStringList &recipientColumns();
    static const QStringList &senderColumns();
    static const QStringList &standardColumns();

    // Whether the table exists.
    bool exists();
    // Makes the list with its single column Id, unless it exists.
    void create();
    // The table's column names, Id first; reads no row.
    QStringList columns();
    // Whether an element of this caption can become a column of the list:
    // not empty, and no column of that name yet (the database compares
    // names ignoring the case of ASCII letters). False with the reason.
    bool columnAllowed(const QString &caption, QString &why);
    // Adds the column of an element; the caption is its name unchanged.
    void addColumn(const QString &caption);
    // Drops the table when it exists.
    void drop();

    // Opens 'query' (a grid's, or the scratch query for a reader) on every
    // row of the list, or on the rows whose recipient name or address
    // contains 'text' ("%" and "_" in it are wildcards, a NULL never
    // matches). The query is closed first: when the open fails it stays
    // closed, and its grid empty.
    void openAll(TFDQuery &query);
    void openSearch(TFDQuery &query, const QString &text);
    // The template whose list an open query shows, when one of the two
    // above opened it; -1 otherwise (closed, or opened on anything else).
    static int listOpenIn(const TFDQuery &query);

    // One value of a row, by column name: a null QVariant is NULL, a text,
    // the empty one too, is that text.
    struct Cell
    {
        QString column;
        QVariant value;
    };
    using Row = QList<Cell>;

    // The row of this Id, every column in the table's order, Id first;
    // empty when there is none.
    Row row(qlonglong id);
    // Appends a row with the given columns; the others stay NULL, the Id is
    // the database's. A column the list lacks is the database's error.
    void append(const Row &values);
    // Writes the given columns of the row of this Id; false, with nothing
    // written, when there is no such row.
    bool update(qlonglong id, const Row &values);
    // Deletes the row of this Id; none is no error.
    void remove(qlonglong id);

    // A contact address as the list takes it: the texts of shname,
    // youbian, gongsi, diqu, phone, TEL and address, in this order (a NULL
    // field gives the empty text). The remark is never copied.
    using Address = QStringList;
    // The address at the current row of 'addresses', whose columns from
    // 'firstField' on are those seven.
    static Address addressAt(TFDQuery &addresses, int firstField);

    // Appends one row with the recipient columns the list has filled from
    // the address; the other columns stay NULL.
    void appendRecipient(const Address &address);
    // One such row per given row (0-based) of 'addresses', in this order,
    // as one change: a failing row is taken back and raised, the rows
    // before it stay. The addresses are read where they stand (the cursor
    // stays) and go into the list as the bytes the database holds.
    void appendRecipients(const TFDQuery &addresses, const QList<int> &rows, int firstField);
    // Writes the sender into every row, into the sender columns the list
    // has. False, with nothing written, when it has none.
    bool setSender(const Address &address);

    // "清空": every row into the history with the local time of the move,
    // a standard column the list lacks as NULL, then the list emptied; both
    // or neither.
    void moveToHistory();
    // "重打": one history row back into the list; 'values' are the fourteen
    // standard columns' texts in the history's order, of which the list
    // takes those of the columns it has.
    void putBack(const QStringList &values);

private:
    TFDQuery &openColumns();
    Row recipientRow(const QStringList &have, const Address &address) const;
    // The insert of a row of these columns, kept for a run of such rows.
    const QString &appendSql(const Row &values);

    int m_id;
    QString m_name;
    TFDQuery &m_scratch;
    TFDCommand &m_command;
    TFDQuery *m_columnQuery;
    // The columns and the text of the last append.
    QStringList m_appendColumns;
    QString m_appendSql;
};
