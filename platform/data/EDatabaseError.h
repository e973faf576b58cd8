#pragma once

#include <QString>
#include <stdexcept>

// The error every database operation raises. The message is the one the
// user sees through the default error handler; what() gives it in UTF-8.
class EDatabaseError : public std::runtime_error
{
public:
    explicit EDatabaseError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
