// The whole program started on a run directory with one bad file in it, as a hostile modder or a
// failing disk leaves it: the game starts all the same (or, for the player's files, on the
// defaults), says in "error.log" which file was wrong, never hangs, keeps the player's damaged file
// beside the new one, and starts again from what it saved.

#include "device/Screenshot.h"
#include "game/DrivingControls.h"
#include "tests/app/ProcessSupport.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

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
    fs::path source = fs::path(GameRunDir()) / "Resource";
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
constexpr const char kPlayerBindings[] = "version 4\r\nhorn\r\n    keyboard\r\n        button h\r\n";
const std::string kAllZeros(64, '\0');

struct BadFile {
    const char* name;
    fs::path opened;                               // entry of "Resource" the case supplies, or empty
    std::function<void(const fs::path&)> damage;   // puts the bad file into the run directory
    const char* logged;                            // what "error.log" must say, or null
    std::function<void(const fs::path&)> check;    // the player's files after the first run
};

// A built data file of the run directory cut in the middle of a word, about two thirds in, as a
// copy that stopped half-way leaves it; what is left still parses.
void CutMidWord(const fs::path& run, const std::string& relative)
{
    const std::string full = ReadBytes(fs::path(GameRunDir()) / "Resource" / relative);
    ASSERT_EQ(full.rfind("# data check;", 0), 0u) << relative << " has no check line";
    std::size_t cut = full.size() * 2 / 3;
    while (cut + 1 < full.size() && !(std::isalpha(static_cast<unsigned char>(full[cut - 1])) &&
                                     std::isalpha(static_cast<unsigned char>(full[cut]))))
        ++cut;
    ASSERT_LT(cut + 1, full.size()) << relative;
    WriteBytes(run / "Resource" / relative, full.substr(0, cut));
}

std::string CutLine(const std::string& relative)
{
    return "DataLexer: data file damaged since it was built, read as far as it goes; file=Resource/" + relative +
           " reason=cut short: ";
}

void ExpectKept(const fs::path& run, const char* file, const std::string& bytes)
{
    EXPECT_EQ(ReadBytes(run / (std::string(file) + ".bad")), bytes) << file;
}

