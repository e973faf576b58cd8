#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointF>

class QPainter;
class QPaintDevice;
class TRMPreparedReport;

// Draws one prepared page on any painter: the preview, a printer in
// full-page mode, a PDF writer. 'origin' is where the paper's top-left
// corner lies on the device and 'scale' how many device pixels make one
// screen pixel (1/96 inch). For a printer or a file, only printable pieces
// are drawn. Drawing never changes the pages.
class TRMRenderer
{
public:
    // Pictures as last drawn, by their index: a view that draws pages again
    // and again at one zoom scales each picture once. Cleared by whoever
    // changes the zoom or the report.
    using Pictures = QHash<int, QImage>;

    // The device font last made from a box's font: an output of thousands
    // of pages in one font makes it once, not once a page, and every page
    // draws with the same font object.
    struct DeviceFont
    {
        QFont from;
        double scale = 0;
        const QPaintDevice *device = nullptr;
        QFont font;
    };

    static void drawPage(QPainter &painter, const TRMPreparedReport &report, int page,
                         const QPointF &origin, double scale, bool printing,
                         Pictures *scaled = nullptr, DeviceFont *fonts = nullptr);
};
