// The painters on real surfaces, pixel by pixel, and the top-most switches on the real window.

#include "tests/unit/fake_win32.h"

#include "app/principal.h"
#include "paint/fadebox.h"
#include "paint/spprog.h"
#include "platform/surface.h"
#include "platform/win32.h"
#include "winutil/piens.h"

#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using platform::ColorRef;

constexpr qint32 kSky = 0x00FFBC79;
constexpr qint32 kNavy = 0x008C4600;

QRgb toRgb(ColorRef c) {
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The colour and rows of band k (from 1) as closed forms, in double precision:
// start - (k - 1)(start - end) / 64 per channel, rows round((k - 1) h) to round(k h).
QRgb bandColour(int k, qint32 start, qint32 end) {
    int channel[3];
    for (int c = 0; c < 3; ++c) {
        const int s = (start >> (8 * c)) & 255, e = (end >> (8 * c)) & 255;
        channel[c] = int(std::nearbyint(s - (k - 1) * (s - e) / 64.0));
    }
    return qRgb(channel[0], channel[1], channel[2]);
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

// Painters get a QtWin32 of their own, so a test can count its brushes.
struct Painting : ::testing::Test {
    platform::QtWin32 api;
    platform::ScopedWin32 installed{api};
};

// ---- FadeBox

class FadeBoxPixels : public Painting, public ::testing::WithParamInterface<int> {};

TEST_P(FadeBoxPixels, EveryRowShowsItsBandAcrossTheWholeWidth) {
    const int height = GetParam();
    platform::Surface surface(nullptr);
    surface.resize(353, height);
    surface.Cls();
    paint::FadeBox(surface, kSky, kNavy);

    const QImage &image = surface.image();
    ASSERT_EQ(image.height(), height);
    for (int y = 0; y < height; ++y) {
        const QRgb expected = bandColour(bandOfRow(y, height), kSky, kNavy);
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), expected) << "(" << x << ", " << y << ")";
    }
    EXPECT_EQ(api.liveBrushes(), 0);
    EXPECT_EQ(surface.ScaleMode(), platform::kScaleTwips);
}

INSTANTIATE_TEST_SUITE_P(Heights, FadeBoxPixels, ::testing::Values(239, 32, 0),
                         [](const auto &info) { return "Height" + std::to_string(info.param); });

TEST_F(Painting, ASurface32PixelsHighShowsOnlyTheBandsThatReachARow) {
    platform::Surface surface(nullptr);
    surface.resize(20, 32);
    paint::FadeBox(surface, kSky, kNavy);
    const struct { int row, band; } table[] = {{0, 2}, {1, 3}, {2, 6}, {31, 63}};
    for (const auto &row : table)
        EXPECT_EQ(surface.image().pixel(7, row.row), bandColour(row.band, kSky, kNavy))
            << "row " << row.row;
}

TEST_F(Painting, FadeBoxLeavesAUserScaleAsItFoundIt) {
    platform::Surface surface(nullptr);
    surface.resize(353, 239);
    surface.setScaleHeight(256);
    paint::FadeBox(surface, kSky, kNavy);
    EXPECT_EQ(surface.ScaleMode(), platform::kScaleUser);
    EXPECT_EQ(surface.ScaleHeight(), 256.0f);
    EXPECT_EQ(surface.ScaleWidth(), 353.0f * 15) << "the width kept its twips";
}

// ---- Surface scales and lines

TEST(SurfaceScale, ReadsInTheCurrentUnitAndSwitchesToAUserScale) {
    platform::Surface surface(nullptr);
    surface.resize(353, 239);
    EXPECT_EQ(surface.ScaleMode(), platform::kScaleTwips);
    EXPECT_EQ(surface.ScaleWidth(), 5295.0f);
    EXPECT_EQ(surface.ScaleHeight(), 3585.0f);
    surface.setScaleMode(platform::kScalePixels);
    EXPECT_EQ(surface.ScaleWidth(), 353.0f);
    EXPECT_EQ(surface.ScaleHeight(), 239.0f);
    surface.setScaleWidth(100);
    EXPECT_EQ(surface.ScaleMode(), platform::kScaleUser);
    EXPECT_EQ(surface.ScaleWidth(), 100.0f);
    EXPECT_EQ(surface.ScaleHeight(), 239.0f);
    surface.setScaleMode(platform::kScaleTwips);
    surface.setScaleMode(platform::kScaleUser);
    EXPECT_EQ(surface.ScaleWidth(), 100.0f) << "back to the last user scale";

    EXPECT_THROW(surface.setScaleMode(2), platform::RuntimeError);
    EXPECT_THROW(surface.setScaleHeight(0), platform::RuntimeError);
}

