// The whole program started on a run directory with one bad file in it, as a hostile modder or a
// failing disk leaves it: the game starts all the same (or, for the player's files, on the
// defaults), says in "error.log" which file was wrong, never hangs, keeps the player's damaged file
// beside the new one, and starts again from what it saved.

#include "game/DrivingControls.h"
#include "tests/app/ProcessSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include <sys/stat.h>

using namespace process_test;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr auto kExitTimeout = std::chrono::seconds(60);
constexpr const char kFirstFrame[] = "Client: first frame drawn; scene=logo";

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void MakeFifo(const fs::path& path)
{
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

// A run directory whose "Resource" is the build's, except that the entry at relative (a path
// under "Resource") is left out so that the case can put its own there: every directory on the
// way is made anew and holds links to the build's entries.
fs::path MakeRunDirectoryOpening(const std::string& name, const fs::path& relative)
{
    const fs::path run = fs::absolute(name);
    fs::remove_all(run);
    fs::path source = fs::path(GAME_RUN_DIR) / "Resource";
    fs::path target = run / "Resource";
    for (const fs::path& part : relative) {
        fs::create_directories(target);
        for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
            if (entry.path().filename() == part)
                continue;
            if (entry.is_directory())
                fs::create_directory_symlink(entry.path(), target / entry.path().filename());
            else
                fs::create_symlink(entry.path(), target / entry.path().filename());
        }
        source /= part;
        target /= part;
    }
    return run;
}

