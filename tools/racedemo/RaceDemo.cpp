#include "tools/racedemo/RaceDemo.h"

#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "car/ClientSimulator.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "device/InputEvent.h"
#include "device/Screenshot.h"
#include "engine/EngineStartUp.h"
#include "engine/Scene.h"
#include "course/CourseTrack.h"
#include "course/Trackpoint.h"
#include "engine/SceneManager.h"
#include "game/OfflineSession.h"
#include "game/session/GameSession.h"
#include "net/RecordKinds.h"
#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "game/Dashboard.h"
#include "game/RoomMirror.h"
#include "game/session/OfflineAnswers.h"
#include "scenes/race/RacingScene.h"
#include "scenes/hud/MiniMapWidget.h"
#include "scenes/hud/RankWindow.h"
#include "scenes/replay/ReplayScene.h"
#include "ui/KeyMessage.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/Widget.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string runDirectory = ".";
    std::string pictures = "race";
    std::string replay;
    std::string play;      // a replay to watch instead of a race
    std::string course;    // a course's data name ("course.pineValley"); empty: the quick race's
    int playSeconds = 20;  // replay seconds to watch
    int laps = 1;
    int ai = 3;
    int frameMs = 40;
    int width = 1024;
    int height = 768;
    bool verbose = false;
    bool cameraViews = false;   // a picture of each racing camera view 24 s into the race
    bool timeAttack = false;   // the "Time attack" button instead of "Quick race"
    bool jump = false;         // the "Jump contest" button: the AI cars and the player jump in turn
    bool hudProbes = false;    // 20 s into the race: the display's picture and probes, then stop
    bool booster = false;      // the player's car has the sample booster and fires it 4 s into the race
    bool watchAfter = false;   // the results' "Replay" button: the race watched again at 1x, 8x and from its last lap
    bool night = false;        // the room races at night: pictures with the player's lights on, then off
    int leaveSeat = -1;        // an AI seat whose driver leaves the race 10 s into its second lap (-1: none)
    float fuelDrain = 1.0f;    // every car burns its fuel this many times as fast (pit stops in a short race)
};

const char* StateName(RaceState state)
{
    static const char* const names[] = {"loading",  "clockSync", "transfer", "readyDelay", "waitBegin",
                                        "countdown", "racing",   "jumpTurnOver", "finished", "ended",
                                        "results",   "toGarage", "transferOut"};
    return state >= 0 && state <= kRaceTransferOut ? names[state] : "unknown";
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg == "--camera-views") {
            options.cameraViews = true;
            continue;
        }
        if (arg == "--jump") {
            options.jump = true;
            continue;
        }
        if (arg == "--time-attack") {
            options.timeAttack = true;
            continue;
        }
        if (arg == "--hud-probes") {
            options.hudProbes = true;
            continue;
        }
        if (arg == "--booster") {
            options.booster = true;
            continue;
        }
        if (arg == "--watch-after") {
            options.watchAfter = true;
            continue;
        }
        if (arg == "--night") {
            options.night = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (arg == "--run-dir")
            options.runDirectory = value;
        else if (arg == "--pictures")
            options.pictures = value;
        else if (arg == "--replay")
            options.replay = value;
        else if (arg == "--play")
            options.play = value;
        else if (arg == "--play-seconds")
            options.playSeconds = std::atoi(value);
        else if (arg == "--course")
            options.course = value;
        else if (arg == "--laps")
            options.laps = std::atoi(value);
        else if (arg == "--ai")
            options.ai = std::atoi(value);
        else if (arg == "--leave")
            options.leaveSeat = std::atoi(value);
        else if (arg == "--fuel-drain")
            options.fuelDrain = float(std::atof(value));
        else if (arg == "--frame-ms")
            options.frameMs = std::atoi(value);
        else if (arg == "--width")
            options.width = std::atoi(value);
        else if (arg == "--height")
            options.height = std::atoi(value);
        else
            return false;
    }
    return options.laps > 0 && options.frameMs > 0 && options.ai >= 0 && options.fuelDrain > 0.0f &&
           options.fuelDrain <= 1000.0f;
}

// How often a race frame drew its world more than once (the filters work on the one picture).
int gExtraWorldDraws = 0;
int gRaceFrames = 0;

bool WritePicture(RenderDevice& device, SceneManager& manager, const std::string& file)
{
    auto* race = dynamic_cast<RacingScene*>(manager.GetCurrentScene());
    const int drawsBefore = race ? race->GetWorldDrawCount() : 0;
    manager.GetCurrentScene()->Draw();
    if (race) {
        ++gRaceFrames;
        gExtraWorldDraws += race->GetWorldDrawCount() - drawsBefore - 1;
    }
    std::vector<std::uint8_t> rgba;
    const std::int32_t* viewport = device.GetViewport();
    const int width = viewport[2] - viewport[0];
    const int height = viewport[1] - viewport[3];
    const bool ok = ReadFramebufferRgba(0, 0, width, height, rgba) &&
                    WriteRgbaPngFile(file.c_str(), width, height, rgba.data());
    device.EndFrame();
    if (ok)
        std::printf("race_demo: wrote %s\n", file.c_str());
    return ok;
}

