#include "platform/errors.h"
#include "platform/forms.h"
#include "platform/shell.h"
#include "platform/wndproc.h"

#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Seen {
    platform::Handle hwnd;
    quint32 msg;
    qint32 wParam, lParam;
};
QList<Seen> g_seen;

qint32 recordingProc(platform::Handle hwnd, quint32 msg, qint32 wParam, qint32 lParam) {
    g_seen.append({hwnd, msg, wParam, lParam});
    return 77;
}

struct FormFixture : ::testing::Test {
    platform::Form form{5295, 3585};
    void SetUp() override { g_seen.clear(); }
};

platform::NotifyIconRecord record(platform::Handle hWnd, qint32 uID, qint32 flags,
                                  const char *tip) {
    platform::NotifyIconRecord bytes{};
    const qint32 values[] = {88, hWnd, uID, flags, 517, 0};
    for (int field = 0; field < 6; ++field)
        for (int i = 0; i < 4; ++i)
            bytes[size_t(field * 4 + i)] = (quint32(values[field]) >> (8 * i)) & 0xFF;
    for (int i = 0; tip[i]; ++i)
        bytes[size_t(24 + i)] = static_cast<unsigned char>(tip[i]);
    return bytes;
}

} // namespace

TEST_F(FormFixture, AWindowStartsWithItsOwnProcedureAndHandsBackTheReplaced) {
    const platform::Handle hwnd = form.hWnd();
    const qint32 own = platform::windowProc(hwnd);
    EXPECT_EQ(own, platform::procToken(&platform::ownWindowProc));

    const qint32 mine = platform::procToken(&recordingProc);
    EXPECT_EQ(platform::replaceWindowProc(hwnd, mine), own);
    EXPECT_EQ(platform::deliverMessage(hwnd, 517, 5, 516), 77);
    ASSERT_EQ(g_seen.size(), 1);
    EXPECT_EQ(g_seen[0].msg, 517u);
    EXPECT_EQ(g_seen[0].lParam, 516);

    EXPECT_EQ(platform::replaceWindowProc(hwnd, own), mine);
    EXPECT_EQ(platform::deliverMessage(hwnd, 517, 5, 516), 0);
    EXPECT_EQ(g_seen.size(), 1) << "the own procedure is back in place";
}

TEST_F(FormFixture, UnknownWindowsAndProceduresAreRefused) {
    EXPECT_THROW(platform::replaceWindowProc(12345, platform::procToken(&recordingProc)),
                 platform::RuntimeError);
    const qint32 own = platform::windowProc(form.hWnd());
    EXPECT_EQ(platform::replaceWindowProc(form.hWnd(), 999), 0);
    EXPECT_EQ(platform::windowProc(form.hWnd()), own);
    EXPECT_EQ(platform::callProc(999, form.hWnd(), 1, 2, 3), 0);
}

TEST_F(FormFixture, NotificationIconsAreKeyedByWindowAndIdentifier) {
    form.setIcon(QStringLiteral(":/icon"));
    const platform::Handle hwnd = form.hWnd();
    const int before = platform::notificationIconCount();

    EXPECT_TRUE(platform::notifyIcon(0, record(hwnd, 7, 7, "ZIB")));
    EXPECT_FALSE(platform::notifyIcon(0, record(hwnd, 7, 7, "other"))) << "a duplicate add";
    EXPECT_EQ(platform::notificationIconCount(), before + 1);
    EXPECT_TRUE(platform::notifyIcon(0, record(hwnd, 8, 7, "ZIB"))) << "another identifier";
    EXPECT_FALSE(platform::notifyIcon(0, record(0, 9, 7, "ZIB"))) << "no window";
    EXPECT_FALSE(platform::notifyIcon(0, platform::NotifyIconRecord{})) << "a record never filled";

    EXPECT_TRUE(platform::notifyIcon(2, record(hwnd, 7, 0, "")));
    EXPECT_FALSE(platform::notifyIcon(2, record(hwnd, 7, 0, ""))) << "nothing left to delete";
    EXPECT_TRUE(platform::notifyIcon(2, record(hwnd, 8, 0, "")));
    EXPECT_EQ(platform::notificationIconCount(), before);
}

TEST_F(FormFixture, IconActivityReachesTheWindowsCurrentProcedure) {
    form.setIcon(QStringLiteral(":/icon"));
    const platform::Handle hwnd = form.hWnd();
    platform::replaceWindowProc(hwnd, platform::procToken(&recordingProc));
    ASSERT_TRUE(platform::notifyIcon(0, record(hwnd, 42, 7, "ZIB")));
    auto *icon = QCoreApplication::instance()->findChildren<QSystemTrayIcon *>().last();
    EXPECT_EQ(icon->toolTip(), QStringLiteral("ZIB"));

    const struct {
        QSystemTrayIcon::ActivationReason reason;
        qint32 mouse;
    } cases[] = {{QSystemTrayIcon::Context, 516}, {QSystemTrayIcon::Trigger, 513},
                 {QSystemTrayIcon::DoubleClick, 515}, {QSystemTrayIcon::MiddleClick, 519}};
    for (const auto &c : cases)
        emit icon->activated(c.reason);
    ASSERT_EQ(g_seen.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_seen[i].hwnd, hwnd);
        EXPECT_EQ(g_seen[i].msg, 517u);
        EXPECT_EQ(g_seen[i].wParam, 42);
        EXPECT_EQ(g_seen[i].lParam, cases[i].mouse);
    }
    platform::notifyIcon(2, record(hwnd, 42, 0, ""));
}

TEST_F(FormFixture, IconHandleNamesTheSameIconEveryTime) {
    EXPECT_EQ(form.Icon(), 0);
    form.setIcon(QStringLiteral(":/icon"));
    EXPECT_NE(form.Icon(), 0);
    EXPECT_EQ(form.Icon(), form.Icon());
    EXPECT_FALSE(platform::objectOf<platform::IconObject>(form.Icon())->icon.isNull());
}
