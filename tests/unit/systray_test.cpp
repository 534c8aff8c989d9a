#include "tray/systray.h"

#include "fake_win32.h"
#include "platform/wndproc.h"

#include <gtest/gtest.h>

namespace {

// The module's state is process-wide: every test starts from the zero state of a fresh process.
struct Tray : ::testing::Test {
    fakes::Win32 api;
    platform::ScopedWin32 installed{api};
    int handlerCalls = 0;

    void SetUp() override {
        SysTray::TrayIconData = {};
        SysTray::IsHooked = 0;
        SysTray::HookedWnd = 0;
        SysTray::PrevWndProc = 0;
        SysTray::setMouseEventHandler([this] { ++handlerCalls; });
    }
    void TearDown() override { SysTray::setMouseEventHandler({}); }

    static qint32 longAt(const platform::NotifyIconRecord &r, int offset) {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint32(r[size_t(offset + i)]) << (8 * i);
        return qint32(v);
    }
    static QByteArray tipOf(const platform::NotifyIconRecord &r) {
        return QByteArray(reinterpret_cast<const char *>(r.data()) + 24, 64);
    }
};

} // namespace

TEST_F(Tray, TheRecordCarriesTheWindowTheIconAndTheTooltipField) {
    const QString title63(63, QLatin1Char('t')), title70(70, QLatin1Char('u'));
    const struct {
        QString title;
        QByteArray tip;
    } cases[] = {
        {QStringLiteral("ZIB"), QByteArray("ZIB") + '\0' + QByteArray(60, ' ')},
        {QString(), QByteArray(1, '\0') + QByteArray(63, ' ')},
        {title63, title63.toLatin1() + '\0'},
        {title70, title70.left(64).toLatin1()},
    };
    for (const auto &c : cases) {
        api.notifies.clear();
        SysTray::AddTrayIcon(0x10, 0x3A, 0x3A, c.title);
        ASSERT_EQ(api.notifies.size(), 1u);
        const auto &sent = api.notifies[0];
        EXPECT_EQ(sent.message, SysTray::NIM_ADD);
        EXPECT_EQ(longAt(sent.record, 0), 88);
        EXPECT_EQ(longAt(sent.record, 4), 0x10);
        EXPECT_EQ(longAt(sent.record, 8), 0x3A);
        EXPECT_EQ(longAt(sent.record, 12), 7);
        EXPECT_EQ(longAt(sent.record, 16), 517);
        EXPECT_EQ(longAt(sent.record, 20), 0x3A);
        EXPECT_EQ(tipOf(sent.record), c.tip) << c.title.size();
        EXPECT_EQ(SysTray::TrayIconData.szTip.size(), 64);
    }
}

TEST_F(Tray, RemovingHandsBackTheLastRecordAndChangesNothing) {
    SysTray::RemoveTrayIcon();  // before any add: a zero record
    ASSERT_EQ(api.notifies.size(), 1u);
    EXPECT_EQ(api.notifies[0].message, SysTray::NIM_DELETE);
    EXPECT_EQ(api.notifies[0].record, platform::NotifyIconRecord{});

    SysTray::AddTrayIcon(0x10, 0x3A, 0x3A, QStringLiteral("ZIB"));
    SysTray::AddTrayIcon(0x12, 0x3C, 0x3C, QStringLiteral("ZIB"));  // refilled, asked again
    SysTray::RemoveTrayIcon();
    SysTray::RemoveTrayIcon();
    ASSERT_EQ(api.notifies.size(), 5u);
    EXPECT_EQ(api.notifies[3].record, api.notifies[2].record);
    EXPECT_EQ(api.notifies[4].record, api.notifies[2].record);
    EXPECT_EQ(SysTray::TrayIconData.hWnd, 0x12);
    EXPECT_TRUE(api.boxes.isEmpty());
}

