#include "paste/paste.h"

#include "clipkeeper/handoff.h"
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

// How long a terminal that pastes PRIMARY may take to ask for the text after its keys.
constexpr auto kPrimaryWait = 2s;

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

// Owns PRIMARY with the text from a window of its own, and answers the requests for it.
class PrimaryServer {
public:
    PrimaryServer(xcb_connection_t *x, xcb_window_t root, const std::string &text)
        : m_x(x), m_text(text) {
        m_primary = XCB_ATOM_PRIMARY;
        const std::vector<xcb_atom_t> atoms =
            xcbutil::internAtoms(x, {"TARGETS", "UTF8_STRING", "TEXT"});
        m_targets = atoms[0];
        m_utf8 = atoms[1];
        m_textTarget = atoms[2];
        m_window = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, m_window, root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(x, m_window, m_primary, XCB_CURRENT_TIME);
        const auto owner =
            own(xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, m_primary), nullptr));
        m_owns = owner && owner->owner == m_window;
    }

    bool owns() const { return m_owns; }

    // Answers requests until a requestor has read the text and deleted its property (the
    // end of a transfer), another client takes PRIMARY, or the wait is over. The window goes
    // with the connection, and PRIMARY with it: gone before the read, xterm pastes nothing.
    void serveOnce() {
        const auto deadline = Clock::now() + kPrimaryWait;
        pollfd descriptor{xcb_get_file_descriptor(m_x), POLLIN, 0};
        while (m_owns && !m_served) {
            while (const auto event = own(xcb_poll_for_event(m_x)))
                handle(event.get());
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (!m_owns || m_served || left <= 0ms || xcb_connection_has_error(m_x))
                return;
            poll(&descriptor, 1, int(left.count()));
        }
    }

private:
    void handle(const xcb_generic_event_t *event) {
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_CLEAR:
            m_owns = false;
            break;
        case XCB_SELECTION_REQUEST:
            answer(*reinterpret_cast<const xcb_selection_request_event_t *>(event));
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto &change = *reinterpret_cast<const xcb_property_notify_event_t *>(event);
            m_served = m_served || (change.state == XCB_PROPERTY_DELETE &&
                                    change.window == m_reader && change.atom == m_readProperty);
            break;
        }
        }
    }

    void answer(const xcb_selection_request_event_t &request) {
        // A requestor of the oldest kind names no property: the target stands for it.
        const xcb_atom_t property = request.property ? request.property : request.target;
        bool given = false;
        if (request.selection == m_primary) {
            if (request.target == m_targets) {
                const xcb_atom_t targets[] = {m_targets, m_utf8, m_textTarget, XCB_ATOM_STRING};
                xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                    XCB_ATOM_ATOM, 32, 4, targets);
                given = true;
            } else if (request.target == m_utf8 || request.target == m_textTarget) {
                given = put(request.requestor, property, m_utf8, m_text);
            } else if (request.target == XCB_ATOM_STRING) {
                if (const auto latin1 = clipkeeper::latin1FromUtf8(m_text))
                    given = put(request.requestor, property, XCB_ATOM_STRING, *latin1);
            }
        }
        xcbutil::answerSelectionRequest(m_x, request, given ? property : xcb_atom_t(XCB_ATOM_NONE));
    }

    bool put(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
             const std::string &data) {
        if (data.size() > clipkeeper::kMaxInput)
            return false;
        // Watched before it is written, so that its deletion cannot come first.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_x, requestor, XCB_CW_EVENT_MASK, &mask);
        m_reader = requestor;
        m_readProperty = property;
        xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                            std::uint32_t(data.size()), data.data());
        return true;
    }

    xcb_connection_t *m_x;
    const std::string &m_text;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_primary = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    xcb_atom_t m_textTarget = XCB_ATOM_NONE;
    xcb_window_t m_reader = XCB_WINDOW_NONE; // the last requestor given the text
    xcb_atom_t m_readProperty = XCB_ATOM_NONE;
    bool m_owns = false;
    bool m_served = false;
};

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

    std::optional<PrimaryServer> primary;
    if (kind.readsPrimary) {
        primary.emplace(x, root, request.text);
        if (!primary->owns()) {
            result.outcome = Result::Failed;
            result.message = "could not offer the text on PRIMARY";
            return result;
        }
    }
    for (const KeyEvent &event : events)
        xcb_test_fake_input(x, event.press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, event.key,
                            XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    // A round trip: the keys have reached the server before the caller goes on.
    own(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    if (xcb_connection_has_error(x)) {
        result.outcome = Result::Failed;
        result.message = "the X connection broke while pressing the paste keys";
        return result;
    }
    if (primary)
        primary->serveOnce();
    result.outcome = Result::Pasted;
    return result;
}

} // namespace zib::paste
