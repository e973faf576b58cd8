#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>
#include <optional>

class PrintList;
class TFDCommand;
class TFDQuery;
class TreeTable;

// One element placed on a template: a row of kuaidican.
struct TemplateElement
{
    QString id;          // the row's Id, as the boxes keep it
    int element = 0;     // the catalogue element, mocanid
    QString caption;     // biaoti: also the name of the list column it fills
    QRect box;           // left, top, widt, heigh in layout pixels
    int kind = 0;        // leixin: 1 sender, 2 tick box
};

// A template's paper size in millimetres, as stored, and its picture.
struct TemplatePaper
{
    QVariant width;       // pWidth
    QVariant height;      // PHeight
    QByteArray picture;   // pic: the JPEG's bytes, empty when it has none
};

// A box as the layout shows it, to be stored into its element row.
struct ElementBox
{
    QString id;          // the element row's Id
    QString text;        // the box's text; a tick box's text starts with "√"
    QRect box;
};

// What is stored about templates: the element rows read for the designer,
// the template view and the print; the save of paper size, picture and
// boxes; and the delete of a part of the template tree with everything that
// belongs to its templates. Reads and writes go through the data window's
// scratch query, its connection and the command, changes through the
// transaction guard.
class TemplateStore
{
public:
    TemplateStore(TFDQuery &scratch, TFDCommand &command);

    enum Order {
        AsStored,    // the order the rows were stored in
        ByElement    // by catalogue element
    };
    // The element rows of a template, read through 'scratch'; -1 matches
    // none.
    static QList<TemplateElement> elements(TFDQuery &scratch, int templateId, Order order);

    // The picture row of a template (its first by Id), read through
    // 'scratch'; none when the template has no row.
    static std::optional<TemplatePaper> paper(TFDQuery &scratch, int templateId);

    // Whether the picture chosen in the designer (its file, whether one was
    // chosen since the last save, and the template it was chosen for) goes
    // into the template being saved: only into the one it was chosen for.
    static bool pictureGoesTo(int templateId, bool chosen, const QString &file, int owner);

    // Stores a template's paper size in millimetres, its picture when one is
    // given, and its boxes, all together or nothing. A row that already
    // holds this size and keeps its picture is not written again. A box
    // whose element row is gone is skipped.
    void save(int templateId, int widthMm, int heightMm, const QByteArray *picture,
              const QList<ElementBox> &boxes);

    // Deletes template 'templateId' of the template tree 'tree' with every
    // template below it, and for each template deleted its element rows,
    // its picture row and its print list, in one change: all of it, or on
    // an error (raised again) none of it. Gives the ids of the deleted
    // templates.
    QList<int> deleteSubtree(const TreeTable &tree, int templateId);

    // Whether a template is still there: its tree row exists (a window may
    // still show a node that the designer has deleted). The root, 0, is no
    // row and always there.
    static bool exists(TFDQuery &scratch, int templateId);

    // Whether a catalogue element is placed on a template.
    bool isPlaced(int templateId, int element);
    // Places a catalogue element on the template of 'list': the list's
    // column named by the caption and the element row with its box, kind
    // and built-in flag, together or neither. The row is one insert: no
    // result set is read to append it to, the scratch query is left closed.
    void place(PrintList &list, const TemplateElement &e, bool builtIn);

    // Stores the boxes into their element rows, all together or nothing.
    void saveBoxes(int templateId, const QList<ElementBox> &boxes);

    // What belongs to one template: its element rows, its picture row and
    // its print list.
    void removeBelongings(int templateId);

private:

    TFDQuery &m_scratch;
    TFDCommand &m_command;
};
