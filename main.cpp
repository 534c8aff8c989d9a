// The window program, which zib becomes when a window must be made: the window, its tray
// icon and the channel a second zib hands its request over.

#include "app/mainwindow.h"
#include "app/userfileswatcher.h"
#include "catalogs/search.h"
#include "instance/channel.h"
#include "instance/runtimefolder.h"
#include "platform/clipboard.h"
#include "platform/qtdesktop.h"
#include "platform/session.h"
#include "platform/signals.h"
#include "userstate/userdata.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

namespace {

// The user's data while the window program runs, for writeRecentAtExit.
zib::UserData *g_userDataAtExit = nullptr;

// Qt's X11 platform ends the program with exit() when the connection to the X server breaks,
// from inside the event loop, so no destructor writes the copies of the last second. They
// are written here, with the standard library alone: nothing of Qt may run by then.
void writeRecentAtExit() {
    if (zib::UserData *userData = std::exchange(g_userDataAtExit, nullptr))
        for (const std::string &problem : userData->saveRecent())
            std::fprintf(stderr, "%s\n", problem.c_str());
}

// Hands the user's data to writeRecentAtExit while it lives.
struct RecentWrittenAtExit {
    explicit RecentWrittenAtExit(zib::UserData &userData) {
        static const bool registered = std::atexit(writeRecentAtExit) == 0;
        if (registered)
            g_userDataAtExit = &userData;
    }
    ~RecentWrittenAtExit() { g_userDataAtExit = nullptr; }
    RecentWrittenAtExit(const RecentWrittenAtExit &) = delete;
    RecentWrittenAtExit &operator=(const RecentWrittenAtExit &) = delete;
};

// Qt's fatal errors abort with a core dump; a desktop user wants one line and a status.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message) {
    std::fprintf(stderr, "zib: %s\n", qPrintable(message));
    if (type == QtFatalMsg)
        std::_Exit(EXIT_FAILURE);
}

// A request a second zib handed over: back from the tray, pinned and to the front, or a
// toggle of the shown window into the tray. Requests come from the command line alone, which
// a shortcut runs: the window comes as a key brings it.
void obey(zib::MainWindow &window, zib::instance::Request request) {
    if (!window.isPutAway() && request == zib::instance::Request::Toggle)
        return window.putAway();
    window.bringBackByKey();
}

