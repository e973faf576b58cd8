/*
 * Gives the program its dialog service: a Qt one, unless another has been installed. It also has
 * helpers that turn "description|patterns|…" filters into Qt's form, test a file name against such
 * a filter, and add a default extension.
 */
#include "platform/ui/DialogService.h"

#include "platform/ui/QtDialogService.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {
DialogService *g_installed = nullptr;
}

DialogService &DialogService::instance()
{
    // The Qt service is made on the first call. Installing nullptr goes back to it.
    static QtDialogService real;
    return g_installed ? *g_installed : real;
}

void DialogService::install(DialogService *service)
{
    // The pointer is not owned: the caller keeps the service alive while it is installed.
    g_installed = service;
}

bool DialogService::printDialog(QPrinter &, int, const QString &)
{
    return false;
}

bool DialogService::pageSetup(QPrinter &)
{
    return false;
}

// The patterns of a filter, each in turn: "*.JPG;*.jpeg" gives both.
static QStringList filterPatterns(const QString &patterns)
{
    // The patterns split on ';' or a space, with empty pieces dropped: "*.JPG; *.jpeg" gives
    // "*.JPG" and "*.jpeg".
    return patterns.split(QRegularExpression(QStringLiteral("[; ]")), Qt::SkipEmptyParts);
}

// "*.JPG" as "*.[jJ][pP][gG]": Qt's file dialog on Linux matches by case.
static QString anyCase(const QString &pattern)
{
    QString out;
    for (const QChar c : pattern) {
        // Only letters with two cases are bracketed; '*', '.' and digits pass through.
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

QString DialogService::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // "Images|*.jpg|All|*.*" gives "Images (*.[jJ][pP][gG]);;All (*.*)". A last description with
    // no patterns after it is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : filterPatterns(parts.at(i + 1)))
            patterns << anyCase(p);
        out << parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

bool DialogService::matchesFilter(const QString &fileName, const QString &filter)
{
    // Only the file's name, not its folder, is matched, ignoring case, against every pattern of
    // every pair.
    const QString name = QFileInfo(fileName).fileName();
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        for (const QString &p : filterPatterns(parts.at(i + 1))) {
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p),
                                        QRegularExpression::CaseInsensitiveOption);
            if (re.match(name).hasMatch())
                return true;
        }
    }
    return false;
}

QString DialogService::withDefaultExt(const QString &fileName, const QString &defaultExt)
{
    // A name that already has a suffix is kept: "a.txt" stays, and "a" with "csv" gives "a.csv".
    if (fileName.isEmpty() || defaultExt.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + defaultExt;
}

void ShowMessage(const QString &text)
{
    DialogService::instance().showMessage(text);
}
