#include "procstat.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace bench {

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
    if (memory.rssKb < 0 || memory.pssKb < 0)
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
    long long runNs = 0;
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
        runNs += ns;
        sample.voluntary += voluntary;
        sample.involuntary += involuntary;
        ++sample.threads;
    }
    closedir(tasks);
    sample.runMs = double(runNs) / 1e6;
    return sample;
}

} // namespace bench