void ExpectDefaultBindings(const fs::path& run)
{
    EXPECT_EQ(ConfigValue(run / "input.g", "version"), "4");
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
     [](const fs::path& run) { WriteBytes(run / "input.g", "version 4\r\nhorn\r\n    keyboard\r\n        button \"h"); },
     "DrivingControls: unreadable bindings replaced by the defaults; file=input.g reason=line 4: missing end quote "
     "kept=input.g.bad",
     [](const fs::path& run) {
         ExpectKept(run, "input.g", "version 4\r\nhorn\r\n    keyboard\r\n        button \"h");
         ExpectDefaultBindings(run);
     }},
    {"a 0xFF byte in a binding", {},
     [](const fs::path& run) { WriteBytes(run / "input.g", "version 4\r\nhorn\r\n    keyboard\r\n        button \xff\r\n"); },
     "DrivingControls: unreadable bindings replaced by the defaults; file=input.g reason=line 4: text ends early at "
     "a 0xFF byte kept=input.g.bad",
     [](const fs::path& run) {
         ExpectKept(run, "input.g", "version 4\r\nhorn\r\n    keyboard\r\n        button \xff\r\n");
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
         const std::string full = ReadBytes(fs::path(GameRunDir()) / "Resource/Data/racingConfig.g");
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
         std::string ui = ReadBytes(fs::path(GameRunDir()) / "Resource/Data/ui.g");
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
         std::string fonts = ReadBytes(fs::path(GameRunDir()) / "Resource/Data/font.g");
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
         const std::string ui = ReadBytes(fs::path(GameRunDir()) / "Resource/Data/ui.g");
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
     // Named as cut, once: its syntax errors would only be the cut's.
     "DataLexer: data file damaged since it was built, read as far as it goes; file=Resource/Data/ui.g reason=cut "
     "short: ",
     [](const fs::path& run) { EXPECT_EQ(LogCount(run, "file=Resource/Data/ui.g"), 1); }},
    // Data files cut mid-word: each is named once, and only the licence tests, whose tables must
    // be whole, are given up (the licence centre closes); the game goes on.
    {"the licence tests cut mid-word", "Data/license.g", [](const fs::path& run) { CutMidWord(run, "Data/license.g"); },
     "reason=cut short: ",
     [](const fs::path& run) {
         EXPECT_EQ(LogCount(run, CutLine("Data/license.g")), 1) << ReadBytes(run / "error.log");
         EXPECT_EQ(LogCount(run, "file=Resource/Data/license.g"), 1) << ReadBytes(run / "error.log");
         EXPECT_TRUE(LogHas(run, "LicenseRewards: licence data damaged, not used; file=Data/license.g"));
         EXPECT_TRUE(LogHas(run, "Client: licence data unusable, the licence centre is closed; "
                                 "files=Data/licenseReward.g Data/license.g"));
     }},
    {"the championships cut mid-word", "Data/championship.g",
     [](const fs::path& run) { CutMidWord(run, "Data/championship.g"); }, "reason=cut short: ",
     [](const fs::path& run) { EXPECT_EQ(LogCount(run, CutLine("Data/championship.g")), 1); }},
    {"the tutorial quests cut mid-word", "Data/quest/tutorialQuest.g",
     [](const fs::path& run) { CutMidWord(run, "Data/quest/tutorialQuest.g"); }, "reason=cut short: ",
     [](const fs::path& run) { EXPECT_EQ(LogCount(run, CutLine("Data/quest/tutorialQuest.g")), 1); }},
    {"the part images cut mid-word", "Data/partImages.g",
     [](const fs::path& run) { CutMidWord(run, "Data/partImages.g"); }, "reason=cut short: ",
     [](const fs::path& run) { EXPECT_EQ(LogCount(run, CutLine("Data/partImages.g")), 1); }},
    {"the AI players cut mid-word", "Data/ai.g", [](const fs::path& run) { CutMidWord(run, "Data/ai.g"); },
     "reason=cut short: ", [](const fs::path& run) { EXPECT_EQ(LogCount(run, CutLine("Data/ai.g")), 1); }},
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
    std::string ui = ReadBytes(fs::path(GameRunDir()) / "Resource/Data/ui.g");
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
    // The box (a line without a display) ends with the cause, naming the file.
    EXPECT_TRUE(LogHas(run, "Consult the homepage. Can't find the first scene's definition; id=logo file=Data/ui.g"))
        << ReadBytes(run / "error.log");
    EXPECT_FALSE(LogHas(run, kFirstFrame));
}

// --- The player's profile --------------------------------------------------------------------

constexpr const char kProfileLoaded[] = "LogoScene: offline start times;";

// A new player's profile in the run directory, made by the profile tool as a player's first start
// makes it; its bytes.
std::string MakeProfile(const fs::path& run)
{
    fs::create_directories(run / "save");
    const std::string command = std::string(ProfileToolPath()) + " --resources " + (run / "Resource").string() +
                                " new Tester " + (run / "save" / "player.g").string() + " > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadBytes(run / "save" / "player.g");
}

