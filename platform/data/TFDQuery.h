#pragma once

#include "platform/data/TFDParams.h"
#include "platform/data/TRowStore.h"
#include "platform/data/TField.h"
#include "platform/data/TSQLStrings.h"
#include "platform/data/TFDStanStorageXML.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class SqlStatement;
class TFDConnection;
struct sqlite3;

// A query on the one connection. Open reads the first rows only; the rest
// are read as they are needed: when the cursor moves on to them, when a grid
// shows them, or all at once for a count or a move to the last row. Rows
// once read stay in memory, so the cursor, the grids and the report never
// read a row twice.
//
// Reading on demand needs a statement that can be read a piece at a time
// without a half-read statement left open (see KeyedSelect): a select of
// columns from one table, with a condition at most, in the table's row id
// order. It shows the rows the table held when the query was opened (as
// they are when they are read), each once, and after them the rows
// appended through the query. Any other statement is read whole at Open.
//
// Append and Edit collect values that Post writes into the table the
// statement reads from: only the columns that were set, an edited row
// found by its Id.
class TFDQuery : public QObject
{
    Q_OBJECT
public:
    enum State { dsInactive, dsBrowse, dsInsert, dsEdit };

    explicit TFDQuery(QObject *parent = nullptr);
    ~TFDQuery() override;

    void setConnection(TFDConnection *conn);
    TFDConnection *Connection() const { return m_conn; }

    TSQLStrings SQL;
    TFDParams &Params() { return m_params; }
    TFDParam &ParamByName(const QString &name) { return m_params.ByName(name); }

    void Open();
    void Open(const QString &sql);
    void Close();
    bool Active() const { return m_state != dsInactive; }
    State state() const { return m_state; }
    void ExecSQL();
    void ExecSQL(const QString &sql);

    // Cursor
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount() const;                     // reads every row first
    int RecNo() const { return m_row; }          // 0-based; -1 when none
    void setRecNo(int row);

    // Reading on demand. The rows read so far, with the rows appended;
    // whether every row was read; reading the next rows (how many were
    // read) or all of them.
    int FetchedCount() const { return m_rows.rowCount(); }
    bool SourceEOF() const { return m_sourceEof; }
    int FetchNext();
    void FetchAll();

    // Fields
    int FieldCount() const { return m_names.size(); }
    QStringList fieldNames() const { return m_names; }
    QString fieldName(int column) const;
    int fieldIndex(const QString &name) const;  // -1 when absent
    TField Fields(int column);
    TField FieldByName(const QString &name);
    QVariant value(int row, int column) const;   // reads on up to the row
    // The same value as text (TField::textOf) in UTF-8, a null view for
    // NULL. A text is read in place, the bytes the database gave, valid
    // while the query keeps its rows; any other value is written into
    // 'scratch', which the view then shows.
    QByteArrayView textBytes(int row, int column, QByteArray &scratch) const;
    QVariant currentValue(int column) const;
    void setCurrentValue(int column, const QVariant &v);

    // Editing
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // Dataset files (TFDStanStorageXML). SaveToFile writes the columns and
    // every row through a temporary file beside the target, renamed into
    // place once whole, so a failure leaves an existing file as it was.
    // LoadFromFile reads and checks the whole file first; the query then
    // holds its columns and rows, without a statement or a table behind them.
    void SaveToFile(const QString &AFileName, TFDStorageFormat AFormat = sfXML);
    void LoadFromFile(const QString &AFileName, TFDStorageFormat AFormat = sfXML);

    // Bound controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disabled > 0; }

signals:
    // Structural changes come in pairs, the first before the rows change,
    // so an item model can bracket them.
    void beforeOpen();
    void afterOpen();
    void beforeClose();
    void afterClose();
    void afterScroll();                 // current record moved
    void rowAboutToChange(int row);     // a posted row's values are about to land
    void rowChanged(int row);
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    // Rows read from the database, put in before the rows appended.
    void rowsAboutToBeFetched(int first, int last);
    void rowsFetched(int first, int last);
    void dataSetChanged();              // controls switched on again

private:
    void requireActive() const;
    void checkColumn(int column) const;
    void scrolled();
    QString targetTable() const;
    int idColumn() const;
    void refreshRow(int row, qlonglong rowid);
    void forgetStatements();
    void connectionClosing();
    std::unique_ptr<SqlStatement> pieceFor(sqlite3 *db, const SqlStatement &st, const QString &text,
                                           const QStringList &names, const QStringList &origins,
                                           const QStringList &tables);
    void readPiece(TRowStore &into, int limit, const QStringList &names);
    void releasePiece();
    void removeCurrent();
    int fetch(int limit);
    bool reachRow(int row);
    TFDQuery *reader() const { return const_cast<TFDQuery *>(this); }
    void noteWritten(qlonglong rowid);

    TFDConnection *m_conn = nullptr;
    TFDParams m_params;
    State m_state = dsInactive;
    QStringList m_names;
    QStringList m_origins;   // the table column behind each field
    QStringList m_tables;
    TRowStore m_rows;
    // The statements Post and the read-back after it run, made once for
    // the columns set and kept while the query stays open.
    std::vector<bool> m_insertColumns;
    QString m_insertSql;
    std::vector<bool> m_updateColumns;
    QString m_updateSql;
    QString m_refreshSql;
    QList<int> m_refreshFields;

    // Reading on demand: the statement that reads the next piece, the row
    // ids read up to and the largest one when opened, the rows written
    // through the query that the next pieces must skip, and how many rows
    // of m_rows came from the database (the appended rows follow them).
    // Reading changes no row a caller has seen, so const members read on
    // too (through reader()).
    std::unique_ptr<SqlStatement> m_piece;
    QString m_upToSql;
    qlonglong m_after = 0;
    qlonglong m_upTo = 0;
    std::vector<qlonglong> m_skip;
    int m_dbRows = 0;
    bool m_sourceEof = true;
    bool m_fetching = false;

    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
    int m_disabled = 0;
    std::vector<QVariant> m_buffer;  // values of the record being edited
    std::vector<bool> m_set;
};
