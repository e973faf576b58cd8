/*
 * Declares the password change window, with its fields, status-bar panels, and show and button
 * handlers.
 */
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

// The password change window: re-keys the database under a new password.
class Tpassedit : public QWidget
{
    Q_OBJECT
public:
    explicit Tpassedit(QWidget *parent = nullptr);

    QLabel *Label1;
    QLabel *Label2;
    QPushButton *Button2;
    QLineEdit *Edit2;
    QLabel *Label3;
    QLineEdit *Edit3;
    // Edit1 takes the old password, Edit2 the new one and Edit3 its confirmation.
    QLineEdit *Edit1;
    QStatusBar *StatusBar1;
    QList<QLabel *> Panels;

    void FormShow();
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;
};

extern Tpassedit *passedit;
