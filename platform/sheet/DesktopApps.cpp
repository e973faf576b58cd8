/*
 * Finds the application entry that opens a MIME type by following the XDG base directories.
 * defaultFor reads the mimeapps.list files in precedence order for defaults, added associations
 * and removed associations, then falls back to any installed entry that declares the type.
 * installedEntry turns a desktop id into the first matching file across the application folders.
 * usable checks that the file names an application, is not hidden and has a program that can be
 * found. readKeyFile parses each key file into groups of keys.
 */
#include "platform/sheet/DesktopApps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTextStream>

namespace {

QStringList envDirs(const char *name, const QString &fallback)
{
    QString value = qEnvironmentVariable(name);
    // An unset or empty variable uses the fallback; empty parts between colons are dropped.
    if (value.isEmpty())
        value = fallback;
    QStringList dirs;
    for (const QString &d : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs << d;
    return dirs;
}

QString envDir(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// The groups of a desktop-style key file: group name -> key -> value.
// Locale variants ("Name[zh_CN]") are kept under their own keys.
using Groups = QHash<QString, QHash<QString, QString>>;

Groups readKeyFile(const QString &path)
{
    Groups groups;
    QFile f(path);
    // An unreadable file yields no groups.
    if (!f.open(QIODevice::ReadOnly))
        return groups;
    QString group;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Lines before the first group header are dropped by the empty-group check below.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // A line without '=', or starting with it, has no key.
        if (eq <= 0 || group.isEmpty())
            continue;
        QHash<QString, QString> &keys = groups[group];
        const QString key = line.left(eq).trimmed();
        // The first value of a repeated key wins.
        if (!keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return groups;
}

QStringList idList(const QString &value)
{
    // Example: "a.desktop;b.desktop;" gives two ids.
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The first word of an Exec line, without quotes.
QString programOf(const QString &exec)
{
    QString s = exec.trimmed();
    if (s.startsWith(QLatin1Char('"'))) {
        const int end = s.indexOf(QLatin1Char('"'), 1);
        // Example: "\"/opt/my app/run\" %f" gives /opt/my app/run; a quote with no closing quote
        // takes the rest of the line.
        return end < 0 ? s.mid(1) : s.mid(1, end - 1);
    }
    const int blank = s.indexOf(QLatin1Char(' '));
    return blank < 0 ? s : s.left(blank);
}

bool programPresent(const QString &program)
{
    if (program.isEmpty())
        return false;
    // A path must be an executable file; a bare name is searched for on PATH.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo fi(program);
        return fi.isFile() && fi.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

QStringList DesktopApps::configDirs()
{
    QStringList dirs;
    // The user's folder comes first, giving it precedence over the system folders.
    dirs << envDir("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    dirs << envDirs("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    return dirs;
}

QStringList DesktopApps::applicationDirs()
{
    QStringList dirs;
    dirs << envDir("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"))
                + QStringLiteral("/applications");
    for (const QString &d : envDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        dirs << d + QStringLiteral("/applications");
    return dirs;
}

// A desktop id names "<dir>/<id>", or "<dir>/a/b.desktop" for "a-b.desktop";
// the first folder that holds it wins, usable or not (a user's hidden copy
// hides the system's entry).
QString DesktopApps::installedEntry(const QString &desktopId)
{
    for (const QString &dir : applicationDirs()) {
        QString path = dir + QLatin1Char('/') + desktopId;
        if (!QFileInfo::exists(path)) {
            // Only the first dash splits the id; an id with no dash, or one that starts with a
            // dash, has no folder form.
            const int dash = desktopId.indexOf(QLatin1Char('-'));
            if (dash <= 0)
                continue;
            path = dir + QLatin1Char('/') + desktopId.left(dash) + QLatin1Char('/') + desktopId.mid(dash + 1);
            if (!QFileInfo::exists(path))
                continue;
        }
        // Stops at the first folder holding the id, even when that entry is unusable.
        return usable(path) ? path : QString();
    }
    return QString();
}

bool DesktopApps::usable(const QString &entryPath)
{
    const Groups groups = readKeyFile(entryPath);
    const auto entry = groups.constFind(QStringLiteral("Desktop Entry"));
    if (entry == groups.constEnd())
        return false;
    const QHash<QString, QString> &keys = *entry;
    if (keys.value(QStringLiteral("Type")) != QLatin1String("Application"))
        return false;
    if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    const QString tryExec = keys.value(QStringLiteral("TryExec"));
    // TryExec, when present, must be found as well as the Exec program.
    if (!tryExec.isEmpty() && !programPresent(tryExec))
        return false;
    return programPresent(programOf(keys.value(QStringLiteral("Exec"))));
}

QString DesktopApps::defaultFor(const QString &mimeType)
{
    // The mimeapps.list files in order of precedence: per desktop before
    // the common one, the user's before the system's.
    QStringList lists;
    QStringList desktops;
    for (const QString &d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << d.toLower();
    QStringList dirs = configDirs();
    dirs << applicationDirs();
    for (const QString &dir : dirs) {
        for (const QString &desktop : desktops)
            lists << dir + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        lists << dir + QStringLiteral("/mimeapps.list");
    }

    QStringList removed;
    QStringList added;
    for (const QString &list : lists) {
        const Groups groups = readKeyFile(list);
        // Removals from earlier, stronger lists already apply here; this list's own removals take
        // effect from the next list on.
        for (const QString &id : idList(groups.value(QStringLiteral("Default Applications")).value(mimeType))) {
            if (removed.contains(id))
                continue;
            const QString path = installedEntry(id);
            if (!path.isEmpty())
                return path;
        }
        // Added ids are collected in order without repeats and tried only after every list's
        // defaults.
        for (const QString &id : idList(groups.value(QStringLiteral("Added Associations")).value(mimeType)))
            if (!removed.contains(id) && !added.contains(id))
                added << id;
        removed << idList(groups.value(QStringLiteral("Removed Associations")).value(mimeType));
    }
    for (const QString &id : added) {
        // Here, removals from every list read count.
        if (removed.contains(id))
            continue;
        const QString path = installedEntry(id);
        if (!path.isEmpty())
            return path;
    }

    // Every installed application that declares the type.
    for (const QString &dir : applicationDirs()) {
        QDir d(dir);
        // Entries are tried in name order within each folder, the user's folder first, and
        // removals match on the file name.
        const QStringList entries = d.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString &name : entries) {
            if (removed.contains(name))
                continue;
            const Groups groups = readKeyFile(d.filePath(name));
            const QString types = groups.value(QStringLiteral("Desktop Entry")).value(QStringLiteral("MimeType"));
            if (!idList(types).contains(mimeType))
                continue;
            const QString path = installedEntry(name);   // the entry that wins for this id
            if (!path.isEmpty())
                return path;
        }
    }
    return QString();
}
