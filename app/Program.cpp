#include "app/Program.h"

#include "addressbook/Tkehuweihu.h"
#include "start/Tlogin.h"
#include "views/TreeFillThrd.h"
#include "start/Tpassedit.h"
#include "start/Tshuju.h"
#include "designer/Tsheji.h"
#include "platform/data/FolderLock.h"
#include "platform/ui/ChineseUi.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "printing/Tmaindy.h"
#include "resources/Resources.h"

#include <QDir>
#include <QThread>

#include <malloc.h>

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

bool claimFolder(FolderLock &lock)
{
    if (lock.acquire(QDir::currentPath(), QStringLiteral("Zelqon.db")))
        return true;
    ShowMessage(lock.databaseInUse() ? QStringLiteral("数据库文件 Zelqon.db 正在被另一个运行中的程序使用")
                                     : QStringLiteral("程序已经在这个文件夹中运行"));
    return false;
}

void keepHeap()
{
    // 256 MB of free memory at the top of the heap stays with the program;
    // blocks up to 32 MB come from the heap rather than from maps of their
    // own, which would be handed back (and faulted in again) on each free.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}

int run(int argc, char **argv)
{
    keepHeap();
    GuardedApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Zelqon快递打印"));
    QApplication::setQuitOnLastWindowClosed(false);
    ChineseUi::install();
    // Two programs on one database would each go on writing into a file
    // the other's backup, restore or password change replaces: the second
    // start ends here. The lock lasts until the program ends.
    FolderLock folder;
    if (!claimFolder(folder))
        return 1;
    createWindows();
    login->show();
    const int rc = app.exec();
    destroyWindows();
    return rc;
}

} // namespace Program
