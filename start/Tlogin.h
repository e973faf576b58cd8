#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTextBrowser;
class TFDConnection;
class TFDCommand;

// The login window: the application's main window, owner of the one
// database connection. Its show creates the database at the first start.
class Tlogin : public QWidget
{
    Q_OBJECT
public:
    explicit Tlogin(QWidget *parent = nullptr);

    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *Button3;
    TFDConnection *FDConnection1;
    TFDCommand *FDCommand1;
    QLabel *Label2;
    QStatusBar *StatusBar1;
    QList<QLabel *> Panels;       // the status bar's five panels
    QTextBrowser *WebBrowser1;

    // The printing window that a successful login shows.
    QWidget *MainPrintWindow = nullptr;

    void FormShow();
    void Button3Click();
    void WebBrowser1DocumentComplete();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    static void copyAside(const QString &db, const QString &copy);
};

extern Tlogin *login;

// The maker's texts shared by the status bars.
namespace Maker {
QString name();
QString contact();
QString web();
QString version();
QString newsPage();
}
