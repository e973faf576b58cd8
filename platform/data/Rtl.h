#pragma once

#include <QString>
#include <stdexcept>

// The run-time library's conversions, with its rules.
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

namespace Rtl {

// Removes blanks and control characters (codes up to 32) at both ends.
QString Trim(const QString &s);
// A whole number with an optional sign, blanks around allowed; else EConvertError.
int StrToInt(const QString &s);
double StrToFloat(const QString &s);
// Nearest whole number, an exact half to the even neighbour.
qint64 Round(double x);

} // namespace Rtl
