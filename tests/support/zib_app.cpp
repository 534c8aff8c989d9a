/*
 * Starts zib on a test's X session, finds its windows, and reads back the clipboard, window states
 * and keeper processes. Windows come from two sources, a search by process ID and the tray's own
 * clients, and are sorted by docking and override-redirect. The waiting functions poll until
 * exactly one desktop window matches and throw with the session's logs otherwise. SessionTest ties
 * this together: SetUp makes the session, launch() starts the program and waits for its main
 * window, TearDown prints logs after a failure. Keepers are looked up through /proc instead, and
 * endSession kills them.
 */
#include "zib_app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iostream>

#include <algorithm>
#include <climits>
#include <functional>
#include <stdexcept>

#include <signal.h>
#include <unistd.h>

namespace zib::e2e {

namespace {

bool contains(const std::vector<WindowId> &windows, WindowId w) {
    return std::find(windows.begin(), windows.end(), w) != windows.end();
}

// A window without _NET_WM_PID, or with more than one value in it, counts as not owned.
bool ownedBy(XSession &x, WindowId w, const Process &program) {
    const auto pid = x.cardinalsProperty(w, QStringLiteral("_NET_WM_PID"));
    return pid && pid->size() == 1 && pid->front() == program.pid();
}

// Viewable windows of the process, with what xwininfo says of each; windows that
// vanish on the way are left out.
template <typename Keep>
std::vector<WindowId> viewableWindows(XSession &x, const Process &program, Keep &&keep) {
    const std::vector<WindowId> docked = x.trayClients();
    std::vector<WindowId> windows;
    for (WindowId w : x.searchWindows({QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                       QString::number(program.pid())})) {
        const auto info = x.windowInfo(w);
        // The search result may be stale by now: info is empty for a window that has gone, and
        // viewable is asked again before keep decides.
        if (info && info->viewable && keep(*info, contains(docked, w)))
            windows.push_back(w);
    }
    return windows;
}

// Polls until exactly one desktop window satisfies matches, which also gets the full list so that
// it can demand to be alone in it. Two matches keep it waiting just as none does.
WindowId waitForOne(XSession &x, Process &program, Duration timeout, const QString &wanted,
                    const std::function<bool(const std::vector<WindowId> &, WindowId)> &matches) {
    // Declared outside the wait so that the last poll's lists serve both the return value and the
    // error message.
    std::vector<WindowId> windows, matching;
    const bool found = waitFor(
        [&] {
            windows = desktopWindows(x, program);
            matching.clear();
            for (WindowId w : windows)
                if (matches(windows, w))
                    matching.push_back(w);
            // An ended program stops the wait early, so a successful wait does not prove a match;
            // the count is checked again below.
            return matching.size() == 1 || !program.isRunning();
        },
        timeout, 50ms);
    if (found && matching.size() == 1)
        return matching.front();
    QStringList ids;
    for (WindowId w : windows)
        ids << hexId(w);
    // The last two texts go into one arg() call, so a % sequence in the wanted title or the logs
    // is not taken for a placeholder.
    throw std::runtime_error(QStringLiteral("%1 shows %2 desktop windows (%3), %4 of them %5\n%6")
                                 .arg(program.name())
                                 .arg(windows.size())
                                 .arg(ids.join(QLatin1String(", ")))
                                 .arg(matching.size())
                                 .arg(wanted, x.diagnostics())
                                 .toStdString());
}

} // namespace

Process &startZib(XSession &x, const QStringList &arguments) {
    return x.start(QStringLiteral("zib"), QStringList{QStringLiteral(ZIB_BINARY)} + arguments);
}

std::vector<WindowId> desktopWindows(XSession &x, const Process &program) {
    return viewableWindows(x, program, [](const WindowInfo &info, bool docked) {
        return !info.overrideRedirect && !docked;
    });
}

std::vector<WindowId> trayIcons(XSession &x, const Process &program) {
    std::vector<WindowId> icons;
    // Starts from the tray's clients, not the process's windows, so ownership has to be read from
    // the window itself.
    for (WindowId w : x.trayClients()) {
        const auto info = x.windowInfo(w);
        if (info && info->viewable && ownedBy(x, w, program))
            icons.push_back(w);
    }
    return icons;
}

std::vector<WindowId> popupWindows(XSession &x, const Process &program) {
    return viewableWindows(x, program, [](const WindowInfo &info, bool docked) {
        return info.overrideRedirect && !docked;
    });
}

WindowId waitForMainWindow(XSession &x, Process &program, Duration timeout) {
    // The tray icon is a window of the process too, and while it comes and goes it
    // need not be inside the tray yet or any more; the size tells the two apart.
    return waitForOne(x, program, timeout,
                      QStringLiteral("the only one, of %1 x %2")
                          .arg(kMainWindowSize.width())
                          .arg(kMainWindowSize.height()),
                      [&](const std::vector<WindowId> &all, WindowId w) {
                          const auto info = x.windowInfo(w);
                          return all.size() == 1 && info &&
                                 info->geometry.size() == kMainWindowSize;
                      });
}

WindowId waitForWindowTitled(XSession &x, Process &program, const QString &title,
                             Duration timeout) {
    return waitForOne(x, program, timeout, QStringLiteral("titled \"%1\"").arg(title),
                      [&](const std::vector<WindowId> &, WindowId w) {
                          return x.textProperty(w, QStringLiteral("_NET_WM_NAME")) == title;
                      });
}

std::string shown(const std::optional<QString> &text) {
    return text ? '"' + text->toStdString() + '"' : std::string("(nothing)");
}

::testing::AssertionResult clipboardBecomes(XSession &x, const QString &expected) {
    // Kept outside the wait for the failure message. An empty optional never equals expected, not
    // even when expected is an empty string.
    std::optional<QString> clip;
    if (waitFor([&] {
            clip = x.clipboard();
            return clip == expected;
        }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected \"" << expected.toStdString() << "\", clipboard: " << shown(clip);
}

::testing::AssertionResult keysCopy(XSession &x, WindowId window, const QStringList &keys,
                                    const QString &expected) {
    x.setClipboard(QStringLiteral("nothing copied yet"));
    // Without this wait, an older clipboard text equal to expected could still be read after the
    // keys and pass as a copy. For the same reason expected must differ from this placeholder.
    if (auto held = clipboardBecomes(x, QStringLiteral("nothing copied yet")); !held)
        return held;
    if (!x.activate(window))
        return ::testing::AssertionFailure() << "the window cannot have the focus";
    x.pressKeys(keys);
    return clipboardBecomes(x, expected);
}

QString linkTarget(const QString &link) {
    char target[PATH_MAX];
    const ssize_t n = readlink(QFile::encodeName(link).constData(), target, sizeof target);
    // readlink adds no terminating null, so the length comes from n; on failure n is -1 and the
    // result is empty.
    return n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
}

std::vector<pid_t> keepers(const XSession &x) {
    // Canonical, because /proc/PID/exe names the resolved file and the two paths are compared as
    // plain text.
    const QString keeper = QFileInfo(QStringLiteral(ZIB_KEEPER)).canonicalFilePath();
    // Every session has a runtime folder of its own, with or without an X display.
    const QByteArray runtime =
        "XDG_RUNTIME_DIR=" +
        QFile::encodeName(QDir(x.directory()).filePath(QStringLiteral("runtime")));
    std::vector<pid_t> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric || linkTarget(QStringLiteral("/proc/%1/exe").arg(pid)) != keeper)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        // The environment is a run of null-separated NAME=value entries. Comparing whole entries
        // keeps a folder whose path merely starts the same from matching.
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(runtime))
            found.push_back(pid);
    }
    return found;
}

