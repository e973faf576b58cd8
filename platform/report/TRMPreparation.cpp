#include "platform/report/TRMPreparation.h"

#include "platform/data/TFDQuery.h"
#include "platform/data/TField.h"
#include "platform/report/TRMBandMasterData.h"
#include "platform/report/TRMDBDataSet.h"
#include "platform/report/TRMMemoView.h"
#include "platform/report/TRMPages.h"
#include "platform/report/TRMPreparedReport.h"
#include "platform/report/TRMReportPage.h"

#include <QElapsedTimer>
#include <algorithm>

namespace {

TFDQuery *queryOf(const QString &name)
{
    TRMDBDataSet *ds = TRMDBDataSet::find(name);
    return ds ? ds->DataSet() : nullptr;
}

// A slice of the event loop's time short enough that the user never waits.
const int kSliceMsecs = 8;

} // namespace

TRMPreparation::TRMPreparation(const TRMPages &pages, QObject *parent)
    : QObject(parent), m_out(std::make_shared<TRMPreparedReport>())
{
    TRMPreparedReport &out = *m_out;
    for (int p = 0; p < pages.Count(); ++p) {
        const TRMReportPage &page = *pages.Pages(p);
        PagePlan plan;
        TRMPreparedReport::Paper paper;
        paper.width = page.PaperWidth();
        paper.height = page.PaperHeight();
        paper.margins = page.PageMargins;
        plan.paper = int(out.papers.indexOf(paper));
        if (plan.paper < 0) {
            plan.paper = out.papers.size();
            out.papers.append(paper);
        }
        plan.bottom = TRMPreparedReport::tenthsToPixels(paper.height) - paper.margins.bottom();

        for (int i = 0; i < page.Count(); ++i)
            if (auto *band = dynamic_cast<TRMBandMasterData *>(page.Objects(i))) {
                BandPlan b;
                b.band = band;
                b.top = band->spTop();
                b.height = band->spHeight();
                b.query = queryOf(band->DataSetName);
                plan.bands.push_back(b);
            }
        std::stable_sort(plan.bands.begin(), plan.bands.end(),
                         [](const BandPlan &a, const BandPlan &b) { return a.top < b.top; });

        // Which layout a view goes into: a text box bound to a band's data
        // set goes with that band wherever it stands, so it prints the
        // band's row; any other view with the band its top lies in; the
        // rest stand on the page once.
        auto ownerOf = [&plan](const TRMView *v, const QString &dataSet) -> int {
            if (!dataSet.isEmpty())
                for (size_t b = 0; b < plan.bands.size(); ++b)
                    if (plan.bands[b].band->DataSetName.compare(dataSet, Qt::CaseInsensitive) == 0)
                        return int(b);
            for (size_t b = 0; b < plan.bands.size(); ++b) {
                const BandPlan &band = plan.bands[b];
                if (v->spTop() >= band.top && v->spTop() < band.top + band.height)
                    return int(b);
            }
            return -1;
        };

        std::vector<TRMPreparedReport::Layout> layouts(plan.bands.size() + 1);
        std::vector<std::vector<Binding>> bindings(plan.bands.size() + 1);
        for (int i = 0; i < page.Count(); ++i) {
            TRMView *v = page.Objects(i);
            if (dynamic_cast<TRMBandMasterData *>(v))
                continue;
            TRMPreparedReport::Piece piece;
            if (!out.pieceOf(*v, &piece))
                continue;
            auto *memo = dynamic_cast<TRMMemoView *>(v);
            QString dsName, field;
            const bool bound = memo && !memo->DataField().trimmed().isEmpty();
            const bool parsed = bound && TRMMemoView::parseField(memo->DataField(), &dsName, &field);
            const size_t owner = size_t(ownerOf(v, dsName) + 1);
            TRMPreparedReport::Layout &layout = layouts[owner];
            if (bound) {
                // A bound box prints its column's value and only that; a
                // column that is not there prints nothing and is named.
                piece.text.clear();
                Binding bind;
                if (parsed) {
                    bind.query = queryOf(dsName);
                    if (bind.query && bind.query->Active())
                        bind.column = bind.query->fieldIndex(field);
                }
                if (bind.column < 0) {
                    const QString name = parsed
                        ? dsName + QStringLiteral(".\"") + field + QLatin1Char('"')
                        : memo->DataField().trimmed();
                    if (!out.missingFields.contains(name))
                        out.missingFields.append(name);
                }
                piece.slot = layout.slotCount++;
                bindings[owner].push_back(bind);
            }
            layout.pieces.append(piece);
        }
        plan.ownLayout = out.layouts.size();
        out.layouts.append(layouts[0]);
        plan.ownBindings = std::move(bindings[0]);
        for (size_t b = 0; b < plan.bands.size(); ++b) {
            BandPlan &band = plan.bands[b];
            band.layout = out.layouts.size();
            out.layouts.append(layouts[b + 1]);
            band.bindings = std::move(bindings[b + 1]);
            band.band = nullptr;
            // A band whose boxes all read its own data set keeps row numbers
            // only; the values stay in the data set until it changes.
            bool ownRows = band.query != nullptr;
            std::vector<int> columns;
            for (const Binding &bind : band.bindings) {
                if (bind.column >= 0 && bind.query != band.query)
                    ownRows = false;
                columns.push_back(bind.column);
            }
            if (ownRows) {
                out.addSource(band.layout, band.query, std::move(columns));
                band.rowsOnly = true;
            }
        }
        for (const BandPlan &b : plan.bands)
            watch(b.query);
        for (const Binding &b : plan.ownBindings)
            watch(b.query);
        m_plans.push_back(std::move(plan));
    }
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &TRMPreparation::slice);
}

