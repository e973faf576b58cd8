#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// A picture control. It shows its picture by its display settings and keeps
// one copy scaled to the shown size, made again only when the picture, the
// settings or the control's size change. Mouse presses, moves and releases
// are passed on to whoever listens, in the control's own coordinates; the
// control keeps no cursor of its own, so it shows its parent's. With a
// picture the control is opaque: it paints its margins itself in the
// window's colour, and what lies over it (the designer's boxes) moves
// without the parent being painted beneath.
class TImage : public QWidget
{
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    // Display settings. With AutoSize the control takes the picture's size.
    bool AutoSize = false;
    bool Center = false;
    bool Stretch = false;
    bool Proportional = false;
    void setDisplay(bool autoSize, bool center, bool stretch, bool proportional);

    // The picture at full size; a null image clears the control.
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }

    // Where the picture is drawn inside the control.
    QRect shownRect() const;
    // The scaled copy drawn at shownRect().
    const QImage &scaledCopy() const;

    // The fit rule of a stretched, proportional picture of picture.width() by
    // picture.height() pixels in an area: the shown size keeps the picture's
    // proportions and fills the area along one side (the other truncated);
    // centred it leaves equal margins, else it starts at the corner.
    static QRect fitRect(const QSize &picture, const QSize &area, bool center = true);

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
    void MouseMove(Qt::KeyboardModifiers shift, int X, int Y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Makes the scaled copy again when the picture, the settings or the size
    // changed since it was made (a hidden control gets no resize events).
    void rescale() const;

    QImage m_picture;
    mutable QImage m_scaled;
    mutable QRect m_shown;
    struct Key {
        qint64 picture = 0;
        QSize size;
        bool autoSize = false, center = false, stretch = false, proportional = false;
        bool operator==(const Key &o) const
        {
            return picture == o.picture && size == o.size && autoSize == o.autoSize
                   && center == o.center && stretch == o.stretch && proportional == o.proportional;
        }
    };
    mutable Key m_key;
};
