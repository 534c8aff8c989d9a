#pragma once

// What the kernel says a running process costs, read from /proc.

#include <optional>

#include <sys/types.h>

namespace bench {

struct Memory {
    long rssKb = 0; // VmRSS in /proc/PID/status
    long pssKb = 0; // Pss in /proc/PID/smaps_rollup: shared pages split among their users
};
std::optional<Memory> readMemory(pid_t pid);

struct CpuSample {
    double cpuMs = 0;   // utime + stime of /proc/PID/stat, whole process, tick resolution
    double runMs = 0;   // the threads' run time from their schedstat, nanosecond resolution
    long voluntary = 0; // context switches of every thread, from /proc/PID/task/*/status
    long involuntary = 0;
    int threads = 0;
};
std::optional<CpuSample> sampleCpu(pid_t pid);

} // namespace bench
