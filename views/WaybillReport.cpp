#include "views/WaybillReport.h"

#include "core/TemplateStore.h"
#include "platform/data/Rtl.h"
#include "platform/data/TFDQuery.h"
#include "platform/data/TField.h"
#include "platform/report/TRMBandMasterData.h"
#include "platform/report/TRMMemoView.h"
#include "platform/report/TRMPictureView.h"
#include "platform/report/TRMReport.h"
#include "platform/report/TRMReportPage.h"

#include <stdexcept>

namespace {

int side(const QString &text, const QString &name)
{
    const int mm = Rtl::StrToInt(text);
    if (mm <= 0 || mm > WaybillReport::kLargestSide)
        throw std::runtime_error(
            QStringLiteral("快递单%1 %2 毫米不可用：宽和高须在 1 到 %3 毫米之间")
                .arg(name, Rtl::Trim(text))
                .arg(WaybillReport::kLargestSide)
                .toStdString());
    return mm;
}

} // namespace

QSize WaybillReport::paperSize(const QString &widthText, const QString &heightText)
{
    // Both conversions first, so a text that is no number reads as such.
    Rtl::StrToInt(widthText);
    Rtl::StrToInt(heightText);
    return QSize(side(widthText, QStringLiteral("宽")), side(heightText, QStringLiteral("高")));
}

void WaybillReport::build(TRMReport &report, Use use, int templateId, const QSize &paperMm,
                          const QImage &picture, TFDQuery &scratch, const QFont &fieldFont,
                          const QColor &fieldColor)
{
    const int W = paperMm.width(), H = paperMm.height();

    // The one page, W x H millimetres, user-defined size, portrait.
    report.Pages.Clear();
    TRMReportPage *page = report.Pages.AddReportPage();
    page->ChangePaper(256, W * 10, H * 10, 0, rmpoPortrait);
    page->PageMargins = QMarginsF(3, 3, 4, 4);

    // The band that prints once per row of the list.
    auto *band = new TRMBandMasterData(page);
    band->SetspBounds(20, 10, Rtl::Round(W * 3.7), Rtl::Round(H * 3.7));
    band->DataSetName = QStringLiteral("RMDB");

    // The blank form, on screen only: at the paper's corner in the print,
    // at the band's origin in the designer.
    auto *pic = new TRMPictureView(page);
    pic->Printable = false;
    if (use == Design)
        pic->SetspBounds(20, 10, Rtl::Round(W * 3.7), Rtl::Round(H * 3.7));
    else
        pic->SetspBounds(0, 0, Rtl::Round(W * 3.7), Rtl::Round(H * 3.7));
    pic->Picture = picture;
    pic->setWidth(W * 3.7);
    pic->setHeight(H * 3.7);

    // One text box per element, in the order the database gives them.
    for (const TemplateElement &e : TemplateStore::elements(scratch, templateId, TemplateStore::AsStored)) {
        const QString caption = e.caption;
        auto *memo = new TRMMemoView(page);
        memo->SetspBounds(e.box.x(), e.box.y(), e.box.width(), e.box.height());
        memo->setDataField(QStringLiteral("[RMDB.\"%1\"]").arg(caption));
        if (use == Design) {
            memo->BottomFrame = true;
            memo->Font.setBold(true);
            memo->Font.setPointSize(12);
            memo->FontColor = QColor(18, 24, 152);
        } else {
            memo->Font = fieldFont;
            memo->FontColor = fieldColor;
            memo->AutoWidth = false;
            memo->WordWrap = true;
        }
        memo->Memo.append(caption);
    }
}
