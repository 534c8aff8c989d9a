// zib as a screen reader meets it: the accessibility bus beside the window, the tree read
// over AT-SPI (roles, names, states, actions), and the events the program sends.

#include "atspi.h"
#include "waylanddesktop.h"
#include "xsession.h"
#include "zib_app.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zib::e2e {
namespace {

constexpr QRect kCloseGlyph(330, 0, 21, 21);
constexpr QRect kOnTopBox(280, 95, 71, 18);

QPoint centreOf(const QRect &client) {
    return clientToWindow(client.center());
}

std::function<bool(const Accessible &)> is(const QString &role, const QString &name) {
    return [=](const Accessible &a) { return a.role() == role && a.name() == name; };
}

// The events so far, for a test's message.
std::string eventsText(AccessibilityBus &bus) {
    QStringList lines;
    for (const AccessibleEvent &e : bus.events())
        lines << QStringLiteral("%1 from %2").arg(e.kind, e.source.path());
    return lines.isEmpty() ? std::string("no events")
                           : ("events: " + lines.join(QLatin1String("; "))).toStdString();
}

QStringList actionNames(const Accessible &a) {
    QStringList names;
    for (const AccessibleAction &action : a.actions())
        names << action.name;
    return names;
}

class AccessibleZib : public ::testing::Test {
protected:
    void SetUp() override {
        SessionOptions options;
        options.sessionBus = true;
        x = std::make_unique<XSession>(options);
        bus = std::make_unique<AccessibilityBus>(*x);
        zib = &startZib(*x);
        window = waitForMainWindow(*x, *zib);
        ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("(A)")));
        app = bus->application(*zib);
    }
    void TearDown() override {
        bus.reset();
        endSession(x.get(), HasFailure());
    }

    // The shown top-level object of the application that matches, once it is there.
    Accessible topLevel(const std::function<bool(const Accessible &)> &match) {
        Accessible found;
        waitFor([&] {
            for (const Accessible &child : app.children())
                if (match(child) && child.hasState(QStringLiteral("showing")))
                    found = child;
            return !found.isNull();
        });
        if (found.isNull())
            for (const Accessible &child : app.children())
                std::cerr << "top level: " << child.describe() << '\n';
        return found;
    }

    Accessible mainWindow() {
        return topLevel([](const Accessible &a) { return a.name() == QLatin1String("ZIB"); });
    }

    std::unique_ptr<XSession> x;
    std::unique_ptr<AccessibilityBus> bus;
    Process *zib = nullptr;
    WindowId window = 0;
    Accessible app;
};

TEST_F(AccessibleZib, TheWindowShowsItsControlsWithRolesNamesAndStates) {
    EXPECT_EQ(app.name(), QStringLiteral("zib"));
    const Accessible frame = mainWindow();
    ASSERT_FALSE(frame.isNull()) << "no shown window in the tree";
    EXPECT_EQ(frame.role(), QStringLiteral("frame"));

    // The glyphs, the page switch and the pictures are buttons a reader presses.
    for (const char *name : {"Minimizar", "Cerrar", "Acronimos", ":-) 🙂 cara sonriente"}) {
        const auto button = frame.find(is(QStringLiteral("push button"), QString::fromUtf8(name)));
        ASSERT_TRUE(button) << "no button " << name;
        EXPECT_TRUE(actionNames(*button).contains(QStringLiteral("Press"))) << name;
        EXPECT_TRUE(button->hasState(QStringLiteral("showing"))) << button->describe();
    }
    const auto preview = frame.find(is(QStringLiteral("label"), QStringLiteral("(A)")));
    ASSERT_TRUE(preview) << "the preview does not read what it shows";
    EXPECT_EQ(preview->description(), QStringLiteral("Vista previa"));

    const auto onTop = frame.find(is(QStringLiteral("check box"), QStringLiteral("On Top")));
    ASSERT_TRUE(onTop);
    for (const char *state : {"checked", "showing", "visible", "focusable", "enabled"})
        EXPECT_TRUE(onTop->hasState(QString::fromLatin1(state)))
            << state << ": " << onTop->describe();
    EXPECT_FALSE(actionNames(*onTop).isEmpty()) << "a check box a reader cannot toggle";

    const auto emoticons =
        frame.find(is(QStringLiteral("list"), QStringLiteral("Emoticonos por nombre")));
    ASSERT_TRUE(emoticons);
    EXPECT_TRUE(emoticons->hasState(QStringLiteral("focused"))) << emoticons->describe();
    const std::vector<Accessible> entries = emoticons->children();
    ASSERT_EQ(entries.size(), 88u);
    EXPECT_EQ(entries.front().name(), QStringLiteral("Angel 1, (A) 😇"));
    EXPECT_TRUE(entries.front().hasState(QStringLiteral("selected"))) << entries.front().describe();
    EXPECT_EQ(entries.back().role(), QStringLiteral("list item"));

    // The acronym page is out of sight: a reader is not told it shows.
    const auto acronyms = frame.find(is(QStringLiteral("list"), QStringLiteral("Acrónimos")));
    ASSERT_TRUE(acronyms);
    EXPECT_FALSE(acronyms->hasState(QStringLiteral("showing"))) << acronyms->describe();
    EXPECT_FALSE(acronyms->hasState(QStringLiteral("visible"))) << acronyms->describe();
}

