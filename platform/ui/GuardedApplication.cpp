/*
 * Catches any exception escaping an event's delivery, shows its message in the installed dialog
 * service's error box, and reports the event as not handled.
 */
#include "platform/ui/GuardedApplication.h"

#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        DialogService::instance().showError(Guard::messageOf(std::current_exception()));
        return false;
    }
}
