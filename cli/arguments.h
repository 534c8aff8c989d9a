#pragma once

// The command line's options. Plain C++, no toolkit; every text is UTF-8.

#include "catalogs/entry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zib::cli {

// What one run of zib is asked to do.
struct Command {
    enum Kind {
        Window,  // no option: the window, or the running one brought back
        Show,    // --show
        Toggle,  // --toggle
        Hidden,  // --hidden: the icon alone in the tray, as the session's autostart starts it
        Lookup,  // --lookup TEXT
        List,    // --list emoticons|pictures|acronyms|recent|favorites
        Copy,    // --copy KEY
        Help,    // --help
        Version, // --version
        Doctor,  // --doctor: what this desktop gives ZIB
        Invalid, // anything else; error says what was wrong
    };
    Kind kind = Window;
    std::string value;  // the TEXT, catalog or KEY
    bool paste = false; // --paste beside --copy: the copy goes into the focused window too
    // --as code|emoji|both beside --copy: this copy's choice over the one the window keeps.
    std::optional<CopyAs> copyAs;
    std::string error; // one line, without the program's name
};

// Reads the arguments after the program's name. An option takes its value from the next
// word, or after "=", whatever the value looks like. "--" ends the options; a word that is
// no option nor an option's value is an error.
Command parseArguments(const std::vector<std::string> &arguments);

// What the user typed, as a message quotes it: at most a few dozen characters, cut on a
// character's boundary, with "..." where it was cut.
std::string quoted(std::string_view typed);

// The usage text printed by --help and after an error; ends with a newline.
std::string_view usageText();

// "zib 1.0.0.0" and a newline.
std::string_view versionText();

} // namespace zib::cli
