/*
 * Shows a shared, read-only prepared report in a window with a tool bar for zoom, file load and
 * save, print, find, page setup, PDF export and page navigation. The spin box, page-count label
 * and status bar are kept in step with the view's current page and the report's page count. While
 * a TRMPreparation still adds pages to the same report, its grown and finished signals refresh
 * these controls. Commands that need the whole report call completeReport first. Commands that
 * change the report build a new one and install it through setReport.
 */
#include "platform/report/TRMPreviewForm.h"

#include "platform/report/TRMOutput.h"
#include "platform/report/TRMPreparation.h"
#include "platform/report/TRMPreparedReport.h"
#include "platform/report/TRMPreviewView.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>

namespace {
// The printer chosen in the last print dialog, for every later preview.
QString &chosenPrinter()
{
    // The name is shared by all preview windows for the rest of the program's run. It stays empty
    // until a print to a native printer.
    static QString name;
    return name;
}

// The text before the bar is the description and the text after it is the pattern, as
// DialogService takes them.
const char kReportFilter[] = "报表文件(*.rmp)|*.rmp";
const char kPdfFilter[] = "PDF 文件(*.pdf)|*.pdf";
}

TRMPreviewForm::TRMPreviewForm(std::shared_ptr<const TRMPreparedReport> report,
                               TRMPreviewZoom zoom, bool collate, QWidget *parent)
    : QMainWindow(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      m_collate(collate)
{
    if (!chosenPrinter().isEmpty())
        m_printer->setPrinterName(chosenPrinter());
    setWindowTitle(QStringLiteral("打印预览"));
    placeOnScreen();
    m_view = new TRMPreviewView(this);
    setCentralWidget(m_view);

    QToolBar *bar = addToolBar(QStringLiteral("预览"));
    bar->setMovable(false);
    m_zoom = new QComboBox(bar);
    m_zoom->addItems({QStringLiteral("页宽"), QStringLiteral("整页"), QStringLiteral("50%"),
                      QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
                      QStringLiteral("200%")});
    bar->addWidget(m_zoom);
    // Adds a tool-bar action whose trigger runs the given member handler on this form.
    auto command = [this, bar](const QString &text, void (TRMPreviewForm::*handler)()) {
        QAction *a = bar->addAction(text);
        Guard::connect(a, &QAction::triggered, this, handler);
        return a;
    };
    command(QStringLiteral("打开"), &TRMPreviewForm::loadClick);
    command(QStringLiteral("保存"), &TRMPreviewForm::saveClick);
    command(QStringLiteral("打印"), &TRMPreviewForm::printClick);
    bar->addSeparator();
    m_find = new QLineEdit(bar);
    m_find->setPlaceholderText(QStringLiteral("查找内容"));
    m_find->setMaximumWidth(140);
    bar->addWidget(m_find);
    command(QStringLiteral("查找"), &TRMPreviewForm::findClick);
    Guard::connect(m_find, &QLineEdit::returnPressed, this, &TRMPreviewForm::findClick);
    bar->addSeparator();
    command(QStringLiteral("页面设置"), &TRMPreviewForm::pageSetupClick);
    command(QStringLiteral("导出"), &TRMPreviewForm::exportClick);
    bar->addSeparator();
    command(QStringLiteral("首页"), &TRMPreviewForm::firstClick);
    command(QStringLiteral("上一页"), &TRMPreviewForm::priorClick);
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setMinimumWidth(70);
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(bar);
    bar->addWidget(m_pageCount);
    command(QStringLiteral("下一页"), &TRMPreviewForm::nextClick);
    command(QStringLiteral("末页"), &TRMPreviewForm::lastClick);
    bar->addSeparator();
    command(QStringLiteral("关闭"), &TRMPreviewForm::closeClick);

    m_status = new QLabel(this);
    statusBar()->addWidget(m_status, 1);

    // pzOnePage selects the whole-page entry. Every other zoom falls back to fit-width.
    switch (zoom) {
    case pzOnePage: m_zoom->setCurrentIndex(1); break;
    default: m_zoom->setCurrentIndex(0); break;
    }
    // The connections come after the initial index is set, so setting it does not call zoomChange.
    Guard::connect(m_zoom, &QComboBox::currentIndexChanged, this, &TRMPreviewForm::zoomChange);
    Guard::connect(m_pageBox, &QSpinBox::valueChanged, this, &TRMPreviewForm::pageBoxChange);
    Guard::connect(m_view, &TRMPreviewView::currentPageChanged, this, &TRMPreviewForm::pageChanged);
    // Called last because setReport uses the page box, count label, view and status label built
    // above.
    setReport(std::move(report));
}

TRMPreviewForm::~TRMPreviewForm() = default;

void TRMPreviewForm::placeOnScreen()
{
    // The screen of the window the user works in.
    QWidget *active = QApplication::activeWindow();
    // With no active window, the primary screen is used. If there is no screen at all, the window
    // only gets the default size.
    QScreen *screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(kWidth, kHeight);
        return;
    }
    const QRect area = screen->availableGeometry();
    // A screen smaller than 1000 x 700 in either direction gets the whole available area,
    // maximized.
    if (area.width() < kWidth || area.height() < kHeight) {
        setGeometry(area);
        setWindowState(Qt::WindowMaximized);
        return;
    }
    // Centred, so that its frame stays on the screen too.
    QRect r(0, 0, kWidth, kHeight);
    r.moveCenter(area.center());
    setGeometry(r);
}

