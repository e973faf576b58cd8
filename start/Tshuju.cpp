#include "start/Tshuju.h"

#include "core/AddressBook.h"
#include "core/ImportRun.h"
#include "start/Tlogin.h"
#include "platform/data/AnsiCodec.h"
#include "platform/data/EFileError.h"
#include "platform/data/SafeFile.h"
#include "platform/data/TFDCommand.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TransactionGuard.h"
#include "platform/data/TFDQuery.h"
#include "platform/data/TIniFile.h"
#include "platform/report/TRMDBDataSet.h"
#include "platform/report/TRMDesigner.h"
#include "platform/report/TRMReport.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <new>
#include <vector>

Tshuju *shuju = nullptr;

static QString &iniOverride()
{
    static QString name;
    return name;
}

Tshuju::Tshuju(QObject *parent)
    : QObject(parent),
      RMDesigner1(new TRMDesigner(this)),
      RMReport1(new TRMReport(this)),
      FDQuery1(new TFDQuery(this)),
      FDCommand1(new TFDCommand(this)),
      FDQuery2(new TFDQuery(this)),
      FDQuery3(new TFDQuery(this)),
      FDQuery4(new TFDQuery(this)),
      FDQuery5(new TFDQuery(this)),
      RMDB(new TRMDBDataSet(QStringLiteral("RMDB"), this)),
      FDQuery6(new TFDQuery(this)),
      FDQuery7(new TFDQuery(this)),
      FDQuery8(new TFDQuery(this)),
      FDQuery9(new TFDQuery(this))
{
    setObjectName(QStringLiteral("shuju"));
    RMReport1->InitialZoom = pzDefault;
    RMReport1->DefaultCollate = false;
    RMDB->Visible = true;
    RMDB->setDataSet(FDQuery8);
    FormCreate();
}

void Tshuju::FormCreate()
{
    TFDConnection *conn = login->FDConnection1;
    for (TFDQuery *q : {FDQuery1, FDQuery2, FDQuery3, FDQuery4, FDQuery5, FDQuery6, FDQuery7,
                        FDQuery8, FDQuery9})
        q->setConnection(conn);
    FDCommand1->setConnection(conn);
}

QString Tshuju::IniFileName()
{
    if (!iniOverride().isEmpty())
        return iniOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zelqon.ini");
}

void Tshuju::setIniFileName(const QString &fileName)
{
    iniOverride() = fileName;
}

QString Tshuju::ReadIniFile(const QString &Strtitle, const QString &StrName)
{
    TIniFile ini(IniFileName());
    return ini.ReadString(Strtitle, StrName, QString());
}

void Tshuju::SetIniFile(const QString &Strtitle, const QString &StrName, const QString &FileName)
{
    TIniFile ini(IniFileName());
    ini.WriteString(Strtitle, StrName, FileName);
}

