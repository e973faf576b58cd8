/*
 * Finds the desktop's default application for .xlsx files and creates workbooks that are written
 * into the export folder. Connected is true only after a Connect that found an entry, and
 * WorkbooksAdd does not check it.
 */
#include "platform/sheet/TExcelApplication.h"

#include "platform/sheet/DesktopApps.h"
#include "platform/sheet/ESheetError.h"
#include "platform/sheet/TExcelWorkbook.h"

#include <QDir>
#include <QStandardPaths>

namespace {
// A function-local static holds the folder set by setExportFolder for the whole program, shared by
// every instance; an empty value means the default folder.
QString &folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString TExcelApplication::mimeType()
{
    return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

void TExcelApplication::Connect()
{
    m_entry = DesktopApps::defaultFor(mimeType());
    m_connected = !m_entry.isEmpty();
    if (!m_connected)
        throw ESheetError(QStringLiteral("桌面没有打开电子表格的程序"));
}

std::unique_ptr<TExcelWorkbook> TExcelApplication::WorkbooksAdd(const QString &title)
{
    return std::make_unique<TExcelWorkbook>(ExportFolder(), title);
}

QString TExcelApplication::ExportFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a documents location, the home folder is used.
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + QStringLiteral("/Zelqon导出");
}

void TExcelApplication::setExportFolder(const QString &folder)
{
    folderOverride() = folder;
}
