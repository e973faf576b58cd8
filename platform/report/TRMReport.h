#pragma once

#include <QObject>

// The report object: filled in by the report engine.
class TRMReport : public QObject
{
    Q_OBJECT
public:
    explicit TRMReport(QObject *parent = nullptr) : QObject(parent) {}
};
