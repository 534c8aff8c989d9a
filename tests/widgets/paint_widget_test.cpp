// The painted surfaces, pixel by pixel, and the top-most switches on the real window.

#include "window_fixture.h"

#include "app/mainwindow.h"
#include "fake_desktop.h"
#include "paint/gradient.h"
#include "paint/titlestrip.h"
#include "widgets/surface.h"

#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace zib;

namespace {

const QColor kSky(121, 188, 255);
const QColor kNavy(0, 70, 140);

// The colour and rows of band k (from 1) as closed forms, in double precision:
// start - (k - 1)(start - end) / 64 per channel, rows round((k - 1) h) to round(k h).
QRgb bandColour(int k, const QColor &start, const QColor &end) {
    auto channel = [k](int s, int e) { return int(std::nearbyint(s - (k - 1) * (s - e) / 64.0)); };
    return qRgb(channel(start.red(), end.red()), channel(start.green(), end.green()),
                channel(start.blue(), end.blue()));
}
int bandOfRow(int y, int height) {
    for (int k = 1; k <= 64; ++k)
        if (y < int(std::nearbyint(k * height / 64.0)))
            return k;
    return -1;
}

// Red of strip line i in double precision, ties to even.
int lineRed(int i) {
    return int(std::nearbyint(255 - 0.7 * i));
}

// What a widget shows, as a user would see it.
QImage shown(QWidget &widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct Painting : ::testing::Test {};

// ---- The gradient

widgets::Surface::Rows gradient() {
    return [](QSize size) { return paint::gradientRows(size.width(), size.height(), kSky, kNavy); };
}

class GradientPixels : public Painting, public ::testing::WithParamInterface<int> {};

TEST_P(GradientPixels, EveryRowShowsItsBandAcrossTheWholeWidth) {
    const int height = GetParam();
    widgets::Surface surface(nullptr, gradient());
    surface.resize(353, height);

    const QImage image = shown(surface);
    ASSERT_EQ(image.height(), height);
    for (int y = 0; y < height; ++y) {
        const QRgb expected = bandColour(bandOfRow(y, height), kSky, kNavy);
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), expected) << "(" << x << ", " << y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, GradientPixels, ::testing::Values(239, 32, 1),
                         [](const auto &info) { return "Height" + std::to_string(info.param); });

TEST_F(Painting, ASurface32PixelsHighShowsOnlyTheBandsThatReachARow) {
    widgets::Surface surface(nullptr, gradient());
    surface.resize(20, 32);
    const QImage image = shown(surface);
    const struct { int row, band; } table[] = {{0, 2}, {1, 3}, {2, 6}, {31, 63}};
    for (const auto &row : table)
        EXPECT_EQ(image.pixel(7, row.row), bandColour(row.band, kSky, kNavy)) << "row " << row.row;
}

TEST_F(Painting, AResizedSurfaceShowsTheRowsOfItsNewSizeAndRepaintsInParts) {
    widgets::Surface surface(nullptr, gradient());
    surface.resize(40, 32);
    EXPECT_EQ(shown(surface).pixel(39, 31), bandColour(bandOfRow(31, 32), kSky, kNavy));
    surface.resize(60, 64);
    const QImage image = shown(surface);
    ASSERT_EQ(image.size(), QSize(60, 64));
    for (int y = 0; y < 64; ++y)
        ASSERT_EQ(image.pixel(59, y), bandColour(y + 1, kSky, kNavy)) << "row " << y;
    // A part repainted alone, under a child that leaves a clip of many rectangles.
    QWidget child(&surface);
    child.setGeometry(10, 10, 20, 20);
    QImage parts(60, 64, QImage::Format_RGB32);
    parts.fill(Qt::black);
    surface.render(&parts, QPoint(25, 5), QRegion(25, 5, 30, 40));
    EXPECT_EQ(parts.pixel(0, 0), qRgb(0, 0, 0)) << "outside the part";
    EXPECT_EQ(parts.pixel(30, 20), bandColour(21, kSky, kNavy));
    EXPECT_EQ(parts.pixel(54, 44), bandColour(45, kSky, kNavy));
}

// ---- The title strip

struct Strip : Painting {
    QWidget container;
    const QColor kGreen{0, 255, 0};

