#pragma once

#include <QHash>
#include <QImage>
#include <QPointF>

class QPainter;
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

    static void drawPage(QPainter &painter, const TRMPreparedReport &report, int page,
                         const QPointF &origin, double scale, bool printing,
                         Pictures *scaled = nullptr);
};
