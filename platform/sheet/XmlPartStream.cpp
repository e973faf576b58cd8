#include "platform/sheet/XmlPartStream.h"

#include "platform/sheet/ESheetError.h"
#include "platform/sheet/ZipArchive.h"

namespace {

// A cell holds up to 32,767 characters; written as character references a
// run of them takes at most this many bytes.
const qint64 kMaxTextBytes = qint64(32767) * 10;

} // namespace

XmlPartStream::XmlPartStream(const ZipArchive &zip, const QString &part)
    : name(part), m_entry(zip.stream(part))
{
    XmlGuardDevice::Limits limits;
    limits.maxTextBytes = kMaxTextBytes;
    m_guard = std::make_unique<XmlGuardDevice>(m_entry.get(), limits);
    xml.setDevice(m_guard.get());
}

void XmlPartStream::check() const
{
    // The devices read ahead of the reader: what they found wrong further
    // on matters only once the reader gets there, and finds the input cut.
    if (!xml.hasError())
        return;
    QString what = ZipArchive::fault(*m_entry);
    if (what.isEmpty())
        what = m_guard->fault();
    if (what.isEmpty())
        what = xml.errorString();
    throw ESheetError(QStringLiteral("\"%1\" 已损坏：%2").arg(name, what));
}
