#pragma once

#include <QMainWindow>

// The main printing window.
class Tmaindy : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tmaindy(QWidget *parent = nullptr);
};

extern Tmaindy *maindy;
