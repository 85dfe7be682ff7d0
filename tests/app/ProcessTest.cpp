// The whole program, started as a player starts it. The Xvfb tests open the real window under
// a real X server and close it as a window manager does; the others run headless.

#include "core/OptionCatalogue.h"
#include "device/Screenshot.h"
#include "tests/app/ProcessSupport.h"
#include "tests/support/TestPaths.h"
#include "tools/resourcebuild/ResourceBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <thread>

using namespace process_test;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(60);
constexpr auto kExitTimeout = std::chrono::seconds(60);
constexpr const char kFirstFrame[] = "Client: first frame drawn; scene=logo";

// The keys of "clientconfig.g" in file order.
std::vector<std::string> ConfigKeys(const fs::path& file)
{
    std::vector<std::string> keys;
    for (const std::string& line : ReadLines(file)) {
        if (line.empty() || line[0] == '#')
            continue;
        keys.push_back(line.substr(0, line.find(' ')));
    }
    return keys;
}

std::string ConfigValue(const fs::path& file, const std::string& key)
{
    for (const std::string& line : ReadLines(file)) {
        if (line.rfind(key + " ", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return "";
}

void ExpectEveryDeclaredKeySorted(const fs::path& file)
{
    const std::vector<std::string> keys = ConfigKeys(file);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    const std::set<std::string> present(keys.begin(), keys.end());
    for (const OptionInfo& option : OptionTable()) {
        if (option.group != OptionGroup::kOther) {
            EXPECT_EQ(present.count(option.key), 1u) << option.key;
        }
    }
}

void ExpectBannerFirst(const fs::path& log)
{
    const std::vector<std::string> lines = ReadLines(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(Client\(r10005\) is starting\.\.\. \d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << lines[0];
}

bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(ProcessXvfbTest, TheGameStartsShowsTheLogoAndSavesItsSettingsWhenTheWindowCloses)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::strcmp(driver, "x11") != 0 || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server (the app_xvfb test)";
    const fs::path run = MakeRunDirectory("firstStart");
    GameProcess game(run, {"SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR"});
    ASSERT_TRUE(game.WaitForLine(kFirstFrame, kStartTimeout)) << "no first frame of the logo";
    ASSERT_TRUE(game.IsRunning());
    // The main loop runs on: more frames come while we look for the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(CloseWindowByTitle(" Tarvenne"));
    const std::optional<int> status = game.Wait(kExitTimeout);
    ASSERT_TRUE(status) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);

    ExpectBannerFirst(run / "error.log");
    EXPECT_FALSE(Contains(ReadLines(run / "error.log"), "ERROR:"));
    ASSERT_TRUE(fs::exists(run / "clientconfig.g"));
    ExpectEveryDeclaredKeySorted(run / "clientconfig.g");
    EXPECT_EQ(ConfigValue(run / "clientconfig.g", "language"), "korean");
    EXPECT_TRUE(fs::exists(run / "input.g"));
    EXPECT_FALSE(fs::exists(run / "clientconfig.g.tmp"));

    // The second start reads what the first saved, and ends as cleanly.
    GameProcess again(run, {"SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR"});
    ASSERT_TRUE(again.WaitForLine(kFirstFrame, kStartTimeout));
    ASSERT_TRUE(CloseWindowByTitle(" Tarvenne"));
    const std::optional<int> second = again.Wait(kExitTimeout);
    ASSERT_TRUE(second && WIFEXITED(*second));
    EXPECT_EQ(WEXITSTATUS(*second), 0);
    ExpectEveryDeclaredKeySorted(run / "clientconfig.g");
}

TEST(ProcessXvfbTest, TheLogoSceneShowsTheVersionInItsCorner)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::strcmp(driver, "x11") != 0 || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server (the app_xvfb test)";
    const fs::path run = MakeRunDirectory("version");
    GameProcess game(run, {"SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR"});
    ASSERT_TRUE(game.WaitForLine(kFirstFrame, kStartTimeout)) << "no first frame of the logo";
    // Frames go on; the picture of a later one is read from the window.
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    bool lit = false;
    int besideLit = 0;
    for (int attempt = 0; attempt < 50 && !lit; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_TRUE(CaptureWindowByTitle(" Tarvenne", pixels, width, height));
        ASSERT_EQ(width, 1024);
        ASSERT_EQ(height, 768);
        // The label "version": 872 to 1016 across, 8 to 28 up from the bottom; its text is
        // right-aligned. Beside it, to its left, the logo's black.
        auto bright = [&](int x, int y) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            return ((p >> 16) & 0xFF) > 128 && ((p >> 8) & 0xFF) > 128 && (p & 0xFF) > 128;
        };
        int inside = 0;
        besideLit = 0;
        for (int y = height - 28; y < height - 8; ++y) {
            for (int x = 872; x < 1016; ++x)
                inside += bright(x, y);
            for (int x = 760; x < 868; ++x)
                besideLit += bright(x, y);
        }
        lit = inside > 20;
    }
    EXPECT_TRUE(lit) << "no text in the version label; the window's picture is in logo_window.png";
    EXPECT_EQ(besideLit, 0);
    if (!lit || besideLit != 0) {
        std::vector<std::uint8_t> rgba;
        for (int y = height - 1; y >= 0; --y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
                rgba.insert(rgba.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), 255});
            }
        }
        WriteRgbaPngFile("logo_window.png", width, height, rgba.data());
    }
    ASSERT_TRUE(CloseWindowByTitle(" Tarvenne"));
    const std::optional<int> status = game.Wait(kExitTimeout);
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    // Every scene element loaded: no toolkit complaint on the way.
    for (const std::string& line : ReadLines(run / "error.log")) {
        EXPECT_EQ(line.find("window"), std::string::npos) << line;
        EXPECT_EQ(line.find("Could not find widget"), std::string::npos) << line;
        EXPECT_EQ(line.find("QvmPlayer"), std::string::npos) << line;
    }
}

