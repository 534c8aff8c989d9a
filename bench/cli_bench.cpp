// Measures zib's commands that show no window beside the least another program takes for
// the same work, all in one interleaved run: each round runs every command and its floors
// one after another, the order turned round every other round. Prints the medians of the
// time from spawn to exit (for a copy read back, to the moment another client reads the text
// as the clipboard's owner changes) and of the peak resident memory (VmHWM as the process
// exits, read in a second, traced run), and the ratio of each round: min, median, max. The
// exit status says only whether the measuring worked.
//
//   zib_cli_bench ZIB LOOKUP_FLOOR HANDOVER_CLIENT FOLDER [--rounds N] [--user-rows KEY QUERY]
//
// It runs on the X display in DISPLAY with a private XDG_RUNTIME_DIR; FOLDER holds its files.
// With --user-rows the user's own rows are in XDG_CONFIG_HOME: the lookup is of QUERY, the
// floors are the outside tools alone (the plain C++ floors know only the built-in rows), and
// a copy of the user's acronym KEY joins the copy of a built-in one; no second zib runs.

#include "stats.h"
#include "xcbutil/xcb.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Run {
    bool ok = false;
    double ms = 0;
    double peakKiB = 0;
};

// Another X client that reads CLIPBOARD the moment its owner changes, as a clipboard manager
// does.
class ClipboardReader {
public:
    bool connect() {
        m_connection.reset(xcb_connect(nullptr, nullptr));
        xcb_connection_t *c = m_connection.get();
        if (xcb_connection_has_error(c))
            return false;
        const auto atoms = zib::xcbutil::internAtoms(c, {"CLIPBOARD", "UTF8_STRING", "ZIB_READ"});
        m_clipboard = atoms[0];
        m_utf8 = atoms[1];
        m_property = atoms[2];
        m_window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, zib::xcbutil::rootWindow(c), -1, -1, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_ownerEvents = zib::xcbutil::watchSelectionOwner(c, m_window, m_clipboard);
        return m_ownerEvents != 0;
    }

    // Forgets the changes of owner so far.
    void forget() {
        while (zib::xcbutil::nextEvent(m_connection.get(), Clock::now())) {
        }
    }

    // Waits for an owner that gives `text` to the first request; false at the deadline.
    bool waitForText(const std::string &text, Clock::time_point deadline) {
        while (const auto event = zib::xcbutil::nextEvent(m_connection.get(), deadline)) {
            const auto change = zib::xcbutil::ownerChange(*event, m_ownerEvents);
            if (!change || change->owner == XCB_NONE)
                continue;
            if (zib::xcbutil::readSelection(m_connection.get(), m_window, m_clipboard, m_utf8,
                                            m_property, change->selectionTime, deadline) == text)
                return true;
        }
        return false;
    }

private:
    zib::xcbutil::Connection m_connection;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE, m_utf8 = XCB_NONE, m_property = XCB_NONE;
    std::uint8_t m_ownerEvents = 0;
};

ClipboardReader reader;

// Spawns argv with its standard streams on /dev/null (stdin from `input` when given) and
// waits for it to end; the time from spawn to exit, or, given `readBack`, to the moment
// another client reads that text on the clipboard (and then waits for the exit).
Run timed(const std::vector<std::string> &argv, const std::string &input = "/dev/null",
          const std::string &readBack = {}) {
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run result;
    if (!readBack.empty())
        reader.forget();
    const auto started = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    const bool read = readBack.empty() || reader.waitForText(readBack, started + 10s);
    const auto readAt = Clock::now();
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return result;
    result.ms = std::chrono::duration<double, std::milli>(
                    (readBack.empty() ? Clock::now() : readAt) - started)
                    .count();
    result.ok = read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// VmHWM of a stopped process: the peak of its own memory since its exec.
double peakOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6);
    return std::nan("");
}

