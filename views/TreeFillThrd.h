#pragma once

#include "core/TreeRows.h"
#include "views/TreeUtils.h"

#include <QPointer>
#include <QThread>
#include <atomic>
#include <memory>

class QTreeWidget;
class TFDConnection;

// Rebuilds a tree view from a table whose rows form a tree through a parent
// column. The rows are read on this thread, on the one shared connection
// under its lock; the nodes are built on the interface thread once the rows
// are in. Trees of any depth are walked without recursion; the view expands
// its first kMaxExpanded levels (real trees are a few levels deep; the
// view's own layout recurses once per expanded level). A newer fill of the same view supersedes an older one, whose rows
// are then dropped. The object starts at once and releases itself; nothing
// waits for it.
class TTreeFill : public QThread
{
public:
    TTreeFill(QTreeWidget *ATreeView, TFDConnection *AConn, const QString &ATable,
              const QString &ARootText, const QString &AFieldIndex, const QString &AFieldPID,
              const QString &AFieldCaption);
    ~TTreeFill() override;

    QPointer<QTreeWidget> TV;   // touched on the interface thread only
    QString TableName;
    QString FieldIndex;
    QString FieldPID;
    QString FieldCaption;
    QString RootText;
    TFDConnection *Conn;
    PNodeData Ptr;              // the root's record; owned, copied into the root node

    static const int kMaxExpanded = 1000;

    // True while the latest fill started on the view has not built its nodes.
    static bool isFilling(const QTreeWidget *view);
    // Fills whose thread body has not ended yet, of all views.
    static int running();

protected:
    void run() override;

private:
    struct Row {
        int parent;   // position of the parent row in the list; -1 for the root
        int index;
        QString caption;
    };
    struct Result;

    static void LoadChildren(const TTreeRows &table, std::vector<Row> &rows);
    static void build(QTreeWidget *view, quint64 token, const TNodeData &root,
                      Result &result);

    std::shared_ptr<Result> m_result;
    std::atomic<bool> m_bodyDone{false};
};
