#include "waylanddesktop.h"

#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>
#include <string>

namespace zib::e2e {

std::unique_ptr<XSession> startWaylandDesktop(const WaylandDesktop &desktop,
                                              SessionOptions options) {
    const bool sway = desktop.compositor == Compositor::Sway;
    options.windowManager = false;
    options.tray = false;
    options.sway = sway;
    options.weston = !sway;
    options.waylandOnly = !desktop.xwayland;
    std::unique_ptr<XSession> x;
    try {
        x = std::make_unique<XSession>(options);
    } catch (const std::exception &e) {
        const std::string reason =
            std::string(sway ? "sway" : "weston") + " cannot run here: " + e.what();
        std::cout << reason << '\n';
        [&] { GTEST_SKIP() << reason; }();
        return nullptr;
    }
    if (sway && !desktop.xwayland) {
        // Headless sway has no keyboard, and a compositor takes a copy only with an input
        // serial, which a keyboard's focus brings: a virtual keyboard that only waits gives
        // the seat one.
        x->start(QStringLiteral("wtype"),
                 {QStringLiteral("wtype"), QStringLiteral("-s"), QStringLiteral("3600000")});
        const bool joined = waitFor([&] {
            return swayMessage(*x, {QStringLiteral("-t"), QStringLiteral("get_inputs")})
                .contains(QLatin1String("\"keyboard\""));
        });
        if (!joined)
            throw std::runtime_error("the virtual keyboard did not join sway's seat\n" +
                                     x->diagnostics().toStdString());
    }
    return x;
}

QString swayMessage(XSession &x, const QStringList &arguments) {
    const CommandResult r = x.run(QStringList{QStringLiteral("swaymsg")} + arguments);
    return r.status.success() ? QString::fromUtf8(r.out) : QString();
}

} // namespace zib::e2e