TEST_F(AccessibleZib, EveryCopyTellsTheReaderWhatIsNowOnTheClipboard) {
    const auto preview = mainWindow().find(is(QStringLiteral("label"), QStringLiteral("(A)")));
    ASSERT_TRUE(preview);
    // The event names the object; a reader then reads its new name, what was copied.
    const auto told = [&] {
        return bus->waitForEvent([&](const AccessibleEvent &e) {
            return e.kind == QLatin1String("object:property-change:accessible-name") &&
                   e.source == *preview;
        });
    };
    ASSERT_TRUE(x->activate(window));
    bus->clearEvents();
    x->pressKeys({QStringLiteral("Down")});
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral("0:-)")));
    EXPECT_TRUE(told()) << eventsText(*bus);
    EXPECT_EQ(preview->name(), QStringLiteral("0:-)"));
    // The first picture, by the page switch and the palette; then the same text again, news
    // all the same.
    x->pressKeys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Return")});
    ASSERT_TRUE(clipboardBecomes(*x, QStringLiteral(":-)")));
    bus->clearEvents();
    x->pressKeys({QStringLiteral("space")});
    EXPECT_TRUE(told()) << "a second copy of the text went untold; " << eventsText(*bus);
    EXPECT_EQ(preview->name(), QStringLiteral(":-)"));
}

TEST_F(AccessibleZib, APressOnThePageSwitchShowsTheAcronymsAndItsNewCaption) {
    const auto pageSwitch =
        mainWindow().find(is(QStringLiteral("push button"), QStringLiteral("Acronimos")));
    ASSERT_TRUE(pageSwitch);
    ASSERT_TRUE(pageSwitch->doAction(QStringLiteral("Press")));
    EXPECT_TRUE(waitFor([&] { return pageSwitch->name() == QLatin1String("Emoticons"); }))
        << pageSwitch->describe();
    const auto acronyms =
        mainWindow().find(is(QStringLiteral("list"), QStringLiteral("Acrónimos")));
    ASSERT_TRUE(acronyms);
    EXPECT_TRUE(waitFor([&] { return acronyms->hasState(QStringLiteral("showing")); }))
        << acronyms->describe();
    EXPECT_EQ(acronyms->children().front().name(), QStringLiteral("!=, Diferente"));
    const auto cell = mainWindow().find(
        is(QStringLiteral("push button"), QStringLiteral(":-) 🙂 cara sonriente")));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->hasState(QStringLiteral("showing"))) << "a picture of the page out of sight";
}

TEST_F(AccessibleZib, TheTrayMenuIsInTheTreeWhileItIsOpen) {
    ASSERT_TRUE(x->activate(window));
    x->pressKeys({QStringLiteral("Escape")});
    std::vector<WindowId> icons;
    ASSERT_TRUE(waitFor([&] {
        icons = trayIcons(*x, *zib);
        return icons.size() == 1;
    })) << "no icon in the tray after Escape";
    const auto openMenu = [&] {
        for (const Accessible &child : app.children())
            if (child.role().contains(QLatin1String("menu")) &&
                child.hasState(QStringLiteral("showing")))
                return child;
        return Accessible();
    };
    EXPECT_TRUE(openMenu().isNull()) << "a menu before the icon was pressed";
    x->click(icons.front(), {8, 8}, 3);
    Accessible menu;
    waitFor([&] { return !(menu = openMenu()).isNull(); });
    if (menu.isNull()) {
        // Whether the menu opened on the display at all, beside what the tree holds.
        QStringList windows;
        for (const Accessible &child : app.children())
            windows << QString::fromStdString(child.describe());
        FAIL() << "no open menu among the application's windows ("
               << windows.join(QLatin1String("; ")).toStdString() << "); "
               << popupWindows(*x, *zib).size() << " pop-ups of zib on the display";
    }
    QStringList items;
    for (const Accessible &item : menu.children())
        if (item.hasState(QStringLiteral("showing")))
            items << item.role() + QLatin1Char(' ') + item.name();
    EXPECT_TRUE(items.contains(QStringLiteral("menu item Mostrar")))
        << items.join(QLatin1String(", ")).toStdString();
}

