// What the program writes stays its own. The whole program started on a run directory where the
// names of the files it writes (the log, the settings, the bindings, their temporary names) are
// taken by links to someone else's file, FIFO or device, or are FIFOs and devices themselves:
// it starts, draws, ends by itself on SIGTERM with status 0, says what it left alone, never holds
// one of those objects open, and leaves every one as it was (its type, its device, its bytes).
// Damaged player files on two starts in a row are both kept; a damaged data file is named in the log.

#include "tests/app/ProcessSupport.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace process_test;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr auto kExitTimeout = std::chrono::seconds(60);
constexpr const char kFirstFrame[] = "Client: first frame drawn; scene=logo";
constexpr const char kOutsideBytes[] = "someone else's file\n";

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What an object is: its type, its device numbers, and a regular file's bytes. A FIFO is never
// read (that would wait for a writer).
struct Object {
    mode_t type = 0;
    dev_t device = 0;
    std::string bytes;
    bool operator==(const Object& other) const
    {
        return type == other.type && device == other.device && bytes == other.bytes;
    }
};

std::ostream& operator<<(std::ostream& out, const Object& object)
{
    return out << "type=0" << std::oct << object.type << std::dec << " device=" << object.device << " bytes='"
               << object.bytes << "'";
}

Object Look(const fs::path& path)
{
    Object object;
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0)
        return object;
    object.type = status.st_mode & S_IFMT;
    object.device = S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? status.st_rdev : 0;
    if (S_ISREG(status.st_mode))
        object.bytes = ReadBytes(path);
    else if (S_ISLNK(status.st_mode))
        object.bytes = fs::read_symlink(path).string();
    return object;
}

