#pragma once

#include "platform/sheet/SheetReader.h"

#include <memory>

class QXmlStreamReader;
class XmlPartStream;
class ZipArchive;

// The first sheet of an .ods workbook (OpenDocument), the format the
// desktop's spreadsheet application saves by default, read with Qt's XML
// stream reader as far as the rows asked for need it; a repeated row is
// held once, and a repeated cell spread out only when it has a value.
class OdsReader : public SheetReader
{
public:
    explicit OdsReader(std::unique_ptr<ZipArchive> zip);
    ~OdsReader() override;

protected:
    bool readRow(Row &row) override;
    void rewind() override;

private:
    QVector<QString> readCells(QXmlStreamReader &xml);
    static QString cellValue(QXmlStreamReader &xml);
    static QString paragraphText(QXmlStreamReader &xml);

    std::unique_ptr<ZipArchive> m_zip;
    std::unique_ptr<XmlPartStream> m_content;
    int m_nextRow = 0;   // the number of the next row element, from 0
    int m_depth = 0;     // row groups open around it
};
