#pragma once

#include <QString>
#include <QStringList>

namespace zib::cli {

// What one run of zib is asked to do.
struct Command {
    enum Kind {
        Window,  // no option: the window, or the running one brought back
        Show,    // --show
        Toggle,  // --toggle
        Lookup,  // --lookup TEXT
        List,    // --list emoticons|pictures|acronyms
        Copy,    // --copy KEY
        Help,    // --help
        Version, // --version
        Invalid, // anything else; error says what was wrong
    };
    Kind kind = Window;
    QString value; // the TEXT, catalog or KEY
    QString error; // one line, without the program's name
};

// Reads the arguments after the program's name. Words that are no option, alone, keep the
// window's behaviour (a launcher may pass file names); next to an option they are an error.
// An option takes its value from the next word, or after "=", whatever the value looks like.
Command parseArguments(const QStringList &arguments);

// The usage text printed by --help and after an error; ends with a newline.
QString usageText();

// "zib 1.0.0.0" and a newline.
QString versionText();

} // namespace zib::cli
