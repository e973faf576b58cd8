#pragma once

#include <QWidget>

// The waybill template designer.
class Tsheji : public QWidget
{
    Q_OBJECT
public:
    explicit Tsheji(QWidget *parent = nullptr);
};

extern Tsheji *sheji;
