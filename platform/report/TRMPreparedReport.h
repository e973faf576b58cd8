#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

#include "platform/report/TRMValueTable.h"

class TFDQuery;
class TRMRowSource;
class TRMView;

// A prepared report: the pages as they print, made of simple pieces (text
// boxes and pictures). A band's pieces are kept once, as a layout, and each
// page keeps only where it placed the layouts and the values of their bound
// text boxes, so that ten thousand waybills stay small.
class TRMPreparedReport
{
public:
    enum Frame { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8 };

    struct Piece {
        enum Kind : quint8 { Text, Picture };
        Kind kind = Text;
        bool printable = true;
        QRectF rect;              // screen pixels from the paper's top-left corner
        QFont font;
        QColor color = Qt::black;
        bool wordWrap = false;
        quint8 frames = 0;
        QString text;             // the text of an unbound box
        int slot = -1;            // a bound box: its value's index in the band's values
        int picture = -1;         // index into pictures
        bool operator==(const Piece &o) const;
    };
    struct Layout {
        QVector<Piece> pieces;
        int slotCount = 0;
        bool operator==(const Layout &o) const { return pieces == o.pieces && slotCount == o.slotCount; }
    };
    struct Paper {
        int width = 2100;         // tenths of a millimetre
        int height = 2970;
        QMarginsF margins;        // screen pixels
        bool operator==(const Paper &o) const
        {
            return width == o.width && height == o.height && margins == o.margins;
        }
    };
    struct Band {
        int layout = 0;
        int row = -1;             // >= 0: the values are still that row of the layout's source
        double dy = 0;            // how far the layout is moved down
        qint64 firstValue = 0;    // else: the values' place in the value table
        bool operator==(const Band &o) const { return layout == o.layout && dy == o.dy; }
    };
    struct Page {
        int paper = 0;
        QVector<Band> bands;
        bool operator==(const Page &o) const { return paper == o.paper && bands == o.bands; }
    };

    QVector<Paper> papers;
    QVector<Layout> layouts;
    QVector<QImage> pictures;
    QVector<Page> pages;
    // The values of the bands' bound text boxes that are no longer read from
    // their data sets.
    TRMValueTable values;

    TRMPreparedReport();
    ~TRMPreparedReport();
    // A copy holds every value itself.
    TRMPreparedReport(const TRMPreparedReport &o);
    TRMPreparedReport &operator=(const TRMPreparedReport &o);
    TRMPreparedReport(TRMPreparedReport &&o) noexcept;
    TRMPreparedReport &operator=(TRMPreparedReport &&o) noexcept;
    // The fields that bound text boxes named and their data sets lacked.
    QStringList missingFields;

    int PageCount() const { return pages.size(); }
    // The paper of a page in screen pixels.
    QSizeF paperPixels(int page) const;
    // Starts a page on a paper.
    Page &addPage(int paper);
    // The bands of 'layout' may take their values from the rows of 'query'
    // (a column per slot, -1 for none) until it changes.
    void addSource(int layout, TFDQuery *query, std::vector<int> columns);
    bool hasSource(int layout) const;
    // Copies the values of the bands that still read 'source' into the value
    // table; from then on they no longer depend on it.
    void keepValues(TRMRowSource *source);
    void keepValuesOf(const TFDQuery *query);
    // Every value of a page's bands, band after band.
    QStringList pageValues(int page) const;
    // What a piece of a placed band shows.
    QString textOf(int page, const Band &band, const Piece &piece) const;
    // Every text a page shows, in drawing order.
    QStringList texts(int page) const;

    bool operator==(const TRMPreparedReport &o) const;
    bool operator!=(const TRMPreparedReport &o) const { return !(*this == o); }
    // Every index points inside the report's own tables and every paper has
    // a size that can be drawn.
    bool consistent() const;

    // The engine's own file of prepared pages; LoadFromFile throws
    // std::runtime_error when the file is not one.
    void SaveToFile(const QString &fileName) const;
    void LoadFromFile(const QString &fileName);

    // The piece that draws a view where it stands (a text box with its Memo
    // lines, a picture added to the pictures); false for a view that draws
    // nothing of its own, such as a band.
    bool pieceOf(const TRMView &view, Piece *piece);
    // A page of the view's own size on which the view alone stands at (0, 0),
    // as the designer draws it.
    static TRMPreparedReport ofView(const TRMView &view);

    static double tenthsToPixels(double tenths) { return tenths / 254.0 * 96.0; }
    static double pixelsToTenths(double pixels) { return pixels / 96.0 * 254.0; }

private:
    QString bandValue(const Band &band, int slot) const;
    void keepAll();

    std::vector<std::unique_ptr<TRMRowSource>> m_sources;   // by layout
};
