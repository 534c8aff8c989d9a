#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace zib {

// The rows of a catalog with a given text, found in constant time: an open-addressed table
// of the distinct texts' hashes, each slot the first row with its text, and from each row the
// next one with the same text. It holds rows, not pointers, so it stays right when its
// catalog is copied or moved; each call takes the function that gives a row's text (a
// string_view).
class RowIndex {
public:
    RowIndex() = default;

    // Rows 0 to count - 1 by textOf(row).
    template <typename TextOf> static RowIndex of(std::size_t count, TextOf textOf) {
        RowIndex index;
        std::size_t capacity = 8;
        while (capacity < 2 * count)
            capacity *= 2;
        const std::size_t mask = capacity - 1;
        index.m_slots.resize(capacity);
        index.m_next.assign(count, -1);
        std::vector<int> last(capacity, -1); // the last row of each slot's text so far
        for (std::size_t row = 0; row < count; ++row) {
            const std::string_view text = textOf(int(row));
            const std::uint32_t hash = hashOf(text);
            std::size_t at = hash & mask;
            for (; index.m_slots[at].row >= 0; at = (at + 1) & mask)
                if (index.m_slots[at].hash == hash && textOf(index.m_slots[at].row) == text)
                    break;
            if (index.m_slots[at].row < 0)
                index.m_slots[at] = {hash, int(row)};
            else
                index.m_next[std::size_t(last[at])] = int(row);
            last[at] = int(row);
        }
        return index;
    }

    // The first row whose text is text and that accept(row) takes, or -1.
    template <typename TextOf, typename Accept>
    int firstWith(std::string_view text, TextOf textOf, Accept accept) const {
        if (m_slots.empty())
            return -1;
        const std::size_t mask = m_slots.size() - 1;
        const std::uint32_t hash = hashOf(text);
        for (std::size_t at = hash & mask; m_slots[at].row >= 0; at = (at + 1) & mask) {
            if (m_slots[at].hash != hash || textOf(m_slots[at].row) != text)
                continue;
            for (int row = m_slots[at].row; row >= 0; row = m_next[std::size_t(row)])
                if (accept(row))
                    return row;
            return -1;
        }
        return -1;
    }

    // The first row whose text is text, or -1.
    template <typename TextOf> int firstWith(std::string_view text, TextOf textOf) const {
        return firstWith(text, textOf, [](int) { return true; });
    }

    // The next row after row with its text, or -1; no hash is made.
    int nextWithSameText(int row) const {
        return row >= 0 && std::size_t(row) < m_next.size() ? m_next[std::size_t(row)] : -1;
    }
    std::size_t rowCount() const { return m_next.size(); }

private:
    static std::uint32_t hashOf(std::string_view text) {
        return std::uint32_t(std::hash<std::string_view>()(text));
    }

    struct Slot {
        std::uint32_t hash = 0;
        int row = -1; // the first row with the slot's text; -1: empty
    };
    std::vector<Slot> m_slots; // a power of two, at most half full
    std::vector<int> m_next;   // for each row the next with its text, or -1
};

} // namespace zib
