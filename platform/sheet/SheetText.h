#pragma once

#include <QString>

// How a cell's value reads as text, the same for every file format.
namespace SheetText {

// A number: whole numbers without a fraction or an exponent (13800138000,
// not 1.3800138E+10), others with up to 15 significant digits.
QString fromNumber(double value);
// A date serial of a workbook (days since 1899-12-30, the fraction the time
// of day) as "yyyy-MM-dd", with " hh:mm:ss" when it has a time; a time
// of day alone as "hh:mm:ss".
QString fromDateSerial(double serial);

} // namespace SheetText
