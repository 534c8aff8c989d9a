#pragma once

#include <QString>

#include <stdexcept>

namespace zib::platform {

// A run-time error of a platform call: the program's error traps show its description and
// go on with their next step; anywhere else it ends the program with its report.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(const QString &description)
        : std::runtime_error(description.toStdString()) {}
    QString description() const { return QString::fromStdString(what()); }
};

} // namespace zib::platform
