#include "catalogs/pages.h"

#include "fakes.h"

#include <gtest/gtest.h>

namespace {
struct Control : platform::IControl {
    explicit Control(int top) : top(top) {}
    int Top() const override { return top; }
    void setTop(int twips) override { top = twips; }
    int top;
};
} // namespace

TEST(lbl_X_Click, AlternatesBetweenTheTwoPages) {
    fakes::Log log;
    fakes::Label lbl_X(log, QStringLiteral("Acronimos"));
    Control Picture1(1800), ListaA(4425), ListaB(4425);
    const struct {
        const char *caption;
        int picture, lists;
    } after[] = {{"Emoticons", 5000, 1800}, {"Acronimos", 1800, 5000},
                 {"Emoticons", 5000, 1800}, {"Acronimos", 1800, 5000}};
    for (const auto &state : after) {
        zib::lbl_X_Click(lbl_X, Picture1, ListaA, ListaB);
        EXPECT_EQ(lbl_X.Caption(), QString::fromLatin1(state.caption));
        EXPECT_EQ(Picture1.top, state.picture);
        EXPECT_EQ(ListaA.top, state.lists);
        EXPECT_EQ(ListaB.top, state.lists);
    }
}

TEST(lbl_X_Click, OnlyTheExactCaptionMeansThePaletteIsInView) {
    for (const char *caption : {"acronimos", "Acronimos ", "Acrónimos", ""}) {
        fakes::Log log;
        fakes::Label lbl_X(log, QString::fromUtf8(caption));
        Control Picture1(5000), ListaA(1800), ListaB(1800);
        zib::lbl_X_Click(lbl_X, Picture1, ListaA, ListaB);
        EXPECT_EQ(lbl_X.Caption(), QStringLiteral("Acronimos")) << caption;
        EXPECT_EQ(Picture1.top, 1800);
        EXPECT_EQ(ListaA.top, 5000);
    }
}
