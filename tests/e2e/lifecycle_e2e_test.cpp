// The whole life of the real zib, seen from outside: the icon in trayer while the
// window waits, the window on top, the minimise glyph and the tray menu, dragging by
// the surfaces a title bar would have, and the goodbye box that ends the program.

#include "maprecorder.h"
#include "xsession.h"
#include "zib_app.h"

#include <QDir>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zib::e2e {
namespace {

// The X screen's size in pixels, from which the centred start position is worked out. A display of
// another size would make the centring check fail.
constexpr QSize kScreen(1024, 768);

// Client rectangles of the title glyphs' hit areas and of the check box.
constexpr QRect kMinimiseGlyph(295, 0, 16, 21);
// QRect's right edge is left + width - 1, so this area spans x 330 to 350 and y 0 to 20. Its
// centre is (340, 10), the point the tests click.
constexpr QRect kCloseGlyph(330, 0, 21, 21);
// Covers x 280 to 350 and y 95 to 112, which takes in the blank right of the caption, such as
// (340, 109).
constexpr QRect kOnTopBox(280, 95, 71, 18);
// The box's indicator square, left of its caption.
constexpr QRect kOnTopIndicator(280, 95, 18, 18);

const QString kAbove = QStringLiteral("_NET_WM_STATE_ABOVE");
// The leading space belongs to the title; the WM_NAME comparison is exact and fails without it.
const QString kGoodbyeTitle = QStringLiteral(" Dr. Vorlund's ZIB");

// Takes client coordinates and gives window coordinates, which click and drag expect. The
// rectangles above can't be passed to them directly.
QPoint centreOf(const QRect &client) {
    return clientToWindow(client.center());
}

// All three channels must be below 80, so a saturated blue or red doesn't count as ink.
bool isDark(QRgb p) {
    return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80;
}

// Both edges are inclusive, as QRect's bottom() and right() are. The area must lie within the
// image, since pixel() has no valid answer outside it.
int countPixels(const QImage &image, const QRect &area, bool (*pred)(QRgb)) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += pred(image.pixel(x, y));
    return n;
}

// Runs of rows with at least one pixel of ink within the columns given.
std::vector<std::pair<int, int>> inkBands(const QImage &image, int left, int right,
                                          bool (*ink)(QRgb)) {
    // Each pair holds the first and last row of a band, both inclusive. Ink on rows 5, 6, 7 and 10
    // gives {5, 7} and {10, 10}. An image without ink, or without rows, gives an empty list.
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < image.height(); ++y) {
        bool any = false;
        for (int x = left; x <= right && !any; ++x)
            any = ink(image.pixel(x, y));
        if (!any)
            continue;
        // A row directly below the last band lengthens it; a gap of even one blank row starts a
        // new one.
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    return bands;
}

// Keeps the picture in the temp folder for a look after a failure, for example
// zib-lifecycle-goodbye.png. A later run overwrites it, and the outcome of the write has no effect
// on the test.
void save(const QImage &image, const QString &name) {
    image.save(QDir::tempPath() + QStringLiteral("/zib-lifecycle-") + name +
               QStringLiteral(".png"));
}

// The queries below ask the X server afresh on each call and cache nothing, so they can be polled
// inside waitFor. They all refer to `window`, which must be set first, by launch() or by the test
// itself.
class Lifecycle : public SessionTest {
protected:
    // Starts zib and waits until startup has run to its end: the window placed and on
    // top, the first code on the clipboard.
    void launch() {
        // The qualification matters: this launch() hides the base one, and an unqualified call
        // would recurse.
        SessionTest::launch();
        ASSERT_TRUE(waitFor([&] { return onTop() && placed(); }))
            << "states: " << statesText() << ", at " << where();
        ASSERT_TRUE(waitFor([&] { return x->clipboard() == QStringLiteral("(A)"); }));
    }

