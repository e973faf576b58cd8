#include "app/Program.h"

#include "addressbook/Tkehuweihu.h"
#include "core/Tlogin.h"
#include "core/TreeFillThrd.h"
#include "core/Tpassedit.h"
#include "core/Tshuju.h"
#include "designer/Tsheji.h"
#include "platform/ui/GuardedApplication.h"
#include "printing/Tmaindy.h"
#include "resources/Resources.h"

#include <QFont>
#include <QThread>

namespace Program {

void createWindows()
{
    initResources();
    login = new Tlogin;
    kehuweihu = new Tkehuweihu;
    passedit = new Tpassedit;
    sheji = new Tsheji;
    shuju = new Tshuju;
    maindy = new Tmaindy;
    login->MainPrintWindow = maindy;
}

void destroyWindows()
{
    // A tree fill still reading works on the login window's connection:
    // let it finish before the connection goes.
    while (TTreeFill::running() > 0)
        QThread::msleep(1);
    delete maindy;
    maindy = nullptr;
    delete shuju;
    shuju = nullptr;
    delete sheji;
    sheji = nullptr;
    delete passedit;
    passedit = nullptr;
    delete kehuweihu;
    kehuweihu = nullptr;
    delete login;
    login = nullptr;
}

int run(int argc, char **argv)
{
    GuardedApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Zelqon快递打印"));
    QApplication::setQuitOnLastWindowClosed(false);
    QFont font = QApplication::font();
    font.setFamilies({font.family(), QStringLiteral("WenQuanYi Micro Hei")});
    QApplication::setFont(font);
    createWindows();
    login->show();
    const int rc = app.exec();
    destroyWindows();
    return rc;
}

} // namespace Program
