#pragma once

#include <QString>
#include <QStringList>

class TFDCommand;
class TFDQuery;

// The print list of one template: the table "a"+N, whose columns after Id
// are named by the captions of the elements placed on the template. Every
// rule about what a list stores lives here: its name, whether it exists,
// its columns and their adding, how a contact address fills it, the move of
// its rows into the history ("清空") and the way back ("重打").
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

    // A contact address as the list takes it: the texts of shname,
    // youbian, gongsi, diqu, phone, TEL and address, in this order (a NULL
    // field gives the empty text). The remark is never copied.
    using Address = QStringList;
    // The address at the current row of 'addresses', whose columns from
    // 'firstField' on are those seven.
    static Address addressAt(TFDQuery &addresses, int firstField);

    // Appends one row with the recipient columns the list has filled from
    // the address; the other columns stay NULL. The list's columns are read
    // once for a run of appends through the same scratch query.
    void appendRecipient(const Address &address);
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

    int m_id;
    QString m_name;
    TFDQuery &m_scratch;
    TFDCommand &m_command;
    TFDQuery *m_columnQuery;
};
