// Reference counts, paths, listings, copies and renames, memory maps, the resource manager and
// letter-case resolution under the data directory.

#include "core/FileSystem.h"
#include "core/MappedFile.h"
#include "core/RefObject.h"
#include "core/ResourceManager.h"

#include "DataTestSupport.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using datatest::LogCapture;
using datatest::ReadBytes;
using datatest::WriteBytes;

// A fresh, empty scratch directory in the test's working directory.
std::string Scratch(const std::string& name)
{
    // The name goes into a shell command between single quotes, so it must not hold a quote
    // itself. Clearing first removes what an earlier run left behind, and without that the mkdir
    // below would fail on the existing directory.
    std::string command = "rm -rf '" + name + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(mkdir(name.c_str(), 0755), 0);
    return name;
}

// Counts destructor runs in an int that lives outside the object, so a test can still read the
// count once the object is gone.
class Counted : public RefObject {
public:
    explicit Counted(int* destroyed) : destroyed(destroyed) {}
    ~Counted() override { ++*destroyed; }

private:
    // Borrowed from the test and has to outlive the object. A plain int is enough, because the
    // final Release comes from the test's own thread.
    int* destroyed;
};

TEST(RefObjectTest, LastReleaseDestroys)
{
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    // A new object already holds one reference, its creator's. One AddRef on top therefore needs
    // two Release calls: the first returns 1 and destroys nothing, the second returns 0 and runs
    // the destructor.
    EXPECT_EQ(object->RefCount(), 1);
    EXPECT_EQ(object->AddRef(), object);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(RefObjectTest, ReferencesFromManyThreads)
{
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    std::vector<std::thread> threads;
    // Four threads make 100000 balanced pairs each. The creator's reference keeps the count at 1
    // or more throughout, so no Release in a thread may be the last. A lost update would show as a
    // count other than 1 or as an early destruction.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([object] {
            for (int i = 0; i < 100000; ++i) {
                object->AddRef();
                object->Release();
            }
        });
    }
    // The count means something only after every thread has finished, so the joins come before the
    // check.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(object->RefCount(), 1);
    object->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(FileSystemTest, PathArithmetic)
{
    struct Join {
        const char* base;
        const char* relative;
        const char* joined;
    };
    // The rules at the joint: one separator stands between the parts, however many they bring, so
    // a backslash followed by two more comes out as one. A base of "." or "" vanishes. A null
    // relative part still leaves the slash after "a", while two nulls give ".".
    const Join joins[] = {
        {"Resource", "Data/id.g", "Resource/Data/id.g"},
        {".", "x", "x"},
        {"a/", "/x", "a/x"},
        {"a\\", "\\\\x", "a\\x"},
        {"", "x", "x"},
        {nullptr, nullptr, "."},
        {"a", nullptr, "a/"},
    };
    for (const Join& j : joins) {
        char out[kMaxPath];
        JoinPath(out, sizeof out, j.base, j.relative);
        EXPECT_STREQ(out, j.joined);
    }
    // Six bytes hold five characters and the terminator, so "Resource/x" is cut to "Resou" and
    // still ends properly.
    char small[6];
    JoinPath(small, sizeof small, "Resource", "x");
    EXPECT_STREQ(small, "Resou");
    char joined[kMaxPath];
    JoinPathComponents(joined, sizeof joined, {"Resource", "Data", "id.g"});
    EXPECT_STREQ(joined, "Resource/Data/id.g");

    EXPECT_TRUE(IsAbsolutePath("/x.tex"));
    EXPECT_TRUE(IsAbsolutePath("C:/x.tex"));
    EXPECT_TRUE(IsAbsolutePath("c:\\x.tex"));
    EXPECT_FALSE(IsAbsolutePath("x.tex"));
    // A drive letter alone does not make a path absolute; a separator of either kind has to follow
    // the colon.
    EXPECT_FALSE(IsAbsolutePath("C:x"));

