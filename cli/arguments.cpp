#include "cli/arguments.h"

#include "catalogs/search.h"

namespace zib::cli {

namespace {

// The longest part of what the user typed that a message repeats, in characters.
constexpr std::size_t kQuotedCharacters = 40;

struct Option {
    std::string_view name;
    Command::Kind kind;
    bool takesValue;
};

constexpr Option kOptions[] = {
    {"--show", Command::Show, false},       {"--toggle", Command::Toggle, false},
    {"--hidden", Command::Hidden, false},   {"--lookup", Command::Lookup, true},
    {"--list", Command::List, true},        {"--copy", Command::Copy, true},
    {"--help", Command::Help, false},       {"-h", Command::Help, false},
    {"--version", Command::Version, false}, {"--doctor", Command::Doctor, false},
};

Command invalid(std::string error) {
    Command command;
    command.kind = Command::Invalid;
    command.error = std::move(error);
    return command;
}

const Option *findOption(std::string_view name) {
    for (const Option &option : kOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

std::optional<CopyAs> copyAsNamed(std::string_view name) {
    if (name == "code")
        return CopyAs::Code;
    if (name == "emoji")
        return CopyAs::Emoji;
    if (name == "both")
        return CopyAs::Both;
    return std::nullopt;
}

// A value given to --lookup or --copy that holds nothing to look for.
bool blank(std::string_view value) {
    return value.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

} // namespace

std::string quoted(std::string_view typed) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // A character starts at every byte that does not continue a UTF-8 sequence.
        if ((static_cast<unsigned char>(typed[i]) & 0xC0) == 0x80)
            continue;
        if (characters++ == kQuotedCharacters)
            return "'" + std::string(typed.substr(0, i)) + "...'";
    }
    return "'" + std::string(typed) + "'";
}

Command parseArguments(const std::vector<std::string> &arguments) {
    Command command;
    const Option *chosen = nullptr;
    bool optionsEnded = false;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        const std::string &argument = *it;
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || argument.size() < 2 || argument[0] != '-')
            return invalid("unexpected argument " + quoted(argument));
        const std::size_t equals = argument.find('=');
        const std::string_view name = std::string_view(argument).substr(0, equals);
        if (name == "--as") {
            std::string value;
            if (equals != std::string::npos)
                value = argument.substr(equals + 1);
            else if (std::next(it) != arguments.cend())
                value = *++it;
            else
                return invalid("'--as' needs a value");
            const std::optional<CopyAs> as = copyAsNamed(value);
            if (!as)
                return invalid("'--as' takes code, emoji or both, not " + quoted(value));
            command.copyAs = as;
            continue;
        }
        if (name == "--paste") {
            if (equals != std::string::npos)
                return invalid("'--paste' takes no value");
            command.paste = true;
            continue;
        }
        const Option *option = findOption(name);
        if (!option)
            return invalid("unknown option " + quoted(name));
        if (chosen)
            return invalid("'" + std::string(chosen->name) + "' and " + quoted(name) +
                           " cannot be used together");
        chosen = option;
        command.kind = option->kind;
        if (!option->takesValue) {
            if (equals != std::string::npos)
                return invalid("'" + std::string(name) + "' takes no value");
            continue;
        }
        if (equals != std::string::npos)
            command.value = argument.substr(equals + 1);
        else if (std::next(it) != arguments.cend())
            command.value = *++it;
        else
            return invalid("'" + std::string(name) + "' needs a value");
    }
    if (command.paste && command.kind != Command::Copy)
        return invalid("'--paste' goes with '--copy KEY'");
    if (command.copyAs && command.kind != Command::Copy)
        return invalid("'--as' goes with '--copy KEY'");
    switch (command.kind) {
    case Command::List:
        if (!search::catalogNamed(command.value) && command.value != "emoji" &&
            command.value != "recent" && command.value != "favorites")
            return invalid("'--list' takes emoticons, pictures, acronyms, emoji, recent or "
                           "favorites, "
                           "not " +
                           quoted(command.value));
        break;
    case Command::Lookup:
    case Command::Copy:
        if (blank(command.value))
            return invalid("'" + std::string(chosen->name) + "' needs a text that is not empty");
        break;
    default:
        break;
    }
    return command;
}

std::string_view usageText() {
    return "Usage: zib [OPTION]\n"
           "Emoticons, emoticon pictures and chat acronyms for Spanish chats.\n"
           "\n"
           "With no option, shows the window; when ZIB already runs, brings its window back.\n"
           "\n"
           "  --show            bring the window back, starting ZIB when none runs\n"
           "  --toggle          the same when the window is hidden; into the tray when it shows\n"
           "  --hidden          start with the icon alone in the tray, no window and nothing\n"
           "                    copied (a normal start where no tray shows it); nothing when\n"
           "                    ZIB already runs\n"
           "  --lookup TEXT     print the entries whose acronym, meaning, emoticon name, or\n"
           "                    emoji's Spanish name or keyword is TEXT, then those that\n"
           "                    start with it, then those with a word that starts with it,\n"
           "                    then those that contain it, then those with its words in any\n"
           "                    order, then with one typo in a word, as KEY<TAB>TEXT lines;\n"
           "                    case and accents are ignored; status 1 when none matches\n"
           "  --list LIST       print emoticons, pictures, acronyms or emoji (by their\n"
           "                    Spanish names), or the recent or favorite entries, as\n"
           "                    KEY<TAB>TEXT lines\n"
           "  --copy KEY        copy the text of an emoticon name, a picture index, an acronym,\n"
           "                    a meaning, an emoji's name or a line printed by --list; it\n"
           "                    stays on the clipboard after zib ends\n"
           "  --as code|emoji|both\n"
           "                    with --copy: copy an emoticon's or a picture's code, its\n"
           "                    emoji, or both, whatever the window's \"Copiar como\" keeps\n"
           "  --paste           with --copy: paste the text into the window that has the\n"
           "                    keyboard focus, as Ctrl+V (a terminal's own keys) would\n"
           "  --doctor          print what this desktop gives ZIB (session, window manager,\n"
           "                    tray, clipboard, insertion, channel) and what to do about\n"
           "                    what is missing\n"
           "  -h, --help        print this help\n"
           "  --version         print the version\n"
           "  --                end of the options\n"
           "\n"
           "Keys in the window:\n"
           "  Tab, Shift+Tab    the next or previous control that shows\n"
           "  Return, Space     copy the focused entry or picture; switch on the page switch\n"
           "  arrows, Home, End move through a list, or the palette's pictures row by row\n"
           "  Ctrl+Shift+C      copy the focused picture itself, as an image\n"
           "  Ctrl+Tab          the other page; Alt+A the acronyms, Alt+E the palette,\n"
           "                    Alt+J the emoji\n"
           "  Escape            hide the window into the notification area\n"
           "  Ctrl+Q, Alt+F4    the goodbye box, then the end\n";
}

std::string_view versionText() {
    return "zib " ZIB_VERSION "\n";
}

} // namespace zib::cli
