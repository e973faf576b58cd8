/*
 * Keeps a page's paper settings and owns the views placed on it through unique pointers, so
 * deleting a view from the page destroys it.
 */
#include "platform/report/TRMReportPage.h"

#include "platform/report/TRMView.h"

#include <algorithm>

TRMReportPage::TRMReportPage() = default;
TRMReportPage::~TRMReportPage() = default;

void TRMReportPage::ChangePaper(int size, int width, int height, int bin,
                                TRMPrinterOrientation orientation)
{
    m_size = size;
    m_bin = bin;
    m_orientation = orientation;
    // The size is given as the paper stands in portrait; landscape lays it
    // on its side.
    const bool turn = orientation == rmpoLandscape;
    // Example: an A4 sheet given as 2100 by 2970 in landscape is kept 2970 wide and 2100 high.
    m_width = turn ? height : width;
    m_height = turn ? width : height;
}

void TRMReportPage::adopt(TRMView *view)
{
    m_views.emplace_back(view);
}

void TRMReportPage::Delete(TRMView *view)
{
    auto it = std::find_if(m_views.begin(), m_views.end(),
                           [view](const std::unique_ptr<TRMView> &v) { return v.get() == view; });
    // A view that is not on this page is left alone.
    if (it != m_views.end())
        m_views.erase(it);
}
