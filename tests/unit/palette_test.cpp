#include "catalogs/emoticons.h"
#include "catalogs/palette.h"
#include "catalogs/palettecell.h"

#include "fake_controls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace zib;

TEST(PaletteCodes, AreDistinctAndAllButThreeStandInTheNamedCatalog) {
    std::set<std::string> named, palette, missing;
    for (const zib::Emoticon &e : zib::kEmoticons)
        named.insert(e.code);
    for (const char *code : zib::PaletteCodes) {
        palette.insert(code);
        if (!named.count(code))
            missing.insert(code);
    }
    EXPECT_EQ(palette.size(), 52u);
    EXPECT_EQ(missing, (std::set<std::string>{"(8)", "(M)", "(&)"}));
}

TEST(PaletteGrid, ThirteenCellsToARow) {
    const struct {
        int n, left, top;
    } cells[] = {{0, 75, 75},   {1, 450, 75},    {12, 4575, 75},
                 {13, 75, 450}, {21, 3075, 450}, {51, 4575, 1200}};
    for (const auto &c : cells) {
        EXPECT_EQ(zib::PaletteCellLeft(c.n), c.left) << c.n;
        EXPECT_EQ(zib::PaletteCellTop(c.n), c.top) << c.n;
    }
}

TEST(iconoX_Click, ShowsAndCopiesTheCellsCodeAtCodeSize) {
    const struct {
        int index;
        const char *code;
    } cells[] = {{0, ":-)"},   {5, "<:o)"}, {21, "(^)"},  {30, "(&)"},
                 {36, "(sn)"}, {37, "(T)"}, {47, "(pl)"}, {51, ":-#"}};
    for (const auto &c : cells) {
        fakes::Log log;
        fakes::Label muestra(log, QStringLiteral("Nos vemos"));
        fakes::Clipboard clipboard(log);
        zib::iconoX_Click(c.index, muestra, clipboard);
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(log.calls, QStringList({"size 18", "caption " + code, "clear", "copy " + code}));
    }
}

TEST(iconoX_Click, AnIndexOutsideTheTableCopiesThePreviewUnchanged) {
    for (int index : {-1, 52, 32767}) {
        fakes::Log log;
        fakes::Label muestra(log, QStringLiteral("Te amo"));
        fakes::Clipboard clipboard(log);
        zib::iconoX_Click(index, muestra, clipboard);
        EXPECT_EQ(log.calls, QStringList({"size 18", "clear", "copy Te amo"})) << index;
    }
}
