#include "core/TreeFillThrd.h"

#include "platform/data/EDatabaseError.h"
#include "platform/data/SqlStatement.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TField.h"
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
        std::lock_guard<std::recursive_mutex> lock(Conn->mutex());
        QSet<int> seen{0};
        LoadChildren(Conn->handle(), 0, -1, rows, seen);
        complete = true;
    } catch (...) {
        // The rows read so far are still shown; the view is not expanded.
    }
    {
        std::lock_guard<std::mutex> lock(m_result->lock);
        m_result->rows = std::move(rows);
        m_result->complete = complete;
    }
    --g_running;
    m_bodyDone.store(true, std::memory_order_release);
}

// Reads the children of the row with id p depth first: each row is followed
// by the rows below it. The statement of a row stays open while the rows
// below it are read.
void TTreeFill::LoadChildren(sqlite3 *db, int p, int parentRow, std::vector<Row> &rows,
                             QSet<int> &seen)
{
    SqlStatement st(db, QStringLiteral("Select * from ") + TableName + QStringLiteral(" where ")
                            + FieldPID + QStringLiteral(" =") + QString::number(p));
    int idCol = -1;
    int captionCol = -1;
    for (int c = 0; c < st.columnCount(); ++c) {
        const QString name = st.columnName(c);
        if (idCol < 0 && name.compare(FieldIndex, Qt::CaseInsensitive) == 0)
            idCol = c;
        if (captionCol < 0 && name.compare(FieldCaption, Qt::CaseInsensitive) == 0)
            captionCol = c;
    }
    if (idCol < 0 || captionCol < 0)
        throw EDatabaseError(QStringLiteral("字段不存在"));
    while (st.step()) {
        const int index = int(st.value(idCol).toLongLong());
        // A row that leads back to one already shown would repeat forever.
        if (seen.contains(index))
            continue;
        seen.insert(index);
        rows.push_back(Row{parentRow, index, TField::textOf(st.value(captionCol))});
        LoadChildren(db, index, int(rows.size()) - 1, rows, seen);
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
    nodes.reserve(rows.size());
    for (const Row &r : rows) {
        QTreeWidgetItem *parent = r.parent < 0 ? rootNode : nodes[size_t(r.parent)];
        auto *node = new QTreeWidgetItem(parent);
        TTreeUtils::attachData(node, r.index, r.caption);
        node->setIcon(0, icon);
        nodes.push_back(node);
    }

    view->clear();
    view->addTopLevelItem(rootNode);
    if (complete)
        view->expandAll();
    view->setProperty(kBuilt, token);
}
