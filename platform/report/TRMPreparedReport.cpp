/*
 * Holds a prepared report as shared layouts placed on pages, and saves or loads it as a
 * compressed, versioned binary file. Each band names one layout and keeps its bound values in one
 * of two places. While row is 0 or more, the values are read on demand from the layout's
 * TRMRowSource in m_sources. Otherwise they sit at firstValue in the value table. keepValues moves
 * a source's values into the table before the source goes away. Copying, saving and equality all
 * go through bandValue, so they give the same result wherever the values live.
 */
#include "platform/report/TRMPreparedReport.h"

#include "platform/data/SafeFile.h"
#include "platform/report/TRMMemoView.h"
#include "platform/report/TRMPictureView.h"
#include "platform/report/TRMRowSource.h"

#include <QDataStream>
#include <QFile>
#include <stdexcept>

namespace {
const char kMagic[] = "ZQRMPREP";
const quint32 kVersion = 2;
}

static QDataStream &operator<<(QDataStream &s, const TRMPreparedReport::Piece &p)
{
    // Enums and ints are written at fixed widths (quint8, qint32) so the file layout does not
    // depend on the platform's int size.
    return s << quint8(p.kind) << p.printable << p.rect << p.font << p.color << p.wordWrap
             << p.frames << p.text << qint32(p.slot) << qint32(p.picture);
}

static QDataStream &operator>>(QDataStream &s, TRMPreparedReport::Piece &p)
{
    quint8 kind;
    qint32 slot, picture;
    s >> kind >> p.printable >> p.rect >> p.font >> p.color >> p.wordWrap >> p.frames >> p.text
        >> slot >> picture;
    // Any byte is accepted as the kind here; consistent() later rejects kinds other than Text and
    // Picture.
    p.kind = TRMPreparedReport::Piece::Kind(kind);
    p.slot = slot;
    p.picture = picture;
    return s;
}

static QDataStream &operator<<(QDataStream &s, const TRMPreparedReport::Layout &l)
{
    return s << l.pieces << qint32(l.slotCount);
}

static QDataStream &operator>>(QDataStream &s, TRMPreparedReport::Layout &l)
{
    qint32 slotCount;
    s >> l.pieces >> slotCount;
    l.slotCount = slotCount;
    return s;
}

static QDataStream &operator<<(QDataStream &s, const TRMPreparedReport::Paper &p)
{
    return s << qint32(p.width) << qint32(p.height) << p.margins;
}

static QDataStream &operator>>(QDataStream &s, TRMPreparedReport::Paper &p)
{
    qint32 w, h;
    s >> w >> h >> p.margins;
    p.width = w;
    p.height = h;
    return s;
}

static QDataStream &operator<<(QDataStream &s, const TRMPreparedReport::Band &b)
{
    return s << qint32(b.layout) << b.dy << qint64(b.firstValue);
}

static QDataStream &operator>>(QDataStream &s, TRMPreparedReport::Band &b)
{
    qint32 layout;
    qint64 first;
    s >> layout >> b.dy >> first;
    b.layout = layout;
    // A loaded band never reads a data set: its values always come from the file's value table.
    b.row = -1;
    b.firstValue = first;
    return s;
}

static QDataStream &operator<<(QDataStream &s, const TRMPreparedReport::Page &p)
{
    return s << qint32(p.paper) << p.bands;
}

static QDataStream &operator>>(QDataStream &s, TRMPreparedReport::Page &p)
{
    qint32 paper;
    s >> paper >> p.bands;
    p.paper = paper;
    return s;
}

TRMPreparedReport::TRMPreparedReport() = default;

TRMPreparedReport::~TRMPreparedReport() = default;

TRMPreparedReport::TRMPreparedReport(const TRMPreparedReport &o)
{
    *this = o;
}

