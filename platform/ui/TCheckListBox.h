#pragma once

#include <QListWidget>

// A check list box: every line of the list carries a check box, unticked
// until the user ticks it. The box is drawn for every line without a value
// stored in it, so tens of thousands of names fill the list in one
// insertion (addItems) with nothing more to set line by line; a line keeps
// a value of its own once the user has ticked or unticked it.
class TCheckListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget *parent = nullptr);
};
