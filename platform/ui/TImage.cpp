/*
 * Shows a picture according to AutoSize, Center, Stretch and Proportional, painting from a scaled
 * copy that rescale rebuilds only when the picture, the widget's size or a setting has changed.
 * paintEvent, shownRect and scaledCopy all go through rescale, so the copy is made at first use
 * rather than when something changes. Mouse presses, moves and releases are passed on as signals
 * in widget coordinates.
 */
#include "platform/ui/TImage.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget *parent) : QWidget(parent)
{
    // Moves are reported with or without a button down.
    setMouseTracking(true);
}

void TImage::setDisplay(bool autoSize, bool center, bool stretch, bool proportional)
{
    AutoSize = autoSize;
    Center = center;
    Stretch = stretch;
    Proportional = proportional;
    if (AutoSize && !m_picture.isNull())
        resize(m_picture.size());
    update();
}

void TImage::setPicture(const QImage &picture)
{
    m_picture = picture;
    // Opaque only for a picture without transparency: paintEvent then fills the margins itself,
    // while a transparent or missing picture leaves Qt to paint the background beneath.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_picture.isNull() && !m_picture.hasAlphaChannel());
    if (AutoSize && !m_picture.isNull())
        resize(m_picture.size());
    update();
}

QRect TImage::fitRect(const QSize &picture, const QSize &area, bool center)
{
    // 64-bit so that products such as W·h cannot overflow int for large pictures and areas.
    const qint64 w = picture.width(), h = picture.height();
    const qint64 W = area.width(), H = area.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return QRect();
    // a = w / h; W / a and H * a are taken exactly as W·h/w and H·w/h and
    // truncated.
    qint64 sw, sh;
    // A wider picture fills the width first, a taller or square one the height; for 200×100 in
    // 300×300, sw=300 and sh=150, and centred this gives QRect(0, 75, 300, 150).
    if (w > h) {
        sw = W;
        sh = W * h / w;
        if (sh > H) {
            sh = H;
            sw = H * w / h;
        }
    } else {
        sh = H;
        sw = H * w / h;
        if (sw > W) {
            sw = W;
            sh = W * h / w;
        }
    }
    const qint64 x = center ? (W - sw) / 2 : 0;
    const qint64 y = center ? (H - sh) / 2 : 0;
    return QRect(int(x), int(y), int(sw), int(sh));
}

QRect TImage::shownRect() const
{
    rescale();
    return m_shown;
}

const QImage &TImage::scaledCopy() const
{
    rescale();
    return m_scaled;
}

void TImage::rescale() const
{
    // The same picture at the same size and settings keeps its copy.
    const Key key{m_picture.cacheKey(), size(), AutoSize, Center, Stretch, Proportional};
    // A picture whose copy came out empty, as in a zero-sized widget, is worked out again at each
    // call.
    if (key == m_key && (!m_scaled.isNull() || m_picture.isNull()))
        return;
    m_key = key;
    m_scaled = QImage();
    m_shown = QRect();
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSize pic = m_picture.size();
    const QSize area = size();
    QSize shown = pic;
    if (Stretch && Proportional) {
        m_shown = fitRect(pic, area, Center);
        shown = m_shown.size();
    } else if (Stretch) {
        shown = area;
    } else if (Proportional && (pic.width() > area.width() || pic.height() > area.height())) {
        shown = fitRect(pic, area, Center).size();
    }
    // Only the Stretch-and-Proportional case has set m_shown; other sizes are placed here, and an
    // unscaled picture larger than the area and centred gets negative offsets, e.g. 400×300 in
    // 200×200 starts at (-100, -50).
    if (!m_shown.isValid()) {
        const int x = Center ? (area.width() - shown.width()) / 2 : 0;
        const int y = Center ? (area.height() - shown.height()) / 2 : 0;
        m_shown = QRect(QPoint(x, y), shown);
    }
    if (m_shown.isEmpty())
        return;
    m_scaled = shown == pic ? m_picture
                            : m_picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TImage::paintEvent(QPaintEvent *event)
{
    rescale();
    if (!testAttribute(Qt::WA_OpaquePaintEvent) && m_scaled.isNull())
        return;
    QPainter p(this);
    // Only the rectangles asked for, each copied from the scaled copy; an
    // opaque control paints its margins too.
    QRegion margins = event->region();
    if (!m_scaled.isNull()) {
        for (const QRect &r : event->region())
            p.drawImage(r.topLeft(), m_scaled, r.translated(-m_shown.topLeft()));
        margins -= m_shown;
    }
    if (testAttribute(Qt::WA_OpaquePaintEvent))
        for (const QRect &r : margins)
            p.fillRect(r, palette().window());
}

void TImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TImage::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit MouseMove(event->modifiers(), p.x(), p.y());
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    emit MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}
