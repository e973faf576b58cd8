#pragma once

#include "platform/sheet/SheetReader.h"

class QXmlStreamReader;
class ZipArchive;

// The first sheet of an .ods workbook (OpenDocument), the format the
// desktop's spreadsheet application saves by default, read with Qt's XML
// stream reader; repeated rows and cells are spread out.
class OdsReader : public SheetReader
{
public:
    explicit OdsReader(const ZipArchive &zip);

private:
    void readTable(QXmlStreamReader &xml);
    QVector<QString> readRow(QXmlStreamReader &xml);
    static QString cellValue(QXmlStreamReader &xml);
    static QString paragraphText(QXmlStreamReader &xml);
};
