#include "catalogs/pages.h"

#include "fake_controls.h"

#include <gtest/gtest.h>

using namespace zib;

namespace {
struct Control : platform::IControl {
    explicit Control(int twips) : twips(twips) {}
    int top() const override { return twips; }
    void setTop(int to) override { twips = to; }
    int twips;
};
} // namespace

TEST(lbl_X_Click, AlternatesBetweenTheTwoPages) {
    fakes::Log log;
    fakes::Label lbl_X(log, QStringLiteral("Acronimos"));
    Control Picture1(1800), ListaA(4425), ListaB(4425);
    const struct {
        const char *caption;
        int picture, lists;
    } after[] = {{"Emoticons", 5000, 1800},
                 {"Acronimos", 1800, 5000},
                 {"Emoticons", 5000, 1800},
                 {"Acronimos", 1800, 5000}};
    for (const auto &state : after) {
        zib::lbl_X_Click(lbl_X, Picture1, ListaA, ListaB);
        EXPECT_EQ(lbl_X.caption(), QString::fromLatin1(state.caption));
        EXPECT_EQ(Picture1.twips, state.picture);
        EXPECT_EQ(ListaA.twips, state.lists);
        EXPECT_EQ(ListaB.twips, state.lists);
    }
}

TEST(lbl_X_Click, OnlyTheExactCaptionMeansThePaletteIsInView) {
    for (const char *caption : {"acronimos", "Acronimos ", "Acrónimos", ""}) {
        fakes::Log log;
        fakes::Label lbl_X(log, QString::fromUtf8(caption));
        Control Picture1(5000), ListaA(1800), ListaB(1800);
        zib::lbl_X_Click(lbl_X, Picture1, ListaA, ListaB);
        EXPECT_EQ(lbl_X.caption(), QStringLiteral("Acronimos")) << caption;
        EXPECT_EQ(Picture1.twips, 1800);
        EXPECT_EQ(ListaA.twips, 5000);
    }
}
