/*
 * Holds the queries and the command that other windows share, all owned as children of this
 * object. FormCreate, run from the constructor, points each of them at the login window's
 * connection, so login must exist before this object is made.
 */
#include "core/Tshuju.h"

#include "core/Tlogin.h"
#include "platform/data/TFDCommand.h"
#include "platform/data/TFDQuery.h"

// Global instance, null until set.
Tshuju *shuju = nullptr;

Tshuju::Tshuju(QObject *parent)
    : QObject(parent),
      FDQuery1(new TFDQuery(this)),
      FDCommand1(new TFDCommand(this)),
      FDQuery2(new TFDQuery(this)),
      FDQuery3(new TFDQuery(this)),
      FDQuery4(new TFDQuery(this)),
      FDQuery5(new TFDQuery(this)),
      FDQuery6(new TFDQuery(this)),
      FDQuery7(new TFDQuery(this)),
      FDQuery8(new TFDQuery(this)),
      FDQuery9(new TFDQuery(this))
{
    setObjectName(QStringLiteral("shuju"));
    FormCreate();
}

void Tshuju::FormCreate()
{
    TFDConnection *conn = login->FDConnection1;
    for (TFDQuery *q : {FDQuery1, FDQuery2, FDQuery3, FDQuery4, FDQuery5, FDQuery6, FDQuery7,
                        FDQuery8, FDQuery9})
        q->setConnection(conn);
    FDCommand1->setConnection(conn);
}
