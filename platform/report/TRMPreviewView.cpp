/*
 * Shows a prepared report's pages stacked down a scroll area, and draws only the pages that the
 * dirty rectangle touches, through TRMRenderer. relayout picks the scale from the first page and
 * the zoom mode. layoutFrom then appends page tops, carrying the last paper, its height and the
 * running bottom between calls, so pagesAdded can lay out only the new pages. The current page
 * follows the scroll bar in scrollContentsBy, except while goToPage moves it, and
 * currentPageChanged fires only when the page differs from the last one announced.
 */
#include "platform/report/TRMPreviewView.h"

#include "platform/report/TRMPreparedReport.h"
#include "platform/report/TRMRenderer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {
const int kGap = 12;
}

TRMPreviewView::TRMPreviewView(QWidget *parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
}

void TRMPreviewView::setReport(std::shared_ptr<const TRMPreparedReport> report)
{
    m_report = std::move(report);
    // Forgetting the last announced page makes the next goToPage or scroll emit again, even for
    // page 0.
    m_lastPage = -1;
    m_current = 0;
    relayout();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    // Emits -1 when the new report has no pages.
    emit currentPageChanged(currentPage());
}

void TRMPreviewView::setZoom(ZoomMode mode, double percent)
{
    // Taken before relayout, since the new tops and scale would map the scroll position to a
    // different page.
    const int page = currentPage();
    m_mode = mode;
    m_percent = percent;
    relayout();
    if (page >= 0)
        goToPage(page);
    viewport()->update();
}

void TRMPreviewView::relayout()
{
    m_tops.clear();
    m_width = 0;
    // Scaled pictures suit only the old scale, so they are dropped.
    m_pictures.clear();
    if (!m_report || m_report->PageCount() == 0) {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
        return;
    }
    const QSizeF first = m_report->paperPixels(0);
    // The floor of 50 keeps the scale positive on a tiny viewport. Example: a viewport 824 wide
    // leaves 800, and a first paper 794 wide gives a FitWidth scale of about 1.008.
    const double availW = qMax(50, viewport()->width() - 2 * kGap);
    const double availH = qMax(50, viewport()->height() - 2 * kGap);
    switch (m_mode) {
    case FitWidth: m_scale = availW / first.width(); break;
    case WholePage: m_scale = qMin(availW / first.width(), availH / first.height()); break;
    case Percent: m_scale = m_percent / 100.0; break;
    }
    // Forces layoutFrom to measure the first page's paper; the first page starts one gap below the
    // top.
    m_lastPaper = -1;
    m_bottom = kGap;
    layoutFrom(0);
}

void TRMPreviewView::layoutFrom(size_t first)
{
    // Resumes from the paper, height and bottom that the last call left, so first must equal the
    // number of pages already in m_tops.
    const int n = m_report ? m_report->PageCount() : 0;
    m_tops.reserve(size_t(n));
    // Pages of one paper are the rule: their heights are worked out once.
    for (int i = int(first); i < n; ++i) {
        const int paper = m_report->pages.at(i).paper;
        if (paper != m_lastPaper) {
            const QSizeF s = m_report->paperPixels(i);
            m_lastHeight = qRound(s.height() * m_scale);
            m_width = qMax(m_width, qRound(s.width() * m_scale));
            m_lastPaper = paper;
        }
        m_tops.push_back(m_bottom);
        // Example at scale 1 with pages 1123 high: the tops are 12, 1147 and 2282.
        m_bottom += m_lastHeight + kGap;
    }
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, qMax(0, m_bottom - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, qMax(0, m_width + 2 * kGap - viewport()->width()));
}

void TRMPreviewView::pagesAdded()
{
    if (!m_report)
        return;
    const size_t before = m_tops.size();
    // With no pages laid out yet, no scale was chosen from a first page, so a full relayout is
    // needed.
    if (before == 0) {
        relayout();
        m_current = 0;
        emit currentPageChanged(currentPage());
    } else if (size_t(m_report->PageCount()) > before) {
        layoutFrom(before);
    } else {
        return;
    }
    viewport()->update();
}

int TRMPreviewView::pageAt(int y) const
{
    if (m_tops.empty())
        return -1;
    // upper_bound finds the first top below y, and the page before it holds y. With tops 12 and
    // 1147, y 1000 gives page 0, y 1147 gives page 1, and y 5 (in the top gap) clamps to 0.
    auto it = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    return qMax(0, int(it - m_tops.begin()) - 1);
}

int TRMPreviewView::currentPage() const
{
    return m_tops.empty() ? -1 : m_current;
}

void TRMPreviewView::goToPage(int page)
{
    if (m_tops.empty())
        return;
    page = qBound(0, page, int(m_tops.size()) - 1);
    // Near the end the page may not reach the top of the view; it is the
    // current page all the same.
    m_jumping = true;
    // Leaves one gap above the page; m_jumping keeps scrollContentsBy from recomputing the page
    // from a clamped scroll value.
    verticalScrollBar()->setValue(m_tops[page] - kGap);
    m_jumping = false;
    m_current = page;
    viewport()->update();
    if (m_current != m_lastPage) {
        m_lastPage = m_current;
        emit currentPageChanged(m_current);
    }
}

void TRMPreviewView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    if (!m_report || m_tops.empty())
        return;
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    const QRect area = event->rect();
    // Centres the widest page, and narrower pages share its left edge; it never starts closer than
    // one gap to the left.
    const int xCentre = qMax(kGap, (viewport()->width() - m_width) / 2);
    // Starts at the page under the dirty rectangle's top and stops at the first page whose top
    // lies below its bottom.
    for (int i = pageAt(top + area.top()); i >= 0 && i < int(m_tops.size()); ++i) {
        const int y = m_tops[i] - top;
        if (y > area.bottom())
            break;
        const QSizeF s = m_report->paperPixels(i);
        const QRect paper(xCentre - left, y, qRound(s.width() * m_scale),
                          qRound(s.height() * m_scale));
        p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 80));
        p.fillRect(paper, Qt::white);
        p.setClipRect(paper);
        // Not printing, so unprintable pieces show; m_pictures keeps the pictures scaled for this
        // zoom.
        TRMRenderer::drawPage(p, *m_report, i, paper.topLeft(), m_scale, false, &m_pictures);
        p.setClipping(false);
    }
    ++m_painted;
    emit painted();
}

void TRMPreviewView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const int page = currentPage();
    relayout();
    // Fit modes change scale with the viewport, so the page in view is brought back to the top;
    // Percent keeps the scroll value.
    if (m_mode != Percent && page >= 0)
        goToPage(page);
}

void TRMPreviewView::scrollContentsBy(int, int)
{
    viewport()->update();
    if (m_jumping)
        return;
    // Looks just below the gap that goToPage leaves above a page: after goToPage(1) with top 1147
    // the value is 1135, and 1135 + 13 = 1148 lies in page 1.
    m_current = qMax(0, pageAt(verticalScrollBar()->value() + kGap + 1));
    const int now = currentPage();
    if (now != m_lastPage) {
        m_lastPage = now;
        emit currentPageChanged(now);
    }
}
