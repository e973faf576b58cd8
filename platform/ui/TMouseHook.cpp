/*
 * Attaches mouse handling to a control through an event filter whose parent is the control, so the
 * two go together. Presses and double-clicks on the control itself are emitted as MouseDown and
 * then passed on; a right release queues PopupMenu, and context-menu events are swallowed.
 */
#include "platform/ui/TMouseHook.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

TMouseHook::TMouseHook(QWidget *control) : QObject(control), m_control(control)
{
    control->setContextMenuPolicy(Qt::PreventContextMenu);
    control->installEventFilter(this);
}

TMouseHook *TMouseHook::on(QWidget *control)
{
    return new TMouseHook(control);
}

void TMouseHook::popupLater(QMenu *menu, const QPoint &globalPos, QObject *context,
                            std::function<void()> before)
{
    QPointer<QMenu> target(menu);
    // A zero-delay timer opens the menu once the current events are done; the QPointer skips a
    // menu deleted meanwhile.
    QTimer::singleShot(0, context, [target, globalPos, before] {
        if (!target)
            return;
        if (before)
            before();
        target->popup(globalPos);
    });
}

bool TMouseHook::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_control)
        return false;
    // Events that a child control let pass up to this one are the child's.
    if (auto *me = dynamic_cast<QMouseEvent *>(event); me && m_control->childAt(me->position().toPoint()))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint p = me->position().toPoint();
        emit MouseDown(m_control, me->button(), me->modifiers(), p.x(), p.y());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        // The release still returns false below, so the control handles it before the queued menu
        // opens.
        if (me->button() == Qt::RightButton && PopupMenu)
            popupLater(PopupMenu, me->globalPosition().toPoint(), this, OnPopup);
        break;
    }
    case QEvent::ContextMenu:
        return true;
    default:
        break;
    }
    return false;
}
