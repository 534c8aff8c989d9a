#include "catalogs/rowindex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zib::RowIndex;

namespace {

// Many rows, most texts repeated: the index answers as a scan of the rows does, for every
// text, for texts no row has, and with a test that passes over rows.
TEST(RowIndex, FindsTheFirstRowWithATextAsAScanDoes) {
    std::vector<std::string> texts;
    for (int row = 0; row < 5000; ++row)
        texts.push_back("t" + std::to_string(row * 7919 % 1237));
    texts.push_back("");
    const auto textOf = [&texts](int row) { return std::string_view(texts[std::size_t(row)]); };
    const RowIndex index = RowIndex::of(texts.size(), textOf);
    const auto scan = [&texts](std::string_view text, int from) {
        for (std::size_t row = std::size_t(from); row < texts.size(); ++row)
            if (texts[row] == text)
                return int(row);
        return -1;
    };
    std::vector<std::string> probes = texts;
    probes.insert(probes.end(), {"t1237", "absent", "t"});
    for (const std::string &probe : probes) {
        EXPECT_EQ(index.firstWith(probe, textOf), scan(probe, 0)) << probe;
        EXPECT_EQ(index.firstWith(probe, textOf, [](int row) { return row >= 2500; }),
                  scan(probe, 2500))
            << probe;
    }
    EXPECT_EQ(RowIndex().firstWith("t1", textOf), -1) << "an index of nothing";
}

} // namespace
