#include "xsession.h"

#include "programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <X11/Xlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace zib::e2e {

namespace {

[[noreturn]] void fail(const QString &message) {
    throw std::runtime_error(message.toStdString());
}

QString quoted(const QStringList &argv) {
    return QLatin1Char('"') + argv.join(QLatin1Char(' ')) + QLatin1Char('"');
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        fail(QStringLiteral("cannot write %1").arg(path));
}

QString tail(const QByteArray &text, qsizetype chars = 3000) {
    const QString all = QString::fromUtf8(text);
    return all.size() <= chars ? all : QStringLiteral("...") + all.right(chars);
}

std::optional<WindowId> parseWindowId(QString text) {
    text = text.trimmed();
    bool ok = false;
    const WindowId id =
        text.startsWith(QLatin1String("0x")) ? text.mid(2).toULong(&ok, 16) : text.toULong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return id;
}

// Variables that would tie a program to the desktop the tests run from.
bool isHostSessionVariable(const QString &name) {
    static const QStringList names = {
        QStringLiteral("DISPLAY"),
        QStringLiteral("WAYLAND_DISPLAY"),
        QStringLiteral("XAUTHORITY"),
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("SESSION_MANAGER"),
        QStringLiteral("DESKTOP_SESSION"),
        QStringLiteral("QT_QPA_PLATFORM"),
        QStringLiteral("QT_QPA_PLATFORMTHEME"),
        QStringLiteral("HOME"),
    };
    if (names.contains(name))
        return true;
    // Keep the system search paths XDG_DATA_DIRS and XDG_CONFIG_DIRS.
    return name.startsWith(QLatin1String("XDG_")) && !name.endsWith(QLatin1String("_DIRS"));
}

} // namespace

QString hexId(WindowId window) {
    return QStringLiteral("0x") + QString::number(window, 16);
}

QString ExitStatus::toString() const {
    if (exited)
        return QStringLiteral("exit code %1").arg(code);
    return QStringLiteral("signal %1 (%2)").arg(signal).arg(QString::fromUtf8(strsignal(signal)));
}

// ---------------------------------------------------------------- Process

Process::Process(const Options &options) : m_options(options) {
    if (options.argv.isEmpty())
        fail(QStringLiteral("no program given for %1").arg(options.name));
    requireProgram(options.argv.first(), options.environment);

    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> argStore;
    for (const QString &arg : options.argv)
        argStore.push_back(arg.toStdString());
    std::vector<std::string> envStore;
    for (const QString &var : options.environment)
        envStore.push_back(var.toStdString());
    std::vector<char *> argv;
    for (std::string &s : argStore)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &s : envStore)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    const auto path = [](const QString &p) {
        return p.isEmpty() ? std::string("/dev/null") : p.toStdString();
    };
    const std::string in = path(options.stdinFile);
    const std::string out = path(options.stdoutFile);
    const std::string err = path(options.stderrFile);
    const std::string dir = options.workDir.toStdString();

    int execPipe[2];
    if (pipe2(execPipe, O_CLOEXEC) != 0)
        fail(QStringLiteral("pipe: %1").arg(QString::fromUtf8(strerror(errno))));

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(execPipe[0]);
        close(execPipe[1]);
        fail(QStringLiteral("fork: %1").arg(QString::fromUtf8(strerror(errno))));
    }
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int inFd = open(in.c_str(), O_RDONLY);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (inFd < 0 || outFd < 0 || errFd < 0 || dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 ||
            dup2(errFd, 2) < 0) {
            const int e = errno;
            (void)!write(execPipe[1], &e, sizeof e);
            _exit(127);
        }
        if (options.inheritFd >= 0)
            fcntl(options.inheritFd, F_SETFD, 0);
        if (!dir.empty() && chdir(dir.c_str()) != 0) {
            const int e = errno;
            (void)!write(execPipe[1], &e, sizeof e);
            _exit(127);
        }
        execvpe(argv[0], argv.data(), envp.data());
        const int e = errno;
        (void)!write(execPipe[1], &e, sizeof e);
        _exit(127);
    }

    setpgid(pid, pid); // also here, so that no signal to the group can come too early
    m_pid = pid;
    close(execPipe[1]);
    int childErrno = 0;
    ssize_t got;
    do {
        got = read(execPipe[0], &childErrno, sizeof childErrno);
    } while (got < 0 && errno == EINTR);
    close(execPipe[0]);
    if (got == sizeof childErrno) {
        waitForExit(5s);
        m_groupKilled = true;
        fail(QStringLiteral("cannot run %1: %2")
                 .arg(quoted(options.argv), QString::fromUtf8(strerror(childErrno))));
    }
}

Process::~Process() {
    stop();
}

