#include "paste/paste.h"

#include "clipkeeper/handoff.h"
#include "paste/selection.h"
#include "xcbutil/xcb.h"

#include <xcb/xtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include <poll.h>

namespace zib::paste {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long the target may take to read the text after its keys: a busy program handles
// them late, and the next insertion waits for this one.
constexpr auto kReadWait = 5s;
// How long the selection's owner may take to give each of its types before it is taken.
constexpr auto kOwnerWait = 1000ms;

constexpr std::uint32_t kKeysymV = 0x0076;
constexpr std::uint32_t kKeysymCapitalV = 0x0056;
constexpr std::uint32_t kKeysymInsert = 0xff63;
// Keys that toggle a lock when pressed: never pressed again after the paste.
constexpr std::uint32_t kLockKeysyms[] = {
    0xffe5 /* Caps_Lock */,      0xffe6 /* Shift_Lock */,
    0xff7f /* Num_Lock */,       0xff14 /* Scroll_Lock */,
    0xfe01 /* ISO_Lock */,       0xfe04 /* ISO_Level3_Lock */,
    0xfe06 /* ISO_Group_Lock */, 0xfe0f /* ISO_Level5_Lock */};

constexpr int kShiftRow = 0;
constexpr int kControlRow = 2;

using xcbutil::Connection;
using xcbutil::own;

Result failed(Result::Outcome outcome, std::string message) {
    Result result;
    result.outcome = outcome;
    result.message = std::move(message);
    return result;
}

struct WindowClass {
    std::string instance;
    std::string name;
};

// WM_CLASS: the instance and the class, each ended by a NUL.
std::optional<WindowClass> windowClassOf(xcb_connection_t *x, xcb_window_t window) {
    const auto reply = own(xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!reply || reply->type != XCB_ATOM_STRING || reply->format != 8)
        return std::nullopt;
    const char *data = static_cast<const char *>(xcb_get_property_value(reply.get()));
    const std::string value(data, std::size_t(xcb_get_property_value_length(reply.get())));
    const std::size_t end = value.find('\0');
    WindowClass windowClass;
    windowClass.instance = value.substr(0, end);
    if (end != std::string::npos) {
        const std::string rest = value.substr(end + 1);
        windowClass.name = rest.substr(0, rest.find('\0'));
    }
    if (windowClass.instance.empty() && windowClass.name.empty())
        return std::nullopt;
    return windowClass;
}

// The window manager's own window: openbox gives it the focus when no client has it.
xcb_window_t windowManagerWindow(xcb_connection_t *x, xcb_window_t root) {
    return xcbutil::windowProperty(x, root, xcbutil::internAtom(x, "_NET_SUPPORTING_WM_CHECK"));
}

xcb_window_t parentOf(xcb_connection_t *x, xcb_window_t window) {
    const auto reply = own(xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr));
    return reply ? reply->parent : xcb_window_t(XCB_WINDOW_NONE);
}

// The deepest window under the pointer: where keys go while the focus follows the pointer.
xcb_window_t windowUnderPointer(xcb_connection_t *x, xcb_window_t root) {
    xcb_window_t window = root;
    for (;;) {
        const auto reply = own(xcb_query_pointer_reply(x, xcb_query_pointer(x, window), nullptr));
        if (!reply || reply->child == XCB_WINDOW_NONE)
            return window;
        window = reply->child;
    }
}

bool viewable(xcb_connection_t *x, xcb_window_t window) {
    const auto reply =
        own(xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char c, char d) {
               return std::tolower(static_cast<unsigned char>(c)) ==
                      std::tolower(static_cast<unsigned char>(d));
           });
}

struct KeyboardMap {
    std::uint8_t firstKeycode = 0;
    int perKeycode = 0;
    xcbutil::Reply<xcb_get_keyboard_mapping_reply_t> reply;

    const xcb_keysym_t *keysymsOf(Keycode key) const {
        const int index = int(key) - int(firstKeycode);
        if (!reply || index < 0 || perKeycode <= 0 ||
            (index + 1) * perKeycode > xcb_get_keyboard_mapping_keysyms_length(reply.get()))
            return nullptr;
        return xcb_get_keyboard_mapping_keysyms(reply.get()) + index * perKeycode;
    }
    bool has(Keycode key, std::uint32_t keysym) const {
        const xcb_keysym_t *keysyms = keysymsOf(key);
        return keysyms && std::find(keysyms, keysyms + perKeycode, keysym) != keysyms + perKeycode;
    }
    // A key whose first keysym is keysym, or else one that has it anywhere.
    Keycode find(std::uint32_t keysym) const {
        const int count = reply ? xcb_get_keyboard_mapping_keysyms_length(reply.get()) : 0;
        for (int column : {0, -1})
            for (int index = 0; perKeycode > 0 && index < count / perKeycode; ++index) {
                const xcb_keysym_t *keysyms = keysymsOf(Keycode(firstKeycode + index));
                if (column == 0
                        ? keysyms[0] == keysym
                        : std::find(keysyms, keysyms + perKeycode, keysym) != keysyms + perKeycode)
                    return Keycode(firstKeycode + index);
            }
        return 0;
    }
};

