// The real zib on desktops that lack what the usual one offers: no notification area,
// where the minimise glyph iconifies the window and the desktop brings it back; no
// window manager, where the program moves the window itself; and a scale factor of 2.

#include "xsession.h"
#include "zib_app.h"

#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zib::e2e {
namespace {

constexpr QSize kScreen(1024, 768);
// Client points.
constexpr QPoint kMinimise(303, 10); // the strip's left glyph
constexpr QPoint kStrip(200, 12);    // bare strip between the caption and the glyphs
constexpr QRect kOnTopBox(280, 95, 71, 18);
constexpr QPoint kCell0(12, 127); // top-left pixel of the palette's first picture
constexpr int kCellPicture = 19;  // its side in logical pixels
const QString kFirstCode = QStringLiteral("(A)");
const QString kCell0Code = QStringLiteral(":-)");

std::string shown(const std::optional<QStringList> &atoms) {
    return atoms ? atoms->join(QLatin1String(", ")).toStdString() : std::string("(unset)");
}

bool centred(int position, int size, int screen) {
    return std::abs(2 * position + size - screen) <= 1;
}

class DesktopSession : public ::testing::Test {
protected:
    void TearDown() override {
        if (HasFailure() && x)
            std::cerr << x->diagnostics().toStdString() << '\n';
    }

    void startSession(bool windowManager, bool tray) {
        SessionOptions options;
        options.windowManager = windowManager;
        options.tray = tray;
        options.screen = kScreen;
        x = std::make_unique<XSession>(options);
    }

    void launch(const QStringList &environment = {}) {
        zib = &x->start(QStringLiteral("zib"), {QStringLiteral(ZIB_BINARY)}, environment);
    }

    std::optional<QStringList> states() {
        return x->atomsProperty(window, QStringLiteral("_NET_WM_STATE"));
    }

    // ICCCM WM_STATE as xprop names it: "Normal", "Iconic" or "Withdrawn".
    QString wmState() {
        const auto value = x->property(window, QStringLiteral("WM_STATE"));
        if (!value)
            return QStringLiteral("(unset)");
        const auto m = QRegularExpression(QStringLiteral("window state: (\\w+)")).match(*value);
        return m.hasMatch() ? m.captured(1) : *value;
    }

    std::unique_ptr<XSession> x;
    Process *zib = nullptr;
    WindowId window = 0;
};

// ---------------------------------------------------------------- no notification area

class NoTray : public DesktopSession {
protected:
    void SetUp() override {
        startSession(true, false);
        ASSERT_EQ(x->selectionOwner(QStringLiteral("_NET_SYSTEM_TRAY_S0")), 0UL);
    }

    // Black pixels of the check mark in the box's square; none when the box is clear.
    int checkMarkPixels() {
        const QImage shot = x->screenshot(window);
        const QRect square(clientToWindow(kOnTopBox.topLeft()), QSize(16, kOnTopBox.height()));
        int n = 0;
        for (int yy = square.top(); yy <= square.bottom(); ++yy)
            for (int xx = square.left(); xx <= square.right(); ++xx) {
                const QRgb p = shot.pixel(xx, yy);
                n += qRed(p) < 64 && qGreen(p) < 64 && qBlue(p) < 64;
            }
        return n;
    }
    bool boxChecked() { return checkMarkPixels() >= 10; }
    bool boxClear() { return checkMarkPixels() == 0; }

    bool hasState(const char *state) {
        const auto s = states();
        return s && s->contains(QString::fromLatin1(state));
    }

    bool listedByTheDesktop() {
        const auto value = x->property(x->root(), QStringLiteral("_NET_CLIENT_LIST"));
        return value && value->contains(hexId(window), Qt::CaseInsensitive);
    }
};

TEST_F(NoTray, StartupStillWaitsThenMapsThePinnedWindowCentred) {
    launch();
    // The second of waiting is the program's, so no machine can show the window sooner.
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 800ms) {
        ASSERT_EQ(desktopWindows(*x, *zib), std::vector<WindowId>{})
            << "a window within 0.8 s of the start";
        std::this_thread::sleep_for(50ms);
    }
    window = waitForMainWindow(*x, *zib);