// Pixels of the window picture (0xRRGGBB, rows top-down) in the box that are not dark.
int LitPixels(const std::vector<std::uint32_t>& pixels, int width, int left, int top, int right, int bottom)
{
    int lit = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            lit += ((p >> 16) & 0xFF) > 40 || ((p >> 8) & 0xFF) > 40 || (p & 0xFF) > 40;
        }
    }
    return lit;
}

TEST(ProcessXvfbTest, AKeySkipsTheLogoMoviesWithoutATraceAndPrintScreenSavesTheScreen)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::strcmp(driver, "x11") != 0 || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server (the app_xvfb test)";
    const fs::path run = MakeRunDirectory("skipAndShot");
    GameProcess game(run, {"SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR"});
    ASSERT_TRUE(game.WaitForLine(kFirstFrame, kStartTimeout)) << "no first frame of the logo";
    // The movie box of the logo scene (640 x 480 at 192, 144 from the top), a little inside.
    const int left = 200, top = 152, right = 824, bottom = 616;
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    int playing = 0;
    for (int attempt = 0; attempt < 60 && playing < 1000; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(CaptureWindowByTitle(" Tarvenne", pixels, width, height));
        ASSERT_EQ(width, 1024);
        playing = LitPixels(pixels, width, left, top, right, bottom);
    }
    ASSERT_GE(playing, 1000) << "the first movie never showed";

    // A key during the movie: it ends at once, and nothing of it stays. Without a profile the
    // new player's name window opens in the middle of the box (400 x 170 at 312, 318 from the
    // top): the strips of the box beside it show what is left of the movie.
    const int nameLeft = 312, nameTop = 318, nameRight = 712, nameBottom = 488;
    auto movieResidue = [&] {
        return LitPixels(pixels, width, left, top, nameLeft - 12, bottom) +
               LitPixels(pixels, width, nameRight + 12, top, right, bottom);
    };
    ASSERT_TRUE(SendKeyByTitle(" Tarvenne", SpaceKeysym()));
    int residue = -1;
    for (int attempt = 0; attempt < 20 && residue != 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(CaptureWindowByTitle(" Tarvenne", pixels, width, height));
        residue = movieResidue();
    }
    EXPECT_EQ(residue, 0) << "the movie's last frame stays";
    // And stays gone, with the logo screen's version still drawn in its corner and the name
    // window open.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(CaptureWindowByTitle(" Tarvenne", pixels, width, height));
    EXPECT_EQ(movieResidue(), 0);
    EXPECT_GT(LitPixels(pixels, width, 872, height - 28, 1016, height - 8), 20);
    EXPECT_GT(LitPixels(pixels, width, nameLeft + 8, nameTop + 8, nameRight - 8, nameBottom - 8), 1000)
        << "no name window";

    // Print Screen, the key of the "screenShot" binding: the next free file in "Screen".
    ASSERT_TRUE(SendKeyByTitle(" Tarvenne", PrintScreenKeysym()));
    const fs::path shot = run / "Screen" / "tarvenne000.png";
    // The name is reserved (an empty file) before the picture is renamed over it: wait for the picture.
    const auto written = [&shot] {
        std::error_code error;
        const std::uintmax_t size = fs::file_size(shot, error);
        return !error && size > 0;
    };
    for (int attempt = 0; attempt < 100 && !written(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_GT(fs::exists(shot) ? fs::file_size(shot) : 0u, 1000u);
    EXPECT_FALSE(fs::exists(run / "Screen" / "tarvenne001.png"));

    ASSERT_TRUE(CloseWindowByTitle(" Tarvenne"));
    const std::optional<int> status = game.Wait(kExitTimeout);
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

// The window's picture (0xRRGGBB, rows top-down) as a PNG file, for a person to look at.
void WriteWindowPicture(const char* path, const std::vector<std::uint32_t>& pixels, int width, int height)
{
    std::vector<std::uint8_t> rgba;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            rgba.insert(rgba.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), 255});
        }
    }
    WriteRgbaPngFile(path, width, height, rgba.data());
}

