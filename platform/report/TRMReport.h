#pragma once

#include "platform/report/TRMPages.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class TRMPreparation;
class TRMPreparedReport;
class TRMPreviewForm;
class TRMDesignerForm;

enum TRMPreviewZoom { pzDefault, pzPageWidth, pzOnePage };

// The report object: its pages are built in code, PrepareReport lays the
// bands out over their data sets into prepared pages, ShowReport opens the
// preview on them and DesignReport the designer on the report itself.
class TRMReport : public QObject
{
    Q_OBJECT
public:
    explicit TRMReport(QObject *parent = nullptr);
    ~TRMReport() override;

    TRMPages Pages;

    TRMPreviewZoom InitialZoom = pzDefault;
    // Copies of several pages come page after page unless collated.
    bool DefaultCollate = false;
    // The report's name: the preview's print job and the PDF file it
    // proposes are named after it.
    QString Title;

    // Prepares the pages anew from the report and the data sets as they are.
    std::shared_ptr<const TRMPreparedReport> PrepareReport();
    // The pages of the last preparation (none before the first); while the
    // preview's preparation runs, the pages so far.
    std::shared_ptr<const TRMPreparedReport> PreparedReport() const { return m_prepared; }
    // The preparation behind the open preview, while it lives.
    TRMPreparation *Preparation() const;

    // Opens the preview on the first pages at once (a window of its own;
    // the call returns at once) and prepares the rest while it is open. A
    // preview already open is closed first.
    void ShowReport();
    // What ShowReport prepares before the preview opens: a screenful of
    // pages, and never longer than this.
    static const int kFirstSliceMsecs = 20;
    static const int kFirstPages = 4;
    // Opens the designer on the report, if a TRMDesigner lives.
    void DesignReport();

    // The open preview and designer windows, if any.
    TRMPreviewForm *PreviewForm() const;
    TRMDesignerForm *DesignerForm() const;

private:
    std::shared_ptr<const TRMPreparedReport> m_prepared;
    QPointer<TRMPreparation> m_preparation;
    QPointer<QMainWindow> m_preview;
    QPointer<QMainWindow> m_designer;
};
