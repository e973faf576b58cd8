/*
 * Paints a picture of a blank courier form and encodes pictures as JPEG bytes. draw fills the
 * paper colour and sprinkles noise from a fixed seed. It then draws the ruled boxes and captions
 * on a 2480 by 1417 layout, which the painter scales to the asked size, so one size always gets
 * the same noise. jpeg writes any image through a buffer into a byte array. fixturePath names the
 * committed scan under the build's test data directory.
 */
#include "support/FormPicture.h"

#include <QBuffer>
#include <QFont>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

namespace FormPicture {

QImage draw(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(246, 244, 238));
    // A fixed seed gives the same specks on every run, so pictures of one size match.
    QRandomGenerator rng(20261212);
    // Scanner noise: faint specks over the paper.
    for (int i = 0; i < width * height / 40; ++i) {
        // One speck per 40 pixels: 2480 by 1417 gives 87,854 draws, and a pixel may be hit twice.
        const int x = int(rng.bounded(width));
        const int y = int(rng.bounded(height));
        // Greys run from 200 to 249, with the blue channel 6 lower for a warm tint.
        const int g = 200 + int(rng.bounded(50));
        img.setPixel(x, y, qRgb(g, g, g - 6));
    }

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The form is laid out on a 2480 by 1417 grid and scaled to the size.
    p.scale(width / 2480.0, height / 1417.0);
    const QColor ink(196, 30, 40);
    QPen pen(ink, 5);
    p.setPen(pen);
    // The frame sits 60 units in from each edge: 60 + 2360 = 2420 = 2480 - 60.
    p.drawRect(60, 60, 2360, 1297);

    QFont title(QStringLiteral("WenQuanYi Micro Hei"));
    title.setPixelSize(96);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(60, 70, 2360, 150), Qt::AlignCenter, QStringLiteral("Zelqon速递 快递运单"));
    p.drawLine(60, 230, 2420, 230);
    p.drawLine(1240, 230, 1240, 1100);
    p.drawLine(60, 1100, 2420, 1100);

    QFont caption(QStringLiteral("WenQuanYi Micro Hei"));
    caption.setPixelSize(52);
    p.setFont(caption);
    const QStringList left = {QStringLiteral("寄件人姓名"), QStringLiteral("寄件人单位"),
                              QStringLiteral("寄件人地址"), QStringLiteral("寄件人电话"),
                              QStringLiteral("寄件人邮编")};
    const QStringList right = {QStringLiteral("收件人姓名"), QStringLiteral("收件人单位"),
                               QStringLiteral("收件人地址"), QStringLiteral("收件人电话"),
                               QStringLiteral("收件人邮编")};
    for (int i = 0; i < 5; ++i) {
        // Rows are 174 apart, so the five rows end at 230 + 5 × 174 = 1100, the footer rule.
        const int y = 230 + i * 174;
        // Row 0 sits on the header rule, which is already drawn.
        if (i > 0) {
            p.drawLine(60, y, 1240, y);
            p.drawLine(1240, y, 2420, y);
        }
        p.drawText(QRect(90, y + 20, 360, 140), Qt::AlignLeft | Qt::AlignVCenter, left[i]);
        p.drawText(QRect(1270, y + 20, 360, 140), Qt::AlignLeft | Qt::AlignVCenter, right[i]);
        p.setPen(QPen(ink, 2, Qt::DashLine));
        p.drawLine(460, y + 140, 1200, y + 140);
        p.drawLine(1640, y + 140, 2390, y + 140);
        // Puts the solid pen back for the next row's rules and captions.
        p.setPen(pen);
    }
    p.drawText(QRect(90, 1120, 1200, 100), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("□ 保价   □ 代收货款   □ 到付"));
    p.drawText(QRect(1270, 1120, 1100, 100), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("收件人签名：            年   月   日"));
    QFont small(QStringLiteral("WenQuanYi Micro Hei"));
    small.setPixelSize(34);
    p.setFont(small);
    p.drawText(QRect(90, 1240, 2300, 90), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("请用正楷填写，字迹清楚。本单一式四联，第一联寄件人存根。"));
    p.end();
    return img;
}

QByteArray jpeg(const QImage &picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(picture);
    return bytes;
}

QString fixturePath()
{
    return QStringLiteral(ZELQON_TEST_DATA "/blank-form-210x120.jpg");
}

} // namespace FormPicture
