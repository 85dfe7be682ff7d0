#include "platform/CrashSystem.h"
#include "platform/CrashText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

TEST(CrashTextTest, FormatsLikePrintfForTheReportsConversions)
{
    struct Case {
        std::string got;
        const char* expected;
    } cases[] = {
        {[] { char b[128]; CrashFormat(b, sizeof b, "RZ caused %s (0x%08x) at %04x:%016llx.", "EXCEPTION_ACCESS_VIOLATION", 0xC0000005u, 0x33u, 0x55d0c0ffee12ull); return std::string(b); }(),
         "RZ caused EXCEPTION_ACCESS_VIOLATION (0xc0000005) at 0033:000055d0c0ffee12."},
        {[] { char b[64]; CrashFormat(b, sizeof b, "%d/%d/%d %02d:%02d:%02d", 6, 1, 2005, 7, 5, 4); return std::string(b); }(), "6/1/2005 07:05:04"},
        {[] { char b[64]; CrashFormat(b, sizeof b, "%d%% memory in use.", 42); return std::string(b); }(), "42% memory in use."},
        {[] { char b[64]; CrashFormat(b, sizeof b, "[%5d|%-5d|%05d]", -42, 7, -3); return std::string(b); }(), "[  -42|7    |-0003]"},
        {[] { char b[64]; CrashFormat(b, sizeof b, "%u %X %ld %lu %zu", 4000000000u, 0xabcu, -9000000000l, 18000000000000000000ul, std::size_t(12)); return std::string(b); }(),
         "4000000000 ABC -9000000000 18000000000000000000 12"},
        {[] { const char* volatile none = nullptr; char b[64]; CrashFormat(b, sizeof b, "%s|%c|%3s", none, 'x', "ab"); return std::string(b); }(), "(null)|x| ab"},
        {[] { char b[64]; CrashFormat(b, sizeof b, "%lld", static_cast<long long>(-9223372036854775807ll - 1)); return std::string(b); }(), "-9223372036854775808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(CrashTextTest, CutsAtTheBufferAndAlwaysTerminates)
{
    char small[8];
    EXPECT_EQ(CrashFormat(small, sizeof small, "%s and more", "abcdef"), 7);
    EXPECT_STREQ(small, "abcdef ");
    char one[1];
    EXPECT_EQ(CrashFormat(one, sizeof one, "%d", 12345), 0);
    EXPECT_STREQ(one, "");
}

TEST(CrashSystemTest, ReportsThisMachine)
{
    PrepareCrashSystemInfo();
    CrashSystemInfo info;
    std::time_t before = std::time(nullptr);
    ReadCrashSystemInfo(&info);
    std::time_t after = std::time(nullptr);

    // The date and time equal the C library's local time of the same moment.
    bool matched = false;
    for (std::time_t t = before; t <= after && !matched; ++t) {
        std::tm local;
        localtime_r(&t, &local);
        matched = info.year == local.tm_year + 1900 && info.month == local.tm_mon + 1 && info.day == local.tm_mday &&
                  info.hour == local.tm_hour && info.minute == local.tm_min && info.second == local.tm_sec;
    }
    EXPECT_TRUE(matched) << info.year << "-" << info.month << "-" << info.day << " " << info.hour << ":" << info.minute;

    EXPECT_TRUE(info.osKnown);
    EXPECT_STREQ(info.osName, "Linux");
    EXPECT_NE(info.osRelease[0], 0);
    EXPECT_EQ(info.processors, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
#if defined(__x86_64__)
    EXPECT_EQ(info.processorType, 8664);
#endif
    ASSERT_TRUE(info.memoryKnown);
    EXPECT_GT(info.physicalBytes, 0u);
    EXPECT_LE(info.physicalFreeBytes, info.physicalBytes);
    EXPECT_GE(info.memoryLoad, 0);
    EXPECT_LE(info.memoryLoad, 100);
    EXPECT_LE(info.swapFreeBytes, info.swapBytes);
    EXPECT_GT(info.addressSpaceFreeBytes, 0u);
    EXPECT_LT(info.addressSpaceFreeBytes, info.addressSpaceBytes);
}

}  // namespace