    const auto wmClass = x->property(window, QStringLiteral("WM_CLASS"));
    ASSERT_TRUE(wmClass);
    EXPECT_TRUE(wmClass->endsWith(QLatin1String(", \"zib\""))) << wmClass->toStdString();
    std::optional<WindowInfo> info;
    waitFor([&] {
        info = x->windowInfo(window);
        return info && centred(info->geometry.x(), kMainWindowSize.width(), kScreen.width()) &&
               centred(info->geometry.y(), kMainWindowSize.height(), kScreen.height());
    });
    ASSERT_TRUE(info);
    EXPECT_EQ(info->geometry.size(), kMainWindowSize);
    EXPECT_TRUE(centred(info->geometry.x(), kMainWindowSize.width(), kScreen.width()))
        << "x = " << info->geometry.x();
    EXPECT_TRUE(centred(info->geometry.y(), kMainWindowSize.height(), kScreen.height()))
        << "y = " << info->geometry.y();
    EXPECT_TRUE(waitFor([&] { return hasState("_NET_WM_STATE_ABOVE"); })) << shown(states());
    EXPECT_TRUE(clipboardBecomes(*x, kFirstCode));
}

// Twice: pinned as it starts, then with the box cleared first; either way the desktop's
// activation restores the window as "Mostrar" does, pinned again.
TEST_F(NoTray, MinimiseGlyphIconifiesAndTheDesktopRestoresThePinnedWindow) {
    launch();
    window = waitForMainWindow(*x, *zib);
    ASSERT_TRUE(clipboardBecomes(*x, kFirstCode));
    ASSERT_TRUE(waitFor([&] { return hasState("_NET_WM_STATE_ABOVE"); })) << shown(states());
    ASSERT_TRUE(waitFor([&] { return boxChecked(); }))
        << checkMarkPixels() << " pixels of the check mark at the start";

    for (const bool clearBoxFirst : {false, true}) {
        SCOPED_TRACE(clearBoxFirst ? "box cleared before minimising" : "box checked");
        if (clearBoxFirst) {
            x->click(window, clientToWindow(kOnTopBox.topLeft() + QPoint(10, 9)));
            ASSERT_TRUE(waitFor([&] { return !hasState("_NET_WM_STATE_ABOVE"); }))
                << shown(states());
            ASSERT_TRUE(waitFor([&] { return boxClear(); }))
                << checkMarkPixels() << " pixels of the check mark after clearing";
        }
        const auto before = x->windowInfo(window);
        ASSERT_TRUE(before);

        x->click(window, clientToWindow(kMinimise));
        ASSERT_TRUE(waitFor([&] { return wmState() == QLatin1String("Iconic"); }))
            << "WM_STATE " << wmState().toStdString();
        EXPECT_TRUE(waitFor([&] {
            return hasState("_NET_WM_STATE_HIDDEN") && !hasState("_NET_WM_STATE_SKIP_TASKBAR") &&
                   !hasState("_NET_WM_STATE_SKIP_PAGER") && !hasState("_NET_WM_STATE_ABOVE");
        })) << "iconified with states "
            << shown(states());
        const auto iconic = x->windowInfo(window);
        ASSERT_TRUE(iconic) << "the window is gone";
        EXPECT_FALSE(iconic->viewable);
        EXPECT_EQ(desktopWindows(*x, *zib), std::vector<WindowId>{});
        EXPECT_TRUE(listedByTheDesktop()) << "not in _NET_CLIENT_LIST";
        ASSERT_TRUE(zib->isRunning());

        ASSERT_TRUE(x->activate(window)) << "WM_STATE " << wmState().toStdString();
        EXPECT_TRUE(waitFor([&] {
            const auto s = states();
            return wmState() == QLatin1String("Normal") && s &&
                   s->contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")) &&
                   s->contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")) &&
                   s->contains(QStringLiteral("_NET_WM_STATE_ABOVE")) &&
                   !s->contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
        })) << "WM_STATE "
            << wmState().toStdString() << ", states " << shown(states());
        EXPECT_EQ(desktopWindows(*x, *zib), std::vector<WindowId>{window});
        const auto after = x->windowInfo(window);
        ASSERT_TRUE(after);
        EXPECT_TRUE(after->viewable);
        EXPECT_EQ(after->geometry, before->geometry) << "not back in the same place";
        EXPECT_TRUE(waitFor([&] { return boxChecked(); }))
            << checkMarkPixels() << " pixels of the check mark after the restore";
    }

    // Still answering: the palette copies.
    x->click(window, clientToWindow(kCell0 + QPoint(9, 9)));
    EXPECT_TRUE(clipboardBecomes(*x, kCell0Code));
    EXPECT_TRUE(zib->isRunning());
}

