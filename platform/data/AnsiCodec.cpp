/*
 * Converts between the program's strings and GB18030 bytes through iconv, and decides how the
 * bytes of a whole text file are read. encode and decode both go through convert, and each call
 * opens its own descriptor. decodeFile decides by a Unicode signature first, then by isStrictUtf8,
 * and otherwise falls back to decode.
 */
#include "platform/data/AnsiCodec.h"

#include <QStringDecoder>
#include <QSysInfo>

#include <cerrno>
#include <iconv.h>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// One conversion with its own descriptor, so every thread may use it.
// Bytes the source encoding does not know are replaced by `bad` and skipped.
QByteArray convert(const char *to, const char *from, const QByteArray &in, const QByteArray &bad)
{
    // A descriptor that cannot be opened throws instead of returning an empty result:
    // std::bad_alloc when memory runs out, std::runtime_error for a pair of encodings iconv does
    // not know.
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) {
        if (errno == ENOMEM)
            throw std::bad_alloc();
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    // Closed however the conversion ends (a buffer that cannot grow throws).
    const std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
    QByteArray out;
    // The first buffer is twice the input plus 16 bytes, and at least 16: for 10 input bytes it
    // holds 36. It doubles each time iconv reports it full.
    out.resize(qMax<qsizetype>(16, in.size() * 2 + 16));
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    size_t done = 0;
    while (srcLeft > 0) {
        char *dst = out.data() + done;
        size_t dstLeft = size_t(out.size()) - done;
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // iconv moves dst and dstLeft forward, so the count written so far is worked out again
        // from what is left. As an offset it stays right after out is resized and its data moves.
        done = size_t(out.size()) - dstLeft;
        if (rc != size_t(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // EILSEQ, or EINVAL for a sequence cut off at the end.
            if (size_t(out.size()) - done < size_t(bad.size()))
                out.resize(out.size() * 2);
            // The replacement takes the place of the byte iconv stopped at.
            memcpy(out.data() + done, bad.constData(), size_t(bad.size()));
            done += size_t(bad.size());
            // Only that one byte is skipped, and the conversion resumes at the next byte, which
            // may then convert on its own.
            ++src;
            --srcLeft;
        }
    }
    out.resize(qsizetype(done));
    return out;
}

} // namespace

QByteArray AnsiCodec::encode(const QString &text)
{
    // QString::toUtf8 turns a lone surrogate into '?' already, and GB18030
    // covers every other code point.
    return convert("GB18030", "UTF-8", text.toUtf8(), QByteArray("?"));
}

QString AnsiCodec::decode(const QByteArray &bytes)
{
    // Straight into UTF-16 in the machine's byte order, the string's own form.
    const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const QByteArray utf16 = convert(little ? "UTF-16LE" : "UTF-16BE", "GB18030", bytes,
                                     little ? QByteArray("\xFD\xFF", 2) : QByteArray("\xFF\xFD", 2));
    // Each UTF-16 unit is two bytes. The replacement's two bytes are ordered to match the target,
    // so it too reads as one unit.
    return QString(reinterpret_cast<const QChar *>(utf16.constData()), utf16.size() / 2);
}

bool AnsiCodec::isStrictUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        unsigned cp;
        unsigned min;
        // The lead byte fixes the length and keeps its payload bits. min is the lowest code point
        // that needs that length, so C0 80, a two-byte zero, is refused as overlong.
        if ((c & 0xE0) == 0xC0) {
            len = 2; cp = c & 0x1F; min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3; cp = c & 0x0F; min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4; cp = c & 0x07; min = 0x10000;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            const unsigned t = p[i + k];
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // F4 90 80 80 builds 0x110000 and is refused as above the range; ED A0 80 builds 0xD800
        // and is refused as a surrogate.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

AnsiCodec::Signature AnsiCodec::signatureOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Utf8Signature;
    if (bytes.startsWith("\xFF\xFE"))
        return Utf16LESignature;
    if (bytes.startsWith("\xFE\xFF"))
        return Utf16BESignature;
    return NoSignature;
}

QString AnsiCodec::decodeFile(const QByteArray &bytes)
{
    switch (signatureOf(bytes)) {
    case Utf8Signature:
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    case Utf16LESignature: {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.mid(2));
    }
    case Utf16BESignature: {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.mid(2));
    }
    case NoSignature:
        break;
    }
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && uchar(c) < 0x80;
    // Plain ASCII goes to decode, which reads it the same way. Bytes that are strictly valid UTF-8
    // are taken as UTF-8 even when they would also be valid GB18030.
    if (!ascii && isStrictUtf8(bytes))
        return QString::fromUtf8(bytes);
    return decode(bytes);
}