    // A strip of the given size in pixels, its background green.
    std::unique_ptr<widgets::Surface> box(int width, int height) {
        auto b = std::make_unique<widgets::Surface>(
            &container, [this](QSize size) { return paint::stripRows(size.height(), kGreen); });
        b->resize(width, height);
        return b;
    }
};

TEST_F(Strip, A256RowBoxShowsEveryLineInItsOwnRow) {
    auto b = box(100, 256);
    const QImage image = shown(*b);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(lineRed(y), 0, 110)) << "(" << x << ", " << y << ")";
}

TEST_F(Strip, TheTitleStripFallsFromPinkRedToPurpleOverEveryRow) {
    auto b = box(359, 24);
    const QImage image = shown(*b);
    int previousRed = 256;
    for (int y = 0; y < 24; ++y) {
        const QRgb first = image.pixel(0, y);
        for (int x = 0; x < 359; ++x)
            ASSERT_EQ(image.pixel(x, y), first) << "(" << x << ", " << y << ")";
        EXPECT_EQ(qGreen(first), 0);
        EXPECT_EQ(qBlue(first), 110);
        EXPECT_LT(qRed(first), previousRed) << "row " << y;
        previousRed = qRed(first);
    }
    // Each row shows the last line that lands on it.
    EXPECT_EQ(qRed(image.pixel(0, 0)), lineRed(5));
    EXPECT_EQ(qRed(image.pixel(0, 23)), lineRed(250));
}

TEST_F(Strip, RowsThatNoLineReachesShowTheBackground) {
    // 512 rows: line i lands on row 2 i, and the odd rows keep the background.
    auto b = box(30, 512);
    const QImage image = shown(*b);
    for (int y = 0; y < 512; ++y)
        ASSERT_EQ(image.pixel(29, y), y % 2 ? kGreen.rgb() : qRgb(lineRed(y / 2), 0, 110))
            << "row " << y;
}

// ---- The window: startup painting and the top-most switches

QRgb stripColourOfRow(int y, int height) {
    // The last of the 256 lines whose row, rounded to even, is y.
    int last = -1;
    for (int i = 0; i < 256; ++i)
        if (int(std::nearbyint(i * height / 256.0)) == y)
            last = i;
    return qRgb(lineRed(last), 0, 110);
}

struct Startup : Painting {
    TestDesktop test;
    MainWindow w{test.desktop};
    const Parts ui{w};
};