// Someone else's objects beside the run directory: a file, a FIFO (with a reader waiting, so
// that an open for writing would succeed and what is written would arrive) and a null device of
// their own.
class Outside {
public:
    explicit Outside(const fs::path& run) : directory(run.string() + "-outside")
    {
        fs::remove_all(directory);
        fs::create_directories(directory);
        WriteBytes(File(), kOutsideBytes);
        EXPECT_EQ(::mkfifo(Fifo().c_str(), 0644), 0);
        reader = ::open(Fifo().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // not handed to the program
        EXPECT_GE(reader, 0);
        hasDevice = ::mknod(Device().c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    }
    ~Outside()
    {
        if (reader >= 0)
            ::close(reader);
    }

    fs::path File() const { return directory / "file"; }
    fs::path Fifo() const { return directory / "fifo"; }
    fs::path Device() const { return directory / "device"; }
    bool HasDevice() const { return hasDevice; }

    // Nothing arrived through the FIFO.
    bool FifoUntouched() const
    {
        char byte;
        return ::read(reader, &byte, 1) <= 0;
    }

private:
    fs::path directory;
    int reader = -1;
    bool hasDevice = false;
};

// True when some descriptor of the process pid is open on the object at path.
bool HoldsOpen(pid_t pid, const fs::path& path)
{
    struct stat object;
    if (::stat(path.c_str(), &object) != 0)
        return false;
    const fs::path descriptors = fs::path("/proc") / std::to_string(pid) / "fd";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(descriptors, error)) {
        struct stat open;
        if (::stat(entry.path().c_str(), &open) == 0 && open.st_dev == object.st_dev && open.st_ino == object.st_ino)
            return true;
    }
    return false;
}

bool OutputHas(const GameProcess& game, const std::string& text)
{
    const std::vector<std::string>& lines = game.Output();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::string Output(const GameProcess& game)
{
    std::string all;
    for (const std::string& line : game.Output())
        all += line + "\n";
    return all;
}

struct TakenName {
    const char* name;
    bool needsDevice;
    // Puts the objects in place: links in the run directory, FIFOs or devices of its own.
    std::function<void(const fs::path& run, const Outside& outside)> take;
    const char* said;  // what standard output (the debugger output, which holds every log line) says
    // Objects of the run directory that must stay as they were, besides the outside ones.
    std::vector<const char*> kept;
    // What must hold of the player's files after the run, or null.
    std::function<void(const fs::path& run)> check;
};

void MakeDevice(const fs::path& path)
{
    ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << path;
}

const TakenName kTakenNames[] = {
    {"the log a link to a file outside", false,
     [](const fs::path& run, const Outside& outside) { fs::create_symlink(outside.File(), run / "error.log"); },
     "Log: file not written; file=error.log reason=a symbolic link", {"error.log"}, nullptr},
    {"the log a link to a FIFO", false,
     [](const fs::path& run, const Outside& outside) { fs::create_symlink(outside.Fifo(), run / "error.log"); },
     "Log: file not written; file=error.log reason=a symbolic link", {"error.log"}, nullptr},
    {"the log a link to a device", true,
     [](const fs::path& run, const Outside& outside) { fs::create_symlink(outside.Device(), run / "error.log"); },
     "Log: file not written; file=error.log reason=a symbolic link", {"error.log"}, nullptr},
    // A FIFO nobody reads: an open for writing that waits for a reader would hold the start-up.
    {"the log a FIFO", false, [](const fs::path& run, const Outside&) { ASSERT_EQ(::mkfifo((run / "error.log").c_str(), 0644), 0); },
     "Log: file not written; file=error.log reason=not a regular file", {"error.log"}, nullptr},
    {"the log a device", true, [](const fs::path& run, const Outside&) { MakeDevice(run / "error.log"); },
     "Log: file not written; file=error.log reason=not a regular file", {"error.log"}, nullptr},
    {"the settings a link to a file outside", false,
     [](const fs::path& run, const Outside& outside) { fs::create_symlink(outside.File(), run / "clientconfig.g"); },
     "SafeFile: link leads out of the run directory, refused; path=clientconfig.g", {"clientconfig.g"}, nullptr},
    {"the settings a link to a FIFO", false,
     [](const fs::path& run, const Outside& outside) { fs::create_symlink(outside.Fifo(), run / "clientconfig.g"); },
     "FileSystem: not a regular file, refused; path=clientconfig.g", {"clientconfig.g"}, nullptr},
    {"the settings a link to a device", true,
     [](const fs::path& run, const Outside& outside) { fs::create_symlink(outside.Device(), run / "clientconfig.g"); },
     "FileSystem: not a regular file, refused; path=clientconfig.g", {"clientconfig.g"}, nullptr},
    {"the settings a device", true, [](const fs::path& run, const Outside&) { MakeDevice(run / "clientconfig.g"); },
     "FileSystem: not a regular file, refused; path=clientconfig.g", {"clientconfig.g"}, nullptr},
    {"the bindings a link to a device", true,
     [](const fs::path& run, const Outside& outside) { fs::create_symlink(outside.Device(), run / "input.g"); },
     "FileSystem: not a regular file, refused; path=input.g", {"input.g"}, nullptr},
    {"the bindings a link to a file outside", false,
     [](const fs::path& run, const Outside& outside) { fs::create_symlink(outside.File(), run / "input.g"); },
     "SafeFile: link leads out of the run directory, refused; path=input.g", {"input.g"}, nullptr},
    // The temporary names of both saves taken by links: the saves go through fresh names and the
    // links' targets stay as they were.
    {"the temporary names links to a file outside", false,
     [](const fs::path& run, const Outside& outside) {
         fs::create_symlink(outside.File(), run / "clientconfig.g.tmp");
         fs::create_symlink(outside.File(), run / "input.g.tmp");
     },
     nullptr, {"clientconfig.g.tmp", "input.g.tmp"},
     [](const fs::path& run) {
         EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(run / "clientconfig.g")));
         EXPECT_NE(ReadBytes(run / "clientconfig.g").find("windowWidth"), std::string::npos);
         EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(run / "input.g")));
         EXPECT_NE(ReadBytes(run / "input.g").find("steer"), std::string::npos);
         for (const fs::directory_entry& entry : fs::directory_iterator(run)) {
             const std::string name = entry.path().filename().string();
             if (name != "clientconfig.g.tmp" && name != "input.g.tmp") {
                 EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << ": a temporary file left behind";
             }
         }
     }},
    {"the temporary name a link to a FIFO", false,
     [](const fs::path& run, const Outside& outside) { fs::create_symlink(outside.Fifo(), run / "clientconfig.g.tmp"); },
     nullptr, {"clientconfig.g.tmp"},
     [](const fs::path& run) { EXPECT_NE(ReadBytes(run / "clientconfig.g").find("windowWidth"), std::string::npos); }},
};

