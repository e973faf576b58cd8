#pragma once

#include "platform/report/TRMView.h"

#include <QColor>
#include <QFont>
#include <QStringList>

// A text box. Bound to a data field it prints the field's value in the
// current row and only that value; unbound it prints its Memo lines.
class TRMMemoView : public TRMView
{
public:
    explicit TRMMemoView(TRMReportPage *page);

    // The field reference in the form [RMDB."caption"]; setting it also
    // makes the reference the first line of Memo, as a new text box shows it.
    QString DataField() const { return m_dataField; }
    void setDataField(const QString &field);

    QStringList Memo;
    QFont Font;
    QColor FontColor = Qt::black;
    bool AutoWidth = false;
    bool WordWrap = false;
    bool LeftFrame = false;
    bool TopFrame = false;
    bool RightFrame = false;
    bool BottomFrame = false;

    // Splits a reference such as [RMDB."收件人姓名"] into the data set name
    // and the field name; false when it is not a field reference.
    static bool parseField(const QString &reference, QString *dataSet, QString *field);

private:
    QString m_dataField;
};
