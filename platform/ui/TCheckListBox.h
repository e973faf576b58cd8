#pragma once

#include <QListView>
#include <QStringList>

class QAbstractListModel;

// A check list box: a list of texts, each line with a check box that is
// unticked until the user ticks it. The lines are the texts themselves
// (no object per line), so tens of thousands of names fill the list at
// once: setItems takes the whole list, and every line has the one height.
class TCheckListBox : public QListView
{
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget *parent = nullptr);

    int count() const;
    QString itemText(int row) const;
    QStringList items() const;
    // Replaces every line; the boxes are unticked and no line is current.
    // A shown list draws the new lines at its next paint.
    void setItems(const QStringList &texts);
    void clear() { setItems({}); }

    int currentRow() const;                 // -1 when no line is current
    void setCurrentRow(int row);            // -1: none
    QString currentText() const;            // empty when no line is current
    QRect itemRect(int row) const;          // where the line is drawn, in the viewport

    Qt::CheckState checkState(int row) const;
    void setCheckState(int row, Qt::CheckState state);

private:
    QAbstractListModel *m_lines;
};
