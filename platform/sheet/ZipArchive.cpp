#include "platform/sheet/ZipArchive.h"

#include "platform/sheet/ESheetError.h"

#include <QFile>
#include <zip.h>

namespace {

// An entry may inflate to this much whatever its compressed size; beyond
// it, to no more than kMaxRatio times that size. The parts of real
// workbooks inflate 3 to 20 times (an exported list of 100,000 rows some
// 13 times); a part made to take the reader's time, hundreds of times.
const qint64 kFreeInflated = qint64(10) << 20;
const qint64 kMaxRatio = 100;
const qint64 kPiece = qint64(1) << 20;

// One entry of the archive, inflated as it is read, and given up as soon as
// it inflates beyond what its compressed size allows.
class ZipEntryDevice : public QIODevice
{
public:
    ZipEntryDevice(zip_file_t *file, qint64 size, qint64 compressed)
        : m_file(file), m_size(size), m_allowed(qMax(kFreeInflated, compressed * kMaxRatio))
    {
        open(QIODevice::ReadOnly);
    }
    ~ZipEntryDevice() override
    {
        if (m_file)
            zip_fclose(m_file);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return QIODevice::bytesAvailable() + (m_size - m_done); }
    bool atEnd() const override { return QIODevice::bytesAvailable() == 0 && (m_done >= m_size || !m_fault.isEmpty()); }

    QString m_fault;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_fault.isEmpty())
            return -1;
        if (m_done >= m_size) {
            finish();
            return m_fault.isEmpty() ? 0 : -1;
        }
        if (maxSize <= 0)
            return 0;
        // A piece at a time, so that the inflated size is checked as it grows.
        const qint64 piece = qMin(qMin(maxSize, m_size - m_done), kPiece);
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(piece));
        if (n <= 0) {
            m_fault = QStringLiteral("无法解压");
            return -1;
        }
        m_done += n;
        if (m_done > m_allowed) {
            m_fault = QStringLiteral("解压后超过压缩大小的 %1 倍").arg(kMaxRatio);
            return -1;
        }
        if (m_done >= m_size)
            finish();
        return m_fault.isEmpty() ? n : -1;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // A damaged entry fails its checksum when it is closed.
    void finish()
    {
        if (m_file && zip_fclose(m_file) != 0)
            m_fault = QStringLiteral("校验和不符");
        m_file = nullptr;
    }

    zip_file_t *m_file;
    qint64 m_size;
    qint64 m_allowed;
    qint64 m_done = 0;
};

} // namespace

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

zip_file_t *ZipArchive::open(const QString &entry, qint64 limit, qint64 &size, qint64 &compressed) const
{
    const QByteArray name = entry.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(m_zip, name.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
        || !(st.valid & ZIP_STAT_COMP_SIZE))
        throw ESheetError(QStringLiteral("文件中缺少 \"%1\"").arg(entry));
    if (qint64(st.size) > limit)
        throw ESheetError(QStringLiteral("\"%1\" 太大").arg(entry));
    zip_file_t *file = zip_fopen(m_zip, name.constData(), 0);
    if (!file)
        throw ESheetError(QStringLiteral("无法读取 \"%1\"").arg(entry));
    size = qint64(st.size);
    compressed = qint64(qMin<zip_uint64_t>(st.comp_size, zip_uint64_t(limit)));
    return file;
}

QByteArray ZipArchive::read(const QString &entry, qint64 limit) const
{
    qint64 size = 0;
    qint64 compressed = 0;
    zip_file_t *file = open(entry, limit, size, compressed);
    ZipEntryDevice in(file, size, compressed);
    QByteArray bytes;
    bytes.resize(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        const qint64 n = in.read(bytes.data() + done, size - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done != size || !in.m_fault.isEmpty())
        throw ESheetError(in.m_fault.isEmpty() ? QStringLiteral("\"%1\" 已损坏").arg(entry)
                                               : QStringLiteral("\"%1\" 已损坏：%2").arg(entry, in.m_fault));
    return bytes;
}

std::unique_ptr<QIODevice> ZipArchive::stream(const QString &entry, qint64 limit) const
{
    qint64 size = 0;
    qint64 compressed = 0;
    zip_file_t *file = open(entry, limit, size, compressed);
    return std::make_unique<ZipEntryDevice>(file, size, compressed);
}

QString ZipArchive::fault(const QIODevice &stream)
{
    const auto *entry = dynamic_cast<const ZipEntryDevice *>(&stream);
    return entry ? entry->m_fault : QString();
}
