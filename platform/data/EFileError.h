#pragma once

#include <QString>
#include <stdexcept>

// A file that cannot be opened, created or written. The message names the
// file; what() gives it in UTF-8.
class EFileError : public std::runtime_error
{
public:
    explicit EFileError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