    std::optional<QStringList> states() {
        return x->atomsProperty(window, QStringLiteral("_NET_WM_STATE"));
    }
    // The namespace is needed because the member hides the free function of the same name.
    std::string statesText() { return e2e::statesText(*x, window); }
    bool onTop() { return hasState(*x, window, kAbove); }
    // A window the server gives no information about counts as hidden too, not as an error.
    bool viewable() {
        const auto info = x->windowInfo(window);
        return info && info->viewable;
    }
    std::optional<QRect> geometry() {
        const auto info = x->windowInfo(window);
        return info ? std::optional<QRect>(info->geometry) : std::nullopt;
    }
    // Text for failure messages only: "120, 200", or "nowhere" when the geometry can't be read.
    std::string where() {
        const auto g = geometry();
        return g ? QStringLiteral("%1, %2").arg(g->x()).arg(g->y()).toStdString()
                 : std::string("nowhere");
    }
    // openbox has framed the window where it is to stay.
    bool placed() {
        // The window manager sets _NET_FRAME_EXTENTS when it takes charge of a window. A position
        // read before that may still change.
        return x->cardinalsProperty(window, QStringLiteral("_NET_FRAME_EXTENTS")).has_value() &&
               geometry().has_value();
    }
    // The minimise glyph, then the one icon it docks; nullopt if the window stays or no icon
    // docks.
    std::optional<WindowInfo> minimiseIntoTheTray() {
        // The two waits run one after the other, each with its own time limit, and the second is
        // skipped if the window never goes. Exactly one icon must be docked, which also makes
        // front() valid below.
        x->click(window, centreOf(kMinimiseGlyph));
        std::vector<WindowId> icons;
        if (!waitFor([&] { return !viewable(); }) || !waitFor([&] {
                icons = trayIcons(*x, *zib);
                return icons.size() == 1;
            }))
            return std::nullopt;
        return x->windowInfo(icons.front());
    }
    int checkMarkPixels() {
        const QImage shot = x->screenshot(window);
        // The screenshot is in window coordinates, so the client rectangle is shifted by the
        // frame, as clientToWindow does for points.
        return countPixels(shot, kOnTopIndicator.translated(kFrameWidth, kFrameWidth), isDark);
    }
};

// Calls startZib itself, since launch() returns only after the icon phase is over. The clipboard
// is filled beforehand so that "(A)" at the end can only come from this run.
TEST_F(Lifecycle, StartsAsATrayIconAloneThenShowsTheWindowCentredOnTop) {
    x->setClipboard(QStringLiteral("texto de antes"));
    // Must exist before zib starts, or the first maps would go unrecorded.
    const MapRecorder order(x->display());
    zib = &startZib(*x);

    std::vector<WindowId> icons;
    // Also stops when zib has ended, so a failed start is reported at once by the size check and
    // not after the full wait.
    ASSERT_TRUE(waitFor([&] {
        icons = trayIcons(*x, *zib);
        return !icons.empty() || !zib->isRunning();
    }));
    ASSERT_EQ(icons.size(), 1u) << "the icon did not dock in trayer";
    const auto iconInfo = x->windowInfo(icons.front());
    ASSERT_TRUE(iconInfo);
    EXPECT_EQ(iconInfo->geometry.size(), QSize(22, 22));
    EXPECT_EQ(x->textProperty(icons.front(), QStringLiteral("_NET_WM_NAME")),
              QStringLiteral("ZIB"));

    window = waitForMainWindow(*x, *zib);
    // The window manager reparents the window into a frame, so the top-level ancestor is handed
    // over along with the window.
    const auto iconShown = order.firstInTray(icons.front());
    const auto windowShown = order.firstShown(window, x->topLevelAncestor(window));
    ASSERT_TRUE(iconShown && windowShown) << "the maps were not seen";
    // The order comes from the recorded maps. Polling couldn't tell it if both happened between
    // two polls.
    EXPECT_LT(*iconShown, *windowShown) << "the window was mapped before the icon";
    EXPECT_TRUE(waitFor([&] { return trayIcons(*x, *zib).empty(); })) << "the icon stayed";
    std::optional<QRect> g;
    // Integer division drops half a pixel when the space left over is odd: 673 would give 336. The
    // check therefore allows one pixel either way.
    const QPoint centred((kScreen.width() - kMainWindowSize.width()) / 2,
                         (kScreen.height() - kMainWindowSize.height()) / 2);
    EXPECT_TRUE(waitFor([&] {
        g = geometry();
        return placed() && g && std::abs(g->x() - centred.x()) <= 1 &&
               std::abs(g->y() - centred.y()) <= 1;
    })) << "at "
        << where();
    EXPECT_TRUE(waitFor([&] { return onTop(); })) << statesText();
    const auto s = states();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))) << statesText();
    EXPECT_TRUE(s->contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER"))) << statesText();
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));
    // Polled apart from the window state, because the box is painted independently of the window
    // manager's answer.
    EXPECT_TRUE(waitFor([&] { return checkMarkPixels() > 10; })) << "\"On Top\" is not checked";
}