    EXPECT_EQ(GetDirectoryName("file"), ".");
    // Both kinds of slash separate, and the last one of either kind decides: "a/b\c" splits at the
    // backslash.
    EXPECT_EQ(GetDirectoryName("a/b\\c"), "a/b");
    EXPECT_EQ(GetFileName("a\\b/c"), "c");
    EXPECT_EQ(GetFileName("c"), "c");
    // The cut is made at the last dot of the whole string, not of the file name. In "a.b/c" that
    // dot belongs to the directory, so the slash and the file name go with it.
    EXPECT_EQ(StripExtension("a.b/c"), "a");
    EXPECT_EQ(StripExtension("a.b.g"), "a.b");
    EXPECT_EQ(StripExtension("none"), "none");

    std::vector<std::string> pieces;
    SplitPath("a//b/", pieces);
    // A doubled slash yields an empty piece, but a slash at the end adds none.
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b"}));
    std::string path = "a\\b\\c";
    BackslashesToSlashes(path);
    EXPECT_EQ(path, "a/b/c");
}

TEST(FileSystemTest, ListingsAreSortedAndFiltered)
{
    std::string dir = Scratch("listing");
    // The names probe the filter for "g". The case of the extension counts, so "a.G" is out, and
    // "a.gz" is no partial match, yet a bare "g" with no dot is taken. Order is by byte value: '.'
    // before 'Z' before 'a'.
    for (const char* name : {"b.c.g", "a.g", "a.G", "a.gz", "g", "Z.g", ".hidden.g"})
        WriteBytes(dir + "/" + name, "x");
    // A directory whose name has the wanted extension shows that listings of files look at the
    // type as well as the name.
    mkdir((dir + "/x.g").c_str(), 0755);
    mkdir((dir + "/sub").c_str(), 0755);

    std::vector<std::string> files;
    ListFiles(dir.c_str(), "g", files);
    EXPECT_EQ(files, (std::vector<std::string>{".hidden.g", "Z.g", "a.g", "b.c.g", "g"}));
    files.clear();
    ListFiles(dir.c_str(), "*", files);
    EXPECT_EQ(files.size(), 7u);
    std::vector<std::string> directories;
    ListSubdirectories(dir.c_str(), directories);
    // The entries "." and ".." are part of the result, so a caller that walks down the tree has to
    // skip them or it will never end.
    EXPECT_EQ(directories, (std::vector<std::string>{".", "..", "sub", "x.g"}));

    DirectoryIterator* it = OpenDirectory(dir.c_str());
    DirectoryEntry entry;
    int count = 0;
    while (it->Next(entry)) {
        if (std::strcmp(entry.name, "a.gz") == 0) {
            EXPECT_TRUE(entry.isFile);
            EXPECT_EQ(entry.size, 1u);
        }
        ++count;
    }
    it->Close();
    // Seven files, two directories, "." and ".." make eleven: the raw iterator filters nothing.
    EXPECT_EQ(count, 11);

    LogCapture logs;
    // A failed open still hands back an iterator. Its first Next returns false and it is closed
    // like any other, so callers need no separate path for failure.
    it = OpenDirectory("listing/missing");
    EXPECT_FALSE(it->Next(entry));
    it->Close();
    EXPECT_TRUE(logs.Contains("Failed to open directory: listing/missing"));
}

