#pragma once

#include <QString>
#include <stdexcept>

// A spreadsheet file that cannot be read or written, or no spreadsheet
// application on the desktop. what() gives the message in UTF-8.
class ESheetError : public std::runtime_error
{
public:
    explicit ESheetError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
