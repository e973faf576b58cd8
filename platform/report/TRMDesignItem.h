#pragma once

#include <QGraphicsItem>

class TRMView;

// One report object in the designer: drawn at its bounds, selectable,
// moved by dragging and resized by the grip at its bottom-right corner.
// Moves and resizes go straight into the object's bounds.
class TRMDesignItem : public QGraphicsItem
{
public:
    explicit TRMDesignItem(TRMView *view);

    TRMView *view() const { return m_view; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // The object itself, as the report's renderer draws it on every page,
    // with its top-left corner at (0, 0); paint adds the designer's marks.
    void paintContent(QPainter *painter) const;
    // Sets the object's size in screen pixels (as a drag of the grip does).
    void resizeTo(const QSizeF &size);

    static const int kGrip = 7;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    bool inGrip(const QPointF &p) const;
    void store();

    TRMView *m_view;
    QSizeF m_size;
    bool m_resizing = false;
};
