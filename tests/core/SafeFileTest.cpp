// The safe writer: a file is replaced whole or not at all, whatever fails or dies on the way.

#include "core/SafeFile.h"

#include "core/FileSystem.h"

#include "DataTestSupport.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using datatest::LogCapture;
using datatest::ReadBytes;
using datatest::WriteBytes;

const std::string kOld = "the file as it was\r\n";

// A fresh directory holding "target" with the old text.
std::string FreshTarget(const std::string& directory)
{
    const std::string command = "rm -rf '" + directory + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(mkdir(directory.c_str(), 0755), 0);
    const std::string target = directory + "/target";
    WriteBytes(target, kOld);
    return target;
}

bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Bytes that differ from one position to the next, so a misplaced block shows.
std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

TEST(SafeFileTest, ReplacesTheTargetWithExactlyWhatWasWritten)
{
    // Writes of every size around the buffer's, mixed, so every way through the buffer is taken.
    const std::size_t sizes[] = {0, 1, kSafeFileBufferSize - 1, kSafeFileBufferSize, kSafeFileBufferSize + 1,
                                 3 * kSafeFileBufferSize + 7};
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string target = FreshTarget("replace");
        const std::string bytes = Pattern(size);
        SafeFileWriter out(target.c_str());
        ASSERT_TRUE(out.IsOpen());
        std::size_t done = 0;
        for (std::size_t step = 1; done < size; step = step * 3 + 1) {
            const std::size_t n = std::min(step, size - done);
            ASSERT_TRUE(out.Write(bytes.data() + done, n));
            done += n;
        }
        EXPECT_EQ(ReadBytes(target), kOld);  // nothing reaches the target before Commit
        ASSERT_TRUE(out.Commit());
        EXPECT_EQ(ReadBytes(target), bytes);
        EXPECT_FALSE(Exists(target + ".tmp"));
        EXPECT_FALSE(out.Commit());  // once only
        EXPECT_EQ(ReadBytes(target), bytes);
    }
    const std::string target = FreshTarget("whole");
    EXPECT_TRUE(WriteFileReplacing(target.c_str(), "new", 3));
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_FALSE(Exists(target + ".tmp"));
}