TRMPreparation::~TRMPreparation() = default;

std::shared_ptr<const TRMPreparedReport> TRMPreparation::report() const
{
    return m_out;
}

void TRMPreparation::watch(TFDQuery *query)
{
    if (!query)
        return;
    // Rows about to change under the preparation: the pages take them first,
    // with their values.
    auto keep = [this, query] {
        finish();
        m_out->keepValuesOf(query);
    };
    connect(query, &TFDQuery::beforeOpen, this, keep);
    connect(query, &TFDQuery::beforeClose, this, keep);
    connect(query, &TFDQuery::rowAboutToBeInserted, this, keep);
    connect(query, &TFDQuery::rowAboutToBeRemoved, this, keep);
    connect(query, &TFDQuery::rowAboutToChange, this, keep);
}

void TRMPreparation::startPage(const PagePlan &plan)
{
    m_out->addPage(plan.paper);
    m_pageOpen = true;
    // The views outside the bands come on every page, under the bands.
    place(plan.ownLayout, 0, plan.ownBindings, nullptr, -1, false);
}

// Places a layout moved down by dy; its bound boxes take row 'row' of
// 'query', other data sets their current row.
void TRMPreparation::place(int layout, double dy, const std::vector<Binding> &bindings,
                           TFDQuery *query, int row, bool rowsOnly)
{
    TRMPreparedReport::Page &page = m_out->pages.last();
    TRMPreparedReport::Band band;
    band.layout = layout;
    band.dy = dy;
    if (rowsOnly) {
        band.row = row;
        page.bands.append(band);
        return;
    }
    band.firstValue = m_out->values.size();
    page.bands.append(band);
    for (const Binding &b : bindings) {
        QString text;
        if (b.column >= 0 && b.query) {
            const int r = b.query == query ? row : b.query->RecNo();
            if (r >= 0 && r < b.query->FetchedCount())
                text = TField::textOf(b.query->value(r, b.column));
        }
        m_out->values.append(text);
    }
}

bool TRMPreparation::step(int msecs, int pages)
{
    QElapsedTimer clock;
    clock.start();
    const int pagesBefore = m_out->PageCount();
    int placed = 0;
    while (!m_done) {
        if (m_plan >= m_plans.size()) {
            stop();
            break;
        }
        const PagePlan &plan = m_plans[m_plan];
        // A page without bands prints once.
        if (plan.bands.empty()) {
            startPage(plan);
            ++m_plan;
            m_pageOpen = false;
            continue;
        }
        if (m_band >= plan.bands.size()) {
            ++m_plan;
            m_band = 0;
            m_row = 0;
            m_pageOpen = false;
            continue;
        }
        const BandPlan &band = plan.bands[m_band];
        TFDQuery *q = band.query;
        // The rows are read from the data set as the pages need them.
        if (q && q->Active() && m_row >= q->FetchedCount() && !q->SourceEOF())
            q->FetchNext();
        if (!q || !q->Active() || m_row >= q->FetchedCount()) {
            ++m_band;
            m_row = 0;
            continue;
        }
        // A band that does not fit on the rest of the page starts a new
        // one; on a fresh page it prints at its own place.
        if (!m_pageOpen || m_y + band.height > plan.bottom) {
            startPage(plan);
            m_y = band.top;
        }
        place(band.layout, m_y - band.top, band.bindings, q, m_row, band.rowsOnly);
        m_y += band.height;
        ++m_row;
        if (m_out->PageCount() >= pages)
            break;
        if ((++placed & 31) == 0 && clock.elapsed() >= msecs)
            break;
    }
    if (m_out->PageCount() != pagesBefore)
        emit grown();
    return m_done;
}

void TRMPreparation::finish()
{
    while (!step(1000)) {
    }
}

void TRMPreparation::start()
{
    if (!m_done)
        m_timer.start();
}

void TRMPreparation::slice()
{
    step(kSliceMsecs);
}

void TRMPreparation::stop()
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    for (const PagePlan &plan : m_plans) {
        for (const BandPlan &b : plan.bands)
            if (b.query)
                disconnect(b.query, nullptr, this, nullptr);
        for (const Binding &b : plan.ownBindings)
            if (b.query)
                disconnect(b.query, nullptr, this, nullptr);
    }
    emit finished();
}
