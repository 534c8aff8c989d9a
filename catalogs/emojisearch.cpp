#include "catalogs/emojisearch.h"

#include "catalogs/emoji.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace zib::emoji {

namespace records {
extern const char kSearchText[];
extern const std::uint32_t kSearchFieldStart[];
extern const std::uint16_t kSearchFieldEmoji[];
extern const std::size_t kSearchFieldCount, kSearchWordsEnd;
} // namespace records

namespace {

// The fields as tools/emojigen laid them out (SearchFields there): folded at build time, so
// that the first search costs no more than the next.
struct AllFields {
    std::string_view text{records::kSearchText,
                          records::kSearchFieldStart[records::kSearchFieldCount]};
    const std::uint32_t *fieldStart = records::kSearchFieldStart; // and one past the last
    const std::uint16_t *emojiOf = records::kSearchFieldEmoji;
    std::size_t wordsEnd = records::kSearchWordsEnd;

    std::string_view field(std::size_t n) const {
        return text.substr(fieldStart[n], fieldStart[n + 1] - 1 - fieldStart[n]);
    }
    // The field that holds the byte at.
    std::size_t fieldAt(std::size_t at) const {
        return std::size_t(
                   std::upper_bound(fieldStart, fieldStart + records::kSearchFieldCount + 1, at) -
                   fieldStart) -
               1;
    }
};

// What one word of a query found in an emoji, worst first.
enum WordFound : std::uint8_t { NotFound, ByTypo, ByPrefix };

} // namespace

bool startsAWord(std::string_view word) {
    const AllFields all;
    return match::startsAWord(all.text.substr(0, all.wordsEnd), word);
}

std::vector<FoundEmoji> find(const match::Query &query) {
    std::vector<FoundEmoji> found;
    if (query.empty())
        return found;
    const AllFields all;
    const std::string_view text = all.text;
    const auto total = std::size_t(count());
    constexpr std::uint8_t kNone = 0xFF;

    // The whole query: each place it is found, ranked in the field there.
    std::vector<std::uint8_t> whole(total, kNone);
    const std::string &wanted = query.folded();
    std::size_t field = 0;
    for (std::size_t at = text.find(wanted); at != std::string_view::npos;
         at = text.find(wanted, at + 1)) {
        while (all.fieldStart[field + 1] <= at)
            ++field;
        const std::size_t start = all.fieldStart[field];
        if (at + wanted.size() >= all.fieldStart[field + 1]) // runs past the field's end
            continue;
        const auto rank = std::uint8_t(match::rankAt(all.field(field), at - start, wanted.size()));
        std::uint8_t &best = whole[all.emojiOf[field]];
        best = std::min(best, rank);
    }

    // Each word of the query: the emoji where it starts a word, or is one typo from one.
    const std::vector<match::Query::Word> &words = query.words();
    std::vector<std::uint8_t> forgiven(total, words.empty() ? NotFound : ByPrefix);
    std::vector<std::uint8_t> thisWord(total);
    for (const match::Query::Word &word : words) {
        std::fill(thisWord.begin(), thisWord.end(), NotFound);
        const std::string_view wordText = text.substr(0, all.wordsEnd);
        for (std::size_t at = wordText.find(word.text); at != std::string_view::npos;
             at = wordText.find(word.text, at + 1))
            if (match::startsWord(wordText, at))
                thisWord[all.emojiOf[all.fieldAt(at)]] = ByPrefix;
        if (word.typoForgiven) {
            for (std::size_t at = 0; at < wordText.size();) {
                while (at < wordText.size() && !match::isWordByte(wordText[at]))
                    ++at;
                std::size_t end = at;
                while (end < wordText.size() && match::isWordByte(wordText[end]))
                    ++end;
                if (match::typoOf(word, wordText.substr(at, end - at))) {
                    std::uint8_t &state = thisWord[all.emojiOf[all.fieldAt(at)]];
                    state = std::max<std::uint8_t>(state, ByTypo);
                }
                at = end;
            }
        }
        // A tone form has the words of its emoji too.
        for (std::size_t index = 0; index < total; ++index) {
            const auto base = std::size_t(at(int(index)).base);
            thisWord[index] = std::max(thisWord[index], thisWord[base]);
            forgiven[index] = std::min(forgiven[index], thisWord[index]);
        }
    }

    std::optional<match::Rank> baseRank; // of the last emoji without tone
    for (int index = 0; index < int(total); ++index) {
        const int base = at(index).base;
        const auto n = std::size_t(index), b = std::size_t(base);
        // A tone form has its emoji's fields too.
        const std::uint8_t wholeRank = std::min(whole[n], whole[b]);
        const std::uint8_t byWords = forgiven[n];
        std::optional<match::Rank> rank;
        if (wholeRank != kNone)
            rank = match::Rank(wholeRank);
        else if (byWords == ByPrefix && words.size() > 1) // forgivingRank's rule
            rank = match::Rank::AnyOrder;
        else if (byWords == ByTypo)
            rank = match::Rank::OneTypo;
        if (base == index)
            baseRank = rank;
        if (rank && (base == index || !baseRank || *rank < *baseRank))
            found.push_back({index, *rank});
    }
    return found;
}

const Entry &foundEntry(int index) {
    // Only the entries found are made: a search costs no more for the emoji it does not find.
    static std::mutex guard;
    static std::vector<std::unique_ptr<const Entry>> made(static_cast<std::size_t>(count()));
    const std::lock_guard<std::mutex> lock(guard);
    std::unique_ptr<const Entry> &entry = made[std::size_t(index)];
    if (!entry)
        entry = std::make_unique<const Entry>(entryOf(index));
    return *entry;
}

} // namespace zib::emoji
