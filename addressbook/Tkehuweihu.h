#pragma once

#include <QWidget>

// The address book: recipient and sender contacts with their addresses.
class Tkehuweihu : public QWidget
{
    Q_OBJECT
public:
    explicit Tkehuweihu(QWidget *parent = nullptr);
};

extern Tkehuweihu *kehuweihu;
