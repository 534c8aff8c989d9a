#include "userstate/settings.h"

#include "userstate/userfiles.h"

#include <sstream>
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

} // namespace

Settings::Settings(std::string path) : m_path(std::move(path)) {}

std::optional<Settings> Settings::forUser(const EnvironmentLookup &environment) {
    const std::optional<UserPaths> paths = userPaths(environment);
    if (!paths)
        return std::nullopt;
    return Settings(paths->configFolder + "/settings");
}

bool Settings::insertIntoFocusedWindow() const {
    const auto values = read();
    const auto value = values.find(kInsertKey);
    return value != values.end() && value->second == kOn;
}

bool Settings::setInsertIntoFocusedWindow(bool on, std::string &error) {
    std::map<std::string, std::string> values = read();
    values[kInsertKey] = on ? kOn : kOff;
    std::string contents;
    for (const auto &[name, value] : values)
        contents += name + '=' + value + '\n';
    return replaceUserFile(m_path, contents, error);
}

std::map<std::string, std::string> Settings::read() const {
    std::map<std::string, std::string> values;
    const FileContents file = readUserFile(m_path, kMaxSize);
    if (file.status != FileContents::Read)
        return values;
    std::istringstream lines(file.bytes);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos || equals == 0)
            continue;
        values[trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
    return values;
}

} // namespace zib::settings
