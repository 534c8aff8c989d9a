#include "catalogs/emoticonlists.h"
#include "catalogs/emoticons.h"

#include "fake_controls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace zib;

namespace {

struct Filled : ::testing::Test {
    fakes::Log log;
    fakes::Label muestra{log, QStringLiteral("*<:-)")};
    fakes::Clipboard clipboard{log};
    fakes::ListBox Lista1{log, QStringLiteral("Lista1")};
    fakes::ListBox Lista2{log, QStringLiteral("Lista2")};

    void SetUp() override {
        Lista1.onClick = [this] { zib::Lista1_Click(Lista1, Lista2, muestra, clipboard); };
        zib::FillEmoticonLists(Lista1, Lista2);
    }
};

} // namespace

TEST(EmoticonTable, NamesAreUniqueAndOnlyOneCodeRepeats) {
    std::set<std::string> names;
    std::multiset<std::string> codes;
    for (const zib::Emoticon &e : zib::kEmoticons) {
        names.insert(e.name);
        codes.insert(e.code);
    }
    EXPECT_EQ(names.size(), 88u);
    for (const std::string &code : codes)
        EXPECT_EQ(codes.count(code), code == ":-*" ? 2u : 1u) << code;
}

TEST_F(Filled, FillsNamesThenCodesThenSelectsTheFirstName) {
    EXPECT_EQ(log.calls.mid(0, 3), QStringList({"Lista1 refresh after 88",
                                                "Lista2 refresh after 88", "Lista1 select 0"}));
    EXPECT_EQ(log.calls.mid(3), QStringList({"size 18", "caption (A)", "clear", "copy (A)"}));
    EXPECT_EQ(Lista1.itemCount(), 88);
    EXPECT_EQ(Lista2.itemCount(), 88);
    EXPECT_EQ(clipboard.text, QStringLiteral("(A)"));
}

TEST_F(Filled, EachNameCopiesItsOwnCode) {
    const struct {
        int position;
        const char *name;
        const char *code;
    } cases[] = {
        {6, "Beso", ":-*"},
        {12, "Cara de perro", "(&&)"},
        {19, "Contar secretos", ":-*"},
        {30, "Enseñar los dientes", "8o|"},
        {36, "Homero Simpson", "(_8-(|)"},
        {40, "Lengua afuera", ":-P"},
        {41, "Lenguetazo", ":-P~"},
        {42, "LLorando", ":'-("},
        {60, "Realmente feliz", ":-))"},
        {68, "Santa Claus o Papá Noel", "*<:-)"},
        {70, "Soñoliento", "|-)"},
        {71, "Sonrisa", ":-)"},
        {74, "También llorando", ":~"},
        {76, "Te tengo echado el ojo", ".)"},
        {84, "usuario tiene gripe", ":-'|"},
        {87, "Vaso de martini", "(D)"},
        {0, "Angel 1", "(A)"},
    };
    for (const auto &c : cases) {
        muestra.setFontSize(10);
        Lista1.setSelectedIndex(c.position);
        EXPECT_EQ(Lista1.selectedText(), QString::fromUtf8(c.name)) << c.position;
        EXPECT_EQ(muestra.caption(), QString::fromUtf8(c.code)) << c.name;
        EXPECT_EQ(muestra.fontSize(), 18) << c.name;
        EXPECT_EQ(clipboard.text, QString::fromUtf8(c.code)) << c.name;
    }
}