// Each view of the racing camera a second after it was chosen ("_camera<mode>.png"), then the
// view it had.
void WriteCameraViews(RenderDevice& device, SceneManager& manager, RacingScene& race, const Options& options,
                      std::uint32_t& now)
{
    RacingCamera* camera = race.GetRacingCamera();
    if (!camera)
        return;
    const int kept = camera->GetMode();
    for (int mode = 0; mode < kCameraModeCount; ++mode) {
        camera->SetMode(mode);
        for (int t = 0; t < 1000; t += options.frameMs)
            manager.Update(now += std::uint32_t(options.frameMs));
        WritePicture(device, manager, options.pictures + "_camera" + std::to_string(camera->GetMode()) + ".png");
    }
    camera->SetMode(kept);
}

// The middle of a widget of the current scene's windows (the window itself, or its child named
// child), in window pixels from the top left.
bool WidgetCentre(SceneManager& manager, const char* window, int windowHeight, float& x, float& y,
                  const char* child = nullptr)
{
    WindowWidget* win = manager.GetWindowManager()->FindWindow(window);
    if (!win)
        return false;
    Widget* widget = child ? win->FindWidget(child) : win;
    if (!widget)
        return false;
    int rect[4] = {};
    widget->GetScreenRect(rect);
    x = 0.5f * float(rect[0] + rect[2]);
    y = 0.5f * float(rect[1] + rect[3]);
    (void)windowHeight;
    return true;
}

// A left click at (x, y) (window pixels from the top left), as a player makes it.
void ClickAt(SceneManager& manager, float x, float y, std::uint32_t& now)
{
    InputEvent move;
    move.type = InputEvent::kMove;
    move.x = x;
    move.y = y;
    manager.OnMouse(move);
    manager.Update(now += 20);
    manager.Render();
    InputEvent press = move;
    press.type = InputEvent::kButtonDown;
    press.button = InputEvent::kLeft;
    press.clickCount = 1;
    press.leftDown = true;
    manager.OnMouse(press);
    manager.Update(now += 20);
    manager.Render();
    InputEvent release = press;
    release.type = InputEvent::kButtonUp;
    release.leftDown = false;
    manager.OnMouse(release);
    manager.Update(now += 20);
}

// A left click at the middle of a widget of the current scene's windows, or at fraction across
// it (0 its left edge, 1 its right).
bool ClickWidget(SceneManager& manager, const char* id, std::uint32_t& now, float across = 0.5f)
{
    Widget* widget = manager.GetWindowManager()->FindWidget(id);
    if (!widget)
        return false;
    int rect[4] = {};
    widget->GetScreenRect(rect);
    ClickAt(manager, float(rect[0]) + across * float(rect[2] - rect[0]), 0.5f * float(rect[1] + rect[3]), now);
    return true;
}

// A key as the window gives it, with Ctrl or Shift held.
void PressKey(SceneManager& manager, int key, int held)
{
    if (held)
        SetVirtualKeyDown(held, true);
    KeyMessage message;
    message.message = kWmKeyDown;
    message.wParam = std::uintptr_t(key);
    manager.OnKey(message);
    if (held)
        SetVirtualKeyDown(held, false);
}

// The head-up display 20 s into the race, as a person would check it on the picture: the frame is
// drawn and written to file, then read where each part of the display must show. The speedometer's
// needle: its orange-red along the needle's angle from the dial's centre; the player's marker:
// the mini-map's own (yellow) circle at the map's middle, where the followed car is; the rank rows:
// one shown a racer; the race clock running; the room mirror's glass showing the road.
bool ProbeHud(RenderDevice& device, SceneManager& manager, RacingScene& race, const std::string& file)
{
    manager.GetCurrentScene()->Draw();
    std::vector<std::uint8_t> rgba;
    const std::int32_t* viewport = device.GetViewport();
    const int width = viewport[2] - viewport[0];
    const int height = viewport[1] - viewport[3];
    const bool read = ReadFramebufferRgba(0, 0, width, height, rgba);
    const bool written = read && WriteRgbaPngFile(file.c_str(), width, height, rgba.data());
    device.EndFrame();
    if (!read)
        return false;
    if (written)
        std::printf("race_demo: wrote %s\n", file.c_str());
    // Whether a pixel near (x, y) (from the bottom left) passes the test.
    const auto near = [&](float x, float y, int reach, auto test) {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                const int px = int(x) + dx, py = int(y) + dy;
                if (px < 0 || py < 0 || px >= width || py >= height)
                    continue;
                const std::uint8_t* p = &rgba[(std::size_t(py) * std::size_t(width) + std::size_t(px)) * 4];
                if (test(p[0], p[1], p[2]))
                    return true;
            }
        return false;
    };
    WindowManager* windows = manager.GetWindowManager();
    // The needle (1.0, 0.25, 0.1) along its angle, half way out; the dial's face beside it.
    int needle = 0, beside = 0;
    float kmh = 0.0f;
    if (auto* widget = dynamic_cast<RaceDashboardWidget*>(windows->FindWidget("dashboard"))) {
        const Dashboard::Gauge& gauge = widget->GetDashboard().Speedometer();
        kmh = gauge.value;
        int rect[4] = {};
        widget->GetScreenRect(rect);
        const float sx = float(rect[2] - rect[0]) / std::max(1.0f, widget->GetWidth());
        const float sy = float(rect[1] - rect[3]) / std::max(1.0f, widget->GetHeight());
        // The needle turns about the dial's "center", its arc as long as the way to "start".
        const Vector3 pivot = (gauge.pivot - gauge.dial.Center()) * gauge.unit;
        const Vector3 toStart = gauge.start - gauge.pivot;
        const float radius = std::sqrt(toStart.x * toStart.x + toStart.y * toStart.y) * gauge.unit;
        const float cx = float(rect[0]) + (gauge.centre.x + pivot.x) * sx;
        const float cy = float(rect[3]) + (gauge.centre.y + pivot.y) * sy;
        const auto orange = [](int r, int g, int b) { return r > 200 && g > 30 && g < 120 && b < 80; };
        for (float f : {0.3f, 0.4f, 0.5f, 0.6f, 0.7f}) {
            const float angle = Dashboard::ValueToAngle(gauge, gauge.value);
            needle += near(cx - std::sin(angle) * f * radius * sx, cy + std::cos(angle) * f * radius * sy, 1,
                           orange);
            const float other = angle + 1.2f;
            beside += near(cx - std::sin(other) * f * radius * sx, cy + std::cos(other) * f * radius * sy, 1,
                           orange);
        }
    }
    // The own marker in the middle of the map.
    bool marker = false;
    if (Widget* map = windows->FindWidget("miniMapWidget")) {
        int rect[4] = {};
        map->GetScreenRect(rect);
        marker = near(0.5f * float(rect[0] + rect[2]), 0.5f * float(rect[1] + rect[3]), 8,
                      [](int r, int g, int b) { return r > 190 && g > 150 && b < 110; });
    }
    // The rank rows shown, one a racer.
    int rows = 0;
    for (int n = 1; n <= 12; ++n) {
        char id[16];
        std::snprintf(id, sizeof id, "rankNo%d", n);
        Widget* number = windows->FindWidget(id);
        rows += number && number->IsVisible();
    }
    std::string clock;
    if (auto* total = dynamic_cast<LabelWidget*>(windows->FindWidget("totalTime")))
        for (char16_t c : total->GetText())
            clock.push_back(c < 128 ? char(c) : '?');
    const RoomMirror* mirror = race.GetRoomMirror();
    std::printf("race_demo: hud at %d ms speed=%.0f km/h needle=%d/5 beside=%d/5 marker=%d rank rows=%d clock=%s "
                "mirror=%d\n",
                race.GetSimulatedTime(), double(kmh), needle, beside, int(marker), rows, clock.c_str(),
                int(mirror && mirror->IsEnabled()));
    return true;
}

