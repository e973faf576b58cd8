/*
 * String-to-number conversions that first strip blanks and control characters from both ends, then
 * raise EConvertError naming the untrimmed text when parsing fails.
 */
#include "platform/data/Rtl.h"

#include <cmath>

namespace Rtl {

QString Trim(const QString &s)
{
    int b = 0;
    int e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

int StrToInt(const QString &s)
{
    bool ok = false;
    // Base 10 only: "0x10" fails, while " -12 " gives -12.
    const int v = Trim(s).toInt(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

double StrToFloat(const QString &s)
{
    bool ok = false;
    const double v = Trim(s).toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

qint64 Round(double x)
{
    return qint64(std::nearbyint(x));   // the default rounding mode: half to even
}

} // namespace Rtl
