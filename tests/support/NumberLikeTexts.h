#pragma once

#include <QtTest>

// Texts that a column of numeric affinity would turn into numbers: a
// postcode with a leading zero, a landline typed without a dash, a lone
// zero, a caption in exponent form and a mobile number. One data row each,
// in the column 'name' of the running test's table.
inline void addNumberLikeRows(const char *name)
{
    QTest::addColumn<QString>(name);
    for (const char *v : {"010020", "01012345678", "0", "1e3", "13800138000"})
        QTest::newRow(v) << QString::fromLatin1(v);
}