TEST(FileSystemTest, FilesAndDirectories)
{
    LogCapture logs;
    std::string dir = Scratch("files");
    EXPECT_TRUE(MakeDirectory((dir + "/new").c_str()));
    // Drops whatever the first call logged, so that the silence of the second can be checked.
    logs.Clear();
    // A directory that is already there counts as success. Missing parents are not created, so
    // "no/such" below fails and is logged.
    EXPECT_TRUE(MakeDirectory((dir + "/new").c_str()));
    EXPECT_TRUE(logs.Lines().empty());
    EXPECT_FALSE(MakeDirectory((dir + "/no/such").c_str()));
    EXPECT_TRUE(logs.Contains("failed to create directory: files/no/such"));

    WriteBytes(dir + "/five", "12345");
    EXPECT_TRUE(FileExists((dir + "/five").c_str()));
    EXPECT_FALSE(FileExists((dir + "/six").c_str()));
    EXPECT_EQ(GetFileSize32((dir + "/five").c_str()), 5);
    // A missing file gives -1, which keeps it apart from an empty file of size 0.
    EXPECT_EQ(GetFileSize32((dir + "/six").c_str()), -1);
    // 2020-01-01 as a file time is 132223104000000000.
    EXPECT_GT(GetFileWriteTime((dir + "/five").c_str()), 132223104000000000ull);
    EXPECT_EQ(GetFileWriteTime((dir + "/six").c_str()), 0u);

    EXPECT_TRUE(FileExistsExactCase((dir + "/five").c_str()));
    EXPECT_FALSE(FileExistsExactCase((dir + "/FIVE").c_str()));

    EXPECT_TRUE(RemoveFile((dir + "/five").c_str()));
    EXPECT_FALSE(RemoveFile((dir + "/five").c_str()));
    EXPECT_TRUE(logs.Contains("failed to remove file: files/five"));
}

TEST(FileSystemTest, RenameReplacesItsTargetOrLeavesBothFiles)
{
    LogCapture logs;
    std::string dir = Scratch("rename");
    WriteBytes(dir + "/from", "new");
    WriteBytes(dir + "/to", "old");
    EXPECT_TRUE(RenameFile((dir + "/from").c_str(), (dir + "/to").c_str()));
    EXPECT_EQ(ReadBytes(dir + "/to"), "new");
    EXPECT_FALSE(FileExists((dir + "/from").c_str()));

    // A rename that cannot happen loses nothing.
    WriteBytes(dir + "/from", "newer");
    // A file cannot be renamed onto a directory. The file inside it would reveal an attempt to
    // clear the target first.
    mkdir((dir + "/dir").c_str(), 0755);
    WriteBytes(dir + "/dir/inside", "x");
    EXPECT_FALSE(RenameFile((dir + "/from").c_str(), (dir + "/dir").c_str()));
    EXPECT_EQ(ReadBytes(dir + "/from"), "newer");
    EXPECT_EQ(ReadBytes(dir + "/dir/inside"), "x");
    EXPECT_TRUE(logs.Contains("Failed to rename: rename/from -> rename/dir ("));
}

TEST(FileSystemTest, SafeCopyReplacesOnlyWithACompleteCopy)
{
    LogCapture logs;
    std::string dir = Scratch("copy");
    std::string big(10000, 'b');
    // The pattern repeats every 26 bytes, which does not divide the usual block sizes, so a lost,
    // doubled or misplaced block changes the contents. Byte 4096, for example, is 'o' (4096 % 26 =
    // 14), not the 'a' of byte 0.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 26);
    WriteBytes(dir + "/source", big);
    WriteBytes(dir + "/target", "old");
    EXPECT_TRUE(SafeCopyFile((dir + "/source").c_str(), (dir + "/target").c_str()));
    EXPECT_EQ(ReadBytes(dir + "/target"), big);
    // The copy is built beside the target under the added suffix ".tmp"; neither success nor
    // failure may leave that file behind.
    EXPECT_FALSE(FileExists((dir + "/target.tmp").c_str()));

    EXPECT_FALSE(SafeCopyFile((dir + "/missing").c_str(), (dir + "/target").c_str()));
    EXPECT_TRUE(logs.Contains("failed to open for reading: copy/missing"));

    // A directory is no file to copy: the target stays, no temporary remains.
    EXPECT_FALSE(SafeCopyFile(dir.c_str(), (dir + "/target").c_str()));
    EXPECT_TRUE(logs.Contains("FileSystem: not a regular file, refused; path=copy"));
    EXPECT_EQ(ReadBytes(dir + "/target"), big);
    EXPECT_FALSE(FileExists((dir + "/target.tmp").c_str()));

    // A full disk: the target stays.
    WriteBytes(dir + "/source", "different");
    {
        // The object lives for this one copy, so it is gone before the checks that follow.
        FileSizeLimit full;
        EXPECT_FALSE(SafeCopyFile((dir + "/source").c_str(), (dir + "/target").c_str()));
    }
    EXPECT_TRUE(logs.Contains("failed to write file: copy/target"));
    EXPECT_EQ(ReadBytes(dir + "/target"), big);
    EXPECT_FALSE(FileExists((dir + "/target.tmp").c_str()));
}

