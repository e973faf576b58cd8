#pragma once

#include <QString>
#include <memory>
#include <vector>

// The values of a prepared report's bound text boxes, one after the other,
// kept as text in large blocks with one end mark per value: a waybill's
// fourteen values cost their characters and 56 bytes, not fourteen strings.
class TRMValueTable
{
public:
    TRMValueTable() = default;
    TRMValueTable(const TRMValueTable &o) { *this = o; }
    TRMValueTable &operator=(const TRMValueTable &o);
    TRMValueTable(TRMValueTable &&) = default;
    TRMValueTable &operator=(TRMValueTable &&) = default;

    qint64 size() const { return qint64(m_ends.size()); }
    void append(QStringView value);
    // The value at 'i'; empty when there is none.
    QString at(qint64 i) const;
    void clear();

    // Longer values are cut to this many characters.
    static constexpr quint32 kBlock = 1u << 20;

private:
    std::vector<std::unique_ptr<char16_t[]>> m_blocks;
    std::vector<quint32> m_ends;   // where each value ends, over all blocks
    quint32 m_used = 0;            // characters used, over all blocks
};
