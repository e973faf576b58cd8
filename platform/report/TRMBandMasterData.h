#pragma once

#include "platform/report/TRMView.h"

// A master-data band: printed once for every row of the data set that
// DataSetName names, carrying the views whose top lies inside it.
class TRMBandMasterData : public TRMView
{
public:
    explicit TRMBandMasterData(TRMReportPage *page) : TRMView(page) {}

    QString DataSetName;
};
