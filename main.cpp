#include "app/principal.h"
#include "cli/catalog.h"
#include "cli/console.h"
#include "clipkeeper/report.h"
#include "instance/channel.h"
#include "platform/clipboard.h"
#include "platform/qtdesktop.h"
#include "platform/signals.h"
#include "platform/x11.h"

#include <QApplication>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

// Two round trips to each display at most; generous for a loaded machine.
constexpr std::chrono::milliseconds kCopyWait(5000);

// Qt's fatal errors abort with a core dump; a desktop user wants one line and a status.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message) {
    std::fprintf(stderr, "zib: %s\n", qPrintable(message));
    if (type == QtFatalMsg)
        std::_Exit(EXIT_FAILURE);
}

// zib --copy: the keeper puts the text on every clipboard of the session and keeps it there;
// the status is 0 only when each one has it, and each one that has not is named.
int copyAndKeep(const QString &text) {
    using namespace zib::clipkeeper;
    const Launch launch =
        launchKeeper(keeperBesideExecutable(), HandOff{0, text.toUtf8().toStdString()}, kCopyWait);
    std::vector<std::string> failures;
    if (!launch.started)
        failures = {"cannot start zib-clipkeeper: the text is on no clipboard"};
    else if (!launch.report)
        failures = {"zib-clipkeeper did not say whether the clipboard has the text"};
    else
        failures = describeFailures(*launch.report);
    for (const std::string &line : failures)
        std::fprintf(stderr, "zib: %s\n", line.c_str());
    return failures.empty() ? EXIT_SUCCESS : EXIT_FAILURE;
}

// A request a second zib handed over: back from the tray and to the front, or a toggle of the
// shown window into the tray.
void obey(zib::principal &window, zib::instance::Request request) {
    if (window.inTray())
        window.mnushow_Click();
    else if (request == zib::instance::Request::Toggle)
        return window.mnuTray_Click();
    window.desktop().activate(window);
}

} // namespace

int main(int argc, char **argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const zib::cli::Command command = zib::cli::parseArguments(arguments);
    if (const std::optional<int> status = zib::cli::runWithoutDisplay(command, stdout, stderr))
        return *status;

    zib::platform::x11::preferX11();
    QString why;
    if (!zib::platform::x11::displayReachable(&why)) {
        std::fprintf(stderr, "zib: %s\n", qPrintable(why));
        return EXIT_FAILURE;
    }
    qInstallMessageHandler(messageHandler);
    if (command.kind == zib::cli::Command::Copy)
        return copyAndKeep(*zib::cli::copyText(command.value));

    // Qt gets the program name only: the options are the program's own.
    int qtArgc = argc > 0 ? 1 : 0;
    char *qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("zib"));
    QApplication::setApplicationDisplayName(QStringLiteral("ZIB"));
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
    zib::principal *running = nullptr;
    zib::instance::Server server([&running](zib::instance::Request request) {
        if (running)
            obey(*running, request);
    });
    const zib::instance::Claim claim = zib::instance::claim(
        zib::instance::placeFromEnvironment(),
        command.kind == zib::cli::Command::Toggle ? zib::instance::Request::Toggle
                                                  : zib::instance::Request::Show,
        server);
    if (claim.outcome == zib::instance::Claim::HandedOver)
        return EXIT_SUCCESS;
    if (claim.outcome != zib::instance::Claim::Serving)
        std::fprintf(stderr, "zib: %s\n", qPrintable(claim.message));
    if (claim.outcome == zib::instance::Claim::NoAnswer)
        return EXIT_FAILURE;

    try {
        zib::platform::QtDesktop desktop;
        zib::principal window(desktop);
        running = &window;
        zib::platform::handOffClipboardOnSignals();
        window.Show();
        return app.exec();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "zib: run-time error: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
