/*
 * Keeps each choice as one "name=value" line and caches nothing: every question reads the file
 * again. The public getters and setters are thin wrappers that turn an enum or a bool into a
 * position in a fixed list of words and back. Reads go through choice, which falls back to a
 * default; writes go through setChoice, which reads the lines again under a lock and replaces the
 * whole file. Both use lines to split the text and nameOf to recognise a line, so they agree on
 * which lines belong to a setting.
 */
#include "userstate/settings.h"

#include "text/utf8text.h"
#include "userstate/userfiles.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace zib::settings {

namespace {

const std::string kInsertKey = "insert-into-focused-window";
// Position 0 is on and position 1 is off: the getter compares with 0 and passes 1 as its default,
// so swapping the two words would invert the setting.
const std::vector<std::string> kOnOff = {"on", "off"};
const std::string kCopyAsKey = "copy-as";
const std::vector<std::string> kCopyAsValues = {"code", "emoji", "both"}; // CopyAs's order
const std::string kSkinToneKey = "skin-tone";
// emoji::Tone's order, Mixed aside: no choice of the user's.
const std::vector<std::string> kSkinToneValues = {"none",   "light",       "medium-light",
                                                  "medium", "medium-dark", "dark"};

// "a, b or c".
std::string alternatives(const std::vector<std::string> &values) {
    std::string text;
    // Only the last of several values gets " or " before it: {"on", "off"} gives "on or off", and
    // three values give "code, emoji or both".
    for (std::size_t n = 0; n < values.size(); ++n)
        text += (n == 0 ? "" : n + 1 == values.size() ? " or " : ", ") + values[n];
    return text;
}

// Far above what the file holds; a larger one is not ours.
constexpr std::size_t kMaxSize = 64 * 1024;

std::string trimmed(const std::string &text) {
    const auto first = text.find_first_not_of(" \t\r");
    // Past this check some character is not blank, so find_last_not_of finds one too. For "  on "
    // the first is at 2 and the last at 3, which gives a length of 2.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The name a line sets (before its "=", or the whole line without one); nothing for a
// comment or a blank line.
std::string nameOf(const std::string &line) {
    const std::string content = trimmed(line);
    if (content.empty() || content[0] == '#')
        return {};
    // Without a "=" find gives npos and substr takes the whole text, so a bare "copy-as" still
    // counts as a line for that name.
    return trimmed(content.substr(0, content.find('=')));
}

} // namespace

Settings::Settings(std::string path) : m_path(std::move(path)) {}

std::optional<Settings> Settings::forUser(const EnvironmentLookup &environment) {
    const std::optional<UserPaths> paths = userPaths(environment);
    if (!paths)
        return std::nullopt;
    return Settings(paths->settings());
}

bool Settings::insertIntoFocusedWindow(Problems *problems) const {
    return choice(kInsertKey, kOnOff, 1, problems) == 0;
}

bool Settings::setInsertIntoFocusedWindow(bool on, std::string &error) {
    return setChoice(kInsertKey, kOnOff[on ? 0 : 1], error);
}

CopyAs Settings::copyAs(Problems *problems) const {
    // The position becomes the enum value directly, so a new CopyAs value needs its word at the
    // same place in kCopyAsValues.
    return CopyAs(choice(kCopyAsKey, kCopyAsValues, 0, problems));
}

bool Settings::setCopyAs(CopyAs as, std::string &error) {
    return setChoice(kCopyAsKey, kCopyAsValues[std::size_t(as)], error);
}

emoji::Tone Settings::skinTone(Problems *problems) const {
    return emoji::Tone(choice(kSkinToneKey, kSkinToneValues, 0, problems));
}

bool Settings::setSkinTone(emoji::Tone tone, std::string &error) {
    // The list has six words, positions 0 to 5. A tone numbered beyond them, as Mixed is, is
    // stored as "none" instead of indexing past the end.
    const auto value = std::size_t(tone);
    return setChoice(kSkinToneKey, kSkinToneValues[value < kSkinToneValues.size() ? value : 0],
                     error);
}

std::size_t Settings::choice(const std::string &name, const std::vector<std::string> &values,
                             std::size_t byDefault, Problems *problems) const {
    const auto all = lines(problems);
    std::size_t chosen = byDefault;
    // Counts from 1 because number is also the line number shown in the message. When the file
    // could not be read, all is empty, the loop does not run and the default stands.
    for (std::size_t number = 1; all && number <= all->size(); ++number) {
        const std::string &line = (*all)[number - 1];
        if (nameOf(line) != name)
            continue;
        const auto equals = line.find('=');
        const std::string value =
            equals == std::string::npos ? std::string() : trimmed(line.substr(equals + 1));
        // A value outside the list leaves chosen alone: "copy-as=emoji" followed by "copy-as=x"
        // still gives position 1, with a problem for the second line. A line without "=" has an
        // empty value and ends up the same way.
        const auto found = std::find(values.begin(), values.end(), value);
        if (found != values.end()) {
            chosen = std::size_t(found - values.begin()); // the last line for it counts
            continue;
        }
        if (problems)
            problems->push_back("zib: " + m_path + ":" + std::to_string(number) + ": " + name +
                                " is " + alternatives(values) + ", not \"" + value +
                                "\"; the line is not read");
    }
    return chosen;
}

bool Settings::setChoice(const std::string &name, const std::string &value, std::string &error) {
    // Another ZIB on another display may write the same file.
    const UserFileLock lock(m_path, std::chrono::seconds(2), error);
    // The lock is held until the function returns, so reading the old lines and replacing the file
    // happen under one hold and no other holder's change falls in between.
    if (!lock.locked())
        return false;
    const auto old = lines(nullptr);
    const FileStamp before = stampOf(m_path);
    // Going on without the old lines would wipe whatever the file holds. A missing file does not
    // stop here, since lines returns an empty list for it and the file is then created.
    if (!old && before.exists) {
        error = m_path + " cannot be read; it is left as it is";
        return false;
    }
    const std::string setting = name + '=' + value;
    std::string contents;
    bool written = false;
    for (const std::string &line : old ? *old : std::vector<std::string>{}) {
        // The first line for the name is replaced where it stands and later ones are dropped. They
        // have to go, because choice lets the last valid line win and a leftover would override
        // the new value.
        if (nameOf(line) != name) {
            contents += line + '\n';
        } else if (!written) {
            contents += setting + '\n';
            written = true;
        }
    }
    if (!written)
        contents += setting + '\n';
    return replaceUserFile(m_path, contents, error);
}

std::optional<std::vector<std::string>> Settings::lines(Problems *problems) const {
    const FileContents file = readUserFile(m_path, kMaxSize);
    if (file.status == FileContents::Missing)
        return std::vector<std::string>{};
    if (file.status != FileContents::Read) {
        if (problems)
            problems->push_back("zib: " + m_path + ": " +
                                (file.status == FileContents::TooLarge
                                     ? std::string("larger than any settings of ZIB's")
                                     : "cannot be read (" + file.error + ")") +
                                "; every choice is left at its default");
        return std::nullopt;
    }
    std::string_view rest = file.bytes;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // substr stops at the end of shorter contents, so the comparison needs no length check. With
    // the mark left in place, the first line's name would not match any setting.
    if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        rest.remove_prefix(kByteOrderMark.size());
    std::vector<std::string> all;
    while (!rest.empty()) {
        std::string_view line = takeLine(rest);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Copies the text, because the views point into file.bytes, which is gone once the
        // function returns.
        all.emplace_back(line);
    }
    return all;
}

} // namespace zib::settings
