#include "platform/ui/TMemo.h"

#include "platform/ui/TMouseHook.h"

#include <QApplication>
#include <QMouseEvent>

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    setContextMenuPolicy(Qt::PreventContextMenu);
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

bool TMemo::report(QEvent *e, const QPoint &inBox)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *me = static_cast<QMouseEvent *>(e);
        emit MouseDown(me->button(), me->modifiers(), inBox.x(), inBox.y());
        return true;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(e);
        emit MouseMove(me->modifiers(), inBox.x(), inBox.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(e);
        emit MouseUp(me->button(), me->modifiers(), inBox.x(), inBox.y());
        if (me->button() == Qt::RightButton && PopupMenu)
            TMouseHook::popupLater(PopupMenu, me->globalPosition().toPoint(), this);
        return true;
    }
    default:
        return false;
    }
}

bool TMemo::event(QEvent *e)
{
    // A popup opening over the box takes the pointer without it leaving.
    if (e->type() == QEvent::Leave && !QApplication::activePopupWidget())
        emit MouseLeave();
    else if (auto *me = dynamic_cast<QMouseEvent *>(e))
        report(e, me->position().toPoint());
    return QPlainTextEdit::event(e);
}

bool TMemo::viewportEvent(QEvent *e)
{
    if (auto *me = dynamic_cast<QMouseEvent *>(e)) {
        report(e, viewport()->mapTo(this, me->position().toPoint()));
        // A drag moves or sizes the box in its owner's handlers: it neither
        // selects the text it passes over nor drags selected text away.
        if (e->type() == QEvent::MouseMove && me->buttons() != Qt::NoButton)
            return true;
    }
    return QPlainTextEdit::viewportEvent(e);
}
