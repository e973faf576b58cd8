#pragma once

#include <QString>
#include <stdexcept>

// The error every database operation raises. The message is the one the
// user sees through the default error handler; what() gives it in UTF-8.
// An error of the engine carries the engine's result code (its extended
// code); an error the data layer finds itself carries none (0).
class EDatabaseError : public std::runtime_error
{
public:
    explicit EDatabaseError(const QString &message, int code = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code) {}
    QString message() const { return m_message; }
    int code() const { return m_code; }
    // The engine ran out of memory (SQLITE_NOMEM): the same failure as the
    // program's own std::bad_alloc.
    bool outOfMemory() const { return (m_code & 0xff) == kEngineNoMemory; }

private:
    static constexpr int kEngineNoMemory = 7;   // SQLITE_NOMEM
    QString m_message;
    int m_code;
};