std::optional<ExitStatus> Process::exitStatus() {
    if (m_status || m_pid <= 0)
        return m_status;
    int raw = 0;
    const pid_t r = waitpid(m_pid, &raw, WNOHANG);
    if (r == m_pid) {
        ExitStatus status;
        status.exited = WIFEXITED(raw);
        status.code = status.exited ? WEXITSTATUS(raw) : -1;
        status.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
        m_status = status;
    } else if (r < 0 && errno == ECHILD) {
        m_status = ExitStatus{}; // reaped elsewhere; nothing more to learn
    }
    return m_status;
}

std::optional<ExitStatus> Process::waitForExit(Duration timeout) {
    waitFor([this] { return exitStatus().has_value(); }, timeout, 5ms);
    return exitStatus();
}

void Process::stop(Duration grace) {
    if (m_pid <= 0)
        return;
    if (!exitStatus()) {
        kill(-m_pid, SIGTERM);
        waitForExit(grace);
    }
    // Also ends what the program left behind in its group.
    if (!m_groupKilled) {
        kill(-m_pid, SIGKILL);
        m_groupKilled = true;
    }
    if (!m_status)
        waitForExit(5s);
}

QByteArray Process::output() const {
    return readFile(m_options.stdoutFile);
}

QByteArray Process::errorOutput() const {
    return readFile(m_options.stderrFile);
}

// ---------------------------------------------------------------- XSession

XSession::XSession(const SessionOptions &options)
    : m_options(options), m_dir(QDir::tempPath() + QStringLiteral("/zib-e2e-XXXXXX")) {
    if (!m_dir.isValid())
        fail(QStringLiteral("cannot create a temporary directory"));
    if (!QDir(m_dir.path()).mkpath(QStringLiteral("home")) ||
        mkdir(QFile::encodeName(m_dir.filePath(QStringLiteral("runtime"))).constData(), 0700) != 0)
        fail(QStringLiteral("cannot prepare %1").arg(m_dir.path()));
    if (m_options.desktopCompositor != DesktopCompositor::Off)
        m_options.sessionBus = true;
    try {
        // Without a bus of the session's, libdbus would start one of its own for the display
        // (dbus-launch), which outlives the session once its group is ended.
        m_sessionEnvironment << QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") +
                                    (m_options.sessionBus ? startBus(QStringLiteral("bus"))
                                                          : QStringLiteral("disabled:"));
        if (m_options.sway) {
            startSway();
        } else if (m_options.desktopCompositor != DesktopCompositor::Off) {
            startDesktopCompositor();
        } else {
            startServer();
            if (m_options.weston)
                startWeston();
        }
        if (m_options.windowManager)
            startWindowManager(QStringLiteral("openbox"),
                               {QStringLiteral("openbox"), QStringLiteral("--sm-disable")});
        if (m_options.tray)
            startTrayer();
    } catch (...) {
        stopAll(); // the destructor does not run for a constructor that throws
        throw;
    }
}

XSession::~XSession() {
    stopAll();
}

void XSession::stopAll() {
    // Clients before the server, so they end on a signal rather than a lost display.
    for (auto it = m_programs.rbegin(); it != m_programs.rend(); ++it)
        (*it)->stop();
    for (auto it = m_desktop.rbegin(); it != m_desktop.rend(); ++it)
        (*it)->stop();
    m_programs.clear();
    m_desktop.clear();
    m_remoteKeyboard = nullptr;
    if (m_remoteKeyboardInput >= 0)
        close(m_remoteKeyboardInput);
    m_remoteKeyboardInput = -1;
}

QStringList XSession::environment() const {
    QStringList env;
    for (char **var = environ; *var; ++var) {
        const QString entry = QString::fromLocal8Bit(*var);
        if (!isHostSessionVariable(entry.section(QLatin1Char('='), 0, 0)))
            env << entry;
    }
    const bool x11 = !m_display.isEmpty() && !westonNative();
    if (x11)
        env << QStringLiteral("DISPLAY=") + m_display;
    env << QStringLiteral("HOME=") + m_dir.filePath(QStringLiteral("home"))
        << QStringLiteral("XDG_RUNTIME_DIR=") + m_dir.filePath(QStringLiteral("runtime"))
        << (x11 ? QStringLiteral("QT_QPA_PLATFORM=xcb") : QStringLiteral("QT_QPA_PLATFORM=wayland"))
        << m_sessionEnvironment;
    return env;
}

QString XSession::startBus(const QString &socketName) {
    const QString bus = m_dir.filePath(QStringLiteral("runtime/") + socketName);
    startDesktopProgram(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("dbus-daemon"), QStringLiteral("--session"),
                         QStringLiteral("--nofork"), QStringLiteral("--address=unix:path=") + bus});
    if (!waitFor([&] { return QFileInfo::exists(bus); }, m_options.startTimeout))
        fail(QStringLiteral("dbus-daemon made no socket %1\n%2").arg(bus, diagnostics()));
    return QStringLiteral("unix:path=") + bus;
}

