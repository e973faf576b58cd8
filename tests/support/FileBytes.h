#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

// A whole file as bytes; empty when it cannot be read.
inline QByteArray readBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a whole file; a file that cannot be opened fails the running test.
inline void writeBytes(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