std::optional<Keyboard> readKeyboard(xcb_connection_t *x) {
    const xcb_setup_t *setup = xcb_get_setup(x);
    KeyboardMap map;
    map.firstKeycode = setup->min_keycode;
    map.reply = own(xcb_get_keyboard_mapping_reply(
        x,
        xcb_get_keyboard_mapping(x, setup->min_keycode,
                                 std::uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr));
    const auto modifiers =
        own(xcb_get_modifier_mapping_reply(x, xcb_get_modifier_mapping(x), nullptr));
    const auto pressed = own(xcb_query_keymap_reply(x, xcb_query_keymap(x), nullptr));
    if (!map.reply || !modifiers || !pressed)
        return std::nullopt;
    map.perKeycode = map.reply->keysyms_per_keycode;

    const int perModifier = modifiers->keycodes_per_modifier;
    const xcb_keycode_t *rows = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const auto firstIn = [&](int row) {
        for (int i = 0; i < perModifier; ++i)
            if (rows[row * perModifier + i])
                return Keycode(rows[row * perModifier + i]);
        return Keycode(0);
    };

    Keyboard keyboard;
    keyboard.control = firstIn(kControlRow);
    keyboard.shift = firstIn(kShiftRow);
    keyboard.v = map.find(kKeysymV);
    if (!keyboard.v)
        keyboard.v = map.find(kKeysymCapitalV);
    keyboard.insert = map.find(kKeysymInsert);
    for (int i = 0; i < 8 * perModifier; ++i) {
        const Keycode key = rows[i];
        const bool down = key && (pressed->keys[key / 8] & (1u << (key % 8)));
        const bool lock = std::any_of(std::begin(kLockKeysyms), std::end(kLockKeysyms),
                                      [&](std::uint32_t keysym) { return map.has(key, keysym); });
        if (down && !lock &&
            std::find(keyboard.heldModifiers.begin(), keyboard.heldModifiers.end(), key) ==
                keyboard.heldModifiers.end())
            keyboard.heldModifiers.push_back(key);
    }
    return keyboard;
}

} // namespace

Result pasteIntoFocusedWindow(const Request &request) {
    const char *display =
        request.display.empty() ? std::getenv("DISPLAY") : request.display.c_str();
    const Reach reach = reachOf(display, std::getenv("WAYLAND_DISPLAY"));
    if (reach == Reach::NativeWayland || reach == Reach::NoDisplay)
        return failed(Result::Unreachable, reachNote(reach));

    Connection connection(xcb_connect(display, nullptr));
    xcb_connection_t *x = connection.get();
    if (xcb_connection_has_error(x))
        return failed(Result::Failed, std::string("cannot open display ") + display);
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(x, &xcb_test_id);
    if (!xtest || !xtest->present)
        return failed(Result::Failed, "the X server offers no XTest extension to press keys with");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;

    const auto focus = own(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    if (!focus)
        return failed(Result::Failed, "the X server does not say which window has the focus");
    xcb_window_t focused = focus->focus;
    if (focused == XCB_INPUT_FOCUS_POINTER_ROOT)
        focused = windowUnderPointer(x, root);

    // The top-level client: the first window up from the focus that has a WM_CLASS.
    xcb_window_t client = XCB_WINDOW_NONE;
    std::optional<WindowClass> windowClass;
    for (xcb_window_t window = focused; window != XCB_WINDOW_NONE && window != root;
         window = parentOf(x, window)) {
        if ((windowClass = windowClassOf(x, window))) {
            client = window;
            break;
        }
    }
    if (!client || !viewable(x, client) || client == windowManagerWindow(x, root))
        return failed(Result::NoTarget, "no window has the keyboard focus");
    const auto &ownWindows = request.ownWindows;
    if (std::find(ownWindows.begin(), ownWindows.end(), client) != ownWindows.end() ||
        std::find(ownWindows.begin(), ownWindows.end(), focused) != ownWindows.end() ||
        (!request.ownClass.empty() && sameText(windowClass->name, request.ownClass)))
        return failed(Result::NoTarget, "no other program's window has the keyboard focus");

    Result result;
    result.targetClass = windowClass->name;
    const PasteKind kind = pasteKindFor(windowClass->instance, windowClass->name);
    result.keys = kind.keys;

    const std::optional<Keyboard> keyboard = readKeyboard(x);
    const std::vector<KeyEvent> events =
        keyboard ? pasteEvents(*keyboard, kind.keys) : std::vector<KeyEvent>{};
    if (events.empty()) {
        result.outcome = Result::Failed;
        result.message = "the keyboard map has no keys to paste with";
        return result;
    }

    // The selection the keys paste is the insertion's own until the target has read it, and
    // then holds again what it held before.
    const xcb_atom_t selection =
        kind.readsPrimary ? xcb_atom_t(XCB_ATOM_PRIMARY) : xcbutil::internAtom(x, "CLIPBOARD");
    const xcb_window_t reader = xcb_generate_id(x);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, reader, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    result.previous = readSelection(x, reader, selection, kOwnerWait);
    result.selection = selection;
    SelectionServer server(x, selection);
    if (!server.offerText(request.text, result.previous.since)) {
        result.outcome = Result::Failed;
        result.message = "could not offer the text to paste";
        return result;
    }
    for (const KeyEvent &event : events)
        xcb_test_fake_input(x, event.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, event.key,
                            XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    xcb_flush(x);
    const std::string target =
        windowClass->name.empty() ? windowClass->instance : windowClass->name;
    switch (server.serveUntilReadBy(client, Clock::now() + kReadWait)) {
    case SelectionServer::Served::Read:
        result.outcome = Result::Pasted;
        break;
    case SelectionServer::Served::TimedOut:
        result.outcome = Result::NotTaken;
        result.message = "the window of " + target + " did not read the text within " +
                         std::to_string(kReadWait.count()) + " s";
        break;
    case SelectionServer::Served::TakenAway:
        result.outcome = Result::NotTaken;
        result.message = "another program took the selection before " + target + " read the text";
        break;
    case SelectionServer::Served::Broken:
        result.outcome = Result::Failed;
        result.message = "the X connection broke while pasting";
        break;
    }
    return result;
}

} // namespace zib::paste