Process *XSession::desktopProcess(const QString &name) const {
    // The last one started: a program started again replaces the one that ended.
    for (auto it = m_desktop.rbegin(); it != m_desktop.rend(); ++it)
        if ((*it)->name() == name)
            return it->get();
    return nullptr;
}

QString XSession::newFile(const QString &stem) {
    return m_dir.filePath(QStringLiteral("%1-%2").arg(++m_fileCounter).arg(stem));
}

Process &XSession::spawn(std::vector<std::unique_ptr<Process>> &into, const QString &name,
                         const QStringList &argv, const QStringList &extraEnvironment,
                         int inheritFd, const QString &stdinFile) {
    Process::Options o;
    o.name = name;
    o.argv = argv;
    o.environment = environment() + extraEnvironment;
    o.workDir = m_dir.filePath(QStringLiteral("home"));
    o.stdinFile = stdinFile;
    o.stdoutFile = newFile(name + QStringLiteral(".log"));
    o.stderrFile = o.stdoutFile;
    o.inheritFd = inheritFd;
    into.push_back(std::make_unique<Process>(o));
    return *into.back();
}

void XSession::startServer() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        fail(QStringLiteral("pipe: %1").arg(QString::fromUtf8(strerror(errno))));
    const QString screen =
        QStringLiteral("%1x%2x24").arg(m_options.screen.width()).arg(m_options.screen.height());
    // -displayfd: the server picks a free display and writes its number once it accepts clients.
    const QStringList argv = {
        QStringLiteral("Xvfb"),      QStringLiteral("-displayfd"), QString::number(fds[1]),
        QStringLiteral("-screen"),   QStringLiteral("0"),          screen,
        QStringLiteral("-nolisten"), QStringLiteral("tcp"),        QStringLiteral("-noreset")};
    Process *server = nullptr;
    try {
        server = &spawn(m_desktop, QStringLiteral("Xvfb"), argv, {}, fds[1]);
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    close(fds[1]);

    QByteArray number;
    const auto deadline = std::chrono::steady_clock::now() + m_options.startTimeout;
    while (!number.contains('\n')) {
        const auto left =
            std::chrono::duration_cast<Duration>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        char buf[32];
        const ssize_t got = read(fds[0], buf, sizeof buf);
        if (got <= 0)
            break; // the server ended without naming a display
        number.append(buf, got);
    }
    close(fds[0]);
    bool ok = false;
    const int display = number.trimmed().toInt(&ok);
    if (!number.contains('\n') || !ok)
        fail(QStringLiteral("Xvfb did not report a display (%1)\n%2")
                 .arg(server->exitStatus() ? server->exitStatus()->toString()
                                           : QStringLiteral("still running"),
                      diagnostics()));
    m_display = QStringLiteral(":%1").arg(display);
    openDisplay();
}

void XSession::openDisplay() {
    Display *dpy = XOpenDisplay(m_display.toLocal8Bit().constData());
    if (!dpy)
        fail(QStringLiteral("cannot open display %1\n%2").arg(m_display, diagnostics()));
    m_root = DefaultRootWindow(dpy);
    XCloseDisplay(dpy);
}

