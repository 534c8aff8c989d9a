#include "userstate/settings.h"

#include "text/utf8text.h"
#include "userstate/userfiles.h"

#include <chrono>
#include <utility>

namespace zib::settings {

namespace {

const std::string kInsertKey = "insert-into-focused-window";
const std::string kOn = "on";
const std::string kOff = "off";

// Far above what the file holds; a larger one is not ours.
constexpr std::size_t kMaxSize = 64 * 1024;

std::string trimmed(const std::string &text) {
    const auto first = text.find_first_not_of(" \t\r");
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
    const auto all = lines(problems);
    bool on = false;
    for (std::size_t number = 1; all && number <= all->size(); ++number) {
        const std::string &line = (*all)[number - 1];
        if (nameOf(line) != kInsertKey)
            continue;
        const auto equals = line.find('=');
        const std::string value =
            equals == std::string::npos ? std::string() : trimmed(line.substr(equals + 1));
        if (value == kOn || value == kOff) {
            on = value == kOn; // the last line for it counts
            continue;
        }
        if (problems)
            problems->push_back("zib: " + m_path + ":" + std::to_string(number) + ": " +
                                kInsertKey + " is on or off, not \"" + value +
                                "\"; the line is not read");
    }
    return on;
}

bool Settings::setInsertIntoFocusedWindow(bool on, std::string &error) {
    // Another ZIB on another display may write the same file.
    const UserFileLock lock(m_path, std::chrono::seconds(2), error);
    if (!lock.locked())
        return false;
    const auto old = lines(nullptr);
    const FileStamp before = stampOf(m_path);
    if (!old && before.exists) {
        error = m_path + " cannot be read; it is left as it is";
        return false;
    }
    const std::string setting = kInsertKey + '=' + (on ? kOn : kOff);
    std::string contents;
    bool written = false;
    for (const std::string &line : old ? *old : std::vector<std::string>{}) {
        if (nameOf(line) != kInsertKey) {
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
    if (rest.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        rest.remove_prefix(kByteOrderMark.size());
    std::vector<std::string> all;
    while (!rest.empty()) {
        std::string_view line = takeLine(rest);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        all.emplace_back(line);
    }
    return all;
}

} // namespace zib::settings
