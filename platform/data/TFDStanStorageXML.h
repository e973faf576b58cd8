#pragma once

#include "platform/data/TRowStore.h"

#include <QString>
#include <QStringList>

class QIODevice;
class TFDQuery;

// The storage formats of a dataset file.
enum TFDStorageFormat { sfXML };

// A dataset as an XML file of our own: the document (version "1.0",
// encoding "utf-8") has the root element "FDBS" with a "Version"
// attribute, the column definitions (name and type) and every row:
//
//   <FDBS Version="1">
//     <Columns><Column Name="id" Type="integer"/>...</Columns>
//     <Rows><Row><V>1</V><V t="null"/><V t="text"></V>...</Row>...</Rows>
//   </FDBS>
//
// A row holds one V per column, in column order. A value has the type of
// its column unless its "t" says otherwise: "null", "integer", "real",
// "text" or "blob" (base64). Reals are written with every digit they need
// to come back the same. A text that holds a character XML 1.0 cannot
// carry as such (control characters, a carriage return, a lone surrogate,
// U+FFFE, U+FFFF) carries esc="1": every such character is written as
// \uXXXX and a backslash as \\.
class TFDStanStorageXML
{
public:
    struct Contents {
        QStringList names;
        QStringList types;
        TRowStore rows;
    };

    // Writes the query's columns and all of its rows, from the first; false
    // when the device refused to take them.
    static bool Save(TFDQuery &query, QIODevice &out);
    // Reads and checks a whole file as it streams in: anything that is not
    // such a dataset raises an error naming 'fileName' and what is wrong,
    // and gives nothing.
    static Contents Load(QIODevice &in, const QString &fileName);

    static QString version() { return QStringLiteral("1"); }
};
