// The tray object against a recording desktop: the icon it shows, when a press opens the
// menu, and the errors it shows and passes over.

#include "app/tray.h"
#include "fake_desktop.h"
#include "platform/errors.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace zib;
using platform::TrayEvent;

namespace {

struct TrayFixture : ::testing::Test {
    fakes::Desktop desktop;
    QWidget window;
    QWidget otherWindow;
    Tray tray{desktop, window};
};

} // namespace

TEST_F(TrayFixture, TheIconCarriesTheWindowTheIdentifierThePictureAndTheTooltip) {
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
        tray.showIcon(0x3A, icon, c.title);
        EXPECT_EQ(desktop.calls, QStringList{QStringLiteral("tray add ") + c.tip});
        EXPECT_EQ(desktop.lastAdded.window, &window);
        EXPECT_EQ(desktop.lastAdded.identifier, 0x3A);
        EXPECT_EQ(desktop.lastAdded.icon.cacheKey(), icon.cacheKey());
        EXPECT_EQ(desktop.lastAdded.toolTip, c.tip) << c.title.size();
    }
}

TEST_F(TrayFixture, ASecondIconIsRefusedSilentlyAndHidingNamesTheLastOne) {
    tray.hideIcon(); // before any icon: nothing to take away
    EXPECT_EQ(desktop.calls, QStringList({"tray menu Opciones", "tray remove"}));

    tray.showIcon(0x3A, QIcon(), QStringLiteral("ZIB"));
    tray.showIcon(0x3A, QIcon(), QStringLiteral("ZIB")); // refused
    EXPECT_EQ(desktop.shownIcons.size(), 1u) << "one icon remains";
    tray.showIcon(0x3C, QIcon(), QStringLiteral("ZIB"));
    tray.hideIcon();
    tray.hideIcon();
    EXPECT_EQ(desktop.shownIcons, (std::set<std::pair<const QWidget *, qint64>>{{&window, 0x3A}}))
        << "each hide names the last icon shown";
    EXPECT_TRUE(desktop.boxes.isEmpty());
}

TEST_F(TrayFixture, ARightPressOpensTheMenuOnlyWhileListening) {
    desktop.calls.clear();
    desktop.trayEvent(TrayEvent::RightPress);
    EXPECT_TRUE(desktop.calls.isEmpty()) << "not listening";

    tray.listen();
    tray.listen(); // a second call changes nothing
    EXPECT_TRUE(tray.listening());
    for (int i = 0; i < 3; ++i)
        desktop.trayEvent(TrayEvent::RightPress);
    for (TrayEvent other : {TrayEvent::LeftPress, TrayEvent::DoubleClick, TrayEvent::MiddlePress})
        desktop.trayEvent(other);
    EXPECT_EQ(desktop.calls.count("activate"), 3);
    EXPECT_EQ(desktop.calls.filter("popup").size(), 3);
    EXPECT_EQ(desktop.offered, QStringList({"Mostrar", "Minimizar", "-", "E&xit"}));

    tray.stopListening();
    desktop.calls.clear();
    desktop.trayEvent(TrayEvent::RightPress);
    EXPECT_TRUE(desktop.calls.isEmpty());
}

TEST_F(TrayFixture, TheItemsOfferedFollowTheWindow) {
    auto offered = [this] {
        tray.listen();
        desktop.trayEvent(TrayEvent::RightPress);
        return desktop.offered;
    };
    tray.offerItemsFor(true);
    EXPECT_EQ(offered(), QStringList({"Mostrar"}));
    tray.offerItemsFor(false);
    EXPECT_EQ(offered(), QStringList({"Minimizar", "-", "E&xit"}));
}

TEST_F(TrayFixture, AFailedDesktopCallIsShownAndTheNextStepRuns) {
    desktop.throwIn = QStringLiteral("tray");
    tray.showIcon(0x3A, QIcon(), QStringLiteral("ZIB"));
    tray.hideIcon();
    EXPECT_EQ(desktop.boxes, QStringList({"Error in tray|0|", "Error in tray|0|"}));

    desktop.boxes.clear();
    desktop.throwIn = QStringLiteral("activate");
    tray.listen();
    desktop.trayEvent(TrayEvent::RightPress);
    EXPECT_EQ(desktop.boxes, QStringList({"Error in activate|0|"}));
}