// As on a developer's machine: the source assets beside the run folder ("../Asset") and
// "Resource" built from them. The start-up build finds every output up to date, the logo movies
// play from the ".qvm" files that build made (the window's picture during the first one is
// written to "startup_movie.png"), and nothing of the build or of loading reaches "error.log".
TEST(ProcessXvfbTest, TheStartUpBuildFindsEverythingUpToDateAndTheLogoMoviesPlay)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::strcmp(driver, "x11") != 0 || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X server (the app_xvfb test)";
    const fs::path top = fs::absolute("startUpBuild");
    fs::remove_all(top);
    const fs::path run = top / "run";
    fs::create_directories(run);
    fs::create_directory_symlink(fs::canonical(fs::path(GameRunDir()) / ".." / "Asset"), top / "Asset");
    BuildOptions options;
    AddResourceBuildCommands(options);
    ASSERT_TRUE(RunResourceBuild(options, (top / "Asset").c_str(), (run / "Resource").c_str(), nullptr));
    const int outputs = options.summary.built;
    ASSERT_GT(outputs, 150);
    const fs::path movie = run / "Resource" / "Media" / "qvg.qvm";
    ASSERT_TRUE(fs::exists(movie));
    const auto movieTime = fs::last_write_time(movie);

    GameProcess game(run, {"SDL_VIDEODRIVER=x11", "XDG_RUNTIME_DIR"});
    ASSERT_TRUE(game.WaitForLine(kFirstFrame, kStartTimeout)) << "no first frame of the logo";
    EXPECT_TRUE(game.WaitForLine("Resource build: built 0, up to date " + std::to_string(outputs) +
                                     ", failed 0; src=../Asset",
                                 std::chrono::seconds(1)));
    // The movie box of the logo scene, a little inside (as in the test above).
    const int left = 200, top_ = 152, right = 824, bottom = 616;
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    int playing = 0;
    for (int attempt = 0; attempt < 60 && playing < 1000; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(CaptureWindowByTitle(" Tarvenne", pixels, width, height));
        playing = LitPixels(pixels, width, left, top_, right, bottom);
    }
    WriteWindowPicture("startup_movie.png", pixels, width, height);
    EXPECT_GE(playing, 1000) << "the first movie never showed; the window's picture is in startup_movie.png";

    ASSERT_TRUE(CloseWindowByTitle(" Tarvenne"));
    const std::optional<int> status = game.Wait(kExitTimeout);
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(fs::last_write_time(movie), movieTime);
    ExpectBannerFirst(run / "error.log");
    for (const std::string& line : ReadLines(run / "error.log")) {
        for (const char* word : {"ERROR", "Resource build", "File '", "missing", "Could not", "failed to load",
                                 "Failed to open", "QvmPlayer", "optimiz"})
            EXPECT_EQ(line.find(word), std::string::npos) << line;
    }
}

