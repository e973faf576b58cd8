#pragma once

#include <QByteArray>
#include <QString>

// The system code page of the program's text files: GB18030, a superset of
// code page 936, so files written on a Chinese Windows system read unchanged
// and no character is ever lost on the way out. Conversions go through
// glibc's iconv.
class AnsiCodec
{
public:
    static QByteArray encode(const QString &text);
    // Bytes that are not valid GB18030 become U+FFFD.
    static QString decode(const QByteArray &bytes);

    // The Unicode signature a text file begins with, if any.
    enum Signature { NoSignature, Utf8Signature, Utf16LESignature, Utf16BESignature };
    static Signature signatureOf(const QByteArray &bytes);

    // A whole text file: a Unicode signature (UTF-8, UTF-16 LE, UTF-16 BE)
    // decides and is skipped; without one, bytes that are strictly valid
    // UTF-8 and not plain ASCII are UTF-8, anything else is GB18030.
    static QString decodeFile(const QByteArray &bytes);

    // Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
    static bool isStrictUtf8(const QByteArray &bytes);
};
