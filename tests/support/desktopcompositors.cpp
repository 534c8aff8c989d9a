// GNOME's and KDE's own compositors, headless, as the display of an XSession: mutter and
// gnome-shell (with XWayland or without), kwin_wayland with XWayland.

#include "xsession.h"

#include "programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zib::e2e {

namespace {

[[noreturn]] void fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

} // namespace

QStringList XSession::withPrivateTmp(const QStringList &argv) const {
    // A tmpfs is made ready beside the session, with the session's folder and the build's
    // bound into it where they lie under /tmp, and then moved over /tmp: the compositor's
    // sockets in the runtime folder are the ones every program sees, and the programs under
    // test keep their paths (KWin finds a client's desktop entry by its executable's path).
    const QString script = QStringLiteral(
        "set -e; stage=\"$1/.private-tmp\"; mkdir -p \"$stage\"; "
        "mount -t tmpfs tmpfs \"$stage\"; "
        "for folder in \"$1\" \"$2\"; do case \"$folder\" in /tmp/*) "
        "mkdir -p \"$stage${folder#/tmp}\"; mount --bind \"$folder\" \"$stage${folder#/tmp}\";; "
        "esac; done; "
        "mkdir -m 1777 \"$stage/.X11-unix\"; mount --move \"$stage\" /tmp; "
        "cd \"$1\"; shift 2; exec \"$@\"");
    return QStringList{QStringLiteral("unshare"),
                       QStringLiteral("--mount"),
                       QStringLiteral("--"),
                       QStringLiteral("sh"),
                       QStringLiteral("-c"),
                       script,
                       QStringLiteral("sh"),
                       m_dir.path(),
                       QDir(QStringLiteral(ZIB_BUILD_DIR)).canonicalPath()} +
           argv;
}

void XSession::startDesktopCompositor() {
    if (m_options.desktopCompositor == DesktopCompositor::Kwin)
        startKwin();
    else
        startMutter();
}

void XSession::startMutter() {
    const bool shell = m_options.desktopCompositor == DesktopCompositor::GnomeShell;
    const QString name = shell ? QStringLiteral("gnome-shell") : QStringLiteral("mutter");
    // Its log of window states tells a test when it shows a window.
    QStringList environment{QStringLiteral("MUTTER_DEBUG=window-state")};
    if (shell) {
        // gnome-shell ends without a system bus (its login manager asks there); a bus of
        // the session's own kind stands in.
        environment << QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS=") +
                           startBus(QStringLiteral("system-bus"));
    }
    const QString socket = QStringLiteral("wayland-gnome");
    QStringList argv = {
        name,
        QStringLiteral("--headless"),
        QStringLiteral("--wayland"),
        QStringLiteral("--wayland-display"),
        socket,
        QStringLiteral("--virtual-monitor"),
        QStringLiteral("%1x%2").arg(m_options.screen.width()).arg(m_options.screen.height())};
    if (m_options.waylandOnly)
        argv << QStringLiteral("--no-x11");
    static const QRegularExpression chosen(QStringLiteral("Using public X11 display (:\\d+)"));
    QRegularExpressionMatch match;
    Process *started = nullptr;
    // It takes the first display whose lock file it can make and whose abstract socket is
    // free; another server taking that socket meanwhile ends it, and it starts again.
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        Process &compositor = startDesktopProgram(name, withPrivateTmp(argv), environment);
        const bool up = waitFor(
            [&] {
                if (!compositor.isRunning())
                    return true;
                if (!QFileInfo::exists(m_dir.filePath(QStringLiteral("runtime/") + socket)))
                    return false;
                match = chosen.match(QString::fromUtf8(compositor.output()));
                return m_options.waylandOnly || match.hasMatch();
            },
            m_options.startTimeout);
        if (up && compositor.isRunning())
            started = &compositor;
        else if (!compositor.output().contains("Address already in use"))
            break;
    }
    if (!started)
        fail(QStringLiteral("%1 did not start\n%2").arg(name, diagnostics()));
    Process &compositor = *started;
    m_sessionEnvironment << QStringLiteral("WAYLAND_DISPLAY=") + socket;
    startRemoteKeyboard();
    if (m_options.waylandOnly)
        return;

    // XWayland takes clients with the cookie mutter keeps in the runtime folder; once in,
    // the session's programs are let in by their user, as sway's are.
    const QString display = match.captured(1);
    const auto cookie = [&] {
        const QStringList files =
            QDir(m_dir.filePath(QStringLiteral("runtime")))
                .entryList({QStringLiteral(".mutter-Xwaylandauth.*")}, QDir::Files | QDir::Hidden);
        return files.isEmpty() ? QString()
                               : m_dir.filePath(QStringLiteral("runtime/") + files.first());
    };
    const bool open = waitFor(
        [&] {
            if (!compositor.isRunning() || cookie().isEmpty())
                return !compositor.isRunning();
            return runWith({QStringLiteral("xhost"), QStringLiteral("+si:localuser:root")}, 5s, {},
                           {QStringLiteral("DISPLAY=") + display,
                            QStringLiteral("XAUTHORITY=") + cookie()})
                .status.success();
        },
        m_options.startTimeout, 100ms);
    if (!open || !compositor.isRunning())
        fail(QStringLiteral("%1's XWayland on %2 lets no client in\n%3")
                 .arg(name, display, diagnostics()));
    m_display = display;
    openDisplay();
}

