#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QLineEdit;
class QWidget;
class TFDQuery;
class TImage;

// A template's picture and paper size, loaded the same way by the designer
// and the printing window: the paper is drawn at 3.78 pixels per millimetre,
// the picture fitted into the layout panel by the picture control's rule.
class TemplatePicture
{
public:
    // Pixels of the layout panel for a paper length in millimetres: 3.78
    // times the length in fixed point with four decimal places, rounded to
    // the nearest whole pixel, an exact half to the even neighbour.
    static int toPixels(double mm);

    // The display settings every picture gets when it is put into the
    // picture control: no auto size, centred, stretched, proportional.
    static void setDisplay(TImage *image);

    // Decodes the bytes of a JPEG picture. A null image when they are empty,
    // not a JPEG or too large to decode; 'why' then says so in words.
    static QImage decodeJpeg(const QByteArray &bytes, QString *why = nullptr);
    // Reads a picture file that must hold a JPEG picture: its bytes and the
    // decoded picture, or false with the reason in 'why'.
    static bool readJpegFile(const QString &fileName, QByteArray *bytes, QImage *picture,
                             QString *why);

    // Loads the picture row of template N (its first by Id) from the store,
    // read through 'query': the size boxes get the paper size, the panel and
    // the picture control the paper's size in pixels, the picture control
    // the picture. Without a row nothing changes and the result is false. A stored picture that cannot
    // be shown leaves the control empty and shows a message saying so.
    static bool load(TFDQuery &query, int N, QLineEdit *widthBox, QLineEdit *heightBox,
                     QWidget *panel, TImage *image);

    // The message for a stored picture that cannot be shown (an empty reason:
    // the template has none).
    static QString unreadableStoredMessage(const QString &why);
};
