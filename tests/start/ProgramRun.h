#pragma once

#include "start/Tlogin.h"
#include "start/Tpassedit.h"
#include "app/Program.h"
#include "printing/Tmaindy.h"

#include <QByteArray>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QByteArray kPlainHeader("SQLite format 3\0", 16);

QByteArray fileHead(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
}

// One run of the program: the six windows, the login window shown.
struct Run {
    Run() { Program::createWindows(); login->show(); }
    ~Run() { Program::destroyWindows(); }
    bool logIn(const QString &typed)
    {
        login->Edit1->setText(typed);
        login->Button3->click();
        return maindy->isVisible() && !login->isVisible();
    }
    // The password window's change, as the user makes it.
    void change(const QString &oldTyped, const QString &newTyped, const QString &confirmTyped)
    {
        passedit->show();
        passedit->Edit1->setText(oldTyped);
        passedit->Edit2->setText(newTyped);
        passedit->Edit3->setText(confirmTyped);
        passedit->Button2->click();
    }
};

} // namespace
