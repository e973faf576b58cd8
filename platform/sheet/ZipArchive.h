#pragma once

#include <QByteArray>
#include <QString>

struct zip;

// A zip file opened for reading its entries (the container of .xlsx and
// .ods workbooks). Errors are ESheetError.
class ZipArchive
{
public:
    explicit ZipArchive(const QString &fileName);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool contains(const QString &entry) const;
    // The entry's bytes, inflated; ESheetError when it is missing, damaged
    // or larger than 'limit' bytes.
    QByteArray read(const QString &entry, qint64 limit = qint64(256) << 20) const;

private:
    struct zip *m_zip = nullptr;
};
