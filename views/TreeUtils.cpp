#include "views/TreeUtils.h"

#include "views/TreeFillThrd.h"
#include "platform/data/EDatabaseError.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"

#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QString kSuccess = QStringLiteral("执行成功！");

} // namespace

TTreeUtils::TTreeUtils(QTreeWidget *ATree, TFDConnection *AConn, const QString &ATableName,
                       const QString &AFieldIndex, const QString &AFieldPID,
                       const QString &AFieldCaption, const QString &ARootText)
    : TreeView(ATree), Conn(AConn), Query(new TFDQuery), TableName(ATableName),
      FieldIndex(AFieldIndex), FieldPID(AFieldPID), FieldCaption(AFieldCaption),
      RootText(ARootText)
{
    Query->setConnection(Conn);
}

TTreeUtils::~TTreeUtils()
{
    delete Query;
}

PNodeData TTreeUtils::nodeData(const QTreeWidgetItem *node)
{
    if (!node)
        return nullptr;
    return node->data(0, Qt::UserRole).value<QSharedPointer<TNodeData>>().data();
}

void TTreeUtils::attachData(QTreeWidgetItem *node, int index, const QString &caption)
{
    QSharedPointer<TNodeData> rec(new TNodeData{index, caption});
    node->setText(0, caption);
    node->setData(0, Qt::UserRole, QVariant::fromValue(rec));
}

QIcon TTreeUtils::rootIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        i.addFile(QStringLiteral(":/tree/root.png"), QSize(), QIcon::Normal);
        i.addFile(QStringLiteral(":/tree/root.png"), QSize(), QIcon::Selected);
        return i;
    }();
    return icon;
}

QIcon TTreeUtils::nodeIcon()
{
    static const QIcon icon = [] {
        QIcon i;
        i.addFile(QStringLiteral(":/tree/node.png"), QSize(), QIcon::Normal);
        i.addFile(QStringLiteral(":/tree/selected.png"), QSize(), QIcon::Selected);
        return i;
    }();
    return icon;
}

QTreeWidgetItem *TTreeUtils::firstNode() const
{
    return TreeView->topLevelItemCount() > 0 ? TreeView->topLevelItem(0) : nullptr;
}

QTreeWidgetItem *TTreeUtils::selectedNode() const
{
    const QList<QTreeWidgetItem *> sel = TreeView->selectedItems();
    return sel.isEmpty() ? nullptr : sel.first();
}

void TTreeUtils::FillTree()
{
    new TTreeFill(TreeView, Conn, TableName, RootText, FieldIndex, FieldPID, FieldCaption);
}

// A fill that is under way may have read the rows before this change; its
// tree would then replace the changed node by the old row. A new fill,
// which reads after the change, supersedes it.
void TTreeUtils::refillIfFilling()
{
    if (TTreeFill::isFilling(TreeView))
        FillTree();
}

// Runs one change through the store, keeping the statement it runs and
// its outcome.
bool TTreeUtils::RunChange(const QString &statement, const std::function<void()> &change)
{
    sqlStr = statement;
    errStr = kSuccess;
    try {
        change();
        return true;
    } catch (const EDatabaseError &e) {
        errStr = e.message();
        return false;
    }
}

int TTreeUtils::GetMaxIndex() const
{
    int maxIndex = 0;
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it) {
        if (const PNodeData d = nodeData(*it))
            maxIndex = qMax(maxIndex, d->Index);
    }
    return maxIndex + 1;
}

bool TTreeUtils::IsInSubTree(QTreeWidgetItem *Node, int PID) const
{
    std::vector<QTreeWidgetItem *> todo{Node};
    while (!todo.empty()) {
        QTreeWidgetItem *node = todo.back();
        todo.pop_back();
        for (int i = 0; i < node->childCount(); ++i) {
            QTreeWidgetItem *child = node->child(i);
            const PNodeData d = nodeData(child);
            if (d && d->Index == PID)
                return true;
            todo.push_back(child);
        }
    }
    return false;
}

// The nodes go deepest first, each taken from its parent as the parent's
// last child, so that no step walks more than the one node.
static void releaseDetached(QTreeWidgetItem *node)
{
    std::vector<QTreeWidgetItem *> path{node};
    while (!path.empty()) {
        QTreeWidgetItem *n = path.back();
        if (n->childCount() > 0) {
            path.push_back(n->child(n->childCount() - 1));
            continue;
        }
        path.pop_back();
        if (QTreeWidgetItem *parent = n->parent())
            parent->takeChild(parent->childCount() - 1);
        delete n;
    }
}

void TTreeUtils::removeNode(QTreeWidgetItem *node)
{
    if (QTreeWidget *view = node->treeWidget()) {
        // Collapsed, the view forgets the nodes below it before they go;
        // expanded, it would go through them all at every step.
        std::vector<QTreeWidgetItem *> todo{node};
        while (!todo.empty()) {
            QTreeWidgetItem *n = todo.back();
            todo.pop_back();
            if (n->childCount() == 0)
                continue;
            if (n->isExpanded())
                view->collapseItem(n);
            for (int i = 0; i < n->childCount(); ++i)
                todo.push_back(n->child(i));
        }
        if (QTreeWidgetItem *parent = node->parent())
            parent->takeChild(parent->indexOfChild(node));
        else
            view->takeTopLevelItem(view->indexOfTopLevelItem(node));
    }
    releaseDetached(node);
}

