#pragma once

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
    static void drawPage(QPainter &painter, const TRMPreparedReport &report, int page,
                         const QPointF &origin, double scale, bool printing);
};
