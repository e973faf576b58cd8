#pragma once

#include <QApplication>

// The application object: an exception that escapes any event handler is
// shown and stops there, never crossing the event loop.
class GuardedApplication : public QApplication
{
    Q_OBJECT
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