class TakenNameTest : public ::testing::TestWithParam<TakenName> {};

TEST_P(TakenNameTest, TheProgramRunsAndLeavesWhatIsNotItsOwnAlone)
{
    const TakenName& taken = GetParam();
    std::string directory = std::string("taken_") + taken.name;
    std::replace(directory.begin(), directory.end(), ' ', '_');
    const fs::path run = MakeRunDirectory(directory);
    Outside outside(run);
    if (taken.needsDevice && !outside.HasDevice())
        GTEST_SKIP() << "no device node can be made here (not root)";
    taken.take(run, outside);
    if (HasFatalFailure())
        return;

    std::map<fs::path, Object> before;
    std::vector<fs::path> watched = {outside.File(), outside.Fifo()};
    if (outside.HasDevice())
        watched.push_back(outside.Device());
    for (const char* name : taken.kept)
        watched.push_back(run / name);
    for (const fs::path& path : watched)
        before[path] = Look(path);

    {
        GameProcess game(run, {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "XDG_RUNTIME_DIR"});
        ASSERT_TRUE(game.WaitForLine(kFirstFrame, kStartTimeout)) << "no first frame (a hang or a failed start)\n"
                                                                 << Output(game);
        for (const fs::path& path : {outside.File(), outside.Fifo(), outside.Device()}) {
            EXPECT_FALSE(HoldsOpen(game.Pid(), path)) << path << " is held open by the program";
        }
        for (const char* name : taken.kept) {
            if (!fs::is_regular_file(run / name)) {
                EXPECT_FALSE(HoldsOpen(game.Pid(), run / name)) << name << " is held open by the program";
            }
        }
        ::kill(game.Pid(), SIGTERM);
        const std::optional<int> status = game.Wait(kExitTimeout);
        ASSERT_TRUE(status) << "the program did not end";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by a signal";
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        if (taken.said) {
            const auto& lines = game.Output();
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(taken.said) != std::string::npos; }),
                      1)
                << Output(game);
        }
        EXPECT_FALSE(OutputHas(game, "ERROR:")) << Output(game);
    }

    for (const fs::path& path : watched) {
        EXPECT_EQ(Look(path), before[path]) << path;
    }
    EXPECT_EQ(ReadBytes(outside.File()), kOutsideBytes);
    EXPECT_TRUE(outside.FifoUntouched());
    if (taken.check)
        taken.check(run);
}

