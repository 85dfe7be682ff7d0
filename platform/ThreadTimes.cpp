#include "platform/ThreadTimes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace {

// utime and stime are the 14th and 15th fields of the line; the state, the 3rd, is the first
// after the name.
constexpr int kUserTimeField = 14 - 3;
constexpr int kFieldsToSystemTime = 15 - 3 + 1;

// The whole of a small file; empty when it cannot be read.
std::string ReadSmallFile(const std::string& path)
{
    std::string text;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return text;
    char buffer[1024];
    ssize_t got;
    while ((got = ::read(file, buffer, sizeof buffer)) > 0 && text.size() < 64 * 1024)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(file);
    return text;
}

bool ParseNumber(std::string_view text, std::uint64_t& value)
{
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && last == end && !text.empty();
}

}  // namespace

bool ParseThreadStat(std::string_view line, std::uint64_t& ticks)
{
    // The name may hold spaces and parentheses of its own: the fields start after the last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string_view::npos)
        return false;
    std::string_view rest = line.substr(close + 1);
    std::uint64_t user = 0, system = 0;
    int field = 0;
    while (field < kFieldsToSystemTime) {
        const std::size_t start = rest.find_first_not_of(" \n");
        if (start == std::string_view::npos)
            return false;
        rest.remove_prefix(start);
        const std::size_t length = std::min(rest.find_first_of(" \n"), rest.size());
        const std::string_view token = rest.substr(0, length);
        rest.remove_prefix(length);
        if (field == kUserTimeField && !ParseNumber(token, user))
            return false;
        if (field == kUserTimeField + 1 && !ParseNumber(token, system))
            return false;
        ++field;
    }
    if (user > UINT64_MAX - system)
        return false;
    ticks = user + system;
    return true;
}

std::vector<ThreadCpuTime> ReadThreadCpuTimes()
{
    std::vector<ThreadCpuTime> threads;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks || ticksPerSecond <= 0) {
        if (tasks)
            ::closedir(tasks);
        return threads;
    }
    while (const dirent* entry = ::readdir(tasks)) {
        std::uint64_t id = 0;
        if (!ParseNumber(entry->d_name, id) || id > 0x7FFFFFFF)
            continue;
        const std::string folder = std::string("/proc/self/task/") + entry->d_name;
        std::uint64_t ticks = 0;
        if (!ParseThreadStat(ReadSmallFile(folder + "/stat"), ticks))
            continue;   // the thread ended while the list was read
        ThreadCpuTime thread;
        thread.id = static_cast<int>(id);
        thread.name = ReadSmallFile(folder + "/comm");
        while (!thread.name.empty() && (thread.name.back() == '\n' || thread.name.back() == ' '))
            thread.name.pop_back();
        thread.cpuMs = double(ticks) * 1000.0 / double(ticksPerSecond);
        threads.push_back(std::move(thread));
    }
    ::closedir(tasks);
    return threads;
}

std::vector<ThreadCpuGroup> GroupThreadCpuTimes(const std::vector<ThreadCpuTime>& before,
                                                const std::vector<ThreadCpuTime>& after)
{
    std::map<int, double> started;
    for (const ThreadCpuTime& thread : before)
        started[thread.id] = thread.cpuMs;
    const int mainId = static_cast<int>(::getpid());
    std::vector<ThreadCpuGroup> groups;
    for (const ThreadCpuTime& thread : after) {
        const auto earlier = started.find(thread.id);
        const double used = std::max(0.0, thread.cpuMs - (earlier != started.end() ? earlier->second : 0.0));
        std::string name = thread.name;
        const bool main = thread.id == mainId;
        if (!main) {
            while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '-' ||
                                     name.back() == ':' || name.back() == '_'))
                name.pop_back();
            if (name.empty())
                name = "thread";
        }
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const ThreadCpuGroup& g) { return g.main == main && g.name == name; });
        if (group == groups.end())
            group = groups.insert(groups.end(), ThreadCpuGroup{name, 0, 0.0, main});
        group->threads += 1;
        group->cpuMs += used;
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ThreadCpuGroup& a, const ThreadCpuGroup& b) { return a.cpuMs > b.cpuMs; });
    return groups;
}