void TTreeUtils::clearView(QTreeWidget *view)
{
    // The view deletes its nodes one level inside the other. The nodes
    // below a collapsed node are not on screen: they are taken off first,
    // quietly (the view is emptied as a whole right after), and released
    // here without recursion, so the view never goes deeper than it shows.
    std::vector<QTreeWidgetItem *> hidden;
    std::vector<QTreeWidgetItem *> todo;
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        todo.push_back(view->topLevelItem(i));
    while (!todo.empty()) {
        QTreeWidgetItem *n = todo.back();
        todo.pop_back();
        if (n->childCount() == 0)
            continue;
        if (n->isExpanded()) {
            for (int i = 0; i < n->childCount(); ++i)
                todo.push_back(n->child(i));
        } else {
            hidden.push_back(n);
        }
    }
    std::vector<QTreeWidgetItem *> loose;
    {
        const QSignalBlocker quiet(view->model());
        for (QTreeWidgetItem *n : hidden)
            for (QTreeWidgetItem *child : n->takeChildren())
                loose.push_back(child);
    }
    view->clear();
    for (QTreeWidgetItem *n : loose)
        releaseDetached(n);
}

bool TTreeUtils::insertNode(const QString &ACaption, QTreeWidgetItem *ANode, bool asChild)
{
    QTreeWidgetItem *anchor = ANode ? ANode : selectedNode();
    if (!anchor)
        anchor = firstNode();
    if (!anchor)
        return false;   // a view without any node

    const int newIndex = GetMaxIndex();
    const bool topLevel = anchor->parent() == nullptr;
    QTreeWidgetItem *parentNode = asChild || topLevel ? anchor : anchor->parent();
    const PNodeData parentData = nodeData(parentNode);
    const int pid = topLevel && !asChild ? 0 : (parentData ? parentData->Index : 0);

    const TreeTable rows = table();
    if (!RunChange(rows.insertStatement(),
                   [&] { rows.insertRow(Conn, newIndex, pid, ACaption); }))
        return false;

    auto *node = new QTreeWidgetItem;
    attachData(node, newIndex, ACaption);
    node->setIcon(0, nodeIcon());
    parentNode->addChild(node);
    TreeView->setCurrentItem(node);
    refillIfFilling();
    return true;
}

bool TTreeUtils::AddNode(const QString &ACaption, int /*Index*/, QTreeWidgetItem *ANode)
{
    return insertNode(ACaption, ANode, false);
}

bool TTreeUtils::AddChildNode(const QString &ACaption, int /*Index*/, QTreeWidgetItem *ANode)
{
    return insertNode(ACaption, ANode, true);
}

bool TTreeUtils::ModifyNodeCaption(const QString &NewCaption, QTreeWidgetItem *Node)
{
    const PNodeData d = nodeData(Node);
    if (!d)
        return false;
    const TreeTable rows = table();
    if (!RunChange(rows.renameStatement(), [&] { rows.renameRow(Conn, d->Index, NewCaption); }))
        return false;
    Node->setText(0, NewCaption);
    d->Caption = NewCaption;
    refillIfFilling();
    return true;
}

bool TTreeUtils::ModifyNodePID(int PID, QTreeWidgetItem *Node)
{
    const PNodeData d = nodeData(Node);
    if (!d || Node == firstNode())
        return false;
    const PNodeData parentData = nodeData(Node->parent());
    if (parentData && PID == parentData->Index)
        return false;
    if (PID == d->Index)
        return false;
    if (IsInSubTree(Node, PID))
        return false;

    const TreeTable rows = table();
    return RunChange(rows.moveStatement(), [&] { rows.moveRow(Conn, d->Index, PID); });
}

TreeTable TTreeUtils::table() const
{
    return TreeTable(TableName, FieldIndex, FieldPID, FieldCaption);
}

bool TTreeUtils::DeleteTree(QTreeWidgetItem *Node)
{
    if (!Node)
        return false;
    if (Node == firstNode())
        throw EDatabaseError(QStringLiteral("禁止删除根分类！"));
    const PNodeData d = nodeData(Node);
    if (!d)
        return false;
    try {
        table().deleteSubtree(Conn, d->Index);
    } catch (const EDatabaseError &e) {
        delOutcome = e.message();
        return false;
    }
    delOutcome = kSuccess;
    removeDeletedNode(Node);
    return true;
}

void TTreeUtils::removeDeletedNode(QTreeWidgetItem *Node)
{
    removeNode(Node);
    refillIfFilling();
}

int TTreeUtils::getSelNodeIndex() const
{
    const PNodeData d = nodeData(selectedNode());
    return d ? d->Index : -1;
}

QString TTreeUtils::getSelNodeCaption() const
{
    const PNodeData d = nodeData(selectedNode());
    return d ? d->Caption : QString();
}

TNodeData TTreeUtils::getTreeNodeData(QTreeWidgetItem *TreeNode) const
{
    const PNodeData d = nodeData(TreeNode ? TreeNode : firstNode());
    if (d)
        return *d;
    return TNodeData{0, RootText};
}