INSTANTIATE_TEST_SUITE_P(ProcessTest, TakenNameTest, ::testing::ValuesIn(kTakenNames),
                         [](const ::testing::TestParamInfo<TakenName>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Starts the game, waits for its first frame, asks it to end and checks that it ended well.
void RunOnce(const fs::path& run, const char* what)
{
    SCOPED_TRACE(what);
    GameProcess game(run, {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "XDG_RUNTIME_DIR"});
    ASSERT_TRUE(game.WaitForLine(kFirstFrame, kStartTimeout)) << "no first frame (a hang or a failed start)";
    ::kill(game.Pid(), SIGTERM);
    const std::optional<int> status = game.Wait(kExitTimeout);
    ASSERT_TRUE(status) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

bool LogHas(const fs::path& run, const std::string& text)
{
    const std::vector<std::string> lines = ReadLines(run / "error.log");
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The player's damaged files of two starts in a row are both kept: the first copy, which may hold
// the player's real settings, is not replaced by the second.
TEST(DamagedTwiceTest, BothDamagedCopiesAreKept)
{
    const fs::path run = MakeRunDirectory("damaged_twice");
    const std::string firstConfig = std::string("language korean\r\nwindowWidth 800\r\n") + std::string(16, '\0');
    const std::string firstBindings = "version 4\r\nhorn\r\n    keyboard\r\n        button \"h";
    WriteBytes(run / "clientconfig.g", firstConfig);
    WriteBytes(run / "input.g", firstBindings);
    RunOnce(run, "first damaged start");
    if (HasFatalFailure())
        return;
    EXPECT_EQ(ReadBytes(run / "clientconfig.g.bad"), firstConfig);
    EXPECT_EQ(ReadBytes(run / "input.g.bad"), firstBindings);

    const std::string secondConfig = "windowWidth 640\r\nlanguage \"kor";
    const std::string secondBindings = std::string("version 4\r\n\xff");
    WriteBytes(run / "clientconfig.g", secondConfig);
    WriteBytes(run / "input.g", secondBindings);
    RunOnce(run, "second damaged start");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(LogHas(run, "kept=clientconfig.g.bad")) << ReadBytes(run / "error.log");
    EXPECT_EQ(ReadBytes(run / "clientconfig.g.bad"), secondConfig);
    EXPECT_EQ(ReadBytes(run / "clientconfig.g.bad1"), firstConfig);
    EXPECT_EQ(ReadBytes(run / "input.g.bad"), secondBindings);
    EXPECT_EQ(ReadBytes(run / "input.g.bad1"), firstBindings);
    // The defaults the sessions ran on were saved.
    EXPECT_NE(ReadBytes(run / "clientconfig.g").find("windowWidth 1024"), std::string::npos);
}

// Whether every folder on the way to path lets anybody through.
bool OthersMayEnter(const fs::path& path)
{
    for (fs::path folder = fs::absolute(path); ; folder = folder.parent_path()) {
        struct stat status;
        if (::stat(folder.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0)
            return false;
        if (folder == folder.root_path())
            return true;
    }
}

// What the game needs to run as another user wherever the build lies (a clone in /root, mode
// 700, is closed to everyone else): the program and the build's "Resource" in a fresh folder
// under the system's temporary folder, hard-linked where the file system allows, else copied.
// Removed with the object.
class ReachableInstall {
public:
    explicit ReachableInstall(const std::string& name)
    {
        fs::path temporary = fs::temp_directory_path();
        if (!OthersMayEnter(temporary))
            temporary = "/tmp";
        base = temporary / ("tarvenne-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base / "run");
        fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        program = base / "tarvenne";
        Place(TarvennePath(), program, fs::copy_options::none);
        Place(fs::path(GameRunDir()) / "Resource", base / "run" / "Resource",
              fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    ~ReachableInstall() { fs::remove_all(base); }

    fs::path Run() const { return base / "run"; }
    const fs::path& Program() const { return program; }

private:
    static void Place(const fs::path& from, const fs::path& to, fs::copy_options options)
    {
        std::error_code linked;
        fs::copy(from, to, options | fs::copy_options::create_hard_links, linked);
        if (linked) {
            fs::remove_all(to);
            fs::copy(from, to, options);
        }
    }

    fs::path base;
    fs::path program;
};

// Settings and bindings the player has but the program may not read (no read permission) are
// the player's: each is named with the reason in one line, the session runs on the defaults,
// and neither file is saved over. Run as an ordinary user (root may read anything): as root the
// game runs as "nobody" from a copy that user can reach, wherever the build lies.
TEST(UnreadableFilesTest, SettingsAndBindingsNobodyMayReadAreLeftAsTheyAre)
{
    std::optional<ReachableInstall> install;
    fs::path run;
    std::string program = TarvennePath();
    if (::geteuid() == 0) {
        install.emplace("unreadable_files");
        run = install->Run();
        program = install->Program().string();
        ASSERT_TRUE(OthersMayEnter(run / "Resource" / "Data")) << run;
    } else {
        run = MakeRunDirectory("unreadable_files");
    }
    constexpr const char kConfig[] = "language korean\r\nwindowWidth 800\r\n";
    constexpr const char kBindings[] = "version 4\r\nhorn\r\n    keyboard\r\n        button h\r\n";
    WriteBytes(run / "clientconfig.g", kConfig);
    WriteBytes(run / "input.g", kBindings);
    std::optional<uid_t> user;
    if (::geteuid() == 0) {
        user = 65534;  // nobody
        for (const char* name : {"", "clientconfig.g", "input.g"})
            ASSERT_EQ(::lchown((run / name).c_str(), *user, *user), 0) << name;
    }
    const fs::perms writeOnly = fs::perms::owner_write;
    fs::permissions(run / "clientconfig.g", writeOnly);
    fs::permissions(run / "input.g", writeOnly);

    {
        GameProcess game(run, {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "XDG_RUNTIME_DIR"}, program.c_str(), user);
        ASSERT_TRUE(game.WaitForLine(kFirstFrame, kStartTimeout)) << "no first frame (a hang or a failed start)\n"
                                                                 << Output(game);
        ::kill(game.Pid(), SIGTERM);
        const std::optional<int> status = game.Wait(kExitTimeout);
        ASSERT_TRUE(status) << "the program did not end";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by a signal";
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
    const std::vector<std::string> lines = ReadLines(run / "error.log");
    auto count = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("Config: settings file cannot be read, left as it is and not saved; file=clientconfig.g "
                    "reason=Permission denied"),
              1)
        << ReadBytes(run / "error.log");
    EXPECT_EQ(count("DrivingControls: bindings file cannot be read, left as it is and not saved; file=input.g "
                    "reason=Permission denied"),
              1)
        << ReadBytes(run / "error.log");
    EXPECT_EQ(count("clientconfig.g"), 1) << ReadBytes(run / "error.log");
    EXPECT_EQ(count("input.g"), 1) << ReadBytes(run / "error.log");
    EXPECT_EQ(fs::status(run / "clientconfig.g").permissions(), writeOnly);
    EXPECT_EQ(fs::status(run / "input.g").permissions(), writeOnly);
    fs::permissions(run / "clientconfig.g", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(run / "input.g", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(run / "clientconfig.g"), kConfig);
    EXPECT_EQ(ReadBytes(run / "input.g"), kBindings);
    EXPECT_FALSE(fs::exists(run / "clientconfig.g.bad"));
    EXPECT_FALSE(fs::exists(run / "input.g.bad"));
}

// The player's "save" folder is a link to someone else's folder holding a profile: the game reads
// the profile and plays on it, but writes nothing there. The save at the end is refused in one
// line, and the other folder holds what it held, byte for byte, and nothing more.
TEST(FolderLinkTest, ASaveFolderThatLeadsOutOfTheRunDirectoryGetsNothing)
{
    const fs::path run = MakeRunDirectory("folder_link_save");
    const fs::path outside = run.string() + "-outside";
    fs::remove_all(outside);
    fs::create_directories(outside);
    const std::string command = std::string(ProfileToolPath()) + " --resources " + (run / "Resource").string() +
                                " new Tester " + (outside / "player.g").string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string profile = ReadBytes(outside / "player.g");
    fs::create_directory_symlink(outside, run / "save");

    {
        GameProcess game(run, {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "XDG_RUNTIME_DIR"});
        ASSERT_TRUE(game.WaitForLine("SceneManager: scene loaded; name=newGarage", kStartTimeout))
            << "no garage from the profile\n" << Output(game);
        ::kill(game.Pid(), SIGTERM);
        const std::optional<int> status = game.Wait(kExitTimeout);
        ASSERT_TRUE(status) << "the program did not end";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by a signal";
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        const auto& lines = game.Output();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.find("SafeFile: link leads out of the run directory, refused; "
                                                  "path=save/player.g") != std::string::npos;
                                }),
                  1)
            << Output(game);
    }
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(outside))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"player.g"});
    EXPECT_EQ(ReadBytes(outside / "player.g"), profile);
    EXPECT_TRUE(fs::is_symlink(run / "save"));
}

}  // namespace
