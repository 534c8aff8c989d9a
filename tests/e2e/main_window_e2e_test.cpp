// The real zib on a private display with openbox and trayer: the window the
// desktop shows, the clipboard another client reads, and the painted caption.

#include "xsession.h"
#include "zib_app.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace zib::e2e {
namespace {

constexpr QSize kOuterSize(359, 245);
constexpr QSize kScreen(1024, 768);

class MainWindow : public SessionTest {};

// Centred with a remainder of one pixel either way.
bool centred(int position, int size, int screen) {
    return std::abs(2 * position + size - screen) <= 1;
}

TEST_F(MainWindow, MapsUndecoratedOutsideTheTaskbarAndCentred) {
    launch();
    std::optional<WindowInfo> info;
    std::optional<std::vector<long>> extents;
    // openbox places and frames the window a moment after it maps.
    waitFor([&] {
        info = x->windowInfo(window);
        extents = x->cardinalsProperty(window, QStringLiteral("_NET_FRAME_EXTENTS"));
        return info && extents && info->geometry.size() == kOuterSize &&
               centred(info->geometry.x(), kOuterSize.width(), kScreen.width()) &&
               centred(info->geometry.y(), kOuterSize.height(), kScreen.height());
    });
    ASSERT_TRUE(info);
    EXPECT_EQ(info->geometry.size(), kOuterSize);
    EXPECT_EQ(info->borderWidth, 0);
    EXPECT_TRUE(centred(info->geometry.x(), kOuterSize.width(), kScreen.width()))
        << "x = " << info->geometry.x();
    EXPECT_TRUE(centred(info->geometry.y(), kOuterSize.height(), kScreen.height()))
        << "y = " << info->geometry.y();

    ASSERT_TRUE(extents) << "openbox did not manage the window";
    EXPECT_EQ(*extents, (std::vector<long>{0, 0, 0, 0})) << "left, right, top, bottom";
    const auto frame = x->windowInfo(x->topLevelAncestor(window));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->outer(), info->outer()) << "the frame adds nothing around the window";

    const auto states = x->atomsProperty(window, QStringLiteral("_NET_WM_STATE"));
    ASSERT_TRUE(states);
    EXPECT_TRUE(states->contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")))
        << states->join(QLatin1String(", ")).toStdString();
    EXPECT_TRUE(states->contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")))
        << states->join(QLatin1String(", ")).toStdString();
}

TEST_F(MainWindow, StartupReplacesTheClipboardWithTheFirstCode) {
    x->setClipboard(QStringLiteral("texto de antes"));
    launch();
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));
}

TEST_F(MainWindow, ArrowsMoveTheNameListRightAfterStartupWithoutAClick) {
    launch();
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));
    ASSERT_TRUE(waitFor([&] { return x->focusedWindow() == window; }))
        << "focus is on " << hexId(x->focusedWindow()).toStdString();
    x->pressKeys({QStringLiteral("Down")});
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("0:-)")));
}

// Another program copied since the name was picked: a click on that name, or Return, copies
// its code again, though its selection does not change.
TEST_F(MainWindow, TheNameShownIsCopiedAgainByAClickOrReturnAfterAnotherProgramCopied) {
    launch();
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));
    x->setClipboard(QStringLiteral("otro programa"));
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("otro programa")));
    x->click(window, clientToWindow({5 + 40, 30 + 8})); // "Angel 1", picked since startup
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));

    ASSERT_TRUE(waitFor([&] { return x->focusedWindow() == window; }))
        << "focus is on " << hexId(x->focusedWindow()).toStdString();
    x->setClipboard(QStringLiteral("otra vez"));
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("otra vez")));
    x->pressKeys({QStringLiteral("Return")});
    EXPECT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));
}

