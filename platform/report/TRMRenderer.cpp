/*
 * Draws one prepared page by walking its bands and, for each band, the pieces of the band's
 * layout. Each piece is placed at origin plus its rectangle, shifted down by the band's offset and
 * multiplied by scale. For each piece the picture or text is drawn, then its frames, and the
 * painter's state is saved and restored around the whole page. Font and pen are set only when they
 * change, and the optional Pictures and DeviceFont caches carry scaled images and device fonts
 * from one call to the next.
 */
#include "platform/report/TRMRenderer.h"

#include "platform/report/TRMPreparedReport.h"

#include <QPaintDevice>
#include <QPainter>

namespace {

// The font as the device must be given it so that its size on paper is the
// size in points (a size in pixels counts in screen pixels).
QFont deviceFont(const QFont &f, double scale, const QPaintDevice *device)
{
    QFont out(f);
    // Without a device, 96 dpi is assumed. Example: 10 points on a 192 dpi device at scale 2
    // become 10 * 96 / 192 * 2 = 10 points; a 16-pixel font at 96 dpi and scale 1 becomes 12
    // points. A font with neither size set is returned unchanged.
    const double dpi = device ? device->logicalDpiY() : 96.0;
    if (f.pointSizeF() > 0)
        out.setPointSizeF(f.pointSizeF() * 96.0 / dpi * scale);
    else if (f.pixelSize() > 0)
        out.setPointSizeF(f.pixelSize() * 72.0 / dpi * scale);
    return out;
}

// The device font for 'f', made anew only when the font, the scale or the
// device differs from the last one's.
QFont deviceFont(const QFont &f, double scale, const QPaintDevice *device,
                 TRMRenderer::DeviceFont *last)
{
    if (!last)
        return deviceFont(f, scale, device);
    // A change in any of the three rebuilds the font; otherwise the stored one is returned.
    if (last->device != device || last->scale != scale || !(last->from == f)) {
        last->from = f;
        last->scale = scale;
        last->device = device;
        last->font = deviceFont(f, scale, device);
    }
    return last->font;
}

} // namespace

void TRMRenderer::drawPage(QPainter &painter, const TRMPreparedReport &report, int page,
                           const QPointF &origin, double scale, bool printing, Pictures *scaled,
                           DeviceFont *fonts)
{
    const TRMPreparedReport::Page &pg = report.pages.at(page);
    painter.save();
    // Boxes mostly share one font and one colour: each is set once.
    const QFont *lastFont = nullptr;
    QColor lastColor;
    bool penSet = false;
    for (const TRMPreparedReport::Band &band : pg.bands) {
        const TRMPreparedReport::Layout &layout = report.layouts.at(band.layout);
        for (const TRMPreparedReport::Piece &piece : layout.pieces) {
            if (printing && !piece.printable)
                continue;
            const QRectF r(origin.x() + piece.rect.x() * scale,
                           origin.y() + (piece.rect.y() + band.dy) * scale,
                           piece.rect.width() * scale, piece.rect.height() * scale);
            if (piece.kind == TRMPreparedReport::Piece::Picture) {
                // A negative index means the piece has no picture.
                if (piece.picture < 0)
                    continue;
                const QImage &picture = report.pictures.at(piece.picture);
                // Rounds the scaled size: 200.6 by 100.4 becomes 201 by 100.
                const QSize size = r.size().toSize();
                // The cache is used only without a painter transform, because the image is drawn
                // at its own pixel size at a rounded position; otherwise the painter scales the
                // original into r.
                if (scaled && painter.transform().isIdentity() && !size.isEmpty()) {
                    QImage &cached = (*scaled)[piece.picture];
                    // There is one cache entry per picture index, rescaled whenever the wanted
                    // size differs.
                    if (cached.size() != size)
                        cached = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                    painter.drawImage(QPointF(qRound(r.x()), qRound(r.y())), cached);
                } else {
                    painter.drawImage(r, picture);
                }
                continue;
            }
            const QString text = report.textOf(page, band, piece);
            // Empty text changes neither font nor pen.
            if (!text.isEmpty()) {
                if (!lastFont || !(*lastFont == piece.font)) {
                    painter.setFont(deviceFont(piece.font, scale, painter.device(), fonts));
                    lastFont = &piece.font;
                }
                if (!penSet || lastColor != piece.color) {
                    painter.setPen(piece.color);
                    lastColor = piece.color;
                    penSet = true;
                }
                int flags = Qt::AlignLeft | Qt::AlignTop;
                if (piece.wordWrap)
                    flags |= Qt::TextWordWrap;
                painter.drawText(r, flags, text);
            }
            if (piece.frames) {
                // A pen of width scale draws frames one screen pixel thick at any zoom.
                painter.setPen(QPen(Qt::black, scale));
                // The frame pen replaced the text colour, so the next text must set its pen again.
                penSet = false;
                if (piece.frames & TRMPreparedReport::FrameLeft)
                    painter.drawLine(r.topLeft(), r.bottomLeft());
                if (piece.frames & TRMPreparedReport::FrameTop)
                    painter.drawLine(r.topLeft(), r.topRight());
                if (piece.frames & TRMPreparedReport::FrameRight)
                    painter.drawLine(r.topRight(), r.bottomRight());
                if (piece.frames & TRMPreparedReport::FrameBottom)
                    painter.drawLine(r.bottomLeft(), r.bottomRight());
            }
        }
    }
    painter.restore();
}
