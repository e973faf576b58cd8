#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TFDQuery;
class TFDCommand;
class TRMDesigner;
class TRMReport;
class TRMDBDataSet;

// The data window: never shown, it holds the queries, the command and the
// report objects that the other windows share, and the helpers on the
// settings file, comma-separated files and the shell.
class Tshuju : public QObject
{
    Q_OBJECT
public:
    explicit Tshuju(QObject *parent = nullptr);

    // In the order of declaration. RMDesigner1 lets RMReport1 open the
    // report designer; RMDB is the report data source over the print list
    // FDQuery8.
    TRMDesigner *RMDesigner1;
    TRMReport *RMReport1;
    TFDQuery *FDQuery1;
    TFDCommand *FDCommand1;
    TFDQuery *FDQuery2;
    TFDQuery *FDQuery3;
    TFDQuery *FDQuery4;
    TFDQuery *FDQuery5;
    TRMDBDataSet *RMDB;
    TFDQuery *FDQuery6;
    TFDQuery *FDQuery7;
    TFDQuery *FDQuery8;
    TFDQuery *FDQuery9;

    void FormCreate();

    // The settings file "zelqon.ini" beside the program; each call opens and
    // closes it. A missing file, section or key reads as empty text.
    QString ReadIniFile(const QString &Strtitle, const QString &StrName);
    void SetIniFile(const QString &Strtitle, const QString &StrName, const QString &FileName);
    // Opens a web address or a file (relative to the current directory) with
    // the desktop's default handler; a message tells when it cannot.
    void URLink(const QString &URL);
    // Writes an open dataset as comma-separated text in the system code page:
    // a header of field names, then one line per record, every item ended by
    // a comma, commas inside values dropped. A closed dataset writes nothing.
    void Query2CSV(TFDQuery *Query, const QString &AFile);
    // Inserts every line after the first of a comma-separated file into
    // kehuaddress through Query. False when a line could not be inserted; the
    // lines before it stay inserted.
    bool SaveToDB(TFDQuery *Query, const QString &AFile);

    // Where the settings file lies: beside the program unless set (tests
    // point it elsewhere; an empty name goes back to the default).
    static QString IniFileName();
    static void setIniFileName(const QString &fileName);

    // The items of one line of a comma-separated file.
    static QStringList CommaItems(QStringView line);
};

extern Tshuju *shuju;
