#pragma once

#include <QString>

class QPagedPaintDevice;
class QPrinter;
class TRMPreparedReport;

// Sends prepared pages to paper or to a PDF file through the one renderer:
// every page on its own paper size, full page, so a box lands at the same
// millimetre on paper as on screen; non-printable pieces stay out.
class TRMOutput
{
public:
    // Prints the printer's page range (every page when none is chosen) with
    // its copies; copies of several pages come page after page unless the
    // printer is set to collate.
    static void print(const TRMPreparedReport &report, QPrinter &printer);
    // Writes every page into a PDF file; throws std::runtime_error when the
    // file cannot be written.
    static void exportPdf(const TRMPreparedReport &report, const QString &fileName);

private:
    static void run(const TRMPreparedReport &report, QPagedPaintDevice &device, double dpi,
                    const QList<int> &order);
};