void TRMPreviewForm::setReportTitle(const QString &title)
{
    m_title = title;
    m_printer->setDocName(title);
}

QString TRMPreviewForm::pdfFileName() const
{
    // A slash would make the caption a folder.
    QString name = m_title;
    // For example, the title "A/B" proposes "A_B.pdf" in the current folder.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.trimmed().isEmpty())
        return QString();
    return QDir::current().absoluteFilePath(name + QStringLiteral(".pdf"));
}

void TRMPreviewForm::setPreparation(TRMPreparation *preparation)
{
    if (m_preparation)
        disconnect(m_preparation, nullptr, this, nullptr);
    m_preparation = preparation;
    // A preparation that fills a different report is remembered but not connected, so preparing()
    // stays false for it.
    if (!preparation || preparation->report() != m_report)
        return;
    connect(preparation, &TRMPreparation::grown, this, &TRMPreviewForm::pagesGrown);
    connect(preparation, &TRMPreparation::finished, this, &TRMPreviewForm::pagesGrown);
    // Picks up the pages the preparation added before this call.
    pagesGrown();
}

bool TRMPreviewForm::preparing() const
{
    // m_preparation is a QPointer, so a deleted preparation reads as null and counts as not
    // preparing.
    return m_preparation && !m_preparation->done() && m_preparation->report() == m_report;
}

void TRMPreviewForm::pagesGrown()
{
    // Blocked so that the range change, which may clamp the value, does not call pageBoxChange and
    // move the view.
    const QSignalBlocker block(m_pageBox);
    // An empty report gets the range 0 to 0. Otherwise pages are 1 to PageCount.
    m_pageBox->setRange(m_report->PageCount() ? 1 : 0, m_report->PageCount());
    m_pageCount->setText(QStringLiteral(" / %1 ").arg(m_report->PageCount()));
    m_view->pagesAdded();
    showStatus();
}

void TRMPreviewForm::completeReport()
{
    if (preparing())
        m_preparation->finish();
}

void TRMPreviewForm::setReport(std::shared_ptr<const TRMPreparedReport> report)
{
    // A preparation for another report no longer feeds this window and is dropped.
    if (m_preparation && m_preparation->report() != report) {
        disconnect(m_preparation, nullptr, this, nullptr);
        m_preparation = nullptr;
    }
    m_report = std::move(report);
    // A new report invalidates the previous search, so the next find starts fresh from the current
    // page.
    m_foundPage = -1;
    m_findNote.clear();
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setRange(m_report->PageCount() ? 1 : 0, m_report->PageCount());
    m_pageCount->setText(QStringLiteral(" / %1 ").arg(m_report->PageCount()));
    m_view->setReport(m_report);
    showStatus();
}

QString TRMPreviewForm::statusText() const
{
    return m_status->text();
}

void TRMPreviewForm::showStatus()
{
    // The view's page is 0-based and the status is 1-based.
    QString text = QStringLiteral("第 %1 页  共 %2 页")
                       .arg(m_view->currentPage() + 1)
                       .arg(m_report->PageCount());
    if (preparing())
        text += QStringLiteral("（正在准备）");
    if (!m_report->missingFields.isEmpty())
        text += QStringLiteral("    缺少字段：") + m_report->missingFields.join(QStringLiteral("，"));
    if (!m_findNote.isEmpty())
        text += QStringLiteral("    ") + m_findNote;
    m_status->setText(text);
}

void TRMPreviewForm::pageChanged()
{
    const QSignalBlocker block(m_pageBox);
    // Blocked so that this update does not call pageBoxChange, which would send the view to the
    // same page again.
    m_pageBox->setValue(m_view->currentPage() + 1);
    showStatus();
}

void TRMPreviewForm::zoomChange()
{
    const int i = m_zoom->currentIndex();
    if (i == 0)
        m_view->setZoom(TRMPreviewView::FitWidth);
    else if (i == 1)
        m_view->setZoom(TRMPreviewView::WholePage);
    else
        m_view->setZoom(TRMPreviewView::Percent, m_zoom->currentText().chopped(1).toDouble());
}

void TRMPreviewForm::loadClick()
{
    const QString file = DialogService::instance().openFileName(QString::fromUtf8(kReportFilter),
                                                                QStringLiteral("打开"));
    if (file.isEmpty())
        return;
    auto loaded = std::make_shared<TRMPreparedReport>();
    // LoadFromFile throws on a bad file before setReport runs, so the window keeps its current
    // report.
    loaded->LoadFromFile(file);
    // The loaded report is a new object, so setReport drops any running preparation.
    setReport(loaded);
}

