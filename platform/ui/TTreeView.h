#pragma once

#include <QTreeWidget>
#include <functional>

class QMenu;

// A tree view that behaves as the designer's template tree expects:
// - Dragging a node moves nothing by itself: OnDragOver decides whether a
//   drag is accepted, OnDragDrop gets the drop point (GetNodeAt gives the
//   node there, or none).
// - A right press opens PopupMenu without changing the selection.
// - Every node's text can be edited in place (a click on the selected node,
//   F2, or EditSelected); OnEdited runs only when such an edit ends with a
//   new text, and the node then shows that text whatever the handler did.
// - Selection changes are reported by itemSelectionChanged, for changes made
//   by code as well as by the user.
class TTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TTreeView(QWidget *parent = nullptr);

    QMenu *PopupMenu = nullptr;

    std::function<void(QObject *Source, int X, int Y, bool &Accept)> OnDragOver;
    std::function<void(QObject *Source, int X, int Y)> OnDragDrop;
    std::function<void(QTreeWidgetItem *Node, QString &S)> OnEdited;

    // The node at a point of the viewport, or none.
    QTreeWidgetItem *GetNodeAt(int X, int Y) const;
    QTreeWidgetItem *Selected() const;
    // Starts in-place editing of the selected node.
    void EditSelected();

    // Moves dragged from this view's own nodes report this view as their
    // source even where the platform gives none.
    QObject *dragSource(const QDropEvent *event) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    friend class TTreeViewDelegate;
    void editFinished(QTreeWidgetItem *node, const QString &text);
    bool m_dragging = false;
};