TRMPreparedReport &TRMPreparedReport::operator=(const TRMPreparedReport &o)
{
    if (this == &o)
        return *this;
    papers = o.papers;
    layouts = o.layouts;
    pictures = o.pictures;
    pages = o.pages;
    values = o.values;
    missingFields = o.missingFields;
    // The copy gets no sources, so each band still bound to a row has its values appended to the
    // end of the copied table. For example, with 10 values and a 3-slot layout, the band gets
    // firstValue 10 and values 10 to 12.
    m_sources.clear();
    // The copy reads no data set: the values still there are copied now.
    for (Page &page : pages)
        for (Band &band : page.bands)
            if (band.row >= 0) {
                const qint64 first = values.size();
                // Reads through o.bandValue because this object has no sources.
                for (int k = 0; k < layouts.at(band.layout).slotCount; ++k)
                    values.append(o.bandValue(band, k));
                band.firstValue = first;
                band.row = -1;
            }
    return *this;
}

TRMPreparedReport::TRMPreparedReport(TRMPreparedReport &&o) noexcept
{
    *this = std::move(o);
}

TRMPreparedReport &TRMPreparedReport::operator=(TRMPreparedReport &&o) noexcept
{
    if (this == &o)
        return *this;
    papers = std::move(o.papers);
    layouts = std::move(o.layouts);
    pictures = std::move(o.pictures);
    pages = std::move(o.pages);
    values = std::move(o.values);
    missingFields = std::move(o.missingFields);
    // Each source holds a pointer back to its report, so after the move it is pointed at this
    // object.
    m_sources = std::move(o.m_sources);
    for (auto &source : m_sources)
        if (source)
            source->setOwner(this);
    return *this;
}

bool TRMPreparedReport::Piece::operator==(const Piece &o) const
{
    return kind == o.kind && printable == o.printable && rect == o.rect && font == o.font
        && color == o.color && wordWrap == o.wordWrap && frames == o.frames && text == o.text
        && slot == o.slot && picture == o.picture;
}

bool TRMPreparedReport::pieceOf(const TRMView &v, Piece *piece)
{
    *piece = Piece();
    piece->printable = v.Printable;
    piece->rect = QRectF(v.spLeft(), v.spTop(), v.spWidth(), v.spHeight());
    if (auto *pic = dynamic_cast<const TRMPictureView *>(&v)) {
        piece->kind = Piece::Picture;
        if (!pic->Picture.isNull()) {
            // The image is appended to this report's pictures, so pieceOf changes the report even
            // though it only returns a piece.
            piece->picture = pictures.size();
            pictures.append(pic->Picture);
        }
        return true;
    }
    if (auto *memo = dynamic_cast<const TRMMemoView *>(&v)) {
        piece->font = memo->Font;
        piece->color = memo->FontColor;
        piece->wordWrap = memo->WordWrap;
        // Frame bits combine. For example, left and bottom frames give 1 | 8 = 9.
        piece->frames = (memo->LeftFrame ? FrameLeft : 0) | (memo->TopFrame ? FrameTop : 0)
            | (memo->RightFrame ? FrameRight : 0) | (memo->BottomFrame ? FrameBottom : 0);
        piece->text = memo->Memo.join(QLatin1Char('\n'));
        return true;
    }
    return false;
}

TRMPreparedReport TRMPreparedReport::ofView(const TRMView &view)
{
    TRMPreparedReport out;
    Paper paper;
    // Pixels are converted to tenths of a millimetre and kept at least 1, so consistent() accepts
    // even a zero-sized view.
    paper.width = qMax(1, qRound(pixelsToTenths(view.spWidth())));
    paper.height = qMax(1, qRound(pixelsToTenths(view.spHeight())));
    out.papers.append(paper);
    Layout layout;
    Piece piece;
    if (out.pieceOf(view, &piece)) {
        // The view's own position is dropped so that it stands at the paper's corner.
        piece.rect.moveTopLeft(QPointF(0, 0));
        layout.pieces.append(piece);
    }
    out.layouts.append(layout);
    Page page;
    // The default band uses layout 0, row -1 and firstValue 0. The layout has no slots, so it
    // needs no values.
    page.bands.append(Band());
    out.pages.append(page);
    return out;
}

