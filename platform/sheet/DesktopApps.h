#pragma once

#include <QString>
#include <QStringList>

// The desktop's applications for a kind of file, as the freedesktop.org
// rules give them: the defaults and associations of the mimeapps.list
// files, then every installed application that declares the type. Only an
// application whose desktop entry is valid and whose program is present
// counts.
class DesktopApps
{
public:
    // The desktop entry (its full path) of the application that opens files
    // of this type; empty when the desktop has none.
    static QString defaultFor(const QString &mimeType);

    // The folders looked in, in the order of precedence.
    static QStringList configDirs();
    static QStringList applicationDirs();

private:
    static QString installedEntry(const QString &desktopId);
    static bool usable(const QString &entryPath);
};