bool keeperServesAlone(const XSession &x) {
    const std::vector<pid_t> running = keepers(x);
    // A session leader's session ID equals its process ID. If the keeper ends in between, getsid
    // gives -1 and the answer is false.
    return running.size() == 1 && getsid(running.front()) == running.front();
}

void endSession(const XSession *x, bool failed) {
    if (!x)
        return;
    if (failed)
        std::cerr << x->diagnostics().toStdString() << '\n';
    // The lookup goes by this session's runtime folder, so keepers of sessions running alongside
    // are left alone.
    for (const pid_t pid : keepers(*x))
        kill(pid, SIGKILL);
}

std::string statesText(XSession &x, WindowId window) {
    const auto s = x.atomsProperty(window, QStringLiteral("_NET_WM_STATE"));
    // An unset property shows as "(unset)", while one that is set but holds no atoms gives an
    // empty text.
    return s ? s->join(QLatin1String(", ")).toStdString() : std::string("(unset)");
}

bool hasState(XSession &x, WindowId window, const QString &state) {
    const auto s = x.atomsProperty(window, QStringLiteral("_NET_WM_STATE"));
    return s && s->contains(state);
}

void SessionTest::TearDown() {
    // x is still empty if making the session in SetUp threw, since TearDown runs even then.
    if (HasFailure() && x)
        std::cerr << x->diagnostics().toStdString() << '\n';
}

void SessionTest::launch() {
    zib = &startZib(*x);
    // When this throws, zib already points to the started process but window has not been
    // assigned.
    window = waitForMainWindow(*x, *zib);
}

} // namespace zib::e2e
