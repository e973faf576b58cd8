/*
 * Runs the command text once on its connection, with the parameters parsed again from the text on
 * every change to it.
 */
#include "platform/data/TFDCommand.h"

#include "platform/data/EDatabaseError.h"
#include "platform/data/SqlStatement.h"
#include "platform/data/TFDConnection.h"

TFDCommand::TFDCommand(QObject *parent) : QObject(parent)
{
    CommandText.setOnChange([this] { m_params.parse(CommandText.Text()); });
}

TFDCommand::~TFDCommand()
{
    CommandText.setOnChange(nullptr);
}

void TFDCommand::Execute()
{
    if (!m_conn)
        throw EDatabaseError(QStringLiteral("命令没有连接"));
    // Under the connection's lock, a kept or fresh statement is bound and run to its end.
    // ResetOnExit resets it even when binding or running throws.
    std::lock_guard<std::recursive_mutex> lock(m_conn->mutex());
    const std::shared_ptr<SqlStatement> st = m_conn->statement(CommandText.Text());
    ResetOnExit reset(*st);
    m_params.bindTo(*st);
    st->run();
}
