#include "views/TemplatePicture.h"

#include "core/TemplateStore.h"
#include "platform/data/TField.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/TImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <cmath>

namespace {

// 3.78 as a fixed-point factor with four decimal places.
constexpr qint64 kFactor4 = 37800;

qint64 roundHalfEven(qint64 num, qint64 den)
{
    qint64 q = num / den;
    qint64 r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q & 1)))
        ++q;
    return q;
}

} // namespace

int TemplatePicture::toPixels(double mm)
{
    // The length as a fixed-point value with four places, times the factor:
    // the product in millionths is exact.
    const qint64 mm4 = qint64(std::nearbyint(mm * 10000.0));
    const qint64 product = mm4 * kFactor4;   // pixels × 10^8
    return int(roundHalfEven(product, 100000000));
}

void TemplatePicture::setDisplay(TImage *image)
{
    image->setDisplay(false, true, true, true);
}

QImage TemplatePicture::decodeJpeg(const QByteArray &bytes, QString *why)
{
    if (bytes.isEmpty()) {
        if (why)
            *why = QStringLiteral("没有图片数据");
        return QImage();
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead()) {
        if (why)
            *why = QStringLiteral("不是JPEG图片");
        return QImage();
    }
    QImage picture;
    if (!reader.read(&picture) || picture.isNull()) {
        if (why)
            *why = QStringLiteral("JPEG图片无法解码（%1）").arg(reader.errorString());
        return QImage();
    }
    return picture;
}

bool TemplatePicture::readJpegFile(const QString &fileName, QByteArray *bytes, QImage *picture,
                                   QString *why)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("无法读取文件“%1”：%2").arg(fileName, file.errorString());
        return false;
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *why = QStringLiteral("无法读取文件“%1”：%2").arg(fileName, file.errorString());
        return false;
    }
    QString reason;
    QImage decoded = decodeJpeg(data, &reason);
    if (decoded.isNull()) {
        *why = QStringLiteral("文件“%1”%2，请选择JPEG图片").arg(fileName, reason);
        return false;
    }
    if (bytes)
        *bytes = std::move(data);
    if (picture)
        *picture = std::move(decoded);
    return true;
}

QString TemplatePicture::unreadableStoredMessage(const QString &why)
{
    if (why.isEmpty())
        return QStringLiteral("这个模板还没有底图，请用“修改底图”选择JPEG图片后保存。");
    return QStringLiteral("模板保存的底图无法显示：%1。").arg(why);
}

bool TemplatePicture::load(TFDQuery &query, int N, QLineEdit *widthBox, QLineEdit *heightBox,
                           QWidget *panel, TImage *image)
{
    const std::optional<TemplatePaper> paper = TemplateStore::paper(query, N);
    if (!paper)
        return false;
    widthBox->setText(TField::textOf(paper->width));
    heightBox->setText(TField::textOf(paper->height));
    setDisplay(image);
    const QSize size(toPixels(TField::floatOf(paper->width)),
                     toPixels(TField::floatOf(paper->height)));
    panel->resize(size);
    image->resize(size);

    QString why;
    const QImage picture = decodeJpeg(paper->picture, &why);
    image->setPicture(picture);
    if (picture.isNull())
        ShowMessage(unreadableStoredMessage(paper->picture.isEmpty() ? QString() : why));
    return true;
}
