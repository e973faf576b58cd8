/*
 * Builds the designer window around a scene holding the report's first page: a white sheet, a
 * dotted margin box and one TRMDesignItem per object, which edits that object directly. Selection
 * and change signals from the scene refresh a status line with the kind and bounds of the single
 * selected object. When the report's pages are about to be cleared, the scene is emptied and the
 * window closes. Preview shows the report with its objects as they stand after editing.
 */
#include "platform/report/TRMDesignerForm.h"

#include "platform/report/TRMBandMasterData.h"
#include "platform/report/TRMDesignItem.h"
#include "platform/report/TRMMemoView.h"
#include "platform/report/TRMPictureView.h"
#include "platform/report/TRMPreparedReport.h"
#include "platform/report/TRMReport.h"
#include "platform/report/TRMReportPage.h"
#include "platform/ui/Guard.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

TRMDesignerForm::TRMDesignerForm(TRMReport *report, QWidget *parent)
    : QMainWindow(parent), m_report(report)
{
    setWindowTitle(QStringLiteral("报表设计"));
    resize(1000, 700);
    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setBackgroundBrush(Qt::gray);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCentralWidget(m_view);

    QToolBar *bar = addToolBar(QStringLiteral("设计"));
    bar->setMovable(false);
    Guard::connect(bar->addAction(QStringLiteral("预览")), &QAction::triggered, this,
                   &TRMDesignerForm::previewClick);
    Guard::connect(bar->addAction(QStringLiteral("关闭")), &QAction::triggered, this,
                   &TRMDesignerForm::closeClick);
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status, 1);

    // A report without pages leaves the scene empty; only the status line works.
    if (report->Pages.Count() > 0) {
        const TRMReportPage *page = report->Pages.Pages(0);
        // Paper sizes are kept in tenths of a millimetre and are turned into screen pixels here.
        const QRectF paper(0, 0, TRMPreparedReport::tenthsToPixels(page->PaperWidth()),
                           TRMPreparedReport::tenthsToPixels(page->PaperHeight()));
        auto *sheet = m_scene->addRect(paper, QPen(Qt::black), Qt::white);
        // The negative z values keep the sheet, and at -99 the margin box over it, below every
        // object item.
        sheet->setZValue(-100);
        auto *margins = m_scene->addRect(paper.marginsRemoved(page->PageMargins),
                                         QPen(Qt::lightGray, 0, Qt::DotLine));
        margins->setZValue(-99);
        // A 20-pixel border around the paper keeps objects and grips at its edge within reach.
        m_scene->setSceneRect(paper.adjusted(-20, -20, 20, 20));
        // Bands under pictures under text boxes, each kind in its order.
        for (int i = 0; i < page->Count(); ++i) {
            TRMView *v = page->Objects(i);
            auto *item = new TRMDesignItem(v);
            // With equal z, items stack in the order they are added, so each kind keeps the page's
            // object order.
            item->setZValue(dynamic_cast<TRMBandMasterData *>(v) ? -10
                            : dynamic_cast<TRMPictureView *>(v) ? -5 : 0);
            m_scene->addItem(item);
        }
    }
    Guard::connect(m_scene, &QGraphicsScene::selectionChanged, this,
                   &TRMDesignerForm::selectionChange);
    // changed also fires after moves and resizes, so the status numbers follow a drag, which
    // selectionChanged alone would not.
    Guard::connect(m_scene, &QGraphicsScene::changed, this, &TRMDesignerForm::selectionChange);
    // aboutToClear arrives before any page is deleted, while the items still point at live
    // objects.
    Guard::connect(&report->Pages, &TRMPages::aboutToClear, this, &TRMDesignerForm::pagesCleared);
    // Fills the status line before any signal has arrived.
    selectionChange();
}

QList<TRMDesignItem *> TRMDesignerForm::designItems() const
{
    QList<TRMDesignItem *> out;
    // The items come bottom to top; the sheet and margin rectangles are left out because they are
    // not design items.
    const QList<QGraphicsItem *> all = m_scene->items(Qt::AscendingOrder);
    for (QGraphicsItem *i : all)
        if (auto *d = dynamic_cast<TRMDesignItem *>(i))
            out << d;
    return out;
}

QString TRMDesignerForm::statusText() const
{
    return m_status->text();
}

void TRMDesignerForm::selectionChange()
{
    const QList<QGraphicsItem *> sel = m_scene->selectedItems();
    // Details appear only for exactly one selected design item; otherwise the status shows a
    // count, or that nothing is selected.
    auto *item = sel.size() == 1 ? dynamic_cast<TRMDesignItem *>(sel.first()) : nullptr;
    if (!item) {
        m_status->setText(sel.isEmpty() ? QStringLiteral("未选择对象")
                                        : QStringLiteral("已选择 %1 个对象").arg(sel.size()));
        return;
    }
    const TRMView *v = item->view();
    QString kind = QStringLiteral("对象");
    if (dynamic_cast<const TRMBandMasterData *>(v))
        kind = QStringLiteral("主项数据");
    else if (dynamic_cast<const TRMPictureView *>(v))
        kind = QStringLiteral("图片");
    else if (auto *m = dynamic_cast<const TRMMemoView *>(v))
        kind = QStringLiteral("文本 ") + m->DataField();
    // The numbers are read back from the object, which store keeps up to date after every move and
    // resize.
    m_status->setText(QStringLiteral("%1  左 %2  上 %3  宽 %4  高 %5")
                          .arg(kind)
                          .arg(v->spLeft())
                          .arg(v->spTop())
                          .arg(v->spWidth())
                          .arg(v->spHeight()));
}

void TRMDesignerForm::pagesCleared()
{
    // The objects are about to go: nothing may point at them any more.
    m_scene->clear();
    close();
}

void TRMDesignerForm::previewClick()
{
    // The preview reads the report's objects, so it includes every edit made in the designer.
    m_report->ShowReport();
}

void TRMDesignerForm::closeClick()
{
    close();
}