TEST(ProcessTest, ATerminationRequestEndsTheRunCleanly)
{
    const fs::path run = MakeRunDirectory("terminated");
    GameProcess game(run, {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "XDG_RUNTIME_DIR"});
    ASSERT_TRUE(game.WaitForLine(kFirstFrame, kStartTimeout));
    ::kill(game.Pid(), SIGTERM);
    const std::optional<int> status = game.Wait(kExitTimeout);
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    ExpectBannerFirst(run / "error.log");
    ExpectEveryDeclaredKeySorted(run / "clientconfig.g");
}

// The start-up's phases are logged once each, in their order, with their times on the program's
// clock; the first scene's switch and its first presented frame follow them, and the part of the
// start-up the first frame does not wait for (the audio, the environment map) comes after it.
TEST(ProcessTest, StartUpLogsEachPhaseOnceWithItsTime)
{
    const fs::path run = MakeRunDirectory("startUpTimes");
    GameProcess game(run, {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "XDG_RUNTIME_DIR"});
    ASSERT_TRUE(game.WaitForLine("Client: start-up phase; phase=after_first_frame", kStartTimeout));
    ::kill(game.Pid(), SIGTERM);
    ASSERT_TRUE(game.Wait(kExitTimeout));

    const std::regex phaseLine(R"(Client: start-up phase; phase=(\w+) ms=(\d+) at_ms=(\d+))");
    const std::regex switchLine(R"(SceneManager: scene switch times; name=(\w+) release_ms=\d+ sweep_ms=\d+ load_ms=\d+ at_ms=(\d+))");
    const std::regex firstFrameLine(R"(SceneManager: first frame of scene; name=(\w+) ms=\d+ at_ms=(\d+))");
    std::vector<std::string> phases;
    long lastAt = 0;
    long phaseSum = 0;
    long finishedAt = -1;   // the phase after the first frame
    int engineLines = 0;
    int audioLines = 0;
    bool firstFrameDrawn = false;
    std::vector<std::pair<std::string, long>> switches, firstFrames;
    for (const std::string& line : game.Output()) {
        std::smatch match;
        if (std::regex_search(line, match, phaseLine)) {
            phases.push_back(match[1]);
            const long at = std::stol(match[3]);
            EXPECT_GE(at, lastAt) << line;
            if (match[1] == "after_first_frame") {
                EXPECT_TRUE(firstFrameDrawn) << "the audio and the environment map wait for the first frame";
                EXPECT_EQ(audioLines, 1) << "the audio is taken in that phase";
                finishedAt = at;
                continue;
            }
            lastAt = at;
            phaseSum += std::stol(match[2]);
        } else if (std::regex_search(line, match, switchLine)) {
            switches.emplace_back(match[1], std::stol(match[2]));
        } else if (std::regex_search(line, match, firstFrameLine)) {
            firstFrames.emplace_back(match[1], std::stol(match[2]));
        }
        engineLines += line.find("EngineStartUp: times; video_ms=") != std::string::npos;
        audioLines += line.find("EngineStartUp: audio; ms=") != std::string::npos;
        firstFrameDrawn = firstFrameDrawn || line.find("Client: first frame drawn; scene=logo") != std::string::npos;
        EXPECT_FALSE(audioLines > 0 && !firstFrameDrawn) << "the audio was taken before the first frame";
    }
    EXPECT_EQ(phases, (std::vector<std::string>{"settings", "engine", "tables", "session", "ui", "conditions",
                                                "after_first_frame"}));
    EXPECT_EQ(audioLines, 1);
    ASSERT_GE(finishedAt, 0);
    EXPECT_LE(phaseSum, lastAt) << "the phases follow one another";
    EXPECT_EQ(engineLines, 1);
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0].first, "logo");
    EXPECT_GE(switches[0].second, lastAt);
    ASSERT_EQ(firstFrames.size(), 1u) << "one line for the scene's first frame, not one a frame";
    EXPECT_EQ(firstFrames[0].first, "logo");
    EXPECT_GE(firstFrames[0].second, switches[0].second);
    EXPECT_GE(finishedAt, firstFrames[0].second);
}

