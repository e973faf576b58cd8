#pragma once

#include <QString>
#include <QVariant>

class TFDConnection;

// Small steps the tests take on real encrypted database files.
namespace TestDatabase {

// Replaces the connection's lines so that it opens 'file' with 'key'.
void use(TFDConnection &conn, const QString &file, const QString &key);
// The first value of the first row of a statement.
QVariant scalar(TFDConnection &conn, const QString &sql);

} // namespace TestDatabase
