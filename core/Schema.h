#pragma once

#include <QStringList>

class TFDConnection;

// The seven tables of the database and the rows a new database starts with.
namespace Schema {

// The creation statements, exactly as executed, in creation order.
QStringList tableStatements();
// The names of the seven tables, in creation order.
QStringList tableNames();
// Runs the seven creations and the first-start inserts, each on its own.
void create(TFDConnection &conn);

} // namespace Schema
