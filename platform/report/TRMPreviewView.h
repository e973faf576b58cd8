#pragma once

#include "platform/report/TRMRenderer.h"

#include <QAbstractScrollArea>
#include <memory>
#include <vector>

class TRMPreparedReport;

// The pages of a prepared report one below the other. Only the pages in
// view are drawn, straight from the prepared pages, so a report of any
// length opens at once and keeps no page images.
class TRMPreviewView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum ZoomMode { FitWidth, WholePage, Percent };

    explicit TRMPreviewView(QWidget *parent = nullptr);

    void setReport(std::shared_ptr<const TRMPreparedReport> report);
    // The report gained pages at its end.
    void pagesAdded();
    void setZoom(ZoomMode mode, double percent = 100);
    ZoomMode zoomMode() const { return m_mode; }
    double scale() const { return m_scale; }   // widget pixels per screen pixel

    int currentPage() const;                   // 0-based; -1 without pages
    void goToPage(int page);
    int pagesPainted() const { return m_painted; }

signals:
    void currentPageChanged(int page);
    void painted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void layoutFrom(size_t first);
    int pageAt(int y) const;

    std::shared_ptr<const TRMPreparedReport> m_report;
    ZoomMode m_mode = FitWidth;
    double m_percent = 100;
    double m_scale = 1;
    std::vector<int> m_tops;    // each page's top in the scrolled area
    int m_width = 0;            // of the widest page
    int m_lastPage = -1;
    int m_current = 0;
    bool m_jumping = false;
    int m_painted = 0;
    int m_lastPaper = -1;       // of the last page laid out, and its height
    int m_lastHeight = 0;
    int m_bottom = 0;           // below the last page laid out
    TRMRenderer::Pictures m_pictures;   // scaled once per zoom
};
