#pragma once

#include "core/TreeTable.h"

#include <QIcon>
#include <QSet>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class TFDConnection;
class TFDQuery;

// The record every node of a template tree carries: the row's id (0 for
// the root, which stands for no row) and its caption.
struct TNodeData
{
    int Index = 0;
    QString Caption;
};

using PNodeData = TNodeData *;

Q_DECLARE_METATYPE(QSharedPointer<TNodeData>)

// Binds a tree view to a table whose rows form a tree through a parent
// column: fills it (on a filling thread), adds, renames, moves and deletes
// nodes together with their rows, and tells which node is selected.
// Everything here runs on the interface thread.
class TTreeUtils
{
public:
    TTreeUtils(QTreeWidget *ATree, TFDConnection *AConn, const QString &ATableName,
               const QString &AFieldIndex, const QString &AFieldPID,
               const QString &AFieldCaption, const QString &ARootText);
    ~TTreeUtils();
    TTreeUtils(const TTreeUtils &) = delete;
    TTreeUtils &operator=(const TTreeUtils &) = delete;

    QTreeWidget *TreeView;
    TNodeData NData;
    TFDConnection *Conn;
    TFDQuery *Query;   // owned; the rows are changed through the store

    void FillTree();
    bool AddNode(const QString &ACaption, int Index, QTreeWidgetItem *ANode = nullptr);
    bool AddChildNode(const QString &ACaption, int Index, QTreeWidgetItem *ANode = nullptr);
    bool ModifyNodeCaption(const QString &NewCaption, QTreeWidgetItem *Node);
    bool ModifyNodePID(int PID, QTreeWidgetItem *Node);
    // Deletes the node's row and every row below it in one transaction, or
    // within the caller's transaction when one is open, then removes the
    // node with the nodes below it. False, with the view as it was, when a
    // delete failed (lastDeleteOutcome tells why).
    bool DeleteTree(QTreeWidgetItem *Node);
    // The table the view shows, for a store that deletes a subtree's rows
    // together with what belongs to them.
    TreeTable table() const;
    // Removes a node whose rows the store has deleted, with the nodes
    // below it.
    void removeDeletedNode(QTreeWidgetItem *Node);
    int getSelNodeIndex() const;
    QString getSelNodeCaption() const;
    TNodeData getTreeNodeData(QTreeWidgetItem *TreeNode) const;

    // The last add, rename or move statement and its outcome.
    QString lastSQL() const { return sqlStr; }
    QString lastOutcome() const { return errStr; }
    // The outcome of the last delete.
    QString lastDeleteOutcome() const { return delOutcome; }

    // The record a node carries; it lives as long as the node.
    static PNodeData nodeData(const QTreeWidgetItem *node);
    // Makes a node's record and sets its text.
    static void attachData(QTreeWidgetItem *node, int index, const QString &caption);
    // The root shows its image selected or not; other nodes switch to the
    // "selected" image while selected. Interface thread only.
    static QIcon rootIcon();
    static QIcon nodeIcon();
    // Removes a node with all nodes below it from its view and releases
    // them, collapsed first and without recursion, so that a subtree of any
    // depth goes at once.
    static void removeNode(QTreeWidgetItem *node);
    // Removes every node of a view the same way.
    static void clearView(QTreeWidget *view);

private:
    bool RunChange(const QString &statement, const std::function<void()> &change);
    int GetMaxIndex() const;
    bool IsInSubTree(QTreeWidgetItem *Node, int PID) const;
    QTreeWidgetItem *selectedNode() const;
    QTreeWidgetItem *firstNode() const;
    bool insertNode(const QString &ACaption, QTreeWidgetItem *ANode, bool asChild);
    void refillIfFilling();

    QString TableName;
    QString FieldIndex;
    QString FieldPID;
    QString FieldCaption;
    QString RootText;
    QString sqlStr;
    QString errStr;
    QString delOutcome;
};
