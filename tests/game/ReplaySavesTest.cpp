// Keeping the race's recording: a taken name gets a counter so that two saves in one minute
// are both kept, the recording stays for the next save, and a failed copy says so.

#include "game/ReplaySaves.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// Runs SaveReplayCopy and FreeReplayName on real files in a new folder under /tmp, made before
// each test and removed with its contents afterwards, so names taken in one test are free in the
// next. The tests compare the name handed back with the files on disk, or with the captured log
// when a copy fails.
class ReplaySavesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array and
        // is read only after the call.
        char pattern[] = "/tmp/replaysaves.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        temp = dir + "/Temp.qvr";
        // The unnamed stream closes at the semicolon, so the text is on disk before a test copies
        // it.
        std::ofstream(temp) << "recording one";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir;
    std::string temp;
};

TEST_F(ReplaySavesTest, TwoSavesInOneMinuteAreBothKept)
{
    const std::string dated = dir + "/Replay-2026-12-15-11-05.qvr";
    std::string first;
    std::string second;
    ASSERT_TRUE(SaveReplayCopy(temp, dated, first));
    EXPECT_EQ(first, dated);
    // New contents tell the two copies apart and would expose an overwritten first one.
    std::ofstream(temp) << "recording two";
    ASSERT_TRUE(SaveReplayCopy(temp, dated, second));
    EXPECT_EQ(second, dir + "/Replay-2026-12-15-11-05-2.qvr");
    EXPECT_EQ(Read(first), "recording one");
    EXPECT_EQ(Read(second), "recording two");
    EXPECT_TRUE(std::filesystem::exists(temp)) << "the recording stays for the next save";
    std::string third;
    ASSERT_TRUE(SaveReplayCopy(temp, dated, third));
    EXPECT_EQ(third, dir + "/Replay-2026-12-15-11-05-3.qvr");
}

TEST_F(ReplaySavesTest, NamesWithoutAnExtensionAndDotsInFolders)
{
    const std::string plain = dir + "/typed";
    std::ofstream(plain) << "x";
    EXPECT_EQ(FreeReplayName(plain), plain + "-2");
    std::filesystem::create_directories(dir + "/a.b");
    // The last dot belongs to a folder, so the counter goes at the end: a.b/name-2, not
    // a-2.b/name.
    const std::string dotted = dir + "/a.b/name";
    std::ofstream(dotted) << "x";
    EXPECT_EQ(FreeReplayName(dotted), dotted + "-2");
}

TEST_F(ReplaySavesTest, AFailedCopySaysSoAndNamesNothing)
{
    // Starts filled to show that a failure clears it.
    std::string saved = "stale";
    LogCapture log;
    EXPECT_FALSE(SaveReplayCopy(dir + "/missing.qvr", dir + "/out.qvr", saved));
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(log.Contains("nothing recorded to save")) << log.All();
    // Here the source exists and the target's folder does not, which gives the other message.
    EXPECT_FALSE(SaveReplayCopy(temp, dir + "/no/such/folder/out.qvr", saved));
    EXPECT_TRUE(log.Contains("the replay could not be saved")) << log.All();
    EXPECT_TRUE(saved.empty());
}

}  // namespace
