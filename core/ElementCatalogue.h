#pragma once

#include <QString>
#include <QVector>

class TFDCommand;
class TFDQuery;

// The catalogue of printable elements (table mocan): every element has a
// caption no other element has; the fourteen built-in elements (Id 1 to
// 14) stay, the elements the user adds can be removed again. Removing an
// element leaves its boxes and its print-list columns on the templates.
//
// It works through the data window's scratch query and command, so a
// statement run here leaves them as running it in place would.
class ElementCatalogue
{
public:
    // The kinds of element (column leixin).
    enum Kind { Text = 0, SenderText = 1, Tick = 2 };

    ElementCatalogue(TFDQuery &scratch, TFDCommand &command);

    // One element as stored.
    struct Element {
        int id = 0;
        QString caption;
        bool ticked = false;    // its row starts ticked
        int kind = Text;        // a kind above, or any other number stored
        bool builtIn = false;   // its kind cannot be changed
    };
    // The whole catalogue, in its stored order (that of Id).
    QVector<Element> elements();

    // Adds an element with its caption exactly as given, its kind and its
    // pre-selection ('ticked': the row starts ticked); false, with nothing
    // added, when an element of that caption is there already.
    bool add(const QString &caption, Kind kind, bool ticked);

    // Whether an element is one of the built-in ones.
    static bool isBuiltIn(int id);
    // Removes an element the user added; false, with nothing removed, for
    // a built-in one.
    bool remove(int id);

private:
    TFDQuery &m_scratch;
    TFDCommand &m_command;
};
