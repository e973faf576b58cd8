#pragma once

#include <QString>
#include <QVector>
#include <memory>

// The cell values of the first sheet of a workbook file, read without any
// spreadsheet application: .xls, .xlsx and .ods, told apart by their
// content, not by their name. Values read as the text the cell shows
// (whole numbers without ".0" or an exponent, dates as "yyyy-MM-dd").
//
// The zip-based formats are read a row at a time, as the rows are asked
// for: asking in rising row order reads the sheet once, and no further than
// the last row asked for; asking for an earlier row reads the sheet again
// from its start. Only the current row is held, as wide as its last cell
// with a value, so a sheet costs memory by the width of a row, not by its
// size.
class SheetReader
{
public:
    virtual ~SheetReader();

    // Opens the file; ESheetError when it cannot be opened or is not a
    // workbook of a known format.
    static std::unique_ptr<SheetReader> open(const QString &fileName);

    // The text of the cell at (row, column), both counted from 1; empty for
    // a blank cell and outside the sheet. ESheetError when the part of the
    // file read to find it is damaged.
    virtual QString cellText(int row, int column);

    // A cell holds at most this many characters.
    static const int kMaxCellLength = 32767;

protected:
    // Rows of the streaming formats, counted from 0: 'count' rows from
    // 'first' on that hold the same cells.
    struct Row {
        int first = 0;
        int count = 0;
        QVector<QString> cells;
    };
    // The next row after the last one given that has a value, its cells
    // from column 0 to its last cell with a value; false after the last.
    virtual bool readRow(Row &row);
    // Reading starts again at the sheet's first row.
    virtual void rewind();

    // ESheetError when a cell's text is longer than a cell holds.
    static void checkLength(const QString &text);

private:
    Row m_row;
    int m_gapFrom = 0;     // the rows from here to the current one are blank
    bool m_atEnd = false;
};