// Starts the game and lets it run past the logo's movies to the profile (loaded into the garage,
// or refused for the new-player window), then asks it to end. Its output; the time from the start
// to the profile's end in elapsed.
std::vector<std::string> RunToTheProfile(const fs::path& run, const char* what, Clock::duration* elapsed = nullptr)
{
    SCOPED_TRACE(what);
    GameProcess game(run, {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "XDG_RUNTIME_DIR"});
    const std::optional<Clock::duration> loaded = game.WaitForLine(kProfileLoaded, kStartTimeout);
    EXPECT_TRUE(loaded) << "the profile was never read (a hang or a failed start)";
    if (loaded && elapsed)
        *elapsed = *loaded;
    // The scene the profile leads to is on its way: the garage, or the new-player window.
    const Clock::time_point deadline = Clock::now() + kStartTimeout;
    while (loaded && Clock::now() < deadline && !game.WaitForLine("LogoScene: no profile yet", std::chrono::milliseconds(50)) &&
           !game.WaitForLine("SceneManager: scene loaded; name=newGarage", std::chrono::milliseconds(50))) {
    }
    ::kill(game.Pid(), SIGTERM);
    const std::optional<int> status = game.Wait(kExitTimeout);
    EXPECT_TRUE(status) << "the program did not end";
    if (status) {
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by a signal";
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
    return game.Output();
}

int CountLines(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

struct DamagedProfile {
    const char* name;
    std::string (*damage)(const std::string& whole);
    const char* reason;
};

const DamagedProfile kDamagedProfiles[] = {
    {"cut in half", [](const std::string& whole) { return whole.substr(0, whole.size() / 2); },
     "the text does not match its check (cut short or changed)"},
    {"one byte flipped",
     [](const std::string& whole) {
         std::string flipped = whole;
         flipped[whole.size() * 2 / 3] = static_cast<char>(flipped[whole.size() * 2 / 3] ^ 0x10);
         return flipped;
     },
     "the text does not match its check (cut short or changed)"},
    {"cut in the scramble tag", [](const std::string& whole) { return whole.substr(0, 2); },
     "neither a check nor a player's name"},
};

class DamagedProfileTest : public ::testing::TestWithParam<DamagedProfile> {};

// A profile that is not as the game wrote it is named in the log, kept aside whole and never
// loaded; the player is asked for a new driver, and the next start finds the copy as it was.
TEST_P(DamagedProfileTest, TheProfileIsKeptAsideNamedAndNeverLoaded)
{
    const DamagedProfile& damaged = GetParam();
    std::string directory = std::string("profile_") + damaged.name;
    std::replace(directory.begin(), directory.end(), ' ', '_');
    const fs::path run = MakeRunDirectory(directory);
    const std::string bytes = damaged.damage(MakeProfile(run));
    WriteBytes(run / "save" / "player.g", bytes);

    const std::vector<std::string> first = RunToTheProfile(run, "first start");
    EXPECT_EQ(CountLines(first, std::string("OfflineProfile: damaged profile set aside; file=save/player.g "
                                            "kept=save/player.g.bad reason=") + damaged.reason),
              1)
        << Joined(first);
    EXPECT_EQ(CountLines(first, "LogoScene: no profile yet"), 1) << Joined(first);
    EXPECT_EQ(ReadBytes(run / "save" / "player.g.bad"), bytes);
    EXPECT_FALSE(fs::exists(run / "save" / "player.g"));

    const std::vector<std::string> second = RunToTheProfile(run, "second start");
    EXPECT_EQ(CountLines(second, "damaged profile"), 0) << Joined(second);
    EXPECT_EQ(ReadBytes(run / "save" / "player.g.bad"), bytes);
}

INSTANTIATE_TEST_SUITE_P(ProcessTest, DamagedProfileTest, ::testing::ValuesIn(kDamagedProfiles),
                         [](const ::testing::TestParamInfo<DamagedProfile>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Two damaged profiles on two starts in a row: the first copy is not replaced by the second.
TEST(DamagedProfileTwiceTest, BothDamagedProfilesAreKept)
{
    const fs::path run = MakeRunDirectory("profile_damaged_twice");
    const std::string whole = MakeProfile(run);
    const std::string cut = whole.substr(0, whole.size() - 40);
    WriteBytes(run / "save" / "player.g", cut);
    const std::vector<std::string> first = RunToTheProfile(run, "first damaged start");
    EXPECT_EQ(ReadBytes(run / "save" / "player.g.bad"), cut) << Joined(first);

    std::string flipped = whole;
    flipped[100] = static_cast<char>(flipped[100] ^ 0x01);
    WriteBytes(run / "save" / "player.g", flipped);
    const std::vector<std::string> second = RunToTheProfile(run, "second damaged start");
    EXPECT_EQ(CountLines(second, "kept=save/player.g.bad reason="), 1) << Joined(second);
    EXPECT_EQ(ReadBytes(run / "save" / "player.g.bad"), flipped);
    EXPECT_EQ(ReadBytes(run / "save" / "player.g.bad1"), cut);
}

// A profile offered 200,000 cars (as an older profile without its check): the start takes the 45
// a garage holds, refuses the rest in one line, keeps the file as it was, goes on to the garage and
// writes the profile back with its check. The time to the garage is printed, not asserted.
TEST(HugeProfileTest, TwoHundredThousandCarsAreRefusedAndTheGameStarts)
{
    const fs::path run = MakeRunDirectory("profile_200000_cars");
    fs::create_directories(run / "save");
    std::string text = "name Tester\r\nlicense beginner\r\nmoney 5000\r\ncars\r\n    count 200000\r\n";
    for (int n = 1; n <= 200000; ++n)
        text += "    car\r\n        carId 101\r\n        itemId " + std::to_string(n) + "\r\n";
    text += "currentCar 1\r\nitemId 200001\r\n";
    WriteBytes(run / "save" / "player.g", text);

    Clock::duration elapsed{};
    const std::vector<std::string> lines = RunToTheProfile(run, "a start with 200,000 cars", &elapsed);
    EXPECT_EQ(CountLines(lines, "OfflineProfile: more entries than the game holds, the rest refused; list=cars "
                                "entries=200000 max=45"),
              1)
        << Joined(lines);
    EXPECT_EQ(CountLines(lines, "SceneManager: scene loaded; name=newGarage"), 1) << Joined(lines);
    EXPECT_EQ(CountLines(lines, kFirstFrame), 1);
    EXPECT_EQ(ReadBytes(run / "save" / "player.g.bad"), text);
    // Written back with its check and the 45 cars.
    const std::string written = ReadBytes(run / "save" / "player.g");
    EXPECT_EQ(written.substr(0, 3), "ecd");
    EXPECT_LT(written.size(), text.size() / 100);
    for (const std::string& line : lines) {
        if (line.find(kProfileLoaded) != std::string::npos)
            std::printf("  %s (start to profile: %lld ms)\n", line.c_str(),
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
    }
}

// An older profile (no check) whose values lie outside their fields: each is refused in one line,
// the rest loads into the garage, and the file as it was is kept aside before it is written again.
TEST(OutOfRangeProfileTest, ValuesOutsideTheirRangesAreRefusedAndTheFileKept)
{
    const fs::path run = MakeRunDirectory("profile_out_of_range");
    fs::create_directories(run / "save");
    const std::string text = "name Tester\r\nlicense beginner\r\nmoney -5\r\ngarageSlots 4294967295\r\n"
                             "eventStatus 99999999999999\r\ncars\r\n    count 1\r\n    car\r\n        carId 101\r\n"
                             "        itemId 4\r\ncurrentCar 4\r\nitemId 5\r\n";
    WriteBytes(run / "save" / "player.g", text);
    const std::vector<std::string> lines = RunToTheProfile(run, "a start with values out of range");
    for (const char* line : {"OfflineProfile: value refused; key=money value=-5",
                             "OfflineProfile: value refused; key=garageSlots value=4294967295",
                             "OfflineProfile: value refused; key=eventStatus value=99999999999999",
                             "OfflineProfile: values refused, the file as it was kept; file=save/player.g "
                             "kept=save/player.g.bad refused=3"}) {
        EXPECT_EQ(CountLines(lines, line), 1) << line << "\n" << Joined(lines);
    }
    EXPECT_EQ(CountLines(lines, "SceneManager: scene loaded; name=newGarage"), 1) << Joined(lines);
    EXPECT_EQ(ReadBytes(run / "save" / "player.g.bad"), text);
    EXPECT_EQ(ReadBytes(run / "save" / "player.g").substr(0, 3), "ecd");
}

}  // namespace

namespace {

// The fatal error box on a real display: it says what stopped the start, naming the file, and the
// terminal's Ctrl+C or a SIGTERM ends the program while it is up (the box's own loop would never
// hear them).
class FatalBoxXvfbTest : public ::testing::TestWithParam<int> {};

TEST_P(FatalBoxXvfbTest, TheBoxNamesTheFileAndASignalEndsIt)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::strcmp(driver, "x11") != 0 || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server (the app_xvfb test)";
    const int signal = GetParam();
    const fs::path run = MakeRunDirectoryOpening(std::string("fatal_box_") + strsignal(signal), "Data/ui.g");
    std::string ui = ReadBytes(fs::path(GameRunDir()) / "Resource/Data/ui.g");
    const std::string definition = "    scene\n        id logo\n";
    const std::size_t logo = ui.find(definition);
    ASSERT_NE(logo, std::string::npos);
    ui.replace(logo, definition.size(), "    scene\n        id lost\n");
    WriteBytes(run / "Resource/Data/ui.g", ui);

    GameProcess game(run, {"SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR"});
    // The box is up once its window can be read.
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    bool shown = false;
    for (auto until = Clock::now() + kStartTimeout; !shown && game.IsRunning() && Clock::now() < until;) {
        shown = CaptureWindowByTitle("RZ Error", pixels, width, height);
        if (!shown)
            game.WaitForLine("never printed", std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(shown) << "no error box";
    // Kept for a person to look at: the fatal message with the cause on its last line.
    std::vector<std::uint8_t> rgba;
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            rgba.insert(rgba.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), 255});
        }
    WriteRgbaPngFile("fatal_box.png", width, height, rgba.data());
    EXPECT_TRUE(LogHas(run, "ERROR: Failed to initialize.")) << ReadBytes(run / "error.log");

    ::kill(game.Pid(), signal);
    const std::optional<int> status = game.Wait(std::chrono::seconds(2));
    ASSERT_TRUE(status) << "the box outlived the signal by 2 s";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    const std::vector<std::string>& output = game.Output();
    EXPECT_NE(std::find(output.begin(), output.end(), "Window: message box ended by a signal"), output.end());
    EXPECT_FALSE(CaptureWindowByTitle("RZ Error", pixels, width, height));
}

INSTANTIATE_TEST_SUITE_P(ProcessXvfbTest, FatalBoxXvfbTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

}  // namespace

namespace {

// A player whose car's engine is missing from damaged part data: the damage is named once at
// start, the garage says once that the car cannot go on its stage, and then the frames go on in
// silence (before, the garage tried again and logged two lines every frame).
TEST(DamagedPartDataTest, TheGarageSaysOnceThatTheCarCannotBeShownThenFallsSilent)
{
    const fs::path run = MakeRunDirectoryOpening("bad_part_data", "Data/part/engine.g");
    std::string engines = ReadBytes(fs::path(GameRunDir()) / "Resource/Data/part/engine.g");
    const std::size_t sample = engines.find("\nsampleEngine\n");
    ASSERT_NE(sample, std::string::npos);
    engines[sample + 12] = 'a';   // "sampleEngina": one flipped byte
    WriteBytes(run / "Resource/Data/part/engine.g", engines);
    const std::string tool = std::string(ProfileToolPath()) + " --resources " + (run / "Resource").string();
    const std::string profile = (run / "save" / "player.g").string();
    fs::create_directories(run / "save");
    ASSERT_EQ(std::system((tool + " new Tester " + profile + " > /dev/null").c_str()), 0);
    ASSERT_EQ(std::system((tool + " give-car car.sample " + profile + " > /dev/null").c_str()), 0);

    GameProcess game(run, {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "XDG_RUNTIME_DIR"});
    ASSERT_TRUE(game.WaitForLine("SceneManager: first frame of scene; name=newGarage", kStartTimeout))
        << ReadBytes(run / "error.log");
    // Some hundreds of garage frames: the count of lines below does not depend on how many.
    game.WaitForLine("never printed", std::chrono::seconds(20));
    ::kill(game.Pid(), SIGTERM);
    const std::optional<int> status = game.Wait(kExitTimeout);
    ASSERT_TRUE(status && WIFEXITED(*status)) << "the program did not end by itself";
    EXPECT_EQ(WEXITSTATUS(*status), 0);

    const std::string log = ReadBytes(run / "error.log");
    EXPECT_EQ(LogCount(run, "DataLexer: data file damaged since it was built, read as far as it goes; "
                            "file=Resource/Data/part/engine.g reason=changed since it was built"),
              1)
        << log;
    EXPECT_EQ(LogCount(run, "NewGarageScene: the car cannot be put on the stage, left empty; carId=101 itemId="), 1)
        << log;
    EXPECT_TRUE(LogHas(run, "damaged=Resource/Data/part/engine.g")) << log;
    EXPECT_EQ(LogCount(run, "the garage car cannot be built"), 1) << log;
    EXPECT_LE(LogCount(run, "no valid engine for"), 5) << log;
    // ... while the garage drew its frames.
    int frames = 0;
    for (const std::string& line : game.Output())
        if (line.rfind("Client: frames=", 0) == 0)
            frames = std::atoi(line.c_str() + 15);
    EXPECT_GT(frames, 100);
}

}  // namespace
