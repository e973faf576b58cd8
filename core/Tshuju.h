#pragma once

#include <QObject>

class TFDQuery;
class TFDCommand;

// The data window: never shown, it holds the queries, the command and the
// report objects that the other windows share, and the helpers on the
// settings file, comma-separated files and the shell.
class Tshuju : public QObject
{
    Q_OBJECT
public:
    explicit Tshuju(QObject *parent = nullptr);

    TFDQuery *FDQuery1;
    TFDCommand *FDCommand1;
    TFDQuery *FDQuery2;
    TFDQuery *FDQuery3;
    TFDQuery *FDQuery4;
    TFDQuery *FDQuery5;
    TFDQuery *FDQuery6;
    TFDQuery *FDQuery7;
    TFDQuery *FDQuery8;
    TFDQuery *FDQuery9;

    void FormCreate();
};

extern Tshuju *shuju;
