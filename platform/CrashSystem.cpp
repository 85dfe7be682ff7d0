#include "platform/CrashSystem.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

long gUtcOffsetSeconds = 0;  // local time minus UTC when prepared
int gProcessors = 1;
long gPageSize = 4096;

#if defined(__x86_64__)
constexpr int kProcessorType = 8664;
constexpr std::uint64_t kUserAddressSpace = 0x7ffffffff000ull;  // 47-bit user space
#elif defined(__i386__)
constexpr int kProcessorType = 586;
constexpr std::uint64_t kUserAddressSpace = 0xc0000000ull;
#else
constexpr int kProcessorType = 0;
constexpr std::uint64_t kUserAddressSpace = 0x1000000000000ull;  // 48-bit
#endif

void CopyText(char* out, const char* in)
{
    std::size_t n = 0;
    for (; in[n] && n + 1 < static_cast<std::size_t>(kCrashSystemTextSize); ++n)
        out[n] = in[n];
    out[n] = 0;
}

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(long long days, int* year, int* month, int* day)
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    *day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    *month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    *year = static_cast<int>(yearOfEra + era * 400 + (*month <= 2 ? 1 : 0));
}

// Virtual size of the process in bytes, from the first field of /proc/self/statm.
std::uint64_t VirtualSize()
{
    int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128];
    ssize_t n;
    do {
        n = read(fd, text, sizeof text - 1);
    } while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0)
        return 0;
    std::uint64_t pages = 0;
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + static_cast<std::uint64_t>(text[i] - '0');
    return pages * static_cast<std::uint64_t>(gPageSize);
}

}  // namespace

void PrepareCrashSystemInfo()
{
    std::time_t now = std::time(nullptr);
    std::tm local;
    if (localtime_r(&now, &local))
        gUtcOffsetSeconds = local.tm_gmtoff;
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    gProcessors = processors > 0 ? static_cast<int>(processors) : 1;
    long pageSize = sysconf(_SC_PAGESIZE);
    gPageSize = pageSize > 0 ? pageSize : 4096;
}

void ReadCrashSystemInfo(CrashSystemInfo* info)
{
    const int savedErrno = errno;
    std::memset(info, 0, sizeof *info);

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long long local = static_cast<long long>(now.tv_sec) + gUtcOffsetSeconds;
    long long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    long long secondOfDay = local - days * 86400;
    CivilFromDays(days, &info->year, &info->month, &info->day);
    info->hour = static_cast<int>(secondOfDay / 3600);
    info->minute = static_cast<int>(secondOfDay / 60 % 60);
    info->second = static_cast<int>(secondOfDay % 60);

    struct utsname names;
    if (uname(&names) == 0) {
        info->osKnown = true;
        CopyText(info->osName, names.sysname);
        CopyText(info->osRelease, names.release);
        CopyText(info->osVersion, names.version);
        CopyText(info->machine, names.machine);
    }

    info->processors = gProcessors;
    info->processorType = kProcessorType;

    struct sysinfo memory;
    if (sysinfo(&memory) == 0) {
        const std::uint64_t unit = memory.mem_unit ? memory.mem_unit : 1;
        info->memoryKnown = true;
        info->physicalBytes = memory.totalram * unit;
        info->physicalFreeBytes = (memory.freeram + memory.bufferram) * unit;
        if (info->physicalFreeBytes > info->physicalBytes)
            info->physicalFreeBytes = info->physicalBytes;
        info->memoryLoad = info->physicalBytes
                               ? static_cast<int>((info->physicalBytes - info->physicalFreeBytes) * 100 / info->physicalBytes)
                               : 0;
        info->swapBytes = memory.totalswap * unit;
        info->swapFreeBytes = memory.freeswap * unit;
    }
    info->addressSpaceBytes = kUserAddressSpace;
    const std::uint64_t used = VirtualSize();
    info->addressSpaceFreeBytes = used < kUserAddressSpace ? kUserAddressSpace - used : 0;
    errno = savedErrno;
}
