// The tray object against a recording desktop: the icon it shows, when a press opens the
// menu, and the errors it shows and passes over.

#include "app/tray.h"
#include "fake_desktop.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace zib;

namespace {

struct TrayFixture : ::testing::Test {
    fakes::Desktop desktop;
    QWidget window;
    QWidget otherWindow;
    Tray tray{desktop, window};
};

} // namespace

TEST_F(TrayFixture, TheIconCarriesTheWindowThePictureAndTheTooltip) {
    const QIcon icon(QStringLiteral(":/no-such-picture"));
    for (const QString &title : {QStringLiteral("ZIB"), QString()}) {
        desktop.calls.clear();
        desktop.iconShown = false;
        tray.showIcon(icon, title);
        EXPECT_EQ(desktop.calls, QStringList{QStringLiteral("tray add ") + title});
        EXPECT_EQ(desktop.lastAdded.window, &window);
        EXPECT_EQ(desktop.lastAdded.icon.cacheKey(), icon.cacheKey());
        EXPECT_EQ(desktop.lastAdded.toolTip, title);
    }
}

TEST_F(TrayFixture, ASecondShowIsRefusedSilentlyAndAHideTakesTheIconAway) {
    tray.hideIcon(); // before any icon: nothing to take away
    EXPECT_EQ(desktop.calls, QStringList({"tray menu Opciones", "tray remove"}));

    tray.showIcon(QIcon(), QStringLiteral("ZIB"));
    tray.showIcon(QIcon(), QStringLiteral("ZIB")); // refused
    EXPECT_TRUE(desktop.iconShown);
    tray.hideIcon();
    EXPECT_FALSE(desktop.iconShown);
    tray.hideIcon();
    tray.showIcon(QIcon(), QStringLiteral("ZIB"));
    EXPECT_TRUE(desktop.iconShown) << "shown again after a hide";
    EXPECT_TRUE(desktop.boxes.isEmpty());
}

TEST_F(TrayFixture, ARightPressOpensTheMenuOnlyWhileListening) {
    desktop.calls.clear();
    desktop.trayRightPress();
    EXPECT_TRUE(desktop.calls.isEmpty()) << "not listening";

    tray.listen();
    tray.listen(); // a second call changes nothing
    EXPECT_TRUE(tray.listening());
    for (int i = 0; i < 3; ++i)
        desktop.trayRightPress();
    EXPECT_EQ(desktop.calls.count("activate"), 3);
    EXPECT_EQ(desktop.calls.filter("popup").size(), 3);
    EXPECT_EQ(desktop.offered, QStringList({"Mostrar", "Minimizar", "-", "E&xit"}));

    tray.stopListening();
    desktop.calls.clear();
    desktop.trayRightPress();
    EXPECT_TRUE(desktop.calls.isEmpty());
}

TEST_F(TrayFixture, TheItemsOfferedFollowTheWindow) {
    auto offered = [this] {
        tray.listen();
        desktop.trayRightPress();
        return desktop.offered;
    };
    tray.offerItemsFor(true);
    EXPECT_EQ(offered(), QStringList({"Mostrar"}));
    tray.offerItemsFor(false);
    EXPECT_EQ(offered(), QStringList({"Minimizar", "-", "E&xit"}));
}
