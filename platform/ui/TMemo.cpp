#include "platform/ui/TMemo.h"

#include "platform/ui/TMouseHook.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    setContextMenuPolicy(Qt::PreventContextMenu);
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMemo::paintEvent(QPaintEvent *e)
{
    QWidget *area = viewport();
    {
        // The background, then the frame as four one-pixel edges (filled,
        // which is far cheaper than a stroked outline); the text stays
        // inside its margins, clear of the frame.
        QPainter p(area);
        p.fillRect(e->rect(), palette().brush(QPalette::Base));
        const QRect r = area->rect();
        const QColor edge = palette().color(QPalette::Dark);
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), edge);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), edge);
        p.fillRect(QRect(r.left(), r.top(), 1, r.height()), edge);
        p.fillRect(QRect(r.right(), r.top(), 1, r.height()), edge);
    }
    QPlainTextEdit::paintEvent(e);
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
    // The text area covers the whole box and draws all of it.
    if (e->type() == QEvent::Paint)
        return true;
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
