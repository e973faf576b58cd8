#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/data/TFDQuery.h"

// A report data source: a query under the name by which bands and text
// boxes find it (for instance "RMDB"). Every data source that lives can be
// found by its name from every report.
class TRMDBDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TRMDBDataSet(const QString &name = QString(), QObject *parent = nullptr);
    ~TRMDBDataSet() override;

    QString Name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    TFDQuery *DataSet() const { return m_dataSet; }
    void setDataSet(TFDQuery *query) { m_dataSet = query; }
    bool Visible = true;

    // The data source of that name (case ignored), or nullptr.
    static TRMDBDataSet *find(const QString &name);

private:
    QString m_name;
    QPointer<TFDQuery> m_dataSet;
};
