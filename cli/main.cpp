// zib: the command line. It answers what needs no window (the usage, the version, lookups,
// listings, copies) and hands a request to a running zib, all without loading a toolkit;
// only when a window must be made does it become the window program.

#include "catalogs/search.h"
#include "cli/arguments.h"
#include "cli/console.h"
#include "cli/doctor.h"
#include "cli/encoding.h"
#include "cli/programs.h"
#include "clipkeeper/handoff.h"
#include "clipkeeper/report.h"
#include "instance/handover.h"
#include "instance/place.h"
#include "instance/runtimefolder.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using zib::cli::complain;
using zib::cli::LocaleEncoding;

constexpr char kWindowProgram[] = "zib-window";
constexpr char kKeeperProgram[] = "zib-clipkeeper";
constexpr char kPasteProgram[] = "zib-paste";
// How long a running zib may take to answer, and the keeper to report on each clipboard (two
// round trips to each display at most; generous for a loaded machine).
constexpr auto kHandOverWait = 3s;
constexpr auto kKeeperWait = 5s;

std::string environment(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

// zib --copy: the keeper puts the text on every clipboard of the session and serves it after
// zib has ended (it also hands it to a running X clipboard manager); the status is 0 only
// when each clipboard has it, and each one that has not is named.
int copy(std::string_view text, const LocaleEncoding &encoding) {
    const std::string display = environment("DISPLAY");
    if (display.empty()) {
        const std::string wayland = environment("WAYLAND_DISPLAY");
        if (wayland.empty()) {
            complain(stderr, "no display: DISPLAY is not set", encoding);
            return EXIT_FAILURE;
        }
        const std::string socket =
            wayland[0] == '/' ? wayland : environment("XDG_RUNTIME_DIR") + "/" + wayland;
        struct stat info {};
        if (stat(socket.c_str(), &info) != 0) {
            complain(stderr, "cannot reach the Wayland display " + wayland, encoding);
            return EXIT_FAILURE;
        }
    }
    const std::string keeper = zib::cli::privateProgram(kKeeperProgram);
    if (keeper.empty()) {
        complain(stderr, "cannot find zib-clipkeeper: the text is on no clipboard", encoding);
        return EXIT_FAILURE;
    }
    const zib::clipkeeper::Launch launch = zib::clipkeeper::launchKeeper(
        keeper, {0, std::string(text)}, kKeeperWait, zib::clipkeeper::Caller::Ending);
    std::vector<std::string> failures;
    if (!launch.started)
        failures = {"cannot start zib-clipkeeper: the text is on no clipboard"};
    else if (!launch.report)
        failures = {"zib-clipkeeper did not say whether the clipboard has the text"};
    else
        failures = zib::clipkeeper::describeFailures(*launch.report);
    for (const std::string &line : failures)
        complain(stderr, line, encoding);
    return failures.empty() ? EXIT_SUCCESS : EXIT_FAILURE;
}

// zib --copy KEY --paste: once the keeper serves the text, zib-paste presses the paste keys
// of the window that has the focus, unless it is ZIB's own, and says why when it cannot.
int paste(std::string_view text, const LocaleEncoding &encoding) {
    const std::string program = zib::cli::privateProgram(kPasteProgram);
    if (program.empty()) {
        complain(stderr, std::string("cannot find ") + kPasteProgram + " beside zib", encoding);
        return EXIT_FAILURE;
    }
    int input[2];
    if (pipe(input) != 0) {
        complain(stderr, std::string("cannot paste: ") + std::strerror(errno), encoding);
        return EXIT_FAILURE;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(input[0], STDIN_FILENO);
        close(input[0]);
        close(input[1]);
        char name[] = "zib-paste";
        char *argv[] = {name, nullptr};
        execv(program.c_str(), argv);
        _exit(127);
    }
    close(input[0]);
    if (child < 0) {
        close(input[1]);
        complain(stderr, std::string("cannot start ") + program + ": " + std::strerror(errno),
                 encoding);
        return EXIT_FAILURE;
    }
    // The text is far below a pipe's capacity: one write, and zib-paste reads it to its end.
    // One that ends before reading must not end zib with SIGPIPE.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    const bool written = write(input[1], text.data(), text.size()) == ssize_t(text.size());
    close(input[1]);
    sigaction(SIGPIPE, &previous, nullptr);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (written && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return EXIT_SUCCESS;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1)
        complain(stderr, "nothing pasted: " + program + " failed", encoding);
    return EXIT_FAILURE;
}

// The window, --show or --toggle: a running zib takes the request, or this process becomes
// the window program. --hidden asks a running zib nothing: it stays as it is.
int showWindow(zib::cli::Command::Kind kind, char *programName, const LocaleEncoding &encoding) {
    const auto request = kind == zib::cli::Command::Toggle ? zib::instance::Request::Toggle
                                                           : zib::instance::Request::Show;
    // Without XDG_RUNTIME_DIR the window program serves in the private folder it fills in. A
    // problem with the place is the window program's to report: it runs without a channel.
    std::string runtime = environment("XDG_RUNTIME_DIR");
    if (runtime.empty())
        runtime = zib::instance::privateRuntimeFolder().path;
    const zib::instance::Place place =
        zib::instance::placeFor(runtime, zib::instance::displayFromEnvironment());
    if (kind == zib::cli::Command::Hidden && zib::instance::listening(place.socket))
        return EXIT_SUCCESS;
    if (!place.socket.empty() && kind != zib::cli::Command::Hidden) {
        switch (zib::instance::handOver(place.socket, request, kHandOverWait)) {
        case zib::instance::Delivery::Delivered:
            return EXIT_SUCCESS;
        case zib::instance::Delivery::NoAnswer:
            complain(stderr, "the ZIB that runs did not answer at " + place.socket, encoding);
            return EXIT_FAILURE;
        case zib::instance::Delivery::NoneRunning:
            break;
        }
    }
    const std::string window = zib::cli::privateProgram(kWindowProgram);
    if (window.empty()) {
        complain(stderr, std::string("cannot find ") + kWindowProgram + " beside zib", encoding);
        return EXIT_FAILURE;
    }
    // The window program keeps the name zib was started by.
    char show[] = "--show";
    char toggle[] = "--toggle";
    char hidden[] = "--hidden";
    char *argv[] = {programName,
                    kind == zib::cli::Command::Toggle   ? toggle
                    : kind == zib::cli::Command::Hidden ? hidden
                                                        : show,
                    nullptr};
    execv(window.c_str(), argv);
    complain(stderr, "cannot start " + window + ": " + std::strerror(errno), encoding);
    return EXIT_FAILURE;
}

} // namespace

int main(int argc, char **argv) {
    std::setlocale(LC_CTYPE, "");
    const LocaleEncoding encoding;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(encoding.toUtf8(argv[i]));
    const zib::cli::Command command = zib::cli::parseArguments(arguments);
    std::string textToCopy;
    if (const std::optional<int> status =
            zib::cli::runWithoutDisplay(command, stdout, stderr, encoding,
                                        zib::userPaths(zib::processEnvironment()), textToCopy))
        return *status;
    if (command.kind == zib::cli::Command::Doctor)
        return zib::cli::flushed(stdout, stderr, zib::cli::runDoctor(stdout), encoding);
    if (command.kind == zib::cli::Command::Copy) {
        const int copied = copy(textToCopy, encoding);
        return copied == EXIT_SUCCESS && command.paste ? paste(textToCopy, encoding) : copied;
    }
    static char zib[] = "zib";
    return showWindow(command.kind, argc > 0 ? argv[0] : zib, encoding);
}