TEST(FileSystemTest, MemoryMaps)
{
    LogCapture logs;
    std::string dir = Scratch("maps");
    WriteBytes(dir + "/three", "abc");
    MappedFile* map = OpenMappedFile((dir + "/three").c_str());
    // An ASSERT, because the lines after it read through the pointer.
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->size, 3u);
    EXPECT_EQ(std::memcmp(map->data, "abc", 3), 0);
    CloseMappedFile(map);

    WriteBytes(dir + "/empty", "");
    // A mapping of zero bytes cannot be made, so an empty file gives null just as a missing one
    // does. Callers cannot tell the two apart by the result.
    EXPECT_EQ(OpenMappedFile((dir + "/empty").c_str()), nullptr);
    EXPECT_TRUE(logs.Contains("Failed to create file mapping (0x"));
    EXPECT_TRUE(logs.Contains("Failed to open memory map for 'maps/empty'"));
    EXPECT_EQ(OpenMappedFile((dir + "/missing").c_str()), nullptr);
    EXPECT_TRUE(logs.Contains("Failed to open file (0x2)"));
    EXPECT_EQ(OpenMappedFile(dir.c_str()), nullptr);
    // Null is accepted, so whatever OpenMappedFile returned may be passed on for closing.
    CloseMappedFile(nullptr);
}

