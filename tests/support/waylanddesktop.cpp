#include "waylanddesktop.h"

#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>
#include <string>

namespace zib::e2e {

const char *compositorName(Compositor compositor) {
    switch (compositor) {
    case Compositor::Sway:
        return "sway";
    case Compositor::Weston:
        return "weston";
    case Compositor::Mutter:
        return "mutter";
    case Compositor::GnomeShell:
        return "gnome-shell";
    case Compositor::Kwin:
        return "kwin_wayland";
    }
    return "the compositor";
}

namespace {

constexpr int kEscapeKey = 1; // its Linux input code

DesktopCompositor desktopCompositorOf(Compositor compositor) {
    switch (compositor) {
    case Compositor::Mutter:
        return DesktopCompositor::Mutter;
    case Compositor::GnomeShell:
        return DesktopCompositor::GnomeShell;
    case Compositor::Kwin:
        return DesktopCompositor::Kwin;
    default:
        return DesktopCompositor::Off;
    }
}

} // namespace

std::unique_ptr<XSession> startWaylandDesktop(const WaylandDesktop &desktop,
                                              SessionOptions options) {
    const bool sway = desktop.compositor == Compositor::Sway;
    options.windowManager = false;
    options.tray = false;
    options.sway = sway;
    options.weston = desktop.compositor == Compositor::Weston;
    options.desktopCompositor = desktopCompositorOf(desktop.compositor);
    options.waylandOnly = !desktop.xwayland;
    std::unique_ptr<XSession> x;
    try {
        x = std::make_unique<XSession>(options);
    } catch (const std::exception &e) {
        const std::string reason =
            std::string(compositorName(desktop.compositor)) + " cannot run here: " + e.what();
        std::cout << reason << '\n';
        [&] { GTEST_SKIP() << reason; }();
        return nullptr;
    }
    if (desktop.compositor == Compositor::GnomeShell) {
        // gnome-shell starts in its overview; Escape leaves it, once the shell takes keys.
        const auto inOverview = [&] {
            const CommandResult r =
                x->run({QStringLiteral("dbus-send"), QStringLiteral("--session"),
                        QStringLiteral("--print-reply"), QStringLiteral("--dest=org.gnome.Shell"),
                        QStringLiteral("/org/gnome/Shell"),
                        QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                        QStringLiteral("string:org.gnome.Shell"),
                        QStringLiteral("string:OverviewActive")});
            return !r.status.success() || !r.out.contains("boolean false");
        };
        const bool left = waitFor(
            [&] {
                if (!inOverview())
                    return true;
                x->pressEvdevKeys({kEscapeKey});
                return waitFor([&] { return !inOverview(); }, 1s, 100ms);
            },
            20s, 0ms);
        if (!left)
            throw std::runtime_error("gnome-shell stays in its overview\n" +
                                     x->diagnostics().toStdString());
    }
    if (sway && !desktop.xwayland) {
        // A device started for sway's seat, once sway lists an input of its type.
        const auto join = [&](const QString &name, const QStringList &argv, const char *type) {
            x->start(name, argv);
            const bool joined = waitFor([&] {
                return swayMessage(*x, {QStringLiteral("-t"), QStringLiteral("get_inputs")})
                    .contains(QStringLiteral("\"%1\"").arg(QLatin1String(type)));
            });
            if (!joined)
                throw std::runtime_error("the virtual " + std::string(type) +
                                         " did not join sway's seat\n" +
                                         x->diagnostics().toStdString());
        };
        // Headless sway has no keyboard, and a compositor takes a copy only with an input
        // serial, which a keyboard's focus brings: a virtual keyboard that only waits gives
        // the seat one.
        join(QStringLiteral("wtype"),
             {QStringLiteral("wtype"), QStringLiteral("-s"), QStringLiteral("3600000")},
             "keyboard");
        // Nor a pointer: a virtual one gives windows a wl_pointer, and sway's cursor commands
        // then click where a test aims (`swaymsg seat - cursor set X Y`, `cursor press`).
        join(QStringLiteral("virtual_pointer"), {QStringLiteral(ZIB_VIRTUAL_POINTER)}, "pointer");
    }
    return x;
}

QString swayMessage(XSession &x, const QStringList &arguments) {
    const CommandResult r = x.run(QStringList{QStringLiteral("swaymsg")} + arguments);
    return r.status.success() ? QString::fromUtf8(r.out) : QString();
}

} // namespace zib::e2e