TEST(SurfaceLine, DrawsUpToButNotIncludingItsEndInEachScale) {
    const struct {
        const char *name;
        qint32 mode; // the user scale is 10 x 5 on 100 x 50 pixels
        float x1, y1, x2, y2;
        std::vector<QPoint> painted;
        QPoint notPainted;
    } table[] = {
        {"pixels", 3, 10, 5, 13, 5, {{10, 5}, {11, 5}, {12, 5}}, {13, 5}},
        {"twips", 1, 150, 75, 195, 75, {{10, 5}, {11, 5}, {12, 5}}, {13, 5}},
        {"user", 0, 1, 1, 1.3f, 1, {{10, 10}, {11, 10}, {12, 10}}, {13, 10}},
        {"diagonal", 3, 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}, {3, 3}},
        {"leftwards", 3, 5, 0, 2, 0, {{5, 0}, {4, 0}, {3, 0}}, {2, 0}},
    };
    const QRgb white = qRgb(255, 255, 255), blue = qRgb(0, 0, 255);
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        platform::Surface surface(nullptr);
        surface.resize(100, 50);
        surface.Cls();
        if (row.mode == 0) {
            surface.setScaleWidth(10);
            surface.setScaleHeight(5);
        } else {
            surface.setScaleMode(row.mode);
        }
        surface.Line(row.x1, row.y1, row.x2, row.y2, 0x00FF0000);
        int blues = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                blues += surface.image().pixel(x, y) == blue;
        EXPECT_EQ(blues, int(row.painted.size()));
        for (QPoint p : row.painted)
            EXPECT_EQ(surface.image().pixel(p), blue) << p.x() << "," << p.y();
        EXPECT_EQ(surface.image().pixel(row.notPainted), white);
    }
}

// ---- spProg

struct Strip : Painting {
    QWidget container;
    static constexpr ColorRef kGreen = 0x0000FF00;

    // A picture box of the given size in pixels, its background green.
    std::unique_ptr<platform::PictureBox> box(int width, int height) {
        auto b = std::make_unique<platform::PictureBox>(&container, 0, 0, width * 15, height * 15,
                                                        false);
        b->inner()->setBackColor(kGreen);
        return b;
    }
    static int paintedColumns(const QImage &image, int y) {
        int n = 0;
        while (n < image.width() && image.pixel(n, y) != toRgb(kGreen))
            ++n;
        return n;
    }
};

TEST_F(Strip, A256RowBoxShowsEveryLineInItsOwnRow) {
    auto b = box(100, 256);
    qint16 val = 100;
    paint::spProg(val, *b);
    const QImage &image = b->inner()->image();
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(lineRed(y), 0, 110)) << "(" << x << ", " << y << ")";
    EXPECT_EQ(b->ScaleMode(), platform::kScaleUser);
    EXPECT_EQ(b->ScaleWidth(), 100.0f);
    EXPECT_EQ(b->ScaleHeight(), 256.0f);
}

