#pragma once

#include "platform/data/XmlGuardDevice.h"

#include <QString>
#include <QXmlStreamReader>
#include <memory>

class ZipArchive;

// One XML part of a zipped workbook, read as a stream: the entry inflated a
// piece at a time and its markup checked on the way (no tag with a great
// many attributes, no run of text longer than a cell can hold, no elements
// nested hundreds deep), so that a hostile part costs neither minutes nor
// the whole part in memory.
class XmlPartStream
{
public:
    XmlPartStream(const ZipArchive &zip, const QString &part);

    const QString name;
    QXmlStreamReader xml;

    // ESheetError naming the part and what is wrong with it, when the
    // reader has met anything: a damaged entry, a limit passed, a malformed
    // document.
    void check() const;

private:
    std::unique_ptr<QIODevice> m_entry;
    std::unique_ptr<XmlGuardDevice> m_guard;
};
