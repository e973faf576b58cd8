/*
 * Reads and writes values in a "[section]" / "key=value" text file, loading the whole file as
 * lines on every call and keeping nothing between calls. readLines decodes the bytes, by signature
 * or else by the system code page, and splits them into lines. ReadString walks those lines
 * looking for the section and then the key. WriteString edits the line list in place, adds a key
 * or a whole section when needed, and writes every line back with CR LF ends and the same
 * signature, through SafeFile::writeOver. Section and key names match with only ASCII letters
 * folded.
 */
#include "platform/data/TIniFile.h"

#include "platform/data/AnsiCodec.h"
#include "platform/data/SafeFile.h"

#include <QFile>
#include <QStringEncoder>
#include <QStringList>

namespace {

struct Lines {
    QStringList lines;
    // Set by readLines and handed to encoded(), so a rewrite keeps the signature it found; it
    // stays NoSignature when the file cannot be opened.
    AnsiCodec::Signature encoding = AnsiCodec::NoSignature;   // kept on rewrite
};

bool sameName(const QString &a, const QString &b)
{
    // Only 'A'..'Z' are folded, by adding 32; every other character, non-ASCII letters included,
    // must match exactly, so "Main" matches "MAIN" but not "Mainx".
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        ushort x = a.at(i).unicode();
        ushort y = b.at(i).unicode();
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

// Strips only spaces and tabs, so " \tx \t" gives "x" while other whitespace stays.
QString trimmed(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s.at(b) == QLatin1Char(' ') || s.at(b) == QLatin1Char('\t')))
        ++b;
    while (e > b && (s.at(e - 1) == QLatin1Char(' ') || s.at(e - 1) == QLatin1Char('\t')))
        --e;
    return s.mid(b, e - b);
}

// The name of a section line "[name]", or a null string for any other line.
QString sectionOf(const QString &line)
{
    const QString t = trimmed(line);
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype end = t.indexOf(QLatin1Char(']'));
    // Without ']' the rest of the line is the name ("[abc" gives "abc"); text after ']' is
    // ignored.
    const QString name = trimmed(end < 0 ? t.mid(1) : t.mid(1, end - 1));
    // An empty range can come back null from mid, and callers tell headers apart by isNull, so
    // "[]" must still give a non-null empty name.
    return name.isNull() ? QStringLiteral("") : name;
}

// Splits a key line; false for lines without '=' and for comments.
bool keyOf(const QString &line, QString *key, QString *value)
{
    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    const QString k = trimmed(line.left(eq));
    // The key is trimmed first, so " ;x=1" is also a comment; a line without '=' never gets this
    // far.
    if (k.startsWith(QLatin1Char(';')))
        return false;
    *key = k;
    // WriteString passes no value pointer because it needs only the key.
    if (value) {
        QString v = trimmed(line.mid(eq + 1));
        // A value between matching quotes is given without them.
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
            && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

Lines readLines(const QString &fileName)
{
    Lines r;
    QFile f(fileName);
    // A missing or unreadable file yields no lines, so ReadString returns the default and
    // WriteString creates the file in the system code page.
    if (!f.open(QIODevice::ReadOnly))
        return r;
    const QByteArray bytes = f.readAll();
    r.encoding = AnsiCodec::signatureOf(bytes);
    // Without a signature the file is in the system code page, as the
    // profile functions write it.
    QString text = r.encoding == AnsiCodec::NoSignature ? AnsiCodec::decode(bytes)
                                                        : AnsiCodec::decodeFile(bytes);
    // CR LF is replaced before a lone CR, so "a\r\nb" becomes two lines, not three with an empty
    // one between.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    r.lines = text.split(QLatin1Char('\n'));
    // The final line end leaves an empty last element; dropping it keeps each rewrite from adding
    // a blank line ("a\r\n" gives ["a"]).
    if (!r.lines.isEmpty() && r.lines.constLast().isEmpty())
        r.lines.removeLast();
    return r;
}

QByteArray encoded(const QString &text, AnsiCodec::Signature e)
{
    switch (e) {
    case AnsiCodec::Utf8Signature:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case AnsiCodec::Utf16LESignature: {
        QStringEncoder enc(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(enc(text));
    }
    case AnsiCodec::Utf16BESignature: {
        QStringEncoder enc(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(enc(text));
    }
    case AnsiCodec::NoSignature:
        break;
    }
    return AnsiCodec::encode(text);
}

} // namespace

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const Lines file = readLines(m_fileName);
    bool inSection = false;
    for (const QString &line : file.lines) {
        const QString s = sectionOf(line);
        if (!s.isNull()) {
            inSection = sameName(s, section);
            continue;
        }
        QString k, v;
        if (inSection && keyOf(line, &k, &v) && sameName(k, key))
            return v;
    }
    return def;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Lines file = readLines(m_fileName);
    QStringList &lines = file.lines;
    const QString entry = key + QLatin1Char('=') + value;

    qsizetype sectionAt = -1;   // the section's header line
    qsizetype lastEntry = -1;   // its last non-blank line
    bool written = false;
    // The loop stops at the first header after the matching section, so a later section of the
    // same name is never changed.
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        const QString s = sectionOf(lines.at(i));
        if (!s.isNull()) {
            if (sectionAt >= 0)
                break;
            if (sameName(s, section))
                sectionAt = lastEntry = i;
            continue;
        }
        if (sectionAt < 0)
            continue;
        QString k;
        if (keyOf(lines.at(i), &k, nullptr) && sameName(k, key)) {
            // The whole line is replaced, so the key takes the caller's spelling and case.
            lines[i] = entry;
            written = true;
        } else if (!trimmed(lines.at(i)).isEmpty()) {
            lastEntry = i;
        }
    }
    if (!written) {
        if (sectionAt >= 0) {
            // With "[a]", "x=1", "", "[b]", lastEntry is 1 and the entry goes in at 2, just before
            // the blank line.
            lines.insert(lastEntry + 1, entry);
        } else {
            // With no matching section, the header and the entry go at the end of the file.
            lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
        }
    }

    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    SafeFile::writeOver(m_fileName, encoded(text, file.encoding));
}