void TRMPreviewForm::saveClick()
{
    // Finishes any running preparation first, so the saved file holds every page.
    completeReport();
    const QString file = DialogService::instance().saveFileName(QString::fromUtf8(kReportFilter),
                                                                QStringLiteral("保存"));
    if (!file.isEmpty())
        m_report->SaveToFile(file);
}

void TRMPreviewForm::preparePrinter()
{
    // An empty report leaves the printer's page layout as it was.
    if (m_report->PageCount() == 0)
        return;
    // Only the first page's paper sets the printer's page size. For example, 2100 x 2970 tenths
    // give 210 x 297 mm.
    const TRMPreparedReport::Paper &p = m_report->papers.at(m_report->pages.at(0).paper);
    m_printer->setFullPage(true);
    // In millimetres, so that the page setup shows the paper as the
    // template gives it.
    m_printer->setPageLayout(QPageLayout(
        QPageSize(QSizeF(p.width / 10.0, p.height / 10.0), QPageSize::Millimeter, QString(),
                  QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

void TRMPreviewForm::printClick()
{
    completeReport();
    const int count = m_report->PageCount();
    if (count == 0)
        return;
    preparePrinter();
    m_printer->setCollateCopies(m_collate);
    m_printer->setPrintRange(QPrinter::AllPages);
    // The dialog starts with every page selected, 1 to count.
    m_printer->setFromTo(1, count);
    if (!DialogService::instance().printDialog(*m_printer, count, pdfFileName()))
        return;
    // Output to a file named without an extension writes "<name>.pdf".
    if (m_printer->outputFormat() == QPrinter::PdfFormat)
        m_printer->setOutputFileName(
            DialogService::withDefaultExt(m_printer->outputFileName(), QStringLiteral("pdf")));
    if (m_printer->outputFormat() == QPrinter::NativeFormat)
        chosenPrinter() = m_printer->printerName();
    TRMOutput::print(*m_report, *m_printer);
}

void TRMPreviewForm::findClick()
{
    completeReport();
    const QString what = m_find->text();
    const int count = m_report->PageCount();
    if (what.isEmpty() || count == 0)
        return;
    // A second search for the same text goes on after the page found last.
    const int current = m_view->currentPage();
    // For example, with 5 pages and "ab" found last on the current page 4, the next search starts
    // at 5 and wraps to page 0.
    const int start = m_foundPage == current && m_foundText == what ? current + 1 : current;
    m_foundText = what;
    for (int k = 0; k < count; ++k) {
        const int page = (start + k) % count;
        for (const QString &t : m_report->texts(page)) {
            // Each text piece is matched on its own, so a match never spans two pieces.
            if (t.contains(what, Qt::CaseInsensitive)) {
                m_foundPage = page;
                m_findNote = QStringLiteral("找到“%1”：第 %2 页").arg(what).arg(page + 1);
                m_view->goToPage(page);
                showStatus();
                return;
            }
        }
    }
    // A failed search clears the last match, so the next search starts on the current page itself.
    m_foundPage = -1;
    m_findNote = QStringLiteral("没有找到“%1”").arg(what);
    showStatus();
}

void TRMPreviewForm::pageSetupClick()
{
    completeReport();
    preparePrinter();
    if (!DialogService::instance().pageSetup(*m_printer))
        return;
    // The chosen paper takes the place of the report's; the pieces stay
    // where they are, measured from the paper's top-left corner.
    const QSizeF mm = m_printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
    // m_report is read-only, so a copy is changed. The copy holds every value itself, so it stands
    // alone.
    auto changed = std::make_shared<TRMPreparedReport>(*m_report);
    for (TRMPreparedReport::Paper &p : changed->papers) {
        // Millimetres back to tenths: 210.0 mm gives 2100. Every paper gets the same chosen size.
        p.width = qRound(mm.width() * 10);
        p.height = qRound(mm.height() * 10);
    }
    // The current page is taken before setReport and restored after it.
    const int page = m_view->currentPage();
    setReport(changed);
    m_view->goToPage(page);
}

void TRMPreviewForm::exportClick()
{
    completeReport();
    const QString file = DialogService::instance().saveFileName(
        QString::fromUtf8(kPdfFilter), QStringLiteral("导出"), QStringLiteral("pdf"), pdfFileName());
    if (!file.isEmpty())
        TRMOutput::exportPdf(*m_report, file);
}

void TRMPreviewForm::firstClick()
{
    m_view->goToPage(0);
}

void TRMPreviewForm::priorClick()
{
    m_view->goToPage(m_view->currentPage() - 1);
}

void TRMPreviewForm::nextClick()
{
    m_view->goToPage(m_view->currentPage() + 1);
}

void TRMPreviewForm::lastClick()
{
    // Waits for the preparation so that "last" means the report's final page.
    completeReport();
    m_view->goToPage(m_report->PageCount() - 1);
}

void TRMPreviewForm::pageBoxChange()
{
    // The spin box counts from 1 and the view from 0.
    m_view->goToPage(m_pageBox->value() - 1);
}

void TRMPreviewForm::closeClick()
{
    close();
}
