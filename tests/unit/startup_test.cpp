// The startup sequence on a clock the test drives: each run of the event loop takes a quarter
// second of it, and whatever the loop runs in that time (the handler) may take more or end
// the start.

#include "app/startup.h"

#include "fake_desktop.h"
#include "platform/qtdesktop.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zib;
using namespace std::chrono_literals;

namespace {

// The steps a start took, each with the milliseconds since the start at which it ran.
struct Recorded {
    // Declared before startup, which is built with it: members are built in this order and
    // destroyed in reverse, so the clock outlives the startup. The steps capture this, so a
    // Recorded must stay where it was made.
    fakes::Clock clock;
    std::vector<std::string> steps;
    bool menuOpen = false;
    bool trayShows = true;
    Startup startup{clock, StartupSteps{
                               [this] { note("icon alone"); },
                               [this] { return menuOpen; },
                               [this] { note("window"); },
                               [this] { return trayShows; },
                               [this] { note("behind the icon"); },
                           }};
    void note(const std::string &step) {
        steps.push_back(step + " at " + std::to_string((clock.now() - clock.kStart).count()));
    }
};

// QCoreApplication keeps references to argc and argv, so they are members declared before it and
// outlive it. The name is an array of 13: twelve letters and the closing zero.
struct Application : ::testing::Test {
    int argc = 1;
    char name[13] = "startup_test";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

using StartupOnTheFakeClock = Application;

TEST_F(StartupOnTheFakeClock, TheIconAloneForASecondThenTheWindow) {
    const struct {
        const char *name;
        std::function<void(Recorded &)> duringEachRun;
        std::vector<std::string> steps;
        // The runs of the loop expected in all, at 250 ms each: 4 make the second. With the menu
        // open from run 2 to run 8, the window waits for run 9, at 2250.
        int runs;
    } table[] = {
        {"a second", [](Recorded &) {}, {"icon alone at 0", "window at 1000"}, 4},
        {"the menu open from the second run to the ninth",
         [](Recorded &r) { r.menuOpen = r.clock.pumps >= 2 && r.clock.pumps < 9; },
         {"icon alone at 0", "window at 2250"},
         9},
        {"the menu closed again before the second is up",
         [](Recorded &r) { r.menuOpen = r.clock.pumps == 2; },
         {"icon alone at 0", "window at 1000"},
         4},
        {"a handler that takes five seconds",
         [](Recorded &r) {
             // Run 2 begins at 500 ms and the handler adds 5000, so the window, long due, comes at
             // 5500 in that same run.
             if (r.clock.pumps == 2)
                 r.clock.advance(5s);
         },
         {"icon alone at 0", "window at 5500"},
         2},
        {"the program ends in the second",
         [](Recorded &r) {
             if (r.clock.pumps == 2)
                 r.startup.cancel();
         },
         {"icon alone at 0"},
         2},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        Recorded r;
        r.clock.handler = [&] { row.duringEachRun(r); };
        r.startup.start();
        EXPECT_EQ(r.steps, std::vector<std::string>{"icon alone at 0"}) << "before the event loop";
        ASSERT_TRUE(r.clock.runOut());
        EXPECT_EQ(r.steps, row.steps);
        EXPECT_EQ(r.clock.pumps, row.runs);
    }
}

TEST_F(StartupOnTheFakeClock, BehindTheIconWaitsAFewSecondsForATray) {
    const struct {
        const char *name;
        // Run 4 is at 1000 ms. Run 30 would be at 7500, past the five seconds that the start
        // waits, so it falls back to the icon alone at 5000 and the window a second later.
        int trayFromRun; // -1: none comes
        std::vector<std::string> steps;
    } table[] = {
        {"a tray at once", 0, {"behind the icon at 0"}},
        {"a tray a second later", 4, {"behind the icon at 1000"}},
        {"a tray too late", 30, {"icon alone at 5000", "window at 6000"}},
        {"no tray", -1, {"icon alone at 5000", "window at 6000"}},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        Recorded r;
        const auto look = [&] {
            r.trayShows = row.trayFromRun >= 0 && r.clock.pumps >= row.trayFromRun;
        };
        // The handler first runs inside the loop, but the start asks for a tray at once. Without
        // this call, trayShows would still be true from its initializer in the rows where no tray
        // is there yet.
        look();
        r.clock.handler = look;
        r.startup.startBehindIcon();
        ASSERT_TRUE(r.clock.runOut());
        EXPECT_EQ(r.steps, row.steps);
    }
}

TEST_F(StartupOnTheFakeClock, AStartGoneBeforeItsSecondRunsNothingMore) {
    fakes::Clock clock;
    int windows = 0;
    auto startup = std::make_unique<Startup>(
        clock,
        StartupSteps{[] {}, [] { return false; }, [&] { ++windows; }, [] { return true; }, [] {}});
    startup->start();
    // Destroying the startup has to withdraw its pending call: the clock lives on, and a call left
    // behind would reach a dead object. No run of the loop is then needed.
    startup.reset();
    EXPECT_TRUE(clock.runOut());
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(clock.pumps, 0);
}

// The real clock: monotonic milliseconds and Qt's timers from the event loop.
using QtClockTest = Application;

TEST_F(QtClockTest, CallsAfterTheDelayFromTheEventLoopUnlessTheReceiverIsGone) {
    platform::QtClock clock;
    QObject receiver;
    auto gone = std::make_unique<QObject>();
    const auto start = clock.now();
    std::chrono::milliseconds calledAt{-1};
    bool goneCalled = false;
    clock.callAfter(50ms, &receiver, [&] {
        calledAt = clock.now() - start;
        app.quit();
    });
    // Due 40 ms before the call that quits the loop, so if it were still to run, the test would
    // see it.
    clock.callAfter(10ms, gone.get(), [&] { goneCalled = true; });
    gone.reset();
    EXPECT_EQ(calledAt, -1ms) << "called before the event loop ran";
    // Ends the loop with code 1 if the call never comes, so that the test fails instead of
    // hanging; quit() gives 0.
    QTimer::singleShot(5000, &app, [&] { app.exit(1); });
    EXPECT_EQ(app.exec(), 0) << "no call within five seconds";
    EXPECT_GE(calledAt, 50ms);
    EXPECT_FALSE(goneCalled);
    EXPECT_GE(clock.now(), start + calledAt);
}

} // namespace
