#include "platform/report/TRMReport.h"

#include "platform/data/TFDQuery.h"
#include "platform/data/TField.h"
#include "platform/report/TRMBandMasterData.h"
#include "platform/report/TRMDBDataSet.h"
#include "platform/report/TRMDesigner.h"
#include "platform/report/TRMDesignerForm.h"
#include "platform/report/TRMMemoView.h"
#include "platform/report/TRMPreparedReport.h"
#include "platform/report/TRMPreviewForm.h"
#include "platform/report/TRMReportPage.h"

#include <QHash>
#include <algorithm>

namespace {

// Where a bound text box takes its value from.
struct Binding {
    TFDQuery *query = nullptr;
    int column = -1;
};

// The layouts of one report page: the views outside every band, and one
// layout per master-data band with the views whose top lies inside it.
class PageBuilder
{
public:
    PageBuilder(TRMPreparedReport &out, const TRMReportPage &page) : m_out(out)
    {
        TRMPreparedReport::Paper paper;
        paper.width = page.PaperWidth();
        paper.height = page.PaperHeight();
        paper.margins = page.PageMargins;
        m_paper = int(out.papers.indexOf(paper));
        if (m_paper < 0) {
            m_paper = out.papers.size();
            out.papers.append(paper);
        }
        m_bottom = TRMPreparedReport::tenthsToPixels(paper.height) - paper.margins.bottom();

        for (int i = 0; i < page.Count(); ++i)
            if (auto *band = dynamic_cast<TRMBandMasterData *>(page.Objects(i)))
                m_bands.push_back(band);
        std::stable_sort(m_bands.begin(), m_bands.end(),
                         [](const TRMBandMasterData *a, const TRMBandMasterData *b) {
                             return a->spTop() < b->spTop();
                         });
        m_layouts.assign(m_bands.size() + 1, -1);
        m_bindings.resize(m_bands.size() + 1);
        std::vector<TRMPreparedReport::Layout> layouts(m_bands.size() + 1);
        for (int i = 0; i < page.Count(); ++i) {
            TRMView *v = page.Objects(i);
            if (dynamic_cast<TRMBandMasterData *>(v))
                continue;
            const size_t owner = ownerOf(v);
            addPiece(layouts[owner], m_bindings[owner], v);
        }
        for (size_t i = 0; i < layouts.size(); ++i) {
            m_layouts[i] = out.layouts.size();
            out.layouts.append(layouts[i]);
        }
    }

    void build()
    {
        // A page without bands prints once.
        if (m_bands.empty()) {
            startPage();
            return;
        }
        for (size_t b = 0; b < m_bands.size(); ++b) {
            const TRMBandMasterData *band = m_bands[b];
            TFDQuery *q = queryOf(band->DataSetName);
            const int rows = q && q->Active() ? q->RecordCount() : 0;
            for (int row = 0; row < rows; ++row) {
                // A band that does not fit on the rest of the page starts a
                // new one; on a fresh page it prints at its own place.
                if (m_page < 0 || m_y + band->spHeight() > m_bottom) {
                    startPage();
                    m_y = band->spTop();
                }
                place(b + 1, m_y - band->spTop(), q, row);
                m_y += band->spHeight();
            }
        }
    }

private:
    size_t ownerOf(const TRMView *v) const
    {
        for (size_t b = 0; b < m_bands.size(); ++b) {
            const TRMBandMasterData *band = m_bands[b];
            if (v->spTop() >= band->spTop() && v->spTop() < band->spTop() + band->spHeight())
                return b + 1;
        }
        return 0;
    }

    TFDQuery *queryOf(const QString &name)
    {
        TRMDBDataSet *ds = TRMDBDataSet::find(name);
        return ds ? ds->DataSet() : nullptr;
    }

    void addPiece(TRMPreparedReport::Layout &layout, std::vector<Binding> &bindings, TRMView *v)
    {
        TRMPreparedReport::Piece piece;
        if (!m_out.pieceOf(*v, &piece))
            return;
        auto *memo = dynamic_cast<TRMMemoView *>(v);
        QString dsName, field;
        if (memo && !memo->DataField().isEmpty()
            && TRMMemoView::parseField(memo->DataField(), &dsName, &field)) {
            // A bound box prints its column's value and only that value.
            piece.text.clear();
            Binding bind;
            bind.query = queryOf(dsName);
            if (bind.query && bind.query->Active())
                bind.column = bind.query->fieldIndex(field);
            if (bind.column < 0) {
                const QString name = dsName + QStringLiteral(".\"") + field + QLatin1Char('"');
                if (!m_out.missingFields.contains(name))
                    m_out.missingFields.append(name);
            }
            piece.slot = layout.slotCount++;
            bindings.push_back(bind);
        }
        layout.pieces.append(piece);
    }

    void startPage()
    {
        TRMPreparedReport::Page page;
        page.paper = m_paper;
        m_out.pages.append(page);
        m_page = m_out.pages.size() - 1;
        // The views outside the bands come on every page, under the bands.
        place(0, 0, nullptr, -1);
    }

    // Places a layout moved down by dy; its bound boxes take row 'row' of
    // 'query', other data sets their current row.
    void place(size_t layout, double dy, TFDQuery *query, int row)
    {
        TRMPreparedReport::Page &page = m_out.pages[m_page];
        TRMPreparedReport::Band band;
        band.layout = m_layouts[layout];
        band.dy = dy;
        band.firstValue = page.values.size();
        page.bands.append(band);
        for (const Binding &b : m_bindings[layout]) {
            QString text;
            if (b.column >= 0) {
                const int r = b.query == query ? row : b.query->RecNo();
                if (r >= 0 && r < b.query->RecordCount())
                    text = TField::textOf(b.query->value(r, b.column));
            }
            page.values.append(text);
        }
    }

    TRMPreparedReport &m_out;
    int m_paper = 0;
    double m_bottom = 0;
    std::vector<TRMBandMasterData *> m_bands;
    std::vector<int> m_layouts;                  // [0] outside bands, then per band
    std::vector<std::vector<Binding>> m_bindings;
    int m_page = -1;
    double m_y = 0;
};

} // namespace

TRMReport::TRMReport(QObject *parent) : QObject(parent), Pages(this) {}

TRMReport::~TRMReport()
{
    delete m_preview;
    delete m_designer;
}

std::shared_ptr<const TRMPreparedReport> TRMReport::PrepareReport()
{
    auto out = std::make_shared<TRMPreparedReport>();
    for (int i = 0; i < Pages.Count(); ++i)
        PageBuilder(*out, *Pages.Pages(i)).build();
    m_prepared = out;
    return m_prepared;
}

TRMPreviewForm *TRMReport::PreviewForm() const
{
    return static_cast<TRMPreviewForm *>(m_preview.data());
}

TRMDesignerForm *TRMReport::DesignerForm() const
{
    return static_cast<TRMDesignerForm *>(m_designer.data());
}

void TRMReport::ShowReport()
{
    auto prepared = PrepareReport();
    delete m_preview;
    auto *form = new TRMPreviewForm(prepared, InitialZoom, DefaultCollate);
    form->setAttribute(Qt::WA_DeleteOnClose);
    m_preview = form;
    form->show();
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
