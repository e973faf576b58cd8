#include "platform/sheet/ZipArchive.h"

#include "platform/sheet/ESheetError.h"

#include <QFile>
#include <zip.h>

ZipArchive::ZipArchive(const QString &fileName)
{
    int error = 0;
    m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!m_zip)
        throw ESheetError(QStringLiteral("无法打开压缩文件 \"%1\"").arg(fileName));
}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipArchive::contains(const QString &entry) const
{
    return zip_name_locate(m_zip, entry.toUtf8().constData(), 0) >= 0;
}

QByteArray ZipArchive::read(const QString &entry, qint64 limit) const
{
    const QByteArray name = entry.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(m_zip, name.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw ESheetError(QStringLiteral("文件中缺少 \"%1\"").arg(entry));
    if (qint64(st.size) > limit)
        throw ESheetError(QStringLiteral("\"%1\" 太大").arg(entry));
    zip_file_t *file = zip_fopen(m_zip, name.constData(), 0);
    if (!file)
        throw ESheetError(QStringLiteral("无法读取 \"%1\"").arg(entry));
    QByteArray bytes;
    bytes.resize(qsizetype(st.size));
    qint64 done = 0;
    while (done < qint64(st.size)) {
        const zip_int64_t n = zip_fread(file, bytes.data() + done, zip_uint64_t(st.size - done));
        if (n <= 0)
            break;
        done += n;
    }
    // A damaged entry fails its checksum at the end of the read.
    const bool closedClean = zip_fclose(file) == 0;
    if (done != qint64(st.size) || !closedClean)
        throw ESheetError(QStringLiteral("\"%1\" 已损坏").arg(entry));
    return bytes;
}
