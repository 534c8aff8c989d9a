#include "window_fixture.h"

#include "fake_desktop.h"
#include "platform/clipboard.h"
#include "tray/systray.h"

#include <QAction>

using namespace zib;
using platform::TrayEvent;

namespace {

QStringList visibleItems(const principal &w) {
    QStringList shown;
    for (const QAction *item : w.mnu_top.actions())
        if (item->isVisible())
            shown << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return shown;
}

// The window on a recording desktop; the clipboard is the real one.
struct OnFakeDesktop : ::testing::Test {
    fakes::Desktop api;
    platform::QtClipboard clipboard;
    principal w{api};

    OnFakeDesktop() {
        SysTray::TrayIconData = {};
        SysTray::IsHooked = 0;
        api.realClipboard = &clipboard;
    }
    QStringList pins() const {
        QStringList seen;
        for (const QString &call : api.calls)
            if (call == QLatin1String("pin") || call == QLatin1String("unpin"))
                seen << call;
        return seen;
    }
};

struct Commands : OnFakeDesktop {
    void SetUp() override {
        w.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        api.calls.clear();
    }
};

} // namespace

TEST_F(Commands, MinimiseHidesBehindTheIconAndRestorePinsAgain) {
    w.onTop->setValue(0);
    api.calls.clear();
    w.mnuTray_Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(visibleItems(w), QStringList({"Mostrar"}));
    EXPECT_EQ(pins(), QStringList({"unpin"}));
    EXPECT_EQ(api.calls.filter("tray add"), QStringList({"tray add ZIB"}));
    EXPECT_EQ(SysTray::TrayIconData.window, &w);
    EXPECT_EQ(SysTray::TrayIconData.identifier, w.icon().cacheKey());
    EXPECT_EQ(SysTray::TrayIconData.icon.cacheKey(), w.icon().cacheKey());
    EXPECT_EQ(SysTray::TrayIconData.toolTip, QStringLiteral("ZIB"));
    EXPECT_EQ(SysTray::IsHooked, -1);
    EXPECT_EQ(w.onTop->value(), 0) << "minimising leaves the box alone";

    const QPoint place = w.pos();
    w.mnushow_Click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.pos(), place);
    EXPECT_EQ(visibleItems(w), QStringList({"Minimizar", "-", "E&xit"}));
    EXPECT_EQ(SysTray::IsHooked, 0);
    EXPECT_EQ(api.calls.filter("tray").last(), QStringLiteral("tray remove"));
    EXPECT_TRUE(api.shownIcons.empty());
    EXPECT_EQ(w.onTop->value(), 1);
    EXPECT_EQ(pins(), QStringList({"unpin", "pin", "pin"})) << "the box's click pins again";

    api.calls.clear();
    w.mnushow_Click();
    EXPECT_EQ(pins(), QStringList({"pin"})) << "a checked box raises no click";
}

TEST_F(Commands, ExitHidesTheWindowThenSaysGoodbyeThenEnds) {
    bool visibleDuringBox = true;
    api.onMessageBox = [&] { visibleDuringBox = w.isVisible(); };
    w.mnuexit_Click();
    EXPECT_FALSE(visibleDuringBox);
    EXPECT_EQ(api.boxes, QStringList({"Mas utilidades en : zib.example.org\r\n\r\n"
                                      "Si el programa te es de utilidad, escribeme a:\r\n"
                                      "zib@example.org|64| Dr. Vorlund's ZIB"}));
    EXPECT_EQ(api.calls.mid(api.calls.indexOf("box")), QStringList({"box", "end"}));
    EXPECT_TRUE(api.calls.filter("tray").isEmpty()) << "the exit removes no icon";
}

TEST_F(Commands, AWindowManagersCloseEndsTheProgram) {
    w.close();
    EXPECT_EQ(api.calls.count("end"), 1);
    EXPECT_TRUE(api.boxes.isEmpty()) << "no goodbye: the user did not ask for it";
}

