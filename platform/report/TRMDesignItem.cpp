/*
 * Shows one report object as a movable, selectable and resizable item in the designer scene. The
 * constructor copies the object's screen-pixel bounds into the item's position and m_size. paint
 * draws the object through the report renderer and adds the designer's marks. A press inside the
 * grip starts a resize and any other press starts the default move; every move or resize is
 * written back to the object through store.
 */
#include "platform/report/TRMDesignItem.h"

#include "platform/report/TRMBandMasterData.h"
#include "platform/report/TRMMemoView.h"
#include "platform/report/TRMPictureView.h"
#include "platform/report/TRMPreparedReport.h"
#include "platform/report/TRMRenderer.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

TRMDesignItem::TRMDesignItem(TRMView *view)
    : m_view(view), m_size(view->spWidth(), view->spHeight())
{
    setPos(view->spLeft(), view->spTop());
    // Without ItemSendsGeometryChanges, itemChange would never receive the position changes that
    // store depends on.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
}

QRectF TRMDesignItem::boundingRect() const
{
    // The rectangle grows by one pixel up and left for the outline pen, and by kGrip down and
    // right for the grip square drawn past the corner. For example, a 100x20 item covers (-1,-1)
    // to (107,27).
    return QRectF(QPointF(0, 0), m_size).adjusted(-1, -1, kGrip, kGrip);
}

void TRMDesignItem::paintContent(QPainter *painter) const
{
    // The object is drawn as a one-object prepared sheet, so the designer goes through the same
    // renderer as the preview.
    const TRMPreparedReport sheet = TRMPreparedReport::ofView(*m_view);
    TRMRenderer::drawPage(*painter, sheet, 0, QPointF(0, 0), 1.0, false);
}

void TRMDesignItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r(QPointF(0, 0), m_size);
    // A band shows only a dashed frame and its data set name, not any content.
    if (auto *band = dynamic_cast<TRMBandMasterData *>(m_view)) {
        painter->setPen(QPen(QColor(0, 128, 0), 1, Qt::DashLine));
        painter->drawRect(r);
        painter->setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 8));
        painter->drawText(r.adjusted(3, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          QStringLiteral("主项数据：") + band->DataSetName);
    } else {
        // The outline shows where a box without frames lies; the object
        // is drawn over it.
        painter->setPen(QPen(Qt::lightGray, 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        paintContent(painter);
    }
    // The selection marks are drawn last so they lie over the content.
    if (isSelected()) {
        painter->setPen(QPen(Qt::blue, 1, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        painter->fillRect(QRectF(r.bottomRight(), QSizeF(kGrip, kGrip)), Qt::blue);
    }
}

bool TRMDesignItem::inGrip(const QPointF &p) const
{
    // Only a selected item has a grip. Its hit area runs from 2 px inside the corner to kGrip
    // beyond it; for a 100x20 item that is x 98..107 and y 18..27.
    return isSelected() && p.x() >= m_size.width() - 2 && p.y() >= m_size.height() - 2
        && p.x() <= m_size.width() + kGrip && p.y() <= m_size.height() + kGrip;
}

void TRMDesignItem::resizeTo(const QSizeF &size)
{
    // boundingRect depends on m_size, so the scene must be told before the size changes, or it
    // keeps stale areas.
    prepareGeometryChange();
    // The size never drops below 2x2, even when the grip is dragged past the top-left corner.
    m_size = QSizeF(qMax(2.0, size.width()), qMax(2.0, size.height()));
    store();
}

void TRMDesignItem::store()
{
    // Position and size are always stored together, so a plain move also writes back the unchanged
    // size.
    m_view->SetspBounds(pos().x(), pos().y(), m_size.width(), m_size.height());
}

QVariant TRMDesignItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Positions snap to whole pixels; for example, (12.6, 3.4) becomes (13, 3).
    if (change == ItemPositionChange)
        return QPointF(qRound(value.toPointF().x()), qRound(value.toPointF().y()));
    if (change == ItemPositionHasChanged)
        store();
    return QGraphicsItem::itemChange(change, value);
}

void TRMDesignItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A grip press is accepted without reaching the base class, so no move starts.
    if (inGrip(event->pos())) {
        m_resizing = true;
        event->accept();
        return;
    }
    QGraphicsItem::mousePressEvent(event);
}

void TRMDesignItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_resizing) {
        // The event position is local to the item, so the cursor's offset from the top-left corner
        // is the new size.
        resizeTo(QSizeF(qRound(event->pos().x()), qRound(event->pos().y())));
        return;
    }
    QGraphicsItem::mouseMoveEvent(event);
}

void TRMDesignItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    m_resizing = false;
    QGraphicsItem::mouseReleaseEvent(event);
}

void TRMDesignItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    setCursor(inGrip(event->pos()) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
}
