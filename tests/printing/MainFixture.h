#pragma once

#include "start/Tlogin.h"
#include "views/TreeFillThrd.h"
#include "views/TreeUtils.h"
#include "start/Tshuju.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "app/Program.h"
#include "printing/Tmaindy.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"
#include "support/TestDatabase.h"
#include "support/TreeClick.h"

#include "platform/data/TFDGridModel.h"
#include "platform/ui/TDBGridLink.h"
#include "platform/ui/TImage.h"

#include <QBuffer>
#include <QLineEdit>
#include <QPushButton>
#include <QDesktopServices>
#include <QImage>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

// Catches what the program hands to the desktop, so that nothing is opened.
class ShellCatcher : public QObject
{
    Q_OBJECT
public:
    ShellCatcher()
    {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~ShellCatcher() override
    {
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// One run of the program in a fresh directory: the windows made, the
// database made at the first start, logged in, the main window shown and
// its template tree filled. The settings file lies in the same directory.
struct MainRun {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    ShellCatcher shell;

    // In a fresh directory, or in 'workDir' when given (a later start).
    explicit MainRun(bool logIn = true, const QString &workDir = QString())
    {
        if (!workDir.isEmpty())
            QDir::setCurrent(workDir);
        Tshuju::setIniFileName(QDir::current().filePath(QStringLiteral("zelqon.ini")));
        Program::createWindows();
        login->show();
        if (logIn)
            this->logIn();
    }
    ~MainRun()
    {
        Program::destroyWindows();
        Tshuju::setIniFileName(QString());
    }

    void logIn(const QString &password = QStringLiteral("840729"))
    {
        login->Edit1->setText(password);
        login->Button3Click();
        waitFilled();
    }

    TFDConnection &conn() { return *login->FDConnection1; }
    void exec(const QString &sql, const QVariantList &values = {}) { conn().ExecSQL(sql, values); }
    QVariant scalar(const QString &sql) { return TestDatabase::scalar(conn(), sql); }

    static bool waitFilled()
    {
        QElapsedTimer t;
        t.start();
        while ((TTreeFill::running() > 0 || TTreeFill::isFilling(maindy->TreeView1)) && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        return TTreeFill::running() == 0;
    }

    // A JPEG picture of w by h pixels.
    static QByteArray jpeg(int w, int h, QColor color = Qt::white)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return bytes;
    }

    // A template node below the root.
    int addTemplate(const QString &caption)
    {
        exec(QStringLiteral("insert into kuaidname (PID,CAPTION) values(0, :1)"), {caption});
        return scalar(QStringLiteral("select max(Id) from kuaidname")).toInt();
    }

    void addPicture(int kid, int widthMm, int heightMm, const QByteArray &pic)
    {
        exec(QStringLiteral("insert into kuaidpic (KID,pWidth,PHeight,pic) values(:1,:2,:3,:4)"),
             {kid, widthMm, heightMm, pic});
    }

    // Places catalogue elements on template kid in the given order, each at
    // its own place, and makes the print list with one column per element,
    // as the designer does. A kind of -1 takes the catalogue's kind.
    void placeElements(int kid, const QList<int> &mocanIds, bool makeList = true, int kind = -1)
    {
        QStringList columns;
        int i = 0;
        for (int m : mocanIds) {
            const QString caption = scalar(QStringLiteral("select biaoti from mocan where Id=%1").arg(m)).toString();
            const int leixin = kind >= 0 ? kind : scalar(QStringLiteral("select leixin from mocan where Id=%1").arg(m)).toInt();
            exec(QStringLiteral("insert into kuaidican (mocanid,KID,moren,biaoti,top,left,heigh,widt,leixin) "
                                "values(:1,:2,1,:3,:4,:5,22,120,:6)"),
                 {m, kid, caption, 10 + 30 * i, 20 + 5 * i, leixin});
            columns << caption;
            ++i;
        }
        if (makeList) {
            QString create = QStringLiteral("create table a%1 (Id integer PRIMARY KEY AUTOINCREMENT").arg(kid);
            for (const QString &c : columns)
                create += QStringLiteral(", [%1] varchar(100)").arg(c);
            exec(create + QStringLiteral(")"));
        }
    }

    // A catalogue element of the user's, kind 2 for a tick box.
    int addElement(const QString &caption, int leixin)
    {
        exec(QStringLiteral("insert into mocan (biaoti,zhuangtai,leixin,moren) values(:1,1,:2,0)"), {caption, leixin});
        return scalar(QStringLiteral("select max(Id) from mocan")).toInt();
    }

    // Refills the main window's tree as a show does.
    void refillTree()
    {
        maindy->TreeUtil->FillTree();
        waitFilled();
    }

    // Clicks the node of template kid as the user does (-1: the selected
    // node Ctrl-clicked, so none is selected), on the tab of the tree.
    static bool select(int kid)
    {
        maindy->setActiveTab(maindy->TabSheet1);
        if (kid == -1)
            return clickTreeNode(maindy->TreeView1, nullptr);
        for (QTreeWidgetItemIterator it(maindy->TreeView1); *it; ++it) {
            if (TTreeUtils::nodeData(*it) && TTreeUtils::nodeData(*it)->Index == kid)
                return clickTreeNode(maindy->TreeView1, *it);
        }
        return false;
    }

    // Changes the tab as the user does.
    static void clickTab(QWidget *tab)
    {
        QTabBar *bar = maindy->PageControl1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(maindy->PageControl1->indexOf(tab)).center());
    }
};
