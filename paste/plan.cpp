#include "paste/plan.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace zib::paste {

namespace {

struct Terminal {
    const char *name; // WM_CLASS instance or class, in lower case
    PasteKind kind;
};

constexpr PasteKind kClipboardKeys{PasteKeys::ControlShiftV, false};
constexpr PasteKind kPrimaryKeys{PasteKeys::ShiftInsert, true};

// Terminals take Ctrl+V as a control character for the program inside, so they paste with
// keys of their own. xterm and urxvt paste PRIMARY with Shift+Insert and the clipboard with
// no key at all unless configured.
constexpr Terminal kTerminals[] = {
    {"xterm", kPrimaryKeys},
    {"uxterm", kPrimaryKeys},
    {"urxvt", kPrimaryKeys},
    {"rxvt", kPrimaryKeys},
    {"gnome-terminal", kClipboardKeys},
    {"gnome-terminal-server", kClipboardKeys},
    {"konsole", kClipboardKeys},
    {"xfce4-terminal", kClipboardKeys},
    {"lxterminal", kClipboardKeys},
    {"qterminal", kClipboardKeys},
    {"kitty", kClipboardKeys},
    {"alacritty", kClipboardKeys},
    {"terminator", kClipboardKeys},
    {"tilix", kClipboardKeys},
    {"mate-terminal", kClipboardKeys},
    {"sakura", kClipboardKeys},
    {"terminology", kClipboardKeys},
    {"st-256color", kClipboardKeys},
};

bool sameName(std::string_view windowName, const char *terminal) {
    const std::string_view name(terminal);
    return windowName.size() == name.size() &&
           std::equal(windowName.begin(), windowName.end(), name.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

bool isSet(const char *value) {
    return value && *value;
}

} // namespace

PasteKind pasteKindFor(std::string_view instance, std::string_view windowClass) {
    for (const Terminal &terminal : kTerminals)
        if (sameName(instance, terminal.name) || sameName(windowClass, terminal.name))
            return terminal.kind;
    return {};
}

std::vector<KeyEvent> pasteEvents(const Keyboard &keyboard, PasteKeys keys) {
    std::vector<Keycode> combination;
    switch (keys) {
    case PasteKeys::ControlV:
        combination = {keyboard.control, keyboard.v};
        break;
    case PasteKeys::ControlShiftV:
        combination = {keyboard.control, keyboard.shift, keyboard.v};
        break;
    case PasteKeys::ShiftInsert:
        combination = {keyboard.shift, keyboard.insert};
        break;
    }
    if (std::find(combination.begin(), combination.end(), Keycode(0)) != combination.end())
        return {};

    std::vector<KeyEvent> events;
    for (const Keycode held : keyboard.heldModifiers)
        events.push_back({held, false});
    for (const Keycode key : combination)
        events.push_back({key, true});
    for (auto key = combination.rbegin(); key != combination.rend(); ++key)
        events.push_back({*key, false});
    for (const Keycode held : keyboard.heldModifiers)
        events.push_back({held, true});
    return events;
}

Reach reachOf(const char *display, const char *waylandDisplay) {
    if (isSet(display))
        return isSet(waylandDisplay) ? Reach::X11WindowsOnly : Reach::X11;
    return isSet(waylandDisplay) ? Reach::NativeWayland : Reach::NoDisplay;
}

Reach reachFromEnvironment() {
    return reachOf(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
}

std::string reachNote(Reach reach) {
    switch (reach) {
    case Reach::X11:
        return {};
    case Reach::X11WindowsOnly:
        return "under Wayland the text reaches X11 windows only";
    case Reach::NativeWayland:
        return "Wayland lets no program type into another one's window";
    case Reach::NoDisplay:
        return "no display to paste into";
    }
    return {};
}

} // namespace zib::paste