// A run directory whose "Resource/Data" lacks one entry (a file or a folder).
fs::path MakeRunDirectoryWithout(const std::string& name, const std::string& missing)
{
    const fs::path run = fs::absolute(name);
    fs::remove_all(run);
    const fs::path source = fs::path(GameRunDir()) / "Resource";
    fs::create_directories(run / "Resource" / "Data");
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
        if (entry.path().filename() != "Data")
            fs::create_directory_symlink(entry.path(), run / "Resource" / entry.path().filename());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "Data")) {
        if (entry.path().filename() != missing)
            fs::create_symlink(entry.path(), run / "Resource" / "Data" / entry.path().filename());
    }
    return run;
}

// The player's own files as a failed start must leave them.
constexpr const char kPlayerConfig[] = "language korean\r\nwindowWidth 800\r\nwindowHeight 600\r\n";
constexpr const char kPlayerBindings[] = "version 4\r\nhorn keyboard button h\r\n";

std::string ReadAll(const fs::path& path)
{
    std::string text;
    for (const std::string& line : ReadLines(path))
        text += line + "\r\n";
    return text;
}

void WritePlayerFiles(const fs::path& run)
{
    for (const auto& [name, text] : {std::pair{"clientconfig.g", kPlayerConfig}, std::pair{"input.g", kPlayerBindings}}) {
        std::FILE* file = std::fopen((run / name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
    }
}

// The frame cap the tests' environment sets: a number from 10 to 1000 replaces the game's own cap
// of 120 (one line says so); anything else is refused with a warning and the cap stays.
TEST(ProcessTest, TheFrameCapFromTheEnvironmentIsTakenOnlyWhenItIsAFrameRate)
{
    struct Case {
        const char* value;
        const char* line;  // the line the start-up logs about it; null: none
    };
    const Case cases[] = {
        {"45", "Client: frames capped at 45 a second; TARVENNE_FRAME_LIMIT"},
        {"1000", "Client: frames capped at 1000 a second; TARVENNE_FRAME_LIMIT"},
        {"5", "Client: TARVENNE_FRAME_LIMIT is not a number of frames from 10 to 1000; the cap stays 120"},
        {"60fps", "Client: TARVENNE_FRAME_LIMIT is not a number of frames from 10 to 1000; the cap stays 120"},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const fs::path run = MakeRunDirectory("frameCap");
        GameProcess game(run, {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "XDG_RUNTIME_DIR",
                               std::string("TARVENNE_FRAME_LIMIT=") + c.value});
        ASSERT_TRUE(game.WaitForLine("Client: start-up phase; phase=after_first_frame", kStartTimeout));
        ::kill(game.Pid(), SIGTERM);
        ASSERT_TRUE(game.Wait(kExitTimeout));
        int about = 0;
        bool said = false;
        for (const std::string& line : game.Output()) {
            about += line.find("TARVENNE_FRAME_LIMIT") != std::string::npos;
            said = said || (c.line && line.find(c.line) != std::string::npos);
        }
        EXPECT_EQ(about, c.line ? 1 : 0);
        EXPECT_EQ(said, c.line != nullptr);
    }
}

// A start that fails saves nothing: the player's settings and bindings stay as they were, and
// no fallback of the failed run (the language) reaches them.
void ExpectPlayerFilesUntouched(const fs::path& run)
{
    EXPECT_EQ(ReadAll(run / "clientconfig.g"), kPlayerConfig);
    EXPECT_EQ(ReadAll(run / "input.g"), kPlayerBindings);
    EXPECT_FALSE(fs::exists(run / "clientconfig.g.tmp"));
    EXPECT_FALSE(fs::exists(run / "input.g.tmp"));
}

TEST(ProcessTest, WithoutTheStringTablesStartUpFailsWithTheFatalMessageAndShutsDown)
{
    const fs::path run = MakeRunDirectoryWithout("noStrings", "string");
    WritePlayerFiles(run);
    GameProcess game(run, {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "XDG_RUNTIME_DIR"});
    const std::optional<int> status = game.Wait(kExitTimeout);
    ASSERT_TRUE(status) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by a signal";
    EXPECT_NE(WEXITSTATUS(*status), 0);

    const std::vector<std::string> log = ReadLines(run / "error.log");
    ExpectBannerFirst(run / "error.log");
    const auto find = [&log](const std::string& text) {
        return std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l == text; });
    };
    const auto noTable = find("Can't load default string table.");
    const auto failed = find("ERROR: Failed to initialize.");
    // The box (a line without a display) ends with what stopped the start.
    const auto box = find("RZ Error: Sorry. Can't initialize program. Maybe the program can't be run on your current "
                          "hardware or some files are corrupt. Consult the homepage. Can't load default string table.");
    ASSERT_NE(noTable, log.end());
    ASSERT_NE(failed, log.end());
    ASSERT_NE(box, log.end());
    EXPECT_LT(noTable, failed);
    EXPECT_LT(failed, box);
    ExpectPlayerFilesUntouched(run);
}

