/*
 * Appends values into fixed blocks of kBlock UTF-16 characters and records where each value ends
 * in m_ends. at() then finds a value from its own end and the previous value's end.
 */
#include "platform/report/TRMValueTable.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

TRMValueTable &TRMValueTable::operator=(const TRMValueTable &o)
{
    if (this == &o)
        return *this;
    m_blocks.clear();
    for (size_t b = 0; b < o.m_blocks.size(); ++b) {
        m_blocks.emplace_back(new char16_t[kBlock]);
        // Only the used part of each block is copied: with 1,500,000 characters used, block 1
        // copies 451,424.
        const quint64 used = std::min<quint64>(kBlock, o.m_used - quint64(b) * kBlock);
        std::memcpy(m_blocks.back().get(), o.m_blocks[b].get(), used * sizeof(char16_t));
    }
    m_ends = o.m_ends;
    m_used = o.m_used;
    return *this;
}

void TRMValueTable::append(QStringView value)
{
    const quint32 n = quint32(qMin<qsizetype>(value.size(), kBlock));
    quint32 pos = m_used;
    // A value never spans two blocks: one that does not fit starts the next.
    if (n > 0 && pos % kBlock + n > kBlock)
        pos = (pos / kBlock + 1) * kBlock;
    // Checked before anything changes, so a throw leaves the table as it was.
    if (n > 0 && quint64(pos) + n > quint64(UINT32_MAX))
        throw std::runtime_error("报表内容过多");
    if (n > 0) {
        const size_t block = pos / kBlock;
        while (m_blocks.size() <= block)
            m_blocks.emplace_back(new char16_t[kBlock]);
        std::memcpy(m_blocks[block].get() + pos % kBlock, value.utf16(), n * sizeof(char16_t));
    }
    // An empty value leaves the position alone and records an end equal to the previous one.
    m_used = pos + n;
    m_ends.push_back(m_used);
}

QString TRMValueTable::at(qint64 i) const
{
    if (i < 0 || i >= size())
        return QString();
    const quint32 end = m_ends[size_t(i)];
    quint32 start = i > 0 ? m_ends[size_t(i - 1)] : 0;
    if (end == start)
        return QString();
    // Uses end - 1 so that a value ending exactly on a block boundary reads from its own block.
    // start is then raised to that block's start, which skips a tail left by a value that moved
    // on.
    const quint32 block = (end - 1) / kBlock;
    start = std::max(start, block * kBlock);
    return QString(reinterpret_cast<const QChar *>(m_blocks[block].get() + start % kBlock),
                   qsizetype(end - start));
}

void TRMValueTable::clear()
{
    m_blocks.clear();
    m_ends.clear();
    m_used = 0;
}