TEST_F(Commands, GlyphsRunTheirCommandsOnAClickNotOnAPress) {
    QTest::mousePress(w.lbl_minimo, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_TRUE(w.isVisible());
    QTest::mouseRelease(w.lbl_minimo, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_FALSE(w.isVisible());
    w.mnushow_Click();

    QTest::mouseClick(w.lbl_salir, Qt::RightButton, {}, QPoint(8, 10));
    EXPECT_EQ(api.calls.count("end"), 0);
    QTest::mouseClick(w.lbl_salir, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_EQ(api.calls.count("end"), 1);
}

TEST_F(Commands, ALeftPressOnTheBackgroundStripOrLogoStartsAMove) {
    const struct {
        const char *name;
        QWidget *surface;
        QPoint at;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        bool moves;
    } presses[] = {
        {"background", w.client(), {2, 60}, Qt::LeftButton, {}, true},
        {"strip", w.barra->inner(), {200, 12}, Qt::LeftButton, Qt::ShiftModifier, true},
        {"logo", w.Image1, {9, 9}, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, true},
        {"strip, right button", w.barra->inner(), {200, 12}, Qt::RightButton, {}, false},
        {"logo, middle button", w.Image1, {9, 9}, Qt::MiddleButton, {}, false},
        {"caption", w.Label1[0], {20, 10}, Qt::LeftButton, {}, false},
        {"greyed glyph", w.Image2, {25, 7}, Qt::LeftButton, {}, false},
        {"preview", w.muestra, {20, 10}, Qt::LeftButton, {}, false},
        {"page label", w.lbl_X, {20, 10}, Qt::LeftButton, {}, false},
        {"palette box", w.Picture1->inner(), {2, 2}, Qt::LeftButton, {}, false},
        {"palette border", w.Picture1, {0, 0}, Qt::LeftButton, {}, false},
        {"palette border, left edge", w.Picture1, {0, 37}, Qt::LeftButton, {}, false},
        {"list frame", w.Lista1, {0, 27}, Qt::LeftButton, {}, false},
        {"list frame, right button", w.Lista1, {0, 27}, Qt::RightButton, {}, false},
        {"list below its items", w.Lista2, {20, 50}, Qt::LeftButton, {}, false},
        {"beside the box's caption", w.onTop, {60, 9}, Qt::LeftButton, {}, false},
        {"beside the caption, middle button", w.onTop, {60, 9}, Qt::MiddleButton, {}, false},
    };
    for (const auto &p : presses) {
        api.calls.clear();
        QTest::mousePress(p.surface, p.button, p.modifiers, p.at);
        QTest::mouseRelease(p.surface, p.button, p.modifiers, p.at);
        QTest::mouseDClick(p.surface, p.button, p.modifiers, p.at);
        EXPECT_EQ(api.calls.contains("move"), p.moves) << p.name;
    }
}

TEST_F(Commands, OnTopTogglesOnALeftClickAnywhereOnItsWidth) {
    const int right = w.onTop->width() - 1;
    for (const QPoint at : {QPoint(5, 9), QPoint(60, 9), QPoint(right, 1), QPoint(right, 17)}) {
        const int before = w.onTop->value();
        QTest::mouseClick(w.onTop, Qt::LeftButton, {}, at);
        EXPECT_EQ(w.onTop->value(), 1 - before) << at.x() << ", " << at.y();
        QTest::mouseClick(w.onTop, Qt::RightButton, {}, at);
        QTest::mouseClick(w.onTop, Qt::MiddleButton, {}, at);
        EXPECT_EQ(w.onTop->value(), 1 - before) << "another button toggled it";
    }
    EXPECT_EQ(pins(), QStringList({"unpin", "pin", "unpin", "pin"}));
}

TEST_F(Commands, TheTrayMenuOffersWhatTheStateAllowsAndRunsTheChoiceBeforeReturning) {
    w.mnuTray_Click();
    api.calls.clear();
    api.choice = QStringLiteral("Mostrar");
    EXPECT_EQ(api.trayEvent(TrayEvent::RightPress), -1);
    EXPECT_EQ(api.calls.mid(0, 2), QStringList({"activate", "popup Mostrar"}));
    EXPECT_TRUE(w.isVisible()) << "the chosen command ran inside the call";

    api.choice.clear(); // closed without a choice
    w.mnuTray_Click();
    api.calls.clear();
    EXPECT_EQ(api.trayEvent(TrayEvent::RightPress), -1);
    EXPECT_EQ(api.calls, QStringList({"activate", "popup Mostrar"}));
    EXPECT_FALSE(w.isVisible());

    for (TrayEvent other : {TrayEvent::LeftPress, TrayEvent::DoubleClick, TrayEvent::MiddlePress})
        EXPECT_EQ(api.trayEvent(other), api.ownHandlerAnswer) << "forwarded, no menu";
    EXPECT_EQ(api.calls.size(), 2);
}

TEST_F(Commands, TheDesktopBringingBackAnIconifiedWindowRestoresAsMostrar) {
    w.onTop->setValue(0);
    w.mnuTray_Click();
    ASSERT_TRUE(api.restoreCommand);
    api.restoreCommand();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(SysTray::IsHooked, 0);
    EXPECT_EQ(w.onTop->value(), 1);
    EXPECT_EQ(visibleItems(w), QStringList({"Minimizar", "-", "E&xit"}));
}

// A choice made in the tray menu during the second of waiting at startup.
struct ChoiceDuringStartup : OnFakeDesktop {
    void startChoosing(const QString &caption) {
        api.choice = caption;
        api.fakeClock.handler = [this] {
            if (api.fakeClock.pumps == 2)
                api.trayEvent(TrayEvent::RightPress);
        };
        w.Show();
    }
};

TEST_F(ChoiceDuringStartup, EveryItemIsOfferedAndMostrarRestoresTwice) {
    startChoosing(QStringLiteral("Mostrar"));
    EXPECT_EQ(api.offered, QStringList({"Mostrar", "Minimizar", "-", "E&xit"}));
    EXPECT_EQ(api.calls.filter("tray handler").size(), 2) << "the second unhook finds nothing";
    EXPECT_EQ(api.calls.filter("tray remove").size(), 2);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(visibleItems(w), QStringList({"Minimizar", "-", "E&xit"}));
    EXPECT_EQ(clipboardText(), QStringLiteral("(A)"));
}

TEST_F(ChoiceDuringStartup, MinimizarKeepsTheHookAndStartupRestoresAfterTheWait) {
    startChoosing(QStringLiteral("Minimizar"));
    EXPECT_EQ(api.calls.filter("tray handler").size(), 2) << "hooked once, unhooked once";
    EXPECT_EQ(api.calls.filter("tray add").size(), 2) << "the duplicate add";
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(visibleItems(w), QStringList({"Minimizar", "-", "E&xit"}));
}

TEST_F(ChoiceDuringStartup, ExitEndsFromInsideTheWait) {
    startChoosing(QStringLiteral("E&xit"));
    ASSERT_EQ(api.calls.count("end"), 1);
    const int end = int(api.calls.indexOf("end"));
    EXPECT_LT(end, int(api.calls.indexOf("tray remove"))) << "before the restore";
    EXPECT_EQ(api.calls.filter("tray handler").size(), 2);
}
