#include "catalogs/acronyms.h"

#include "fake_controls.h"

#include <gtest/gtest.h>

using namespace zib;

namespace {

// A meaning list kept in plain code-point order: the handlers must not depend on positions.
class SortedList : public fakes::ListBox {
public:
    using fakes::ListBox::ListBox;
    void append(const QString &text) override {
        auto at = std::upper_bound(items.begin(), items.end(), text);
        items.insert(at, text);
    }
};

struct Acronyms : ::testing::Test {
    fakes::Log log;
    fakes::Label muestra{log, QStringLiteral("(A)")};
    fakes::Clipboard clipboard{log};
    fakes::ListBox ListaA{log, QStringLiteral("ListaA")};
    SortedList ListaB{log, QStringLiteral("ListaB")};
    zib::AcronymCells table;

    void SetUp() override {
        ListaA.onClick = [this] { zib::ListaA_Click(table, ListaA, muestra, clipboard); };
        ListaB.onClick = [this] { zib::ListaB_Click(table, ListaB, muestra, clipboard); };
        zib::FillAcronymLists(table, ListaA, ListaB);
        log.calls.clear();
    }
    // Every position of the meaning list that holds `meaning`.
    QList<int> positionsOf(const QString &meaning) const {
        QList<int> at;
        for (int i = 0; i < ListaB.itemCount(); ++i)
            if (ListaB.itemText(i) == meaning)
                at << i;
        return at;
    }
};

} // namespace

TEST_F(Acronyms, FillingListsAcronymsInRowOrderAndEveryMeaningOnce) {
    EXPECT_EQ(ListaA.itemCount(), 306);
    EXPECT_EQ(ListaB.itemCount(), 306);
    for (int r = 0; r < zib::kAcronymCount; ++r) {
        EXPECT_EQ(ListaA.itemText(r), table[r][0]);
        EXPECT_EQ(table[r][0], QString::fromUtf8(zib::kAcronymRows[r].acronym));
        EXPECT_EQ(table[r][1], QString::fromUtf8(zib::kAcronymRows[r].meaning));
    }
    EXPECT_EQ(ListaA.itemText(4), QStringLiteral(">U!"));
    EXPECT_EQ(positionsOf(QStringLiteral("Te amo")).size(), 3);
    EXPECT_EQ(ListaA.selectedIndex(), -1) << "filling selects nothing";
}

TEST_F(Acronyms, AnAcronymCopiesTheMeaningOfItsOwnRow) {
    const struct {
        int row;
        const char *meaning;
    } rows[] = {{58, "Cuida tu trasero"}, {59, "Nos vemos"},
                {68, "Enlace roto"},      {69, "Descarga"},
                {75, "¿Lo encontraste"},  {2, "¿como?"},
                {221, "No te preocupes"}, {222, "No mucho"},
                {241, "Pedazo de m***a"}, {192, "Riendome tanto que me duele el ombligo"}};
    for (const auto &r : rows) {
        log.calls.clear();
        ListaA.setSelectedIndex(r.row);
        const QString meaning = QString::fromUtf8(r.meaning);
        EXPECT_EQ(log.calls.mid(1),
                  QStringList({"size 10", "caption " + meaning, "clear", "copy " + meaning}))
            << r.row;
    }
}

TEST_F(Acronyms, AMeaningCopiesTheAcronymOfItsLowestRow) {
    const struct {
        const char *meaning;
        const char *acronym;
    } meanings[] = {{"Adios por ahora", "B4N"},
                    {"Nos vemos", "CU"},
                    {"Nos vemos pronto", "CUS"},
                    {"No te preocupes", "DW"},
                    {"Besos y abrazos", "H&K"},
                    {"No lo se", "IDK"},
                    {"Te amo", "ILU"},
                    {"Lo siento", "IMS"},
                    {"Solo bromeaba", "J/K"},
                    {"Hazmelo saber", "JLMK"},
                    {"Tarde / mas tarde", "L8"},
                    {"No mucho", "N2M"},
                    {"Gracias", "THX"},
                    {"Te hablo mas tarde", "TLK2UL8R"},
                    {"Eres bienvenido", "YVW"},
                    {"Cuida tu trasero", "CYA"},
                    {"¿como?", "?"},
                    {"Sin", "W/O"}};
    for (const auto &m : meanings) {
        const QString meaning = QString::fromUtf8(m.meaning);
        const QList<int> at = positionsOf(meaning);
        ASSERT_FALSE(at.isEmpty()) << m.meaning;
        for (int position : at) {
            ListaB.setSelectedIndex(-1);
            log.calls.clear();
            ListaB.setSelectedIndex(position);
            EXPECT_EQ(muestra.fontSize(), 10);
            EXPECT_EQ(clipboard.text, QString::fromLatin1(m.acronym)) << m.meaning;
            EXPECT_EQ(muestra.caption(), QString::fromLatin1(m.acronym));
        }
    }
}

TEST_F(Acronyms, AMeaningWithNoRowOnlyShrinksThePreview) {
    clipboard.text = QStringLiteral("untouched");
    ListaB.items << QStringLiteral("nos vemos"); // differs from a meaning in case only
    ListaB.setSelectedIndex(ListaB.itemCount() - 1);
    EXPECT_EQ(log.calls, QStringList({"ListaB select 306", "size 10"}));
    EXPECT_EQ(muestra.caption(), QStringLiteral("(A)"));
    EXPECT_EQ(clipboard.text, QStringLiteral("untouched"));
}

TEST_F(Acronyms, NoSelectedAcronymShowsNothing) {
    zib::ListaA_Click(table, ListaA, muestra, clipboard);
    EXPECT_EQ(log.calls, QStringList({"size 10"}));
}
