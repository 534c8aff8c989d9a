#include "catalogs/emojifields.h"

#include "catalogs/emoji.h"
#include "text/utf8text.h"

#include <string>
#include <vector>

namespace zib::emoji {

namespace {

// Every folded field in one text, and each emoji's fields as views into it.
struct AllFields {
    std::string text;
    std::vector<std::string_view> fields;
    std::vector<std::size_t> firstField; // of each emoji, and one past the last

    AllFields() {
        const int total = count();
        std::vector<std::pair<std::size_t, std::size_t>> spans; // offset and length in text
        firstField.reserve(std::size_t(total) + 1);
        const auto add = [&](std::string_view field) {
            const std::size_t offset = text.size();
            appendFolded(text, field);
            spans.emplace_back(offset, text.size() - offset);
        };
        for (int index = 0; index < total; ++index) {
            const Emoji emoji = at(index);
            firstField.push_back(spans.size());
            add(emoji.name);
            for (const std::string_view keyword : keywordsOf(emoji))
                add(keyword);
        }
        firstField.push_back(spans.size());
        // Views only once the text has stopped growing.
        fields.reserve(spans.size());
        for (const auto &[offset, length] : spans)
            fields.emplace_back(text.data() + offset, length);
    }
};

} // namespace

FoldedFields foldedFields(int index) {
    static const AllFields all;
    const std::size_t first = all.firstField[std::size_t(index)];
    return {all.fields.data() + first, all.firstField[std::size_t(index) + 1] - first};
}

} // namespace zib::emoji