// Whatever stands in place of a file the game reads, the read returns at once: a FIFO nobody
// writes to, a device, a directory, or a link to one of them is refused with one line, and every
// reader falls back as for a file it cannot open.
TEST(FileSystemTest, ReadsRefuseAnythingButARegularFile)
{
    std::string dir = Scratch("irregular");
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
    // A link to a device can be made without special rights, unlike a device node. Reading this
    // one would end at once with no bytes, so without the refusal it would pass for an empty file.
    ASSERT_EQ(symlink("/dev/null", (dir + "/device").c_str()), 0);
    // A link's target is taken relative to the link's own directory, hence "fifo" and not
    // "irregular/fifo".
    ASSERT_EQ(symlink("fifo", (dir + "/linkToFifo").c_str()), 0);
    WriteBytes(dir + "/plain", "abc");
    ASSERT_EQ(symlink("plain", (dir + "/linkToPlain").c_str()), 0);

    // Should a read wait on the FIFO after all, a writer comes along and ends the wait, so the
    // test fails instead of hanging.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        // 200 waits of 50 ms give the reads 10 seconds, well beyond the 2 seconds allowed below.
        // Polling the flag lets the thread end within about 50 ms of success.
        for (int i = 0; i < 200 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) {
            ADD_FAILURE() << "a read waited on the FIFO";
            // Opened without blocking, since a FIFO with no reader would otherwise hold up the
            // watchdog too. If a reader is waiting, the open succeeds, and closing the descriptor
            // gives that reader its end of file.
            const int fd = ::open((dir + "/fifo").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });

    // The prefix is the scratch directory, so a bare name given to the manager and the full path
    // given to the free functions mean the same file.
    ResourceManager resources("irregular", false);
    WriteBytes(dir + "/target", "old");
    for (const char* name : {"fifo", "folder", "device", "linkToFifo"}) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        const std::string refusal = "FileSystem: not a regular file, refused; path=" + path;
        LogCapture logs;
        // Starts at a value other than 0, so the check below proves that a refused ReadFile resets
        // it.
        std::size_t size = 7;
        const auto opened = std::chrono::steady_clock::now();
        // Eight attempts run from here to SafeCopyFile, and this function is called twice. An
        // attempt added or removed must be matched in the number of expected log lines.
        EXPECT_EQ(OpenFileForReading(path.c_str()).descriptor, -1);
        EXPECT_TRUE(OpenFileForReading(path.c_str()).refused);
        EXPECT_EQ(OpenMappedFile(path.c_str()), nullptr);
        EXPECT_EQ(resources.OpenMapped(name), nullptr);
        EXPECT_EQ(resources.ReadFile(name, size), nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(resources.ReadTextFile(name), nullptr);
        EXPECT_EQ(resources.OpenFile(name, "rb"), nullptr);
        EXPECT_FALSE(SafeCopyFile(path.c_str(), (dir + "/target").c_str()));
        EXPECT_LT(std::chrono::steady_clock::now() - opened, std::chrono::seconds(2));
        // One line per attempt, and nothing else.
        EXPECT_EQ(logs.Lines(), std::vector<std::string>(8, refusal));
        EXPECT_EQ(ReadBytes(dir + "/target"), "old");
    }
    // Set before the join, or the join would wait out the full 10 seconds. The loop above uses
    // EXPECT throughout, because an ASSERT would return past the join, and destroying a running
    // thread object ends the program.
    done = true;
    watchdog.join();

    // A link to a regular file reads as the file.
    LogCapture logs;
    const ReadableFile plain = OpenFileForReading((dir + "/linkToPlain").c_str());
    ASSERT_GE(plain.descriptor, 0);
    EXPECT_EQ(plain.size, 3u);
    char bytes[4] = {};
    // Four bytes are asked for and three arrive, so the file ends where the reported size says.
    // The descriptor belongs to the caller, who closes it.
    EXPECT_EQ(::read(plain.descriptor, bytes, sizeof bytes), 3);
    ::close(plain.descriptor);
    std::unique_ptr<char[]> text = resources.ReadTextFile("linkToPlain");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "abc");
    // A missing file differs from a refused one: the flag stays false, the system's error is
    // passed on, and this function logs nothing.
    const ReadableFile missing = OpenFileForReading((dir + "/missing").c_str());
    EXPECT_EQ(missing.descriptor, -1);
    EXPECT_FALSE(missing.refused);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_TRUE(logs.Lines().empty());
}

TEST(ResourceManagerTest, NamesResolveUnderThePrefix)
{
    LogCapture logs;
    std::string prefix = Scratch("prefix");
    WriteBytes(prefix + "/x.tex", "abc");
    WriteBytes(prefix + "/empty", "");
    ResourceManager resources("prefix", false);
    EXPECT_TRUE(logs.Lines().empty());
    EXPECT_EQ(resources.ResolveName("x.tex"), "prefix/x.tex");
    EXPECT_EQ(resources.ResolveName("/abs/x.tex"), "/abs/x.tex");
    EXPECT_EQ(resources.ResolveName("C:/x.tex"), "C:/x.tex");

    MappedView* view = resources.OpenMapped("x.tex");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size, 3u);
    resources.ReleaseMapped(view);
    // An empty file has no view, yet ReadTextFile below returns an empty string for it rather than
    // null.
    EXPECT_EQ(resources.OpenMapped("empty"), nullptr);
    EXPECT_FALSE(resources.ExistsInPack("x.tex"));

    std::size_t size = 99;
    std::unique_ptr<char[]> bytes = resources.ReadFile("x.tex", size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 3u);
    std::unique_ptr<char[]> text = resources.ReadTextFile("x.tex");
    ASSERT_NE(text, nullptr);
    // Four bytes are compared for a file of three, so the terminator that ReadTextFile adds is
    // checked as well.
    EXPECT_EQ(std::memcmp(text.get(), "abc", 4), 0);
    text = resources.ReadTextFile("empty");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(resources.ReadFile("missing", size), nullptr);
    EXPECT_TRUE(logs.Contains("Failed to open file: prefix/missing"));
    std::FILE* file = resources.OpenFile("x.tex", "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);

    // A missing prefix is reported, but the manager is constructed all the same.
    ResourceManager nowhere("no-such-prefix", false);
    EXPECT_TRUE(logs.Contains("ResourceManager prefix 'no-such-prefix' does not exist"));

    // This manager is the one GetResourceManager hands out until it is destroyed; after that the
    // getter returns null again.
    ASSERT_NE(CreateResourceManager("prefix"), nullptr);
    EXPECT_STREQ(GetResourceManager()->Prefix(), "prefix");
    DestroyResourceManager();
    EXPECT_EQ(GetResourceManager(), nullptr);
}

