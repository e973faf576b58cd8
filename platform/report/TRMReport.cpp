/*
 * Holds the report's pages and runs their preparation either at once, in PrepareReport, or in
 * slices behind an open preview, in ShowReport. Preview and designer windows delete themselves on
 * close, and the QPointer members then read null. Deleting them here is therefore harmless whether
 * or not the user has closed them.
 */
#include "platform/report/TRMReport.h"

#include "platform/report/TRMDesigner.h"
#include "platform/report/TRMDesignerForm.h"
#include "platform/report/TRMPreparation.h"
#include "platform/report/TRMPreparedReport.h"
#include "platform/report/TRMPreviewForm.h"

TRMReport::TRMReport(QObject *parent) : QObject(parent), Pages(this) {}

TRMReport::~TRMReport()
{
    // A window already closed leaves a null pointer, and deleting null does nothing.
    delete m_preview;
    delete m_designer;
}

std::shared_ptr<const TRMPreparedReport> TRMReport::PrepareReport()
{
    TRMPreparation preparation(Pages);
    // Runs the whole preparation before returning.
    preparation.finish();
    m_prepared = preparation.report();
    return m_prepared;
}

TRMPreviewForm *TRMReport::PreviewForm() const
{
    // m_preview is only ever set to a TRMPreviewForm, in ShowReport.
    return static_cast<TRMPreviewForm *>(m_preview.data());
}

TRMDesignerForm *TRMReport::DesignerForm() const
{
    return static_cast<TRMDesignerForm *>(m_designer.data());
}

void TRMReport::ShowReport()
{
    delete m_preview;
    delete m_preparation;
    auto *preparation = new TRMPreparation(Pages, this);
    m_preparation = preparation;
    // Taken before the first slice, so the report kept here is the one that grows as preparation
    // goes on.
    m_prepared = preparation->report();
    // The first pages now, the rest while the preview is open.
    preparation->step(kFirstSliceMsecs, kFirstPages);
    auto *form = new TRMPreviewForm(m_prepared, InitialZoom, DefaultCollate);
    form->setReportTitle(Title);
    form->setPreparation(preparation);
    form->setAttribute(Qt::WA_DeleteOnClose);
    m_preview = form;
    form->show();
    // The rest is prepared only after the window is shown.
    preparation->start();
}

void TRMReport::DesignReport()
{
    if (!TRMDesigner::available())
        return;
    delete m_designer;
    auto *form = new TRMDesignerForm(this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    m_designer = form;
    form->show();
}

TRMPreparation *TRMReport::Preparation() const
{
    return m_preparation.data();
}
