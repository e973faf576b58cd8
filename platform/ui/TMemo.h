#pragma once

#include <QPlainTextEdit>

class QMenu;

// An editable multi-line box whose mouse events reach its owner's handlers:
// presses, moves and releases over the box or its text area are reported
// in the box's own coordinates (a press keeps the pointer until the
// release), and the pointer leaving the box is reported. The box still
// edits its text as usual, but a drag over it selects no text: its owner
// moves or sizes the box with the drag. PopupMenu opens on the right button's release,
// after the release has been reported; the platform's own text menu never
// opens. Hint is kept and never shown. The text area covers the whole box
// and paints all of it (background, a plain one-pixel frame, the text), so
// the box is opaque: a move copies its pixels to the new place and repaints
// only what it uncovered, instead of painting the box and its text again.
class TMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TMemo(QWidget *parent = nullptr);

    QString Hint;
    QMenu *PopupMenu = nullptr;

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
    void MouseMove(Qt::KeyboardModifiers shift, int X, int Y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
    void MouseLeave();

protected:
    bool event(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    // Reports a mouse event at a point of the box; true when it was one.
    bool report(QEvent *e, const QPoint &inBox);
};
