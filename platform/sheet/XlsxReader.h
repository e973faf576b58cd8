#pragma once

#include "platform/sheet/SheetReader.h"

#include <QHash>
#include <QStringList>
#include <QVector>

class ZipArchive;

// The first sheet of an .xlsx workbook (Office Open XML), read with Qt's
// XML stream reader: shared and inline strings, numbers, booleans, errors,
// and numbers in a date format as dates.
class XlsxReader : public SheetReader
{
public:
    explicit XlsxReader(const ZipArchive &zip);

private:
    QHash<QString, QString> readRelations(const ZipArchive &zip, const QString &part) const;
    QString firstSheetRelation(const ZipArchive &zip) const;
    void readSharedStrings(const ZipArchive &zip, const QString &part);
    void readStyles(const ZipArchive &zip, const QString &part);
    void readSheet(const ZipArchive &zip, const QString &part);

    QStringList m_strings;
    QVector<bool> m_dateStyles;   // per cell style index: a date format
};
