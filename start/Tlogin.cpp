#include "start/Tlogin.h"

#include "core/Schema.h"
#include "platform/data/EFileError.h"
#include "platform/data/Rtl.h"
#include "platform/data/SafeFile.h"
#include "platform/data/TFDCommand.h"
#include "platform/data/TFDConnection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBrowser>

Tlogin *login = nullptr;

// The name and the contact fit the main window's status-bar panels of 70 and
// 100 pixels in the interface font.
namespace Maker {
QString name() { return QStringLiteral("Zelqon软件"); }
QString contact() { return QStringLiteral("客服：zelqon"); }
QString web() { return QStringLiteral("zelqon.example"); }
QString version() { return QStringLiteral("版本：V1.3"); }
QString newsPage() { return QStringLiteral("qrc:/branding/news.html"); }
}

static const char *const kDatabase = "Zelqon.db";

Tlogin::Tlogin(QWidget *parent)
    : QWidget(parent),
      Label1(new QLabel(QStringLiteral("密码："), this)),
      Edit1(new QLineEdit(this)),
      Button3(new QPushButton(QStringLiteral("登     录"), this)),
      FDConnection1(new TFDConnection(this)),
      FDCommand1(new TFDCommand(this)),
      Label2(new QLabel(this)),
      StatusBar1(new QStatusBar(this)),
      WebBrowser1(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("login"));
    setWindowTitle(QStringLiteral("登录界面"));
    FDConnection1->Params.Add(QStringLiteral("DriverID=SQLite"));
    FDCommand1->setConnection(FDConnection1);

    Edit1->setEchoMode(QLineEdit::Password);
    Button3->setAutoDefault(false);
    Button3->setDefault(false);

    QFont title(QStringLiteral("华文中宋"));
    title.setFamilies({QStringLiteral("华文中宋"), QStringLiteral("WenQuanYi Micro Hei")});
    title.setPointSize(16);
    title.setBold(true);
    Label2->setFont(title);
    Label2->setStyleSheet(QStringLiteral("color: #008080;"));
    Label2->setAlignment(Qt::AlignCenter);

    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(StatusBar1);
        StatusBar1->addWidget(panel, i == 2 ? 2 : 1);
        Panels << panel;
    }
    StatusBar1->setSizeGripEnabled(false);

    WebBrowser1->setFixedSize(70, 70);
    WebBrowser1->setFrameShape(QFrame::NoFrame);
    WebBrowser1->setOpenLinks(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label2, 0, 0, 1, 3);
    grid->addWidget(WebBrowser1, 1, 0, 2, 1);
    grid->addWidget(Label1, 1, 1, Qt::AlignRight);
    grid->addWidget(Edit1, 1, 2);
    grid->addWidget(Button3, 2, 2);
    grid->addWidget(StatusBar1, 3, 0, 1, 3);
    resize(460, 200);

    Guard::connect(Button3, &QPushButton::clicked, this, &Tlogin::Button3Click);
    Guard::connect(WebBrowser1, &QTextBrowser::sourceChanged, this, &Tlogin::WebBrowser1DocumentComplete);
}

void Tlogin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        Guard::run([this] { FormShow(); });
}

void Tlogin::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The login window is the application's main window: closing it ends
    // the program.
    QCoreApplication::quit();
}

void Tlogin::FormShow()
{
    Label2->setText(QStringLiteral("Zelqon快递单软件扩展版"));
    Panels[0]->setText(Maker::name());
    Panels[1]->setText(Maker::contact());
    Panels[2]->setText(Maker::web());
    Panels[4]->setText(Maker::version());
    WebBrowser1->setSource(QUrl(Maker::newsPage()));

    const QString db = QString::fromLatin1(kDatabase);
    const QString copy = QStringLiteral("Zelqon.tmp");
    // What an interrupted creation, password change, start copy, backup or
    // restore left beside its file goes first.
    for (const QString &file : {db, copy, QStringLiteral("Zelqon.bak")})
        SafeFile::removeLeftovers(file);
    if (QFile::exists(db)) {
        copyAside(db, copy);
        return;
    }

    // First start. The tables and rows are made in a new file that becomes
    // "Zelqon.db" only once it is complete: a failure, or the end of the
    // program part way, leaves no "Zelqon.db", so that the next start makes
    // it again; the error reaches the default error handler.
    FDConnection1->Params.Clear();
    FDConnection1->Close();
    FDConnection1->Params.Add(QStringLiteral("DriverID=SQLite"));
    FDConnection1->Params.Add(QStringLiteral("database=Zelqon.db"));
    FDConnection1->Params.Add(QStringLiteral("password=840729"));
    const QString initial = QStringLiteral("初始密码为：840729 ");
    try {
        FDConnection1->Create([](TFDConnection &conn) { Schema::create(conn); });
    } catch (...) {
        // The file may be in place already and only the opening after it
        // failed: the next start finds it and asks for its password, which
        // the user is told now, since no later start will tell it.
        if (QFile::exists(db))
            ShowMessage(initial);
        throw;
    }
    ShowMessage(initial);
}

// The start copy, made the safe way so that a copy that fails part way
// keeps the previous one; its outcome is not looked at. It holds what the
// database holds, so it gets the database's permissions.
void Tlogin::copyAside(const QString &db, const QString &copy)
{
    try {
        SafeFile::copyOver(db, copy, db);
    } catch (const EFileError &) {
    }
}

void Tlogin::WebBrowser1DocumentComplete()
{
    WebBrowser1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    WebBrowser1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void Tlogin::Button3Click()
{
    FDConnection1->Params.Clear();
    FDConnection1->Close();
    FDConnection1->Params.Add(QStringLiteral("DriverID=SQLite"));
    FDConnection1->Params.Add(QStringLiteral("Database=Zelqon.db"));
    FDConnection1->Params.Add(QStringLiteral("Password=") + Rtl::Trim(Edit1->text()));
    try {
        FDConnection1->Open();
    } catch (const std::exception &) {
        ShowMessage(QStringLiteral("密码错误"));
        return;
    }
    if (MainPrintWindow)
        MainPrintWindow->show();
    hide();
}