// ---------------------------------------------------------------- a tray that goes and comes

class TrayGoesAway : public NoTray {
protected:
    void SetUp() override { startSession(true, true); }

    void restartTray() {
        x->startTray(QStringLiteral("trayer"),
                     {QStringLiteral("trayer"), QStringLiteral("--edge"), QStringLiteral("top"),
                      QStringLiteral("--align"), QStringLiteral("right")});
    }
};

// In the tray when the tray ends: the window falls back to the window list and comes back as
// "Mostrar" brings it; hidden again behind the icon, it goes back to a tray that returns.
TEST_F(TrayGoesAway, TheWindowListTakesOverAndAReturningTrayDocksTheIconAgain) {
    launch();
    window = waitForMainWindow(*x, *zib);
    ASSERT_TRUE(clipboardBecomes(*x, kFirstCode));
    ASSERT_TRUE(waitFor([&] { return hasState("_NET_WM_STATE_ABOVE"); })) << shown(states());
    x->click(window, clientToWindow(kOnTopBox.topLeft() + QPoint(10, 9)));
    ASSERT_TRUE(waitFor([&] { return boxClear(); })) << "the box is cleared before minimising";

    x->click(window, clientToWindow(kMinimise));
    ASSERT_TRUE(waitFor([&] { return x->trayClients().size() == 1; })) << "docked";
    ASSERT_TRUE(waitFor([&] { return wmState() != QLatin1String("Normal"); }));

    x->desktopProcess(QStringLiteral("trayer"))->stop();
    ASSERT_TRUE(waitFor([&] { return wmState() == QLatin1String("Iconic"); }))
        << "WM_STATE " << wmState().toStdString();
    EXPECT_TRUE(waitFor([&] {
        return hasState("_NET_WM_STATE_HIDDEN") && !hasState("_NET_WM_STATE_SKIP_TASKBAR");
    })) << shown(states());
    EXPECT_TRUE(listedByTheDesktop()) << "not in _NET_CLIENT_LIST";

    const auto before = x->windowInfo(window);
    ASSERT_TRUE(x->activate(window)) << "WM_STATE " << wmState().toStdString();
    EXPECT_TRUE(waitFor([&] {
        return wmState() == QLatin1String("Normal") && hasState("_NET_WM_STATE_ABOVE") &&
               hasState("_NET_WM_STATE_SKIP_TASKBAR");
    })) << "WM_STATE "
        << wmState().toStdString() << ", states " << shown(states());
    EXPECT_TRUE(waitFor([&] { return boxChecked(); })) << "restored as Mostrar restores";
    const auto after = x->windowInfo(window);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->geometry, before->geometry);

    // No tray now: the glyph iconifies; then a tray starts and takes the icon again.
    x->click(window, clientToWindow(kMinimise));
    ASSERT_TRUE(waitFor([&] { return wmState() == QLatin1String("Iconic"); }))
        << "WM_STATE " << wmState().toStdString();
    restartTray();
    EXPECT_TRUE(waitFor([&] { return x->trayClients().size() == 1; })) << "docked again";
    EXPECT_TRUE(waitFor([&] {
        const auto info = x->windowInfo(window);
        return info && !info->viewable && !listedByTheDesktop();
    })) << "still in the window list: WM_STATE "
        << wmState().toStdString();
    ASSERT_TRUE(zib->isRunning());
}

// ---------------------------------------------------------------- no window manager

class NoWindowManager : public DesktopSession, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        startSession(false, GetParam());
        ASSERT_FALSE(x->windowProperty(x->root(), QStringLiteral("_NET_SUPPORTING_WM_CHECK")));
        launch();
        window = waitForMainWindow(*x, *zib);
    }

    QPoint position() {
        const auto info = x->windowInfo(window);
        if (!info)
            throw std::runtime_error("the window is gone");
        return info->geometry.topLeft();
    }
};

TEST_P(NoWindowManager, WindowOpensWithTheFirstCodeAndLeftDragsMoveIt) {
    EXPECT_TRUE(clipboardBecomes(*x, kFirstCode));
    const QPoint start = position();

    // A right drag moves nothing; the left drag after it shows that it has been handled.
    const QPoint grab = clientToWindow(kStrip);
    x->drag(window, grab, grab + QPoint(120, 90), 3);
    const QPoint offset(-150, 110);
    x->drag(window, grab, grab + offset);
    QPoint now;
    EXPECT_TRUE(waitFor([&] {
        now = position();
        return now == start + offset;
    })) << "from ("
        << start.x() << ", " << start.y() << ") to (" << now.x() << ", " << now.y() << ")";

    const QPoint second(70, -40);
    x->drag(window, grab, grab + second);
    EXPECT_TRUE(waitFor([&] {
        now = position();
        return now == start + offset + second;
    })) << "second drag ended at ("
        << now.x() << ", " << now.y() << ")";
    EXPECT_TRUE(zib->isRunning());
}

