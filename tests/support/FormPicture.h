#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A scan of a blank courier form, drawn: a grey-white paper with a little
// scanner noise, ruled boxes and printed Chinese captions, at any size (a
// 210 by 120 mm form at 300 dpi is 2480 by 1417 pixels).
namespace FormPicture {

QImage draw(int width, int height);
// The picture as a JPEG file's bytes.
QByteArray jpeg(const QImage &picture, int quality = 85);
// The committed fixture: a 210 by 120 mm form scanned at 300 dpi.
QString fixturePath();

} // namespace FormPicture
