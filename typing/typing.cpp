/*
 * Picks one way of typing and hands the text to it. Both entry points go through byFirstWay, which
 * asks the compositor for its globals, chooses by their names and falls to the portal when neither
 * Wayland protocol is among them. A null text turns the same path into a question, so the check
 * and the typing follow one rule of choice.
 */
#include "typing/typing.h"

#include "typing/fakeinput.h"
#include "typing/portal.h"
#include "typing/virtualkeyboard.h"

#include <algorithm>

namespace zib::typing {

namespace {

enum class Way { VirtualKeyboard, FakeInput, Portal };

// The compositor's own protocols first: they ask the user nothing.
std::optional<Way> wayOffered(std::string &missing) {
    const auto globals = waylandGlobals();
    if (!globals) {
        missing = "cannot connect to the Wayland display";
        return std::nullopt;
    }
    const auto offers = [&](const char *name) {
        return std::find(globals->begin(), globals->end(), name) != globals->end();
    };
    if (offers("zwp_virtual_keyboard_manager_v1"))
        return Way::VirtualKeyboard;
    if (offers(kFakeInputInterface))
        return Way::FakeInput;
    return Way::Portal;
}

std::string noWay(const std::string &portalProblem) {
    return "the compositor offers no virtual keyboard (zwp_virtual_keyboard_v1) nor KDE's fake "
           "input to this program, and " +
           portalProblem;
}

// Types the text by the first way offered; with no text, says whether it could.
Typing byFirstWay(const std::string_view *text) {
    std::string missing;
    const auto way = wayOffered(missing);
    if (!way)
        return {Typing::NotOffered, missing};
    switch (*way) {
    case Way::VirtualKeyboard:
        return text ? typeWithVirtualKeyboard(*text) : canTypeWithVirtualKeyboard();
    case Way::FakeInput:
        return text ? typeWithFakeInput(*text) : canTypeWithFakeInput();
    case Way::Portal:
        break;
    }
    // Nothing has probed the portal yet: its own answer tells whether it is there, and on
    // NotOffered the message also names the two protocols already ruled out.
    Typing portal = text ? typeThroughPortal(*text, portalTokenFile()) : canTypeThroughPortal();
    if (portal.outcome == Typing::NotOffered)
        portal.message = noWay(portal.message);
    return portal;
}

} // namespace

Typing canTypeHere() {
    return byFirstWay(nullptr);
}

Typing typeIntoFocusedWindow(std::string_view utf8) {
    // An empty text still passes a non-null pointer, so it is not taken for the question.
    return byFirstWay(&utf8);
}

} // namespace zib::typing
