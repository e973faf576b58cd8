#pragma once

#include <QStringList>

class TFDConnection;

// The seven tables of the database and the rows a new database starts with.
namespace Schema {

// The creation statements, exactly as executed, in creation order.
QStringList tableStatements();
// Runs the seven creations and the first-start inserts, each on its own.
void create(TFDConnection &conn);

} // namespace Schema
