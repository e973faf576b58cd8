#include "views/TreeFillThrd.h"

#include "platform/data/EDatabaseError.h"
#include "platform/data/TFDConnection.h"
#include "platform/ui/Guard.h"

#include <QTreeWidget>
#include <mutex>

namespace {

// Per view, on the interface thread: the number of the latest fill started
// and of the latest fill whose nodes were built.
const char *const kStarted = "zelqonFillStarted";
const char *const kBuilt = "zelqonFillBuilt";

std::atomic<int> g_running{0};

} // namespace

// What the worker hands over. The worker writes it and the interface thread
// reads it, each under the lock, so the hand-over does not depend on how
// the queued call reaches the interface thread.
struct TTreeFill::Result {
    std::mutex lock;
    std::vector<Row> rows;
    bool complete = false;
};

TTreeFill::TTreeFill(QTreeWidget *ATreeView, TFDConnection *AConn, const QString &ATable,
                     const QString &ARootText, const QString &AFieldIndex,
                     const QString &AFieldPID, const QString &AFieldCaption)
    : TV(ATreeView), TableName(ATable), FieldIndex(AFieldIndex), FieldPID(AFieldPID),
      FieldCaption(AFieldCaption), RootText(ARootText), Conn(AConn),
      Ptr(new TNodeData{0, ARootText}), m_result(std::make_shared<Result>())
{
    const quint64 token = ATreeView->property(kStarted).toULongLong() + 1;
    ATreeView->setProperty(kStarted, token);

    // When the body has ended the nodes are built by the view's own thread;
    // a view that is gone by then drops the connection, and with it the rows.
    const std::shared_ptr<Result> result = m_result;
    const TNodeData root = *Ptr;
    QPointer<QTreeWidget> view(ATreeView);
    connect(this, &QThread::finished, ATreeView, [view, token, root, result] {
        Guard::run([&] {
            if (view)
                build(view, token, root, *result);
        });
    });
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    ++g_running;
    start();
}

TTreeFill::~TTreeFill()
{
    // The object goes once the thread has finished; this load pairs with
    // the store at the end of run(), so that the body's last reads of the
    // fields are seen as done before they are freed.
    (void)m_bodyDone.load(std::memory_order_acquire);
    delete Ptr;
}

bool TTreeFill::isFilling(const QTreeWidget *view)
{
    return view->property(kStarted).toULongLong() != view->property(kBuilt).toULongLong();
}

int TTreeFill::running()
{
    return g_running.load();
}

void TTreeFill::run()
{
    std::vector<Row> rows;
    bool complete = false;
    try {
        // The whole read holds the connection's lock, so no statement of the
        // interface thread comes in between.
        TTreeRows table;
        {
            std::lock_guard<std::recursive_mutex> lock(Conn->mutex());
            table.read(Conn->handle(), TableName, FieldIndex, FieldPID, FieldCaption);
        }
        LoadChildren(table, rows);
        complete = true;
    } catch (...) {
        // The root alone is shown, not expanded.
    }
    {
        std::lock_guard<std::mutex> lock(m_result->lock);
        m_result->rows = std::move(rows);
        m_result->complete = complete;
    }
    --g_running;
    m_bodyDone.store(true, std::memory_order_release);
}

// Puts the rows below the root in depth-first order: each row is followed
// by the rows below it, then by its next sibling; siblings keep the table's
// order. A row whose id was met already (a parent chain that loops back)
// is left out. The walk keeps its own stack, so any depth is safe.
void TTreeFill::LoadChildren(const TTreeRows &table, std::vector<Row> &rows)
{
    struct Level {
        const std::vector<int> *children;
        size_t next;
        int row;   // position of the parent row in 'rows'; -1 for the root
    };
    QSet<int> seen{0};
    std::vector<Level> stack{{&table.childrenOf(0), 0, -1}};
    while (!stack.empty()) {
        Level &level = stack.back();
        if (level.next == level.children->size()) {
            stack.pop_back();
            continue;
        }
        const TTreeRows::Row &r = table.rows()[size_t((*level.children)[level.next++])];
        if (seen.contains(r.index))
            continue;
        seen.insert(r.index);
        const int parent = level.row;
        rows.push_back(Row{parent, r.index, r.caption});
        stack.push_back(Level{&table.childrenOf(r.index), 0, int(rows.size()) - 1});
    }
}

// Replaces the view's nodes by the rows read, unless a newer fill of the
// view was started meanwhile. The new tree is made apart from the view and
// put in at once.
void TTreeFill::build(QTreeWidget *view, quint64 token, const TNodeData &root,
                      Result &result)
{
    if (view->property(kStarted).toULongLong() != token)
        return;
    std::vector<Row> rows;
    bool complete;
    {
        std::lock_guard<std::mutex> lock(result.lock);
        rows = result.rows;
        complete = result.complete;
    }

    auto *rootNode = new QTreeWidgetItem;
    TTreeUtils::attachData(rootNode, root.Index, root.Caption);
    rootNode->setIcon(0, TTreeUtils::rootIcon());
    const QIcon icon = TTreeUtils::nodeIcon();
    std::vector<QTreeWidgetItem *> nodes;
    std::vector<int> depth;
    nodes.reserve(rows.size());
    depth.reserve(rows.size());
    int deepest = 0;
    for (const Row &r : rows) {
        QTreeWidgetItem *parent = r.parent < 0 ? rootNode : nodes[size_t(r.parent)];
        auto *node = new QTreeWidgetItem(parent);
        TTreeUtils::attachData(node, r.index, r.caption);
        node->setIcon(0, icon);
        nodes.push_back(node);
        depth.push_back(r.parent < 0 ? 1 : depth[size_t(r.parent)] + 1);
        deepest = std::max(deepest, depth.back());
    }

    TTreeUtils::clearView(view);
    view->addTopLevelItem(rootNode);
    if (complete) {
        if (deepest <= kMaxExpanded)
            view->expandAll();
        else
            view->expandToDepth(kMaxExpanded - 1);
    }
    view->setProperty(kBuilt, token);
}
