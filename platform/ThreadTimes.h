#pragma once
// The processor time this program's threads have used, thread by thread (Linux: each thread's
// "stat" and "comm" under /proc/self/task). A frame measure reads it before and after a run of
// frames: what each thread spent a frame moves less with the machine's other load than a frame's
// wall time does, and the drawing driver's own threads (a software rasteriser's) show beside the
// program's.
//
//     const std::vector<ThreadCpuTime> before = ReadThreadCpuTimes();
//     ... the frames ...
//     for (const ThreadCpuGroup& group : GroupThreadCpuTimes(before, ReadThreadCpuTimes()))
//         LogInfo("%s x%d: %.1f ms", group.name.c_str(), group.threads, group.cpuMs);

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ThreadCpuTime {
    int id = 0;           // the thread's id; the process id for the main thread
    std::string name;     // as the thread named itself (at most 15 characters)
    double cpuMs = 0.0;   // user and system time since the thread started
};

// Every thread of this process; empty where the system has no per-thread record.
std::vector<ThreadCpuTime> ReadThreadCpuTimes();

// A thread's "stat" line: its user and system time, in clock ticks, added up. False for text
// that is not such a line (nothing after the name's closing parenthesis, a field missing or not
// a number).
bool ParseThreadStat(std::string_view line, std::uint64_t& ticks);

struct ThreadCpuGroup {
    std::string name;     // the threads' name without its trailing number ("llvmpipe-1" -> "llvmpipe")
    int threads = 0;
    double cpuMs = 0.0;   // what the group's threads used between the two readings
    bool main = false;    // the group is the main thread alone
};

// What the threads used between two readings, the main thread a group of its own and the others
// grouped by name, dearest first. A thread that started after the first reading counts from its
// start; one that ended before the second is not there.
std::vector<ThreadCpuGroup> GroupThreadCpuTimes(const std::vector<ThreadCpuTime>& before,
                                                const std::vector<ThreadCpuTime>& after);
