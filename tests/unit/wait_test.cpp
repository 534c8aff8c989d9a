// The timed wait on a clock the test drives: each run of the event pump takes `step` seconds
// of the clock, and the handlers it dispatches may take more.

#include "app/wait.h"

#include "fake_desktop.h"
#include "platform/qtdesktop.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTime>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace zib;

namespace {

using FakeClock = fakes::Clock;

// A decimal comma must not cut a fractional request short.
struct Wait : ::testing::Test {
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(Wait, EndsAtTheFirstTestThatSeesTheRequestedTimePassed) {
    const struct {
        const char *name;
        float start, step, request;
        int pumps;
        float end;
    } table[] = {
        {"one second", 100.0f, 0.25f, 1.0f, 4, 101.0f},
        {"steps that overshoot", 100.0f, 0.3f, 1.0f, 4, 101.2f},
        {"across midnight", 86399.5f, 0.25f, 1.0f, 4, 0.5f},
        {"one and a half", 100.0f, 0.25f, 1.5f, 6, 101.5f},
        {"a half", 100.0f, 0.25f, 0.5f, 2, 100.5f},
        {"zero", 100.0f, 0.25f, 0.0f, 0, 100.0f},
        {"negative", 100.0f, 0.25f, -3.0f, 0, 100.0f},
        {"not a number", 100.0f, 0.25f, std::numeric_limits<float>::quiet_NaN(), 0, 100.0f},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        FakeClock clock(row.start, row.step);
        waitSeconds(row.request, clock);
        EXPECT_EQ(clock.pumps, row.pumps);
        EXPECT_FLOAT_EQ(clock.now, row.end);
        EXPECT_EQ(clock.reads, row.pumps + 2) << "the start, then one reading per test";
    }
}

TEST_F(Wait, DispatchesEachMessageAtTheFirstPumpAfterItArrives) {
    FakeClock clock(500.0f, 0.25f);
    const std::vector<float> arrivals{500.1f, 500.4f, 500.7f};
    std::vector<float> dispatchedAt;
    clock.handler = [&] {
        while (dispatchedAt.size() < arrivals.size() && arrivals[dispatchedAt.size()] <= clock.now)
            dispatchedAt.push_back(clock.now);
    };
    waitSeconds(1.0f, clock);
    EXPECT_GE(clock.now - 500.0f, 1.0f);
    EXPECT_EQ(dispatchedAt, (std::vector<float>{500.25f, 500.5f, 500.75f}));
}

TEST_F(Wait, AHandlerThatOutlastsTheWaitEndsItWhenItReturns) {
    FakeClock clock(10.0f, 0.1f);
    clock.handler = [&] {
        if (clock.pumps == 2)
            clock.advance(5.0f);
    };
    waitSeconds(1.0f, clock);
    EXPECT_EQ(clock.pumps, 2);
    EXPECT_FLOAT_EQ(clock.now, 15.2f);
}

TEST_F(Wait, AHoldKeepsTheWaitGoingPastItsTimeAndEndsWhenReleased) {
    FakeClock clock(100.0f, 0.25f);
    bool held = false;
    clock.handler = [&] { held = clock.pumps >= 2 && clock.pumps < 9; };
    waitSeconds(1.0, clock, [&] { return held; });
    EXPECT_EQ(clock.pumps, 9) << "held from the second run to the ninth";
    EXPECT_FALSE(held);

    FakeClock early(100.0f, 0.25f);
    early.handler = [&] { held = early.pumps == 2; };
    waitSeconds(1.0, early, [&] { return held; });
    EXPECT_EQ(early.pumps, 4) << "a hold released before the time changes nothing";
}

TEST_F(Wait, AWaitForAnAnswerEndsWithTheAnswerOrTheTime) {
    const struct {
        const char *name;
        double request;
        int answerAt; // the pump after which the answer is yes; -1 never
        bool answered;
        int pumps;
    } table[] = {
        {"yes at once", 5.0, 0, true, 0},
        {"yes after a second", 5.0, 4, true, 4},
        {"never", 1.5, -1, false, 6},
        {"yes too late", 1.0, 8, false, 4},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), -1, false, 0},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        FakeClock clock(100.0f, 0.25f);
        const bool answered = waitSecondsFor(
            row.request, clock, [&] { return row.answerAt >= 0 && clock.pumps >= row.answerAt; });
        EXPECT_EQ(answered, row.answered);
        EXPECT_EQ(clock.pumps, row.pumps);
        for (const double wait : clock.waits)
            EXPECT_LE(wait, 0.25) << "the answer is asked at least every quarter second";
    }
}

TEST(QtClockTest, DispatchesPendingEventsAndReadsTheTimeOfDay) {
    int argc = 1;
    char name[] = "wait_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    platform::QtClock clock;
    bool dispatched = false;
    QMetaObject::invokeMethod(
        &app, [&] { dispatched = true; }, Qt::QueuedConnection);
    clock.processEvents(0);
    EXPECT_TRUE(dispatched);

    const double before = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    const double reading = clock.secondsSinceMidnight();
    const double after = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    if (after < before)
        GTEST_SKIP() << "midnight passed during the reading";
    // A float holds the reading to within 4 ms at the end of the day.
    EXPECT_GE(reading, before - 0.01);
    EXPECT_LE(reading, after + 0.01);
}

// The real clock sleeps in the event loop while nothing happens: a wait of a third of a second
// takes a handful of passes, where a loop that only polled would take many thousands.
TEST(QtClockTest, AWaitSleepsUntilTheNextEventInsteadOfSpinning) {
    int argc = 1;
    char name[] = "wait_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    struct Counting : platform::QtClock {
        int passes = 0;
        void processEvents(double seconds) override {
            ++passes;
            platform::QtClock::processEvents(seconds);
        }
    } clock;
    bool dispatched = false;
    QTimer::singleShot(100, &app, [&] { dispatched = true; });
    waitSeconds(0.3f, clock);
    EXPECT_TRUE(dispatched) << "events keep flowing during the wait";
    EXPECT_LE(clock.passes, 40);
    EXPECT_GE(clock.passes, 1);
}

} // namespace
