#include "tray/systray.h"

#include "fake_desktop.h"

#include <gtest/gtest.h>

using namespace zib;
using platform::TrayEvent;

namespace {

QWidget *const kWindow = reinterpret_cast<QWidget *>(0x10);
QWidget *const kOtherWindow = reinterpret_cast<QWidget *>(0x12);

// The module's state is process-wide: every test starts from the empty state of a fresh process.
struct Tray : ::testing::Test {
    fakes::Desktop desktop;
    int handlerCalls = 0;

    void SetUp() override {
        SysTray::TrayIconData = {};
        SysTray::IsHooked = 0;
        SysTray::HookedWnd = nullptr;
        SysTray::PrevWndProc = {};
        SysTray::setMouseEventHandler([this] { ++handlerCalls; });
    }
    void TearDown() override { SysTray::setMouseEventHandler({}); }
};

} // namespace

TEST_F(Tray, TheIconCarriesTheWindowTheIdentifierThePictureAndTheTooltip) {
    const QString title63(63, QLatin1Char('t')), title70(70, QLatin1Char('u'));
    const struct {
        QString title;
        QString tip;
    } cases[] = {
        {QStringLiteral("ZIB"), QStringLiteral("ZIB")},
        {QString(), QString()},
        {title63, title63},
        {title70, title70.left(63)},
    };
    const QIcon icon(QStringLiteral(":/no-such-picture"));
    for (const auto &c : cases) {
        desktop.calls.clear();
        desktop.shownIcons.clear();
        SysTray::AddTrayIcon(desktop, kWindow, 0x3A, icon, c.title);
        EXPECT_EQ(desktop.calls, QStringList{QStringLiteral("tray add ") + c.tip});
        EXPECT_EQ(desktop.lastAdded.window, kWindow);
        EXPECT_EQ(desktop.lastAdded.identifier, 0x3A);
        EXPECT_EQ(desktop.lastAdded.icon.cacheKey(), icon.cacheKey());
        EXPECT_EQ(desktop.lastAdded.toolTip, c.tip) << c.title.size();
        EXPECT_EQ(SysTray::TrayIconData.toolTip, c.tip);
    }
}

TEST_F(Tray, ASecondAddIsRefusedSilentlyAndRemovingHandsBackTheLastIcon) {
    SysTray::RemoveTrayIcon(desktop); // before any add: nothing to take away
    EXPECT_EQ(desktop.calls, QStringList{QStringLiteral("tray remove")});

    SysTray::AddTrayIcon(desktop, kWindow, 0x3A, QIcon(), QStringLiteral("ZIB"));
    SysTray::AddTrayIcon(desktop, kWindow, 0x3A, QIcon(), QStringLiteral("ZIB")); // refused
    EXPECT_EQ(desktop.shownIcons.size(), 1u) << "one icon remains";
    SysTray::AddTrayIcon(desktop, kOtherWindow, 0x3C, QIcon(), QStringLiteral("ZIB"));
    EXPECT_EQ(SysTray::TrayIconData.window, kOtherWindow) << "refilled by every add";
    SysTray::RemoveTrayIcon(desktop);
    SysTray::RemoveTrayIcon(desktop);
    EXPECT_EQ(desktop.shownIcons, (std::set<std::pair<const QWidget *, qint64>>{{kWindow, 0x3A}}))
        << "each remove names the last icon added";
    EXPECT_EQ(SysTray::TrayIconData.window, kOtherWindow) << "kept after removing";
    EXPECT_EQ(SysTray::TrayIconData.identifier, 0x3C);
    EXPECT_TRUE(desktop.boxes.isEmpty());
}

