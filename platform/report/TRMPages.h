#pragma once

#include <QObject>
#include <memory>
#include <vector>

class TRMReportPage;

// The pages of a report, which it owns.
class TRMPages : public QObject
{
    Q_OBJECT
public:
    explicit TRMPages(QObject *parent = nullptr);
    ~TRMPages() override;

    // Deletes every page with every view on it.
    void Clear();
    TRMReportPage *AddReportPage();
    int Count() const { return int(m_pages.size()); }
    TRMReportPage *Pages(int i) const { return m_pages.at(i).get(); }

signals:
    // Before the pages go: whoever shows them lets go of them.
    void aboutToClear();

private:
    std::vector<std::unique_ptr<TRMReportPage>> m_pages;
};