// Start-up steps after the window exists that stop the program: each failure shuts down what
// was made (the window, the engine, the session, the first scene) and ends with message 6.
struct LateFailure {
    const char* missing;   // entry of Resource/Data
    const char* logLine;   // what the failing step logs
};

class LateFailureTest : public ::testing::TestWithParam<LateFailure> {};

TEST_P(LateFailureTest, StopsStartUpAndShutsDownCleanly)
{
    const LateFailure& failure = GetParam();
    const fs::path run = MakeRunDirectoryWithout(std::string("without_") + failure.missing, failure.missing);
    WritePlayerFiles(run);
    GameProcess game(run, {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "XDG_RUNTIME_DIR"});
    const std::optional<int> status = game.Wait(kExitTimeout);
    ASSERT_TRUE(status) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by a signal";
    EXPECT_NE(WEXITSTATUS(*status), 0);
    const std::vector<std::string> log = ReadLines(run / "error.log");
    EXPECT_TRUE(Contains(log, failure.logLine));
    EXPECT_TRUE(Contains(log, "ERROR: Failed to initialize."));
    EXPECT_TRUE(Contains(log, "RZ Error: Sorry. Can't initialize program."));
    ExpectPlayerFilesUntouched(run);
}

INSTANTIATE_TEST_SUITE_P(ProcessTest, LateFailureTest,
                         ::testing::Values(LateFailure{"id.g", "Can't load ID catalog; file=Data/id.g"},
                                           LateFailure{"racingConfig.g", "Can't load input configuration"},
                                           LateFailure{"quest", "Can't find clientConditions.g"}));

}  // namespace
