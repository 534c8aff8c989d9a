// Measures zib beside a minimal Qt Widgets program on the X display in DISPLAY: startup,
// memory, idle cost and the time from a click to the clipboard. Prints figures; the exit
// status says only whether the measuring itself worked.

#include "catalogs/palette.h"
#include "procstat.h"
#include "xprobe.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using bench::Clock;
using bench::Point;
using namespace std::chrono_literals;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double minOf(const std::vector<double> &v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}
double maxOf(const std::vector<double> &v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// ---- child processes

struct Child {
    pid_t pid = -1;
    Clock::time_point started;
};

// The child gets stdin from /dev/null, stdout and stderr into logPath, and dies with us.
pid_t spawn(const std::vector<std::string> &argv, const std::string &logPath, int stdoutFd = -1) {
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int in = open("/dev/null", O_RDONLY);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(in, 0);
        dup2(stdoutFd >= 0 ? stdoutFd : log, 1);
        dup2(log, 2);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

Child launch(const std::string &path, const std::string &logPath) {
    Child child;
    child.started = Clock::now();
    child.pid = spawn({path}, logPath);
    return child;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + 3s;
    while (Clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

struct Captured {
    bool ok = false;
    std::string out;
    double ms = 0;
};

// Runs a command to its end and keeps what it printed; ms covers fork to exit.
Captured capture(const std::vector<std::string> &argv, const std::string &logPath) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    Captured result;
    const auto started = Clock::now();
    const pid_t pid = spawn(argv, logPath, fds[1]);
    close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            result.out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.ms = msBetween(started, Clock::now());
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// ---- perf stat, a second opinion on the idle figures where perf works

struct PerfFigures {
    double taskClockMs = 0;
    double contextSwitches = 0;
};

std::optional<PerfFigures> readPerf(const std::string &path) {
    std::ifstream in(path);
    std::string line;
    PerfFigures figures;
    int seen = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        std::string cell;
        while (std::getline(row, cell, ','))
            cells.push_back(cell);
        if (cells.size() < 3)
            continue;
        // A counter of a task that never ran in the interval is "<not counted>".
        const double value = cells[0].find("not counted") != std::string::npos
                                 ? 0
                                 : std::strtod(cells[0].c_str(), nullptr);
        if (cells[2].rfind("task-clock", 0) == 0) {
            figures.taskClockMs = value;
            ++seen;
        } else if (cells[2].rfind("context-switches", 0) == 0) {
            figures.contextSwitches = value;
            ++seen;
        }
    }
    if (seen != 2)
        return std::nullopt;
    return figures;
}

// ---- the programs

struct Program {
    std::string name;
    std::string path;
    double waitMs = 0;    // a deliberate wait before the window maps, taken off its startup
    Point clicks[2];      // window coordinates of the two places clicked in turn
    std::string texts[2]; // what each of them copies
};

struct Idle {
    bool ok = false;
    bench::CpuSample before, after;
    double seconds = 0;
    std::optional<PerfFigures> perf;
    double cpuMs() const { return after.cpuMs - before.cpuMs; }
    double runMs() const { return after.runMs - before.runMs; }
    long wakeups() const {
        return after.voluntary + after.involuntary - before.voluntary - before.involuntary;
    }
};

struct Clicks {
    std::vector<double> ms;      // click sent to the expected text read back
    std::vector<double> xclipMs; // `xclip -o` run to its end
    int failed = 0;              // no expected text within the deadline
    int xclipAgreed = 0;         // `xclip -o` printed the expected text
};

struct Results {
    std::vector<double> mappedMs; // exec to mapped, the wait included
    std::vector<double> rssKb, pssKb;
    std::vector<double> startCpuMs; // utime+stime from exec to 2 s after mapped
    int scanned = 0; // runs whose window was seen by the periodic scan, not by an event
    Idle idle;
    Clicks clicks;
};

struct Settings {
    int runs = 7;
    int clicks = 100;
    int idleSeconds = 10;
    std::string log = "/dev/null";
};

Idle measureIdle(bench::XProbe &probe, pid_t pid, const Settings &settings) {
    Idle idle;
    const std::string perfOut = "/tmp/zib-bench-perf-" + std::to_string(getpid()) + ".csv";
    std::remove(perfOut.c_str());
    const auto before = bench::sampleCpu(pid);
    const auto started = Clock::now();
    const pid_t perf = spawn({"perf", "stat", "-x", ",", "-e", "task-clock,context-switches", "-p",
                              std::to_string(pid), "-o", perfOut, "--", "sleep",
                              std::to_string(settings.idleSeconds)},
                             settings.log);
    probe.runUntil(started + std::chrono::seconds(settings.idleSeconds));
    const auto after = bench::sampleCpu(pid);
    idle.seconds = msBetween(started, Clock::now()) / 1000;
    int status = 0;
    waitpid(perf, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        idle.perf = readPerf(perfOut);
    std::remove(perfOut.c_str());
    if (before && after) {
        idle.ok = true;
        idle.before = *before;
        idle.after = *after;
    }
    return idle;
}

Clicks measureClicks(bench::XProbe &probe, Window window, const Program &program,
                     const Settings &settings) {
    Clicks clicks;
    const auto origin = probe.rootPosition(window);
    if (!origin) {
        clicks.failed = settings.clicks;
        return clicks;
    }
    for (int i = 0; i < settings.clicks; ++i) {
        const Point at = program.clicks[i % 2];
        const std::string &expected = program.texts[i % 2];
        probe.movePointer({origin->x + at.x, origin->y + at.y});
        // Let the motion and any hover repaint settle before the clock starts.
        probe.runUntil(Clock::now() + 30ms);
        unsigned long seen = probe.ownerChanges();
        const auto started = Clock::now();
        const auto deadline = started + 2s;
        probe.clickLeft();
        bool done = false;
        while (!done && Clock::now() < deadline) {
            if (probe.ownerChanges() != seen && probe.owner() != None) {
                seen = probe.ownerChanges();
                const auto text = probe.readClipboard(deadline);
                if (text && *text == expected) {
                    clicks.ms.push_back(msBetween(started, Clock::now()));
                    done = true;
                }
            } else {
                probe.waitForEvents(deadline);
            }
        }
        if (!done)
            ++clicks.failed;
        const auto xclip = capture({"xclip", "-o", "-selection", "clipboard"}, settings.log);
        clicks.xclipMs.push_back(xclip.ms);
        if (xclip.ok && xclip.out == expected)
            ++clicks.xclipAgreed;
    }
    return clicks;
}

// One start of a program. The warm-up only fills the caches; the last run goes on to the
// idle and click measures.
bool runOnce(bench::XProbe &probe, const Program &program, bool warmUp, bool last,
             const Settings &settings, Results &results) {
    const Point screen = probe.screenSize();
    // The pointer waits in a corner, away from where either window appears.
    probe.movePointer({10, screen.y - 10});
    probe.runUntil(Clock::now() + 50ms);
    probe.forgetMapped();
    const Child child = launch(program.path, settings.log);
    const auto found = probe.waitForWindow(child.pid, 359, 245, child.started + 20s);
    if (!found) {
        std::fprintf(stderr, "zib_bench: no 359 x 245 window of %s appeared\n",
                     program.path.c_str());
        stop(child.pid);
        return false;
    }
    if (!warmUp) {
        results.mappedMs.push_back(msBetween(child.started, found->at));
        if (!found->byEvent)
            ++results.scanned;
        probe.runUntil(found->at + 2s);
        if (const auto cpu = bench::sampleCpu(child.pid))
            results.startCpuMs.push_back(cpu->cpuMs);
        if (const auto memory = bench::readMemory(child.pid)) {
            results.rssKb.push_back(double(memory->rssKb));
            results.pssKb.push_back(double(memory->pssKb));
        }
        if (last) {
            results.idle = measureIdle(probe, child.pid, settings);
            results.clicks = measureClicks(probe, found->window, program, settings);
        }
    }
    stop(child.pid);
    return true;
}

// ---- the table

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string ratio(double ours, double base) {
    return base > 0 ? fixed(ours / base, 2) : std::string("-");
}

void row(const std::string &what, const std::string &ours, const std::string &base,
         const std::string &r) {
    std::printf("%-44s %12s %12s %8s\n", what.c_str(), ours.c_str(), base.c_str(), r.c_str());
}

void printTable(const Program &zib, const Results &a, const Program &base, const Results &b,
                const Settings &settings) {
    const double zibStart = median(a.mappedMs) - zib.waitMs;
    const double baseStart = median(b.mappedMs) - base.waitMs;
    std::printf("\n%d runs of each program after one warm-up, taken in turn; medians.\n\n",
                int(a.mappedMs.size()));
    row("", "zib", "baseline", "ratio");
    row("(a) startup, exec to mapped (ms)", fixed(zibStart, 1), fixed(baseStart, 1),
        ratio(zibStart, baseStart));
    row("    zib: exec to mapped, the 1 s wait kept", fixed(median(a.mappedMs), 1), "", "");
    row("    range over the runs (ms)",
        fixed(minOf(a.mappedMs) - zib.waitMs, 1) + "-" + fixed(maxOf(a.mappedMs) - zib.waitMs, 1),
        fixed(minOf(b.mappedMs), 1) + "-" + fixed(maxOf(b.mappedMs), 1), "");
    const double zibCpu = median(a.startCpuMs), baseCpu = median(b.startCpuMs);
    row("    CPU, exec to 2 s after mapped (ms)", fixed(zibCpu, 0), fixed(baseCpu, 0),
        ratio(zibCpu, baseCpu));
    const double zibRss = median(a.rssKb) / 1024, baseRss = median(b.rssKb) / 1024;
    const double zibPss = median(a.pssKb) / 1024, basePss = median(b.pssKb) / 1024;
    row("(b) resident (RSS), 2 s after mapped (MiB)", fixed(zibRss, 1), fixed(baseRss, 1),
        ratio(zibRss, baseRss));
    row("    proportional (PSS) (MiB)", fixed(zibPss, 1), fixed(basePss, 1),
        ratio(zibPss, basePss));
    const std::string idle = "over " + std::to_string(settings.idleSeconds) + " idle s";
    if (a.idle.ok && b.idle.ok) {
        row("(c) CPU, utime+stime " + idle + " (ms)", fixed(a.idle.cpuMs(), 0),
            fixed(b.idle.cpuMs(), 0), ratio(a.idle.cpuMs(), b.idle.cpuMs()));
        row("    run time, thread schedstat (ms)", fixed(a.idle.runMs(), 3),
            fixed(b.idle.runMs(), 3), ratio(a.idle.runMs(), b.idle.runMs()));
        row("    wakeups, context switches", std::to_string(a.idle.wakeups()),
            std::to_string(b.idle.wakeups()),
            ratio(double(a.idle.wakeups()), double(b.idle.wakeups())));
        row("    threads", std::to_string(a.idle.after.threads),
            std::to_string(b.idle.after.threads), "");
    } else {
        row("(c) idle cost", "not read", "not read", "");
    }
    if (a.idle.perf && b.idle.perf) {
        row("    perf stat: context switches", fixed(a.idle.perf->contextSwitches, 0),
            fixed(b.idle.perf->contextSwitches, 0),
            ratio(a.idle.perf->contextSwitches, b.idle.perf->contextSwitches));
        row("    perf stat: task-clock (ms)", fixed(a.idle.perf->taskClockMs, 3),
            fixed(b.idle.perf->taskClockMs, 3),
            ratio(a.idle.perf->taskClockMs, b.idle.perf->taskClockMs));
    } else {
        row("    perf stat", "n/a", "n/a", "");
    }
    const double zibClick = median(a.clicks.ms), baseClick = median(b.clicks.ms);
    row("(d) click to clipboard readable (ms)", fixed(zibClick, 2), fixed(baseClick, 2),
        ratio(zibClick, baseClick));
    row("    range (ms)", fixed(minOf(a.clicks.ms), 2) + "-" + fixed(maxOf(a.clicks.ms), 2),
        fixed(minOf(b.clicks.ms), 2) + "-" + fixed(maxOf(b.clicks.ms), 2), "");
    row("    clicks read back / clicks",
        std::to_string(a.clicks.ms.size()) + "/" + std::to_string(settings.clicks),
        std::to_string(b.clicks.ms.size()) + "/" + std::to_string(settings.clicks), "");
    row("    `xclip -o` printed the text",
        std::to_string(a.clicks.xclipAgreed) + "/" + std::to_string(settings.clicks),
        std::to_string(b.clicks.xclipAgreed) + "/" + std::to_string(settings.clicks), "");
    const double zibXclip = median(a.clicks.xclipMs), baseXclip = median(b.clicks.xclipMs);
    row("    `xclip -o` round trip, exec to exit (ms)", fixed(zibXclip, 2), fixed(baseXclip, 2),
        ratio(zibXclip, baseXclip));
    row("    click to readable / xclip round trip", ratio(zibClick, zibXclip),
        ratio(baseClick, baseXclip), "");
    if (a.scanned || b.scanned)
        std::printf("\nnote: %d + %d windows were found by the periodic scan, not by an event;"
                    " their startup is up to 100 ms late.\n",
                    a.scanned, b.scanned);
    std::printf("\n(a) zib's figure leaves out its deliberate %.0f ms wait. (d) alternates two"
                " places per program,\nzib's palette cells 0 and 1, the baseline's copy of the"
                " click position; timed from the\nXTest press to the expected text read back"
                " through a selection conversion.\n",
                zib.waitMs);
}

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: zib_bench ZIB BASELINE [--runs N] [--clicks N] "
                         "[--idle-seconds N] [--log FILE]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv) {
    Settings settings;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--runs" && hasValue)
            settings.runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--clicks" && hasValue)
            settings.clicks = std::max(2, std::atoi(argv[++i]));
        else if (arg == "--idle-seconds" && hasValue)
            settings.idleSeconds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--log" && hasValue)
            settings.log = argv[++i];
        else if (arg.rfind("--", 0) == 0)
            usage();
        else
            paths.push_back(arg);
    }
    if (paths.size() != 2)
        usage();

    // zib: client = window + 3 px frame; the palette's inner area at client (7, 122).
    constexpr int kTwipsPerPixel = 15;
    auto cellCentre = [](int n) {
        return Point{3 + 7 + zib::PaletteCellLeft(n) / kTwipsPerPixel + 9,
                     3 + 122 + zib::PaletteCellTop(n) / kTwipsPerPixel + 9};
    };
    Program zibProgram{"zib",
                       paths[0],
                       1000,
                       {cellCentre(0), cellCentre(1)},
                       {zib::PaletteCodes[0], zib::PaletteCodes[1]}};
    Program baseProgram{"baseline", paths[1], 0, {cellCentre(0), cellCentre(1)}, {}};
    for (int i = 0; i < 2; ++i)
        baseProgram.texts[i] =
            std::to_string(baseProgram.clicks[i].x) + "," + std::to_string(baseProgram.clicks[i].y);

    try {
        bench::XProbe probe;
        Results zibResults, baseResults;
        for (int run = 0; run <= settings.runs; ++run) {
            const bool warmUp = run == 0, last = run == settings.runs;
            std::fprintf(stderr, "zib_bench: run %d of %d%s\n", run, settings.runs,
                         warmUp ? " (warm-up)"
                         : last ? " (then idle and clicks)"
                                : "");
            if (!runOnce(probe, zibProgram, warmUp, last, settings, zibResults) ||
                !runOnce(probe, baseProgram, warmUp, last, settings, baseResults))
                return 1;
        }
        printTable(zibProgram, zibResults, baseProgram, baseResults, settings);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zib_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
