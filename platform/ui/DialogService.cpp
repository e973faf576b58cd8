#include "platform/ui/DialogService.h"

#include "platform/ui/QtDialogService.h"

#include <QStringList>

namespace {
DialogService *g_installed = nullptr;
}

DialogService &DialogService::instance()
{
    static QtDialogService real;
    return g_installed ? *g_installed : real;
}

void DialogService::install(DialogService *service)
{
    g_installed = service;
}

bool DialogService::printDialog(QPrinter &, int)
{
    return false;
}

bool DialogService::pageSetup(QPrinter &)
{
    return false;
}

QString DialogService::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

void ShowMessage(const QString &text)
{
    DialogService::instance().showMessage(text);
}
