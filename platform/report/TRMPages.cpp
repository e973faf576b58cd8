/*
 * Owns the report's pages; Clear signals first, so that anything showing the pages can let go of
 * them.
 */
#include "platform/report/TRMPages.h"

#include "platform/report/TRMReportPage.h"

TRMPages::TRMPages(QObject *parent) : QObject(parent) {}

TRMPages::~TRMPages() = default;

void TRMPages::Clear()
{
    emit aboutToClear();
    m_pages.clear();
}

TRMReportPage *TRMPages::AddReportPage()
{
    // Each page is held on the heap, so the returned pointer stays valid when the vector grows,
    // until Clear.
    m_pages.push_back(std::make_unique<TRMReportPage>());
    return m_pages.back().get();
}
