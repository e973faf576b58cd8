/*
 * Keeps a view's bounds in screen pixels and converts Width and Height through the shared static
 * Units. Changing Units therefore changes what every view's Width reads without moving any view.
 */
#include "platform/report/TRMView.h"

#include "platform/report/TRMReportPage.h"

TRMUnitType TRMView::Units = rmutScreenPixels;

TRMView::TRMView(TRMReportPage *page) : m_page(page)
{
    // The page takes ownership; without a page, the view has no owner.
    if (page)
        page->adopt(this);
}

void TRMView::SetspBounds(double left, double top, double width, double height)
{
    // Always in screen pixels, whatever Units says.
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

double TRMView::toScreenPixels(double value)
{
    switch (Units) {
    case rmutInches: return value * 96.0;
    // Example: 10 mm is 10 * 96 / 25.4, about 37.8 pixels.
    case rmutMillimeters: return value * 96.0 / 25.4;
    default: return value;
    }
}

double TRMView::fromScreenPixels(double px)
{
    switch (Units) {
    case rmutInches: return px / 96.0;
    case rmutMillimeters: return px * 25.4 / 96.0;
    default: return px;
    }
}

double TRMView::Width() const
{
    return fromScreenPixels(m_width);
}

double TRMView::Height() const
{
    return fromScreenPixels(m_height);
}

void TRMView::setWidth(double w)
{
    m_width = toScreenPixels(w);
}

void TRMView::setHeight(double h)
{
    m_height = toScreenPixels(h);
}
