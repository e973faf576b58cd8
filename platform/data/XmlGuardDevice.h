#pragma once

#include <QIODevice>
#include <QString>

// Hands the bytes of an XML document from 'source' to a reader, looking at
// the markup on the way, and ends the input where the document goes beyond
// what a reader can take in bounded time and memory:
// - a tag with more than 'maxAttributes' attributes (Qt's reader compares
//   every attribute of a tag with every other one: 300,000 of them take
//   minutes);
// - a run of text (or CDATA) between two tags longer than 'maxTextBytes'
//   bytes, when it is not negative (Qt's reader holds a whole run at once);
// - elements nested more than 'maxDepth' deep (Qt's reader holds every open
//   element, some 165 bytes each: a few million levels fit in a small file
//   and take gigabytes).
// The device reads ahead of the reader: the reader sees the document cut
// short only when it gets to that point; fault() says what was wrong there,
// and is empty while nothing was.
class XmlGuardDevice : public QIODevice
{
public:
    struct Limits {
        int maxAttributes = 128;
        qint64 maxTextBytes = -1;
        int maxDepth = 256;
    };

    XmlGuardDevice(QIODevice *source, Limits limits);

    QString fault() const { return m_fault; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    enum State { Text, Open, Bang, Comment, CData, Pi, Declaration, DeclarationQuote, EndTag, Tag, TagQuote };

    bool scan(char c);

    QIODevice *m_source;
    Limits m_limits;
    QString m_fault;
    State m_state = Text;
    QByteArray m_bang;     // what follows "<!" until it says which markup it is
    int m_closing = 0;     // characters of the closing "-->", "]]>" or "?>" seen
    char m_quote = 0;
    int m_attributes = 0;
    bool m_slash = false;  // the tag's last character was '/': it closes itself
    int m_depth = 0;       // elements open
    qint64 m_text = 0;
};