// Qt on X11 hands a clipboard it believes its own to a running clipboard manager as it goes,
// which would race the keeper's hand-off to the same manager: Qt first reads the loss of it
// that the X server has sent, for half a second at most.
void forgetTheClipboard(zib::platform::SessionKind session) {
    if (session == zib::platform::SessionKind::NativeWayland)
        return;
    const QDeadlineTimer deadline(500);
    while (QGuiApplication::clipboard()->ownsClipboard() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}

// The window program from its display check to the end of its event loop; the status it ends
// with. Every object it made is gone when it returns, and the last copy handed on.
int runWindowProgram(char *programName, bool toggle, bool hidden) {
    const zib::instance::RuntimeFolder filledIn = zib::instance::fillInRuntimeFolder();
    zib::platform::preferX11();
    QString why;
    if (!zib::platform::displayReachable(&why)) {
        std::fprintf(stderr, "zib: %s\n", qPrintable(why));
        return EXIT_FAILURE;
    }
    qInstallMessageHandler(messageHandler);

    // Qt gets the program name only: the options are the program's own.
    int qtArgc = 1;
    char *qtArgv[] = {programName, nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("zib"));
    QApplication::setApplicationDisplayName(QStringLiteral("ZIB"));
    // The desktop entry that names the window: its Wayland app id, and on X11
    // _GTK_APPLICATION_ID, by which GNOME shows the entry's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("zib"));
    // Hidden in the tray, the program has no window; closing a message box then is no reason
    // to quit. The program ends through its own exit command.
    QApplication::setQuitOnLastWindowClosed(false);

    // An error no trap catches ends the program with its description, as an unhandled
    // run-time error would, not with a core dump.
    std::set_terminate([] {
        std::fprintf(stderr, "zib: unhandled run-time error\n");
        std::_Exit(EXIT_FAILURE);
    });
    // One zib per user and display: a second one hands its request over and ends.
    zib::MainWindow *running = nullptr;
    zib::instance::Server server([&running](zib::instance::Request request) {
        if (running)
            obey(*running, request);
    });
    const zib::instance::Claim claim = zib::instance::claim(
        zib::instance::placeFromEnvironment(),
        toggle ? zib::instance::Request::Toggle : zib::instance::Request::Show, server);
    if (claim.outcome == zib::instance::Claim::HandedOver)
        return EXIT_SUCCESS;
    // What the channel rests on, said once, by the zib that serves it or could not.
    if (claim.outcome == zib::instance::Claim::Serving && !filledIn.path.empty())
        std::fprintf(stderr, "zib: XDG_RUNTIME_DIR is not set; using the private folder %s\n",
                     filledIn.path.c_str());
    if (claim.outcome == zib::instance::Claim::Alone)
        std::fprintf(stderr, "zib: %s; a second zib, --show and --toggle will start another ZIB\n",
                     filledIn.problem.empty()
                         ? qPrintable(claim.message)
                         : ("XDG_RUNTIME_DIR is not set, and " + filledIn.problem).c_str());
    if (claim.outcome == zib::instance::Claim::NoAnswer)
        std::fprintf(stderr, "zib: %s\n", qPrintable(claim.message));
    if (claim.outcome == zib::instance::Claim::NoAnswer)
        return EXIT_FAILURE;

    int status = EXIT_FAILURE;
    try {
        zib::platform::QtDesktop desktop;
        // The user's own rows, recent entries and favourites, read again when they change.
        zib::UserData userData(zib::userPaths(zib::processEnvironment()),
                               zib::search::builtinTables());
        for (const std::string &problem : userData.load())
            std::fprintf(stderr, "%s\n", problem.c_str());
        const RecentWrittenAtExit writtenAtExit(userData);
        // Writes the recent entries not yet written when it goes.
        zib::MainWindow window(desktop, &userData);
        QStringList userFiles;
        if (const auto &paths = userData.paths())
            for (const std::string &file :
                 {paths->emoticons(), paths->acronyms(), paths->favorites(), paths->recent()})
                userFiles << QString::fromStdString(file);
        zib::UserFilesWatcher watcher(userFiles, nullptr);
        QObject::connect(&watcher, &zib::UserFilesWatcher::changed, &window,
                         &zib::MainWindow::readUserFilesAgain);
        running = &window;
        if (!zib::platform::endEventLoopOnSignals(&why))
            std::fprintf(stderr, "zib: %s; a signal ends zib without handing the clipboard on\n",
                         qPrintable(why));
        if (hidden)
            window.startInTray();
        else
            window.start();
        status = app.exec();
        running = nullptr;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "zib: run-time error: %s\n", error.what());
        status = EXIT_FAILURE;
    }
    // The window and the user's data are gone, their state written. The channel closes, and
    // the last copy goes on to a clipboard manager or the keeper while Qt still runs.
    server.stop();
    const zib::platform::HandOff handOff = zib::platform::handOffClipboard();
    if (handOff == zib::platform::HandOff::Kept || handOff == zib::platform::HandOff::NotOwned)
        forgetTheClipboard(zib::platform::sessionKind());
    return status;
}

} // namespace

int main(int argc, char **argv) {
    // A peer that hangs up before it reads (a --show stopped halfway, the keeper gone) must
    // cost a failed write, never the program and the text it holds.
    std::signal(SIGPIPE, SIG_IGN);
    // zib passes exactly one of these; the options are all zib's own.
    const bool toggle = argc == 2 && std::strcmp(argv[1], "--toggle") == 0;
    const bool hidden = argc == 2 && std::strcmp(argv[1], "--hidden") == 0;
    if (argc != 2 || (!toggle && !hidden && std::strcmp(argv[1], "--show") != 0)) {
        std::fprintf(stderr, "zib: the window program is started by zib; run zib --help\n");
        return 2;
    }
    const int status = runWindowProgram(argv[0], toggle, hidden);
    // Ended by TERM, INT, HUP or QUIT: as that signal does, once everything else is done.
    if (const int signal = zib::platform::endingSignal())
        zib::platform::endAsSignalDoes(signal);
    return status;
}
