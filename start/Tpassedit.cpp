/*
 * Changes the database password. The window first checks that the new password and its
 * confirmation match, then reopens the login window's shared connection with the old password and
 * the new one. A failed reopen brings back the connection's earlier setting and reports a wrong
 * password. Showing the window from code fills its five status-bar panels with the maker's texts.
 */
#include "start/Tpassedit.h"

#include "start/Tlogin.h"
#include "platform/data/Rtl.h"
#include "platform/data/TFDConnection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>

Tpassedit *passedit = nullptr;

Tpassedit::Tpassedit(QWidget *parent)
    : QWidget(parent),
      Label1(new QLabel(QStringLiteral("原密码："), this)),
      Label2(new QLabel(QStringLiteral("新密码："), this)),
      Button2(new QPushButton(QStringLiteral("修改密码"), this)),
      Edit2(new QLineEdit(this)),
      Label3(new QLabel(QStringLiteral("确认密码："), this)),
      Edit3(new QLineEdit(this)),
      Edit1(new QLineEdit(this)),
      StatusBar1(new QStatusBar(this))
{
    setObjectName(QStringLiteral("passedit"));
    setWindowTitle(QStringLiteral("密码修改"));
    // All three fields hide what is typed, since each holds a password.
    for (QLineEdit *e : {Edit1, Edit2, Edit3})
        e->setEchoMode(QLineEdit::Password);
    // Five panels, as in the other windows' status bars; the third, which shows the web address,
    // gets twice the stretch of the others.
    for (int i = 0; i < 5; ++i) {
        auto *panel = new QLabel(StatusBar1);
        StatusBar1->addWidget(panel, i == 2 ? 2 : 1);
        Panels << panel;
    }
    StatusBar1->setSizeGripEnabled(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, Qt::AlignRight);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0, Qt::AlignRight);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Label3, 2, 0, Qt::AlignRight);
    grid->addWidget(Edit3, 2, 1);
    grid->addWidget(Button2, 3, 1);
    grid->addWidget(StatusBar1, 4, 0, 1, 2);
    resize(420, 200);

    Guard::connect(Button2, &QPushButton::clicked, this, &Tpassedit::Button2Click);
}

void Tpassedit::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a show made from code refills the panels; a spontaneous show sent by the window system
    // does not.
    if (!event->spontaneous())
        Guard::run([this] { FormShow(); });
}

void Tpassedit::FormShow()
{
    Panels[0]->setText(Maker::name());
    Panels[1]->setText(Maker::contact());
    Panels[2]->setText(Maker::web());
    Panels[3]->clear();
    Panels[4]->setText(Maker::version());
}

void Tpassedit::Button2Click()
{
    // Both entries are trimmed before they are compared, so "abc " and "abc" count as equal.
    const QString newPassword = Rtl::Trim(Edit2->text());
    if (newPassword != Rtl::Trim(Edit3->text())) {
        ShowMessage(QStringLiteral("确定密码不同"));
        return;
    }
    // This is the login window's connection, the same one the data module's queries were set to,
    // so closing it here closes it under them too.
    TFDConnection *conn = login->FDConnection1;
    // A change that fails leaves the connection as it found it.
    const TFDConnection::Setting before = conn->setting();
    // The params are cleared and rebuilt around Close, with the old password as Password and the
    // new one as NewPassword; Open is where the change takes effect or fails.
    conn->Params.Clear();
    conn->Close();
    conn->Params.Add(QStringLiteral("DriverID=SQLite"));
    conn->Params.Add(QStringLiteral("Database=Zelqon.db"));
    conn->Params.Add(QStringLiteral("Password=") + Rtl::Trim(Edit1->text()));
    conn->Params.Add(QStringLiteral("NewPassword=") + newPassword);
    try {
        conn->Open();
    } catch (const std::exception &) {
        try {
            conn->restore(before);
        } catch (const std::exception &) {
            // The file cannot be opened right now (another program holds
            // it): the lines are back, and the next action opens it.
        }
        // Any failure to open is reported as a wrong old password.
        ShowMessage(QStringLiteral("密码错误"));
        return;
    }
    ShowMessage(QStringLiteral("密码修改成功"));
}
