#pragma once

#include <QString>
#include <QVariantList>

class TFDQuery;

// The services' one-statement look-ups on the data window's scratch query:
// the statement is run with its values bound in the order its parameters
// stand, and the query is left closed, as running it in place would.
class ScratchQuery
{
public:
    // Whether the statement finds a row.
    static bool finds(TFDQuery &q, const QString &sql, const QVariantList &values);
};
