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

// A query on the one connection. Open reads the whole result into memory,
// so the cursor, the grids and the report never go back to the database
// while the user looks at the rows. Append and Edit collect values that
// Post writes into the table the statement reads from: only the columns
// that were set, an edited row found by its Id.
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
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;
    int RecNo() const { return m_row; }          // 0-based; -1 when none
    void setRecNo(int row);

    // Fields
    int FieldCount() const { return m_names.size(); }
    QStringList fieldNames() const { return m_names; }
    QString fieldName(int column) const;
    int fieldIndex(const QString &name) const;  // -1 when absent
    TField Fields(int column);
    TField FieldByName(const QString &name);
    QVariant value(int row, int column) const;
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
    void dataSetChanged();              // controls switched on again

private:
    void requireActive() const;
    void checkColumn(int column) const;
    void scrolled();
    QString targetTable() const;
    int idColumn() const;
    void refreshRow(int row, qlonglong rowid);
    void dropPrepared();
    void connectionClosing();

    TFDConnection *m_conn = nullptr;
    TFDParams m_params;
    std::unique_ptr<SqlStatement> m_prepared;   // the last statement ExecSQL ran
    QString m_preparedText;
    State m_state = dsInactive;
    QStringList m_names;
    QStringList m_origins;   // the table column behind each field
    QStringList m_tables;
    TRowStore m_rows;
    int m_row = -1;
    bool m_eof = true;
    bool m_bof = true;
    int m_disabled = 0;
    std::vector<QVariant> m_buffer;  // values of the record being edited
    std::vector<bool> m_set;
};