// The booster's meter drawn: how much of its gauge is lit, in tenths from the left (the lit part
// is the gauge's orange), and a picture of the screen. Prints "booster meter ... lit=N/10".
int ProbeBoosterMeter(RenderDevice& device, SceneManager& manager, const std::string& file, const char* name)
{
    manager.GetCurrentScene()->Draw();
    std::vector<std::uint8_t> rgba;
    const std::int32_t* viewport = device.GetViewport();
    const int width = viewport[2] - viewport[0];
    const int height = viewport[1] - viewport[3];
    const bool read = ReadFramebufferRgba(0, 0, width, height, rgba);
    if (read && WriteRgbaPngFile(file.c_str(), width, height, rgba.data()))
        std::printf("race_demo: wrote %s\n", file.c_str());
    device.EndFrame();
    WindowManager* windows = manager.GetWindowManager();
    Widget* gauge = windows ? windows->FindWidget("boosterGauge") : nullptr;
    WindowWidget* meter = windows ? windows->FindWindow("boosterMeterWin") : nullptr;
    int lit = 0;
    if (read && gauge && meter && windows->IsWindowOpen(meter)) {
        int rect[4] = {};
        gauge->GetScreenRect(rect);
        const int y = (rect[1] + rect[3]) / 2;
        for (int tenth = 0; tenth < 10; ++tenth) {
            const int x = rect[0] + (rect[2] - rect[0]) * (2 * tenth + 1) / 20;
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            lit += p[0] > 200 && p[1] > 80 && p[1] < 170 && p[2] < 90;
        }
    }
    Widget* empty = windows ? windows->FindWidget("boosterEmpty") : nullptr;
    std::printf("race_demo: booster meter %s shown=%d lit=%d/10 empty=%d\n", name,
                int(meter && windows->IsWindowOpen(meter)), lit, int(empty && empty->IsVisible()));
    return lit;
}

