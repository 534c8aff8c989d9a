// zib driven with keys alone: a table of keys pressed in the focused window and the effect a
// user sees, the clipboard, the window's state or the goodbye box. Each row runs on its
// own desktop, from the window as startup leaves it, the emoticon list focused.

#include "xsession.h"
#include "zib_app.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zib::e2e {
namespace {

const QString kUntouched = QStringLiteral("nothing copied yet");

enum class Effect {
    Copies, // the clipboard holds `text`
    Unpins, // the window is no longer kept above the others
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
    case Effect::Unpins:
        EXPECT_TRUE(waitFor([&] { return !onTop(); })) << statesText(*x, window);
        EXPECT_TRUE(shown());
        break;
    }
    EXPECT_TRUE(zib->isRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    ::testing::Values(KeyCase{"DownCopiesTheNextEmoticon",
                              {QStringLiteral("Down")},
                              Effect::Copies,
                              QStringLiteral("0:-)")},
                      KeyCase{"EndCopiesTheLastEmoticon",
                              {QStringLiteral("End")},
                              Effect::Copies,
                              QStringLiteral("(D)")},
                      KeyCase{"SpaceOnTheBoxUnpins",
                              {QStringLiteral("shift+Tab"), QStringLiteral("space")},
                              Effect::Unpins}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace zib::e2e