TEST_F(Lifecycle, MinimiseGlyphHidesIntoTheTrayOnReleaseNotOnPress) {
    launch();
    const auto before = geometry();
    ASSERT_TRUE(before);

    // movePointer takes screen coordinates, unlike click, so the window's position is added.
    x->movePointer(before->topLeft() + centreOf(kMinimiseGlyph));
    x->pressButton(1);
    // Proving a negative: give a wrong reaction to the press time to show.
    EXPECT_FALSE(waitFor([&] { return !viewable() || !trayIcons(*x, *zib).empty(); }, 700ms))
        << "the press alone minimised";
    EXPECT_EQ(geometry(), before) << "the press on the glyph moved the window";
    x->releaseButton(1);

    EXPECT_TRUE(waitFor([&] { return !viewable(); })) << "the window is still mapped";
    std::vector<WindowId> icons;
    EXPECT_TRUE(waitFor([&] {
        icons = trayIcons(*x, *zib);
        return icons.size() == 1;
    })) << icons.size()
        << " icons docked";
    // A window manager drops _NET_WM_STATE from a withdrawn window, so coming back on top means
    // asking for the state again.
    EXPECT_TRUE(waitFor([&] { return !onTop(); })) << statesText();
    EXPECT_TRUE(desktopWindows(*x, *zib).empty());
    EXPECT_TRUE(zib->isRunning());
}

