/*
 * Formats numbers and date serials as cell text for every reader.
 */
#include "platform/sheet/SheetText.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace SheetText {

QString fromNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == std::floor(value)) {
        // Below 9e18 the value fits a qint64, so 42.0 prints as "42"; larger whole values use
        // fixed notation with no decimals.
        if (std::fabs(value) < 9.0e18)
            return QString::number(qint64(value));
        return QString::number(value, 'f', 0);
    }
    return QString::number(value, 'g', 15);
}

QString fromDateSerial(double serial)
{
    if (!std::isfinite(serial) || serial < -693593.0 || serial > 2958466.0)
        return fromNumber(serial);
    // Rounds to whole seconds, then moves a negative remainder into the previous day; for example,
    // -0.25 gives day -1 at 18:00:00.
    qint64 seconds = qint64(std::llround(serial * 86400.0));
    qint64 days = seconds / 86400;
    qint64 rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const QTime time = QTime(0, 0).addSecs(int(rest));
    // For example, 0.5 gives "12:00:00".
    if (days == 0 && serial >= 0.0)      // a time of day alone
        return time.toString(QStringLiteral("hh:mm:ss"));
    const QDate date = QDate(1899, 12, 30).addDays(days);
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (rest == 0)
        return day;
    return day + QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
}

} // namespace SheetText
