// Measures zib beside a minimal Qt Widgets program that shows the same things (a window of
// its size, a tray icon, 52 GIF pictures) on the X display in DISPLAY, the two taken in turn
// in every round: startup, memory, idle cost, the time from a click to the clipboard, and
// what minimise-restore cycles and many clicks leave behind. Prints figures and their
// per-round ratios; the exit status says only whether the measuring itself worked.

#include "catalogs/palette.h"
#include "pinger.h"
#include "procstat.h"
#include "stats.h"
#include "xprobe.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using zib::bench::Clock;
using zib::bench::maxOf;
using zib::bench::median;
using zib::bench::minOf;
using zib::bench::Point;
using namespace std::chrono_literals;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// ---- child processes

struct Child {
    pid_t pid = -1;
    Clock::time_point started;
};

// The child gets stdin from /dev/null, stdout and stderr into logPath, and dies with us.
pid_t spawn(const std::vector<std::string> &argv, const std::string &logPath, int stdoutFd = -1,
            const std::string &configHome = {}) {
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
        if (!configHome.empty())
            setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

Child launch(const std::string &path, const std::vector<std::string> &arguments,
             const std::string &logPath, const std::string &configHome) {
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Child child;
    child.started = Clock::now();
    child.pid = spawn(argv, logPath, -1, configHome);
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

// ---- the programs

struct Program {
    std::string name;
    std::string path;
    std::vector<std::string> arguments;
    double waitMs = 0;           // a deliberate wait before the window maps, taken off its startup
    Point clicks[2];             // window coordinates of the two places clicked in turn
    std::string texts[2];        // what each of them copies
    Point minimise;              // window coordinates of the place that hides it into the tray
    std::string configHome = {}; // its XDG_CONFIG_HOME, where its own copy of the user's rows is
    bool searchKey = false;      // Ctrl+F opens the field that takes what is typed
};

struct Settings {
    int rounds = 10;
    int clicks = 20; // timed clicks a round
    int idleSeconds = 40;
    int cycles = 1000;
    int growthClicks = 10000;
    std::string log = "/dev/null";
    bool userRows = false;       // only the user's rows: startup, freezes and reloads
    std::string typed = "amigo"; // the letters typed into the search, one at a time
    int reloads = 10;
};

constexpr double kNone = std::nan("");

// What one program cost in one round; kNone where it could not be read.
struct Figures {
    double startupMs = kNone; // exec to window mapped, less the wait
    double iconMs = kNone;    // exec to tray icon mapped
    double paintMs = kNone;   // exec to the window's first drawing, less the wait
    double rssMiB = kNone, pssMiB = kNone, anonMiB = kNone, threads = kNone;
    double startCpuMs = kNone; // schedstat run time from exec to 2 s after the map
    double idleCpuMs = kNone, idleRunMs = kNone, idleWakeups = kNone;
    double idleThreadsStarted = kNone, idleThreadsEnded = kNone;
    double clickMs = kNone; // median of the round's clicks, press to text read back
    double xclipMs = kNone; // median `xclip -o` round trip, exec to exit
    double clicksRead = 0, xclipAgreed = 0;
    // The longest wait of a ping sent every 10 ms, over an idle second, after the first key
    // typed, after any key, at the first reload and at any reload.
    double idleWaitMs = kNone, firstKeyWaitMs = kNone, keyWaitMs = kNone;
    double firstReloadWaitMs = kNone, reloadWaitMs = kNone;
    double reloadCpuMs = kNone; // utime + stime of the first reload, every thread's
    double rssFirstMiB = kNone, anonFirstMiB = kNone; // after the first reload
    double rssLastMiB = kNone, anonLastMiB = kNone;   // after the last
};

struct Growth {
    bool ok = false;
    int done = 0;
    double beforeKb = 0, afterKb = 0;
    double cpuMs = 0, ms = 0;
};

struct Running {
    Child child;
    Window window = 0;
};

const Point kCorner{10, 700};

std::optional<Running> start(zib::bench::XProbe &probe, const Program &program,
                             const Settings &settings, Figures *figures) {
    // The pointer waits in a corner, away from where either window appears.
    probe.movePointer(kCorner);
    probe.runUntil(Clock::now() + 50ms);
    probe.forgetMapped();
    Running running;
    running.child = launch(program.path, program.arguments, settings.log, program.configHome);
    const pid_t pid = running.child.pid;
    probe.watchTrayIcon(pid);
    const auto found = probe.waitForWindow(pid, 359, 245, running.child.started + 20s);
    if (!found) {
        std::fprintf(stderr, "zib_bench: no 359 x 245 window of %s appeared\n",
                     program.path.c_str());
        stop(pid);
        return std::nullopt;
    }
    running.window = found->window;
    probe.runUntil(found->at + 2s);
    if (!figures)
        return running;
    const auto started = running.child.started;
    figures->startupMs = msBetween(started, found->at) - program.waitMs;
    if (!found->byEvent)
        std::fprintf(stderr,
                     "zib_bench: %s's window was found by the periodic scan: its"
                     " startup may be up to 100 ms late\n",
                     program.name.c_str());
    if (const auto icon = probe.trayIconMapped(pid))
        figures->iconMs = msBetween(started, *icon);
    if (const auto paint = probe.firstDamage(found->window))
        figures->paintMs = msBetween(started, *paint) - program.waitMs;
    if (const auto cpu = zib::bench::sampleCpu(pid))
        figures->startCpuMs = cpu->runMs;
    return running;
}

void readMemory(pid_t pid, Figures &figures) {
    if (const auto memory = zib::bench::readMemory(pid)) {
        figures.rssMiB = double(memory->rssKb) / 1024;
        figures.pssMiB = double(memory->pssKb) / 1024;
        figures.anonMiB = double(memory->anonKb) / 1024;
        figures.threads = memory->threads;
    }
}

// Both programs at once: neither does anything, so each is alone as far as it knows.
void measureIdle(zib::bench::XProbe &probe, const std::vector<pid_t> &pids, int seconds,
                 std::vector<Figures *> figures) {
    std::vector<zib::bench::ThreadWatch> watches;
    for (pid_t pid : pids)
        watches.emplace_back(pid);
    std::vector<bool> ok(pids.size(), true);
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        for (size_t i = 0; i < watches.size(); ++i)
            ok[i] = ok[i] && watches[i].sample();
        if (Clock::now() >= until)
            break;
        probe.runUntil(std::min(until, Clock::now() + 20ms));
    }
    for (size_t i = 0; i < watches.size(); ++i) {
        if (!ok[i])
            continue;
        figures[i]->idleCpuMs = watches[i].cpuMs();
        figures[i]->idleRunMs = watches[i].runMs();
        figures[i]->idleWakeups = double(watches[i].wakeups());
        figures[i]->idleThreadsStarted = watches[i].started();
        figures[i]->idleThreadsEnded = watches[i].ended();
    }
}

// Sends one click and waits until the clipboard has a new owner; with `expected`, until
// that owner gives the text back. Returns the time taken, or nullopt.
std::optional<double> clickToClipboard(zib::bench::XProbe &probe, const std::string *expected) {
    unsigned long seen = probe.ownerChanges();
    const auto started = Clock::now();
    const auto deadline = started + 2s;
    probe.clickLeft();
    while (Clock::now() < deadline) {
        if (probe.ownerChanges() != seen && probe.owner() != None) {
            seen = probe.ownerChanges();
            if (!expected)
                return msBetween(started, Clock::now());
            const auto text = probe.readClipboard(deadline);
            if (text && *text == *expected)
                return msBetween(started, Clock::now());
        } else {
            probe.waitForEvents(deadline);
        }
    }
    return std::nullopt;
}

void measureClicks(zib::bench::XProbe &probe, const Running &running, const Program &program,
                   const Settings &settings, Figures &figures) {
    const auto origin = probe.rootPosition(running.window);
    if (!origin)
        return;
    std::vector<double> ms, xclipMs;
    for (int i = 0; i < settings.clicks; ++i) {
        const Point at = program.clicks[i % 2];
        probe.movePointer({origin->x + at.x, origin->y + at.y});
        // Let the motion and any hover repaint settle before the clock starts.
        probe.runUntil(Clock::now() + 30ms);
        if (const auto taken = clickToClipboard(probe, &program.texts[i % 2]))
            ms.push_back(*taken);
        const auto xclip = capture({"xclip", "-o", "-selection", "clipboard"}, settings.log);
        xclipMs.push_back(xclip.ms);
        if (xclip.ok && xclip.out == program.texts[i % 2])
            ++figures.xclipAgreed;
    }
    figures.clicksRead = double(ms.size());
    if (!ms.empty())
        figures.clickMs = median(ms);
    figures.xclipMs = median(xclipMs);
}

// Repeats `step` count times after a few unmeasured ones, and reads what the process kept.
Growth measureGrowth(zib::bench::XProbe &probe, pid_t pid, int count,
                     const std::function<bool(int)> &step) {
    Growth growth;
    constexpr int kWarmUp = 10; // first uses build what every later one reuses
    for (int i = 0; i < kWarmUp; ++i)
        if (!step(i))
            return growth;
    probe.runUntil(Clock::now() + 200ms);
    const auto before = zib::bench::readMemory(pid);
    const auto cpuBefore = zib::bench::sampleCpu(pid);
    const auto started = Clock::now();
    for (; growth.done < count; ++growth.done)
        if (!step(kWarmUp + growth.done))
            break;
    growth.ms = msBetween(started, Clock::now());
    probe.runUntil(Clock::now() + 200ms);
    const auto after = zib::bench::readMemory(pid);
    const auto cpuAfter = zib::bench::sampleCpu(pid);
    if (!before || !after || !cpuBefore || !cpuAfter)
        return growth;
    growth.ok = growth.done == count;
    growth.beforeKb = double(before->rssKb);
    growth.afterKb = double(after->rssKb);
    growth.cpuMs = cpuAfter->cpuMs - cpuBefore->cpuMs;
    return growth;
}

// Minimise through the window's own glyph, restore through the tray icon's menu.
Growth measureCycles(zib::bench::XProbe &probe, const Running &running, const Program &program,
                     int count, int *repressed) {
    const pid_t pid = running.child.pid;
    const Window window = running.window;
    return measureGrowth(probe, pid, count, [&](int) {
        const auto origin = probe.rootPosition(window);
        if (!origin)
            return false;
        probe.movePointer({origin->x + program.minimise.x, origin->y + program.minimise.y});
        probe.clickLeft();
        std::optional<zib::bench::Box> icon, menu;
        if (!probe.waitUntil(
                [&] { return !probe.viewable(window) && (icon = probe.trayIcon(pid)); },
                Clock::now() + 5s)) {
            std::fprintf(stderr, "zib_bench: %s did not go into the tray\n", program.name.c_str());
            return false;
        }
        probe.movePointer(icon->centre());
        // A press that reaches an icon the tray is still docking opens nothing: press again.
        for (int press = 0; !menu; ++press) {
            if (press == 5) {
                std::fprintf(stderr, "zib_bench: %s showed no tray menu\n", program.name.c_str());
                return false;
            }
            if (press > 0)
                ++*repressed;
            probe.click(3);
            probe.waitUntil([&] { return bool(menu = probe.popup(pid)); }, Clock::now() + 1s);
        }
        probe.movePointer(menu->centre());
        probe.clickLeft();
        if (probe.waitUntil(
                [&] { return probe.viewable(window) && !probe.trayIcon(pid) && !probe.popup(pid); },
                Clock::now() + 5s))
            return true;
        std::fprintf(stderr, "zib_bench: %s did not come back from the tray\n",
                     program.name.c_str());
        return false;
    });
}

Growth measureClickGrowth(zib::bench::XProbe &probe, const Running &running, const Program &program,
                          int count) {
    const auto origin = probe.rootPosition(running.window);
    if (!origin)
        return {};
    return measureGrowth(probe, running.child.pid, count, [&](int i) {
        const Point at = program.clicks[i % 2];
        probe.movePointer({origin->x + at.x, origin->y + at.y});
        return clickToClipboard(probe, nullptr).has_value();
    });
}

// ---- freezes and reloads

// Waits, from at least `least` after `from`, until the process has been quiet for a 200 ms
// span (under 4 ms of its threads' run time): what it was set doing is done. False at the
// deadline.
bool waitQuiet(zib::bench::XProbe &probe, pid_t pid, Clock::time_point from, Clock::duration least,
               Clock::time_point deadline) {
    probe.runUntil(from + least);
    auto last = zib::bench::sampleCpu(pid);
    while (last && Clock::now() < deadline) {
        probe.runUntil(Clock::now() + 200ms);
        const auto now = zib::bench::sampleCpu(pid);
        if (!now)
            return false;
        const double run = now->runMs - last->runMs, ticks = now->cpuMs - last->cpuMs;
        // A thread that ended in the span takes its run time along: look at another span.
        if (run >= 0 && run < 4 && ticks <= 10)
            return true;
        last = now;
    }
    return false;
}

// Sets the program going with `act`, waits until it is done and every ping sent meanwhile
// is answered, and gives the longest wait of those pings; with `cpuMs`, what it took of the CPU.
std::optional<double> longestFreeze(zib::bench::XProbe &probe, const zib::bench::Pinger &pinger,
                                    pid_t pid, Clock::duration least,
                                    const std::function<void()> &act, double *cpuMs = nullptr) {
    const auto cpuBefore = zib::bench::sampleCpu(pid);
    const auto from = Clock::now();
    act();
    const auto deadline = from + 60s;
    if (!waitQuiet(probe, pid, from, least, deadline))
        return std::nullopt;
    const auto quiet = Clock::now();
    if (!pinger.waitAnswered(quiet, deadline))
        return std::nullopt;
    if (cpuMs) {
        const auto cpuAfter = zib::bench::sampleCpu(pid);
        if (!cpuBefore || !cpuAfter)
            return std::nullopt;
        *cpuMs = cpuAfter->cpuMs - cpuBefore->cpuMs;
    }
    return pinger.longestWaitMs(from, quiet);
}

// The program's emoticons.tsv put back by a rename, as an editor saves it, with one more
// row that differs each time.
bool rewriteRows(const std::string &configHome, const std::string &rows, int version) {
    const std::string path = configHome + "/zib/emoticons.tsv", next = path + ".bench-new";
    const int fd = open(next.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const std::string text =
        rows + "Recarga " + std::to_string(version) + "\t(R_" + std::to_string(version) + ")\n";
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    return close(fd) == 0 && written && rename(next.c_str(), path.c_str()) == 0;
}

std::string readAll(const std::string &path) {
    std::string text;
    if (FILE *file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

// With the program running and idle: a ping every 10 ms while it idles for a second, while
// keys are typed into its search (or its filter) one at a time and taken back, and while its
// user's rows are read again `settings.reloads` times; its memory after the first reload and
// after the last.
bool measureFreezes(zib::bench::XProbe &probe, const Running &running, const Program &program,
                    const Settings &settings, Figures &figures) {
    const pid_t pid = running.child.pid;
    zib::bench::Pinger pinger(running.window);
    const auto idleFrom = Clock::now();
    probe.runUntil(idleFrom + 1s);
    if (!pinger.waitAnswered(Clock::now(), Clock::now() + 10s))
        return false;
    figures.idleWaitMs = pinger.longestWaitMs(idleFrom, Clock::now());

    probe.focus(running.window);
    probe.runUntil(Clock::now() + 200ms);
    if (program.searchKey) {
        probe.pressKey(XK_f, true);
        if (!waitQuiet(probe, pid, Clock::now(), 300ms, Clock::now() + 30s))
            return false;
    }
    std::vector<unsigned long> keys;
    for (char c : settings.typed)
        keys.push_back(XStringToKeysym(std::string(1, c).c_str()));
    keys.insert(keys.end(), settings.typed.size(), XK_BackSpace);
    double longest = 0;
    for (size_t k = 0; k < keys.size(); ++k) {
        const auto wait = longestFreeze(probe, pinger, pid, 150ms, [&] {
            probe.pressKey(keys[k]);
            pinger.pingNow();
        });
        if (!wait) {
            std::fprintf(stderr, "zib_bench: %s did not settle after a key\n",
                         program.name.c_str());
            return false;
        }
        if (k == 0)
            figures.firstKeyWaitMs = *wait;
        longest = std::max(longest, *wait);
    }
    figures.keyWaitMs = longest;
    if (program.searchKey)
        probe.pressKey(XK_Escape);

    // The rows as the first round found them: each round starts from the last round's.
    static std::map<std::string, std::string> originals;
    if (!originals.count(program.configHome))
        originals[program.configHome] = readAll(program.configHome + "/zib/emoticons.tsv");
    const std::string &rows = originals[program.configHome];
    longest = 0;
    for (int r = 0; r < settings.reloads; ++r) {
        bool written = true;
        const auto wait = longestFreeze(
            probe, pinger, pid, 500ms,
            [&] { written = rewriteRows(program.configHome, rows, r + 1); },
            r == 0 ? &figures.reloadCpuMs : nullptr);
        if (!written || !wait) {
            std::fprintf(stderr, "zib_bench: %s did not settle after a reload\n",
                         program.name.c_str());
            return false;
        }
        if (r == 0)
            figures.firstReloadWaitMs = *wait;
        longest = std::max(longest, *wait);
        if (r == 0 || r + 1 == settings.reloads) {
            const auto memory = zib::bench::readMemory(pid);
            if (!memory)
                return false;
            (r == 0 ? figures.rssFirstMiB : figures.rssLastMiB) = double(memory->rssKb) / 1024;
            (r == 0 ? figures.anonFirstMiB : figures.anonLastMiB) = double(memory->anonKb) / 1024;
        }
    }
    figures.reloadWaitMs = longest;
    return true;
}

// ---- the table

std::string fixed(double value, int decimals) {
    if (std::isnan(value))
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void row(const std::string &what, const std::string &ours, const std::string &base,
         const std::string &low = "", const std::string &mid = "", const std::string &high = "") {
    std::printf("%-46s %9s %9s %7s %7s %7s\n", what.c_str(), ours.c_str(), base.c_str(),
                low.c_str(), mid.c_str(), high.c_str());
}

struct Measure {
    const char *what;
    double Figures::*field;
    int decimals;
};

void printMeasure(const Measure &m, const std::vector<Figures> &zib,
                  const std::vector<Figures> &base) {
    std::vector<double> ours, theirs, ratios;
    for (size_t r = 0; r < zib.size() && r < base.size(); ++r) {
        const double a = zib[r].*m.field, b = base[r].*m.field;
        if (!std::isnan(a))
            ours.push_back(a);
        if (!std::isnan(b))
            theirs.push_back(b);
        if (!std::isnan(a) && !std::isnan(b) && b > 0)
            ratios.push_back(a / b);
    }
    const auto mid = [](const std::vector<double> &v) { return v.empty() ? kNone : median(v); };
    if (ratios.empty()) {
        row(m.what, fixed(mid(ours), m.decimals), fixed(mid(theirs), m.decimals), "-", "-", "-");
        return;
    }
    row(m.what, fixed(mid(ours), m.decimals), fixed(mid(theirs), m.decimals),
        fixed(minOf(ratios), 2), fixed(median(ratios), 2), fixed(maxOf(ratios), 2));
}

const Measure kStartupMeasures[] = {
    {"startup: exec to window mapped, less wait (ms)", &Figures::startupMs, 1},
    {"exec to tray icon mapped (ms)", &Figures::iconMs, 1},
    {"exec to first paint, less wait (ms)", &Figures::paintMs, 1},
    {"resident memory (RSS) (MiB)", &Figures::rssMiB, 2},
    {"proportional memory (PSS) (MiB)", &Figures::pssMiB, 2},
    {"anonymous memory (RssAnon) (MiB)", &Figures::anonMiB, 2},
    {"threads", &Figures::threads, 0},
    {"CPU, exec to 2 s after mapped, schedstat (ms)", &Figures::startCpuMs, 1},
};

void printTextTable(const std::vector<Figures> &a, const std::vector<Figures> &b) {
    std::printf("\nThe baseline again with the text and lists zib shows, in zib's faces and places"
                "\n(zib_baseline --text, whose preview also shows what a click copies); %zu more"
                "\nrounds of the two in turn, measured the same way:"
                "\n\n",
                a.size());
    row("", "zib", "+ text", "min", "median", "max");
    for (const Measure &m : kStartupMeasures)
        printMeasure(m, a, b);
    printMeasure({"click to clipboard readable (ms)", &Figures::clickMs, 2}, a, b);
}

void printGrowth(const std::string &what, const Growth &zib, const Growth &base) {
    auto kib = [](const Growth &g) { return g.ok ? fixed((g.afterKb - g.beforeKb), 0) : "-"; };
    row(what + ": RSS growth (KiB)", kib(zib), kib(base));
    auto perStep = [](const Growth &g, double total) {
        return g.ok && g.done > 0 ? fixed(total / g.done, 3) : "-";
    };
    row("    CPU a step (ms)", perStep(zib, zib.cpuMs), perStep(base, base.cpuMs));
    row("    time a step (ms)", perStep(zib, zib.ms), perStep(base, base.ms));
    row("    steps done", std::to_string(zib.done), std::to_string(base.done));
}

void printTable(const Program &zib, const std::vector<Figures> &a, const std::vector<Figures> &b,
                const Growth cycles[2], const Growth clicks[2], const Settings &settings) {
    std::printf("\n%zu rounds, the two programs taken in turn in each (the first alternates);"
                "\nmedians of the rounds, and the ratio zib / baseline of each round:"
                " min, median, max.\n\n",
                a.size());
    row("", "zib", "baseline", "min", "median", "max");
    const std::string idle = " over " + std::to_string(settings.idleSeconds) + " idle s";
    for (const Measure &m : kStartupMeasures)
        printMeasure(m, a, b);
    const std::string idleCpu = "CPU" + idle + " (ms)";
    const std::string idleRun = "    run time, thread schedstat (ms)";
    const std::string wakeups = "wakeups (context switches)" + idle;
    const Measure idleMeasures[] = {
        {idleCpu.c_str(), &Figures::idleCpuMs, 0},
        {idleRun.c_str(), &Figures::idleRunMs, 3},
        {wakeups.c_str(), &Figures::idleWakeups, 0},
        {"    threads started in the idle time", &Figures::idleThreadsStarted, 0},
        {"    threads ended in the idle time", &Figures::idleThreadsEnded, 0},
        {"click to clipboard readable (ms)", &Figures::clickMs, 2},
        {"    `xclip -o` round trip, for scale (ms)", &Figures::xclipMs, 2},
        {"    clicks read back a round", &Figures::clicksRead, 0},
        {"    `xclip -o` printed the text, a round", &Figures::xclipAgreed, 0},
    };
    for (const Measure &m : idleMeasures)
        printMeasure(m, a, b);
    std::printf("\n");
    printGrowth(std::to_string(settings.cycles) + " minimise/restore cycles", cycles[0], cycles[1]);
    printGrowth(std::to_string(settings.growthClicks) + " clicks", clicks[0], clicks[1]);
    std::printf(
        "\nzib's startup and first paint leave out its deliberate %.0f ms wait; its tray icon\n"
        "comes before the wait. Memory is read with both programs running, so both share\n"
        "the same pages. Startup CPU is the run time in the threads' schedstat (ns).\n"
        "Idle threads are sampled every 20 ms; utime+stime counts ended threads too. Clicks "
        "alternate two places per program, zib's palette cells 0 and 1,\n"
        "the baseline's copy of the click position; timed from the XTest press to the\n"
        "expected text read back through a selection conversion. A cycle presses the\n"
        "minimise glyph's place, then \"Mostrar\" in the tray icon's menu.\n",
        zib.waitMs);
}

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: zib_bench ZIB BASELINE [--rounds N] [--clicks N] "
                         "[--idle-seconds N] [--cycles N] [--growth-clicks N] [--log FILE]\n"
                         "       zib_bench ZIB BASELINE --user-rows ZIB_CONFIG BASELINE_CONFIG "
                         "[--rounds N] [--reloads N] [--type LETTERS] [--log FILE]\n");
    std::exit(2);
}

// One round: the pair started in turn (the first alternates between rounds), their memory
// read with both running, `during` run while they still are, then both stopped. False when
// either could not start.
using During = std::function<void(const int order[2], Running running[2], Figures f[2])>;
bool runRound(zib::bench::XProbe &probe, const Program *pair[2], const Settings &settings,
              int round, std::vector<Figures> figures[2], const During &during) {
    const int order[2] = {round % 2, 1 - round % 2};
    Figures f[2];
    std::optional<Running> started[2];
    for (int p : order) {
        started[p] = start(probe, *pair[p], settings, &f[p]);
        if (!started[p]) {
            if (started[1 - p])
                stop(started[1 - p]->child.pid);
            return false;
        }
    }
    Running running[2] = {*started[0], *started[1]};
    for (int p : order)
        readMemory(running[p].child.pid, f[p]);
    if (during)
        during(order, running, f);
    for (int p : order) {
        stop(running[p].child.pid);
        figures[p].push_back(f[p]);
    }
    return true;
}

int measure(const Program programs[3], const Settings &settings) {
    zib::bench::XProbe probe;
    std::vector<Figures> figures[2];
    Growth cycles[2], clicks[2];
    int repressed[2] = {0, 0};
    // One unmeasured start of each fills the caches.
    for (int p = 0; p < 3; ++p) {
        std::fprintf(stderr, "zib_bench: warm-up, %s\n", programs[p].name.c_str());
        const auto running = start(probe, programs[p], settings, nullptr);
        if (!running)
            return 1;
        stop(running->child.pid);
    }
    const Program *pair[2] = {&programs[0], &programs[1]};
    for (int round = 0; round < settings.rounds; ++round) {
        const bool last = round + 1 == settings.rounds;
        std::fprintf(stderr, "zib_bench: round %d of %d%s\n", round + 1, settings.rounds,
                     last ? " (then the cycles and the clicks)" : "");
        const bool ran =
            runRound(probe, pair, settings, round, figures,
                     [&](const int order[2], Running running[2], Figures f[2]) {
                         measureIdle(probe, {running[0].child.pid, running[1].child.pid},
                                     settings.idleSeconds, {&f[0], &f[1]});
                         for (int i = 0; i < 2; ++i)
                             measureClicks(probe, running[order[i]], programs[order[i]], settings,
                                           f[order[i]]);
                         for (int i = 0; last && i < 2; ++i) {
                             const int p = order[i];
                             cycles[p] = measureCycles(probe, running[p], programs[p],
                                                       settings.cycles, &repressed[p]);
                             clicks[p] = measureClickGrowth(probe, running[p], programs[p],
                                                            settings.growthClicks);
                         }
                     });
        if (!ran)
            return 1;
    }
    // Startup and memory again, against the baseline that also shows zib's text and lists.
    std::vector<Figures> withText[2];
    pair[1] = &programs[2];
    for (int round = 0; round < settings.rounds; ++round) {
        std::fprintf(stderr, "zib_bench: with text, round %d of %d\n", round + 1, settings.rounds);
        const bool ran = runRound(probe, pair, settings, round, withText,
                                  [&](const int order[2], Running running[2], Figures f[2]) {
                                      for (int i = 0; i < 2; ++i)
                                          measureClicks(probe, running[order[i]], *pair[order[i]],
                                                        settings, f[order[i]]);
                                  });
        if (!ran)
            return 1;
    }
    printTable(programs[0], figures[0], figures[1], cycles, clicks, settings);
    std::printf("Tray icons pressed a second time in the cycles: zib %d, baseline %d.\n",
                repressed[0], repressed[1]);
    printTextTable(withText[0], withText[1]);
    return 0;
}

void printRowsTable(const std::vector<Figures> &a, const std::vector<Figures> &b,
                    const Settings &settings) {
    std::printf("\nThe user's own rows, %zu rounds of zib beside zib_baseline --text with the same"
                "\nrows (each program its own copy); medians, and the ratio zib / baseline of each"
                "\nround: min, median, max.\n\n",
                a.size());
    row("", "zib", "baseline", "min", "median", "max");
    for (const Measure &m : kStartupMeasures)
        printMeasure(m, a, b);
    const std::string typed = "    after any key (" + settings.typed + ", BackSpace x" +
                              std::to_string(settings.typed.size()) + ")";
    const std::string reloads = "    at any of " + std::to_string(settings.reloads) + " reloads";
    const std::string last = "RSS after the last of the reloads (MiB)";
    const std::string lastAnon = "RssAnon after the last of the reloads (MiB)";
    const Measure measures[] = {
        {"longest wait of a ping (ms): idle, 1 s", &Figures::idleWaitMs, 1},
        {"    after the first letter typed", &Figures::firstKeyWaitMs, 1},
        {typed.c_str(), &Figures::keyWaitMs, 1},
        {"    at the first reload of the rows", &Figures::firstReloadWaitMs, 1},
        {reloads.c_str(), &Figures::reloadWaitMs, 1},
        {"CPU of the first reload (ms, 10 ms ticks)", &Figures::reloadCpuMs, 0},
        {"RSS after the first reload (MiB)", &Figures::rssFirstMiB, 2},
        {last.c_str(), &Figures::rssLastMiB, 2},
        {"RssAnon after the first reload (MiB)", &Figures::anonFirstMiB, 2},
        {lastAnon.c_str(), &Figures::anonLastMiB, 2},
    };
    for (const Measure &m : measures)
        printMeasure(m, a, b);
    std::printf(
        "\nA ping is _NET_WM_PING sent to the window every 10 ms by a client of its own; Qt\n"
        "answers it on the thread that handles the window's events, so its wait is how long\n"
        "that thread was busy (one frame is 16.7 ms). The keys go to zib's search (Ctrl+F\n"
        "first) and to the baseline's filter line; a reload is emoticons.tsv put back by a\n"
        "rename with one row changed. Each is timed until the program is quiet again (200 ms\n"
        "with under 4 ms of its threads' run time) and every ping sent meanwhile answered.\n");
}

int measureUserRows(const Program programs[3], const Settings &settings) {
    zib::bench::XProbe probe;
    for (int p : {0, 2}) {
        std::fprintf(stderr, "zib_bench: warm-up, %s\n", programs[p].name.c_str());
        const auto running = start(probe, programs[p], settings, nullptr);
        if (!running)
            return 1;
        stop(running->child.pid);
    }
    const Program *pair[2] = {&programs[0], &programs[2]};
    std::vector<Figures> figures[2];
    for (int round = 0; round < settings.rounds; ++round) {
        std::fprintf(stderr, "zib_bench: user rows, round %d of %d\n", round + 1, settings.rounds);
        bool measured = true;
        const bool ran =
            runRound(probe, pair, settings, round, figures,
                     [&](const int order[2], Running running[2], Figures f[2]) {
                         for (int i = 0; i < 2 && measured; ++i)
                             measured = measureFreezes(probe, running[order[i]], *pair[order[i]],
                                                       settings, f[order[i]]);
                     });
        if (!ran || !measured)
            return 1;
    }
    printRowsTable(figures[0], figures[1], settings);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    Settings settings;
    std::vector<std::string> paths;
    std::string configHomes[2];
    auto count = [&](int &i, int least) { return std::max(least, std::atoi(argv[++i])); };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--rounds" && hasValue)
            settings.rounds = count(i, 1);
        else if (arg == "--clicks" && hasValue)
            settings.clicks = count(i, 2);
        else if (arg == "--idle-seconds" && hasValue)
            settings.idleSeconds = count(i, 1);
        else if (arg == "--cycles" && hasValue)
            settings.cycles = count(i, 0);
        else if (arg == "--growth-clicks" && hasValue)
            settings.growthClicks = count(i, 0);
        else if (arg == "--log" && hasValue)
            settings.log = argv[++i];
        else if (arg == "--user-rows" && i + 2 < argc) {
            settings.userRows = true;
            configHomes[0] = argv[++i];
            configHomes[1] = argv[++i];
        } else if (arg == "--reloads" && hasValue)
            settings.reloads = count(i, 1);
        else if (arg == "--type" && hasValue && argv[i + 1][0] != '\0')
            settings.typed = argv[++i];
        else if (arg.rfind("--", 0) == 0)
            usage();
        else
            paths.push_back(arg);
    }
    if (paths.size() != 2)
        usage();

    // zib: client = window + 3 px frame; the palette's inner area at client (7, 122); the
    // minimise glyph at client (295, 0), 16 x 21.
    // Cells 25 pixels apart, 13 to a row, from (5, 5) in the palette.
    auto cellCentre = [](int n) {
        return Point{3 + 7 + 5 + 25 * (n % zib::kPaletteColumns) + 9,
                     3 + 122 + 5 + 25 * (n / zib::kPaletteColumns) + 9};
    };
    const Point minimise{3 + 303, 3 + 10};
    Program programs[3] = {
        {"zib",
         paths[0],
         {},
         1000,
         {cellCentre(0), cellCentre(1)},
         {zib::kPictures[0].copied, zib::kPictures[1].copied},
         minimise},
        {"baseline", paths[1], {}, 0, {cellCentre(0), cellCentre(1)}, {}, minimise}};
    for (int i = 0; i < 2; ++i)
        programs[1].texts[i] =
            std::to_string(programs[1].clicks[i].x) + "," + std::to_string(programs[1].clicks[i].y);
    programs[2] = programs[1];
    programs[2].name = "baseline with text";
    programs[2].arguments = {"--text"};
    programs[0].searchKey = true;
    programs[0].configHome = configHomes[0];
    programs[2].configHome = configHomes[1];

    try {
        return settings.userRows ? measureUserRows(programs, settings)
                                 : measure(programs, settings);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zib_bench: %s\n", e.what());
        return 1;
    }
}
