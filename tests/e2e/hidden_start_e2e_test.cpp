// zib --hidden, as the session's autostart runs it: the icon alone in the tray, no window and
// the clipboard left as it was; a normal start where no tray shows icons; and nothing asked
// of a zib that runs already.

#include "xsession.h"
#include "zib_app.h"

#include <gtest/gtest.h>

#include <thread>

namespace zib::e2e {
namespace {

const QString kBefore = QStringLiteral("what the user copied before");

// How long a start that should show nothing is watched: well past the startup second.
constexpr Duration kWatch = 4s;

struct HiddenStart : ::testing::Test {
    std::unique_ptr<XSession> x;
    Process *program = nullptr;

    void TearDown() override {
        if (HasFailure() && x)
            std::cerr << x->diagnostics().toStdString() << '\n';
    }
    bool windowAppears(Duration timeout) {
        return waitFor([&] { return !desktopWindows(*x, *program).empty(); }, timeout);
    }
};

TEST_F(HiddenStart, ShowsTheIconAloneAndCopiesNothingUntilMostrar) {
    x = std::make_unique<XSession>();
    x->setClipboard(kBefore);
    ASSERT_TRUE(clipboardBecomes(*x, kBefore));
    program = &startZib(*x, {QStringLiteral("--hidden")});
    ASSERT_TRUE(waitFor([&] { return trayIcons(*x, *program).size() == 1; }, 15s));
    EXPECT_FALSE(windowAppears(kWatch)) << "a window came up";
    EXPECT_EQ(x->clipboard(), kBefore);
    EXPECT_EQ(trayIcons(*x, *program).size(), 1u);

    // "Mostrar", here asked by a second zib, brings the window; still nothing is copied.
    const CommandResult show = x->run({QStringLiteral(ZIB_BINARY), QStringLiteral("--show")});
    EXPECT_TRUE(show.status.success()) << show.status.toString().toStdString();
    try {
        waitForMainWindow(*x, *program);
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
    EXPECT_EQ(x->clipboard(), kBefore);
}

TEST_F(HiddenStart, WithoutATrayIsANormalStart) {
    SessionOptions options;
    options.tray = false;
    x = std::make_unique<XSession>(options);
    program = &startZib(*x, {QStringLiteral("--hidden")});
    try {
        waitForMainWindow(*x, *program);
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));
}

// A session whose panel comes a second after its autostart: the icon alone all the same.
TEST_F(HiddenStart, ATrayThatComesASecondLaterGetsTheIconAlone) {
    SessionOptions options;
    options.tray = false;
    x = std::make_unique<XSession>(options);
    x->setClipboard(kBefore);
    ASSERT_TRUE(clipboardBecomes(*x, kBefore));
    program = &startZib(*x, {QStringLiteral("--hidden")});
    std::this_thread::sleep_for(1s);
    x->startTrayer();
    ASSERT_TRUE(waitFor([&] { return trayIcons(*x, *program).size() == 1; }, 15s))
        << "no icon in the tray that came";
    EXPECT_FALSE(windowAppears(kWatch)) << "a window came up";
    EXPECT_EQ(x->clipboard(), kBefore);
}

// An autostart after the user started ZIB: the one in the tray stays there.
TEST_F(HiddenStart, LeavesARunningZibAsItIs) {
    x = std::make_unique<XSession>();
    program = &startZib(*x);
    try {
        waitForMainWindow(*x, *program);
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
    const CommandResult toggle = x->run({QStringLiteral(ZIB_BINARY), QStringLiteral("--toggle")});
    ASSERT_TRUE(toggle.status.success());
    ASSERT_TRUE(waitFor([&] { return desktopWindows(*x, *program).empty(); }));

    const CommandResult hidden = x->run({QStringLiteral(ZIB_BINARY), QStringLiteral("--hidden")});
    EXPECT_TRUE(hidden.status.success()) << hidden.status.toString().toStdString();
    EXPECT_FALSE(windowAppears(kWatch)) << "the running zib was asked to show its window";
    EXPECT_TRUE(program->isRunning());
}

} // namespace
} // namespace zib::e2e
