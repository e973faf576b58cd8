#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>

class TFDQuery;
class TRMReport;

// How a template becomes a report: one page of the template's paper, a
// master-data band over the print list "RMDB", the picture of the blank form
// shown but never printed, and one text box per element bound to the column
// that the element's caption names. The main window's print and the
// designer's preview build it the same way, each with its own look of the
// text boxes.
class WaybillReport
{
public:
    enum Use {
        Print,      // the field font and its colour, word wrap on
        Design      // bold 12-point dark blue Arial, bottom line, no wrap
    };

    // The paper's width and height in whole millimetres from the texts of
    // the two size boxes. A text that is not a whole number raises the
    // platform's conversion error; a size of zero, below zero or above
    // 2000 mm is refused with a message that names it. Nothing else is
    // touched.
    static QSize paperSize(const QString &widthText, const QString &heightText);

    // Builds the report of template 'templateId' anew: everything the report
    // held before goes. The element rows are read through 'scratch'; a
    // database error there leaves the page, band and picture in place.
    static void build(TRMReport &report, Use use, int templateId, const QSize &paperMm,
                      const QImage &picture, TFDQuery &scratch, const QFont &fieldFont = QFont(),
                      const QColor &fieldColor = Qt::black);

    static const int kLargestSide = 2000;   // millimetres
};
