#pragma once

// A private X display for end-to-end tests: Xvfb, optionally openbox and
// trayer, the programs a test starts on it, and the command-line X tools
// (xdotool, xprop, xwininfo, xclip, import) that drive and read it.

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace zib::e2e {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// Evaluates cond until it holds or timeout has passed; true if it held.
template <typename Cond>
bool waitFor(Cond &&cond, Duration timeout = 10s, Duration interval = 25ms) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (cond())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(interval);
    }
}

struct ExitStatus {
    bool exited = false; // false: ended by a signal
    int code = -1;
    int signal = 0;

    bool success() const { return exited && code == 0; }
    QString toString() const;
};

// A child process in a process group of its own, so that stop() also reaches
// whatever it forked. It dies with the test process (PR_SET_PDEATHSIG).
class Process {
public:
    struct Options {
        QString name;
        QStringList argv;
        QStringList environment; // complete, "NAME=value"
        QString workDir;
        QString stdinFile;  // empty: /dev/null
        QString stdoutFile; // empty: /dev/null
        QString stderrFile; // empty: /dev/null
        int inheritFd = -1; // kept open across exec, for Xvfb -displayfd
    };

    explicit Process(const Options &options); // throws if the program cannot be run
    ~Process();
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    const QString &name() const { return m_options.name; }
    pid_t pid() const { return m_pid; }

    // Reaps the process if it has ended; never blocks.
    std::optional<ExitStatus> exitStatus();
    std::optional<ExitStatus> waitForExit(Duration timeout);
    bool isRunning() { return !exitStatus().has_value(); }

    // SIGTERM to the group, SIGKILL to all of it after the grace period.
    void stop(Duration grace = 2s);

    QByteArray output() const;
    QByteArray errorOutput() const;

private:
    Options m_options;
    pid_t m_pid = -1;
    bool m_groupKilled = false;
    std::optional<ExitStatus> m_status;
};

struct CommandResult {
    ExitStatus status;
    QByteArray out;
    QByteArray err;
};

using WindowId = unsigned long;

struct WindowInfo {
    QRect geometry; // the inside on the root window, what a screenshot of it holds
    int borderWidth = 0;
    QRect outer() const {
        return geometry.adjusted(-borderWidth, -borderWidth, borderWidth, borderWidth);
    }
    bool viewable = false; // mapped, and so are all its ancestors
    bool overrideRedirect = false;
};

// A desktop's own Wayland compositor, run headless in place of Xvfb. Each picks its X display
// itself from :0 up, so it runs with a /tmp of its own (a mount namespace: its lock files and
// socket files stay private, while the abstract socket its clients reach is the machine's).
enum class DesktopCompositor { Off, Mutter, GnomeShell, Kwin };

struct SessionOptions {
    bool windowManager = true; // openbox
    bool tray = true;          // trayer, owning _NET_SYSTEM_TRAY_S0
    // A private dbus-daemon, named by DBUS_SESSION_BUS_ADDRESS to every program.
    bool sessionBus = false;
    // The display is XWayland under a headless sway run as an unprivileged user, in place
    // of Xvfb; WAYLAND_DISPLAY and SWAYSOCK name the compositor to every program.
    bool sway = false;
    // With sway: no XWayland, so no X display at all; programs get no DISPLAY and Qt's
    // Wayland platform (QT_QPA_PLATFORM=wayland). Only run() and start() work then.
    bool waylandOnly = false;
    // weston, a compositor with no clipboard control, shown on Xvfb through its X11 backend;
    // WAYLAND_DISPLAY names it to every program. With waylandOnly, weston runs its kiosk shell
    // (a window is centred on black), programs get Qt's Wayland platform and no DISPLAY, and
    // the test's pointer, keys and screenshots reach weston's output through Xvfb, as a
    // person's would reach a nested compositor. Without it, weston runs its desktop shell and
    // the display is weston's XWayland.
    bool weston = false;
    // mutter, gnome-shell or kwin_wayland with its XWayland as the display, and a private
    // session bus; WAYLAND_DISPLAY names the compositor to every program. With waylandOnly
    // (mutter and gnome-shell) there is no XWayland: programs get Qt's Wayland platform.
    // mutter and gnome-shell get a keyboard from their remote-desktop service, which
    // pressEvdevKeys() types on.
    DesktopCompositor desktopCompositor = DesktopCompositor::Off;
    // WM_CLASS of the windows that dock tray icons.
    QString trayClass = QStringLiteral("trayer");
    QSize screen{1024, 768};
    Duration startTimeout = 15s;
};

class XSession {
public:
    explicit XSession(const SessionOptions &options = {});
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    QString display() const { return m_display; }
    const SessionOptions &options() const { return m_options; }
    // Holds the logs, HOME and XDG_RUNTIME_DIR; removed with the session.
    QString directory() const { return m_dir.path(); }
    // "Xvfb", "openbox" or "trayer"; nullptr if the session did not start it.
    Process *desktopProcess(const QString &name) const;

    // Starts an EWMH window manager and waits until it manages windows.
    void startWindowManager(const QString &name, const QStringList &argv);
    // Starts an XEmbed tray and waits until it owns _NET_SYSTEM_TRAY_S0.
    void startTray(const QString &name, const QStringList &argv);
    // The session's own tray: trayer, 100 x 24 at the top right.
    void startTrayer();
    // Starts a program that belongs to the desktop, stopped after the tests' programs.
    Process &startDesktopProgram(const QString &name, const QStringList &argv,
                                 const QStringList &extraEnvironment = {});
    // DISPLAY of this session, HOME and XDG_RUNTIME_DIR fresh and empty.
    QStringList environment() const;