void XSession::startSway() {
    // sway refuses to run as root: it runs as nobody, in a folder of this session that
    // nobody owns, and its XWayland lets root's clients in (xhost, from sway's config).
    const passwd *user = getpwnam("nobody");
    if (!user)
        fail(QStringLiteral("no user nobody to run sway as"));
    const QDir dir(m_dir.path());
    const QString home = dir.filePath(QStringLiteral("sway/home"));
    const QString runtime = dir.filePath(QStringLiteral("sway/runtime"));
    const QString config = dir.filePath(QStringLiteral("sway/config"));
    const QString displayFile = runtime + QStringLiteral("/display");
    if (!dir.mkpath(QStringLiteral("sway/home")) || !dir.mkpath(QStringLiteral("sway/runtime")) ||
        chmod(QFile::encodeName(m_dir.path()).constData(), 0711) != 0 ||
        chmod(QFile::encodeName(runtime).constData(), 0700) != 0 ||
        chown(QFile::encodeName(home).constData(), user->pw_uid, user->pw_gid) != 0 ||
        chown(QFile::encodeName(runtime).constData(), user->pw_uid, user->pw_gid) != 0)
        fail(QStringLiteral("cannot prepare sway's folders in %1").arg(m_dir.path()));
    // Without XWayland the file names the Wayland display instead, to say sway is ready.
    const QString ready = m_options.waylandOnly
                              ? QStringLiteral("xwayland disable\n"
                                               "exec sh -c 'echo \"$WAYLAND_DISPLAY\" > %1'\n")
                              : QStringLiteral("xwayland enable\n"
                                               "exec sh -c 'xhost +si:localuser:root && echo "
                                               "\"$DISPLAY\" > %1'\n");
    writeFile(config, (QStringLiteral("output HEADLESS-1 resolution %1x%2\n")
                           .arg(m_options.screen.width())
                           .arg(m_options.screen.height()) +
                       ready.arg(displayFile))
                          .toUtf8());
    const QStringList argv{QStringLiteral("setpriv"),
                           QStringLiteral("--reuid=%1").arg(user->pw_uid),
                           QStringLiteral("--regid=%1").arg(user->pw_gid),
                           QStringLiteral("--clear-groups"),
                           QStringLiteral("--"),
                           QStringLiteral("env"),
                           QStringLiteral("HOME=") + home,
                           QStringLiteral("XDG_RUNTIME_DIR=") + runtime,
                           QStringLiteral("WLR_BACKENDS=headless"),
                           QStringLiteral("WLR_RENDERER=pixman"),
                           QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1"),
                           QStringLiteral("sway"),
                           QStringLiteral("-c"),
                           config};
    // XWayland, as nobody, writes its keymap to /tmp/server-N.xkm and ends when a file of
    // that name is another user's (a server of the machine's, or one killed, left it): with
    // a /tmp of its own no file of another display's server is in its way.
    Process &sway = startDesktopProgram(QStringLiteral("sway"),
                                        m_options.waylandOnly ? argv : withPrivateTmp(argv));
    QByteArray display;
    const bool started = waitFor(
        [&] {
            display = readFile(displayFile);
            return display.endsWith('\n') || !sway.isRunning();
        },
        m_options.startTimeout);
    if (!started || !sway.isRunning())
        fail(QStringLiteral("sway did not start%1\n%2")
                 .arg(m_options.waylandOnly ? QString() : QStringLiteral(" XWayland"),
                      diagnostics()));
    if (!m_options.waylandOnly)
        m_display = QString::fromLocal8Bit(display.trimmed());
    const QString socket =
        QDir(runtime).entryList({QStringLiteral("sway-ipc.*")}, QDir::System).value(0);
    m_sessionEnvironment << QStringLiteral("WAYLAND_DISPLAY=") + runtime +
                                QStringLiteral("/wayland-1")
                         << QStringLiteral("SWAYSOCK=") + runtime + QLatin1Char('/') + socket;
    if (!m_options.waylandOnly)
        openDisplay();
}

void XSession::startWeston() {
    const QString socket = QStringLiteral("wayland-weston");
    const QString path = m_dir.filePath(QStringLiteral("runtime/") + socket);
    QStringList argv = {QStringLiteral("weston"), QStringLiteral("--backend=x11-backend.so"),
                        // kiosk fills the screen with an X window: not there.
                        m_options.waylandOnly ? QStringLiteral("--shell=kiosk-shell.so")
                                              : QStringLiteral("--shell=desktop-shell.so"),
                        QStringLiteral("--use-pixman"), QStringLiteral("--no-config"),
                        QStringLiteral("--idle-time=0"), QStringLiteral("--socket=") + socket,
                        QStringLiteral("--width=%1").arg(m_options.screen.width()),
                        QStringLiteral("--height=%1").arg(m_options.screen.height())};
    if (!m_options.waylandOnly)
        argv << QStringLiteral("--xwayland");
    Process &weston = startDesktopProgram(QStringLiteral("weston"), argv,
                                          {QStringLiteral("DISPLAY=") + m_display});
    // The socket comes before weston takes clients; its output window comes last.
    const bool started = waitFor(
        [&] {
            return !weston.isRunning() ||
                   (QFileInfo::exists(path) &&
                    !searchWindows({QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                                    QStringLiteral("^weston")})
                         .empty());
        },
        m_options.startTimeout);
    if (!started || !weston.isRunning())
        fail(QStringLiteral("weston did not start\n%1").arg(diagnostics()));
    m_sessionEnvironment << QStringLiteral("WAYLAND_DISPLAY=") + socket;
    if (m_options.waylandOnly)
        return;
    // weston names the display its XWayland listens on, and starts it at the first client.
    static const QRegularExpression listening(
        QStringLiteral("xserver listening on display (:\\d+)"));
    QRegularExpressionMatch match;
    const auto named = [&] {
        match = listening.match(QString::fromUtf8(weston.output()));
        return match.hasMatch();
    };
    if (!waitFor(named, m_options.startTimeout))
        fail(QStringLiteral("weston named no XWayland display\n%1").arg(diagnostics()));
    m_display = match.captured(1);
    openDisplay();
}

bool XSession::westonNative() const {
    return m_options.weston && m_options.waylandOnly;
}

void XSession::startTrayer() {
    startTray(QStringLiteral("trayer"),
              {QStringLiteral("trayer"), QStringLiteral("--edge"), QStringLiteral("top"),
               QStringLiteral("--align"), QStringLiteral("right"), QStringLiteral("--widthtype"),
               QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("100"),
               QStringLiteral("--height"), QStringLiteral("24")});
}

