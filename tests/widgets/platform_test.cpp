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

namespace {

struct DesktopFixture : ::testing::Test {
    fakes::Clock clock;
    platform::QtDesktop desktop{&clock};
    QWidget form;
    QWidget other;

    platform::TrayIcon icon(QWidget *window, const QString &tip = QStringLiteral("ZIB")) {
        return {window, QIcon(QStringLiteral(":/icon")), tip};
    }
    // The icons the desktop made, in the order it made them.
    QList<QSystemTrayIcon *> icons() const { return desktop.findChildren<QSystemTrayIcon *>(); }
};

} // namespace

TEST_F(DesktopFixture, OneIconIsShownAtATimeForTheWindowItNames) {
    EXPECT_FALSE(desktop.addTrayIcon(icon(nullptr))) << "no window";
    EXPECT_FALSE(desktop.addTrayIcon(platform::TrayIcon{})) << "an icon never filled";
    EXPECT_FALSE(desktop.removeTrayIcon()) << "nothing shown yet";

    EXPECT_TRUE(desktop.addTrayIcon(icon(&form)));
    EXPECT_FALSE(desktop.addTrayIcon(icon(&other, QStringLiteral("other")))) << "shown already";
    ASSERT_EQ(icons().size(), 1);
    EXPECT_EQ(icons()[0]->toolTip(), QStringLiteral("ZIB"));

    EXPECT_TRUE(desktop.removeTrayIcon());
    EXPECT_FALSE(desktop.removeTrayIcon()) << "nothing left to take away";
    QCoreApplication::processEvents();
    EXPECT_FALSE(icons()[0]->isVisible());
}

TEST_F(DesktopFixture, TheIconIsShownAgainNotRebuiltAndCarriesTheMenu) {
    QMenu menu;
    desktop.setTrayMenu(&menu);
    ASSERT_TRUE(desktop.addTrayIcon(icon(&form)));
    ASSERT_EQ(icons().size(), 1);
    QSystemTrayIcon *first = icons()[0];
    EXPECT_EQ(first->contextMenu(), &menu) << "every kind of tray can show it";
    ASSERT_TRUE(desktop.removeTrayIcon());
    ASSERT_TRUE(desktop.addTrayIcon(icon(&form, QStringLiteral("again"))));
    EXPECT_EQ(icons(), QList<QSystemTrayIcon *>{first});
    EXPECT_EQ(first->toolTip(), QStringLiteral("again"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(first->isVisible()) << "a hide still pending does not undo the new show";
}

TEST_F(DesktopFixture, OnlyARightPressOnTheIconReachesTheHandler) {
    ASSERT_TRUE(desktop.addTrayIcon(icon(&form)));
    int rightPresses = 0;
    desktop.onTrayRightPress([&] { ++rightPresses; });
    QSystemTrayIcon *tray = icons().value(0);
    ASSERT_TRUE(tray);
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick,
                        QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown})
        emit tray->activated(reason);
    EXPECT_EQ(rightPresses, 0) << "a left, double or middle press opens nothing";
    emit tray->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(rightPresses, 1);
}

TEST_F(DesktopFixture, PinningKeepsTheStaysOnTopHintOnTheWidget) {
    desktop.setPinned(form, true);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    desktop.setPinned(form, false);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
}
