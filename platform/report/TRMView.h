#pragma once

#include <QString>

class TRMReportPage;

// The measuring units of the views' Width and Height.
enum TRMUnitType { rmutScreenPixels, rmutInches, rmutMillimeters };

// An object placed on a report page. Its bounds are kept in screen pixels
// (1/96 inch) measured from the paper's top-left corner; Width and Height
// read and write them in the engine's current unit.
class TRMView
{
public:
    // The view is placed on 'page', which owns it from then on.
    explicit TRMView(TRMReportPage *page);
    virtual ~TRMView() = default;
    TRMView(const TRMView &) = delete;
    TRMView &operator=(const TRMView &) = delete;

    TRMReportPage *Page() const { return m_page; }

    void SetspBounds(double left, double top, double width, double height);
    double spLeft() const { return m_left; }
    double spTop() const { return m_top; }
    double spWidth() const { return m_width; }
    double spHeight() const { return m_height; }

    double Width() const;
    double Height() const;
    void setWidth(double w);
    void setHeight(double h);

    // A view that is not printable shows in the preview and the designer and
    // never reaches a printer or an exported file.
    bool Printable = true;
    QString Name;

    // The unit of Width and Height for every view.
    static TRMUnitType Units;
    static double toScreenPixels(double value);
    static double fromScreenPixels(double px);

private:
    TRMReportPage *m_page;
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
};
