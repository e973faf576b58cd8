#include "platform/ui/TTreeView.h"

#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QStyledItemDelegate>

// Hands the text of a finished in-place edit to the view instead of writing
// it into the model itself, so that code that sets a node's text never
// looks like an edit.
class TTreeViewDelegate : public QStyledItemDelegate
{
public:
    explicit TTreeViewDelegate(TTreeView *view) : QStyledItemDelegate(view), m_view(view) {}

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        QTreeWidgetItem *node = m_view->itemFromIndex(index);
        if (!line || !node)
            return;
        m_view->editFinished(node, line->text());
    }

private:
    TTreeView *m_view;
};

TTreeView::TTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(new TTreeViewDelegate(this));
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(false);
    // The popup opens on the right press below, nowhere else.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

QTreeWidgetItem *TTreeView::GetNodeAt(int X, int Y) const
{
    return itemAt(X, Y);
}

QTreeWidgetItem *TTreeView::Selected() const
{
    const QList<QTreeWidgetItem *> sel = selectedItems();
    return sel.isEmpty() ? nullptr : sel.first();
}

void TTreeView::EditSelected()
{
    if (QTreeWidgetItem *node = Selected())
        editItem(node, 0);
}

bool TTreeView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Every node is editable, also those that a fill built.
    if (QTreeWidgetItem *node = itemFromIndex(index); node && !(node->flags() & Qt::ItemIsEditable))
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    return QTreeWidget::edit(index, trigger, event);
}

void TTreeView::editFinished(QTreeWidgetItem *node, const QString &text)
{
    if (text == node->text(0))
        return;
    QString S = text;
    if (OnEdited)
        OnEdited(node, S);
    node->setText(0, S);
}

void TTreeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (PopupMenu)
            PopupMenu->popup(event->globalPosition().toPoint());
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

QObject *TTreeView::dragSource(const QDropEvent *event) const
{
    if (QObject *source = event->source())
        return source;
    return m_dragging ? const_cast<TTreeView *>(this) : nullptr;
}

void TTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    dragMoveEvent(event);
}

void TTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    bool accept = false;
    const QPoint p = event->position().toPoint();
    if (OnDragOver)
        OnDragOver(dragSource(event), p.x(), p.y(), accept);
    if (accept) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TTreeView::dropEvent(QDropEvent *event)
{
    const QPoint p = event->position().toPoint();
    QObject *source = dragSource(event);
    // Nothing is moved here: the drop only reports where it happened, once
    // the drag has ended, so that the handler may ask its questions.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    QPointer<QObject> from(source);
    QTimer::singleShot(0, this, [this, from, p] {
        if (OnDragDrop)
            OnDragDrop(from.data(), p.x(), p.y());
    });
}

void TTreeView::startDrag(Qt::DropActions)
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(indexes));
    m_dragging = true;
    drag->exec(Qt::MoveAction);
    m_dragging = false;
}
