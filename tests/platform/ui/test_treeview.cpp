/*
 * Tests TTreeView's hooks on a small shown tree built by View and compared through shape. Drag
 * events sent to the viewport go through OnDragOver, whose Accept decides whether a move is
 * accepted. Drops reach OnDragDrop with coordinates that GetNodeAt turns into a node, while the
 * tree's shape and current item stay the same. A right press shows PopupMenu without touching the
 * selection, and OnEdited is called only when the user commits changed text in the editor.
 */
#include "platform/ui/TTreeView.h"

#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

// The tree view as the template tree needs it: drops that move nothing by
// themselves, a popup that leaves the selection alone, and an edit signal
// for the user's edits only.
class TestTreeView : public QObject
{
    Q_OBJECT

    struct View {
        TTreeView tree;
        QTreeWidgetItem *root, *a, *b, *a1;
        View()
        {
            // Root holds a and b, and a holds a1; expandAll makes every row visible so at() can
            // find it.
            root = new QTreeWidgetItem(QStringList{QStringLiteral("快递")});
            a = new QTreeWidgetItem(root, QStringList{QStringLiteral("顺丰")});
            a1 = new QTreeWidgetItem(a, QStringList{QStringLiteral("顺丰慢递")});
            b = new QTreeWidgetItem(root, QStringList{QStringLiteral("申通")});
            tree.addTopLevelItem(root);
            tree.expandAll();
            tree.resize(300, 300);
            tree.show();
        }
        // Centre of the node's row in viewport coordinates, where the drag and mouse events are
        // sent.
        QPoint at(QTreeWidgetItem *item) { return tree.visualItemRect(item).center(); }
    };

    // Writes a subtree as text[child,child], recursively, so any move of a node changes the string
    // compared before and after the drops.
    static QString shape(QTreeWidgetItem *n)
    {
        QString s = n->text(0);
        if (n->childCount()) {
            QStringList kids;
            for (int i = 0; i < n->childCount(); ++i)
                kids << shape(n->child(i));
            s += QLatin1Char('[') + kids.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return s;
    }

private slots:
    void dropReportsTheNodeAndMovesNothing()
    {
        View v;
        QVERIFY(QTest::qWaitForWindowExposed(&v.tree));
        // a1 stays current so the mime data carries a real node, and the test can then show the
        // drop did not move it.
        v.tree.setCurrentItem(v.a1);
        QObject *overSource = nullptr;
        bool acceptIt = true;
        // Accept follows acceptIt, so the test can turn the answer off between two moves.
        v.tree.OnDragOver = [&](QObject *src, int, int, bool &Accept) {
            overSource = src;
            Accept = acceptIt;
        };
        QList<QTreeWidgetItem *> dropped;
        v.tree.OnDragDrop = [&](QObject *, int X, int Y) { dropped << v.tree.GetNodeAt(X, Y); };

        const QString before = shape(v.root);
        // The events only borrow the mime data; the unique_ptr frees it when the test ends.
        std::unique_ptr<QMimeData> mime(v.tree.model()->mimeData(v.tree.selectionModel()->selectedIndexes()));
        const QPoint p = v.at(v.b);
        QDragEnterEvent enter(p, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v.tree.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent over(p, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v.tree.viewport(), &over);
        QVERIFY(over.isAccepted());
        acceptIt = false;
        QDragMoveEvent refused(p, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v.tree.viewport(), &refused);
        QVERIFY(!refused.isAccepted());

        // This drop comes after a refused move and still reaches OnDragDrop; its action stays
        // IgnoreAction, so the view itself moves nothing.
        QDropEvent drop(QPointF(p), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v.tree.viewport(), &drop);
        QCOMPARE(drop.dropAction(), Qt::IgnoreAction);
        QTRY_COMPARE(dropped.size(), 1);
        QCOMPARE(dropped.first(), v.b);
        // A drop below the last node finds none.
        acceptIt = true;
        QDragEnterEvent again(QPoint(150, 290), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v.tree.viewport(), &again);
        QDropEvent empty(QPointF(150, 290), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(v.tree.viewport(), &empty);
        QTRY_COMPARE(dropped.size(), 2);
        QCOMPARE(dropped.last(), nullptr);
        QCOMPARE(shape(v.root), before);
        QCOMPARE(v.tree.currentItem(), v.a1);
    }

    void rightPressOpensPopupKeepingSelection()
    {
        View v;
        QVERIFY(QTest::qWaitForWindowExposed(&v.tree));
        QMenu menu;
        menu.addAction(QStringLiteral("添加分类"));
        v.tree.PopupMenu = &menu;
        v.tree.setCurrentItem(v.a);
        // Counting starts here, after a was made current.
        QSignalSpy changed(&v.tree, &QTreeWidget::itemSelectionChanged);
        QTest::mousePress(v.tree.viewport(), Qt::RightButton, Qt::NoModifier, v.at(v.b));
        QTRY_VERIFY(menu.isVisible());
        QCOMPARE(v.tree.selectedItems(), QList<QTreeWidgetItem *>{v.a});
        QCOMPARE(changed.count(), 0);
        menu.hide();
        // Releasing after the menu is hidden still leaves a selected.
        QTest::mouseRelease(v.tree.viewport(), Qt::RightButton, Qt::NoModifier, v.at(v.b));
        QCOMPARE(v.tree.selectedItems(), QList<QTreeWidgetItem *>{v.a});
        // A left press selects, and code's selections are reported too.
        QTest::mouseClick(v.tree.viewport(), Qt::LeftButton, Qt::NoModifier, v.at(v.b));
        QCOMPARE(v.tree.selectedItems(), QList<QTreeWidgetItem *>{v.b});
        v.tree.setCurrentItem(v.a1);
        // Two changes: the left click on b and the later setCurrentItem(a1).
        QCOMPARE(changed.count(), 2);
    }

    void editedOnlyForUsersEdits()
    {
        View v;
        QVERIFY(QTest::qWaitForWindowExposed(&v.tree));
        QStringList edits;
        // OnEdited gets the node, still holding its old text, and the new text by reference; each
        // call is logged as old→new.
        v.tree.OnEdited = [&](QTreeWidgetItem *node, QString &S) {
            edits << node->text(0) + QStringLiteral("→") + S;
        };
        v.b->setText(0, QStringLiteral("申通快递"));   // by code: no edit
        QVERIFY(edits.isEmpty());

        v.tree.setCurrentItem(v.b);
        v.tree.EditSelected();
        auto *editor = v.tree.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // A space and quotes pass through unchanged into the node's text.
        editor->setText(QStringLiteral("韵达 \"快\""));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(edits, QStringList{QStringLiteral("申通快递→韵达 \"快\"")});
        QCOMPARE(v.b->text(0), QStringLiteral("韵达 \"快\""));

        // The same text again is no edit; F2 on a node built by code edits.
        v.tree.setCurrentItem(v.a1);
        QTest::keyClick(v.tree.viewport(), Qt::Key_F2);
        editor = v.tree.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // Return with the text unchanged closes the editor without an OnEdited call, so the log
        // keeps its single entry.
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!v.tree.viewport()->findChild<QLineEdit *>());
        QCOMPARE(edits.size(), 1);
    }
};

QTEST_MAIN(TestTreeView)
#include "test_treeview.moc"
