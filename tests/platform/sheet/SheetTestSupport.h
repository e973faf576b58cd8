#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

// What the spreadsheet tests share: the desktop's opener caught, a desktop
// with or without a spreadsheet application, and a reader that no one here
// wrote (openpyxl) to look at a written workbook.
namespace SheetTestSupport {

// Catches the files handed to the desktop, so that nothing is launched.
class OpenerCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Points the freedesktop.org folders at 'root' so the tests decide which
// applications the desktop has; with 'spreadsheet' one application that
// opens .xlsx files is installed there.
inline void useDesktop(const QString &root, bool spreadsheet)
{
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/config"));
    QDir().mkpath(root + QStringLiteral("/data/applications"));
    QDir().mkpath(root + QStringLiteral("/sys/applications"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root + QStringLiteral("/sysconfig")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/sys")));
    if (spreadsheet) {
        QFile f(root + QStringLiteral("/sys/applications/calc.desktop"));
        f.open(QIODevice::WriteOnly);
        f.write("[Desktop Entry]\nType=Application\nName=Calc\nExec=sh %U\n"
                "MimeType=application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n");
    }
}

inline QString python()
{
    // The system's interpreter, which has the Debian package python3-openpyxl.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStringLiteral("python3");
}

// Every cell of the first sheet as openpyxl reads it: a list of rows, each a
// list of [value, number format]; null for an empty value.
inline QVariantList openpyxlCells(const QString &file)
{
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "rows = [[[c.value, c.number_format] for c in r] for r in ws.iter_rows()]\n"
        "sys.stdout.write(json.dumps(rows))\n");
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), script, file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qWarning("openpyxl failed: %s", p.readAllStandardError().constData());
    return QJsonDocument::fromJson(p.readAllStandardOutput()).toVariant().toList();
}

// The name of a file of that kind of hostile_workbooks.py: the kinds that
// start with "ods" are .ods files, with "xls" .xls files, the others .xlsx.
inline QString hostileName(const QString &kind)
{
    if (kind.startsWith(QLatin1String("ods")))
        return kind + QStringLiteral(".ods");
    return kind + (kind.startsWith(QLatin1String("xls")) ? QStringLiteral(".xls") : QStringLiteral(".xlsx"));
}

// Writes one of the workbooks made to exhaust a reader (see
// hostile_workbooks.py beside the test data); false when that failed.
inline bool makeHostile(const QString &kind, const QString &file)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(python(), {QStringLiteral(SHEET_DATA "/../hostile_workbooks.py"), kind, file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("hostile_workbooks.py failed: %s", p.readAll().constData());
        return false;
    }
    return true;
}

} // namespace SheetTestSupport
