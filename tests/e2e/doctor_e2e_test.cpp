// zib --doctor on real desktops: X11 with a window manager, a tray and a running ZIB; X11
// with neither; native Wayland on sway. Each row holds what its lines must say.

#include "waylanddesktop.h"
#include "zib_app.h"

#include <gtest/gtest.h>

namespace zib::e2e {
namespace {

// Runs the program with --doctor inside a prepared desktop session and checks its report for
// expected fragments. Each test first brings its desktop into the state it wants reported, then
// passes the result of one run to a shared check of exit status and text.
CommandResult doctor(XSession &x) {
    return x.run({QStringLiteral(ZIB_BINARY), QStringLiteral("--doctor")}, 15s);
}

void expectLines(const CommandResult &r, const QStringList &expected) {
    // These checks are non-fatal, so after a failed exit the fragments are still compared and one
    // run shows every mismatch.
    EXPECT_TRUE(r.status.success()) << r.status.toString().toStdString() << r.err.constData();
    const QString out = QString::fromUtf8(r.out);
    // Plain substring search: the order of the fragments and any other output do not matter.
    for (const QString &line : expected)
        EXPECT_TRUE(out.contains(line)) << "no \"" << line.toStdString() << "\" in\n"
                                        << out.toStdString();
}

class Doctor : public SessionTest {};

TEST_F(Doctor, X11WithAWindowManagerATrayAndARunningZib) {
    // Must come before the report is taken, since the last fragment expects an instance that is
    // up.
    launch();
    // A fragment ending in a newline also pins the end of its line: "window manager: Openbox"
    // followed by more text would fail. "session: X11 on :" stops at the colon, so any display
    // number passes.
    expectLines(doctor(*x),
                {QStringLiteral("session: X11 on :"), QStringLiteral("window manager: Openbox\n"),
                 QStringLiteral("tray: an X11 notification area runs"),
                 QStringLiteral("clipboard after ZIB ends: kept on X11 by zib-clipkeeper"),
                 QStringLiteral("insertion by paste keys (X11, XTest): works\n"),
                 QStringLiteral("insertion by typing (Wayland virtual keyboard): not "
                                "here: no Wayland display"),
                 QStringLiteral("single-instance channel: up at ")});
}

TEST(DoctorBare, X11WithNeitherWindowManagerNorTrayNamesWhatToStart) {
    // The options must be set before the session is built from them. Nothing launches ZIB here,
    // which the "no ZIB runs" fragment relies on.
    SessionOptions options;
    options.windowManager = false;
    options.tray = false;
    XSession x(options);
    expectLines(doctor(x), {QStringLiteral("window manager: none; \"On Top\" cannot pin"),
                            QStringLiteral("start a window manager"),
                            QStringLiteral("tray: no X11 notification area"),
                            QStringLiteral("start a panel with a notification area"),
                            QStringLiteral("single-instance channel: no ZIB runs")});
}

TEST(DoctorWayland, NativeSwayOffersTypingAndClipboardControl) {
    // The result may be null, and the test then ends before it is dereferenced.
    const auto x = startWaylandDesktop({"SwayNative", Compositor::Sway, false});
    if (!x)
        return;
    expectLines(doctor(*x),
                {QStringLiteral("session: native Wayland on "),
                 QStringLiteral("\"On Top\" stays off"),
                 QStringLiteral("through the compositor's clipboard control (zwlr_data_control_"),
                 QStringLiteral("insertion by paste keys (X11, XTest): not here: no X display"),
                 QStringLiteral("insertion by typing (Wayland virtual keyboard): works")});
}

} // namespace
} // namespace zib::e2e
