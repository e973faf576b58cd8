#include "core/Tlogin.h"
#include "printing/Program.h"
#include "printing/Tmaindy.h"
#include "support/ScriptedDialogs.h"
#include "support/TempWorkDir.h"

#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {

// One run of the program: the six windows, the login window shown.
struct Run {
    Run() { Program::createWindows(); login->show(); }
    ~Run() { Program::destroyWindows(); }
};

} // namespace

// The main window: its frame, show, menus, template view and list.
class TestMaindy : public QObject
{
    Q_OBJECT

private slots:
    void tabChangeNeedsATemplate()
    {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        Run run;
        dialogs.clear();
        maindy->show();
        dialogs.clear();
        // The user's change of tab is guarded, whichever tab.
        for (int tab = 1; tab < maindy->PageControl1->count(); ++tab) {
            QTest::mouseClick(maindy->PageControl1->tabBar(), Qt::LeftButton, {},
                              maindy->PageControl1->tabBar()->tabRect(tab).center());
            QCOMPARE(maindy->PageControl1->currentWidget(), maindy->TabSheet1);
        }
        QCOMPARE(dialogs.messages(), QStringList(5, QStringLiteral("请先选择打印模板")));
        // A tab made active by code runs no handler.
        dialogs.clear();
        maindy->setActiveTab(maindy->ts1);
        QCOMPARE(maindy->PageControl1->currentWidget(), maindy->ts1);
        QVERIFY(dialogs.shown.isEmpty());
    }

    void closingTheMainWindowEndsTheProgram()
    {
        TempWorkDir dir;
        ScriptedDialogs dialogs;
        Run run;
        maindy->show();
        QTimer::singleShot(0, maindy, &QWidget::close);
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!login->isVisible());
    }
};

QTEST_MAIN(TestMaindy)
#include "test_maindy.moc"