// Watches a replay in the replay scene: pictures at the middle of the time watched, then with the
// edit windows (Ctrl+E), the HUD hidden (Caps Lock), at 4x and after the end. True when the
// replay played.
bool WatchReplay(RenderDevice& device, SceneManager& manager, const Options& options, std::uint32_t& now)
{
    GameSession* session = GetGameSession();
    session->SetReplayToPlay(options.play.c_str());
    ReplayScene::SetReturnScene("debug");
    manager.ShowScene("replay", true);
    manager.Render();
    auto* scene = dynamic_cast<ReplayScene*>(manager.GetCurrentScene());
    if (!scene || !scene->Player().IsLoaded()) {
        std::printf("race_demo: replay refused; path=%s\n", options.play.c_str());
        if (!scene)
            return false;
        manager.Update(now += std::uint32_t(options.frameMs));
        WritePicture(device, manager, options.pictures + "_refused.png");
        // Its button goes back where the replay was opened from.
        if (ClickWidget(manager, "badReplayOkBtn", now)) {
            manager.Render();   // the switch
            std::printf("race_demo: back in %s\n", manager.GetCurrentScene()->GetId().c_str());
        }
        return false;
    }
    ReplayPlayer& player = scene->Player();
    std::printf("race_demo: replay loaded users=%d frames=%d duration=%d ms\n", player.GetUserCount(),
                player.GetFramesPerUser(), player.GetDuration());
    const int frames = options.playSeconds * 1000 / options.frameMs;
    for (int frame = 0; frame < frames; ++frame) {
        manager.Update(now += std::uint32_t(options.frameMs));
        if (frame == frames / 2)
            WritePicture(device, manager, options.pictures + "_replay_mid.png");
    }
    const int user = player.GetFollowedUser();
    std::printf("race_demo: replay at %.0f ms user=%d lap=%d rank=%d lapTime=%d\n", double(player.GetTimeMs()), user,
                player.GetLap(user), player.GetRank(user), player.GetLapTime(user));
    PressKey(manager, 'E', kVkControl);
    scene->ToggleGraphKey(2);    // pos.z
    scene->ToggleGraphKey(16);   // rpm
    manager.Update(now += std::uint32_t(options.frameMs));
    WritePicture(device, manager, options.pictures + "_replay_edit.png");
    PressKey(manager, kVkCapital, 0);
    manager.Update(now += std::uint32_t(options.frameMs));
    WritePicture(device, manager, options.pictures + "_replay_nohud.png");
    PressKey(manager, kVkCapital, 0);
    // The options window over the replay, Ctrl+M having turned the mini-map off.
    PressKey(manager, 'M', kVkControl);
    scene->ToggleOptionWindow();
    manager.Update(now += std::uint32_t(options.frameMs));
    WritePicture(device, manager, options.pictures + "_replay_options.png");
    scene->ToggleOptionWindow();
    PressKey(manager, kVkRight, kVkShift);
    PressKey(manager, kVkRight, kVkShift);
    PressKey(manager, 'V', 0);
    for (int frame = 0; frame < 100; ++frame)
        manager.Update(now += std::uint32_t(options.frameMs));
    WritePicture(device, manager, options.pictures + "_replay_4x.png");
    // Saved twice in the same minute: two files, the second with a counter.
    std::string saved[2];
    for (std::string& path : saved) {
        if (scene->SaveReplay())
            path = scene->GetLastSavedPath();
        manager.GetWindowManager()->CloseTopModal();
    }
    std::printf("race_demo: replay saved %s and %s\n", saved[0].c_str(), saved[1].c_str());
    const bool both = !saved[0].empty() && saved[0] != saved[1] && FileExists(saved[0].c_str()) &&
                      FileExists(saved[1].c_str());
    std::printf("race_demo: replay saved twice: %s\n", both ? "2 files" : "not 2 files");
    // To the end: held there.
    player.SetPlayPosition(0.999f);
    for (int frame = 0; frame < 20; ++frame)
        manager.Update(now += std::uint32_t(options.frameMs));
    std::printf("race_demo: replay end position=%.3f atEnd=%d\n", double(player.GetPosition()), int(player.IsAtEnd()));
    for (int u = 0; u < player.GetUserCount(); ++u)
        std::printf("race_demo: replay user %d rank %d best lap %d finish %d\n", u, player.GetFinalRank(u),
                    player.GetBestLap(u), player.GetFinishTime(u));
    return true;
}

// A label's text, its non-ASCII characters as '?'; empty without the label.
std::string LabelText(Widget* widget)
{
    std::string text;
    if (auto* label = dynamic_cast<LabelWidget*>(widget))
        for (char16_t c : label->GetText())
            text.push_back(c < 128 ? char(c) : '?');
    return text;
}