TEST_F(Lifecycle, TrayMenuOffersOnlyMostrarWhichRestoresInPlaceOnTopAndChecked) {
    launch();
    // Away from the centre, so that coming back where it was is not coming back centred.
    const QPoint moved(120, 200);
    x->moveWindow(window, moved);
    ASSERT_TRUE(waitFor([&] { return geometry() && geometry()->topLeft() == moved; }))
        << "at " << where();
    // Kept as the reference for the end of the test, where the restored box must show exactly this
    // many dark pixels.
    const int checked = checkMarkPixels();
    ASSERT_GT(checked, 10) << "\"On Top\" is not checked after startup";

    // Unpinned first, so that the later checks prove that restoring pins the window and checks the
    // box, and don't just find them unchanged.
    x->click(window, centreOf(kOnTopBox));
    ASSERT_TRUE(waitFor([&] { return !onTop(); })) << statesText();
    // Zero also shows that the empty box has no dark pixels of its own, so the count measures the
    // mark alone.
    ASSERT_TRUE(waitFor([&] { return checkMarkPixels() == 0; })) << "the box still shows a mark";

    const auto icon = minimiseIntoTheTray();
    ASSERT_TRUE(icon) << "no icon docked";

    // The menu opens on the press; the release over the icon leaves it open.
    x->movePointer(icon->geometry.center());
    x->pressButton(3);
    std::vector<WindowId> popups;
    ASSERT_TRUE(waitFor([&] {
        popups = popupWindows(*x, *zib);
        return popups.size() == 1;
    })) << popups.size()
        << " pop-ups after the right press on the icon";
    const WindowId menu = popups.front();
    x->releaseButton(3);
    EXPECT_FALSE(waitFor([&] { return popupWindows(*x, *zib).empty(); }, 700ms))
        << "the release closed the menu";
    EXPECT_FALSE(viewable()) << "the press on the icon showed the window";

    // One item: one line of dark text on the menu's light ground.
    const auto menuInfo = x->windowInfo(menu);
    ASSERT_TRUE(menuInfo);
    const QImage menuShot = x->screenshot(menu);
    save(menuShot, QStringLiteral("tray-menu"));
    const auto lines = inkBands(menuShot, 0, menuShot.width() - 1, isDark);
    ASSERT_EQ(lines.size(), 1u) << "the menu shows " << lines.size() << " lines of text";
    // Guards against items the ink count misses, such as one in pale text. A line on rows 8 to 17
    // is 10 high, so the menu must stay below 2 * 10 + 16 = 36 pixels.
    EXPECT_LT(menuInfo->geometry.height(), 2 * (lines[0].second - lines[0].first + 1) + 16)
        << "the menu is " << menuInfo->geometry.height() << " pixels high";

    // Choosing it is what "Mostrar" does: the same window back where it was.
    x->click(menu, {menuInfo->geometry.width() / 2, (lines[0].first + lines[0].second) / 2});
    ASSERT_TRUE(waitFor([&] { return viewable(); })) << "the window did not come back";
    // Compares window ids, so a newly created window that looks the same would fail.
    EXPECT_EQ(desktopWindows(*x, *zib), std::vector<WindowId>{window})
        << "not the window that was minimised";
    EXPECT_TRUE(waitFor([&] { return geometry() && geometry()->topLeft() == moved; }))
        << "at " << where();
    EXPECT_TRUE(waitFor([&] { return onTop(); })) << statesText();
    EXPECT_TRUE(waitFor([&] { return popupWindows(*x, *zib).empty(); })) << "the menu stayed";
    EXPECT_TRUE(waitFor([&] { return trayIcons(*x, *zib).empty(); })) << "the icon stayed";
    int mark = 0;
    EXPECT_TRUE(waitFor([&] {
        mark = checkMarkPixels();
        return mark == checked;
    })) << "the box shows "
        << mark << " dark pixels, checked at startup it showed " << checked;
}

TEST_F(Lifecycle, TrayMenuItemsReactToTheLeftButtonOnly) {
    launch();
    const auto icon = minimiseIntoTheTray();
    ASSERT_TRUE(icon) << "no icon docked";
    // Returns 0, which is no valid X window id, when no menu opened. EXPECT is used because ASSERT
    // can't stand in a lambda that returns a value; callers check for 0 themselves.
    const auto openMenu = [&] {
        x->movePointer(icon->geometry.center());
        x->pressButton(3);
        x->releaseButton(3);
        std::vector<WindowId> popups;
        EXPECT_TRUE(waitFor([&] {
            popups = popupWindows(*x, *zib);
            return popups.size() == 1;
        })) << popups.size()
            << " pop-ups";
        return popups.empty() ? WindowId(0) : popups.front();
    };

    const WindowId menu = openMenu();
    ASSERT_NE(menu, 0u);
    const auto menuInfo = x->windowInfo(menu);
    ASSERT_TRUE(menuInfo);
    // The menu has a single item, so its middle lies on that item. The point is used again for a
    // reopened menu.
    const QPoint mostrar(menuInfo->geometry.width() / 2, menuInfo->geometry.height() / 2);
    // In X, button 3 is the right one and 2 the middle one.
    for (const int button : {3, 2}) {
        x->click(menu, mostrar, button);
        EXPECT_FALSE(waitFor([&] { return viewable(); }, 700ms))
            << "button " << button << " on \"Mostrar\" restored the window";
    }
    // A second right press on the icon while the menu is open restores nothing either.
    if (popupWindows(*x, *zib).empty())
        openMenu();
    x->movePointer(icon->geometry.center());
    x->pressButton(3);
    x->releaseButton(3);
    EXPECT_FALSE(waitFor([&] { return viewable(); }, 700ms)) << "the icon restored the window";

    // The left button chooses it, and the window comes back with the keyboard focus.
    const WindowId again =
        popupWindows(*x, *zib).empty() ? openMenu() : popupWindows(*x, *zib).front();
    ASSERT_NE(again, 0u);
    x->click(again, mostrar, 1);
    ASSERT_TRUE(waitFor([&] { return viewable(); })) << "the left button did not restore it";
    EXPECT_TRUE(waitFor([&] { return x->focusedWindow() == window; }))
        << "focus is on " << hexId(x->focusedWindow()).toStdString();
    // Shows that keys really reach the list: startup left it on "(A)", and Down moves to the next
    // entry.
    x->pressKeys({QStringLiteral("Down")});
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("0:-)")));
}