QSizeF TRMPreparedReport::paperPixels(int page) const
{
    const Paper &p = papers.at(pages.at(page).paper);
    // 254 tenths make an inch of 96 pixels. For example, a width of 2100 gives about 793.7 pixels.
    return QSizeF(tenthsToPixels(p.width), tenthsToPixels(p.height));
}

TRMPreparedReport::Page &TRMPreparedReport::addPage(int paper)
{
    Page page;
    page.paper = paper;
    pages.append(page);
    return pages.last();
}

void TRMPreparedReport::addSource(int layout, TFDQuery *query, std::vector<int> columns)
{
    // m_sources is indexed by layout and grows to reach it. A later call for the same layout
    // replaces and destroys the earlier source.
    if (m_sources.size() <= size_t(layout))
        m_sources.resize(size_t(layout) + 1);
    m_sources[size_t(layout)] = std::make_unique<TRMRowSource>(this, query, std::move(columns));
}

bool TRMPreparedReport::hasSource(int layout) const
{
    return layout >= 0 && size_t(layout) < m_sources.size() && m_sources[size_t(layout)];
}

void TRMPreparedReport::keepValues(TRMRowSource *source)
{
    int layout = -1;
    // The source's index in m_sources is its layout. A source not found here is left untouched.
    for (size_t i = 0; i < m_sources.size(); ++i)
        if (m_sources[i].get() == source)
            layout = int(i);
    if (layout < 0)
        return;
    const int slotCount = layouts.at(layout).slotCount;
    for (Page &page : pages)
        for (Band &band : page.bands)
            if (band.row >= 0 && band.layout == layout) {
                const qint64 first = values.size();
                for (int k = 0; k < slotCount; ++k)
                    values.append(source->value(band.row, k));
                band.firstValue = first;
                band.row = -1;
            }
    // Nothing reads it any more.
    source->detach();
}

void TRMPreparedReport::keepValuesOf(const TFDQuery *query)
{
    // Several layouts may read the same query, so every matching source is kept, not just the
    // first.
    for (size_t i = 0; i < m_sources.size(); ++i)
        if (m_sources[i] && m_sources[i]->query() == query)
            keepValues(m_sources[i].get());
}

QString TRMPreparedReport::bandValue(const Band &band, int slot) const
{
    // A bound band without a source shows empty text rather than failing.
    if (band.row >= 0)
        return hasSource(band.layout) ? m_sources[size_t(band.layout)]->value(band.row, slot)
                                      : QString();
    // Text pieces use slots below the layout's slotCount, and consistent() checks that firstValue
    // plus slotCount fits the table.
    return values.at(band.firstValue + slot);
}

QStringList TRMPreparedReport::pageValues(int page) const
{
    QStringList out;
    for (const Band &band : pages.at(page).bands)
        for (int k = 0; k < layouts.at(band.layout).slotCount; ++k)
            out << bandValue(band, k);
    return out;
}

QString TRMPreparedReport::textOf(int page, const Band &band, const Piece &piece) const
{
    Q_UNUSED(page);
    if (piece.kind != Piece::Text)
        return QString();
    if (piece.slot < 0)
        return piece.text;
    return bandValue(band, piece.slot);
}

QStringList TRMPreparedReport::texts(int page) const
{
    QStringList out;
    for (const Band &b : pages.at(page).bands)
        for (const Piece &p : layouts.at(b.layout).pieces)
            if (p.kind == Piece::Text)
                out << textOf(page, b, p);
    return out;
}

