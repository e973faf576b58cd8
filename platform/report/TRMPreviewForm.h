#pragma once

#include "platform/report/TRMReport.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QSpinBox;
class TRMPreparation;
class TRMPreparedReport;
class TRMPreviewView;

// The preview window: the prepared pages with zoom, load and save of a
// prepared report, print, find, page setup, export to PDF, page navigation
// and close. The status bar shows the page and the fields that the data
// lacked.
class TRMPreviewForm : public QMainWindow
{
    Q_OBJECT
public:
    TRMPreviewForm(std::shared_ptr<const TRMPreparedReport> report, TRMPreviewZoom zoom,
                   bool collate, QWidget *parent = nullptr);
    ~TRMPreviewForm() override;

    std::shared_ptr<const TRMPreparedReport> report() const { return m_report; }
    // The preparation that is still adding pages to the report: the page
    // count grows as they come, and commands that need every page (print,
    // export, save, find, the last page) wait for the rest.
    void setPreparation(TRMPreparation *preparation);
    bool preparing() const;
    TRMPreviewView *view() const { return m_view; }
    QComboBox *zoomBox() const { return m_zoom; }
    QLineEdit *findEdit() const { return m_find; }
    QString statusText() const;
    QPrinter &printer() { return *m_printer; }

    // The report's name (the template's caption): the print job's name and
    // the name of the PDF file that export and output to a file propose.
    void setReportTitle(const QString &title);
    QString reportTitle() const { return m_title; }
    // The PDF file proposed: "<title>.pdf" in the program's folder, the
    // folder it works in (where its database lies); none without a title.
    QString pdfFileName() const;

    // The window's size, within the screen's available area: maximized on a
    // screen smaller than that.
    static const int kWidth = 1000;
    static const int kHeight = 700;

    // The commands of the tool bar.
    void zoomChange();
    void loadClick();
    void saveClick();
    void printClick();
    void findClick();
    void pageSetupClick();
    void exportClick();
    void firstClick();
    void priorClick();
    void nextClick();
    void lastClick();
    void pageBoxChange();
    void closeClick();

private:
    void setReport(std::shared_ptr<const TRMPreparedReport> report);
    void pagesGrown();
    void completeReport();
    void pageChanged();
    void showStatus();
    void preparePrinter();
    void placeOnScreen();

    std::shared_ptr<const TRMPreparedReport> m_report;
    QPointer<TRMPreparation> m_preparation;
    std::unique_ptr<QPrinter> m_printer;
    TRMPreviewView *m_view;
    QComboBox *m_zoom;
    QSpinBox *m_pageBox;
    QLabel *m_pageCount;
    QLineEdit *m_find;
    QLabel *m_status;
    QString m_findNote;
    int m_foundPage = -1;
    QString m_foundText;
    bool m_collate;
    QString m_title;
};
