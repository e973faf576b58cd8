#include "platform/report/TRMPreparedReport.h"

#include "platform/report/TRMMemoView.h"
#include "platform/report/TRMPictureView.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace {
const char kMagic[] = "ZQRMPREP";
const quint32 kVersion = 1;
}

static QDataStream &operator<<(QDataStream &s, const TRMPreparedReport::Piece &p)
{
    return s << quint8(p.kind) << p.printable << p.rect << p.font << p.color << p.wordWrap
             << p.frames << p.text << qint32(p.slot) << qint32(p.picture);
}

static QDataStream &operator>>(QDataStream &s, TRMPreparedReport::Piece &p)
{
    quint8 kind;
    qint32 slot, picture;
    s >> kind >> p.printable >> p.rect >> p.font >> p.color >> p.wordWrap >> p.frames >> p.text
        >> slot >> picture;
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
    return s << qint32(b.layout) << b.dy << qint32(b.firstValue);
}

static QDataStream &operator>>(QDataStream &s, TRMPreparedReport::Band &b)
{
    qint32 layout, first;
    s >> layout >> b.dy >> first;
    b.layout = layout;
    b.firstValue = first;
    return s;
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
            piece->picture = pictures.size();
            pictures.append(pic->Picture);
        }
        return true;
    }
    if (auto *memo = dynamic_cast<const TRMMemoView *>(&v)) {
        piece->font = memo->Font;
        piece->color = memo->FontColor;
        piece->wordWrap = memo->WordWrap;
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
    paper.width = qMax(1, qRound(pixelsToTenths(view.spWidth())));
    paper.height = qMax(1, qRound(pixelsToTenths(view.spHeight())));
    out.papers.append(paper);
    Layout layout;
    Piece piece;
    if (out.pieceOf(view, &piece)) {
        piece.rect.moveTopLeft(QPointF(0, 0));
        layout.pieces.append(piece);
    }
    out.layouts.append(layout);
    Page page;
    page.bands.append(Band());
    out.pages.append(page);
    return out;
}

QSizeF TRMPreparedReport::paperPixels(int page) const
{
    const Paper &p = papers.at(pages.at(page).paper);
    return QSizeF(tenthsToPixels(p.width), tenthsToPixels(p.height));
}

TRMPreparedReport::Page &TRMPreparedReport::addPage(int paper)
{
    Page page;
    page.paper = paper;
    page.firstValue = values.size();
    pages.append(page);
    return pages.last();
}

void TRMPreparedReport::addValue(QStringView value)
{
    values.append(value);
    ++pages.last().valueCount;
}

QString TRMPreparedReport::value(int page, int i) const
{
    const Page &p = pages.at(page);
    if (i < 0 || i >= p.valueCount)
        return QString();
    return values.at(p.firstValue + i);
}

QStringList TRMPreparedReport::pageValues(int page) const
{
    QStringList out;
    const Page &p = pages.at(page);
    out.reserve(p.valueCount);
    for (int i = 0; i < p.valueCount; ++i)
        out << values.at(p.firstValue + i);
    return out;
}

QString TRMPreparedReport::textOf(int page, const Band &band, const Piece &piece) const
{
    if (piece.kind != Piece::Text)
        return QString();
    if (piece.slot < 0)
        return piece.text;
    return value(page, band.firstValue + piece.slot);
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
                return false;
            }
        }
    }
    qint64 next = 0;
    for (const Page &p : pages) {
        // The pages' values follow one another through the whole table.
        if (p.firstValue != next || p.valueCount < 0 || p.firstValue + p.valueCount > values.size())
            return false;
        next += p.valueCount;
        if (p.paper < 0 || p.paper >= papers.size())
            return false;
        for (const Band &band : p.bands) {
            if (band.layout < 0 || band.layout >= layouts.size() || !qIsFinite(band.dy))
                return false;
            if (band.firstValue < 0
                || qint64(band.firstValue) + layouts.at(band.layout).slotCount > p.valueCount)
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
    for (int i = 0; i < pages.size(); ++i)
        if (pageValues(i) != o.pageValues(i))
            return false;
    return true;
}

void TRMPreparedReport::SaveToFile(const QString &fileName) const
{
    QByteArray body;
    {
        QDataStream s(&body, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_4);
        s << papers << layouts << pictures << qint32(pages.size());
        for (int i = 0; i < pages.size(); ++i)
            s << qint32(pages[i].paper) << pages[i].bands << pageValues(i);
        s << missingFields;
    }
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("无法写入文件 %1").arg(fileName).toStdString());
    QDataStream s(&f);
    s.writeRawData(kMagic, 8);
    s << kVersion << qCompress(body, 1);
    if (!f.commit())
        throw std::runtime_error(QStringLiteral("无法写入文件 %1").arg(fileName).toStdString());
}

void TRMPreparedReport::LoadFromFile(const QString &fileName)
{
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
    const QByteArray body = qUncompress(packed);
    TRMPreparedReport r;
    QDataStream b(body);
    b.setVersion(QDataStream::Qt_6_4);
    qint32 pageCount = 0;
    b >> r.papers >> r.layouts >> r.pictures >> pageCount;
    if (pageCount < 0)
        throw notReport;
    for (qint32 i = 0; i < pageCount && b.status() == QDataStream::Ok; ++i) {
        qint32 paper = 0;
        QVector<Band> bands;
        QStringList values;
        b >> paper >> bands >> values;
        Page &page = r.addPage(paper);
        page.bands = bands;
        for (const QString &v : values)
            r.addValue(v);
    }
    b >> r.missingFields;
    if (b.status() != QDataStream::Ok)
        throw notReport;
    // Every index must point inside the file's own tables, and every size
    // must be one that can be drawn.
    if (!r.consistent())
        throw notReport;
    *this = std::move(r);
}
