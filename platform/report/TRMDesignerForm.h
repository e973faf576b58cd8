#pragma once

#include <QMainWindow>

class QGraphicsScene;
class QGraphicsView;
class QLabel;
class TRMDesignItem;
class TRMReport;

// The designer window: the report's first page with every object at its
// bounds, to select, move and resize, and a preview command. The changes
// live in the report object until it is built anew.
class TRMDesignerForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TRMDesignerForm(TRMReport *report, QWidget *parent = nullptr);

    QGraphicsScene *scene() const { return m_scene; }
    QGraphicsView *graphicsView() const { return m_view; }
    QList<TRMDesignItem *> designItems() const;
    QString statusText() const;

    void previewClick();
    void closeClick();

private:
    void selectionChange();
    void pagesCleared();

    TRMReport *m_report;
    QGraphicsScene *m_scene;
    QGraphicsView *m_view;
    QLabel *m_status;
};