// Every failure leaves the old file and no temporary file; each is reported once.
TEST(SafeFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    struct Case {
        const char* name;
        bool diskFull;     // every write fails as on a full disk
        const char* line;  // the whole-buffer form's log line; "%s" is the temporary name
        bool (*run)(const std::string& target);
    };
    const Case cases[] = {
        {"disk full, whole buffer", true, "Cannot write file %s",
         [](const std::string& target) { return WriteFileReplacing(target.c_str(), "new", 3); }},
        {"disk full, streamed past the buffer", true, nullptr,
         [](const std::string& target) {
             const std::string block = Pattern(kSafeFileBufferSize / 2 + 3);
             SafeFileWriter out(target.c_str());
             bool ok = out.IsOpen();
             for (int i = 0; i < 8; ++i)
                 ok = out.Write(block.data(), block.size()) && ok;
             EXPECT_FALSE(ok);
             EXPECT_EQ(out.ErrorCode(), EFBIG);
             return out.Commit();
         }},
        {"disk full, seen only at Commit", true, nullptr,
         [](const std::string& target) {
             SafeFileWriter out(target.c_str());
             EXPECT_TRUE(out.Write("new", 3));  // still in the buffer
             return out.Commit();
         }},
        {"dropped without Commit", false, nullptr,
         [](const std::string& target) {
             SafeFileWriter out(target.c_str());
             out.Write("new", 3);
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const std::string target = FreshTarget("full");
        const std::string temporary = target + ".tmp";
        std::unique_ptr<FileSizeLimit> full;
        if (c.diskFull)
            full = std::make_unique<FileSizeLimit>();
        EXPECT_FALSE(c.run(target));
        full.reset();
        EXPECT_EQ(ReadBytes(target), kOld);
        EXPECT_FALSE(Exists(temporary));
        if (c.line) {
            char line[256];
            std::snprintf(line, sizeof line, c.line, temporary.c_str());
            EXPECT_EQ(log.Count(line), 1) << log.All();
        }
    }

    // A temporary name that cannot be created: its folder is not there.
    LogCapture log;
    SafeFileWriter out("missing/target");
    EXPECT_FALSE(out.IsOpen());
    EXPECT_FALSE(out.Write("new", 3));
    EXPECT_FALSE(out.Commit());
    EXPECT_STRNE(out.ErrorText(), "");
    EXPECT_FALSE(WriteFileReplacing("missing/target", "new", 3));
    EXPECT_EQ(log.Count("Cannot open file missing/target.tmp for writing"), 1) << log.All();
}

// What the type and bytes of a path are, links not followed ("link:<target>", "fifo",
// "file:<bytes>", "dir", "device", "none").
std::string Describe(const std::string& path)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return "none";
    if (S_ISLNK(status.st_mode)) {
        char target[512] = {};
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        return "link:" + std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    if (S_ISFIFO(status.st_mode))
        return "fifo";
    if (S_ISDIR(status.st_mode))
        return "dir";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return "device";
    return "file:" + ReadBytes(path);
}

// Only regular files are written, and a program's own file never reaches out of the run
// directory through a link: whatever the name leads to stays as it was, with one line.
TEST(SafeFileTest, ATargetThatIsNoRegularFileOrLeadsOutsideIsRefused)
{
    const std::string outside = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                                "/safefile-outside-" + std::to_string(getpid());
    struct Case {
        const char* name;
        std::string linkTo;      // "settings" in "refused" is a link to this; empty: prepare() makes it
        const char* reason;
    };
    const Case cases[] = {
        {"a link to a FIFO", "fifo", "not a regular file"},
        {"a link to a device", "/dev/null", "not a regular file"},
        {"a link to a folder", "folder", "not a regular file"},
        {"a link to a file outside the run directory", outside, "link leads out of the run directory"},
        {"a link to a link to a file outside", "hop", "link leads out of the run directory"},
        {"a FIFO itself", "", "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshTarget("refused");
        WriteBytes(outside, kOld);
        ASSERT_EQ(mkfifo("refused/fifo", 0644), 0);
        ASSERT_EQ(mkdir("refused/folder", 0755), 0);
        ASSERT_EQ(symlink(outside.c_str(), "refused/hop"), 0);
        if (c.linkTo.empty()) {
            ASSERT_EQ(mkfifo("refused/settings", 0644), 0);
        } else {
            ASSERT_EQ(symlink(c.linkTo.c_str(), "refused/settings"), 0);
        }
        const std::string before = Describe("refused/settings");
        LogCapture log;
        int error = 0;
        EXPECT_FALSE(WriteFileReplacing("refused/settings", "new", 3, &error));
        EXPECT_EQ(error, EPERM);
        ASSERT_EQ(log.Lines().size(), 1u) << log.All();
        EXPECT_EQ(log.Lines()[0], std::string("SafeFile: ") + c.reason + ", refused; path=refused/settings");
        EXPECT_EQ(Describe("refused/settings"), before);
        EXPECT_EQ(Describe("refused/fifo"), "fifo");
        EXPECT_EQ(Describe("refused/folder"), "dir");
        EXPECT_EQ(Describe("/dev/null"), "device");
        EXPECT_EQ(Describe(outside), "file:" + kOld);
        EXPECT_EQ(Describe("refused/fifo.tmp"), "none");
        EXPECT_EQ(Describe("/dev/null.tmp"), "none");
        EXPECT_EQ(Describe(outside + ".tmp"), "none");
    }
    // An absolute name is the caller's choice (a tool's output): a link there may go anywhere.
    FreshTarget("refused");
    WriteBytes(outside, kOld);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(symlink(outside.c_str(), "refused/settings"), 0);
    LogCapture log;
    EXPECT_TRUE(WriteFileReplacing((std::string(here) + "/refused/settings").c_str(), "new", 3)) << log.All();
    EXPECT_EQ(Describe(outside), "file:new");
    std::remove(outside.c_str());
}

// A folder on the way that is a link out of the run directory leads nothing there: no file is
// written, no folder made and nothing moved in, each refused with one line; links that stay inside,
// the data directory's place (the installation's choice) and a name the caller wrote as leaving
// ("../") are not in question.
TEST(SafeFileTest, AFolderThatALinkLeadsOutOfTheRunDirectoryIsRefused)
{
    const std::string outside = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                                "/safefile-folder-outside-" + std::to_string(getpid());
    auto fresh = [&outside] {
        ASSERT_EQ(std::system(("rm -rf '" + outside + "' run_folders").c_str()), 0);
        ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
        ASSERT_EQ(mkdir("run_folders", 0755), 0);
        ASSERT_EQ(mkdir("run_folders/inside", 0755), 0);
    };
    auto listing = [](const std::string& directory) {
        const std::string command = "ls -A '" + directory + "' > run_folders_listing";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return ReadBytes("run_folders_listing");
    };
    struct Case {
        const char* name;
        void (*prepare)(const std::string& outside);
        bool (*act)();          // false when refused
        const char* refused;    // the path the one line names, or null when it goes through
    };
    const Case cases[] = {
        {"a file in a folder that is a link outside",
         [](const std::string& o) { ASSERT_EQ(symlink(o.c_str(), "run_folders/save"), 0); },
         [] { return WriteFileReplacing("run_folders/save/player.g", "new", 3); }, "run_folders/save/player.g"},
        {"a file two folders below the link",
         [](const std::string& o) {
             ASSERT_EQ(mkdir((o + "/deep").c_str(), 0755), 0);
             ASSERT_EQ(symlink(o.c_str(), "run_folders/save"), 0);
         },
         [] { return WriteFileReplacing("run_folders/save/deep/player.g", "new", 3); },
         "run_folders/save/deep/player.g"},
        {"a file in a folder not made yet below the link",
         [](const std::string& o) { ASSERT_EQ(symlink(o.c_str(), "run_folders/save"), 0); },
         [] { return WriteFileReplacing("run_folders/save/later/player.g", "new", 3); },
         "run_folders/save/later/player.g"},
        {"a folder made below the link",
         [](const std::string& o) { ASSERT_EQ(symlink(o.c_str(), "run_folders/save"), 0); },
         [] { return MakeDirectory("run_folders/save/offline"); }, "run_folders/save/offline"},
        {"a file moved into the link",
         [](const std::string& o) {
             ASSERT_EQ(symlink(o.c_str(), "run_folders/save"), 0);
             WriteBytes("run_folders/moved", "moved");
         },
         [] { return RenameFile("run_folders/moved", "run_folders/save/moved"); }, "run_folders/save/moved"},
        {"a copy into the link",
         [](const std::string& o) {
             ASSERT_EQ(symlink(o.c_str(), "run_folders/save"), 0);
             WriteBytes("run_folders/source", "copied");
         },
         [] { return SafeCopyFile("run_folders/source", "run_folders/save/copy"); }, "run_folders/save/copy"},
        {"a link to a folder inside", [](const std::string&) { ASSERT_EQ(symlink("inside", "run_folders/save"), 0); },
         [] { return WriteFileReplacing("run_folders/save/player.g", "new", 3); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        c.prepare(outside);
        if (HasFatalFailure())
            return;
        LogCapture log;
        EXPECT_EQ(c.act(), c.refused == nullptr);
        const bool deep = std::string(c.name).find("two folders") != std::string::npos;
        EXPECT_EQ(listing(outside), deep ? "deep\n" : "");
        if (deep) {
            EXPECT_EQ(listing(outside + "/deep"), "");
        }
        if (c.refused) {
            ASSERT_EQ(log.Errors().size(), 1u) << log.All();
            EXPECT_EQ(log.Errors()[0], std::string("SafeFile: link leads out of the run directory, refused; path=") +
                                           c.refused);
        } else {
            EXPECT_TRUE(log.Lines().empty()) << log.All();
            EXPECT_EQ(ReadBytes("run_folders/inside/player.g"), "new");
        }
    }

    // Names the caller wrote as leaving, and the data directory wherever it lies, are written.
    fresh();
    LogCapture log;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    std::string up;
    for (const char* c = here; *c; ++c)
        up += *c == '/' ? "../" : "";
    up += outside.substr(1) + "/up";
    EXPECT_TRUE(WriteFileReplacing(up.c_str(), "up", 2)) << log.All();
    EXPECT_EQ(ReadBytes(outside + "/up"), "up");
    AddCaseInsensitiveRoot("run_folders/data");
    ASSERT_EQ(symlink(outside.c_str(), "run_folders/data"), 0);
    EXPECT_TRUE(WriteFileReplacing("run_folders/data/cache.g", "cache", 5)) << log.All();
    EXPECT_EQ(ReadBytes(outside + "/cache.g"), "cache");
    EXPECT_TRUE(log.Lines().empty()) << log.All();
    ASSERT_EQ(std::system(("rm -rf '" + outside + "'").c_str()), 0);
}

// The temporary file is made fresh, never through what already holds its name.
TEST(SafeFileTest, AnExistingTemporaryNameIsNeverWrittenThrough)
{
    const std::string outside = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                                "/safefile-tmp-outside-" + std::to_string(getpid());
    struct Case {
        const char* name;
        void (*prepare)(const std::string& outside);
        std::string after;   // what "linked/target.tmp" is afterwards
    };
    const Case cases[] = {
        {"a link to a file outside", [](const std::string& o) { ASSERT_EQ(symlink(o.c_str(), "linked/target.tmp"), 0); },
         "link:" + outside},
        {"a link to a device", [](const std::string&) { ASSERT_EQ(symlink("/dev/null", "linked/target.tmp"), 0); },
         "link:/dev/null"},
        {"a folder", [](const std::string&) { ASSERT_EQ(mkdir("linked/target.tmp", 0755), 0); }, "dir"},
        {"a stale file of a save that died", [](const std::string&) { WriteBytes("linked/target.tmp", "half"); },
         "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = FreshTarget("linked");
        WriteBytes(outside, kOld);
        c.prepare(outside);
        LogCapture log;
        EXPECT_TRUE(WriteFileReplacing(target.c_str(), "new", 3)) << log.All();
        EXPECT_EQ(Describe(target), "file:new");
        EXPECT_EQ(Describe(outside), "file:" + kOld);
        EXPECT_EQ(Describe("linked/target.tmp"), c.after);
        EXPECT_TRUE(log.Lines().empty()) << log.All();
        // No fresh temporary name is left behind either.
        const std::string listing = "ls linked | grep -c tmp. > linked-count; true";
        ASSERT_EQ(std::system(listing.c_str()), 0);
        EXPECT_EQ(ReadBytes("linked-count"), "0\n");
    }
    std::remove(outside.c_str());
}

// A second damaged file never replaces the first one's copy: earlier copies move up a place.
TEST(SafeFileTest, DamagedCopiesAreKeptOldestDroppedLast)
{
    FreshTarget("damaged");
    LogCapture log;
    for (int n = 1; n <= kKeptDamagedCopies + 1; ++n) {
        WriteBytes("damaged/settings", "copy " + std::to_string(n));
        EXPECT_EQ(KeepDamagedFile("damaged/settings"), "damaged/settings.bad");
    }
    // The newest under ".bad", then ".bad1", ...; the first copy is the one dropped.
    const int last = kKeptDamagedCopies + 1;
    EXPECT_EQ(ReadBytes("damaged/settings.bad"), "copy " + std::to_string(last));
    for (int k = 1; k < kKeptDamagedCopies; ++k)
        EXPECT_EQ(ReadBytes("damaged/settings.bad" + std::to_string(k)), "copy " + std::to_string(last - k));
    EXPECT_FALSE(Exists("damaged/settings.bad" + std::to_string(kKeptDamagedCopies)));
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

// A player's file may be a link into another folder, or kept read-only on purpose: a save goes
// to the file the link points to, keeps its permissions, and leaves a file nobody may write alone.
TEST(SafeFileTest, ASaveKeepsLinksAndPermissions)
{
    struct Case {
        const char* name;
        const char* saved;        // the name written to, in the directory "kept"
        const char* replaced;     // the file that holds the new bytes afterwards
        mode_t mode;              // of the replaced file afterwards
        int error;                // of WriteFileReplacing; 0 when it writes
        void (*prepare)();
    };
    const Case cases[] = {
        {"a link to a file", "link", "target", 0644, 0, [] { ASSERT_EQ(symlink("target", "kept/link"), 0); }},
        {"a link to a link in another folder", "link", "inner/real", 0644, 0,
         [] {
             ASSERT_EQ(mkdir("kept/inner", 0755), 0);
             WriteBytes("kept/inner/real", kOld);
             ASSERT_EQ(symlink("real", "kept/inner/hop"), 0);
             ASSERT_EQ(symlink("inner/hop", "kept/link"), 0);
         }},
        {"a link whose file is not there yet", "link", "later", 0644, 0,
         [] { ASSERT_EQ(symlink("later", "kept/link"), 0); }},
        {"a file only its owner reads", "target", "target", 0600, 0, [] { ASSERT_EQ(chmod("kept/target", 0600), 0); }},
        {"a read-only file", "target", nullptr, 0444, EACCES, [] { ASSERT_EQ(chmod("kept/target", 0444), 0); }},
        {"a link to a read-only file", "link", nullptr, 0444, EACCES,
         [] {
             ASSERT_EQ(chmod("kept/target", 0444), 0);
             ASSERT_EQ(symlink("target", "kept/link"), 0);
         }},
        {"links in a circle", "link", nullptr, 0644, ELOOP,
         [] {
             ASSERT_EQ(symlink("other", "kept/link"), 0);
             ASSERT_EQ(symlink("link", "kept/other"), 0);
         }},
    };
    const mode_t mask = umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        FreshTarget("kept");
        c.prepare();
        const std::string saved = std::string("kept/") + c.saved;
        int error = -1;
        EXPECT_EQ(WriteFileReplacing(saved.c_str(), "new", 3, &error), c.error == 0);
        EXPECT_EQ(error, c.error);
        if (c.replaced) {
            const std::string replaced = std::string("kept/") + c.replaced;
            EXPECT_EQ(ReadBytes(replaced), "new");
            struct stat status;
            ASSERT_EQ(stat(replaced.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, c.mode);
            EXPECT_FALSE(Exists(replaced + ".tmp"));
        } else {
            EXPECT_EQ(ReadBytes("kept/target"), kOld);
            ASSERT_EQ(log.Errors().size(), 1u) << log.All();
            EXPECT_TRUE(log.HasPrefix("Cannot open file kept/")) << log.All();
        }
        // A link is never replaced by a file.
        struct stat link;
        if (lstat(saved.c_str(), &link) == 0 && std::string(c.saved) == "link") {
            EXPECT_TRUE(S_ISLNK(link.st_mode));
        }
        EXPECT_FALSE(Exists("kept/target.tmp"));
        EXPECT_FALSE(Exists("kept/link.tmp"));
    }
    umask(mask);

    // The code of a full disk reaches the caller as well.
    FreshTarget("fullCode");
    LogCapture log;
    int error = 0;
    {
        FileSizeLimit full;
        EXPECT_FALSE(WriteFileReplacing("fullCode/target", "new", 3, &error));
    }
    EXPECT_EQ(error, EFBIG);
}

// A process that dies after writing and before the rename leaves the old file: the new bytes
// exist only under the temporary name.
TEST(SafeFileTest, DyingBeforeTheRenameLeavesTheOldFile)
{
    const std::string target = FreshTarget("crash");
    const std::string bytes = Pattern(3 * kSafeFileBufferSize);
    {
        // Everything written, then the process ends without Commit.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SafeFileWriter out(target.c_str());
            out.Write(bytes.data(), bytes.size());
            _exit(out.Good() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(ReadBytes(target), kOld);
        EXPECT_EQ(ReadBytes(target + ".tmp"), bytes);
    }
    {
        // Killed while it streams, or once it waits with everything written.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SafeFileWriter out(target.c_str());
            for (int i = 0; i < 16; ++i)
                out.Write(bytes.data(), bytes.size());
            for (;;)
                pause();
        }
        struct stat status {};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((stat((target + ".tmp").c_str(), &status) != 0 || status.st_size < 2 * static_cast<off_t>(bytes.size())) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(child, SIGKILL);
        int exitStatus = 0;
        ASSERT_EQ(waitpid(child, &exitStatus, 0), child);
        EXPECT_TRUE(WIFSIGNALED(exitStatus));
        EXPECT_GE(status.st_size, 2 * static_cast<off_t>(bytes.size()));
        EXPECT_EQ(ReadBytes(target), kOld);
    }
    // The next save replaces the stale temporary file and then the target.
    EXPECT_TRUE(WriteFileReplacing(target.c_str(), "new", 3));
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_FALSE(Exists(target + ".tmp"));
}

}  // namespace
