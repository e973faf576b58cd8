#pragma once

#include "platform/sheet/SheetReader.h"

#include <QHash>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

class XmlPartStream;
class ZipArchive;

// The first sheet of an .xlsx workbook (Office Open XML), read with Qt's
// XML stream reader: shared and inline strings, numbers, booleans, errors,
// and numbers in a date format as dates. The sheet and its shared strings
// are read as far as the rows asked for need them.
class XlsxReader : public SheetReader
{
public:
    explicit XlsxReader(std::unique_ptr<ZipArchive> zip);
    ~XlsxReader() override;

protected:
    bool readRow(Row &row) override;
    void rewind() override;

private:
    QHash<QString, QString> readRelations(const QString &part) const;
    QString firstSheetRelation() const;
    void readStyles(const QString &part);
    QString sharedString(int index);
    QVector<QString> readCells(int &number);

    std::unique_ptr<ZipArchive> m_zip;
    QString m_sheetPart;
    std::unique_ptr<XmlPartStream> m_sheet;
    int m_lastRow = -1;
    // The shared strings read so far, one after the other, and where each
    // ends; the part stays open while more may be needed.
    std::unique_ptr<XmlPartStream> m_strings;
    QString m_stringPool;
    std::vector<quint32> m_stringEnds;
    QVector<bool> m_dateStyles;   // per cell style index: a date format
};