// `moves` tells whether a drag from `from` with this button should carry the window along.
struct DragCase {
    const char *name;
    QPoint from; // client
    int button;
    bool moves;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside DragCase; otherwise
// failures would show raw bytes.
void PrintTo(const DragCase &c, std::ostream *os) {
    *os << c.name;
}

// Lifecycle is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Drag : public Lifecycle, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Drag, MovesTheWindowByTheMouseOffsetOnlyFromTheTitleBarSurfaces) {
    launch();
    const auto before = geometry();
    ASSERT_TRUE(before);
    // The two axes differ in sign and size, so a swapped or mirrored movement can't pass.
    const QPoint offset(-150, 90);
    const QPoint from = clientToWindow(GetParam().from);
    x->drag(window, from, from + offset, GetParam().button);

    // QPoint() is (0, 0), so a surface that must not move expects the old position.
    const QPoint expected = before->topLeft() + (GetParam().moves ? offset : QPoint());
    if (GetParam().moves) {
        EXPECT_TRUE(waitFor([&] { return geometry() && geometry()->topLeft() == expected; }))
            << "from " << before->x() << ", " << before->y() << " to " << where();
    } else {
        // Nothing to wait for but time: a move would have shown by now.
        EXPECT_FALSE(
            waitFor([&] { return geometry() && geometry()->topLeft() != expected; }, 700ms))
            << "moved to " << where();
    }
    const auto after = geometry();
    ASSERT_TRUE(after);
    EXPECT_TRUE(viewable());
    EXPECT_EQ(after->size(), kMainWindowSize);
}

// (200, 12) appears with buttons 1 and 3, so there the button alone decides. (320, 10) lies
// between the minimise area, which ends at x 310, and the close area, which starts at 330.
INSTANTIATE_TEST_SUITE_P(Surfaces, Drag,
                         ::testing::Values(DragCase{"BackgroundLeftOfTheList", {3, 60}, 1, true},
                                           DragCase{"BackgroundAtTheBottom", {8, 235}, 1, true},
                                           DragCase{"Strip", {200, 12}, 1, true},
                                           DragCase{"Logo", {14, 11}, 1, true},
                                           DragCase{"StripWithTheRightButton", {200, 12}, 3, false},
                                           DragCase{"CaptionText", {80, 10}, 1, false},
                                           DragCase{"GreyedGlyph", {320, 10}, 1, false},
                                           DragCase{"BesideOnTopsCaption", {340, 109}, 1, false},
                                           DragCase{"PaletteBorder", {5, 157}, 1, false},
                                           DragCase{"ListFrame", {5, 57}, 1, false}),
                         [](const ::testing::TestParamInfo<DragCase> &info) {
                             // The names become part of the test names, so they must be unique and
                             // free of spaces and punctuation.
                             return std::string(info.param.name);
                         });

