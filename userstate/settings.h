#pragma once

// The user's choices that outlive a run, as "name=value" lines in $XDG_CONFIG_HOME/zib/settings
// (by default ~/.config/zib/settings), replaced whole so that a crash or a full disk never
// leaves half of it. Comments, blank lines and lines ZIB does not know stay as they are
// through its writes. The standard library only.

#include "catalogs/emoji.h"
#include "catalogs/entry.h"
#include "userstate/userpaths.h"
#include "userstate/userrows.h"

#include <optional>
#include <string>
#include <vector>

namespace zib::settings {

class Settings {
public:
    explicit Settings(std::string path);
    // The file in the user's configuration folder; nothing when no home folder is known.
    static std::optional<Settings> forUser(const EnvironmentLookup &environment);

    const std::string &path() const { return m_path; }

    // Off when the file or its line is missing or unreadable; a line that holds no such
    // value is named in problems, with its file and line.
    bool insertIntoFocusedWindow(Problems *problems = nullptr) const;
    // False, with the reason in error, when the file still holds what it held.
    bool setInsertIntoFocusedWindow(bool on, std::string &error);

    // What a click on an emoticon or a picture copies; the code where nothing else is kept.
    CopyAs copyAs(Problems *problems = nullptr) const;
    bool setCopyAs(CopyAs as, std::string &error);

    // The skin tone given to the emoji that take one; none (their yellow form) by default.
    emoji::Tone skinTone(Problems *problems = nullptr) const;
    bool setSkinTone(emoji::Tone tone, std::string &error);

private:
    // The place in values of the value the last line for name gives it, or byDefault where
    // none does. A line with another value is named in problems.
    std::size_t choice(const std::string &name, const std::vector<std::string> &values,
                       std::size_t byDefault, Problems *problems) const;
    // Sets name to value in its first line, removing any other line for it.
    bool setChoice(const std::string &name, const std::string &value, std::string &error);
    // The file's lines, its newlines and a UTF-8 byte order mark aside; nothing when it
    // cannot be read.
    std::optional<std::vector<std::string>> lines(Problems *problems) const;

    std::string m_path;
};

} // namespace zib::settings
