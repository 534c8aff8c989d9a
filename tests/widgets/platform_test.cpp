// The desktop through Qt on the offscreen platform: the tray icons it keeps, the handler their
// events reach, the window calls and the clipboard.

#include "fake_desktop.h"
#include "platform/clipboard.h"
#include "platform/qtdesktop.h"

#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

using namespace zib;
using platform::TrayEvent;

namespace {

struct DesktopFixture : ::testing::Test {
    fakes::Clock clock;
    platform::QtDesktop desktop{&clock};
    QWidget form;
    QWidget other;

    platform::TrayIcon icon(QWidget *window, qint64 id,
                            const QString &tip = QStringLiteral("ZIB")) {
        return {window, id, QIcon(QStringLiteral(":/icon")), tip};
    }
    // The icons the desktop made, in the order it made them.
    QList<QSystemTrayIcon *> icons() const { return desktop.findChildren<QSystemTrayIcon *>(); }
};

} // namespace

TEST_F(DesktopFixture, TrayIconsAreKeyedByWindowAndIdentifier) {
    EXPECT_TRUE(desktop.addTrayIcon(icon(&form, 7)));
    EXPECT_FALSE(desktop.addTrayIcon(icon(&form, 7, QStringLiteral("other")))) << "a duplicate";
    ASSERT_EQ(icons().size(), 1);
    EXPECT_EQ(icons()[0]->toolTip(), QStringLiteral("ZIB"));
    EXPECT_TRUE(desktop.addTrayIcon(icon(&other, 7))) << "another window";
    EXPECT_FALSE(desktop.addTrayIcon(icon(nullptr, 9))) << "no window";
    EXPECT_FALSE(desktop.addTrayIcon(platform::TrayIcon{})) << "an icon never filled";

    EXPECT_TRUE(desktop.removeTrayIcon(icon(&form, 7)));
    EXPECT_FALSE(desktop.removeTrayIcon(icon(&form, 7))) << "nothing left to take away";
    EXPECT_FALSE(desktop.removeTrayIcon(icon(&form, 8))) << "another identifier";
    EXPECT_TRUE(desktop.removeTrayIcon(icon(&other, 7)));
    QCoreApplication::processEvents();
    for (QSystemTrayIcon *tray : icons())
        EXPECT_FALSE(tray->isVisible());
}

TEST_F(DesktopFixture, OneIconAWindowIsShownAgainNotRebuiltAndCarriesTheMenu) {
    QMenu menu;
    desktop.setTrayMenu(&menu);
    ASSERT_TRUE(desktop.addTrayIcon(icon(&form, 7)));
    ASSERT_EQ(icons().size(), 1);
    QSystemTrayIcon *first = icons()[0];
    EXPECT_EQ(first->contextMenu(), &menu) << "every kind of tray can show it";
    ASSERT_TRUE(desktop.removeTrayIcon(icon(&form, 7)));
    ASSERT_TRUE(desktop.addTrayIcon(icon(&form, 7, QStringLiteral("again"))));
    EXPECT_EQ(icons(), QList<QSystemTrayIcon *>{first});
    EXPECT_EQ(first->toolTip(), QStringLiteral("again"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(first->isVisible()) << "a hide still pending does not undo the new show";
}

TEST_F(DesktopFixture, IconActivityReachesTheHandler) {
    ASSERT_TRUE(desktop.addTrayIcon(icon(&form, 42)));
    QList<TrayEvent> seen;
    desktop.onTrayEvent([&](TrayEvent e) { seen.append(e); });
    QSystemTrayIcon *tray = icons().value(0);
    ASSERT_TRUE(tray);
    for (auto reason :
         {QSystemTrayIcon::Context, QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick,
          QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown})
        emit tray->activated(reason);
    EXPECT_EQ(seen, (QList<TrayEvent>{TrayEvent::RightPress, TrayEvent::LeftPress,
                                      TrayEvent::DoubleClick, TrayEvent::MiddlePress}));
}

TEST_F(DesktopFixture, PinningKeepsTheStaysOnTopHintOnTheWidget) {
    desktop.setPinned(form, true);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    desktop.setPinned(form, false);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
}