Process &XSession::startDesktopProgram(const QString &name, const QStringList &argv,
                                       const QStringList &extraEnvironment) {
    return spawn(m_desktop, name, argv, extraEnvironment, -1);
}

void XSession::startWindowManager(const QString &name, const QStringList &argv) {
    Process &wm = startDesktopProgram(name, argv);
    // An EWMH window manager names its check window on the root and on that window itself.
    const bool ready = waitFor(
        [&] {
            if (!wm.isRunning())
                return false;
            const auto check = windowProperty(root(), QStringLiteral("_NET_SUPPORTING_WM_CHECK"));
            return check &&
                   windowProperty(*check, QStringLiteral("_NET_SUPPORTING_WM_CHECK")) == check;
        },
        m_options.startTimeout);
    if (!ready || !managesWindows(wm))
        fail(QStringLiteral("%1 did not take over the display\n%2").arg(name, diagnostics()));
}

bool XSession::managesWindows(Process &wm) {
    // openbox names its check window before its event loop runs, and a map request
    // made in between can be lost; so map a window of our own, again if need be,
    // until the window manager marks it managed (ICCCM WM_STATE).
    Display *dpy = XOpenDisplay(m_display.toLocal8Bit().constData());
    if (!dpy)
        fail(QStringLiteral("cannot open display %1").arg(m_display));
    const Window probe = XCreateSimpleWindow(dpy, m_root, 0, 0, 8, 8, 0, 0, 0);
    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    const auto managed = [&] {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        XGetWindowProperty(dpy, probe, wmState, 0, 2, False, AnyPropertyType, &type, &format,
                           &items, &after, &data);
        if (data)
            XFree(data);
        return type != None;
    };
    bool done = false;
    waitFor(
        [&] {
            if (!wm.isRunning())
                return true;
            XMapWindow(dpy, probe);
            XSync(dpy, False);
            done = waitFor(managed, 250ms, 5ms);
            return done;
        },
        m_options.startTimeout, 0ms);
    XDestroyWindow(dpy, probe);
    XCloseDisplay(dpy);
    return done;
}

void XSession::startTray(const QString &name, const QStringList &argv) {
    Process &tray = startDesktopProgram(name, argv);
    const bool ready = waitFor(
        [&] { return tray.isRunning() && selectionOwner(QStringLiteral("_NET_SYSTEM_TRAY_S0")); },
        m_options.startTimeout);
    if (!ready)
        fail(QStringLiteral("%1 did not take the tray selection\n%2").arg(name, diagnostics()));
}

Process &XSession::start(const QString &name, const QStringList &argv,
                         const QStringList &extraEnvironment) {
    return spawn(m_programs, name, argv, extraEnvironment, -1);
}

namespace {

// The output of a command that exited with 0; a failure with its status and stderr otherwise.
QByteArray outputOfSuccess(const QStringList &argv, const CommandResult &r) {
    if (!r.status.success())
        fail(QStringLiteral("%1 failed with %2: %3")
                 .arg(quoted(argv), r.status.toString(), QString::fromUtf8(r.err)));
    return r.out;
}

} // namespace

CommandResult XSession::run(const QStringList &argv, Duration timeout, const QByteArray &input) {
    return runWith(argv, timeout, input, {});
}

CommandResult XSession::runOnDisplay(const QStringList &argv, Duration timeout) {
    // Under weston the session's programs get no DISPLAY; the tools that look at Xvfb do.
    return runWith(argv, timeout, {},
                   westonNative() ? QStringList{QStringLiteral("DISPLAY=") + m_display}
                                  : QStringList{});
}

QByteArray XSession::runOnDisplayChecked(const QStringList &argv, Duration timeout) {
    return outputOfSuccess(argv, runOnDisplay(argv, timeout));
}

CommandResult XSession::runWith(const QStringList &argv, Duration timeout, const QByteArray &input,
                                const QStringList &extraEnvironment) {
    const QString stem = QFileInfo(argv.value(0)).fileName();
    QString inFile;
    if (!input.isEmpty()) {
        inFile = newFile(stem + QStringLiteral(".in"));
        writeFile(inFile, input);
    }
    Process::Options o;
    o.name = stem;
    o.argv = argv;
    o.environment = environment() + extraEnvironment;
    o.workDir = m_dir.filePath(QStringLiteral("home"));
    o.stdinFile = inFile;
    o.stdoutFile = newFile(stem + QStringLiteral(".out"));
    o.stderrFile = newFile(stem + QStringLiteral(".err"));
    CommandResult result;
    {
        Process process(o);
        const auto status = process.waitForExit(timeout);
        if (!status)
            fail(QStringLiteral("%1 did not finish within %2 ms")
                     .arg(quoted(argv))
                     .arg(timeout.count()));
        result.status = *status;
        result.out = process.output();
        result.err = process.errorOutput();
    }
    for (const QString &f : {inFile, o.stdoutFile, o.stderrFile})
        if (!f.isEmpty())
            QFile::remove(f);
    return result;
}

