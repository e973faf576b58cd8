#pragma once

#include <QString>
#include <QVector>
#include <memory>

// The cell values of the first sheet of a workbook file, read without any
// spreadsheet application: .xls, .xlsx and .ods, told apart by their
// content, not by their name. Values read as the text the cell shows
// (whole numbers without ".0" or an exponent, dates as "yyyy-MM-dd").
class SheetReader
{
public:
    virtual ~SheetReader();

    // Opens and reads the file; ESheetError when it cannot be opened or is
    // not a workbook of a known format.
    static std::unique_ptr<SheetReader> open(const QString &fileName);

    // The text of the cell at (row, column), both counted from 1; empty for
    // a blank cell and outside the sheet.
    virtual QString cellText(int row, int column) const;

protected:
    // Cells read by the zip-based formats, rows and columns from 0.
    void put(int row, int column, const QString &text);

private:
    QVector<QVector<QString>> m_rows;
};
