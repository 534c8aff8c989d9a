#include "zib_app.h"

#include <algorithm>
#include <stdexcept>

namespace e2e {

Process &startZib(XSession &x, const QStringList &arguments) {
    return x.start(QStringLiteral("zib"), QStringList{QStringLiteral(ZIB_BINARY)} + arguments);
}

std::vector<WindowId> desktopWindows(XSession &x, const Process &program) {
    // trayer's own windows carry the class "trayer"; an icon docked in it is their descendant.
    const std::vector<WindowId> tray =
        x.searchWindows({QStringLiteral("--class"), QStringLiteral("^trayer$")});
    const auto docked = [&](WindowId w) {
        for (WindowId a = w; a != x.root(); a = x.parentOf(a))
            if (std::find(tray.begin(), tray.end(), a) != tray.end())
                return true;
        return false;
    };
    std::vector<WindowId> windows;
    for (WindowId w : x.searchWindows({QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                       QString::number(program.pid())})) {
        const auto info = x.windowInfo(w);
        if (info && info->viewable && !info->overrideRedirect && !docked(w))
            windows.push_back(w);
    }
    return windows;
}

WindowId waitForMainWindow(XSession &x, Process &program, Duration timeout) {
    std::vector<WindowId> windows;
    const bool one = waitFor(
        [&] {
            windows = desktopWindows(x, program);
            return windows.size() == 1 || !program.isRunning();
        },
        timeout, 50ms);
    if (!one || windows.size() != 1) {
        QStringList ids;
        for (WindowId w : windows)
            ids << hexId(w);
        throw std::runtime_error(QStringLiteral("%1 shows %2 desktop windows (%3), wanted one\n%4")
                                     .arg(program.name())
                                     .arg(windows.size())
                                     .arg(ids.join(QLatin1String(", ")), x.diagnostics())
                                     .toStdString());
    }
    return windows.front();
}

} // namespace e2e