TEST_F(AccessibleZib, AClickOnTheBoxReachesTheBusAsAChangeOfItsState) {
    const auto onTop = mainWindow().find(is(QStringLiteral("check box"), QStringLiteral("On Top")));
    ASSERT_TRUE(onTop);
    bus->clearEvents();
    x->click(window, centreOf(kOnTopBox));
    const auto event = bus->waitForEvent([&](const AccessibleEvent &e) {
        return e.kind == QLatin1String("object:state-changed:checked") && e.source == *onTop;
    });
    ASSERT_TRUE(event) << "no event of the box unchecked; " << bus->events().size()
                       << " other events";
    EXPECT_EQ(event->detail1, 0) << "the box was checked, not cleared";
    EXPECT_FALSE(onTop->hasState(QStringLiteral("checked")));
}

TEST_F(AccessibleZib, TheGoodbyeBoxIsAnAlertThatReadsItsMessageAndEndsByItsButton) {
    x->click(window, centreOf(kCloseGlyph));
    const Accessible alert =
        topLevel([](const Accessible &a) { return a.roleNumber() == kAlertRole; });
    ASSERT_FALSE(alert.isNull()) << "no alert in the tree";
    EXPECT_EQ(alert.name(), QStringLiteral(" Dr. Vorlund's ZIB"));

    const auto message = alert.find([](const Accessible &a) {
        return a.role() == QLatin1String("label") &&
               a.name().startsWith(QLatin1String("Mas utilidades en : "));
    });
    ASSERT_TRUE(message) << "the message is not read";
    EXPECT_TRUE(message->name().contains(QStringLiteral(ZIB_MAKER_WEB_ADDRESS)));
    EXPECT_TRUE(message->hasState(QStringLiteral("showing"))) << message->describe();

    const auto button = alert.find(is(QStringLiteral("push button"), QStringLiteral("Aceptar")));
    ASSERT_TRUE(button) << "no button \"Aceptar\"";
    EXPECT_TRUE(button->hasState(QStringLiteral("focused"))) << button->describe();
    EXPECT_TRUE(zib->isRunning());
    ASSERT_TRUE(button->doAction(QStringLiteral("Press")))
        << "actions: " << actionNames(*button).join(QLatin1String(", ")).toStdString();
    const auto status = zib->waitForExit(10s);
    ASSERT_TRUE(status) << "still running after the button's press";
    EXPECT_TRUE(status->success()) << status->toString().toStdString();
}

// The Wayland desktops: where the compositor keeps no window above the others (sway, weston,
// and every one natively), the box a reader meets claims nothing else; where it does (GNOME's
// and KDE's under XWayland), the box is checked and can be used.
class AccessibleOnWayland : public ::testing::TestWithParam<WaylandDesktop> {
protected:
    void SetUp() override {
        if (GetParam().compositor == Compositor::GnomeShell) {
            // The shell starts the session's accessibility bus itself, before the test's.
            const std::string reason = "gnome-shell brings an accessibility bus of its own";
            std::cout << GetParam().name << ": " << reason << '\n';
            GTEST_SKIP() << reason;
        }
        SessionOptions options;
        options.sessionBus = true;
        x = startWaylandDesktop(GetParam(), options);
        if (!x)
            return;
        bus = std::make_unique<AccessibilityBus>(*x);
        zib = &startZib(*x);
        app = bus->application(*zib);
    }
    void TearDown() override {
        bus.reset();
        endSession(x.get(), HasFailure());
    }

    std::unique_ptr<XSession> x;
    std::unique_ptr<AccessibilityBus> bus;
    Process *zib = nullptr;
    Accessible app;
};

TEST_P(AccessibleOnWayland, OnTopSaysWhetherTheCompositorPinsTheWindow) {
    std::optional<Accessible> onTop;
    waitFor([&] {
        for (const Accessible &child : app.children())
            if (child.name() == QLatin1String("ZIB") && child.hasState(QStringLiteral("showing")))
                onTop = child.find(is(QStringLiteral("check box"), QStringLiteral("On Top")));
        return onTop.has_value();
    });
    ASSERT_TRUE(onTop) << "no shown window with its box in the tree";
    const bool pinned = pinsAbove(GetParam());
    EXPECT_TRUE(waitFor([&] { return onTop->hasState(QStringLiteral("checked")) == pinned; }))
        << onTop->describe();
    EXPECT_EQ(onTop->hasState(QStringLiteral("enabled")), pinned) << onTop->describe();
}

INSTANTIATE_TEST_SUITE_P(Table, AccessibleOnWayland, ::testing::ValuesIn(kWaylandDesktops),
                         [](const ::testing::TestParamInfo<WaylandDesktop> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace zib::e2e
