#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

struct zip;

// A zip file opened for reading its entries (the container of .xlsx and
// .ods workbooks). Errors are ESheetError.
//
// An entry is given up as it inflates, once it is past 10 MB and more than
// 100 times its compressed size: the way a small file is made to take a
// reader's time (a 242 KB workbook whose sheet inflates to 248 MB).
class ZipArchive
{
public:
    explicit ZipArchive(const QString &fileName);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool contains(const QString &entry) const;
    // The entry's bytes, inflated; ESheetError when it is missing, damaged,
    // larger than 'limit' bytes or inflates too far.
    QByteArray read(const QString &entry, qint64 limit = qint64(256) << 20) const;
    // The entry's bytes as they inflate, for a reader that takes them a
    // piece at a time; ESheetError when it is missing or larger than
    // 'limit'. A damage or too far an inflation found on the way makes the
    // device fail a read, and fault() says so.
    std::unique_ptr<QIODevice> stream(const QString &entry, qint64 limit = qint64(256) << 20) const;
    static QString fault(const QIODevice &stream);

private:
    // Opens an entry for reading, checked against 'limit'; its inflated
    // size goes to 'size', its compressed one to 'compressed'. ESheetError
    // when it is missing or too large.
    struct zip_file *open(const QString &entry, qint64 limit, qint64 &size, qint64 &compressed) const;

    struct zip *m_zip = nullptr;
};
