#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringEncoder>
#include <QVariant>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A new workbook of one sheet, its cells written row by row into a
// temporary file in the export folder (libxlsxwriter's constant-memory mode:
// only the current row is held), then shown: closed, renamed to a name that
// no earlier export holds, and opened by the desktop's spreadsheet
// application. A workbook dropped before it was shown leaves no file.
class TExcelWorkbook
{
public:
    TExcelWorkbook(const QString &folder, const QString &title);
    ~TExcelWorkbook();
    TExcelWorkbook(const TExcelWorkbook &) = delete;
    TExcelWorkbook &operator=(const TExcelWorkbook &) = delete;

    // Cells of the first sheet, rows and columns counted from 1; rows are
    // written from the top down (a row above one written already fails).
    // The number format given to a cell applies to the value put in next.
    void setNumberFormatLocal(int row, int column, const QString &format);
    // A value goes in as text, so that long digit strings keep every digit
    // and never turn into exponents; NULL leaves the cell empty (with its
    // number format).
    void setCell(int row, int column, const QVariant &value);

    // Writes the file and hands it to the desktop; ESheetError when the
    // file cannot be written or handed over. Returns the file's name.
    QString Show();
    QString FileName() const { return m_fileName; }

private:
    void checkCell(int error, int row, int column) const;
    lxw_format *formatFor(const QString &code);
    void discard();

    QString m_folder;
    QString m_title;
    QString m_tempName;
    QString m_fileName;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QHash<QString, lxw_format *> m_formats;
    int m_formatRow = -1;
    int m_formatColumn = -1;
    lxw_format *m_pending = nullptr;
    QString m_lastCode;
    lxw_format *m_lastFormat = nullptr;
    QByteArray m_utf8;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};
