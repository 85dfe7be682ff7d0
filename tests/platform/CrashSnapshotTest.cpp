#include "platform/CrashFiles.h"
#include "platform/CrashSnapshot.h"
#include "tests/platform/CrashChild.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void Put(const char* name, const std::string& text)
{
    std::ofstream(name, std::ios::binary) << text;
}

// Each case runs in a child: the crash path's state is one-way.
TEST(CrashSnapshotTest, TheLatestSnapshotOfEachFileIsWritten)
{
    CrashChild child;
    RunCrashChild(&child, [] {
        PrepareCrashFiles();
        Put("clientconfig.g", "old\r\n");
        SetCrashSnapshot("clientconfig.g", "first\r\n", 7);
        SetCrashSnapshot("clientconfig.g", "second\r\n", 8);
        SetCrashSnapshot("input.g", "keys\r\n", 6);
        SetCrashSnapshot("gone.g", "x", 1);
        ClearCrashSnapshot("gone.g");
        _exit(WriteCrashSnapshots());
    });
    ASSERT_TRUE(child.ended);
    EXPECT_EQ(WEXITSTATUS(child.status), 2);
    EXPECT_EQ(child.Text("clientconfig.g"), "second\r\n");
    EXPECT_EQ(child.Text("input.g"), "keys\r\n");
    EXPECT_FALSE(child.Exists("gone.g"));
    for (const std::string& name : child.Files())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST(CrashSnapshotTest, WithoutASnapshotNothingIsWritten)
{
    CrashChild child;
    RunCrashChild(&child, [] {
        PrepareCrashFiles();
        Put("clientconfig.g", "old\r\n");
        _exit(WriteCrashSnapshots());
    });
    ASSERT_TRUE(child.ended);
    EXPECT_EQ(WEXITSTATUS(child.status), 0);
    EXPECT_EQ(child.Text("clientconfig.g"), "old\r\n");
}

TEST(CrashSnapshotTest, AFailedWriteLeavesTheSavedFileAsItWas)
{
    CrashChild child;
    RunCrashChild(&child, [] {
        PrepareCrashFiles();
        Put("clientconfig.g", "old\r\n");
        // The temporary name is taken by a folder: the snapshot cannot be written.
        std::filesystem::create_directory("clientconfig.g.crash.tmp");
        SetCrashSnapshot("clientconfig.g", "new\r\n", 5);
        _exit(WriteCrashSnapshots());
    });
    ASSERT_TRUE(child.ended);
    EXPECT_EQ(WEXITSTATUS(child.status), 0);
    EXPECT_EQ(child.Text("clientconfig.g"), "old\r\n");
}

TEST(CrashSnapshotTest, SlotsAreLimitedAndAnEmptySnapshotIsAFile)
{
    CrashChild child;
    RunCrashChild(&child, [] {
        PrepareCrashFiles();
        int accepted = 0;
        for (int i = 0; i < kCrashSnapshotSlots + 2; ++i) {
            std::string name = "file" + std::to_string(i) + ".g";
            accepted += SetCrashSnapshot(name.c_str(), "", 0) ? 1 : 0;
        }
        bool refusedBadName = !SetCrashSnapshot(nullptr, "x", 1) && !SetCrashSnapshot(std::string(300, 'a').c_str(), "x", 1);
        _exit(accepted == kCrashSnapshotSlots && refusedBadName ? WriteCrashSnapshots() : 100);
    });
    ASSERT_TRUE(child.ended);
    EXPECT_EQ(WEXITSTATUS(child.status), kCrashSnapshotSlots);
    EXPECT_TRUE(child.Exists("file0.g"));
    EXPECT_EQ(child.Text("file0.g"), "");
    EXPECT_FALSE(child.Exists("file4.g"));
}

}  // namespace
