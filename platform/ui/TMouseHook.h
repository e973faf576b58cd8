#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>

class QMenu;
class QWidget;

// Gives a control the mouse behaviour of the designer's run-time controls:
// presses of any button on the control itself (not those a child control
// passed on) are reported before the control handles them, and
// PopupMenu opens on the right button's release, after the control has
// handled it; the platform's own context menu never opens. The hook lives
// as long as the control.
class TMouseHook : public QObject
{
    Q_OBJECT
public:
    static TMouseHook *on(QWidget *control);

    QMenu *PopupMenu = nullptr;
    // Runs just before PopupMenu opens.
    std::function<void()> OnPopup;

    // Opens a menu at a point once the events now being handled are done.
    static void popupLater(QMenu *menu, const QPoint &globalPos, QObject *context,
                           std::function<void()> before = {});

signals:
    void MouseDown(QWidget *control, Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TMouseHook(QWidget *control);
    QWidget *m_control;
};