// Data written on a system that ignores letter case names its files loosely.
TEST(FileSystemTest, PathsUnderTheDataDirectoryIgnoreLetterCase)
{
    LogCapture logs;
    // The data directory is looked up from the working directory. Run the test in a folder of its
    // own, since this deletes any "Resource" already there.
    Scratch("Resource");
    mkdir("Resource/Data", 0755);
    mkdir("Resource/Data/Car", 0755);
    WriteBytes("Resource/Data/Car/Speed.g", "speed 1\r\n");
    WriteBytes("elsewhere.g", "x");

    EXPECT_EQ(ResolvePath("resource/data/car/speed.g"), "Resource/Data/Car/Speed.g");
    EXPECT_EQ(ResolvePath("Resource\\Data\\Car\\Speed.g"), "Resource/Data/Car/Speed.g");
    EXPECT_EQ(ResolvePath("./resource/DATA/car/SPEED.G"), "./Resource/Data/Car/Speed.g");
    // A file about to be created keeps its own name; its directories are found.
    EXPECT_EQ(ResolvePath("resource/data/carStatCache.g"), "Resource/Data/carStatCache.g");
    // Outside the data directory names are taken as they are.
    EXPECT_EQ(ResolvePath("ELSEWHERE.g"), "ELSEWHERE.g");

    // The first lookup of this spelling has been logged by now. Asking again must give the same
    // answer without a second line, so a file read often does not flood the log.
    std::size_t mismatches = logs.Lines().size();
    EXPECT_EQ(ResolvePath("resource/data/car/speed.g"), "Resource/Data/Car/Speed.g");
    EXPECT_EQ(logs.Lines().size(), mismatches);
    EXPECT_TRUE(logs.Contains("path=resource/data/car/speed.g actual=Resource/Data/Car/Speed.g"));

    DataNode doc("doc");
    ASSERT_TRUE(doc.LoadFile("RESOURCE/data/car/speed.g"));
    EXPECT_EQ(doc.GetInt("speed", 0), 1);
    // Saving resolves its path too: "Data" is found as it is on disk, and the new file keeps the
    // spelling given here.
    ASSERT_TRUE(doc.SaveFile("resource/Data/carStatCache.g"));
    EXPECT_EQ(ReadBytes("Resource/Data/carStatCache.g"), "speed 1\r\n");
    EXPECT_TRUE(FileExists("resource/data/CARSTATCACHE.G"));
    EXPECT_FALSE(FileExistsExactCase("resource/data/CARSTATCACHE.G"));

    std::vector<std::string> files;
    // The directory is found whatever its case, and the names come back as they are on disk. The
    // cache file lies one level up, so it is not listed.
    ListFiles("resource/data/car", "g", files);
    EXPECT_EQ(files, (std::vector<std::string>{"Speed.g"}));
}

}  // namespace
