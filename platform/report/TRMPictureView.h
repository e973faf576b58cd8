#pragma once

#include "platform/report/TRMView.h"

#include <QImage>

// A picture stretched over its bounds.
class TRMPictureView : public TRMView
{
public:
    explicit TRMPictureView(TRMReportPage *page) : TRMView(page) {}

    QImage Picture;
};
