#pragma once

#include <QCheckBox>

// A check box that keeps a hint text, never shown.
class TCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TCheckBox(const QString &text, QWidget *parent = nullptr) : QCheckBox(text, parent) {}
    QString Hint;
};
