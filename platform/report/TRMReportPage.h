#pragma once

#include <QMarginsF>
#include <memory>
#include <vector>

class TRMView;

enum TRMPrinterOrientation { rmpoPortrait, rmpoLandscape };

// One page of a report: its paper and the views placed on it, which it owns.
class TRMReportPage
{
public:
    TRMReportPage();
    ~TRMReportPage();
    TRMReportPage(const TRMReportPage &) = delete;
    TRMReportPage &operator=(const TRMReportPage &) = delete;

    // Size code (256 for a size of one's own), width and height in tenths of
    // a millimetre, paper bin and orientation; landscape turns the paper.
    void ChangePaper(int size, int width, int height, int bin, TRMPrinterOrientation orientation);
    int PaperSize() const { return m_size; }
    int PaperWidth() const { return m_width; }     // tenths of a millimetre, as turned
    int PaperHeight() const { return m_height; }
    int PaperBin() const { return m_bin; }
    TRMPrinterOrientation Orientation() const { return m_orientation; }

    // Left, top, right and bottom in screen pixels; they bound the area the
    // bands are laid out in, and move nothing.
    QMarginsF PageMargins;

    int Count() const { return int(m_views.size()); }
    TRMView *Objects(int i) const { return m_views.at(i).get(); }
    void Delete(TRMView *view);

    void adopt(TRMView *view);   // called by a view placed on this page

private:
    int m_size = 256;
    int m_width = 2100;
    int m_height = 2970;
    int m_bin = 0;
    TRMPrinterOrientation m_orientation = rmpoPortrait;
    std::vector<std::unique_ptr<TRMView>> m_views;
};
