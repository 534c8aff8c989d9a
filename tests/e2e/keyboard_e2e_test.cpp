// zib driven with keys alone: a table of keys pressed in the focused window and the effect a
// user sees, the clipboard, the window's state or the goodbye box. Each row runs on its
// own desktop, from the window as startup leaves it, the emoticon list focused.

#include "copied_picture.h"
#include "xsession.h"
#include "zib_app.h"

#include <QImage>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zib::e2e {
namespace {

const QString kUntouched = QStringLiteral("nothing copied yet");
const QString kGoodbyeTitle = QStringLiteral(" Dr. Vorlund's ZIB");

enum class Effect {
    Copies,      // the clipboard holds `text`
    CopiesImage, // the clipboard holds the picture of cell `text` as an image, and no text
    Unpins,      // the window is no longer kept above the others
    HidesToTray, // the window is gone, its icon is in the tray
    SaysGoodbye, // the goodbye box instead of the window; Return on it ends the program
};

struct KeyCase {
    const char *name;
    QStringList keys; // X keysym names, as xdotool presses them
    Effect effect;
    QString text = {};
};

void PrintTo(const KeyCase &c, std::ostream *os) {
    *os << c.name << " (" << c.keys.join(QLatin1Char(' ')).toStdString() << ")";
}

class Keys : public SessionTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    // Starts zib, waits for the end of its startup, and gives its window the keyboard.
    void launch() {
        SessionTest::launch();
        ASSERT_TRUE(waitFor([&] { return onTop(); })) << statesText(*x, window);
        ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));
        ASSERT_TRUE(x->activate(window)) << "the window cannot have the focus";
    }

    bool onTop() { return hasState(*x, window, QStringLiteral("_NET_WM_STATE_ABOVE")); }
    bool shown() {
        const auto info = x->windowInfo(window);
        return info && info->viewable;
    }
};

TEST_P(Keys, HaveTheirEffect) {
    const KeyCase &c = GetParam();
    launch();
    if (c.effect == Effect::Copies)
        x->setClipboard(kUntouched); // so that a copy of what startup copied shows too
    ASSERT_TRUE(x->activate(window));
    x->pressKeys(c.keys);

    switch (c.effect) {
    case Effect::Copies:
        EXPECT_TRUE(clipboardBecomes(*x, c.text));
        break;
    case Effect::CopiesImage: {
        const QImage picture(QStringLiteral(ZIB_PALETTE_DIR "/%1.gif").arg(c.text));
        const auto pasted = [&] {
            return x->run({QStringLiteral("xclip"), QStringLiteral("-o"),
                           QStringLiteral("-selection"), QStringLiteral("clipboard"),
                           QStringLiteral("-t"), QStringLiteral("image/png")},
                          5s);
        };
        ASSERT_TRUE(waitFor([&] { return pasted().status.success(); }));
        EXPECT_TRUE(
            pictures::isWholePixelEnlargement(QImage::fromData(pasted().out, "PNG"), picture));
        EXPECT_EQ(x->clipboard().value_or(QString()), QString()) << "a text beside the picture";
        break;
    }
    case Effect::Unpins:
        EXPECT_TRUE(waitFor([&] { return !onTop(); })) << statesText(*x, window);
        EXPECT_TRUE(shown());
        break;
    case Effect::HidesToTray:
        EXPECT_TRUE(waitFor([&] { return !shown() && trayIcons(*x, *zib).size() == 1; }))
            << "shown: " << shown() << ", tray icons: " << trayIcons(*x, *zib).size();
        break;
    case Effect::SaysGoodbye: {
        const WindowId box = waitForWindowTitled(*x, *zib, kGoodbyeTitle);
        EXPECT_FALSE(shown()) << "the window stays with the goodbye box";
        ASSERT_TRUE(zib->isRunning()) << "ended before the box was closed";
        ASSERT_TRUE(x->activate(box));
        x->pressKeys({QStringLiteral("Return")});
        const auto status = zib->waitForExit(10s);
        ASSERT_TRUE(status) << "still running after Return on the goodbye box";
        EXPECT_TRUE(status->success()) << status->toString().toStdString();
        return;
    }
    }
    EXPECT_TRUE(zib->isRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    ::testing::Values(
        // The emoticon list, focused from the start.
        KeyCase{"DownCopiesTheNextEmoticon",
                {QStringLiteral("Down")},
                Effect::Copies,
                QStringLiteral("0:-)")},
        KeyCase{"EndCopiesTheLastEmoticon",
                {QStringLiteral("End")},
                Effect::Copies,
                QStringLiteral("(D)")},
        KeyCase{"ReturnCopiesTheFocusedEntry",
                {QStringLiteral("Return")},
                Effect::Copies,
                QStringLiteral("(A)")},
        // Tab: the list, the page switch, the palette's first picture, the box.
        KeyCase{"SpaceOnTheBoxUnpins",
                {QStringLiteral("shift+Tab"), QStringLiteral("space")},
                Effect::Unpins},
        KeyCase{"ReturnOnAPictureCopiesIt",
                {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")},
                Effect::Copies,
                QStringLiteral(":-)")},
        KeyCase{"ArrowsWalkThePaletteRowByRow",
                {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Right"),
                 QStringLiteral("Down"), QStringLiteral("space")},
                Effect::Copies,
                QStringLiteral("(N)")},
        KeyCase{"LeftAtARowsStartGoesToTheRowAbove",
                {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Down"),
                 QStringLiteral("Left"), QStringLiteral("Return")},
                Effect::Copies,
                QStringLiteral("8-)")},
        KeyCase{"CtrlShiftCCopiesTheFocusedPictureAsAnImage",
                {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Right"),
                 QStringLiteral("ctrl+shift+c")},
                Effect::CopiesImage,
                QStringLiteral("01")},
        KeyCase{"EndOnThePaletteCopiesNothingUntilReturn",
                {QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("End"),
                 QStringLiteral("Return")},
                Effect::Copies,
                QStringLiteral(":-#")},
        // The acronym page: the switch's keys, then Tab to the meanings and the acronyms.
        KeyCase{"ReturnOnThePageSwitchShowsTheAcronyms",
                {QStringLiteral("Tab"), QStringLiteral("Return"), QStringLiteral("Tab"),
                 QStringLiteral("Home"), QStringLiteral("space")},
                Effect::Copies,
                QStringLiteral("Diferente")},
        KeyCase{"CtrlTabSwitchesFromTheList",
                {QStringLiteral("ctrl+Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                 QStringLiteral("Home"), QStringLiteral("space")},
                Effect::Copies,
                QStringLiteral("Diferente")},
        KeyCase{"AltAShowsTheAcronymsAndAltEThePalette",
                {QStringLiteral("alt+a"), QStringLiteral("alt+a"), QStringLiteral("alt+e"),
                 QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")},
                Effect::Copies,
                QStringLiteral(":-)")},
        // The emoji page: the grid has the keys, the arrows move and Return copies.
        KeyCase{"AltJShowsTheEmojiAndReturnCopiesTheCellTheArrowsReach",
                {QStringLiteral("alt+j"), QStringLiteral("Right"), QStringLiteral("Return")},
                Effect::Copies,
                QStringLiteral("😃")},
        // The tray and the goodbye.
        KeyCase{"EscapeHidesToTheTray", {QStringLiteral("Escape")}, Effect::HidesToTray},
        KeyCase{"CtrlQSaysGoodbye", {QStringLiteral("ctrl+q")}, Effect::SaysGoodbye},
        KeyCase{"AltF4SaysGoodbye", {QStringLiteral("alt+F4")}, Effect::SaysGoodbye}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace zib::e2e
