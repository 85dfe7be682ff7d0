#include "core/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

std::u16string Format(std::int32_t ms)
{
    char16_t buffer[16];
    int n = FormatTimeMs(buffer, 16, ms);
    return std::u16string(buffer, static_cast<size_t>(n));
}

TEST(ClockTest, FirstCallIsZero)
{
    // The "threadsafe" style runs the statement in a freshly started copy of this binary,
    // where nothing has read the clock yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(GetMilliseconds() == 0 ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(ClockTest, TimeNeverGoesBack)
{
    std::uint32_t last = GetMilliseconds();
    std::uint32_t first = last;
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        std::uint32_t now = GetMilliseconds();
        EXPECT_GE(now, last);
        last = now;
    }
    EXPECT_GE(last - first, 10u);
}

TEST(ClockTest, TickConversionDoesNotOverflowOnLongRuns)
{
    constexpr std::uint64_t kGigahertz = 1000000000ull;
    // A year of nanoseconds: ticks * 1000 alone would overflow 64 bits.
    constexpr std::uint64_t kYearMs = 365ull * 24 * 3600 * 1000;
    EXPECT_EQ(TicksToMilliseconds(kYearMs * 1000000ull, kGigahertz), kYearMs);
    EXPECT_EQ(TicksToMilliseconds(1999999, 1000000), 1999u);
    EXPECT_EQ(TicksToMilliseconds(3579545ull * 7, 3579545), 7000u);
}

TEST(ClockTest, TimeText)
{
    struct Case {
        std::int32_t ms;
        const char16_t* text;
    } cases[] = {
        {62345, u"01:02.345"},
        {0, u"00:00.000"},
        {3600000, u"00:00.000"},
        {3723456, u"02:03.456"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.ms), c.text) << c.ms;
}

TEST(ClockTest, ParseTimeText)
{
    EXPECT_EQ(ParseTimeMs("1:02.345"), 62345);
    EXPECT_EQ(ParseTimeMs("2.5"), 2005);
    EXPECT_EQ(ParseTimeMs("75"), 75);
    EXPECT_EQ(ParseTimeMs("1:"), 60000);
    EXPECT_EQ(ParseTimeMs(""), 0);
    for (std::int32_t ms : {0, 1, 999, 62345, 3599999}) {
        char narrow[16];
        std::u16string text = Format(ms);
        for (size_t i = 0; i <= text.size(); ++i)
            narrow[i] = static_cast<char>(i < text.size() ? text[i] : 0);
        EXPECT_EQ(ParseTimeMs(narrow), ms);
    }
}

TEST(ClockTest, FormatIntoSmallBufferIsCut)
{
    char16_t buffer[4];
    EXPECT_EQ(FormatTimeMs(buffer, 4, 62345), 3);
    EXPECT_EQ(std::u16string(buffer), u"01:");
}

}  // namespace