    // Starts a long-running program; its output goes to logs shown by diagnostics().
    Process &start(const QString &name, const QStringList &argv,
                   const QStringList &extraEnvironment = {});
    // Runs a command to its end; throws if it outlasts the timeout.
    CommandResult run(const QStringList &argv, Duration timeout = 10s,
                      const QByteArray &input = {});
    // As run(), but throws unless the command exits with 0.
    QByteArray runChecked(const QStringList &argv, Duration timeout = 10s,
                          const QByteArray &input = {});

    WindowId root() const;
    // Windows matching `xdotool search ARGS...`, e.g. {"--onlyvisible", "--pid", "42"}.
    std::vector<WindowId> searchWindows(const QStringList &xdotoolSearchArgs);
    std::optional<WindowInfo> windowInfo(WindowId window);
    WindowId parentOf(WindowId window);
    // Direct children, bottom of the stacking order first.
    std::vector<WindowId> childrenOf(WindowId window);
    // The direct child of the root that holds window: its frame under a window manager.
    WindowId topLevelAncestor(WindowId window);
    // Clients docked in the tray: the tray's class (trayer, tint2) embeds each in a socket
    // window of its own panel. Windows that vanish while it looks are left out.
    std::vector<WindowId> trayClients();
    WindowId focusedWindow();
    WindowId selectionOwner(const QString &selection);

    // The value xprop prints for a property, without the name; nullopt when unset.
    std::optional<QString> property(WindowId window, const QString &name);
    // A text property such as WM_NAME or _NET_WM_NAME, without xprop's quoting.
    std::optional<QString> textProperty(WindowId window, const QString &name);
    std::optional<QStringList> atomsProperty(WindowId window, const QString &name);
    std::optional<std::vector<long>> cardinalsProperty(WindowId window, const QString &name);
    // The window named by a property of type WINDOW, such as _NET_SUPPORTING_WM_CHECK.
    std::optional<WindowId> windowProperty(WindowId window, const QString &name);

    // Positions are relative to the window's top-left corner.
    void mouseMove(WindowId window, QPoint at);
    void click(WindowId window, QPoint at, int button = 1);
    // Presses at from, holds still for hold, then moves to to in steps and releases.
    // A window manager's move starts from where the pointer is when its request
    // arrives, so the hold stands for the moment a hand takes before it moves.
    void drag(WindowId window, QPoint from, QPoint to, int button = 1, Duration hold = 200ms);
    // The pointer in root coordinates, and one button at a time.
    void movePointer(QPoint at);
    void pressButton(int button);
    void releaseButton(int button);
    // Asks the window manager to move a top-level window's top-left corner to `to`.
    void moveWindow(WindowId window, QPoint to);
    // Asks the window manager to focus the window; true once it has the focus.
    bool activate(WindowId window, Duration timeout = 5s);
    // Keys by X keysym names, pressed in order, to the window that has the focus.
    void pressKeys(const QStringList &keysyms);

    // Taps keys by their Linux input codes (KEY_DOWN is 108) on the keyboard of mutter's
    // remote-desktop session; throws where the session has none.
    void pressEvdevKeys(const std::vector<int> &codes);

    // CLIPBOARD as text; nullopt when no one owns it or it offers no text.
    std::optional<QString> clipboard();
    // Owns CLIPBOARD with text through a background xclip, until someone takes it.
    void setClipboard(const QString &text);

    // The window's contents as the screen shows them; the root by default.
    QImage screenshot(WindowId window = 0);

    // The end of every log of this session, for a failure message.
    QString diagnostics() const;

private:
    std::optional<std::vector<WindowId>> tryChildrenOf(WindowId window);
    CommandResult runWith(const QStringList &argv, Duration timeout, const QByteArray &input,
                          const QStringList &extraEnvironment);
    // run() for the tools that look at the X display and drive it: xdotool, xprop, import.
    CommandResult runOnDisplay(const QStringList &argv, Duration timeout = 10s);
    QByteArray runOnDisplayChecked(const QStringList &argv, Duration timeout = 10s);
    Process &spawn(std::vector<std::unique_ptr<Process>> &into, const QString &name,
                   const QStringList &argv, const QStringList &extraEnvironment, int inheritFd,
                   const QString &stdinFile = {});
    QString newFile(const QString &stem);
    // A dbus-daemon of the session's kind on runtime/socketName; returns its address.
    QString startBus(const QString &socketName);
    void startServer();
    void startSway();
    void startWeston();
    // desktopcompositors.cpp
    void startDesktopCompositor();
    void startMutter();
    void startKwin();
    void startRemoteKeyboard();
    QStringList withPrivateTmp(const QStringList &argv) const;
    bool westonNative() const;
    void openDisplay();
    bool managesWindows(Process &wm);
    void stopAll();

    SessionOptions m_options;
    QTemporaryDir m_dir;
    QString m_display;
    WindowId m_root = 0;
    int m_fileCounter = 0;
    QStringList m_sessionEnvironment; // the bus and the compositor, for every program
    std::vector<std::unique_ptr<Process>> m_desktop;  // Xvfb, openbox, trayer
    std::vector<std::unique_ptr<Process>> m_programs; // started by tests, and helpers
    Process *m_remoteKeyboard = nullptr;
    int m_remoteKeyboardInput = -1; // the write end of its command pipe
    int m_keysTyped = 0;
};

QString hexId(WindowId window);

} // namespace zib::e2e
