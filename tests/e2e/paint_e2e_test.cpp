// The painted background and title strip of the real zib as the screen shows them, before
// and after another window has covered it, and the "On Top" box switching the window
// manager's above state in place.

#include "xsession.h"
#include "zib_app.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cmath>
#include <iostream>
#include <memory>

namespace zib::e2e {
namespace {

constexpr int kClientHeight = 239;
constexpr int kStripHeight = 24;
// Bare strip between the caption (ending at client x 157) and the glyph hit areas (from 295).
constexpr int kStripLeft = 160, kStripRight = 290;
constexpr QPoint kOnTop(280 + 10, 95 + 9); // inside the check box's 71 x 18
// A covering window's solid colour.
const QRgb kCover = qRgb(0, 255, 0);

// Band k of the gradient from RGB(121, 188, 255) to RGB(0, 70, 140): the colour of row y.
QRgb bandColourOfRow(int y) {
    int k = 1;
    while (y >= int(std::nearbyint(k * kClientHeight / 64.0)))
        ++k;
    const auto channel = [k](int start, int end) {
        return int(std::nearbyint(start - (k - 1) * (start - end) / 64.0));
    };
    return qRgb(channel(121, 0), channel(188, 70), channel(255, 140));
}

QString describe(QRgb p) {
    return QStringLiteral("(%1, %2, %3)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
}

// Differences from the painting in a screenshot of the window, empty when all is in place.
QStringList paintingFaults(const QImage &shot) {
    QStringList faults;
    // The bare background left of the emoticon list: client x 0..4, every row below the strip.
    for (int y = kStripHeight; y < kClientHeight; ++y)
        for (int x = 0; x < 5; ++x) {
            const QRgb p = shot.pixel(clientToWindow({x, y}));
            if (p != bandColourOfRow(y))
                faults << QStringLiteral("background (%1, %2) %3, band %4")
                              .arg(x)
                              .arg(y)
                              .arg(describe(p), describe(bandColourOfRow(y)));
        }
    // The strip: one colour a row, green 0 and blue 110, red falling row by row.
    int previousRed = 256;
    for (int y = 0; y < kStripHeight; ++y) {
        const QRgb row = shot.pixel(clientToWindow({kStripLeft, y}));
        for (int x = kStripLeft; x <= kStripRight; ++x)
            if (shot.pixel(clientToWindow({x, y})) != row)
                faults << QStringLiteral("strip row %1 not one colour at x %2").arg(y).arg(x);
        if (qGreen(row) != 0 || qBlue(row) != 110 || qRed(row) >= previousRed)
            faults << QStringLiteral("strip row %1 is %2").arg(y).arg(describe(row));
        previousRed = qRed(row);
    }
    const int top = qRed(shot.pixel(clientToWindow({kStripLeft, 0})));
    const int bottom = qRed(shot.pixel(clientToWindow({kStripLeft, kStripHeight - 1})));
    if (std::abs(top - 250) > 5 || std::abs(bottom - 80) > 5)
        faults << QStringLiteral("strip red runs from %1 to %2").arg(top).arg(bottom);
    return faults;
}

// Structure events of a window seen by a client of our own: unmapping, mapping or
// reparenting would show as a blink.
class StructureWatch {
public:
    StructureWatch(const QString &display, WindowId window) {
        m_display = XOpenDisplay(display.toLocal8Bit().constData());
        if (m_display) {
            XSelectInput(m_display, Window(window), StructureNotifyMask);
            XSync(m_display, False);
        }
    }
    ~StructureWatch() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    StructureWatch(const StructureWatch &) = delete;
    StructureWatch &operator=(const StructureWatch &) = delete;

    bool open() const { return m_display != nullptr; }
    // The events that arrived since the watch began, as type names.
    QStringList blinks() {
        QStringList seen;
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == UnmapNotify)
                seen << QStringLiteral("UnmapNotify");
            else if (event.type == MapNotify)
                seen << QStringLiteral("MapNotify");
            else if (event.type == ReparentNotify)
                seen << QStringLiteral("ReparentNotify");
            else if (event.type == DestroyNotify)
                seen << QStringLiteral("DestroyNotify");
        }
        return seen;
    }

private:
    Display *m_display = nullptr;
};

class PaintedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        x = std::make_unique<XSession>();
        zib = &startZib(*x);
        window = waitForMainWindow(*x, *zib);
        // openbox frames the window a moment after it maps.
        ASSERT_TRUE(waitFor([&] {
            return x->cardinalsProperty(window, QStringLiteral("_NET_FRAME_EXTENTS")).has_value();
        })) << "openbox did not manage the window";
        const auto info = x->windowInfo(window);
        ASSERT_TRUE(info);
        place = info->geometry;
    }

    void TearDown() override {
        if (HasFailure())
            std::cerr << x->diagnostics().toStdString() << '\n';
    }

    bool above() {
        const auto states = x->atomsProperty(window, QStringLiteral("_NET_WM_STATE"));
        return states && states->contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
    }

    // What the screen shows at a client point of ZIB, whichever window is in front.
    QRgb onScreen(QPoint client) {
        return x->screenshot().pixel(place.topLeft() + clientToWindow(client));
    }

    // A solid green window, its frame's top-left at the given root point.
    WindowId cover(QSize size, QPoint at) {
        const QString geometry = QStringLiteral("%1x%2+%3+%4")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(at.x())
                                     .arg(at.y());
        coverProcess = &x->start(QStringLiteral("xlogo"),
                                 {QStringLiteral("xlogo"), QStringLiteral("-geometry"), geometry,
                                  QStringLiteral("-bg"), QStringLiteral("#00ff00"),
                                  QStringLiteral("-fg"), QStringLiteral("#00ff00")});
        std::vector<WindowId> found;
        const bool shown = waitFor([&] {
            found = x->searchWindows({QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--classname"), QStringLiteral("^xlogo$")});
            return found.size() == 1 && x->screenshot().pixel(at + QPoint(20, 40)) == kCover;
        });
        if (!shown)
            throw std::runtime_error("the covering window did not show");
        return found.front();
    }

    std::unique_ptr<XSession> x;
    Process *zib = nullptr;
    Process *coverProcess = nullptr;
    WindowId window = 0;
    QRect place;
};

TEST_F(PaintedWindow, BackgroundAndStripShowTheirGradientsAndComeBackAfterBeingCovered) {
    QImage shot;
    QStringList faults;
    waitFor([&] {
        shot = x->screenshot(window);
        faults = paintingFaults(shot);
        return faults.isEmpty();
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 10).join(QLatin1Char('\n')).toStdString();

    // Unpinned, so that another window can come in front.
    x->click(window, clientToWindow(kOnTop));
    ASSERT_TRUE(waitFor([&] { return !above(); }));
    cover(QSize(700, 600), QPoint(150, 100));
    EXPECT_EQ(onScreen({2, 150}), kCover) << "ZIB was not covered";
    EXPECT_EQ(onScreen({kStripLeft + 10, 10}), kCover) << "ZIB was not covered";

    coverProcess->stop();
    QImage after;
    waitFor([&] {
        after = x->screenshot(window);
        faults = paintingFaults(after);
        return faults.isEmpty();
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 10).join(QLatin1Char('\n')).toStdString();
    for (int y = 0; y < kClientHeight; ++y) {
        for (int xx : {0, 4, kStripLeft, kStripRight}) {
            if (y >= kStripHeight && xx >= 5)
                continue;
            ASSERT_EQ(after.pixel(clientToWindow({xx, y})), shot.pixel(clientToWindow({xx, y})))
                << "client (" << xx << ", " << y << ")";
        }
    }
}

TEST_F(PaintedWindow, OnTopBoxUnpinsAndPinsTheWindowInPlace) {
    ASSERT_TRUE(waitFor([&] { return above(); })) << "not pinned after start";
    StructureWatch watch(x->display(), window);
    ASSERT_TRUE(watch.open());

    // A window over ZIB's left part, leaving the check box free to click.
    const WindowId other = cover(QSize(535, 700), QPoint(0, 0));
    const QPoint sample(2, 150);
    const QRgb band = bandColourOfRow(sample.y());
    EXPECT_EQ(onScreen(sample), band) << "the pinned window went behind";

    x->click(window, clientToWindow(kOnTop));
    EXPECT_TRUE(waitFor([&] { return !above(); })) << "still above after clearing the box";
    x->click(other, QPoint(100, 300)); // raises it, as a user's click would
    EXPECT_TRUE(waitFor([&] { return onScreen(sample) == kCover; }))
        << "the unpinned window was not covered";

    x->click(window, clientToWindow(kOnTop));
    EXPECT_TRUE(waitFor([&] { return above(); })) << "not above after checking the box again";
    EXPECT_TRUE(waitFor([&] { return onScreen(sample) == band; }))
        << "the pinned window did not come in front";

    const auto info = x->windowInfo(window);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->geometry, place) << "moved or resized";
    EXPECT_TRUE(info->viewable);
    EXPECT_EQ(desktopWindows(*x, *zib), std::vector<WindowId>{window}) << "a new window";
    EXPECT_EQ(watch.blinks(), QStringList{}) << "the window blinked";
}

} // namespace
} // namespace zib::e2e