TEST_F(MainWindow, ArrowKeysCopyTheCodeOfEachNameTheyReach) {
    launch();
    ASSERT_TRUE(waitFor([&] { return x->clipboard() == QStringLiteral("(A)"); }));

    // The first row of the name list (client 5, 30; 166 x 82) is already selected: a
    // click there gives the list the focus and copies its code again.
    x->click(window, clientToWindow({5 + 40, 30 + 8}));
    ASSERT_TRUE(waitFor([&] { return x->focusedWindow() == window; }))
        << "focus is on " << hexId(x->focusedWindow()).toStdString();
    EXPECT_EQ(x->clipboard(), QStringLiteral("(A)"));

    // Each step starts where the previous ended; the codes passed on the way differ
    // from the one awaited, so only arriving at the right name satisfies the wait.
    const struct {
        const char *key;
        int presses;
        int position;
        const char *name;
        const char *code;
    } steps[] = {
        {"Down", 12, 12, "Cara de perro", "(&&)"},
        {"Down", 24, 36, "Homero Simpson", "(_8-(|)"},
        {"Up", 1, 35, "Guiño", ";-)"},
        {"Down", 33, 68, "Santa Claus o Papá Noel", "*<:-)"},
        {"Down", 19, 87, "Vaso de martini", "(D)"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(testing::Message() << step.position << " " << step.name);
        QStringList keys;
        for (int i = 0; i < step.presses; ++i)
            keys << QString::fromLatin1(step.key);
        x->pressKeys(keys);
        ASSERT_TRUE(clipboardBecomes(*x, QString::fromUtf8(step.code)));
    }
}

// The caption "ZIB v1.0": the yellow caption at strip (60, -1) over its black shadow
// at (61, -1), both 96 x 21, both drawn without antialiasing.
TEST_F(MainWindow, CaptionIsYellowOverABlackShadowOnePixelRight) {
    launch();
    const QRgb yellow = qRgb(255, 255, 0);
    const QRgb black = qRgb(0, 0, 0);
    // The strip starts at client (0, 0) and is 24 pixels high; the labels' top row lies above it.
    const QRect captions(clientToWindow({60, 0}), clientToWindow({61 + 96 - 1, 24 - 1}));
    // The strip between the logo (ending at strip x 28) and the glyphs (from 295).
    const QRect strip(clientToWindow({30, 0}), clientToWindow({290, 23}));

    const auto count = [](const QImage &image, const QRect &area, QRgb colour) {
        int n = 0;
        for (int row = area.top(); row <= area.bottom(); ++row)
            for (int col = area.left(); col <= area.right(); ++col)
                n += image.pixel(col, row) == colour;
        return n;
    };
    QImage shot;
    // The caption is painted once the window is exposed; give it that moment.
    waitFor([&] {
        shot = x->screenshot(window);
        return shot.size() == kOuterSize && count(shot, captions, yellow) >= 150;
    });
    ASSERT_EQ(shot.size(), kOuterSize);

    const int yellowInCaption = count(shot, captions, yellow);
    EXPECT_GE(yellowInCaption, 150) << "too little of the caption is pure yellow";
    EXPECT_EQ(count(shot, strip, yellow), yellowInCaption) << "yellow outside the caption";

    // The black copy is the yellow one moved a pixel right, so where it shows it has
    // yellow on its left, and every run of yellow ends where black begins.
    QStringList noYellowLeft, noBlackRight;
    for (int row = strip.top(); row <= strip.bottom(); ++row)
        for (int col = strip.left(); col <= strip.right(); ++col) {
            const QRgb p = shot.pixel(col, row);
            const QRgb right = shot.pixel(col + 1, row);
            if (p == black && shot.pixel(col - 1, row) != yellow)
                noYellowLeft << QStringLiteral("(%1,%2)").arg(col).arg(row);
            if (p == yellow && right != yellow && right != black)
                noBlackRight << QStringLiteral("(%1,%2)").arg(col).arg(row);
        }
    EXPECT_GT(count(shot, captions, black), 0) << "no shadow";
    EXPECT_TRUE(noYellowLeft.isEmpty())
        << noYellowLeft.size() << " black pixels not right of yellow, e.g. "
        << noYellowLeft.mid(0, 8).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(noBlackRight.isEmpty())
        << noBlackRight.size() << " yellow runs not followed by black, e.g. "
        << noBlackRight.mid(0, 8).join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace zib::e2e
