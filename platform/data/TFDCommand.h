/*
 * A statement without a result set, run through a connection set by setConnection, with parameters
 * parsed from its text.
 */
#pragma once

#include "platform/data/TFDParams.h"
#include "platform/data/TSQLStrings.h"

#include <QObject>

class TFDConnection;

// A statement without a result set on the one connection.
class TFDCommand : public QObject
{
    Q_OBJECT
public:
    explicit TFDCommand(QObject *parent = nullptr);
    ~TFDCommand() override;

    // Only this pointer is kept. Execute throws while it is null.
    void setConnection(TFDConnection *conn) { m_conn = conn; }
    TFDConnection *Connection() const { return m_conn; }

    // Every change to this text makes Params parse it again.
    TSQLStrings CommandText;
    TFDParams &Params() { return m_params; }
    TFDParam &ParamByName(const QString &name) { return m_params.ByName(name); }

    void Execute();

private:
    TFDConnection *m_conn = nullptr;
    TFDParams m_params;
};