QByteArray XSession::runChecked(const QStringList &argv, Duration timeout,
                                const QByteArray &input) {
    return outputOfSuccess(argv, run(argv, timeout, input));
}

WindowId XSession::root() const {
    return m_root;
}

WindowId XSession::selectionOwner(const QString &selection) {
    Display *dpy = XOpenDisplay(m_display.toLocal8Bit().constData());
    if (!dpy)
        fail(QStringLiteral("cannot open display %1").arg(m_display));
    const Atom atom = XInternAtom(dpy, selection.toLatin1().constData(), True);
    const WindowId owner = atom == None ? 0 : XGetSelectionOwner(dpy, atom);
    XCloseDisplay(dpy);
    return owner;
}

std::vector<WindowId> XSession::searchWindows(const QStringList &xdotoolSearchArgs) {
    // xdotool exits with 1 when nothing matches.
    const CommandResult r = runOnDisplay(
        QStringList{QStringLiteral("xdotool"), QStringLiteral("search")} + xdotoolSearchArgs);
    std::vector<WindowId> windows;
    for (const QString &line :
         QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (const auto id = parseWindowId(line))
            windows.push_back(*id);
    return windows;
}

std::optional<WindowInfo> XSession::windowInfo(WindowId window) {
    const CommandResult r =
        runOnDisplay({QStringLiteral("xwininfo"), QStringLiteral("-id"), hexId(window)});
    if (!r.status.success())
        return std::nullopt;
    const QString text = QString::fromUtf8(r.out);
    const auto field = [&](const QString &label) {
        const QRegularExpression re(
            QStringLiteral("^\\s*%1:\\s*(.*)$").arg(QRegularExpression::escape(label)),
            QRegularExpression::MultilineOption);
        const auto m = re.match(text);
        if (!m.hasMatch())
            fail(QStringLiteral("xwininfo printed no \"%1\":\n%2").arg(label, text));
        return m.captured(1).trimmed();
    };
    WindowInfo info;
    info.geometry =
        QRect(field(QStringLiteral("Absolute upper-left X")).toInt(),
              field(QStringLiteral("Absolute upper-left Y")).toInt(),
              field(QStringLiteral("Width")).toInt(), field(QStringLiteral("Height")).toInt());
    info.borderWidth = field(QStringLiteral("Border width")).toInt();
    // xwininfo gives the corner outside the border.
    info.geometry.translate(info.borderWidth, info.borderWidth);
    info.viewable = field(QStringLiteral("Map State")) == QLatin1String("IsViewable");
    info.overrideRedirect =
        field(QStringLiteral("Override Redirect State")) == QLatin1String("yes");
    return info;
}

WindowId XSession::parentOf(WindowId window) {
    const QString text = QString::fromUtf8(
        runOnDisplayChecked({QStringLiteral("xwininfo"), QStringLiteral("-children"),
                             QStringLiteral("-id"), hexId(window)}));
    const auto m =
        QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-fA-F]+)")).match(text);
    const auto id = m.hasMatch() ? parseWindowId(m.captured(1)) : std::nullopt;
    if (!id)
        fail(QStringLiteral("xwininfo named no parent of %1:\n%2").arg(hexId(window), text));
    return *id;
}

std::optional<std::vector<WindowId>> XSession::tryChildrenOf(WindowId window) {
    const CommandResult r = runOnDisplay({QStringLiteral("xwininfo"), QStringLiteral("-children"),
                                          QStringLiteral("-id"), hexId(window)});
    if (!r.status.success())
        return std::nullopt;
    const QString text = QString::fromUtf8(r.out);
    // The list follows a line "N child:" or "N children:"; each entry starts with the id.
    const qsizetype list = text.indexOf(QRegularExpression(QStringLiteral("\\d+ child(ren)?:")));
    std::vector<WindowId> children;
    if (list < 0)
        return children;
    const QRegularExpression entry(QStringLiteral("^\\s+(0x[0-9a-fA-F]+)"),
                                   QRegularExpression::MultilineOption);
    for (auto it = entry.globalMatch(text, list); it.hasNext();)
        if (const auto id = parseWindowId(it.next().captured(1)))
            children.push_back(*id);
    return children;
}

std::vector<WindowId> XSession::childrenOf(WindowId window) {
    const auto children = tryChildrenOf(window);
    if (!children)
        fail(QStringLiteral("xwininfo cannot list the children of %1").arg(hexId(window)));
    return *children;
}