// The race watched again from its results, as a player does it: the results' "Replay" button, a
// picture at 1x, three clicks on "+" and a picture at 8x, a click three quarters along the time
// bar (into the last lap) and its picture, then on to the end, where the standings must read as
// the results window did. True when they do.
bool WatchRaceAgain(RenderDevice& device, SceneManager& manager, const Options& options, std::uint32_t& now)
{
    WindowManager* windows = manager.GetWindowManager();
    std::vector<std::string> results;
    WindowWidget* resultsWin = windows->FindWindow("resultsWin");
    for (int row = 0; resultsWin && row < 12; ++row) {
        char id[16];
        std::snprintf(id, sizeof id, "name%d", row);
        Widget* name = resultsWin->FindWidget(id);
        const std::string text = LabelText(name);
        if (!name || !name->IsVisible() || text.empty())
            break;
        results.push_back(text);
    }
    std::string line;
    for (const std::string& name : results)
        line += " " + name;
    std::printf("race_demo: results window:%s\n", line.c_str());
    if (!ClickWidget(manager, "watchReplayBtn", now)) {
        std::printf("race_demo: the results have no Replay button\n");
        return false;
    }
    manager.Render();   // the switch
    auto* scene = dynamic_cast<ReplayScene*>(manager.GetCurrentScene());
    if (!scene || !scene->Player().IsLoaded()) {
        std::printf("race_demo: the race's replay did not load\n");
        return false;
    }
    ReplayPlayer& player = scene->Player();
    std::printf("race_demo: watching the race again users=%d duration=%d ms\n", player.GetUserCount(),
                player.GetDuration());
    const auto play = [&](int ms) {
        for (int t = 0; t < ms; t += options.frameMs)
            manager.Update(now += std::uint32_t(options.frameMs));
    };
    // The view behind the car, with its mirror: "V" steps through the cameras to it.
    for (int press = 0; press < kCameraModeCount && scene->GetCameraMode() != kCameraFollow; ++press)
        PressKey(manager, 'V', 0);
    std::printf("race_demo: replay camera mode %d\n", scene->GetCameraMode());
    play(6000);
    // The driver who left is on the course in the first lap (the users are in seat order).
    const int leaver = options.leaveSeat;
    auto leaverLine = [&](const char* when) {
        if (leaver < 0 || leaver >= player.GetUserCount())
            return;
        int rows = 0;
        auto* rank = dynamic_cast<RankWindow*>(windows->FindWindow("rankWin"));
        for (int row = 0; rank && row < RankWindow::kRankRows; ++row)
            rows += rank->GetNameLabel(row) && rank->GetNameLabel(row)->IsVisible();
        MiniMapWidget* map = scene->GetMiniMap();
        const RoomMirror* mirror = scene->GetRoomMirror();
        std::printf("race_demo: replay leaver %s user=%d shown=%d marker=%d in mirror=%d rows=%d\n", when, leaver,
                    int(player.IsUserShown(leaver)), int(map && map->HasMarker(leaver)),
                    int(mirror && mirror->GetCarEntity(leaver) != nullptr), rows);
    };
    leaverLine("in lap 1");
    WritePicture(device, manager, options.pictures + "_replay_1x.png");
    for (int step = 0; step < 3; ++step)
        ClickWidget(manager, "fasterBtn", now);
    play(3000);
    std::printf("race_demo: replay speed %s (%.0fx)\n", LabelText(windows->FindWidget("speedLabel")).c_str(),
                double(player.GetSpeed()));
    WritePicture(device, manager, options.pictures + "_replay_8x.png");
    ClickWidget(manager, "timeScrub", now, 0.75f);
    play(2 * options.frameMs);
    const int followed = player.GetFollowedUser();
    const RoomMirror* mirror = scene->GetRoomMirror();
    const int* glass = mirror ? mirror->GetRectangle() : nullptr;
    std::printf("race_demo: replay sought to %.2f lap=%d of %d mirror=%d glass=%d,%d..%d,%d\n",
                double(player.GetPosition()), player.GetLap(followed), player.GetTotalLaps(),
                int(mirror && mirror->IsEnabled()), glass ? glass[0] : 0, glass ? glass[1] : 0, glass ? glass[2] : 0,
                glass ? glass[3] : 0);
    WritePicture(device, manager, options.pictures + "_replay_lastlap.png");
    for (int frame = 0; frame < 60 * 1000 / options.frameMs && !player.IsAtEnd(); ++frame)
        manager.Update(now += std::uint32_t(options.frameMs));
    play(4 * options.frameMs);
    std::vector<std::string> standings;
    auto* rank = dynamic_cast<RankWindow*>(windows->FindWindow("rankWin"));
    // The rows shown: a car that left gives up its row.
    for (int row = 0; rank && row < player.GetRacingUsers(); ++row)
        if (rank->GetNameLabel(row) && rank->GetNameLabel(row)->IsVisible())
            standings.push_back(LabelText(rank->GetNameLabel(row)));
    line.clear();
    for (const std::string& name : standings)
        line += " " + name;
    std::printf("race_demo: replay standings at the end:%s\n", line.c_str());
    leaverLine("at the end");
    WritePicture(device, manager, options.pictures + "_replay_end.png");
    const bool same = !results.empty() && standings == results;
    std::printf("race_demo: the replay's standings %s the results\n", same ? "match" : "differ from");
    return same;
}

// Every car of the race burns its fuel factor times as fast; prints how many laps a full tank
// of the player's car then lasts (a lap at the top of the rev range, as the computer reckons).
void DrainFuel(RacingScene& race, float factor)
{
    RaceSim& sim = race.GetRace();
    for (int i = 0; i < sim.GetRacerCount(); ++i)
        if (Car* car = sim.GetCar(sim.GetSlot(i)))
            if (ClientSimulator* simulator = car->GetSimulator())
                simulator->SetRuleFuelFactor(simulator->GetRaceRules().ruleFuelFactor * factor);
    const CourseTrack* track = sim.GetTrack();
    Car* own = sim.GetCar(0);
    const TrackpointSet* gates = track ? &track->GetTrackpoints(false) : nullptr;
    if (own && own->GetSimulator() && own->GetParams() && gates && !gates->gateDistances.empty()) {
        const float perLap = own->GetSimulator()->GetFuelUse(own->GetParams()->GetMaxRpm()) * gates->gateDistances.front();
        std::printf("race_demo: fuel drain x%.1f: a full tank lasts %.2f laps\n", double(factor),
                    perLap > 0.0f ? double(1.0f / perLap) : 0.0);
    }
}

// The player's pit stops: a line when the car stops in its box and when it leaves, and pictures
// of the car standing there two seconds into its first stop, behind it as the player sees it and
// from above ("_pit_box.png", "_pit_box_above.png").
void WatchPitStop(RenderDevice& device, SceneManager& manager, RacingScene& race, const Options& options,
                  std::uint32_t& now)
{
    static PitDisplay before;
    static int stoodMs = 0;
    const PitDisplay pit = race.GetRace().GetPitDisplay();
    Vector3 position, forward, velocity;
    const bool posed = race.GetRace().GetCarPose(0, position, forward, velocity);
    const CourseTrack* track = race.GetRace().GetTrack();
    const float fromBox = posed && track ? Vector3::Distance(position, track->GetPitPosition(1)) : -1.0f;
    if (pit.stops != before.stops)
        std::printf("race_demo: pit stop %u at %d ms simulated, %.2f m from box 1, %.1f m/s\n", pit.stops,
                    race.GetSimulatedTime(), double(fromBox), double(velocity.Length()));
    if (pit.leaves != before.leaves)
        std::printf("race_demo: pit stop left at %d ms simulated after %.2f s\n", race.GetSimulatedTime(),
                    double(pit.elapsedSeconds));
    before = pit;
    stoodMs = pit.stopped ? stoodMs + options.frameMs : 0;
    if (stoodMs != 2000 || pit.stops != 1)
        return;
    WritePicture(device, manager, options.pictures + "_pit_box.png");
    if (RacingCamera* camera = race.GetRacingCamera()) {
        const int kept = camera->GetMode();
        camera->SetMode(kCameraHelicopter);
        manager.Update(now += std::uint32_t(options.frameMs));
        WritePicture(device, manager, options.pictures + "_pit_box_above.png");
        camera->SetMode(kept);
    }
}