TEST_F(Strip, TheTitleStripFallsFromPinkRedToPurpleOverEveryRow) {
    auto b = box(359, 24);
    qint16 val = 100;
    paint::spProg(val, *b);
    const QImage &image = b->inner()->image();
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

TEST_F(Strip, ValGivesTheBarItsWidthAndAClearedBoxOtherwise) {
    const struct {
        qint16 val, after;
        int columns;
    } table[] = {{150, 100, 100}, {100, 100, 100}, {50, 50, 50}, {0, 0, 0}, {-5, -5, 0}};
    for (const auto &row : table) {
        SCOPED_TRACE(row.val);
        auto b = box(100, 32);
        qint16 full = 100;
        paint::spProg(full, *b); // a second call replaces this painting
        qint16 val = row.val;
        paint::spProg(val, *b);
        EXPECT_EQ(val, row.after);
        for (int y = 0; y < 32; ++y)
            ASSERT_EQ(paintedColumns(b->inner()->image(), y), row.columns) << "row " << y;
    }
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
    principal w;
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
        paintedBeforeShown = w.client()->image().pixel(0, 238) == bandColour(64, kSky, kNavy);
    };
    w.installEventFilter(&watch);
    w.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(paintedBeforeShown);
    EXPECT_EQ(w.size(), QSize(359, 245));
    EXPECT_EQ(api.liveBrushes(), 0);

    const QImage client = w.client()->image();
    ASSERT_EQ(client.size(), QSize(353, 239));
    for (int y = 0; y < 239; ++y)
        for (int x = 0; x < 353; ++x)
            ASSERT_EQ(client.pixel(x, y), bandColour(bandOfRow(y, 239), kSky, kNavy))
                << "(" << x << ", " << y << ")";

    const QImage strip = w.barra->inner()->image();
    ASSERT_EQ(strip.size(), QSize(359, 24));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 359; ++x)
            ASSERT_EQ(strip.pixel(x, y), stripColourOfRow(y, 24)) << "(" << x << ", " << y << ")";

    // On screen: the bare background left of Lista1, and the strip between logo and caption.
    const QImage shown = w.client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 24; y < 239; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(shown.pixel(x, y), client.pixel(x, y)) << "(" << x << ", " << y << ")";
    for (int y = 0; y < 24; ++y)
        EXPECT_EQ(shown.pixel(40, y), strip.pixel(40, y)) << "row " << y;

    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(w.windowHandle());
    EXPECT_TRUE(w.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

TEST(StartupOrder, PaintsBandsThenPinsTheWindow) {
    fakes::Win32 api;
    platform::ScopedWin32 installed(api);
    principal w;
    w.Show();
    const QStringList bands = api.calls.mid(0, 64 * 3);
    EXPECT_EQ(bands.count(QStringLiteral("FillRect")), 64);
    EXPECT_EQ(bands.count(QStringLiteral("DeleteObject")), 64);
    EXPECT_EQ(api.calls.back(), QStringLiteral("SetWindowPos"));
    for (const auto &fill : api.fills)
        EXPECT_EQ(fill.hdc, w.client()->hDC());
    ASSERT_EQ(api.windowPos.size(), 2u) << "pinned by the restore, then once more";
    const auto &pos = api.windowPos.back();
    EXPECT_EQ(pos.hWnd, w.hWnd());
    EXPECT_EQ(pos.insertAfter, platform::HWND_TOPMOST);
    EXPECT_EQ(std::vector<qint32>({pos.x, pos.y, pos.cx, pos.cy}), std::vector<qint32>(4, 0));
    EXPECT_EQ(pos.flags, 3u);
}

struct OnTop : ::testing::Test {
    fakes::Win32 api;
    platform::ScopedWin32 installed{api};
    principal w;
    void SetUp() override {
        w.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        api.windowPos.clear();
        api.calls.clear();
    }
    std::vector<platform::Handle> insertAfters() {
        std::vector<platform::Handle> v;
        for (const auto &p : api.windowPos) {
            EXPECT_EQ(p.hWnd, w.hWnd());
            EXPECT_EQ(p.flags, platform::SWP_NOSIZE | platform::SWP_NOMOVE);
            v.push_back(p.insertAfter);
        }
        return v;
    }
};

TEST_F(OnTop, ClicksOnTheBoxUnpinAndPinTheWindow) {
    QTest::mouseClick(w.onTop, Qt::LeftButton);
    EXPECT_EQ(w.onTop->Value(), 0);
    QTest::mouseClick(w.onTop, Qt::LeftButton);
    EXPECT_EQ(w.onTop->Value(), 1);
    w.onTop->setValue(2); // grayed counts as not checked
    EXPECT_EQ(insertAfters(),
              (std::vector<platform::Handle>{platform::HWND_NOTOPMOST, platform::HWND_TOPMOST,
                                             platform::HWND_NOTOPMOST}));
}

TEST_F(OnTop, TheSwitchesLeaveTheBoxAloneAndPassOverRunTimeErrors) {
    piens::SetNotTopMost(w);
    EXPECT_EQ(w.onTop->Value(), 1);
    api.windowPosThrows = true;
    EXPECT_NO_THROW(piens::SetTopMost(w));
    EXPECT_NO_THROW(piens::SetNotTopMost(w));
    EXPECT_NO_THROW(w.onTop_Click());
    EXPECT_EQ(api.calls.count(QStringLiteral("SetWindowPos")), 1 + 3);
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
    principal w;
    w.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect place = w.geometry();
    QWindow *native = w.windowHandle();
    const WId id = w.winId();
    BlinkWatch watch;
    w.installEventFilter(&watch);

    for (bool pinned : {false, true, false}) {
        SCOPED_TRACE(pinned);
        pinned ? piens::SetTopMost(w) : piens::SetNotTopMost(w);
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
    piens::SetTopMost(w);
    w.Hide();
    w.Show();
    EXPECT_TRUE(w.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

TEST(SetWindowPosFlags, MoveAndSizeOnlyWhereTheFlagsAllow) {
    const struct {
        quint32 flags;
        QPoint pos;
        QSize size;
    } table[] = {
        {platform::SWP_NOMOVE | platform::SWP_NOSIZE, {5, 6}, {70, 40}},
        {platform::SWP_NOSIZE, {30, 20}, {70, 40}},
        {platform::SWP_NOMOVE, {5, 6}, {90, 50}},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.flags);
        QWidget window;
        window.setGeometry(5, 6, 70, 40);
        platform::QtWin32 api;
        EXPECT_EQ(api.SetWindowPos(platform::handleOf(&window), 0, 30, 20, 90, 50,
                                   row.flags | platform::SWP_NOZORDER),
                  1);
        EXPECT_EQ(window.pos(), row.pos);
        EXPECT_EQ(window.size(), row.size);
        EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    }
}

} // namespace