std::vector<WindowId> XSession::trayClients() {
    std::vector<WindowId> clients;
    for (WindowId tray : searchWindows({QStringLiteral("--class"),
                                        QLatin1Char('^') + m_options.trayClass + QLatin1Char('$')}))
        for (WindowId socket : tryChildrenOf(tray).value_or(std::vector<WindowId>{}))
            for (WindowId client : tryChildrenOf(socket).value_or(std::vector<WindowId>{}))
                clients.push_back(client);
    return clients;
}

WindowId XSession::topLevelAncestor(WindowId window) {
    const WindowId top = root();
    if (window == top)
        return window;
    for (WindowId parent = parentOf(window); parent != top; parent = parentOf(window))
        window = parent;
    return window;
}

WindowId XSession::focusedWindow() {
    const CommandResult r =
        runOnDisplay({QStringLiteral("xdotool"), QStringLiteral("getwindowfocus")});
    return parseWindowId(QString::fromUtf8(r.out)).value_or(0);
}

std::optional<QString> XSession::property(WindowId window, const QString &name) {
    QStringList argv{QStringLiteral("xprop")};
    if (window == root())
        argv << QStringLiteral("-root");
    else
        argv << QStringLiteral("-id") << hexId(window);
    argv << QStringLiteral("-notype") << name;
    const CommandResult r = runOnDisplay(argv);
    if (!r.status.success())
        return std::nullopt;
    QString text = QString::fromUtf8(r.out);
    if (!text.startsWith(name))
        return std::nullopt;
    text = text.mid(name.size());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // "NAME = value", "NAME: window id # 0x...", "NAME:  not found.", "NAME:  no such atom ..."
    if (text.startsWith(QLatin1String(" = ")))
        return text.mid(3);
    if (!text.startsWith(QLatin1Char(':')))
        return std::nullopt;
    text = text.mid(1).trimmed();
    if (text == QLatin1String("not found.") || text.startsWith(QLatin1String("no such atom")))
        return std::nullopt;
    return text;
}

std::optional<QString> XSession::textProperty(WindowId window, const QString &name) {
    const auto value = property(window, name);
    if (!value || value->size() < 2 || !value->startsWith(QLatin1Char('"')) ||
        !value->endsWith(QLatin1Char('"')))
        return std::nullopt;
    // xprop escapes quotes and backslashes with a backslash, other bytes as \ooo.
    const QByteArray quoted = value->mid(1, value->size() - 2).toUtf8();
    QByteArray bytes;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != '\\' || i + 1 == quoted.size()) {
            bytes += quoted[i];
            continue;
        }
        const QByteArray octal = quoted.mid(i + 1, 3);
        bool ok = false;
        const int code = octal.size() == 3 ? octal.toInt(&ok, 8) : 0;
        if (ok) {
            bytes += static_cast<char>(code);
            i += 3;
        } else {
            bytes += quoted[++i];
        }
    }
    return QString::fromUtf8(bytes);
}

std::optional<QStringList> XSession::atomsProperty(WindowId window, const QString &name) {
    const auto value = property(window, name);
    if (!value)
        return std::nullopt;
    QStringList atoms;
    for (const QString &atom : value->split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!atom.trimmed().isEmpty())
            atoms << atom.trimmed();
    return atoms;
}

std::optional<std::vector<long>> XSession::cardinalsProperty(WindowId window, const QString &name) {
    const auto value = property(window, name);
    if (!value)
        return std::nullopt;
    std::vector<long> numbers;
    for (const QString &item : value->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const long n = item.trimmed().toLong(&ok);
        if (!ok)
            fail(QStringLiteral("%1 of %2 is not a list of numbers: %3")
                     .arg(name, hexId(window), *value));
        numbers.push_back(n);
    }
    return numbers;
}

std::optional<WindowId> XSession::windowProperty(WindowId window, const QString &name) {
    const auto value = property(window, name);
    if (!value)
        return std::nullopt;
    const auto m =
        QRegularExpression(QStringLiteral("^window id # (0x[0-9a-fA-F]+)")).match(*value);
    return m.hasMatch() ? parseWindowId(m.captured(1)) : std::nullopt;
}

void XSession::mouseMove(WindowId window, QPoint at) {
    runOnDisplayChecked({QStringLiteral("xdotool"), QStringLiteral("mousemove"),
                         QStringLiteral("--window"), QString::number(window),
                         QString::number(at.x()), QString::number(at.y())});
}

void XSession::click(WindowId window, QPoint at, int button) {
    // The press goes through XTEST where the pointer is, as a user's would.
    runOnDisplayChecked({QStringLiteral("xdotool"), QStringLiteral("mousemove"),
                         QStringLiteral("--window"), QString::number(window),
                         QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                         QString::number(button)});
}

