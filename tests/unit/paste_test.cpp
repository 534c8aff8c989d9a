#include "paste/paste.h"
#include "paste/plan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace zib::paste {
namespace {

struct KindCase {
    const char *instance;
    const char *windowClass;
    PasteKeys keys;
    bool readsPrimary;
};

TEST(PasteKind, TerminalsByEitherHalfOfTheirClassOthersCtrlV) {
    const KindCase cases[] = {
        {"xterm", "XTerm", PasteKeys::ShiftInsert, true},
        {"xterm", "UXTerm", PasteKeys::ShiftInsert, true},
        {"urxvt", "URxvt", PasteKeys::ShiftInsert, true},
        {"gnome-terminal-server", "Gnome-terminal", PasteKeys::ControlShiftV, false},
        {"konsole", "konsole", PasteKeys::ControlShiftV, false},
        {"xfce4-terminal", "Xfce4-terminal", PasteKeys::ControlShiftV, false},
        {"lxterminal", "Lxterminal", PasteKeys::ControlShiftV, false},
        {"qterminal", "qterminal", PasteKeys::ControlShiftV, false},
        {"kitty", "kitty", PasteKeys::ControlShiftV, false},
        {"Alacritty", "Alacritty", PasteKeys::ControlShiftV, false},
        {"terminator", "Terminator", PasteKeys::ControlShiftV, false},
        {"tilix", "Tilix", PasteKeys::ControlShiftV, false},
        // A terminal renamed by -name keeps its class.
        {"chat-shell", "XTerm", PasteKeys::ShiftInsert, true},
        {"Navigator", "firefox", PasteKeys::ControlV, false},
        {"pidgin", "Pidgin", PasteKeys::ControlV, false},
        // Names are matched whole, never by their start.
        {"xterminal-chat", "Xterminal-chat", PasteKeys::ControlV, false},
        {"", "", PasteKeys::ControlV, false},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(std::string(c.instance) + " / " + c.windowClass);
        const PasteKind kind = pasteKindFor(c.instance, c.windowClass);
        EXPECT_EQ(kind.keys, c.keys);
        EXPECT_EQ(kind.readsPrimary, c.readsPrimary);
    }
}

constexpr Keycode kControl = 37, kShift = 50, kV = 55, kInsert = 118, kAlt = 64, kSuper = 133;

TEST(PasteEvents, HeldModifiersGoUpForThePasteAndComeBackAfterIt) {
    Keyboard keyboard{kControl, kShift, kV, kInsert, {kShift, kAlt}};
    const std::vector<KeyEvent> expected{
        {kShift, false},  {kAlt, false}, // what the user holds, released
        {kControl, true}, {kV, true},    {kV, false}, {kControl, false}, // Ctrl+V
        {kShift, true},   {kAlt, true},                                  // held again
    };
    EXPECT_EQ(pasteEvents(keyboard, PasteKeys::ControlV), expected);
}

TEST(PasteEvents, EachKindPressesItsKeysInOrderAndReleasesThemBackwards) {
    const Keyboard keyboard{kControl, kShift, kV, kInsert, {}};
    EXPECT_EQ(pasteEvents(keyboard, PasteKeys::ControlShiftV),
              (std::vector<KeyEvent>{{kControl, true},
                                     {kShift, true},
                                     {kV, true},
                                     {kV, false},
                                     {kShift, false},
                                     {kControl, false}}));
    EXPECT_EQ(pasteEvents(keyboard, PasteKeys::ShiftInsert),
              (std::vector<KeyEvent>{
                  {kShift, true}, {kInsert, true}, {kInsert, false}, {kShift, false}}));
    const Keyboard superHeld{kControl, kShift, kV, kInsert, {kSuper}};
    EXPECT_EQ(pasteEvents(superHeld, PasteKeys::ShiftInsert).front(), (KeyEvent{kSuper, false}));
    EXPECT_EQ(pasteEvents(superHeld, PasteKeys::ShiftInsert).back(), (KeyEvent{kSuper, true}));
}

TEST(PasteEvents, NothingWhenTheKeyboardLacksAKeyThePasteNeeds) {
    EXPECT_TRUE(pasteEvents({kControl, kShift, 0, kInsert, {}}, PasteKeys::ControlV).empty());
    EXPECT_TRUE(pasteEvents({0, kShift, kV, kInsert, {}}, PasteKeys::ControlShiftV).empty());
    EXPECT_TRUE(pasteEvents({kControl, kShift, kV, 0, {kAlt}}, PasteKeys::ShiftInsert).empty());
    // Insert is no part of Ctrl+V.
    EXPECT_FALSE(pasteEvents({kControl, kShift, kV, 0, {}}, PasteKeys::ControlV).empty());
}

TEST(PasteReach, FromDisplayAndWaylandDisplay) {
    struct Case {
        const char *display;
        const char *wayland;
        Reach reach;
    };
    const Case cases[] = {
        {":0", nullptr, Reach::X11},
        {":0", "", Reach::X11},
        {":1", "wayland-0", Reach::X11WindowsOnly},
        {nullptr, "wayland-0", Reach::NativeWayland},
        {"", "wayland-0", Reach::NativeWayland},
        {nullptr, nullptr, Reach::NoDisplay},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.display ? c.display : "(unset)") + " " +
                     (c.wayland ? c.wayland : "(unset)"));
        EXPECT_EQ(reachOf(c.display, c.wayland), c.reach);
    }
    EXPECT_TRUE(reachNote(Reach::X11).empty());
    EXPECT_FALSE(reachNote(Reach::X11WindowsOnly).empty());
    EXPECT_FALSE(reachNote(Reach::NativeWayland).empty());
}

// Sets an environment variable for the life of the object, and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const char *value) : m_name(name) {
        if (const char *old = std::getenv(name))
            m_old = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnvironment() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

private:
    const char *m_name;
    std::optional<std::string> m_old;
};

TEST(PasteIntoFocusedWindow, NativeWaylandAndNoDisplayAreUnreachableWithAReason) {
    ScopedEnvironment noDisplay("DISPLAY", nullptr);
    {
        ScopedEnvironment wayland("WAYLAND_DISPLAY", "wayland-0");
        const Result result = pasteIntoFocusedWindow({"(A)", "", {}, ""});
        EXPECT_EQ(result.outcome, Result::Unreachable);
        EXPECT_EQ(result.message, reachNote(Reach::NativeWayland));
    }
    ScopedEnvironment noWayland("WAYLAND_DISPLAY", nullptr);
    const Result result = pasteIntoFocusedWindow({"(A)", "", {}, ""});
    EXPECT_EQ(result.outcome, Result::Unreachable);
    EXPECT_FALSE(result.message.empty());
}

} // namespace
} // namespace zib::paste