// A press and its release with nothing between them (a tap, a synthetic click): the pointer
// moving afterwards, no button held, takes the window nowhere.
TEST_F(Lifecycle, AClickWithNoMotionOnAHandleLeavesTheWindowWhereItIs) {
    launch();
    const auto before = geometry();
    ASSERT_TRUE(before);
    const std::pair<const char *, QPoint> handles[] = {
        {"strip", {200, 12}}, {"logo", {14, 11}}, {"background", {3, 60}}};
    for (const auto &[name, at] : handles) {
        SCOPED_TRACE(name);
        x->click(window, clientToWindow(at));
        for (const QPoint step : {QPoint(40, 30), QPoint(-120, 160), QPoint(90, 90)})
            x->movePointer(before->topLeft() + clientToWindow(at) + step);
        EXPECT_FALSE(waitFor([&] { return geometry() && geometry() != before; }, 700ms))
            << "followed the pointer to " << where();
    }
    // The handles still drag.
    const QPoint from = clientToWindow({200, 12});
    x->drag(window, from, from + QPoint(-60, 50));
    EXPECT_TRUE(waitFor([&] {
        return geometry() && geometry()->topLeft() == before->topLeft() + QPoint(-60, 50);
    })) << "the drag after the clicks moved it to "
        << where();
}

TEST_F(Lifecycle, OnTopTogglesFromTheBlankRightOfItsCaption) {
    launch();
    const QPoint blank = clientToWindow({340, 109});
    x->click(window, blank);
    // This wait must come before the second click. The window starts on top, so without it the
    // last check could pass before either click took effect.
    EXPECT_TRUE(waitFor([&] { return !onTop(); })) << statesText();
    x->click(window, blank);
    EXPECT_TRUE(waitFor([&] { return onTop(); })) << statesText();
}

TEST_F(Lifecycle, CloseGlyphShowsTheGoodbyeBoxAndEnterEndsWithStatusZero) {
    launch();
    x->click(window, centreOf(kCloseGlyph));

    const WindowId box = waitForWindowTitled(*x, *zib, kGoodbyeTitle);
    EXPECT_FALSE(viewable()) << "the main window is still mapped";
    EXPECT_EQ(x->textProperty(box, QStringLiteral("WM_NAME")), kGoodbyeTitle);
    EXPECT_TRUE(trayIcons(*x, *zib).empty());

    // The information icon in its left part, and four lines of text the second of
    // which is empty: three lines of ink, the first two twice as far apart as the others.
    QImage shot;
    std::vector<std::pair<int, int>> lines;
    // Without captures the lambda converts to the plain function pointer countPixels takes. Blue
    // of at least 180 keeps it apart from isDark.
    const auto isBlue = [](QRgb p) { return qBlue(p) >= 180 && qRed(p) < 80 && qGreen(p) < 80; };
    // The result is left unchecked on purpose of order: after a timeout the last shot is still
    // saved, and the checks below report what is wrong with it.
    waitFor([&] {
        shot = x->screenshot(box);
        // Leaves out the icon on the left and the button on the right. In a box 300 pixels wide,
        // columns 50 to 200 are searched.
        lines = inkBands(shot, shot.width() / 6, shot.width() * 2 / 3, isDark);
        return lines.size() == 3;
    });
    save(shot, QStringLiteral("goodbye"));
    EXPECT_GT(countPixels(shot, QRect(0, 0, shot.width() / 6, shot.height()), isBlue), 10)
        << "no blue \"i\" of the information icon";
    ASSERT_EQ(lines.size(), 3u) << "lines of text left of the button";
    // Each line's tops are its ascenders ("Mas ut", "Si el", "zib"); not all have descenders.
    const int pitch = lines[2].first - lines[1].first;
    // With tops at 20, 52 and 68 the pitch is 16 and the first gap 32, twice as much, which leaves
    // room for the empty line.
    EXPECT_NEAR(lines[1].first - lines[0].first, 2 * pitch, 1)
        << "no empty line between the first line and the next";

    EXPECT_TRUE(zib->isRunning()) << "the program ended before the box was closed";
    // Keys go to the focused window, so the box must have the focus before Return is pressed.
    ASSERT_TRUE(x->activate(box)) << "the box cannot have the focus";
    x->pressKeys({QStringLiteral("Return")});
    const auto status = zib->waitForExit(10s);
    ASSERT_TRUE(status) << "still running after Enter";
    // Having ended isn't enough: a crash or a non-zero exit status fails here.
    EXPECT_TRUE(status->success()) << status->toString().toStdString();
}

} // namespace
} // namespace zib::e2e