void XSession::startRemoteKeyboard() {
    const QString fifo = m_dir.filePath(QStringLiteral("keyboard.fifo"));
    if (mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        fail(QStringLiteral("mkfifo %1: %2").arg(fifo, QString::fromUtf8(strerror(errno))));
    // Held open for reading and writing, so that the helper's open for reading never waits.
    m_remoteKeyboardInput = open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC);
    if (m_remoteKeyboardInput < 0)
        fail(QStringLiteral("cannot open %1").arg(fifo));
    Process &keyboard = spawn(m_desktop, QStringLiteral("remote_keyboard"),
                              {QStringLiteral(ZIB_REMOTE_KEYBOARD)}, {}, -1, fifo);
    const bool ready =
        waitFor([&] { return keyboard.output().contains("ready\n") || !keyboard.isRunning(); },
                m_options.startTimeout);
    if (!ready || !keyboard.isRunning())
        fail(QStringLiteral("the remote-desktop session did not start\n%1").arg(diagnostics()));
    m_remoteKeyboard = &keyboard;
}

void XSession::pressEvdevKeys(const std::vector<int> &codes) {
    if (!m_remoteKeyboard)
        fail(QStringLiteral("this session has no remote-desktop keyboard"));
    QByteArray lines;
    for (int code : codes)
        lines += QByteArray::number(code) + '\n';
    if (write(m_remoteKeyboardInput, lines.constData(), static_cast<size_t>(lines.size())) !=
        lines.size())
        fail(QStringLiteral("cannot write to the remote-desktop keyboard"));
    m_keysTyped += static_cast<int>(codes.size());
    const QByteArray done = "typed " + QByteArray::number(m_keysTyped) + '\n';
    if (!waitFor([&] { return m_remoteKeyboard->output().contains(done); }, 5s))
        fail(QStringLiteral("the remote-desktop keyboard did not type\n%1").arg(diagnostics()));
}

void XSession::startKwin() {
    if (m_options.waylandOnly)
        fail(QStringLiteral("kwin_wayland runs here with XWayland only"));
    // The installed binary carries a file capability that a container refuses to grant at
    // exec; a copy carries none.
    const QString installed = QStringLiteral("/usr/bin/kwin_wayland");
    const QString copy = m_dir.filePath(QStringLiteral("kwin_wayland"));
    requireProgram(QStringLiteral("kwin_wayland"), environment());
    if (!QFile::copy(installed, copy) ||
        !QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner))
        fail(QStringLiteral("cannot copy %1 to %2").arg(installed, copy));
    const QString socket = QStringLiteral("wayland-kwin");
    const QString displayFile = m_dir.filePath(QStringLiteral("kwin-display"));
    // The program kwin starts once XWayland runs names its display.
    const QStringList argv = {copy,
                              QStringLiteral("--virtual"),
                              QStringLiteral("--xwayland"),
                              QStringLiteral("--socket"),
                              socket,
                              QStringLiteral("--width"),
                              QString::number(m_options.screen.width()),
                              QStringLiteral("--height"),
                              QString::number(m_options.screen.height()),
                              QStringLiteral("sh -c 'echo \"$DISPLAY\" > %1'").arg(displayFile)};
    Process &kwin = startDesktopProgram(QStringLiteral("kwin_wayland"), withPrivateTmp(argv));
    QByteArray display;
    const bool started = waitFor(
        [&] {
            QFile file(displayFile);
            display = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            return display.endsWith('\n') || !kwin.isRunning();
        },
        m_options.startTimeout);
    if (!started || !kwin.isRunning())
        fail(QStringLiteral("kwin_wayland did not start XWayland\n%1").arg(diagnostics()));
    m_display = QString::fromLocal8Bit(display.trimmed());
    m_sessionEnvironment << QStringLiteral("WAYLAND_DISPLAY=") + socket;
    openDisplay();
}

} // namespace zib::e2e
