#pragma once

#include <QObject>

// While one lives, a report's DesignReport opens the designer window.
class TRMDesigner : public QObject
{
    Q_OBJECT
public:
    explicit TRMDesigner(QObject *parent = nullptr);
    ~TRMDesigner() override;

    static bool available();
};
