#include "platform/session.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>

#if ZIB_HAVE_XCB
#include "xcbutil/xcb.h"
#endif

namespace zib::platform {

SessionKind sessionKind() {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return SessionKind::NativeWayland;
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return SessionKind::XWayland;
    return SessionKind::X11;
}

void preferX11() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

bool displayReachable(QString *why) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return true; // offscreen, wayland, ...: Qt reports those itself
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
        if (platform.isEmpty() && !wayland.isEmpty()) {
            // Qt would end with its advice to reinstall the program.
            const QString socket =
                QDir::isAbsolutePath(wayland)
                    ? wayland
                    : qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + wayland;
            if (QFileInfo(socket).exists())
                return true;
            *why = QStringLiteral("cannot reach the Wayland display %1").arg(wayland);
            return false;
        }
        *why = QStringLiteral("no display: DISPLAY is not set");
        return false;
    }
#if ZIB_HAVE_XCB
    const xcbutil::Connection connection(xcb_connect(display.constData(), nullptr));
    if (xcb_connection_has_error(connection.get()) == 0)
        return true;
    *why = QStringLiteral("cannot open display %1").arg(QString::fromLocal8Bit(display));
    return false;
#else
    return true;
#endif
}

} // namespace zib::platform
