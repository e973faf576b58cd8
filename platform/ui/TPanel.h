#pragma once

#include <QFrame>

// A plain panel that keeps a hint text, never shown.
class TPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr) : QFrame(parent) {}
    QString Hint;
};
