#include "cli/arguments.h"

#include "cli/catalog.h"

#include <iterator>

namespace zib::cli {

namespace {

struct Option {
    const char *name;
    Command::Kind kind;
    bool takesValue;
};

constexpr Option kOptions[] = {
    {"--show", Command::Show, false},    {"--toggle", Command::Toggle, false},
    {"--lookup", Command::Lookup, true}, {"--list", Command::List, true},
    {"--copy", Command::Copy, true},     {"--help", Command::Help, false},
    {"-h", Command::Help, false},        {"--version", Command::Version, false},
};

Command invalid(const QString &error) {
    Command command;
    command.kind = Command::Invalid;
    command.error = error;
    return command;
}

const Option *findOption(const QString &name) {
    for (const Option &option : kOptions)
        if (name == QLatin1String(option.name))
            return &option;
    return nullptr;
}

// A value given to --lookup or --copy that holds nothing to look for.
bool blank(const QString &value) {
    return value.trimmed().isEmpty();
}

} // namespace

Command parseArguments(const QStringList &arguments) {
    Command command;
    const Option *chosen = nullptr;
    QStringList words;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        const QString &argument = *it;
        if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            words << argument;
            continue;
        }
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        const Option *option = findOption(name);
        if (!option)
            return invalid(QStringLiteral("unknown option '%1'").arg(name));
        if (chosen)
            return invalid(QStringLiteral("'%1' and '%2' cannot be used together")
                               .arg(QLatin1String(chosen->name), name));
        chosen = option;
        command.kind = option->kind;
        if (!option->takesValue) {
            if (equals >= 0)
                return invalid(QStringLiteral("'%1' takes no value").arg(name));
            continue;
        }
        if (equals >= 0) {
            command.value = argument.mid(equals + 1);
        } else if (std::next(it) != arguments.cend()) {
            command.value = *++it;
        } else {
            return invalid(QStringLiteral("'%1' needs a value").arg(name));
        }
    }
    if (chosen && !words.isEmpty())
        return invalid(QStringLiteral("unexpected argument '%1'").arg(words.first()));
    switch (command.kind) {
    case Command::List:
        if (!catalogNamed(command.value))
            return invalid(
                QStringLiteral("'--list' takes emoticons, pictures or acronyms, not '%1'")
                    .arg(command.value));
        break;
    case Command::Lookup:
    case Command::Copy:
        if (blank(command.value))
            return invalid(QStringLiteral("'%1' needs a text that is not empty")
                               .arg(QLatin1String(chosen->name)));
        break;
    default:
        break;
    }
    return command;
}

QString usageText() {
    return QStringLiteral(
        "Usage: zib [OPTION]\n"
        "Emoticons, emoticon pictures and chat acronyms for Spanish chats.\n"
        "\n"
        "With no option, shows the window; when ZIB already runs, brings its window back.\n"
        "\n"
        "  --show            bring the window back, starting ZIB when none runs\n"
        "  --toggle          the same when the window is hidden; into the tray when it shows\n"
        "  --lookup TEXT     print the entries whose acronym, meaning or emoticon name is\n"
        "                    TEXT, then those that contain it, as KEY<TAB>TEXT lines;\n"
        "                    case and accents are ignored; status 1 when none matches\n"
        "  --list CATALOG    print emoticons, pictures or acronyms as KEY<TAB>TEXT lines\n"
        "  --copy KEY        copy the text of an emoticon name, a picture index, an acronym,\n"
        "                    a meaning or a line printed by --list; it stays on the\n"
        "                    clipboard after zib ends\n"
        "  -h, --help        print this help\n"
        "  --version         print the version\n");
}

QString versionText() {
    return QStringLiteral("zib " ZIB_VERSION "\n");
}

} // namespace zib::cli
