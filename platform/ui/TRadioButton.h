#pragma once

#include <QList>
#include <QRadioButton>

// An option that a click selects and never clears. Options joined into a
// group hold at most one selected, and none at all is allowed (code clears
// them; a new group starts with none).
class TRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    explicit TRadioButton(const QString &text, QWidget *parent = nullptr);

    static void group(const QList<TRadioButton *> &options);

protected:
    void nextCheckState() override;
};
