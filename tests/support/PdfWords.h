#pragma once

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>

// A word of a PDF page as poppler's pdftotext reads it, placed in
// millimetres from the paper's top-left corner.
struct PdfWord {
    int page;       // 0-based
    QRectF mm;
    QString text;
};

// How far a word's corner may lie from the corner of its text box on the
// page, in millimetres. The PDF places text where the box puts it, to the
// rounding of the file's numbers; one pixel of the layout is 0.26 mm, so a
// box one pixel off shows.
constexpr double kBoxTolerance = 0.05;

// The words of every page of a PDF file, read with "pdftotext -bbox".
inline QList<PdfWord> pdfWords(const QString &file)
{
    const double mmPerPt = 25.4 / 72.0;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> out;
    int page = -1;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        out.append({page,
                    QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) * mmPerPt,
                           QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()) * mmPerPt),
                    m.captured(5)});
    }
    return out;
}
