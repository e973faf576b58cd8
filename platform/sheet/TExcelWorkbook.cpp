#include "platform/sheet/TExcelWorkbook.h"

#include "platform/sheet/ESheetError.h"
#include "platform/sheet/SheetText.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <sys/stat.h>
#include <xlsxwriter.h>

namespace {

const char kPartSuffix[] = ".xlsx.part";

// A file name out of a template's caption: no folder separators, no
// control characters, no leading dot.
QString safeTitle(const QString &title)
{
    QString s;
    for (QChar c : title)
        s += (c.unicode() < 32 || c == QLatin1Char('/') || c == QLatin1Char('\\')) ? QLatin1Char('_') : c;
    while (s.startsWith(QLatin1Char('.')))
        s.remove(0, 1);
    s = s.trimmed();
    return s.isEmpty() ? QStringLiteral("打印列表") : s;
}

// Temporary files of exports that never finished (the program ended while
// writing) are removed once they are an hour old.
void removeStaleParts(const QDir &dir)
{
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-3600);
    const QFileInfoList parts = dir.entryInfoList({QStringLiteral(".*") + QLatin1String(kPartSuffix)},
                                                  QDir::Files | QDir::Hidden);
    for (const QFileInfo &fi : parts)
        if (fi.lastModified() < limit)
            QFile::remove(fi.filePath());
}

} // namespace

TExcelWorkbook::TExcelWorkbook(const QString &folder, const QString &title)
    : m_folder(folder), m_title(safeTitle(title))
{
    QDir dir;
    if (!dir.mkpath(folder))
        throw ESheetError(QStringLiteral("无法创建文件夹 \"%1\"").arg(folder));
    removeStaleParts(QDir(folder));
    QTemporaryFile reserve(QDir(folder).filePath(QStringLiteral(".zelqon-XXXXXX") + QLatin1String(kPartSuffix)));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw ESheetError(QStringLiteral("无法在 \"%1\" 中创建文件").arg(folder));
    m_tempName = reserve.fileName();
    reserve.close();

    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    const QByteArray name = QFile::encodeName(m_tempName);
    m_book = workbook_new_opt(name.constData(), &options);
    if (m_book)
        m_sheet = workbook_add_worksheet(m_book, nullptr);
    if (!m_book || !m_sheet) {
        discard();
        throw ESheetError(QStringLiteral("无法创建工作簿"));
    }
}

TExcelWorkbook::~TExcelWorkbook()
{
    discard();
}

void TExcelWorkbook::discard()
{
    if (m_book) {
        lxw_workbook_free(m_book);
        m_book = nullptr;
        m_sheet = nullptr;
    }
    if (!m_tempName.isEmpty()) {
        QFile::remove(m_tempName);
        m_tempName.clear();
    }
}

namespace {

QString cellName(int row, int column)
{
    return QStringLiteral("单元格 (%1, %2)").arg(row).arg(column);
}

} // namespace

// The cell's name is put into words only when the write failed: an export
// writes millions of cells.
void TExcelWorkbook::checkCell(int error, int row, int column) const
{
    if (error != LXW_NO_ERROR)
        throw ESheetError(QStringLiteral("%1：%2").arg(cellName(row, column),
                                                     QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

// An export gives every cell of a column, usually of the sheet, the same
// format: the one asked for last is at hand without a look-up.
lxw_format *TExcelWorkbook::formatFor(const QString &code)
{
    if (m_lastFormat && code == m_lastCode)
        return m_lastFormat;
    auto it = m_formats.constFind(code);
    lxw_format *format = it != m_formats.constEnd() ? *it : nullptr;
    if (!format) {
        format = workbook_add_format(m_book);
        if (!format)
            throw ESheetError(QStringLiteral("无法创建单元格格式"));
        format_set_num_format(format, code.toUtf8().constData());
        m_formats.insert(code, format);
    }
    m_lastCode = code;
    m_lastFormat = format;
    return format;
}

void TExcelWorkbook::setNumberFormatLocal(int row, int column, const QString &format)
{
    if (!m_book)
        throw ESheetError(QStringLiteral("工作簿已关闭"));
    m_pending = formatFor(format);
    m_formatRow = row;
    m_formatColumn = column;
}

void TExcelWorkbook::setCell(int row, int column, const QVariant &value)
{
    if (!m_book)
        throw ESheetError(QStringLiteral("工作簿已关闭"));
    if (row < 1 || row > LXW_ROW_MAX || column < 1 || column > LXW_COL_MAX)
        throw ESheetError(cellName(row, column) + QStringLiteral(" 超出工作表的范围"));
    lxw_format *format = (row == m_formatRow && column == m_formatColumn) ? m_pending : nullptr;
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t c = lxw_col_t(column - 1);
    if (value.isNull()) {
        if (format)
            checkCell(worksheet_write_blank(m_sheet, r, c, format), row, column);
        return;
    }
    QString text;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        text = SheetText::fromNumber(value.toDouble());
    else
        text = value.toString();
    // Encoded into one buffer kept for every cell; a text the encoder finds
    // broken (a lone surrogate) is encoded the usual way, as before.
    m_utf8.resize(text.size() * 3 + 1);
    m_encoder.resetState();
    char *end = m_encoder.appendToBuffer(m_utf8.data(), text);
    *end = '\0';
    const QByteArray utf8 = m_encoder.hasError() ? text.toUtf8() : QByteArray();
    checkCell(worksheet_write_string(m_sheet, r, c, utf8.isNull() ? m_utf8.constData() : utf8.constData(), format),
              row, column);
}

QString TExcelWorkbook::Show()
{
    if (!m_book)
        throw ESheetError(QStringLiteral("工作簿已关闭"));
    const lxw_error closed = workbook_close(m_book);
    m_book = nullptr;
    m_sheet = nullptr;
    if (closed != LXW_NO_ERROR) {
        const QString why = QString::fromUtf8(lxw_strerror(closed));
        discard();
        throw ESheetError(QStringLiteral("无法写入工作簿：%1").arg(why));
    }
    // The temporary file was made private; the export gets the permissions
    // of any new file of the user.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(m_tempName).constData(), 0666 & ~mask);

    // A name that no earlier export holds: the rename never replaces a file.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = QDir(m_folder).filePath(m_title + QLatin1Char('-') + stamp);
    for (int n = 1; n < 10000 && m_fileName.isEmpty(); ++n) {
        const QString candidate = base + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QStringLiteral(".xlsx");
        if (QFileInfo::exists(candidate))
            continue;
        if (QFile::rename(m_tempName, candidate)) {
            m_fileName = candidate;
            m_tempName.clear();
        } else if (!QFileInfo::exists(candidate)) {
            discard();
            throw ESheetError(QStringLiteral("无法写入文件 \"%1\"").arg(candidate));
        }
    }
    if (m_fileName.isEmpty()) {
        discard();
        throw ESheetError(QStringLiteral("无法在 \"%1\" 中找到新的文件名").arg(m_folder));
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_fileName)))
        throw ESheetError(QStringLiteral("无法打开文件 \"%1\"").arg(m_fileName));
    return m_fileName;
}
