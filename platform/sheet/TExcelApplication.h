#pragma once

#include <QString>
#include <memory>

class TExcelWorkbook;

// The desktop's spreadsheet application as the export sees it: a new
// workbook is filled here, written as an .xlsx file of its own in the
// export folder and handed to the application as an open document.
class TExcelApplication
{
public:
    // The type of the files handed to the application.
    static QString mimeType();

    // Asks the desktop for its spreadsheet application; ESheetError when
    // it has none. Starting the application proves nothing, so it is asked
    // before anything is written.
    void Connect();
    bool Connected() const { return m_connected; }
    // The application's desktop entry found by the last Connect.
    QString ApplicationEntry() const { return m_entry; }

    // A new workbook, to become a new file in the export folder whose name
    // begins with 'title'. Nothing is written until it is shown.
    std::unique_ptr<TExcelWorkbook> WorkbooksAdd(const QString &title);

    // The folder the exported workbooks stay in ("Zelqon导出" in the user's
    // documents folder unless set; an empty name goes back to it).
    static QString ExportFolder();
    static void setExportFolder(const QString &folder);

private:
    bool m_connected = false;
    QString m_entry;
};