bool TRMPreparedReport::consistent() const
{
    // Paper sizes are in tenths of a millimetre, so each side must be between 1 and 100000.
    const int kLargestPaper = 100000;   // ten metres, in tenths of a millimetre
    for (const Paper &p : papers)
        if (p.width <= 0 || p.height <= 0 || p.width > kLargestPaper || p.height > kLargestPaper)
            return false;
    for (const Layout &l : layouts) {
        if (l.slotCount < 0)
            return false;
        for (const Piece &piece : l.pieces) {
            if (!qIsFinite(piece.rect.x()) || !qIsFinite(piece.rect.y())
                || !qIsFinite(piece.rect.width()) || !qIsFinite(piece.rect.height()))
                return false;
            if (piece.kind == Piece::Text) {
                if (piece.slot < -1 || piece.slot >= l.slotCount)
                    return false;
            } else if (piece.kind == Piece::Picture) {
                if (piece.picture < -1 || piece.picture >= pictures.size())
                    return false;
            } else {
                // Any kind other than Text or Picture makes the report inconsistent.
                return false;
            }
        }
    }
    for (const Page &p : pages) {
        if (p.paper < 0 || p.paper >= papers.size())
            return false;
        for (const Band &band : p.bands) {
            if (band.layout < 0 || band.layout >= layouts.size() || !qIsFinite(band.dy))
                return false;
            // A band that still reads a row needs a source. Otherwise all its slotCount values
            // must lie inside the table.
            if (band.row >= 0 ? !hasSource(band.layout)
                              : band.firstValue < 0
                        || band.firstValue + layouts.at(band.layout).slotCount > values.size())
                return false;
        }
    }
    return true;
}

bool TRMPreparedReport::operator==(const TRMPreparedReport &o) const
{
    if (!(papers == o.papers && layouts == o.layouts && pictures == o.pictures
          && pages == o.pages && missingFields == o.missingFields))
        return false;
    // Band equality ignores row and firstValue, so the values are compared page by page here. Two
    // reports whose values live in different places still compare equal when every page shows the
    // same values.
    for (int i = 0; i < pages.size(); ++i)
        if (pageValues(i) != o.pageValues(i))
            return false;
    return true;
}

void TRMPreparedReport::SaveToFile(const QString &fileName) const
{
    // The file holds every value itself.
    const TRMPreparedReport copy(*this);
    QStringList all;
    all.reserve(copy.values.size());
    for (qint64 i = 0; i < copy.values.size(); ++i)
        all << copy.values.at(i);
    QByteArray body;
    {
        QDataStream s(&body, QIODevice::WriteOnly);
        // The stream version is fixed here and in LoadFromFile so that both sides encode the Qt
        // types in the same way.
        s.setVersion(QDataStream::Qt_6_4);
        s << copy.papers << copy.layouts << copy.pictures << copy.pages << all
          << copy.missingFields;
    }
    SafeFile::writeOver(fileName, [&](QIODevice &f) {
        QDataStream s(&f);
        // Layout: 8 magic bytes, the format version, then the body compressed at level 1.
        s.writeRawData(kMagic, 8);
        s << kVersion << qCompress(body, 1);
        // The lambda's result reports whether the stream wrote without error.
        return s.status() == QDataStream::Ok;
    });
}

void TRMPreparedReport::LoadFromFile(const QString &fileName)
{
    // Every format failure throws this one error, so a caller cannot tell a wrong magic from a
    // corrupt body.
    const std::runtime_error notReport(
        QStringLiteral("%1 不是报表文件").arg(fileName).toStdString());
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("无法打开文件 %1").arg(fileName).toStdString());
    QDataStream s(&f);
    char magic[8];
    quint32 version = 0;
    QByteArray packed;
    if (s.readRawData(magic, 8) != 8 || memcmp(magic, kMagic, 8) != 0)
        throw notReport;
    s >> version >> packed;
    if (s.status() != QDataStream::Ok || version != kVersion)
        throw notReport;
    // A corrupt or empty compressed body leaves too few bytes for the reads below, and the status
    // check rejects it.
    const QByteArray body = qUncompress(packed);
    // Everything is read into a separate report, so *this changes only after every check has
    // passed.
    TRMPreparedReport r;
    QDataStream b(body);
    b.setVersion(QDataStream::Qt_6_4);
    QStringList all;
    b >> r.papers >> r.layouts >> r.pictures >> r.pages >> all >> r.missingFields;
    if (b.status() != QDataStream::Ok)
        throw notReport;
    for (const QString &v : all)
        r.values.append(v);
    // Every index must point inside the file's own tables, and every size
    // must be one that can be drawn.
    if (!r.consistent())
        throw notReport;
    *this = std::move(r);
}