// With neither a tray nor a window manager nothing could bring a hidden window back: the
// minimise glyph leaves it where it is, the close glyph still hides it behind the goodbye
// box, and zib --toggle hides it for zib --show to bring back.
TEST_P(NoWindowManager, WithoutATrayTheMinimiseGlyphKeepsTheWindowShown) {
    if (GetParam())
        GTEST_SKIP() << "a tray can bring the window back";
    ASSERT_TRUE(clipboardBecomes(*x, kFirstCode));
    const auto viewable = [&] {
        const auto info = x->windowInfo(window);
        return info && info->viewable;
    };
    x->click(window, clientToWindow(kMinimise));
    EXPECT_FALSE(waitFor([&] { return !viewable(); }, 700ms)) << "the glyph hid the window";

    const auto run = [&](const char *option) {
        const CommandResult r = x->run({QStringLiteral(ZIB_BINARY), QLatin1String(option)}, 15s);
        EXPECT_TRUE(r.status.success()) << option << ": " << r.err.constData();
    };
    run("--toggle");
    EXPECT_TRUE(waitFor([&] { return !viewable(); })) << "--toggle left the window shown";
    run("--show");
    EXPECT_TRUE(waitFor(viewable)) << "--show did not bring it back";

    x->click(window, clientToWindow(QPoint(340, 10)));
    EXPECT_TRUE(waitFor([&] {
        return !x->searchWindows({QStringLiteral("--name"), QStringLiteral("Dr. Vorlund")}).empty();
    })) << "no goodbye box";
    EXPECT_FALSE(viewable()) << "the goodbye box opened over the window";
}

INSTANTIATE_TEST_SUITE_P(Desktops, NoWindowManager, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "WithTray" : "Bare");
                         });

// ---------------------------------------------------------------- scale factor 2

class HiDpi : public DesktopSession {};

TEST_F(HiDpi, ScaleFactorTwoDoublesTheWindowAndKeepsThePicturesCrisp) {
    startSession(true, true);
    launch({QStringLiteral("QT_SCALE_FACTOR=2")});
    const QSize doubled = kMainWindowSize * 2;
    std::vector<WindowId> windows;
    ASSERT_TRUE(waitFor(
        [&] {
            windows = desktopWindows(*x, *zib);
            const auto info = windows.size() == 1 ? x->windowInfo(windows.front()) : std::nullopt;
            return info && info->geometry.size() == doubled;
        },
        15s, 50ms))
        << windows.size() << " desktop windows, none of " << doubled.width() << " x "
        << doubled.height();
    window = windows.front();
    EXPECT_TRUE(clipboardBecomes(*x, kFirstCode));

    // The first picture in device pixels, each logical pixel a 2 x 2 block.
    const QPoint corner = clientToWindow(kCell0) * 2;
    QImage shot;
    QSet<QRgb> colours;
    waitFor([&] {
        shot = x->screenshot(window);
        colours.clear();
        if (shot.size() != doubled)
            return false;
        for (int by = 0; by < kCellPicture; ++by)
            for (int bx = 0; bx < kCellPicture; ++bx)
                colours.insert(shot.pixel(corner + QPoint(2 * bx, 2 * by)));
        return colours.size() >= 3;
    });
    ASSERT_EQ(shot.size(), doubled);
    ASSERT_GE(colours.size(), 3) << "the picture is not there";

    QStringList blurred;
    for (int by = 0; by < kCellPicture; ++by)
        for (int bx = 0; bx < kCellPicture; ++bx) {
            const QPoint p = corner + QPoint(2 * bx, 2 * by);
            const QRgb c = shot.pixel(p);
            if (shot.pixel(p + QPoint(1, 0)) != c || shot.pixel(p + QPoint(0, 1)) != c ||
                shot.pixel(p + QPoint(1, 1)) != c)
                blurred << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
        }
    EXPECT_TRUE(blurred.isEmpty()) << blurred.size() << " blocks not of one colour, e.g. "
                                   << blurred.mid(0, 8).join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace zib::e2e
