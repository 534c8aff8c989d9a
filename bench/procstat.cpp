#include "procstat.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zib::bench {

namespace {

std::string procPath(pid_t pid, const std::string &rest) {
    return "/proc/" + std::to_string(pid) + "/" + rest;
}

// The number after "Name:" in a file of "Name: value" lines; -1 when absent.
long field(const std::string &path, const std::string &name) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, name.size(), name) == 0 && line.size() > name.size() &&
            line[name.size()] == ':')
            return std::stol(line.substr(name.size() + 1));
    }
    return -1;
}

} // namespace

std::optional<Memory> readMemory(pid_t pid) {
    Memory memory;
    memory.rssKb = field(procPath(pid, "status"), "VmRSS");
    memory.pssKb = field(procPath(pid, "smaps_rollup"), "Pss");
    memory.anonKb = field(procPath(pid, "status"), "RssAnon");
    memory.threads = int(field(procPath(pid, "status"), "Threads"));
    if (memory.rssKb < 0 || memory.pssKb < 0 || memory.anonKb < 0 || memory.threads < 0)
        return std::nullopt;
    return memory;
}

std::optional<CpuSample> sampleCpu(pid_t pid) {
    std::ifstream stat(procPath(pid, "stat"));
    std::string text;
    if (!std::getline(stat, text))
        return std::nullopt;
    // The command name may hold blanks and parentheses; the fields start after the last ')'.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) // state (field 3) up to cmajflt (field 13)
        fields >> skip;
    long long utime = 0, stime = 0;
    if (!(fields >> utime >> stime))
        return std::nullopt;
    CpuSample sample;
    sample.cpuMs = double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));

    // Context switches in /proc/PID/status are the main thread's alone; sum every thread.
    DIR *tasks = opendir(procPath(pid, "task").c_str());
    if (!tasks)
        return std::nullopt;
    while (const dirent *entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = "task/" + std::string(entry->d_name) + "/";
        const long voluntary = field(procPath(pid, task + "status"), "voluntary_ctxt_switches");
        const long involuntary =
            field(procPath(pid, task + "status"), "nonvoluntary_ctxt_switches");
        if (voluntary < 0 || involuntary < 0)
            continue; // ended while we looked
        std::ifstream schedstat(procPath(pid, task + "schedstat"));
        long long ns = 0;
        schedstat >> ns;
        sample.threads[std::stol(entry->d_name)] = {voluntary + involuntary, ns};
        sample.runMs += double(ns) / 1e6;
    }
    closedir(tasks);
    return sample;
}

bool ThreadWatch::sample() {
    const auto now = sampleCpu(m_pid);
    if (!now)
        return false;
    for (const auto &[id, counts] : now->threads) {
        if (!m_seen.count(id))
            m_start[id] = m_samples == 0 ? counts : ThreadCounts{};
        m_seen[id] = counts;
    }
    if (m_samples++ == 0)
        m_first = *now;
    m_last = *now;
    return true;
}

double ThreadWatch::runMs() const {
    long long ns = 0;
    for (const auto &[id, counts] : m_seen)
        ns += counts.runNs - m_start.at(id).runNs;
    return double(ns) / 1e6;
}

long long ThreadWatch::wakeups() const {
    long long switches = 0;
    for (const auto &[id, counts] : m_seen)
        switches += counts.switches - m_start.at(id).switches;
    return switches;
}

int ThreadWatch::started() const {
    return int(m_seen.size() - m_first.threads.size());
}

int ThreadWatch::ended() const {
    int gone = 0;
    for (const auto &[id, counts] : m_seen)
        gone += m_last.threads.count(id) ? 0 : 1;
    return gone;
}

} // namespace zib::bench
