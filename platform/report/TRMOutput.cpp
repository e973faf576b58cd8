/*
 * Turns prepared pages into device pages. print and exportPdf build a list of page indexes, and
 * run draws those pages in that order with one painter, scaling from 96-dpi screen pixels to the
 * device resolution. Each page's paper, given in tenths of a millimetre, becomes an exact page
 * size with no margins.
 */
#include "platform/report/TRMOutput.h"

#include "platform/report/TRMPreparedReport.h"
#include "platform/report/TRMRenderer.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <stdexcept>

namespace {

QPageLayout layoutOf(const TRMPreparedReport &report, int page)
{
    const TRMPreparedReport::Paper &p = report.papers.at(report.pages.at(page).paper);
    // Tenths of a millimetre become millimetres; for example, 2100x2970 becomes 210x297 mm.
    // ExactMatch keeps that size instead of snapping it to a standard one.
    const QPageSize size(QSizeF(p.width / 10.0, p.height / 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    // Orientation follows the sides, so the paper keeps the width it was given.
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

void TRMOutput::run(const TRMPreparedReport &report, QPagedPaintDevice &device, double dpi,
                    const QList<int> &order)
{
    // An empty order never begins the painter, so nothing reaches the device.
    if (order.isEmpty())
        return;
    // The first page's layout is set before begin, because the first page takes the layout in
    // force when painting begins.
    device.setPageLayout(layoutOf(report, order.first()));
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("无法开始打印");
    // For example, at 600 dpi the scale is 6.25, so 96 screen pixels print as 600 device pixels,
    // one inch.
    const double scale = dpi / 96.0;
    // The paper is set again only where it changes: a waybill print has one
    // paper for thousands of pages.
    int paper = report.pages.at(order.first()).paper;
    TRMRenderer::DeviceFont font;
    for (int i = 0; i < order.size(); ++i) {
        // The first page already has its layout; each later page gets a new layout before newPage
        // only when its paper index differs from the one before.
        if (i > 0) {
            const int next = report.pages.at(order.at(i)).paper;
            if (next != paper)
                device.setPageLayout(layoutOf(report, order.at(i)));
            paper = next;
            device.newPage();
        }
        TRMRenderer::drawPage(painter, report, order.at(i), QPointF(0, 0), scale, true, nullptr, &font);
    }
    painter.end();
}

void TRMOutput::print(const TRMPreparedReport &report, QPrinter &printer)
{
    const int count = report.PageCount();
    int from = 1, to = count;
    // The range is used only for PageRange with a positive start. It is 1-based and clamped to the
    // report; for a 5-page report, a range of 2..9 prints indexes 1..4.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(1, printer.fromPage());
        to = qMin(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    // A printer that makes copies itself gets each page once.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    QList<int> order;
    // For pages 1..2 with 2 copies, collating gives indexes 0,1,0,1; otherwise 0,0,1,1.
    if (printer.collateCopies()) {
        for (int c = 0; c < copies; ++c)
            for (int p = from; p <= to; ++p)
                order << p - 1;
    } else {
        for (int p = from; p <= to; ++p)
            for (int c = 0; c < copies; ++c)
                order << p - 1;
    }
    // Full page puts the drawing origin at the paper corner, not at the printable area.
    printer.setFullPage(true);
    run(report, printer, printer.resolution(), order);
}

void TRMOutput::exportPdf(const TRMPreparedReport &report, const QString &fileName)
{
    QPdfWriter writer(fileName);
    writer.setCreator(QStringLiteral("Zelqon"));
    writer.setTitle(QFileInfo(fileName).completeBaseName());
    QList<int> order;
    for (int p = 0; p < report.PageCount(); ++p)
        order << p;
    if (order.isEmpty()) {
        // An empty report still makes a valid file with one blank page.
        QPainter painter(&writer);
        return;
    }
    run(report, writer, writer.resolution(), order);
}
