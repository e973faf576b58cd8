#pragma once

#include "platform/sheet/SheetReader.h"

// The first worksheet of an .xls workbook (the binary format of older
// spreadsheet applications), read through FreeXL. The file stays open
// while the reader lives; cells are read as they are asked for.
class XlsReader : public SheetReader
{
public:
    explicit XlsReader(const QString &fileName);
    ~XlsReader() override;

    QString cellText(int row, int column) override;

private:
    const void *m_handle = nullptr;
    unsigned int m_rows = 0;
    unsigned short m_columns = 0;
};