TEST_F(Tray, HookingSavesTheOwnHandlerOnceAndUnhookingPutsItBack) {
    SysTray::HookWindow(desktop, kWindow);
    EXPECT_EQ(desktop.calls, QStringList{QStringLiteral("tray handler")});
    EXPECT_EQ(SysTray::IsHooked, -1);
    EXPECT_EQ(SysTray::HookedWnd, kWindow);
    ASSERT_TRUE(SysTray::PrevWndProc);
    EXPECT_EQ(SysTray::PrevWndProc(TrayEvent::LeftPress), desktop.ownHandlerAnswer)
        << "the window's own handler is saved";

    SysTray::HookWindow(desktop, kWindow);
    EXPECT_EQ(desktop.calls.size(), 1) << "a second hook does nothing";
    EXPECT_EQ(SysTray::PrevWndProc(TrayEvent::RightPress), desktop.ownHandlerAnswer)
        << "never the hook's own handler";
    EXPECT_EQ(handlerCalls, 0);

    SysTray::UnhookWindow(desktop);
    EXPECT_EQ(desktop.calls.size(), 2);
    EXPECT_EQ(desktop.trayEvent(TrayEvent::RightPress), desktop.ownHandlerAnswer)
        << "the own handler is back in place";
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_EQ(SysTray::IsHooked, 0);
    EXPECT_EQ(SysTray::HookedWnd, kWindow) << "kept after unhooking";
    SysTray::UnhookWindow(desktop);
    EXPECT_EQ(desktop.calls.size(), 2) << "unhooking while unhooked calls nothing";
}

TEST_F(Tray, TheHookOpensTheMenuOnARightPressAndForwardsEverythingElse) {
    EXPECT_EQ(SysTray::TrayWindowProc(desktop, TrayEvent::RightPress), 0) << "not hooked";
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_TRUE(desktop.calls.isEmpty());

    SysTray::HookWindow(desktop, kWindow);
    int forwarded = 0;
    SysTray::PrevWndProc = [&](TrayEvent) { return ++forwarded, 9; };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(desktop.trayEvent(TrayEvent::RightPress), -1);
    EXPECT_EQ(handlerCalls, 3);
    EXPECT_EQ(forwarded, 0) << "the right press is not forwarded";

    for (TrayEvent event : {TrayEvent::LeftPress, TrayEvent::DoubleClick, TrayEvent::MiddlePress})
        EXPECT_EQ(desktop.trayEvent(event), 9);
    EXPECT_EQ(forwarded, 3);
    EXPECT_EQ(handlerCalls, 3);
}

TEST_F(Tray, ATrappedErrorIsShownAndTheNextStepRuns) {
    desktop.throwIn = QStringLiteral("tray handler");
    SysTray::PrevWndProc = [](TrayEvent) { return 77; };
    SysTray::HookWindow(desktop, kWindow);
    EXPECT_EQ(SysTray::IsHooked, -1) << "the step after the failed install still runs";
    EXPECT_EQ(SysTray::PrevWndProc(TrayEvent::LeftPress), 77) << "keeps its earlier value";
    SysTray::UnhookWindow(desktop);
    EXPECT_EQ(SysTray::IsHooked, 0);
    EXPECT_EQ(desktop.boxes, QStringList({"Error in tray handler|0|", "Error in tray handler|0|"}));

    desktop.boxes.clear();
    desktop.throwIn = QStringLiteral("tray");
    SysTray::AddTrayIcon(desktop, kWindow, 0x3A, QIcon(), QStringLiteral("ZIB"));
    SysTray::RemoveTrayIcon(desktop);
    EXPECT_EQ(desktop.boxes.size(), 2);
    EXPECT_EQ(SysTray::TrayIconData.toolTip, QStringLiteral("ZIB")) << "filled before the add";

    desktop.boxes.clear();
    SysTray::IsHooked = -1;
    SysTray::PrevWndProc = [](TrayEvent) -> int {
        throw platform::RuntimeError(QStringLiteral("forward"));
    };
    EXPECT_EQ(SysTray::TrayWindowProc(desktop, TrayEvent::LeftPress), 0)
        << "a failed forward returns 0";
    SysTray::setMouseEventHandler([] { throw platform::RuntimeError(QStringLiteral("menu")); });
    EXPECT_EQ(SysTray::TrayWindowProc(desktop, TrayEvent::RightPress), -1)
        << "a failed handler returns -1";
    EXPECT_EQ(desktop.boxes, QStringList({"forward|0|", "menu|0|"}));
}