// An address with a scheme ("https:", "mailto:") or beginning with "www."
// goes to the desktop as an address; anything else is a file name, taken
// relative to the current directory. When the desktop cannot open it (no
// opener installed), a message says so rather than nothing happening.
void Tshuju::URLink(const QString &URL)
{
    const QUrl asGiven(URL);
    QUrl target;
    if (asGiven.isValid() && asGiven.scheme().size() > 1)
        target = asGiven;
    else if (URL.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        target = QUrl::fromUserInput(URL);
    else
        target = QUrl::fromLocalFile(QDir::current().absoluteFilePath(URL));
    if (!QDesktopServices::openUrl(target))
        ShowMessage(QStringLiteral("无法打开“%1”：系统中没有打开它的程序（xdg-open）。").arg(URL));
}

// The lines are gathered in one text and handed to the file a block of
// whole lines at a time, so no character is ever cut in two between blocks
// and the file's bytes are those of the whole text encoded at once.
void Tshuju::Query2CSV(TFDQuery *Query, const QString &AFile)
{
    Query->DisableControls();
    try {
        if (!Query->Active()) {
            Query->EnableControls();
            return;
        }
        SafeFile::writeOver(AFile, [&](QIODevice &out) {
            constexpr qsizetype kBlock = 1 << 16;   // characters encoded at once, about
            QString text;
            text.reserve(kBlock + 4096);
            const auto flush = [&] {
                const QByteArray bytes = AnsiCodec::encode(text);
                text.resize(0);   // keeps its room
                return out.write(bytes) == bytes.size();
            };
            const int fields = Query->FieldCount();
            for (int i = 0; i < fields; ++i)
                text.append(Query->fieldName(i)).append(QLatin1Char(','));
            text.append(QLatin1String("\r\n"));
            Query->First();
            while (!Query->Eof()) {
                for (int i = 0; i < fields; ++i) {
                    const QString v = Query->Fields(i).AsString();
                    // Commas in a value are dropped as it is copied.
                    qsizetype from = 0;
                    for (qsizetype comma; (comma = v.indexOf(QLatin1Char(','), from)) >= 0; from = comma + 1)
                        text.append(v.constData() + from, comma - from);
                    text.append(v.constData() + from, v.size() - from).append(QLatin1Char(','));
                }
                text.append(QLatin1String("\r\n"));
                if (text.size() >= kBlock && !flush())
                    return false;
                Query->Next();
            }
            return flush();
        });
    } catch (...) {
        Query->EnableControls();
        throw;
    }
    Query->EnableControls();
}

// Items are separated by commas. An item that begins with a double quote
// runs to the closing quote (two quotes inside stand for one) and may hold
// commas. Any other item runs to the next comma, without the white space
// (codes 1 to 32) at its two ends, so a blank inside a value stays in it.
// A comma at the very end of the line adds an empty last item; an empty
// line gives no item.
// The items of a line as CommaItems gives them, each a view into the line,
// or, for a quoted item with doubled quotes inside, into a text of 'made'.
static void commaItemViews(QStringView line, QList<QStringView> &items, std::vector<QString> &made)
{
    items.clear();
    made.clear();
    made.reserve(size_t(line.size()));   // the views into it never move
    const qsizetype n = line.size();
    auto white = [&](qsizetype i) { return i < n && line.at(i).unicode() >= 1 && line.at(i).unicode() <= 32; };
    qsizetype i = 0;
    while (white(i))
        ++i;
    while (i < n) {
        if (line.at(i) == QLatin1Char('"')) {
            ++i;
            const qsizetype start = i;
            QString unquoted;
            bool doubled = false;
            while (i < n) {
                if (line.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && line.at(i + 1) == QLatin1Char('"')) {
                        if (!doubled)
                            unquoted = line.mid(start, i - start).toString();
                        doubled = true;
                        unquoted += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    break;
                }
                if (doubled)
                    unquoted += line.at(i);
                ++i;
            }
            if (doubled) {
                made.push_back(unquoted);
                items << QStringView(made.back());
            } else {
                items << line.mid(start, i - start);
            }
            if (i < n)
                ++i;   // the closing quote
        } else {
            const qsizetype start = i;
            while (i < n && line.at(i) != QLatin1Char(','))
                ++i;
            qsizetype end = i;
            while (end > start && line.at(end - 1).unicode() >= 1 && line.at(end - 1).unicode() <= 32)
                --end;
            items << line.mid(start, end - start);
        }
        while (white(i))
            ++i;
        if (i < n && line.at(i) == QLatin1Char(',')) {
            if (i == n - 1)
                items << QStringView();
            ++i;
            while (white(i))
                ++i;
        }
    }
}

QStringList Tshuju::CommaItems(QStringView line)
{
    QList<QStringView> views;
    std::vector<QString> made;
    commaItemViews(line, views, made);
    QStringList items;
    items.reserve(views.size());
    for (const QStringView &v : views)
        items << v.toString();
    return items;
}

// The lines of a text, as views into it.
static QList<QStringView> textLines(const QString &text)
{
    QList<QStringView> lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << QStringView(text).mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << QStringView(text).mid(start);
    return lines;
}

bool Tshuju::SaveToDB(TFDQuery *Query, const QString &AFile)
{
    QFile in(AFile);
    if (!in.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("无法打开文件 \"%1\"").arg(AFile));
    const QString text = AnsiCodec::decodeFile(in.readAll());
    in.close();
    const QList<QStringView> lines = textLines(text);

    // One transaction around all the inserts: each insert on its own would
    // write and encrypt the file once per line. The lines before a failing
    // one stay; when memory runs out, none of them.
    Query->Close();
    TFDConnection *conn = Query->Connection();
    if (!conn)
        return lines.size() <= 1;   // nothing to insert into
    AddressBook book(conn);
    bool result = true;
    try {
        // The items are views of the file's own characters, not copies:
        // each is read only while its line is inserted.
        QList<QStringView> items;
        std::vector<QString> made;
        ImportRun::run(conn, [&](TransactionGuard &tx) {
            for (qsizetype l = 1; l < lines.size(); ++l) {
                commaItemViews(lines.at(l), items, made);
                tx.row([&] { book.addUnowned(items); }, TransactionGuard::OneStatement);
            }
        });
    } catch (const std::bad_alloc &) {
        throw;   // the error handler says that memory ran out
    } catch (...) {
        result = false;
    }
    return result;
}
