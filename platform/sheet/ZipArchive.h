#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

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
    // The entry's bytes as they inflate, for a reader that takes them a
    // piece at a time; ESheetError when it is missing or larger than
    // 'limit'. A damage found on the way makes the device fail a read, and
    // fault() says so.
    std::unique_ptr<QIODevice> stream(const QString &entry, qint64 limit = qint64(256) << 20) const;
    static QString fault(const QIODevice &stream);

private:
    // Opens an entry for reading, checked against 'limit'; its inflated
    // size goes to 'size'. ESheetError when it is missing or too large.
    struct zip_file *open(const QString &entry, qint64 limit, qint64 &size) const;

    struct zip *m_zip = nullptr;
};
