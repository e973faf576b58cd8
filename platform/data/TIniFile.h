#pragma once

#include <QString>

// A settings file in the Windows profile format: "[section]" lines and
// "key=value" lines beneath them, CR LF line ends. Section and key names
// stay literal in the file and compare without regard to ASCII case. A new
// file is written in the system code page (GB18030); a file that carries a
// Unicode signature keeps it. Every call reads the file anew; a write goes
// through a temporary file that then replaces the old one, so the file is
// never left half written.
class TIniFile
{
public:
    explicit TIniFile(const QString &fileName) : m_fileName(fileName) {}
    QString FileName() const { return m_fileName; }

    // The key's value, or the default when the file, section or key is missing.
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Creates the file, section or key as needed; replaces an existing value.
    // Raises EFileError naming the file when it cannot be written.
    void WriteString(const QString &section, const QString &key, const QString &value);

private:
    QString m_fileName;
};