// The same run traced, to read its peak resident memory as it exits. wait4's ru_maxrss
// would not do: an exec keeps the peak of the memory it replaced, the spawner's.
Run measured(const std::vector<std::string> &argv, const std::string &input = "/dev/null") {
    Run result;
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        const int in = open(input.c_str(), O_RDONLY);
        const int null = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(null, 1);
        dup2(null, 2);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    // The first stop is the exec; from there on, a stop at the exit too.
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
        return result;
    ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           reinterpret_cast<void *>(long(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)));
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    for (;;) {
        if (waitpid(pid, &status, 0) != pid)
            return result;
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        int forward = 0;
        if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
            result.peakKiB = peakOf(pid);
        else if (WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP)
            forward = WSTOPSIG(status);
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void *>(long(forward)));
    }
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// A timed run, then a traced one for its memory.
Run run(const std::vector<std::string> &argv, const std::string &input = "/dev/null",
        const std::string &readBack = {}) {
    Run result = timed(argv, input, readBack);
    const Run traced = measured(argv, input);
    result.peakKiB = traced.peakKiB;
    result.ok = result.ok && traced.ok;
    return result;
}

// The output of a command, for the floors' input files.
std::string output(const std::string &command) {
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

bool onPath(const std::string &program) {
    const char *path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (size_t from = 0; from <= folders.size();) {
        const size_t end = std::min(folders.find(':', from), folders.size());
        if (access((folders.substr(from, end - from) + "/" + program).c_str(), X_OK) == 0)
            return true;
        from = end + 1;
    }
    return false;
}

bool writeFile(const std::string &path, const std::string &text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    return bool(file);
}

struct Command {
    std::string name;
    std::vector<std::string> argv;
    std::string input = "/dev/null";
    std::string readBack = {}; // timed until another client reads this text on the clipboard
};

// One row of the table: zib's command and the floors it is held to, each with its goal.
struct Row {
    std::string what;
    Command zib;
    std::vector<Command> floors;
    std::vector<double> timeGoals; // the most zib may take, as a multiple of each floor
    // What the runs measured.
    std::vector<Run> zibRuns = {};
    std::vector<std::vector<Run>> floorRuns = {};
};

void printRow(const Row &row) {
    std::vector<double> zibMs, zibKiB;
    for (const Run &r : row.zibRuns) {
        zibMs.push_back(r.ms);
        zibKiB.push_back(r.peakKiB);
    }
    std::printf("\n%s\n", row.what.c_str());
    std::printf("  %-44s %8s %9s   %s\n", "", "ms", "peak KiB", "ratio min / median / max");
    std::printf("  %-44s %8.2f %9.0f\n", row.zib.name.c_str(), zib::bench::median(zibMs),
                zib::bench::median(zibKiB));
    for (size_t f = 0; f < row.floors.size(); ++f) {
        std::vector<double> ms, kib, timeRatios, memoryRatios;
        for (size_t r = 0; r < row.floorRuns[f].size() && r < row.zibRuns.size(); ++r) {
            const Run &floor = row.floorRuns[f][r];
            ms.push_back(floor.ms);
            kib.push_back(floor.peakKiB);
            timeRatios.push_back(row.zibRuns[r].ms / floor.ms);
            memoryRatios.push_back(row.zibRuns[r].peakKiB / floor.peakKiB);
        }
        std::printf("  %-44s %8.2f %9.0f\n", row.floors[f].name.c_str(), zib::bench::median(ms),
                    zib::bench::median(kib));
        std::printf("  %-44s %8s %9s   time %.2f / %.2f / %.2f (goal <= %.1f),"
                    " memory %.2f / %.2f / %.2f (goal <= 2.0)\n",
                    ("  zib / " + row.floors[f].name.substr(0, 30)).c_str(), "", "",
                    zib::bench::minOf(timeRatios), zib::bench::median(timeRatios),
                    zib::bench::maxOf(timeRatios), row.timeGoals[f],
                    zib::bench::minOf(memoryRatios), zib::bench::median(memoryRatios),
                    zib::bench::maxOf(memoryRatios));
    }
}

// Starts the window program in the background and waits until its channel answers.
std::optional<pid_t> startRunningZib(const std::string &zib, const std::string &client,
                                     const std::string &socket) {
    pid_t pid = 0;
    char *argv[] = {const_cast<char *>(zib.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, zib.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    const auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline) {
        struct stat info {};
        if (stat(socket.c_str(), &info) == 0 && run({client, socket}).ok)
            return pid;
        std::this_thread::sleep_for(50ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: zib_cli_bench ZIB LOOKUP_FLOOR HANDOVER_CLIENT FOLDER "
                         "[--rounds N] [--user-rows KEY QUERY]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> paths;
    int rounds = 20;
    std::string userKey, query = "asap";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--user-rows") == 0 && i + 2 < argc) {
            userKey = argv[++i];
            query = argv[++i];
        } else if (argv[i][0] == '-')
            usage();
        else
            paths.emplace_back(argv[i]);
    }
    if (paths.size() != 4)
        usage();
    const std::string &zib = paths[0], &floor = paths[1], &client = paths[2], &folder = paths[3];
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    const char *display = std::getenv("DISPLAY");
    if (!runtime || !display) {
        std::fprintf(stderr, "zib_cli_bench: DISPLAY and XDG_RUNTIME_DIR must be set\n");
        return 1;
    }
    if (!reader.connect()) {
        std::fprintf(stderr, "zib_cli_bench: cannot follow the clipboard on %s (XFixes)\n",
                     display);
        return 1;
    }

    // The floors' files hold the rows zib prints: what grep searches and cat prints.
    const std::string rows = folder + "/rows.txt", acronyms = folder + "/acronyms.txt",
                      text = folder + "/text.txt", userTextFile = folder + "/usertext.txt";
    const std::string list = output("'" + zib + "' --list acronyms");
    if (list.empty() || !writeFile(rows, output("'" + zib + "' --list emoticons") + list) ||
        !writeFile(acronyms, list) || !writeFile(text, "Lo antes posible")) {
        std::fprintf(stderr, "zib_cli_bench: cannot write the floors' files in %s\n",
                     folder.c_str());
        return 1;
    }

    // What a copy of a user's key puts on the clipboard: its line's text in the listing.
    std::string userText;
    if (!userKey.empty()) {
        const std::string needle = "\n" + userKey + "\t";
        const std::string listed = "\n" + list;
        if (const auto at = listed.find(needle); at != std::string::npos) {
            const auto from = at + needle.size();
            userText = listed.substr(from, listed.find('\n', from) - from);
        }
        if (userText.empty() || !writeFile(userTextFile, userText)) {
            std::fprintf(stderr, "zib_cli_bench: zib --list acronyms has no row %s\n",
                         userKey.c_str());
            return 1;
        }
    }

    const bool builtIn = userKey.empty();
    Row lookup{"zib --lookup " + query,
               {"zib --lookup " + query, {zib, "--lookup", query}},
               {{"grep -i " + query + " on the same rows", {"grep", "-i", query, rows}}},
               {2.0}};
    Row listing{"zib --list acronyms",
                {"zib --list acronyms", {zib, "--list", "acronyms"}},
                {{"cat of the same rows", {"cat", acronyms}}},
                {2.0}};
    if (builtIn) {
        lookup.floors.insert(lookup.floors.begin(),
                             {"plain C++ lookup of the same rows", {floor, "--lookup", query}});
        lookup.timeGoals.insert(lookup.timeGoals.begin(), 1.5);
        listing.floors.insert(listing.floors.begin(), {"plain C++ listing of the same rows",
                                                       {floor, "--list", "acronyms"}});
        listing.timeGoals.insert(listing.timeGoals.begin(), 1.5);
    }
    if (onPath("fzf")) {
        lookup.floors.push_back(
            {"fzf --filter " + query + " on the same rows", {"fzf", "--filter", query}, rows});
        lookup.timeGoals.push_back(2.0);
    } else {
        std::fprintf(stderr, "zib_cli_bench: no fzf on PATH; --lookup is held to grep alone\n");
    }
    const Command xclipReadBack{"xclip -selection clipboard (the same text)",
                                {"xclip", "-selection", "clipboard", "-i"},
                                text,
                                "Lo antes posible"};
    std::vector<Row> table = {lookup, listing};
    if (builtIn)
        table.push_back({"zib --copy ASAP, to the keeper owning the clipboard",
                         {"zib --copy ASAP", {zib, "--copy", "ASAP"}},
                         {{"xclip -selection clipboard (the same text)",
                           {"xclip", "-selection", "clipboard", "-i"},
                           text}},
                         {1.2}});
    table.push_back({"zib --copy ASAP, until another client reads the text",
                     {"zib --copy ASAP", {zib, "--copy", "ASAP"}, "/dev/null", "Lo antes posible"},
                     {xclipReadBack},
                     {1.2}});
    if (!builtIn)
        table.push_back({"zib --copy " + userKey +
                             " (a user's row), until another client reads "
                             "the text",
                         {"zib --copy " + userKey, {zib, "--copy", userKey}, "/dev/null", userText},
                         {{xclipReadBack.name, xclipReadBack.argv, userTextFile, userText}},
                         {1.2}});
    for (Row &row : table)
        row.floorRuns.resize(row.floors.size());

    // The second launch: zib handing "show" to the zib that runs, beside a bare client.
    // The display as zib names its socket: the screen dropped, unsafe characters as "_".
    std::string key = display;
    if (const auto dot = key.find('.', key.rfind(':')); dot != std::string::npos)
        key.resize(dot);
    for (char &c : key)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            c = '_';
    const std::string socket = std::string(runtime) + "/zib-" + key + ".socket";
    std::optional<pid_t> running;
    if (builtIn) {
        running = startRunningZib(zib, client, socket);
        if (!running) {
            std::fprintf(stderr, "zib_cli_bench: no zib answered at %s\n", socket.c_str());
            return 1;
        }
        table.push_back({"second zib while one runs, to the window shown again",
                         {"zib (hands \"show\" over)", {zib}},
                         {{"C client writing show on the socket", {client, socket}}},
                         {1.5}});
        table.back().floorRuns.resize(1);
    }

    // One unmeasured run of each fills the caches.
    for (Row &row : table) {
        run(row.zib.argv, row.zib.input, row.zib.readBack);
        for (const Command &f : row.floors)
            run(f.argv, f.input, f.readBack);
    }
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
        for (Row &row : table) {
            const auto zibRun = [&] {
                row.zibRuns.push_back(run(row.zib.argv, row.zib.input, row.zib.readBack));
            };
            const auto floorRuns = [&] {
                for (size_t f = 0; f < row.floors.size(); ++f)
                    row.floorRuns[f].push_back(
                        run(row.floors[f].argv, row.floors[f].input, row.floors[f].readBack));
            };
            if (round % 2 == 0) {
                zibRun();
                floorRuns();
            } else {
                floorRuns();
                zibRun();
            }
            const auto check = [&](const Run &r, const std::string &name) {
                if (r.ok)
                    return;
                ok = false;
                std::fprintf(stderr, "zib_cli_bench: round %d: %s failed\n", round + 1,
                             name.c_str());
            };
            check(row.zibRuns.back(), row.zib.name);
            for (size_t f = 0; f < row.floors.size(); ++f)
                check(row.floorRuns[f].back(), row.floors[f].name);
        }
    }
    if (running) {
        kill(*running, SIGTERM);
        waitpid(*running, nullptr, 0);
    }

    std::printf(
        "\nThe commands that show no window, %d interleaved rounds: medians of spawn to"
        "\nexit (or to the text read back by another client) and of the peak resident memory"
        "\n(VmHWM at the exit), and the ratio zib / floor of each round.%s\n",
        rounds,
        builtIn ? ""
                : "\nThe user's own rows are in XDG_CONFIG_HOME, and the floors' lines are"
                  "\nthe rows `zib --list` prints, theirs included.");
    for (const Row &row : table)
        printRow(row);
    return ok ? 0 : 1;
}