TEST_F(Tray, HookingSavesTheOwnProcedureOnceAndUnhookingPutsItBack) {
    const qint32 tray = platform::procToken(&SysTray::TrayWindowProc);
    SysTray::HookWindow(0x10);
    EXPECT_EQ(api.calls, QStringList({QStringLiteral("SetWindowLongA 16 -4 %1").arg(tray)}));
    EXPECT_EQ(SysTray::IsHooked, -1);
    EXPECT_EQ(SysTray::HookedWnd, 0x10);
    EXPECT_EQ(SysTray::PrevWndProc, api.nextLong);

    api.nextLong = tray;  // a second install would hand back our own procedure
    SysTray::HookWindow(0x10);
    EXPECT_EQ(api.calls.size(), 1) << "a second hook does nothing";
    EXPECT_EQ(SysTray::PrevWndProc, 0x5000);

    SysTray::UnhookWindow();
    EXPECT_EQ(api.calls.last(), QStringLiteral("SetWindowLongA 16 -4 %1").arg(0x5000));
    EXPECT_EQ(SysTray::IsHooked, 0);
    EXPECT_EQ(SysTray::HookedWnd, 0x10) << "kept after unhooking";
    EXPECT_EQ(SysTray::PrevWndProc, 0x5000);
    SysTray::UnhookWindow();
    EXPECT_EQ(api.calls.size(), 2) << "unhooking while unhooked calls nothing";
}

TEST_F(Tray, TheProcedureOpensTheMenuOnARightPressAndForwardsEverythingElse) {
    EXPECT_EQ(SysTray::TrayWindowProc(0x10, 517, 1, 516), 0) << "not hooked";
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_TRUE(api.calls.isEmpty());

    SysTray::HookWindow(0x10);
    api.calls.clear();
    for (qint32 wParam : {0x3A, 0, -7})
        EXPECT_EQ(SysTray::TrayWindowProc(0x99, 517, wParam, 516), -1);
    EXPECT_EQ(handlerCalls, 3);
    EXPECT_TRUE(api.calls.isEmpty()) << "the right press is not forwarded";

    const struct {
        quint32 msg;
        qint32 lParam;
    } forwarded[] = {{517, 513}, {517, 515}, {517, 517}, {516, 516}, {0x0F, 0}};
    for (const auto &m : forwarded) {
        api.calls.clear();
        EXPECT_EQ(SysTray::TrayWindowProc(0x10, m.msg, 4, m.lParam), api.procResult);
        EXPECT_EQ(api.calls, QStringList({QStringLiteral("CallWindowProcA %1 16 %2 4 %3")
                                              .arg(0x5000).arg(m.msg).arg(m.lParam)}));
    }
    EXPECT_EQ(handlerCalls, 3);
}

TEST_F(Tray, ATrappedErrorIsShownAndTheNextStepRuns) {
    api.throwIn = QStringLiteral("SetWindowLongA");
    SysTray::PrevWndProc = 0x777;
    SysTray::HookWindow(0x10);
    EXPECT_EQ(SysTray::IsHooked, -1) << "the step after the failed install still runs";
    EXPECT_EQ(SysTray::PrevWndProc, 0x777);
    SysTray::UnhookWindow();
    EXPECT_EQ(SysTray::IsHooked, 0);
    EXPECT_EQ(api.boxes, QStringList({"Error in SetWindowLongA|0|", "Error in SetWindowLongA|0|"}));

    api.boxes.clear();
    api.throwIn = QStringLiteral("Shell_NotifyIconA");
    SysTray::AddTrayIcon(0x10, 0x3A, 0x3A, QStringLiteral("ZIB"));
    SysTray::RemoveTrayIcon();
    EXPECT_EQ(api.boxes.size(), 2);
    EXPECT_EQ(SysTray::TrayIconData.cbSize, 88);

    api.boxes.clear();
    api.throwIn = QStringLiteral("CallWindowProcA");
    SysTray::IsHooked = -1;
    EXPECT_EQ(SysTray::TrayWindowProc(0x10, 1, 2, 3), 0) << "a failed forward returns 0";
    SysTray::setMouseEventHandler([] { throw platform::RuntimeError(QStringLiteral("menu")); });
    EXPECT_EQ(SysTray::TrayWindowProc(0x10, 517, 0, 516), -1) << "a failed handler returns -1";
    EXPECT_EQ(api.boxes, QStringList({"Error in CallWindowProcA|0|", "menu|0|"}));
}