std::string ConfigValue(const fs::path& file, const std::string& key)
{
    for (const std::string& line : ReadLines(file)) {
        if (line.rfind(key + " ", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return "";
}

bool LogHas(const fs::path& run, const std::string& text)
{
    const std::vector<std::string> lines = ReadLines(run / "error.log");
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

int LogCount(const fs::path& run, const std::string& text)
{
    const std::vector<std::string> lines = ReadLines(run / "error.log");
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// Every top-level entry of the saved bindings is the version, the feedback gains or an action the
// game knows: nothing else of the data reaches the player's file.
void ExpectOnlyKnownActions(const fs::path& file)
{
    for (const std::string& line : ReadLines(file)) {
        if (line.empty() || line[0] == ' ' || line[0] == '#')
            continue;
        const std::string key = line.substr(0, line.find(' '));
        if (key == "version" || key == "feedback")
            continue;
        const ParsedAction action = ParseActionName(key.c_str());
        const bool known = action.racingAxis >= 0 || action.racingButton >= 0 || action.menuDirection >= 0 ||
                           action.uiAction >= 0 || ChatActionFromName(key.c_str()) >= 0;
        EXPECT_TRUE(known) << "unknown action '" << key << "' saved in " << file;
    }
}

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

constexpr const char kPlayerConfig[] = "language korean\r\nwindowWidth 800\r\nwindowHeight 600\r\n";
constexpr const char kPlayerBindings[] = "version 3\r\nhorn\r\n    keyboard\r\n        button h\r\n";
const std::string kAllZeros(64, '\0');

struct BadFile {
    const char* name;
    fs::path opened;                               // entry of "Resource" the case supplies, or empty
    std::function<void(const fs::path&)> damage;   // puts the bad file into the run directory
    const char* logged;                            // what "error.log" must say, or null
    std::function<void(const fs::path&)> check;    // the player's files after the first run
};

void ExpectKept(const fs::path& run, const char* file, const std::string& bytes)
{
    EXPECT_EQ(ReadBytes(run / (std::string(file) + ".bad")), bytes) << file;
}

void ExpectDefaultBindings(const fs::path& run)
{
    EXPECT_EQ(ConfigValue(run / "input.g", "version"), "3");
    const std::string saved = ReadBytes(run / "input.g");
    EXPECT_NE(saved.find("steer"), std::string::npos) << saved;
    ExpectOnlyKnownActions(run / "input.g");
}

const BadFile kBadFiles[] = {
    {"a negative window width", {},
     [](const fs::path& run) { WriteBytes(run / "clientconfig.g", "windowWidth -1024\r\nwindowHeight 768\r\n"); },
     "GlDevice: window size out of range, replaced; windowWidth=-1024 windowHeight=768 size=1024x768",
     [](const fs::path& run) {
         EXPECT_EQ(ConfigValue(run / "clientconfig.g", "windowWidth"), "1024");
         EXPECT_EQ(ConfigValue(run / "clientconfig.g", "windowHeight"), "768");
     }},
    {"a negative window height", {},
     [](const fs::path& run) { WriteBytes(run / "clientconfig.g", "windowWidth 1024\r\nwindowHeight -768\r\n"); },
     "GlDevice: window size out of range, replaced; windowWidth=1024 windowHeight=-768 size=1024x768",
     [](const fs::path& run) { EXPECT_EQ(ConfigValue(run / "clientconfig.g", "windowHeight"), "768"); }},
    {"a window width of 1e30", {},
     [](const fs::path& run) { WriteBytes(run / "clientconfig.g", "windowWidth 1e30\r\n"); },
     "GlDevice: window size out of range, replaced; windowWidth=1 windowHeight=768 size=1024x768",  // read as 1
     [](const fs::path& run) { EXPECT_EQ(ConfigValue(run / "clientconfig.g", "windowWidth"), "1024"); }},
    {"a window of 100000 x 100000", {},
     [](const fs::path& run) { WriteBytes(run / "clientconfig.g", "windowWidth 100000\r\nwindowHeight 100000\r\n"); },
     "GlDevice: window size out of range, replaced; windowWidth=100000 windowHeight=100000 size=1024x768",
     [](const fs::path& run) { EXPECT_EQ(ConfigValue(run / "clientconfig.g", "windowHeight"), "768"); }},
    {"settings all zeros", {}, [](const fs::path& run) { WriteBytes(run / "clientconfig.g", kAllZeros); },
     "Config: unreadable settings replaced by the defaults; file=clientconfig.g reason=line 1: text ends early at "
     "a 0x00 byte kept=clientconfig.g.bad",
     [](const fs::path& run) {
         ExpectKept(run, "clientconfig.g", kAllZeros);
         EXPECT_EQ(ConfigValue(run / "clientconfig.g", "windowWidth"), "1024");
     }},
    {"a 0xFF byte in the language", {},
     [](const fs::path& run) { WriteBytes(run / "clientconfig.g", "language kor\xff" "ean\r\nwindowWidth 800\r\n"); },
     "Config: unreadable settings replaced by the defaults; file=clientconfig.g reason=line 1: text ends early at "
     "a 0xFF byte kept=clientconfig.g.bad",
     [](const fs::path& run) {
         ExpectKept(run, "clientconfig.g", "language kor\xff" "ean\r\nwindowWidth 800\r\n");
         EXPECT_EQ(ConfigValue(run / "clientconfig.g", "windowWidth"), "1024");
     }},
    {"settings cut in a quote", {},
     [](const fs::path& run) { WriteBytes(run / "clientconfig.g", "windowWidth 800\r\nlanguage \"kor"); },
     "Config: unreadable settings replaced by the defaults; file=clientconfig.g reason=line 2: missing end quote "
     "kept=clientconfig.g.bad",
     [](const fs::path& run) { ExpectKept(run, "clientconfig.g", "windowWidth 800\r\nlanguage \"kor"); }},
    {"settings that are a FIFO", {}, [](const fs::path& run) { MakeFifo(run / "clientconfig.g"); },
     "FileSystem: not a regular file, refused; path=clientconfig.g",
     // The player's FIFO is left as it is: the defaults are not saved over it.
     [](const fs::path& run) { EXPECT_TRUE(fs::is_fifo(run / "clientconfig.g")); }},
    {"read-only settings", {},
     [](const fs::path& run) {
         WriteBytes(run / "clientconfig.g", kPlayerConfig);
         fs::permissions(run / "clientconfig.g", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     "Cannot save clientconfig.g: Permission denied",
     [](const fs::path& run) {
         EXPECT_EQ(ReadBytes(run / "clientconfig.g"), kPlayerConfig);
         EXPECT_EQ(fs::status(run / "clientconfig.g").permissions(),
                   fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     }},
    {"settings behind a link", {},
     [](const fs::path& run) {
         fs::create_directory(run / "mine");
         WriteBytes(run / "mine" / "settings.g", kPlayerConfig);
         fs::permissions(run / "mine" / "settings.g", fs::perms::owner_read | fs::perms::owner_write);
         fs::create_symlink("mine/settings.g", run / "clientconfig.g");
     },
     nullptr,
     [](const fs::path& run) {
         // Saved through the link to its file, which keeps its permissions.
         EXPECT_TRUE(fs::is_symlink(run / "clientconfig.g"));
         EXPECT_EQ(ConfigValue(run / "mine" / "settings.g", "windowWidth"), "800");
         EXPECT_NE(ConfigValue(run / "mine" / "settings.g", "fullscreen"), "");  // every option was written
         EXPECT_EQ(fs::status(run / "mine" / "settings.g").permissions(), fs::perms::owner_read | fs::perms::owner_write);
     }},
    {"bindings cut in a quote", {},
     [](const fs::path& run) { WriteBytes(run / "input.g", "version 3\r\nhorn\r\n    keyboard\r\n        button \"h"); },
     "DrivingControls: unreadable bindings replaced by the defaults; file=input.g reason=line 4: missing end quote "
     "kept=input.g.bad",
     [](const fs::path& run) {
         ExpectKept(run, "input.g", "version 3\r\nhorn\r\n    keyboard\r\n        button \"h");
         ExpectDefaultBindings(run);
     }},
    {"a 0xFF byte in a binding", {},
     [](const fs::path& run) { WriteBytes(run / "input.g", "version 3\r\nhorn\r\n    keyboard\r\n        button \xff\r\n"); },
     "DrivingControls: unreadable bindings replaced by the defaults; file=input.g reason=line 4: text ends early at "
     "a 0xFF byte kept=input.g.bad",
     [](const fs::path& run) {
         ExpectKept(run, "input.g", "version 3\r\nhorn\r\n    keyboard\r\n        button \xff\r\n");
         ExpectDefaultBindings(run);
     }},
    {"bindings of version 1e30", {},
     [](const fs::path& run) { WriteBytes(run / "input.g", std::string("version 1e30\r\n") + (kPlayerBindings + 11)); },
     "DrivingControls: unreadable bindings replaced by the defaults; file=input.g reason=version is not a whole "
     "number kept=input.g.bad",
     [](const fs::path& run) { ExpectDefaultBindings(run); }},
    {"bindings all zeros", {}, [](const fs::path& run) { WriteBytes(run / "input.g", kAllZeros); },
     "DrivingControls: unreadable bindings replaced by the defaults; file=input.g reason=line 1: text ends early at "
     "a 0x00 byte kept=input.g.bad",
     [](const fs::path& run) {
         ExpectKept(run, "input.g", kAllZeros);
         ExpectDefaultBindings(run);
     }},
    {"bindings that are a FIFO", {}, [](const fs::path& run) { MakeFifo(run / "input.g"); },
     "FileSystem: not a regular file, refused; path=input.g",
     [](const fs::path& run) { EXPECT_TRUE(fs::is_fifo(run / "input.g")); }},
    {"the language's strings missing", "Data/string/korean.g",
     [](const fs::path& run) { WriteBytes(run / "clientconfig.g", kPlayerConfig); }, nullptr,
     [](const fs::path& run) {
         // English for the run; the player's choice is what is saved.
         EXPECT_EQ(ConfigValue(run / "clientconfig.g", "language"), "korean");
         EXPECT_EQ(ConfigValue(run / "clientconfig.g", "windowWidth"), "800");
     }},
    {"the default controls cut mid-word", "Data/racingConfig.g",
     [](const fs::path& run) {
         const std::string full = ReadBytes(fs::path(GAME_RUN_DIR) / "Resource/Data/racingConfig.g");
         const std::size_t clutch = full.find("\nclutch");
         ASSERT_NE(clutch, std::string::npos);
         WriteBytes(run / "Resource/Data/racingConfig.g", full.substr(0, clutch + 4));  // ends in "clu"
         WriteBytes(run / "input.g", kPlayerBindings);
     },
     nullptr,
     [](const fs::path& run) {
         ExpectOnlyKnownActions(run / "input.g");
         EXPECT_NE(ReadBytes(run / "input.g").find("button h"), std::string::npos);
     }},
    {"a window without a child it needs", "Data/ui.g",
     [](const fs::path& run) {
         // The logo's version window loses the label it writes the version into.
         std::string ui = ReadBytes(fs::path(GAME_RUN_DIR) / "Resource/Data/ui.g");
         const std::size_t window = ui.find("id versionWin");
         ASSERT_NE(window, std::string::npos);
         const std::size_t label = ui.find("id version\n", window);
         ASSERT_NE(label, std::string::npos);
         ui.replace(label, 10, "id versionText");
         WriteBytes(run / "Resource/Data/ui.g", ui);
     },
     "Could not find widget 'version'; window=versionWin",
     [](const fs::path& run) {
         // One line, and the frames went on: the logo's first frame was drawn after it.
         EXPECT_EQ(LogCount(run, "Could not find widget"), 1);
     }},
    {"a data file of thousands of bad lines", "Data/junk.g",
     [](const fs::path& run) {
         std::string junk;
         for (int i = 1; i <= 3000; ++i)
             junk += "item" + std::to_string(i) + " )\r\n";
         WriteBytes(run / "Resource/Data/junk.g", junk);
     },
     "DataLexer: Syntax error.  Expecting newline, got ')'; file=Resource/Data/junk.g line=1",
     [](const fs::path& run) {
         // The first few errors, then one line for the rest: the log is not flooded.
         EXPECT_EQ(LogCount(run, "file=Resource/Data/junk.g"), 6);
         EXPECT_TRUE(LogHas(run, "DataLexer: 2995 more errors left out; file=Resource/Data/junk.g lastLine=3000"));
     }},
    {"font sizes of -11 and 1000000", "Data/font.g",
     [](const fs::path& run) {
         std::string fonts = ReadBytes(fs::path(GAME_RUN_DIR) / "Resource/Data/font.g");
         for (const auto& [font, size] : {std::pair<std::string, std::string>{"default\n", "-11"}, {"title\n", "1000000"}}) {
             const std::size_t at = fonts.find("\n" + font);
             ASSERT_NE(at, std::string::npos) << font;
             const std::size_t line = fonts.find("size ", at);
             ASSERT_NE(line, std::string::npos) << font;
             fonts.replace(line + 5, fonts.find('\n', line) - line - 5, size);
         }
         WriteBytes(run / "Resource/Data/font.g", fonts);
     },
     "Font default: size -11 (",
     [](const fs::path& run) {
         // One line each, and the frames went on at the usual size.
         EXPECT_EQ(LogCount(run, "Font default: size -11 ("), 1);
         EXPECT_EQ(LogCount(run, "Font title: size 1000000 ("), 1);
     }},
    {"the UI definitions cut in half", "Data/ui.g",
     [](const fs::path& run) {
         // Cut in the middle of a group, as a copy that stopped half-way leaves it: the first group
         // from half-way on that is the only one open on its line (each open group is one line).
         const std::string ui = ReadBytes(fs::path(GAME_RUN_DIR) / "Resource/Data/ui.g");
         std::size_t group = ui.find("( ", ui.size() / 2);
         while (group != std::string::npos) {
             const std::size_t lineStart = ui.rfind('\n', group) + 1;
             if (ui.find('(', lineStart) == group)
                 break;
             group = ui.find("( ", group + 1);
         }
         ASSERT_NE(group, std::string::npos);
         WriteBytes(run / "Resource/Data/ui.g", ui.substr(0, group + 2));
     },
     "DataLexer: Syntax error.  Expecting ')'; file=Resource/Data/ui.g line=",
     [](const fs::path& run) { EXPECT_EQ(LogCount(run, "file=Resource/Data/ui.g"), 1); }},
    // The interface's program, which the first frame needs (the screen filters' are read only
    // when a filter first runs).
    {"a shader that is a FIFO", "Shader/UI_DT.vfp", [](const fs::path& run) { MakeFifo(run / "Resource/Shader/UI_DT.vfp"); },
     "FileSystem: not a regular file, refused; path=Resource/Shader/UI_DT.vfp", nullptr},
    {"a font that is a FIFO", "Font/DejaVuSans.ttf",
     [](const fs::path& run) { MakeFifo(run / "Resource/Font/DejaVuSans.ttf"); }, "Failed to load font Font/DejaVuSans.ttf.",
     [](const fs::path& run) {
         // One line for the file, however many fonts use it.
         EXPECT_EQ(LogCount(run, "Failed to load font Font/DejaVuSans.ttf."), 1);
         EXPECT_EQ(LogCount(run, "not a regular file, refused; path=Resource/Font/DejaVuSans.ttf"), 1);
     }},
};

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFileTest, TheGameStartsSaysWhichFileAndStartsAgainFromWhatItSaved)
{
    const BadFile& bad = GetParam();
    std::string directory = std::string("bad_") + bad.name;
    std::replace(directory.begin(), directory.end(), ' ', '_');
    const fs::path run =
        bad.opened.empty() ? MakeRunDirectory(directory) : MakeRunDirectoryOpening(directory, bad.opened);
    bad.damage(run);
    if (HasFatalFailure())
        return;

    RunOnce(run, "first start");
    if (HasFatalFailure())
        return;
    if (bad.logged) {
        EXPECT_TRUE(LogHas(run, bad.logged)) << ReadBytes(run / "error.log");
    }
    EXPECT_FALSE(LogHas(run, "ERROR:")) << ReadBytes(run / "error.log");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(run)) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();  // every save went through in one step
    }
    if (bad.check)
        bad.check(run);

    // What the first run saved starts the second, and the copies kept aside stay as they are.
    // (A FIFO left in place of a file is never read here: it would wait for a writer.)
    auto read = [](const fs::path& path) { return fs::is_fifo(path) ? std::string("FIFO") : ReadBytes(path); };
    const std::string keptConfig = read(run / "clientconfig.g.bad");
    const std::string keptBindings = read(run / "input.g.bad");
    const std::string savedConfig = read(run / "clientconfig.g");
    RunOnce(run, "second start");
    EXPECT_EQ(read(run / "clientconfig.g.bad"), keptConfig);
    EXPECT_EQ(read(run / "input.g.bad"), keptBindings);
    EXPECT_EQ(read(run / "clientconfig.g"), savedConfig);
    if (bad.check)
        bad.check(run);
}

INSTANTIATE_TEST_SUITE_P(ProcessTest, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Without the logo scene's definition nothing could ever be drawn: the program says so, shows
// its fatal error message (a line in the log without a display) and ends by itself.
TEST(FatalStartTest, UiDefinitionsWithoutTheLogoSceneEndTheProgram)
{
    const fs::path run = MakeRunDirectoryOpening("bad_no_logo_scene", "Data/ui.g");
    std::string ui = ReadBytes(fs::path(GAME_RUN_DIR) / "Resource/Data/ui.g");
    const std::string definition = "    scene\n        id logo\n";
    const std::size_t logo = ui.find(definition);
    ASSERT_NE(logo, std::string::npos);
    ui.replace(logo, definition.size(), "    scene\n        id lost\n");
    WriteBytes(run / "Resource/Data/ui.g", ui);

    GameProcess game(run, {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "XDG_RUNTIME_DIR"});
    const std::optional<int> status = game.Wait(kExitTimeout);
    ASSERT_TRUE(status) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_TRUE(LogHas(run, "Can't find the first scene's definition; id=logo file=Data/ui.g"))
        << ReadBytes(run / "error.log");
    EXPECT_TRUE(LogHas(run, "Can't initialize program.")) << ReadBytes(run / "error.log");
    EXPECT_FALSE(LogHas(run, kFirstFrame));
}

}  // namespace
