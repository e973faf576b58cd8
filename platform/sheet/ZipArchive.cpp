#include "platform/sheet/ZipArchive.h"

#include "platform/sheet/ESheetError.h"

#include <QFile>
#include <zip.h>

namespace {

// One entry of the archive, inflated as it is read.
class ZipEntryDevice : public QIODevice
{
public:
    ZipEntryDevice(zip_file_t *file, qint64 size) : m_file(file), m_size(size)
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
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(qMin(maxSize, m_size - m_done)));
        if (n <= 0) {
            m_fault = QStringLiteral("无法解压");
            return -1;
        }
        m_done += n;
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

zip_file_t *ZipArchive::open(const QString &entry, qint64 limit, qint64 &size) const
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
    size = qint64(st.size);
    return file;
}

QByteArray ZipArchive::read(const QString &entry, qint64 limit) const
{
    qint64 size = 0;
    zip_file_t *file = open(entry, limit, size);
    QByteArray bytes;
    bytes.resize(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        const zip_int64_t n = zip_fread(file, bytes.data() + done, zip_uint64_t(size - done));
        if (n <= 0)
            break;
        done += n;
    }
    // A damaged entry fails its checksum at the end of the read.
    const bool closedClean = zip_fclose(file) == 0;
    if (done != size || !closedClean)
        throw ESheetError(QStringLiteral("\"%1\" 已损坏").arg(entry));
    return bytes;
}

std::unique_ptr<QIODevice> ZipArchive::stream(const QString &entry, qint64 limit) const
{
    qint64 size = 0;
    zip_file_t *file = open(entry, limit, size);
    return std::make_unique<ZipEntryDevice>(file, size);
}

QString ZipArchive::fault(const QIODevice &stream)
{
    const auto *entry = dynamic_cast<const ZipEntryDevice *>(&stream);
    return entry ? entry->m_fault : QString();
}
