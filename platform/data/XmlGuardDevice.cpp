/*
 * Passes bytes from the source device through to a reader and runs a state machine over the
 * markup, one byte at a time. When scan() finds a limit crossed it sets m_fault. readData then
 * hands over only the bytes before the one at fault and returns -1 on every later call. Depth
 * grows at each opening tag that does not close itself and shrinks at end tags.
 */
#include "platform/data/XmlGuardDevice.h"

XmlGuardDevice::XmlGuardDevice(QIODevice *source, Limits limits) : m_source(source), m_limits(limits)
{
    open(QIODevice::ReadOnly);
}

qint64 XmlGuardDevice::bytesAvailable() const
{
    // After a fault only the bytes already buffered are still offered.
    return QIODevice::bytesAvailable() + (m_fault.isEmpty() ? m_source->bytesAvailable() : 0);
}

bool XmlGuardDevice::atEnd() const
{
    return QIODevice::bytesAvailable() == 0 && (!m_fault.isEmpty() || m_source->atEnd());
}

qint64 XmlGuardDevice::readData(char *data, qint64 maxSize)
{
    if (!m_fault.isEmpty())
        return -1;
    const qint64 n = m_source->read(data, maxSize);
    for (qint64 i = 0; i < n; ++i)
        if (!scan(data[i]))
            return i;
    return n;
}

// One byte of the document; false when it goes beyond a limit.
bool XmlGuardDevice::scan(char c)
{
    switch (m_state) {
    case Text:
        if (c == '<') {
            m_state = Open;
            // The count restarts at each '<', so the limit applies to each run of text on its own.
            m_text = 0;
        } else if (m_limits.maxTextBytes >= 0 && ++m_text > m_limits.maxTextBytes) {
            m_fault = QStringLiteral("文字超过 %1 字节").arg(m_limits.maxTextBytes);
            return false;
        }
        break;
    case Open:
        if (c == '!') {
            m_state = Bang;
            m_bang.clear();
        } else if (c == '?') {
            m_state = Pi;
            m_closing = 0;
        } else if (c == '/') {
            m_state = EndTag;
        } else {
            m_state = Tag;
            m_attributes = 0;
            m_slash = false;
        }
        break;
    case Bang: {
        static const QByteArray comment("--");
        static const QByteArray cdata("[CDATA[");
        m_bang += c;
        if (m_bang == comment) {
            m_state = Comment;
            m_closing = 0;
        } else if (m_bang == cdata) {
            m_state = CData;
            m_closing = 0;
        } else if (!comment.startsWith(m_bang) && !cdata.startsWith(m_bang)) {
            m_state = Declaration;
            return scan(c);
        }
        break;
    }
    case Comment:
    case CData:
        if (c == '>' && m_closing >= 2) {
            m_state = Text;
        } else {
            const char closer = m_state == Comment ? '-' : ']';
            // The count of closing characters is capped at 2, so "--->" still ends a comment.
            m_closing = c == closer ? qMin(m_closing + 1, 2) : 0;
            // The text count was reset at '<' and is not reset when CDATA ends, so the CDATA bytes
            // and the text after them count as one run.
            if (m_state == CData && m_limits.maxTextBytes >= 0 && ++m_text > m_limits.maxTextBytes) {
                m_fault = QStringLiteral("文字超过 %1 字节").arg(m_limits.maxTextBytes);
                return false;
            }
        }
        break;
    case Pi:
        if (c == '>' && m_closing)
            m_state = Text;
        else
            m_closing = c == '?';
        break;
    case Declaration:
        if (c == '"' || c == '\'') {
            m_state = DeclarationQuote;
            m_quote = c;
        } else if (c == '>') {
            m_state = Text;
        }
        break;
    case DeclarationQuote:
        if (c == m_quote)
            m_state = Declaration;
        break;
    case EndTag:
        if (c == '>') {
            m_state = Text;
            // A stray end tag never takes the depth below zero.
            if (m_depth > 0)
                --m_depth;
        }
        break;
    case Tag:
        if (c == '"' || c == '\'') {
            m_state = TagQuote;
            m_quote = c;
        } else if (c == '=') {
            // Each '=' outside quotes counts as one attribute.
            if (++m_attributes > m_limits.maxAttributes) {
                m_fault = QStringLiteral("一个标签有超过 %1 个属性").arg(m_limits.maxAttributes);
                return false;
            }
        } else if (c == '>') {
            m_state = Text;
            // m_slash holds only the byte just before, so "<a/>" closes itself and does not add to
            // the depth.
            if (!m_slash && ++m_depth > m_limits.maxDepth) {
                m_fault = QStringLiteral("元素嵌套超过 %1 层").arg(m_limits.maxDepth);
                return false;
            }
        }
        m_slash = c == '/';
        break;
    case TagQuote:
        if (c == m_quote)
            m_state = Tag;
        break;
    }
    return true;
}
