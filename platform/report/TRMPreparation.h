#pragma once

#include <QObject>
#include <climits>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

class TFDQuery;
class TRMBandMasterData;
class TRMPages;
class TRMPreparedReport;

// Lays a report's bands out over their data sets into prepared pages, a
// slice at a time: the pieces of every band are taken from the report when
// the preparation is made, and then the rows are read on the interface
// thread in short slices between events, so the preview shows its first
// pages at once and the rest come while the user looks at them. The report
// grows only by pages at its end. A data set that is about to close or to
// gain or lose rows is read to its end first, so the pages hold the rows as
// they were when the preparation began.
class TRMPreparation : public QObject
{
    Q_OBJECT
public:
    explicit TRMPreparation(const TRMPages &pages, QObject *parent = nullptr);
    ~TRMPreparation() override;

    std::shared_ptr<const TRMPreparedReport> report() const;
    bool done() const { return m_done; }

    // Prepares for at most about 'msecs' milliseconds, at least one row, and
    // stops once the report has 'pages' pages; true when everything is
    // prepared.
    bool step(int msecs, int pages = INT_MAX);
    // Prepares everything that is left now.
    void finish();
    // Prepares the rest in slices on the event loop.
    void start();

signals:
    void grown();      // pages were added
    void finished();   // every page is there

private:
    struct Binding {
        QPointer<TFDQuery> query;
        int column = -1;
    };
    struct BandPlan {
        const TRMBandMasterData *band = nullptr;   // only while building the plan
        double top = 0, height = 0;
        QPointer<TFDQuery> query;
        int layout = -1;
        std::vector<Binding> bindings;
        bool rowsOnly = false;      // the values are read from the data set
    };
    struct PagePlan {
        int paper = 0;
        double bottom = 0;
        int ownLayout = -1;                 // the views outside every band
        std::vector<Binding> ownBindings;
        std::vector<BandPlan> bands;
    };

    void startPage(const PagePlan &plan);
    void place(int layout, double dy, const std::vector<Binding> &bindings, TFDQuery *query,
               int row, bool rowsOnly);
    void watch(TFDQuery *query);
    void slice();
    void stop();

    std::shared_ptr<TRMPreparedReport> m_out;
    std::vector<PagePlan> m_plans;
    // Where the preparation stands.
    size_t m_plan = 0;
    size_t m_band = 0;
    int m_row = 0;
    bool m_pageOpen = false;
    double m_y = 0;
    bool m_done = false;
    QTimer m_timer;
};
