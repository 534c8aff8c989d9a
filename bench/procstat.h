#pragma once

// What the kernel says a running process costs, read from /proc.

#include <map>
#include <optional>

#include <sys/types.h>

namespace zib::bench {

struct Memory {
    long rssKb = 0;  // VmRSS in /proc/PID/status
    long pssKb = 0;  // Pss in /proc/PID/smaps_rollup: shared pages split among their users
    long anonKb = 0; // RssAnon in /proc/PID/status
    int threads = 0; // Threads in /proc/PID/status
};
std::optional<Memory> readMemory(pid_t pid);

struct ThreadCounts {
    long long switches = 0; // voluntary and involuntary context switches
    long long runNs = 0;    // run time from its schedstat
};

struct CpuSample {
    double cpuMs = 0; // utime + stime of /proc/PID/stat, ended threads included, tick resolution
    double runMs = 0; // the live threads' run time from their schedstat, in nanoseconds
    std::map<long, ThreadCounts> threads; // every live thread by its id
};
std::optional<CpuSample> sampleCpu(pid_t pid);

// Follows a process's threads over an interval by sampling them: a thread that starts or
// ends in it counts with what it did while it was seen.
class ThreadWatch {
public:
    explicit ThreadWatch(pid_t pid) : m_pid(pid) {}
    bool sample(); // false once the process cannot be read

    double cpuMs() const { return m_last.cpuMs - m_first.cpuMs; }
    double runMs() const;
    long long wakeups() const;
    int started() const; // threads first seen after the first sample
    int ended() const;   // threads seen once and gone at the last sample

private:
    pid_t m_pid;
    int m_samples = 0;
    CpuSample m_first, m_last;
    std::map<long, ThreadCounts> m_seen;  // the latest counts of every thread ever seen
    std::map<long, ThreadCounts> m_start; // counts at first sight, zero for later threads
};

} // namespace zib::bench