void XSession::drag(WindowId window, QPoint from, QPoint to, int button, Duration hold) {
    const auto info = windowInfo(window);
    if (!info)
        fail(QStringLiteral("no window %1 to drag on").arg(hexId(window)));
    // Root coordinates, taken once: a window moved by the drag must not move the path.
    const QPoint start = info->geometry.topLeft() + from;
    const QPoint end = info->geometry.topLeft() + to;
    const auto seconds = [](Duration d) { return QString::number(d.count() / 1000.0, 'f', 3); };
    QStringList argv{QStringLiteral("xdotool"),   QStringLiteral("mousemove"),
                     QString::number(start.x()),  QString::number(start.y()),
                     QStringLiteral("mousedown"), QString::number(button),
                     QStringLiteral("sleep"),     seconds(hold)};
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = start + (end - start) * i / steps;
        argv << QStringLiteral("sleep") << QStringLiteral("0.02") << QStringLiteral("mousemove")
             << QString::number(p.x()) << QString::number(p.y());
    }
    argv << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mouseup")
         << QString::number(button);
    runOnDisplayChecked(argv);
}

void XSession::movePointer(QPoint at) {
    runOnDisplayChecked({QStringLiteral("xdotool"), QStringLiteral("mousemove"),
                         QString::number(at.x()), QString::number(at.y())});
}

void XSession::pressButton(int button) {
    runOnDisplayChecked(
        {QStringLiteral("xdotool"), QStringLiteral("mousedown"), QString::number(button)});
}

void XSession::releaseButton(int button) {
    runOnDisplayChecked(
        {QStringLiteral("xdotool"), QStringLiteral("mouseup"), QString::number(button)});
}

void XSession::moveWindow(WindowId window, QPoint to) {
    runOnDisplayChecked({QStringLiteral("xdotool"), QStringLiteral("windowmove"),
                         QString::number(window), QString::number(to.x()),
                         QString::number(to.y())});
}

bool XSession::activate(WindowId window, Duration timeout) {
    // _NET_ACTIVE_WINDOW is a request the window manager may take its time over.
    return waitFor(
        [&] {
            if (focusedWindow() == window)
                return true;
            runOnDisplay({QStringLiteral("xdotool"), QStringLiteral("windowactivate"),
                          QString::number(window)});
            return waitFor([&] { return focusedWindow() == window; }, 500ms);
        },
        timeout, 0ms);
}

void XSession::pressKeys(const QStringList &keysyms) {
    if (keysyms.isEmpty())
        return;
    runOnDisplayChecked(QStringList{QStringLiteral("xdotool"), QStringLiteral("key"),
                                    QStringLiteral("--delay"), QStringLiteral("20")} +
                        keysyms);
}

std::optional<QString> XSession::clipboard() {
    const CommandResult r =
        runOnDisplay({QStringLiteral("xclip"), QStringLiteral("-o"), QStringLiteral("-selection"),
                      QStringLiteral("clipboard")},
                     5s);
    if (!r.status.success())
        return std::nullopt;
    return QString::fromUtf8(r.out);
}

void XSession::setClipboard(const QString &text) {
    const QString inFile = newFile(QStringLiteral("clipboard.in"));
    writeFile(inFile, text.toUtf8());
    // xclip forks a server for the selection and its first process ends; the
    // server stays in the group, which the session ends with its programs.
    Process &xclip = spawn(m_programs, QStringLiteral("xclip"),
                           {QStringLiteral("xclip"), QStringLiteral("-i"),
                            QStringLiteral("-selection"), QStringLiteral("clipboard")},
                           {}, -1, inFile);
    const auto status = xclip.waitForExit(5s);
    if (!status || !status->success())
        fail(QStringLiteral("xclip -i did not set the clipboard\n%1").arg(diagnostics()));
    if (!waitFor([&] { return clipboard() == text; }, 5s))
        fail(QStringLiteral("the clipboard does not read back \"%1\"").arg(text));
}

QImage XSession::screenshot(WindowId window) {
    const QString target = window == 0 || window == root() ? QStringLiteral("root") : hexId(window);
    const QByteArray png =
        runOnDisplayChecked({QStringLiteral("import"), QStringLiteral("-silent"),
                             QStringLiteral("-window"), target, QStringLiteral("png:-")},
                            20s);
    QImage image;
    if (!image.loadFromData(png, "PNG"))
        fail(QStringLiteral("import gave no PNG image of %1").arg(target));
    return image.convertToFormat(QImage::Format_RGB32);
}

QString XSession::diagnostics() const {
    QString text = QStringLiteral("display %1, files in %2\n").arg(m_display, m_dir.path());
    for (const auto *group : {&m_desktop, &m_programs})
        for (const auto &p : *group) {
            const auto status = p->exitStatus();
            text += QStringLiteral("--- %1 (pid %2, %3)\n")
                        .arg(p->name())
                        .arg(p->pid())
                        .arg(status ? status->toString() : QStringLiteral("running"));
            text += tail(p->output());
        }
    return text;
}

} // namespace zib::e2e
