#include "text/match.h"

#include "text/utf8text.h"

#include <algorithm>

namespace zib::match {

namespace {

bool isContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::size_t codePoints(std::string_view text) {
    return std::size_t(
        std::count_if(text.begin(), text.end(), [](char byte) { return !isContinuation(byte); }));
}

// Calls visit(word) for each word of field, in order, until it returns true; true then.
template <typename Visit> bool anyWord(std::string_view field, Visit visit) {
    std::size_t at = 0;
    while (at < field.size()) {
        while (at < field.size() && !isWordByte(field[at]))
            ++at;
        std::size_t end = at;
        while (end < field.size() && isWordByte(field[end]))
            ++end;
        if (end > at && visit(field.substr(at, end - at)))
            return true;
        at = end;
    }
    return false;
}

enum class WordMatch { None, Prefix, Typo };

// How word (of a query) meets the words of fields: the start of one, or one edit from one.
WordMatch matchWord(const Query::Word &word, const std::string_view *fields,
                    std::size_t fieldCount) {
    bool typo = false;
    for (std::size_t field = 0; field < fieldCount; ++field) {
        const bool prefix = anyWord(fields[field], [&](std::string_view candidate) {
            if (candidate.substr(0, word.text.size()) == word.text)
                return true;
            if (!typo)
                typo = typoOf(word, candidate);
            return false;
        });
        if (prefix)
            return WordMatch::Prefix;
    }
    return typo ? WordMatch::Typo : WordMatch::None;
}

} // namespace

Query::Query(std::string_view typed) : m_folded(foldedName(typed)) {
    anyWord(m_folded, [this](std::string_view word) {
        const std::size_t letters = codePoints(word);
        m_words.push_back({word, letters, letters >= kTypoMinimumLetters});
        return false;
    });
}

std::optional<Rank> rankInField(std::string_view field, std::string_view foldedQuery) {
    if (foldedQuery.empty())
        return std::nullopt;
    if (field == foldedQuery)
        return Rank::Exact;
    std::optional<Rank> best;
    for (std::size_t at = field.find(foldedQuery);
         at != std::string_view::npos && (!best || *best > Rank::WordPrefix);
         at = field.find(foldedQuery, at + 1)) {
        const Rank rank = rankAt(field, at, foldedQuery.size());
        if (!best || rank < *best)
            best = rank;
    }
    return best;
}

bool startsWord(std::string_view text, std::size_t at) {
    return at == 0 || !isWordByte(text[at - 1]);
}

bool startsAWord(std::string_view field, std::string_view word) {
    for (std::size_t at = field.find(word); at != std::string_view::npos;
         at = field.find(word, at + 1))
        if (startsWord(field, at))
            return true;
    return false;
}

Rank rankAt(std::string_view field, std::size_t at, std::size_t length) {
    if (at == 0)
        return length == field.size() ? Rank::Exact : Rank::Prefix;
    return startsWord(field, at) ? Rank::WordPrefix : Rank::Substring;
}

std::optional<Rank> forgivingRank(const Query &query, const std::string_view *fields,
                                  std::size_t fieldCount) {
    if (query.words().empty())
        return std::nullopt;
    Rank rank = Rank::AnyOrder;
    for (const Query::Word &word : query.words()) {
        switch (matchWord(word, fields, fieldCount)) {
        case WordMatch::None:
            return std::nullopt;
        case WordMatch::Typo:
            rank = Rank::OneTypo;
            break;
        case WordMatch::Prefix:
            break;
        }
    }
    if (rank == Rank::AnyOrder && query.words().size() < 2)
        return std::nullopt;
    return rank;
}

bool withinOneEdit(std::string_view a, std::string_view b) {
    if (a == b)
        return true;
    // What differs lies between the longest common start and the longest common end that
    // leaves the shorter text whole, each ending on a code point's first byte.
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t start = 0;
    while (start < shorter && a[start] == b[start])
        ++start;
    while (start > 0 && start < a.size() && isContinuation(a[start]))
        --start;
    std::size_t end = 0;
    while (end < shorter - start && a[a.size() - 1 - end] == b[b.size() - 1 - end])
        ++end;
    while (end > 0 && isContinuation(a[a.size() - end]))
        --end;
    const std::string_view restOfA = a.substr(start, a.size() - end - start);
    const std::string_view restOfB = b.substr(start, b.size() - end - start);
    const std::size_t lettersA = codePoints(restOfA), lettersB = codePoints(restOfB);
    if (lettersA + lettersB == 1) // one added or dropped
        return true;
    if (lettersA == 1 && lettersB == 1) // one changed
        return true;
    if (lettersA == 2 && lettersB == 2) { // two neighbours swapped
        std::size_t splitA = 1, splitB = 1;
        while (splitA < restOfA.size() && isContinuation(restOfA[splitA]))
            ++splitA;
        while (splitB < restOfB.size() && isContinuation(restOfB[splitB]))
            ++splitB;
        return restOfA.substr(0, splitA) == restOfB.substr(splitB) &&
               restOfA.substr(splitA) == restOfB.substr(0, splitB);
    }
    return false;
}

} // namespace zib::match