bool Run(const Options& options, RaceDemoRegistration registerGame)
{
    const std::string resources = options.runDirectory + "/Resource";
    CreateResourceManager(resources.c_str());
    LoadStringTable("Data/string/english.g");
    DisplaySettings settings;
    settings.fullscreen = false;
    settings.windowWidth = options.width;
    settings.windowHeight = options.height;
    RenderDevice device;
    device.SetDisplaySettings(&settings);
    gRenderDevice = &device;
    bool home = false;
    if (EngineStartUp(device, u" Tarvenne race demo", (resources + "/Data").c_str())) {
        FinishEngineStartUp();
        SceneManager& manager = *GetSceneManager();
        if (registerGame)
            registerGame(manager);
        manager.BuildIdRegistry(GetDataRoot() ? GetDataRoot()->Find("ui.client") : nullptr);
        CreateGameSession(nullptr, device.GetTimeMs());
        GameSession* session = GetGameSession();
        session->SetAiCount(options.ai);
        RacingScene::SetLocalAutopilot(true);
        std::uint32_t now = 1000;
        if (!options.play.empty()) {
            const bool played = WatchReplay(device, manager, options, now);
            DestroyGameSession();
            EngineShutDown(device);
            gRenderDevice = nullptr;
            DestroyResourceManager();
            return played;
        }
        manager.ShowScene("debug", true);
        manager.Render();   // the switch
        manager.Update(now);
        manager.Render();   // the windows it opened show
        // The quick race button, pressed as a player would.
        float x = 0.0f;
        float y = 0.0f;
        const char* button = options.jump ? "jumpContestBtn" : options.timeAttack ? "timeAttackBtn" : "quickRaceBtn";
        if (!WidgetCentre(manager, options.jump ? "jumpContestWin" : "quickRaceWin", options.height, x, y, button)) {
            LogError("race_demo: the debug scene has no quick race window");
        } else {
            std::printf("race_demo: pressing \"%s\" at %.0f,%.0f\n", button, x, y);
            InputEvent move;
            move.type = InputEvent::kMove;
            move.x = x;
            move.y = y;
            manager.OnMouse(move);
            manager.Update(now += 20);
            manager.Render();
            InputEvent press;
            press.type = InputEvent::kButtonDown;
            press.x = x;
            press.y = y;
            press.button = InputEvent::kLeft;
            press.clickCount = 1;
            press.leftDown = true;
            manager.OnMouse(press);
            manager.Update(now += 20);
            manager.Render();
            InputEvent release = press;
            release.type = InputEvent::kButtonUp;
            release.leftDown = false;
            manager.OnMouse(release);
        }
        // The race's course and lap count for the demo.
        int courseId = int(session->GetCourseId());
        if (!options.course.empty()) {
            courseId = IdCatalog::IdOf("course", options.course.c_str());
            if (courseId < 0)
                LogError("race_demo: no such course; course=%s", options.course.c_str());
        }
        session->Room().SetCourse(courseId, 0, options.laps);
        if (options.night)
            session->Room().SetRoomValue(kRoomValueNight);
        if (options.booster) {
            // The sample booster in the player's seat (the room allows boosters).
            RoomSlot seat = session->GetRoomSlots()[0];
            seat.parts[kPartRocket] = std::uint32_t(IdCatalog::IdOf("rocket", "sampleRocket"));
            // Twin tail pipes: the flames of the burn come out of their mouths.
            seat.parts[kPartMuffler] = std::uint32_t(IdCatalog::IdOf("muffler", "sampleMuffler"));
            session->Room().SeatPlayer(3, 0, seat);
        }
        manager.Render();   // the switch to "racing"
        auto* race = dynamic_cast<RacingScene*>(manager.GetCurrentScene());
        if (!race) {
            LogError("race_demo: the quick race did not start");
        } else {
            RaceState shown = RaceState(-1);
            bool continued = false;
            const int maxFrames = 30 * 60 * 1000 / options.frameMs;
            for (int frame = 0; frame < maxFrames; ++frame) {
                now += std::uint32_t(options.frameMs);
                manager.Update(now);
                if (manager.GetCurrentScene() != race) {
                    home = true;
                    break;
                }
                const RaceState state = race->GetFlow().GetState();
                // A state's picture once it has shown for a second (the countdown at "3").
                static int since = 0;
                since = state == shown ? since + options.frameMs : 0;
                if (state != shown) {
                    shown = state;
                    std::printf("race_demo: %s at %d ms simulated\n", StateName(state), race->GetSimulatedTime());
                    if (state == kRaceCountdown && race->GetRacingCamera())
                        std::printf("race_demo: camera mode %d\n", race->GetRacingCamera()->GetMode());
                }
                // The fuel burns faster from the countdown on, in every car alike.
                static bool drained = false;
                if (options.fuelDrain != 1.0f && !drained && state == kRaceCountdown) {
                    drained = true;
                    DrainFuel(*race, options.fuelDrain);
                }
                if (options.fuelDrain != 1.0f)
                    WatchPitStop(device, manager, *race, options, now);
                if (since == 2000 || (state == kRaceLoading && since == 0))
                    WritePicture(device, manager, options.pictures + "_" + StateName(state) + ".png");
                else if (state == kRaceRacing && since == 20000 && options.hudProbes) {
                    ProbeHud(device, manager, *race, options.pictures + "_hud20s.png");
                    home = true;
                    break;
                } else if (state == kRaceRacing && since == 20000)
                    WritePicture(device, manager, options.pictures + "_racing20s.png");
                // At night: the beam on the road 3 s into the race, then the lights switched off
                // as the "light" key does.
                if (options.night && state == kRaceRacing) {
                    if (since == 3000)
                        WritePicture(device, manager, options.pictures + "_night_lights_on.png");
                    if (since == 3000 + options.frameMs)
                        race->GetRace().ToggleLocalLights();
                    if (since == 3000 + 3 * options.frameMs)
                        WritePicture(device, manager, options.pictures + "_night_lights_off.png");
                }
                // The booster: ready at 3 s, fired at 4 s (the meter full), held until its charge
                // is spent (the meter empty), then let go.
                if (options.booster && state == kRaceRacing) {
                    if (since == 3000)
                        WritePicture(device, manager, options.pictures + "_booster_ready.png");
                    if (since == 4000)
                        RacingScene::SetLocalTurboHeld(true);
                    if (since == 4000 + 2 * options.frameMs) {
                        manager.Render();
                        ProbeBoosterMeter(device, manager, options.pictures + "_booster_full.png", "full");
                    }
                    // The flames at the tail pipes, seen from above (the helicopter view the
                    // player's camera key reaches) while the burn goes on.
                    static int keptCamera = -1;
                    if (RacingCamera* camera = race->GetRacingCamera()) {
                        if (since == 4400) {
                            keptCamera = camera->GetMode();
                            camera->SetMode(4);
                        }
                        if (since == 5200) {
                            WritePicture(device, manager, options.pictures + "_booster_flames.png");
                            camera->SetMode(keptCamera);
                        }
                    }
                    // The burn ends 3 s after the fire (the whole charge): the meter stands empty
                    // while the key is still held and the booster recharges.
                    if (since == 7000 + 4 * options.frameMs) {
                        manager.Render();
                        ProbeBoosterMeter(device, manager, options.pictures + "_booster_empty.png", "empty");
                        RacingScene::SetLocalTurboHeld(false);
                    }
                }
                else if (state == kRaceRacing && since == 24000 && options.cameraViews)
                    WriteCameraViews(device, manager, *race, options, now);
                // A driver leaves in the second lap, as an online racer whose connection drops:
                // the session hears the seat leave the room and the race gives the car up.
                static bool left = false;
                if (options.leaveSeat > 0 && !left && state == kRaceRacing) {
                    const RacerProgress* leaver = race->GetRace().Progress().Find(options.leaveSeat);
                    if (leaver && leaver->lap == 2 && race->GetSimulatedTime() - leaver->lapStart >= 10000) {
                        left = true;
                        std::printf("race_demo: seat %d leaves in lap 2 at %d ms simulated\n", options.leaveSeat,
                                    race->GetSimulatedTime());
                        OfflineAnswers::LeaveSeat(*session, options.leaveSeat);
                    }
                }
                if (options.watchAfter && state == kRaceResults && since == 2000) {
                    home = WatchRaceAgain(device, manager, options, now);
                    break;
                }
                // An offline race's prize window waits for its continue button.
                if (state == kRaceToGarage && since >= 6000 && !continued) {
                    continued = true;
                    WritePicture(device, manager, options.pictures + "_reward.png");
                    std::printf("race_demo: prize window continued\n");
                    DataNode action("rewardContinue");
                    race->OnAction(nullptr, &action);
                }
                // The first corner sign once it has popped up ("_sign.png"). The demo draws only
                // its pictures' frames: one draw shows the window opened in this frame.
                static int signOpenMs = 0;
                static bool signPictured = false;
                WindowManager* windows = manager.GetWindowManager();
                WindowWidget* signWindow = windows ? windows->FindWindow("dirSignWin") : nullptr;
                if (!signPictured && signWindow && windows->IsPending(signWindow))
                    manager.Render();
                signOpenMs = signWindow && windows->IsWindowOpen(signWindow) ? signOpenMs + options.frameMs : 0;
                if (!signPictured && signOpenMs >= 500) {
                    signPictured = true;
                    WritePicture(device, manager, options.pictures + "_sign.png");
                }
                // A time attack: 10 s into the second and third laps, with the ghost of the best
                // lap before (the first lap's ghost started standing, so it drives behind).
                static int lapTime = 0;
                static int lapShown = 0;
                const RacerProgress* own = race->GetRace().Progress().Find(0);
                // A time attack's laps do not count towards a finish: each one the session
                // answers runs the car's total time on.
                static std::int32_t attackTotal = 0;
                static int attackLap = 1;
                if (own && own->totalTime != attackTotal) {
                    attackTotal = own->totalTime;
                    ++attackLap;
                }
                const int lap = options.timeAttack ? attackLap : own ? own->lap : 0;
                lapTime = lap == lapShown ? lapTime + options.frameMs : 0;
                lapShown = lap;
                if (options.timeAttack && lapTime == 10000 && (lap == 2 || lap == 3))
                    WritePicture(device, manager, options.pictures + "_lap" + std::to_string(lap) + ".png");
                // The first lap's record a second after it: the new record and the lap time shown.
                static bool recordPictured = false;
                static bool menuPictured = false;
                if (options.timeAttack && lapTime >= 1000 && lap == 2 && !recordPictured) {
                    recordPictured = true;
                    WritePicture(device, manager, options.pictures + "_record.png");
                }
                // The time attack's own menu, opened and closed again before the third lap's end.
                if (options.timeAttack && lapTime >= 9000 && lap == 3 && !menuPictured) {
                    menuPictured = true;
                    race->ToggleRaceMenu(true);
                    manager.Render();
                    WritePicture(device, manager, options.pictures + "_tamenu.png");
                    race->ToggleRaceMenu(false);
                }
                // The ghost drives behind: seen from above as well, with where it is.
                if (options.timeAttack && lapTime == 10000 && lap == 2 && race->GetRacingCamera()) {
                    RacingCamera* camera = race->GetRacingCamera();
                    const int kept = camera->GetMode();
                    camera->SetMode(kCameraHelicopter);
                    manager.Update(now += std::uint32_t(options.frameMs));
                    Vector3 ghost;
                    const bool shown = race->GetRace().GetGhostPose(ghost);
                    Vector3 own, forward, velocity;
                    race->GetRace().GetCarPose(0, own, forward, velocity);
                    std::printf("race_demo: ghost %s %.0f m from the car\n", shown ? "shown" : "not shown",
                                shown ? double(Vector3::Distance(ghost, own)) : 0.0);
                    WritePicture(device, manager, options.pictures + "_lap2_above.png");
                    camera->SetMode(kept);
                }
                // The time attack is left from its menu after the third lap's picture.
                if (options.timeAttack && lapTime == 10000 && lap == 3) {
                    std::printf("race_demo: leaving the time attack\n");
                    DataNode action("raceExit");
                    race->OnAction(nullptr, &action);
                    break;
                }
                // A jump contest: each result as it arrives, and a picture of the jumper in the air
                // a second and a half after its start.
                if (options.jump) {
                    static std::vector<int> reported;
                    for (const Jumper& jumper : race->GetRace().Jumps().Jumpers()) {
                        if (!jumper.hasResult || std::find(reported.begin(), reported.end(), jumper.slot) != reported.end())
                            continue;
                        reported.push_back(jumper.slot);
                        std::printf("race_demo: jump slot=%d distance=%.3f expired=%d collision=%d rank=%d\n",
                                    jumper.slot, double(jumper.distance), int(jumper.expired), int(jumper.collision),
                                    jumper.rank);
                    }
                    // The developer's windows (F11) over the first jump, the network table in them.
                    static bool debugShown = false;
                    if (state == kRaceRacing && since == 2000 && !debugShown) {
                        debugShown = true;
                        PressKey(manager, kVkF11, 0);
                        manager.Update(now += std::uint32_t(options.frameMs));
                        WindowManager* windows = manager.GetWindowManager();
                        WindowWidget* table = windows->FindWindow("debug3Win");
                        auto* list = table ? dynamic_cast<ListWidget*>(table->FindWidget("debugList")) : nullptr;
                        std::printf("race_demo: debug windows open=%d statistics rows=%d\n",
                                    int(table && table->IsVisible()), list ? list->GetRowCount() : -1);
                        WritePicture(device, manager, options.pictures + "_debug.png");
                        PressKey(manager, kVkF11, 0);
                    }
                    if (state == kRaceRacing && since == 3500)
                        WritePicture(device, manager, options.pictures + "_jump" +
                                     std::to_string(race->GetRace().Jumps().CurrentSlot()) + ".png");
                }
            }
            if (!home) {
                manager.Render();
                home = manager.GetCurrentScene() != race;
            }
        }
        if (home) {
            manager.Render();   // the garage: the race scene is gone and its replay kept
            // A time attack keeps its last lap: a replay of the player's car alone.
            if (options.timeAttack) {
                char path[260] = {};
                session->MakeTimeAttackLastPath(path, sizeof path);
                int users = 0;
                int states = 0;
                const bool read = ReadReplaySummary(path, users, states);
                std::printf("race_demo: time attack last lap %s users=%d states=%d\n", read ? "read" : "refused", users,
                            states);
            }
            const char* replay = session->GetReplayToPlay();
            if (replay && !options.replay.empty()) {
                if (SafeCopyFile(replay, options.replay.c_str()))
                    std::printf("race_demo: replay %s\n", options.replay.c_str());
            }
        }
        if (gRaceFrames > 0)
            std::printf("race_demo: %d race frames drew their world %d extra times\n", gRaceFrames, gExtraWorldDraws);
        DestroyGameSession();
    }
    EngineShutDown(device);
    gRenderDevice = nullptr;
    DestroyResourceManager();
    return home;
}

}  // namespace

int RunRaceDemo(int argc, char** argv, RaceDemoRegistration registerGame)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--run-dir DIR] [--laps N] [--ai N] [--frame-ms MS] [--pictures PREFIX] "
                     "[--replay FILE] [--play FILE [--play-seconds S]] [--width W] [--height H] [--course NAME] [--time-attack] [--jump] "
                     "[--camera-views] [--hud-probes] [--booster] [--watch-after] [--night] [--leave SEAT] [--fuel-drain F] [--verbose]\n",
                     argv[0]);
        return 2;
    }
    AddLogHandler(new StderrLogHandler(options.verbose ? LOG_INFO : LOG_WARNING));
    const bool ok = Run(options, registerGame);
    RemoveLogHandlers();
    return ok ? 0 : 1;
}
