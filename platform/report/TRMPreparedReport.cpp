#include "platform/report/TRMPreparedReport.h"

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

static QDataStream &operator<<(QDataStream &s, const TRMPreparedReport::Page &p)
{
    return s << qint32(p.paper) << p.bands << p.values;
}

static QDataStream &operator>>(QDataStream &s, TRMPreparedReport::Page &p)
{
    qint32 paper;
    s >> paper >> p.bands >> p.values;
    p.paper = paper;
    return s;
}

bool TRMPreparedReport::Piece::operator==(const Piece &o) const
{
    return kind == o.kind && printable == o.printable && rect == o.rect && font == o.font
        && color == o.color && wordWrap == o.wordWrap && frames == o.frames && text == o.text
        && slot == o.slot && picture == o.picture;
}

QSizeF TRMPreparedReport::paperPixels(int page) const
{
    const Paper &p = papers.at(pages.at(page).paper);
    return QSizeF(tenthsToPixels(p.width), tenthsToPixels(p.height));
}

QString TRMPreparedReport::textOf(int page, const Band &band, const Piece &piece) const
{
    if (piece.kind != Piece::Text)
        return QString();
    if (piece.slot < 0)
        return piece.text;
    return pages.at(page).values.value(band.firstValue + piece.slot);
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

bool TRMPreparedReport::operator==(const TRMPreparedReport &o) const
{
    return papers == o.papers && layouts == o.layouts && pictures == o.pictures
        && pages == o.pages && missingFields == o.missingFields;
}

void TRMPreparedReport::SaveToFile(const QString &fileName) const
{
    QByteArray body;
    {
        QDataStream s(&body, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_4);
        s << papers << layouts << pictures << pages << missingFields;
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
    b >> r.papers >> r.layouts >> r.pictures >> r.pages >> r.missingFields;
    if (b.status() != QDataStream::Ok)
        throw notReport;
    // Every index must point inside the file's own tables.
    for (const Page &p : r.pages) {
        if (p.paper < 0 || p.paper >= r.papers.size())
            throw notReport;
        for (const Band &band : p.bands)
            if (band.layout < 0 || band.layout >= r.layouts.size())
                throw notReport;
    }
    for (const Layout &l : r.layouts)
        for (const Piece &piece : l.pieces)
            if (piece.picture >= r.pictures.size())
                throw notReport;
    *this = std::move(r);
}
