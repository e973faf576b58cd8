#pragma once

#include <QAbstractItemView>
#include <QTest>
#include <QTreeWidget>

// Clicks a node of a tree view with the mouse, as the user does: the press
// and release land on the node's rectangle in the view's viewport, so the
// view moves its current item and its selection the way a real click does.
// A null node clears the selection (a click beside every node keeps it, so
// the user's way is a Ctrl-click on the selected node). The view's window
// must be shown; the node is scrolled into view and its parents expanded.
inline bool clickTreeNode(QTreeWidget *view, QTreeWidgetItem *node)
{
    if (!node) {
        for (QTreeWidgetItem *selected : view->selectedItems())
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              view->visualItemRect(selected).center());
        return view->selectedItems().isEmpty();
    }
    for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    view->scrollToItem(node);
    const QRect r = view->visualItemRect(node);
    if (r.isEmpty())
        return false;
    // A point on the node's text, clear of the expand arrow at its left.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(r.left() + qMin(r.width() / 2, 40), r.center().y()));
    return view->selectedItems() == QList<QTreeWidgetItem *>{node};
}
