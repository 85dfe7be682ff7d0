#include "platform/CrashFiles.h"
#include "platform/CrashSnapshot.h"
#include "tests/platform/CrashChild.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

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

// The crash path's files never write through a link: a temporary name taken by a link to
// someone else's file leaves that file as it was, and the report lines go to the log only when
// it is a regular file (never waiting on a FIFO's reader).
TEST(CrashFilesTest, ALinkInPlaceOfATemporaryNameIsNotWrittenThrough)
{
    CrashChild child;
    RunCrashChild(&child, [] {
        PrepareCrashFiles();
        Put("outside.txt", "someone else's\n");
        Put("clientconfig.g", "old\r\n");
        if (symlink("outside.txt", "clientconfig.g.crash.tmp") != 0)
            _exit(100);
        SetCrashSnapshot("clientconfig.g", "new\r\n", 5);
        _exit(WriteCrashSnapshots());
    });
    ASSERT_TRUE(child.ended);
    EXPECT_EQ(WEXITSTATUS(child.status), 1);
    EXPECT_EQ(child.Text("outside.txt"), "someone else's\n");
    EXPECT_EQ(child.Text("clientconfig.g"), "new\r\n");
}

TEST(CrashFilesTest, ReportLinesGoOnlyToALogThatIsARegularFile)
{
    struct Case {
        const char* what;
        std::function<bool()> make;  // puts something named "error.log" in place
        bool opened;
    };
    const Case cases[] = {
        {"none yet", [] { return true; }, true},
        {"a regular file", [] { Put("error.log", "start\n"); return true; }, true},
        {"a link to another file",
         [] {
             Put("outside.txt", "someone else's\n");
             return symlink("outside.txt", "error.log") == 0;
         },
         false},
        {"a FIFO without a reader", [] { return mkfifo("error.log", 0644) == 0; }, false},
        {"a folder", [] { return mkdir("error.log", 0755) == 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CrashChild child;
        RunCrashChild(
            &child,
            [&c] {
                if (!c.make())
                    _exit(100);
                const bool opened = OpenCrashLog("error.log");
                WriteCrashLogLine("a report line");
                CloseCrashLog();
                _exit(opened ? 1 : 2);
            },
            20);
        ASSERT_TRUE(child.ended) << "the open waited";
        EXPECT_EQ(WEXITSTATUS(child.status), c.opened ? 1 : 2);
        if (child.Exists("outside.txt")) {
            EXPECT_EQ(child.Text("outside.txt"), "someone else's\n");
        }
        if (c.opened) {
            const std::vector<std::string> lines = child.Lines("error.log");
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), "a report line");
        }
        EXPECT_EQ(child.Lines("stdout.txt"), std::vector<std::string>{"a report line"});
    }
}

}  // namespace