TEST_F(Startup, TheBackgroundAndTheStripArePaintedBeforeTheWindowShows) {
    bool paintedBeforeShown = false;
    struct ShowWatch : QObject {
        std::function<void()> onShow;
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Show && onShow)
                onShow();
            return false;
        }
    } watch;
    watch.onShow = [&] {
        paintedBeforeShown = shown(*ui.background).pixel(0, 238) == bandColour(64, kSky, kNavy) &&
                             shown(*ui.titleStrip).pixel(0, 0) == stripColourOfRow(0, 24);
    };
    w.installEventFilter(&watch);
    w.start();
    ASSERT_TRUE(test.clock.runOut());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(paintedBeforeShown);
    EXPECT_EQ(w.size(), QSize(359, 245));

    const QImage client = shown(*ui.background);
    ASSERT_EQ(client.size(), QSize(353, 239));
    // Left of the emoticon list, where the background shows bare.
    for (int y = 24; y < 239; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(client.pixel(x, y), bandColour(bandOfRow(y, 239), kSky, kNavy))
                << "(" << x << ", " << y << ")";
    for (int y = 0; y < 239; ++y)
        ASSERT_EQ(ui.background->rowColour(y), bandColour(bandOfRow(y, 239), kSky, kNavy))
            << "row " << y;

    const QImage strip = shown(*ui.titleStrip);
    ASSERT_EQ(strip.size(), QSize(359, 24));
    // The strip between logo and caption, and each row's colour under its children.
    for (int y = 0; y < 24; ++y) {
        for (int x = 30; x < 55; ++x)
            ASSERT_EQ(strip.pixel(x, y), stripColourOfRow(y, 24)) << "(" << x << ", " << y << ")";
        EXPECT_EQ(client.pixel(40, y), strip.pixel(40, y)) << "row " << y;
        ASSERT_EQ(ui.titleStrip->rowColour(y), stripColourOfRow(y, 24)) << "row " << y;
    }

    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(w.windowHandle());
    EXPECT_TRUE(w.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

TEST(StartupOrder, PaintsBandsThenPinsTheWindow) {
    fakes::Desktop api;
    MainWindow w(api);
    const Parts ui{w};
    bool paintedBeforeTheWait = false;
    api.onMessageBox = nullptr;
    api.fakeClock.handler = [&] {
        if (api.fakeClock.pumps == 1)
            paintedBeforeTheWait =
                shown(*ui.background).pixel(0, 238) == bandColour(64, kSky, kNavy);
    };
    w.start();
    ASSERT_TRUE(api.fakeClock.runOut());
    EXPECT_TRUE(paintedBeforeTheWait);
    // Docked, hidden, waited, restored, pinned by the restore and once more.
    EXPECT_EQ(api.calls, QStringList({"tray menu Opciones", "tray add ZIB", "hide", "show",
                                      "tray remove", "pin", "pin"}));
    EXPECT_EQ(api.fakeClock.pumps, 4) << "a second of events";
}

struct OnTop : ::testing::Test {
    fakes::Desktop api;
    MainWindow w{api};
    const Parts ui{w};
    void SetUp() override {
        w.start();
        ASSERT_TRUE(api.fakeClock.runOut());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        api.calls.clear();
    }
};

TEST_F(OnTop, ClicksOnTheBoxUnpinAndPinTheWindow) {
    QTest::mouseClick(ui.onTopBox, Qt::LeftButton);
    EXPECT_EQ(ui.onTopBox->checkState(), Qt::Unchecked);
    QTest::mouseClick(ui.onTopBox, Qt::LeftButton);
    EXPECT_EQ(ui.onTopBox->checkState(), Qt::Checked);
    ui.onTopBox->setCheckState(Qt::PartiallyChecked); // grayed counts as not checked
    EXPECT_EQ(api.calls, QStringList({"unpin", "pin", "unpin"}));
}

TEST_F(OnTop, TheSwitchesLeaveTheBoxAlone) {
    w.setPinned(false);
    EXPECT_EQ(ui.onTopBox->checkState(), Qt::Checked);
    w.setPinned(true);
    w.setPinned(false);
    w.pinAsTheBoxSays();
    EXPECT_EQ(api.calls, QStringList({"unpin", "pin", "unpin", "pin"}));
}

// Counts what would make a window blink: hiding, showing, a new native window.
struct BlinkWatch : QObject {
    int events = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        const auto t = event->type();
        events += t == QEvent::Hide || t == QEvent::Show || t == QEvent::WinIdChange;
        return false;
    }
};

TEST(TopMostInPlace, TheShownWindowChangesItsStateWithoutHidingMovingOrResizing) {
    TestDesktop test;
    MainWindow w(test.desktop);
    const Parts ui{w};
    w.start();
    ASSERT_TRUE(test.clock.runOut());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect place = w.geometry();
    QWindow *native = w.windowHandle();
    const WId id = w.winId();
    BlinkWatch watch;
    w.installEventFilter(&watch);

    for (bool pinned : {false, true, false}) {
        SCOPED_TRACE(pinned);
        w.setPinned(pinned);
        QCoreApplication::processEvents();
        EXPECT_EQ(bool(w.windowFlags() & Qt::WindowStaysOnTopHint), pinned);
        EXPECT_EQ(bool(native->flags() & Qt::WindowStaysOnTopHint), pinned);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.geometry(), place);
        EXPECT_EQ(w.windowHandle(), native);
        EXPECT_EQ(w.winId(), id);
    }
    EXPECT_EQ(watch.events, 0);

    // The state holds for the next time the window is mapped.
    w.setPinned(true);
    test.desktop.hideWindow(w);
    test.desktop.showWindow(w);
    EXPECT_TRUE(w.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

} // namespace
