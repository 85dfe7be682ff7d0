// The race scene offline, as the quick race starts it: the player in seat 0 and three computer
// cars on the first course, the display from "ui.g", on a real GL device with the OpenAL loopback
// device as the sound output. The frames run on a clock of the test's own (20 ms a frame), so the
// countdown's seconds fall on known frames: its beeps and the start tone are found in the
// rendered samples, the best-records window and the start light follow the seconds. The room
// mirror shows the car behind the player and never the player's own car. A course the data does
// not know sends the player back to the garage; an observer's race has no car of its own. With
// the computer at the player's wheel, the corner signs of the gates it passes show and go.

#include "app/Registry.h"
#include "car/Car.h"
#include "car/CarStateRecord.h"
#include "car/looks/CarLights.h"
#include "car/PartTypes.h"
#include "car/ReplayFile.h"
#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/Error.h"
#include "core/IdCatalog.h"
#include "core/OptionCatalogue.h"
#include "core/StringTable.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "course/Trackpoint.h"
#include "device/Audio.h"
#include "device/Screenshot.h"
#include "device/InputEvent.h"
#include "engine/SceneManager.h"
#include "game/CarReflectionMaps.h"
#include "game/CarStatCache.h"
#include "game/CarStats.h"
#include "game/DrivingControls.h"
#include "game/ClientConditions.h"
#include "game/QuickRace.h"
#include "game/RaceCarViews.h"
#include "game/RoomMirror.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "net/RecordKinds.h"
#include "platform/AudioDevice.h"
#include "platform/Gl.h"
#include "render/AnimationRegistry.h"
#include "render/Camera.h"
#include "render/MaterialCache.h"
#include "render/Node.h"
#include "render/RenderDevice.h"
#include "world/EnvironmentMap.h"
#include "render/Image.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "scenes/hud/RankWindow.h"
#include "scenes/race/RaceHud.h"
#include "scenes/race/RacingScene.h"
#include "scenes/replay/ReplayScene.h"
#include "tests/app/RaceSceneFixture.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"
#include "ui/ImageDrawable.h"
#include "ui/KeyMessage.h"
#include "ui/LabelWidget.h"
#include "ui/ListWidget.h"
#include "ui/UiContext.h"
#include "ui/WidgetClasses.h"
#include "ui/WindowManager.h"
#include "ui/WindowWidget.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/ScenePhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace scene_test;

namespace {

constexpr int kRate = RaceSceneFixture::kAudioRate;
constexpr int kFrameMs = 20;
constexpr int kFrameSamples = kRate * kFrameMs / 1000;   // 441
constexpr std::uint32_t kPearlWhite = 1;
constexpr std::uint32_t kRacingRed = 2;

// The power of one frequency in a block of mono samples (Goertzel), per sample.
double TonePower(const float* samples, int count, double hertz)
{
    const double k = 2.0 * std::cos(2.0 * 3.14159265358979 * hertz / kRate);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < count; ++i) {
        const double s0 = samples[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / double(count) / double(count);
}

class RaceSceneOfflineTest : public RaceSceneFixture {
protected:
    // The quick race's seats; prepare changes them before the scene loads.
    RacingScene* EnterRace(const std::function<void()>& prepare = {})
    {
        EXPECT_TRUE(SetupQuickRace());
        if (prepare)
            prepare();
        manager->ShowScene("racing", true);
        manager->Render();
        return dynamic_cast<RacingScene*>(manager->GetCurrentScene());
    }
    // A seat's record with a change, put back quietly.
    void ChangeSeat(int seat, const std::function<void(RoomSlot&)>& change)
    {
        RoomSlot record = session->GetRoomSlots()[seat];
        change(record);
        session->Room().SeatPlayer(3, seat, record);
    }
    // Where the player's best lap of a time attack in his seat's car on the room's course is kept.
    std::string MyBestPath() const
    {
        char path[260];
        session->MakeMyBestReplayPath(path, sizeof path, int(session->GetCourseId()),
                                      int(session->GetRoomSlots()[session->GetMySlot()].carId));
        return path;
    }
    // One frame of the test's clock: the scene's update (no drawing).
    void Step()
    {
        now += kFrameMs;
        manager->Update(now);
    }
    bool StepUntil(RacingScene* race, RaceState state, int frames = 400)
    {
        for (int i = 0; i < frames && race->GetFlow().GetState() < state; ++i)
            Step();
        return race->GetFlow().GetState() >= state;
    }
    bool WindowOpen(const char* name)
    {
        WindowManager* windows = manager->GetWindowManager();
        WindowWidget* window = windows->FindWindow(name);
        return window && (windows->IsWindowOpen(window) || windows->IsPending(window));
    }

    // Drives the player's car (the computer at the wheel) past gates with signs; see below.
    void DriveThroughSigns(bool option, const char* folder);

    std::uint32_t now = 1000;
};

// A 5000 ms countdown: "sound.countdown" (880 Hz) starts at 4, 3, 2 and 1 seconds left and
// "sound.start" (1760 Hz) at 0, found in the loopback device's samples rendered frame by frame;
// the best-records window closes at 2 seconds left, the start light turns yellow at 1 and green at
// 0; an end of the race during the countdown is refused.
TEST_F(RaceSceneOfflineTest, TheCountdownIsHeardAndSeenOnItsSeconds)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(race->HasRacers()) << log.All();
    ASSERT_TRUE(StepUntil(race, kRaceCountdown)) << log.All();
    const std::int32_t begin = race->GetFlow().GetRaceStartTime() - kRaceCountdownMs;
    // A time trial's best records show over the countdown; here they are opened by hand.
    WindowManager* windows = manager->GetWindowManager();
    ASSERT_NE(windows->FindWindow("bestRecordsWin"), nullptr);
    windows->OpenWindowByName("bestRecordsWin");
    CourseTrack* track = race->GetRace().GetTrack();
    ASSERT_NE(track, nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(track->GetSignalNode(i), nullptr) << "signal " << i;

    // What was started before the countdown is heard out first.
    AudioDevice* audio = GetAudioDevice();
    ASSERT_NE(audio, nullptr);
    std::vector<float> stereo(std::size_t(kFrameSamples) * 2);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(audio->Render(stereo.data(), kFrameSamples));

    struct FrameRecord {
        std::int32_t sinceBegin;
        bool records;
        int light;   // 0 green, 1 yellow, 2 red; -1 none
        double low, high;
    };
    std::vector<FrameRecord> frames;
    bool endRefused = false;
    for (int i = 0; i < 320; ++i) {
        // The countdown's seconds are counted at the start of a frame, before its simulation.
        FrameRecord record;
        record.sinceBegin = race->GetSimulatedTime() - begin;
        Step();
        record.records = WindowOpen("bestRecordsWin");
        record.light = -1;
        for (int s = 0; s < 3; ++s)
            if (track->GetSignalNode(s)->IsVisible())
                record.light = s;
        ASSERT_TRUE(audio->Render(stereo.data(), kFrameSamples));
        std::vector<float> mono(kFrameSamples);
        for (int n = 0; n < kFrameSamples; ++n)
            mono[std::size_t(n)] = 0.5f * (stereo[std::size_t(2 * n)] + stereo[std::size_t(2 * n + 1)]);
        record.low = TonePower(mono.data(), kFrameSamples, 880.0);
        record.high = TonePower(mono.data(), kFrameSamples, 1760.0);
        frames.push_back(record);
        if (record.sinceBegin >= 2500 && !endRefused) {
            // The end of the race during the countdown: logged, nothing changes.
            race->OnEndRace();
            EXPECT_EQ(race->GetFlow().GetState(), kRaceCountdown);
            EXPECT_TRUE(log.Contains("bad state for OnEndRace(); state=5")) << log.All();
            endRefused = true;
        }
    }
    ASSERT_EQ(race->GetFlow().GetState(), kRaceRacing);

    // The onsets: the frames whose block is loud at the tone after a quiet one.
    const auto onsets = [&](double FrameRecord::*power) {
        double peak = 0.0;
        for (const FrameRecord& f : frames)
            peak = std::max(peak, f.*power);
        std::vector<std::int32_t> at;
        for (std::size_t i = 1; i < frames.size(); ++i)
            if (frames[i].*power > 0.2 * peak && frames[i - 1].*power <= 0.2 * peak)
                at.push_back(frames[i].sinceBegin);
        return at;
    };
    const std::vector<std::int32_t> beeps = onsets(&FrameRecord::low);
    const std::vector<std::int32_t> starts = onsets(&FrameRecord::high);
    ASSERT_EQ(beeps.size(), 4u) << ::testing::PrintToString(beeps);
    for (int k = 0; k < 4; ++k) {
        // The tick of second k + 1 falls in the frame that reaches it.
        EXPECT_GE(beeps[std::size_t(k)], 1000 * (k + 1)) << k;
        EXPECT_LT(beeps[std::size_t(k)], 1000 * (k + 1) + kFrameMs) << k;
    }
    ASSERT_EQ(starts.size(), 1u) << ::testing::PrintToString(starts);
    EXPECT_GE(starts[0], kRaceCountdownMs);
    EXPECT_LT(starts[0], kRaceCountdownMs + kFrameMs);

    // The windows and the light by the seconds left.
    for (const FrameRecord& f : frames) {
        EXPECT_EQ(f.records, f.sinceBegin < 3000) << "best records at " << f.sinceBegin;
        const int light = f.sinceBegin < 4000 ? 2 : f.sinceBegin < kRaceCountdownMs ? 1 : 0;
        EXPECT_EQ(f.light, light) << "start light at " << f.sinceBegin;
    }
}

// The room mirror of the player's car (racing red) shows the white car behind it on the grid and
// never the player's own, whose tail stands in the mirror's view: calling the car behind the
// mirror's own slot hides that one and shows the red tail, taking the car behind out of the mirror
// takes the white out of the glass. The race's own view keeps every car shown. (The course shows
// in the glass too, some of its barriers' boards red and white: the counts compare the glass with
// and without each car.)
TEST_F(RaceSceneOfflineTest, TheRoomMirrorShowsTheCarBehindAndNeverTheOwnCar)
{
    SetOption(kOptionRoomMirror, true);
    SetOption(kOptionCameraMode, kCameraFollow);
    RacingScene* race = EnterRace([&] {
        for (int seat = 0; seat < 4; ++seat)
            ChangeSeat(seat, [&](RoomSlot& r) {
                r.parts[kPartPaint] = seat == 0 ? kRacingRed : kPearlWhite;
                r.gridOrder = seat;   // the player in front, the others behind
            });
    });
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(race->HasRacers()) << log.All();
    RoomMirror* mirror = race->GetRoomMirror();
    ASSERT_NE(mirror, nullptr);
    ASSERT_TRUE(StepUntil(race, kRaceCountdown)) << log.All();
    Step();
    ASSERT_TRUE(mirror->IsEnabled()) << log.All();
    const int own = session->GetMySlot();
    EXPECT_EQ(mirror->GetOwnSlot(), own);

    // The nearest car behind the player's on the grid.
    Vector3 position, forward, velocity;
    ASSERT_TRUE(race->GetRace().GetCarPose(own, position, forward, velocity));
    int behind = -1;
    float nearest = 1e9f;
    for (int i = 0; i < race->GetRace().GetRacerCount(); ++i) {
        const int slot = race->GetRace().GetSlot(i);
        Vector3 p, f, v;
        if (slot == own || !race->GetRace().GetCarPose(slot, p, f, v))
            continue;
        const Vector3 d = p - position;
        if (Vector3::Dot(d, forward) < -2.0f && d.Length() < nearest) {
            nearest = d.Length();
            behind = slot;
        }
    }
    ASSERT_GE(behind, 0) << "no car behind the player's on the grid";

    // White and red pixels inside the glass (inside the frame's edge).
    const int* rect = mirror->GetRectangle();
    ASSERT_GT(rect[2] - rect[0], 20);
    ASSERT_GT(rect[3] - rect[1], 10);
    struct Counts {
        int white = 0, red = 0;
        std::uint32_t draws = 0;
    };
    const auto probe = [&] {
        const std::uint32_t before = gRenderDevice->CurrentFrameStats().drawCalls;
        race->Draw();
        const std::uint32_t draws = gRenderDevice->CurrentFrameStats().drawCalls - before;
        std::vector<std::uint8_t> rgba;
        const int x = rect[0] + 3, y = rect[1] + 3, w = rect[2] - rect[0] - 6, h = rect[3] - rect[1] - 6;
        EXPECT_TRUE(ReadFramebufferRgba(x, y, w, h, rgba));
        Counts counts;
        counts.draws = draws;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const int r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
            // The white paint as lit, its shaded flanks a little darker; the pale sky is bluer,
            // the buildings greyer.
            if (r > 170 && g > 170 && b > 165 && std::max({r, g, b}) - std::min({r, g, b}) < 20)
                ++counts.white;
            if (r > 110 && g < 70 && b < 70 && r > 2 * g)
                ++counts.red;
        }
        return counts;
    };
    const Counts shown = probe();
    EXPECT_GT(shown.white, 300) << "the car behind in the mirror";
    // The race's own view still shows every car after the mirror drew.
    for (int i = 0; i < race->GetRace().GetRacerCount(); ++i) {
        const int slot = race->GetRace().GetSlot(i);
        ASSERT_NE(mirror->GetCarEntity(slot), nullptr);
        EXPECT_TRUE(race->GetRace().GetCar(slot)->GetRootNode()->IsVisible()) << "slot " << slot;
    }
    // At the default "roomMirrorDetail" the car behind is its low-detail stand-in (the white above
    // is its paint), the main view keeping the full car.
    Node* carRoot = race->GetRace().GetCar(behind)->GetRootNode();
    ASSERT_NE(mirror->GetShownNode(behind), nullptr);
    EXPECT_NE(mirror->GetShownNode(behind), carRoot);

    // The car behind as the mirror's own slot: gone from the glass, and the player's car, which
    // stands in the mirror's view (its tail), shows.
    mirror->SetOwnSlot(behind);
    const Counts hidden = probe();
    EXPECT_LT(hidden.white * 3, shown.white) << hidden.white << " of " << shown.white;
    // Without the car behind in the mirror at all.
    mirror->SetOwnSlot(own);
    mirror->RemoveCar(behind);
    const Counts removed = probe();
    EXPECT_LT(removed.white * 3, shown.white) << removed.white << " of " << shown.white;
    // What the car behind costs the frame is the mirror's draws of it: one per material of its
    // stand-in, less than half a draw per mesh of its full picture.
    const std::function<int(Node&)> meshes = [&](Node& node) {
        int count = node.IsVisible() ? node.GetMeshCount() : 0;
        for (int i = 0; node.IsVisible() && i < node.GetChildCount(); ++i)
            count += meshes(*node.GetChild(i));
        return count;
    };
    const int fullMeshes = meshes(*carRoot);
    EXPECT_GT(fullMeshes, 20);
    EXPECT_GT(shown.draws, removed.draws);
    EXPECT_LT(int(shown.draws - removed.draws) * 2, fullMeshes)
        << shown.draws - removed.draws << " draws for the car behind in the mirror, " << fullMeshes << " meshes";
    // The player's own red tail fills the glass only when it is not the mirror's own car; the
    // course's red (the boards seen past the car behind) is a few pixels beside it.
    EXPECT_GT(hidden.red, removed.red + 200) << "the player's car behind the eye";
    EXPECT_LT(shown.red * 10, hidden.red) << "the player's own car in the mirror";
    EXPECT_LT(removed.red * 10, hidden.red);

    // Where the mirror shows: by the option, not in the views from outside and above.
    RacingCamera* camera = race->GetRacingCamera();
    ASSERT_NE(camera, nullptr);
    const struct {
        bool option;
        int mode;
        bool shown;
    } cases[] = {{true, kCameraInCar, true},       {true, kCameraBonnet, true},   {true, kCameraLongFollow, true},
                 {true, kCameraHelicopter, false}, {true, kCameraStationary, false}, {true, kCameraOrbit, false},
                 {false, kCameraFollow, false},    {true, kCameraFollow, true}};
    for (const auto& c : cases) {
        SetOption(kOptionRoomMirror, c.option);
        camera->SetMode(c.mode);
        Step();
        EXPECT_EQ(mirror->IsEnabled(), c.shown) << "option " << c.option << " camera mode " << c.mode;
    }
}

// The course's surroundings, rendered once at load from above the grid: the device's cube map
// while the race runs, so a body without a map of its own ("reflectionLevel" 0) reflects them;
// level 2 adds the viewed car's moving map. The static map holds the course's sky and distant
// scenery alone: above, the sky's blue; straight down, not the road the car stands on (nor the
// car) but the sky's own underside.
TEST_F(RaceSceneOfflineTest, TheCourseIsReflectedAtEveryReflectionLevel)
{
    const auto faceCentre = [](const Texture& cube, int face) {
        const int size = kCarReflectionSize;
        std::vector<std::uint8_t> texels(std::size_t(size * size * 4));
        gl.BindTexture(GL_TEXTURE_CUBE_MAP, cube.GetGlName());
        gl.GetTexImage(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        gl.BindTexture(GL_TEXTURE_CUBE_MAP, 0);
        const std::uint8_t* p = &texels[std::size_t(((size / 2) * size + size / 2) * 4)];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    SetOption(kOptionCameraMode, kCameraFollow);
    for (const int level : {0, 2}) {
        SCOPED_TRACE(level);
        SetOption(kOptionReflectionLevel, level);
        RacingScene* race = EnterRace();
        ASSERT_NE(race, nullptr) << log.All();
        ASSERT_NE(race->GetStaticReflection(), nullptr) << log.All();
        RefPtr<Texture> map;
        map = race->GetStaticReflection()->GetTexture();
        ASSERT_NE(map.Get(), nullptr);
        EXPECT_EQ(map->GetTarget(), unsigned(GL_TEXTURE_CUBE_MAP));
        EXPECT_EQ(gRenderDevice->GetEnvironmentCubeMap(), map.Get());
        const std::vector<int> up = faceCentre(*map, 4);
        EXPECT_GT(up[2], up[0] + 20) << "the +z face's centre is not sky: " << up[0] << " " << up[1] << " " << up[2];
        // Straight down the sky dome's pale underside, not the road's grey (0.34 lit) under the car.
        const std::vector<int> down = faceCentre(*map, 5);
        EXPECT_GT(down[2], 150) << "the -z face's centre: " << down[0] << " " << down[1] << " " << down[2];
        EXPECT_GE(down[2], down[0]) << "the -z face's centre: " << down[0] << " " << down[1] << " " << down[2];
        EXPECT_EQ(race->GetReflection() != nullptr, level != 0);
        ASSERT_TRUE(StepUntil(race, kRaceCountdown)) << log.All();
        Step();
        race->Draw();
        manager->ShowScene("garage", true);
        manager->Render();
    }
}

// A room that races at night: the course's night, the player's car setting out with its lights
// on and their beam on the road ahead, seen from above. The road 11 m in front of the car is
// brighter with the lights on than off; the road beside the beam and beside the car does not
// change. By day the lights throw no beam, and the night ends with the race.
TEST_F(RaceSceneOfflineTest, AtNightTheLightsThrowTheirBeamOnTheRoadAhead)
{
    SetOption(kOptionCameraMode, kCameraHelicopter);
    struct Probe {
        const char* where;
        float ahead, aside;   // metres from the car along its heading and to its right
        bool inBeam;
    };
    const Probe probes[] = {{"ahead", 11.0f, 0.0f, true},
                            {"ahead, left of the lamps", 8.0f, -1.0f, true},
                            {"beside the beam", 8.0f, 6.5f, false},
                            {"beside the car", 0.0f, -5.5f, false}};
    for (const bool night : {true, false}) {
        SCOPED_TRACE(night ? "night" : "day");
        RacingScene* race = EnterRace([&] { session->Room().SetRoomValue(night ? kRoomValueNight : kRoomValueDay); });
        ASSERT_NE(race, nullptr) << log.All();
        ASSERT_TRUE(race->HasRacers()) << log.All();
        EXPECT_EQ(gRenderDevice->IsNight(), night);
        ASSERT_TRUE(StepUntil(race, kRaceCountdown)) << log.All();
        Step();
        const int own = session->GetMySlot();
        Vector3 position, forward, velocity;
        ASSERT_TRUE(race->GetRace().GetCarPose(own, position, forward, velocity));
        forward.z = 0.0f;
        forward = forward.Normalized();
        const Vector3 right(forward.y, -forward.x, 0.0f);
        Camera* camera = race->GetMainCamera();
        ASSERT_NE(camera, nullptr);
        const std::int32_t* v = gRenderDevice->GetViewport();
        const Matrix4 clip = camera->GetProjection() * camera->GetViewMatrix();
        // The mean of r + g + b round the window pixel where a point of the road is drawn.
        const auto brightness = [&](const Probe& probe) {
            const Vector3 p = position + forward * probe.ahead + right * probe.aside - Vector3(0.0f, 0.0f, 0.4f);
            const Vector4 c = clip * Vector4(p.x, p.y, p.z, 1.0f);
            const int x = int(float(v[0]) + (c.x / c.w * 0.5f + 0.5f) * float(v[2] - v[0]));
            const int y = int(float(v[3]) + (c.y / c.w * 0.5f + 0.5f) * float(v[1] - v[3]));
            EXPECT_TRUE(x > v[0] + 3 && x < v[2] - 3 && y > v[3] + 3 && y < v[1] - 3) << probe.where;
            std::vector<std::uint8_t> rgba;
            EXPECT_TRUE(ReadFramebufferRgba(x - 2, y - 2, 5, 5, rgba));
            int sum = 0;
            for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
                sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
            return sum / 25;
        };
        const auto drawn = [&] {
            race->Draw();
            std::vector<int> values;
            for (const Probe& probe : probes)
                values.push_back(brightness(probe));
            return values;
        };
        // At night the player's lights are on from the start; by day they are switched on here.
        if (!night)
            race->GetRace().ToggleLocalLights();
        Step();
        const std::vector<int> lit = drawn();
        // The lamps themselves follow the switch.
        Car* car = race->GetRace().GetCar(own);
        ASSERT_NE(car, nullptr);
        ASSERT_NE(car->GetHeadLight(), nullptr);
        ASSERT_NE(car->GetTailLight(), nullptr);
        ASSERT_NE(car->GetTailLight()->GetTailNode(), nullptr);
        EXPECT_TRUE(car->GetHeadLight()->IsOn());
        EXPECT_TRUE(car->GetTailLight()->GetTailNode()->IsVisible());
        race->GetRace().ToggleLocalLights();
        Step();
        const std::vector<int> dark = drawn();
        EXPECT_FALSE(car->GetHeadLight()->IsOn());
        EXPECT_FALSE(car->GetTailLight()->GetTailNode()->IsVisible());
        for (std::size_t i = 0; i < std::size(probes); ++i) {
            SCOPED_TRACE(probes[i].where);
            if (night && probes[i].inBeam)
                EXPECT_GT(lit[i], dark[i] + 30) << "lit " << lit[i] << " dark " << dark[i];
            else
                EXPECT_NEAR(lit[i], dark[i], 4);
        }
        manager->ShowScene("newGarage", true);
        manager->Render();
        ASSERT_NE(manager->GetCurrentScene(), race);
        EXPECT_FALSE(gRenderDevice->IsNight());
    }
}

// The replay opened from the race's menu reflects the course through the race's own map, which
// it does not render again; a race left for the garage hands nothing on, so a replay after it
// does not show the race's map.
TEST_F(RaceSceneOfflineTest, TheReplayOfTheRaceTakesTheRacesReflectionOfTheCourse)
{
    struct Case {
        const char* exit;
        bool taken;
    };
    for (const Case& c : {Case{"raceViewExit", true}, Case{"raceExit", false}}) {
        SCOPED_TRACE(c.exit);
        RacingScene* race = EnterRace();
        ASSERT_NE(race, nullptr) << log.All();
        ASSERT_NE(race->GetStaticReflection(), nullptr) << log.All();
        // Held here, the race's texture cannot be freed and its address taken by another.
        RefPtr<Texture> raced;
        raced = race->GetStaticReflection()->GetTexture();
        ASSERT_TRUE(StepUntil(race, kRaceRacing)) << log.All();
        for (int i = 0; i < 10; ++i)
            Step();
        const std::string last = race->GetLastReplayPath();
        race->ToggleRaceMenu(true);
        DataNode action(c.exit);
        ASSERT_TRUE(race->OnAction(nullptr, &action));
        manager->Render();
        if (!c.taken) {
            // The race's last replay opened later, as the garage's replay list opens it.
            session->SetReplayToPlay(last.c_str());
            manager->ShowScene("replay", true);
            manager->Render();
        }
        auto* replay = dynamic_cast<ReplayScene*>(manager->GetCurrentScene());
        ASSERT_NE(replay, nullptr) << log.All();
        ASSERT_TRUE(replay->Player().IsLoaded()) << log.All();
        ASSERT_NE(replay->GetStaticReflection(), nullptr);
        EXPECT_EQ(replay->GetStaticReflection()->GetTexture() == raced.Get(), c.taken);
        EXPECT_EQ(gRenderDevice->GetEnvironmentCubeMap(), replay->GetStaticReflection()->GetTexture());
        // The replay gives the course's reflection up when it goes.
        manager->ShowScene("newGarage", true);
        manager->Render();
        ASSERT_NE(manager->GetCurrentScene(), replay);
        EXPECT_NE(gRenderDevice->GetEnvironmentCubeMap(), raced.Get());
    }
}

// The viewed car's paint mirrors its cube map: its red pixels change when the device's map is
// taken away ("reflectionLevel" 0, where the course's map rendered at load is all the body
// has), and at level 2 the car's own moving map shows in place of the course's. The pixels are
// the car's own: those that change when the car is hidden and are red as the paint is.
TEST_F(RaceSceneOfflineTest, TheViewedCarsPaintMirrorsItsCubeMap)
{
    SetOption(kOptionCameraMode, kCameraFollow);
    struct Mean {
        double r = 0.0, g = 0.0, b = 0.0;
        int count = 0;
        double Distance(const Mean& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
    };
    const char* pictures = std::getenv("GAME_WRITE_REFLECTION_PNG");
    for (const int level : {0, 2}) {
        SCOPED_TRACE(level);
        SetOption(kOptionReflectionLevel, level);
        RacingScene* race = EnterRace([&] { ChangeSeat(0, [](RoomSlot& r) { r.parts[kPartPaint] = kRacingRed; }); });
        ASSERT_NE(race, nullptr) << log.All();
        ASSERT_TRUE(StepUntil(race, kRaceCountdown)) << log.All();
        for (int i = 0; i < 3; ++i)   // every face of the moving map rendered at least once
            Step();
        Car* car = race->GetRace().GetCar(session->GetMySlot());
        ASSERT_NE(car, nullptr);
        Node* node = car->GetRootNode();
        ASSERT_NE(node, nullptr);
        const std::int32_t* v = gRenderDevice->GetViewport();
        const int w = v[2] - v[0], h = v[1] - v[3];
        const auto frame = [&](const char* picture) {
            race->Draw();
            std::vector<std::uint8_t> rgba;
            EXPECT_TRUE(ReadFramebufferRgba(0, 0, w, h, rgba));
            if (pictures && picture) {
                const std::string path = std::string(pictures) + "/" + picture + std::to_string(level) + ".png";
                WriteRgbaPngFile(path.c_str(), w, h, rgba.data());
            }
            return rgba;
        };
        const std::vector<std::uint8_t> shown = frame("paint");
        node->SetVisible(false);
        const std::vector<std::uint8_t> hidden = frame(nullptr);
        node->SetVisible(true);
        std::vector<bool> paint(shown.size() / 4);
        for (std::size_t i = 0; i < paint.size(); ++i) {
            const std::uint8_t* s = &shown[i * 4];
            const std::uint8_t* e = &hidden[i * 4];
            const int change = std::abs(s[0] - e[0]) + std::abs(s[1] - e[1]) + std::abs(s[2] - e[2]);
            paint[i] = change > 30 && s[0] > s[1] + 40 && s[0] > s[2] + 40;
        }
        const auto mean = [&](const std::vector<std::uint8_t>& rgba) {
            Mean m;
            for (std::size_t i = 0; i < paint.size(); ++i) {
                if (!paint[i])
                    continue;
                m.r += rgba[i * 4];
                m.g += rgba[i * 4 + 1];
                m.b += rgba[i * 4 + 2];
                ++m.count;
            }
            if (m.count) {
                m.r /= m.count;
                m.g /= m.count;
                m.b /= m.count;
            }
            return m;
        };
        const Mean reflected = mean(shown);
        ASSERT_GT(reflected.count, 500) << "the car's paint on the screen";
        if (level == 0) {
            ASSERT_EQ(race->GetReflection(), nullptr);
            RefPtr<Texture> course(gRenderDevice->GetEnvironmentCubeMap());
            ASSERT_NE(course.Get(), nullptr);
            gRenderDevice->SetEnvironmentCubeMap(nullptr);
            const Mean bare = mean(frame("bare"));
            gRenderDevice->SetEnvironmentCubeMap(course.Get());
            std::printf("level 0: course map %.1f %.1f %.1f, no map %.1f %.1f %.1f over %d pixels\n", reflected.r,
                        reflected.g, reflected.b, bare.r, bare.g, bare.b, reflected.count);
            EXPECT_GT(reflected.Distance(bare), 15.0) << "the course's map on the paint";
        } else {
            ASSERT_NE(race->GetReflection(), nullptr);
            SetCarReflection(car, nullptr);
            const Mean course = mean(frame("course"));
            SetCarReflection(car, race->GetReflection()->GetTexture());
            std::printf("level 2: own map %.1f %.1f %.1f, course map %.1f %.1f %.1f over %d pixels\n", reflected.r,
                        reflected.g, reflected.b, course.r, course.g, course.b, reflected.count);
            EXPECT_GT(reflected.Distance(course), 3.0) << "the car's own map on the paint";
        }
        manager->ShowScene("garage", true);
        manager->Render();
    }
}

// The course's own haze is drawn: the track is built with it and its range is the course's
// fractions of the race's far view distance.
// The player's car running wide off the first bend catches a cone of the run-off with its front
// corner and sends it away spinning in the race as it is drawn: its drawn pose leaves where it
// stood and turns, and its neighbours stand. GAME_WRITE_CONE_PNG names a folder for the frames
// seen from the run-off (before, just after the hit, and later).
TEST_F(RaceSceneOfflineTest, ACarRunningWideSendsTheConeItHitsAway)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(StepUntil(race, kRaceRacing, 600)) << log.All();
    CourseTrack* track = race->GetRace().GetTrack();
    ASSERT_NE(track, nullptr);
    const std::vector<DynamicObject>& cones = track->GetDynamicObjects();
    // The run-off row outside the first bend follows the five cones of the pit-lane entry.
    ASSERT_GE(cones.size(), 12u) << log.All();
    const DynamicObject& cone = cones[8];
    const Vector3 along = (cones[9].restPosition - cones[7].restPosition).Normalized();
    const Vector3 outward = Vector3::Cross(along, Vector3{0, 0, 1}).Normalized();
    Car* car = race->GetRace().GetCar(session->GetMySlot());
    ASSERT_NE(car, nullptr);
    PhysicsActor* actor = car->GetEntity()->GetActor();
    actor->SetPosition(cone.restPosition - outward * 12.0f + along * 0.85f + Vector3{0, 0, 0.5f});
    actor->SetOrientation(Quaternion::FromTwoVectors(Vector3{0, 1, 0}, outward));
    actor->SetLinearVelocity(outward * 16.0f);
    actor->SetAngularVelocity(Vector3{});
    const char* pictures = std::getenv("GAME_WRITE_CONE_PNG");
    const std::int32_t* v = gRenderDevice->GetViewport();
    const int w = v[2] - v[0], h = v[1] - v[3];
    // Seen from the run-off, a little above it, looking back at the row and the coming car (or
    // from elsewhere, looking at another spot).
    const auto picture = [&](const std::string& name, const Vector3* eyeAt = nullptr, const Vector3* lookAt = nullptr) {
        Camera* camera = race->GetMainCamera();
        ASSERT_NE(camera, nullptr);
        const Vector3 eye = eyeAt ? *eyeAt : cone.restPosition + outward * 10.0f - along * 5.0f + Vector3{0, 0, 2.5f};
        camera->SetPosition(eye);
        camera->SetDirection(((lookAt ? *lookAt : cone.restPosition + outward * 2.0f - along * 1.0f) - eye).Normalized());
        camera->SetUp(Vector3{0, 0, 1});
        race->Draw();
        if (!pictures)
            return;
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(ReadFramebufferRgba(0, 0, w, h, rgba));
        WriteRgbaPngFile((std::string(pictures) + "/" + name + ".png").c_str(), w, h, rgba.data());
    };
    int hitFrame = -1;
    float leastUpright = 1.0f;
    picture("cone_before");
    if (pictures && cones.size() > 12) {
        // The tyre stacks at the pit-lane exit, from the straight.
        const Vector3 stacks = cones.back().restPosition;
        const Vector3 eye = stacks + Vector3{-4.0f, -8.0f, 2.0f};
        picture("tyre_stacks", &eye, &stacks);
    }
    for (int frame = 0; frame < 120; ++frame) {
        Step();
        const Matrix4& drawn = cone.entity->GetWorldMatrix();
        leastUpright = std::min(leastUpright, drawn.GetColumn(2).z);
        if (hitFrame < 0 && (drawn.GetTranslation() - cone.restPosition).Length() > 0.5f)
            hitFrame = frame;
        if (hitFrame >= 0 && (frame - hitFrame == 1 || frame - hitFrame == 3))
            picture("cone_hit" + std::to_string(frame - hitFrame));
    }
    ASSERT_GE(hitFrame, 0) << "the cone was hit";
    EXPECT_GT((cone.entity->GetWorldMatrix().GetTranslation() - cone.restPosition).Length(), 3.0f);
    EXPECT_LT(leastUpright, 0.95f) << "it was drawn tipping";
    EXPECT_LT((cones[7].entity->GetWorldMatrix().GetTranslation() - cones[7].restPosition).Length(), 0.01f);
    EXPECT_LT((cones[9].entity->GetWorldMatrix().GetTranslation() - cones[9].restPosition).Length(), 0.01f);
}

TEST_F(RaceSceneOfflineTest, TheCourseFogIsDrawnOverItsFractionOfTheFarView)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr) << log.All();
    CourseTrack* track = race->GetRace().GetTrack();
    ASSERT_NE(track, nullptr) << log.All();
    EXPECT_TRUE(track->IsFogEnabled());
    const Course* known = session->Room().GetCourseOfId(int(session->Room().GetCourseId()));
    ASSERT_NE(known, nullptr);
    std::unique_ptr<Course> course(CreateCourse(known->GetName()));
    ASSERT_NE(course, nullptr);
    const FogSettings& fog = course->GetFog();
    ASSERT_TRUE(fog.enabled) << "the raced course has a day fog";
    float start = 0.0f;
    float end = 0.0f;
    float colour[4] = {};
    gl.GetFloatv(GL_FOG_START, &start);
    gl.GetFloatv(GL_FOG_END, &end);
    gl.GetFloatv(GL_FOG_COLOR, colour);
    const float far = ClientScene::GetFarClipDistance();
    EXPECT_NEAR(start, fog.start * far, 1e-2f);
    EXPECT_NEAR(end, fog.end * far, 1e-2f);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(colour[c], fog.color[c], 1e-3f) << "channel " << c;
}

// The screenshot key saves the whole frame (request 2); with Shift held the world alone, taken
// before the windows and the dashboard are drawn over it (request 1).
TEST_F(RaceSceneOfflineTest, AScreenshotBeforeTheWindowsLeavesTheHudOut)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(StepUntil(race, kRaceCountdown)) << log.All();
    Step();
    const std::int32_t* v = gRenderDevice->GetViewport();
    const int w = v[2] - v[0], h = v[1] - v[3];
    ASSERT_EQ(w % 4, 0) << "a screenshot keeps a multiple of 4 pixels across";
    std::filesystem::create_directories("Screen");
    int changed[3] = {};
    for (const int when : {2, 1}) {
        SCOPED_TRACE(when);
        race->RequestScreenshot(when);
        race->Draw();
        std::vector<std::uint8_t> frame;
        ASSERT_TRUE(ReadFramebufferRgba(0, 0, w, h, frame));
        char name[64];
        std::snprintf(name, sizeof name, "Screen/tarvenne%03d.png", gRenderDevice->GetScreenshotCounter() - 1);
        Image shot;
        try {
            shot.LoadPng(name);
        } catch (const Error& error) {
            FAIL() << error.Message() << log.All();
        }
        ASSERT_EQ(shot.info.width, w);
        ASSERT_EQ(shot.info.height, h);
        ASSERT_EQ(shot.info.format, int(IF_RGB));
        // Stored B, G, R, bottom row first, as the frame buffer is read.
        const std::uint8_t* saved = shot.GetLevelData(0);
        for (int i = 0; i < w * h; ++i) {
            const std::uint8_t* s = saved + i * 3;
            const std::uint8_t* f = frame.data() + i * 4;
            changed[when] += std::abs(s[2] - f[0]) > 8 || std::abs(s[1] - f[1]) > 8 || std::abs(s[0] - f[2]) > 8;
        }
        std::filesystem::remove(name);
    }
    EXPECT_LT(changed[2], w * h / 200) << "the whole frame as shown";
    EXPECT_GT(changed[1], w * h / 50) << "the windows and the dashboard over the world";
}

// An offline time attack: the best-records board over the countdown names the player's car with
// its picture and has its three rows; the first lap, with no stored best, is a record and opens
// "taNewRecordWin" with its time.
TEST_F(RaceSceneOfflineTest, TheTimeAttackBoardShowsTheCarAndARecordLapOpensItsWindow)
{
    RacingScene* race = EnterRace([&] {
        session->Room().SetGameMode(kGameModeTimeAttack);
        std::filesystem::remove(MyBestPath());   // a best kept by an earlier run
    });
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_EQ(session->Room().GetGameMode(), kGameModeTimeAttack);
    ASSERT_TRUE(StepUntil(race, kRaceCountdown)) << log.All();
    Step();
    EXPECT_TRUE(WindowOpen("bestRecordsWin"));
    WindowWidget* board = manager->GetWindowManager()->FindWindow("bestRecordsWin");
    ASSERT_NE(board, nullptr);
    const char* car = IdCatalog::NameOf("car", int(session->GetRoomSlots()[session->GetMySlot()].carId));
    ASSERT_NE(car, nullptr);
    auto* carName = dynamic_cast<LabelWidget*>(board->FindWidget("bestCarName"));
    ASSERT_NE(carName, nullptr);
    EXPECT_EQ(std::u16string(carName->GetText()), std::u16string(LookupString(car)));
    EXPECT_FALSE(std::u16string(carName->GetText()).empty());
    Widget* carImage = board->FindWidget("bestCarImage");
    ASSERT_NE(carImage, nullptr);
    EXPECT_NE(dynamic_cast<ImageDrawable*>(carImage->GetBackground()), nullptr) << "the car's picture";
    for (const char* row : {"bestDriver0", "bestDriver1", "bestDriver2"})
        EXPECT_NE(board->FindWidget(row), nullptr) << row;
    EXPECT_FALSE(log.Contains("Could not find widget")) << log.All();

    ASSERT_TRUE(StepUntil(race, kRaceRacing)) << log.All();
    EXPECT_FALSE(WindowOpen("taNewRecordWin"));
    race->OnLapUpdate(session->GetMySlot(), 1, 70000);
    EXPECT_TRUE(WindowOpen("taNewRecordWin"));
    auto* time = dynamic_cast<LabelWidget*>(manager->GetWindowManager()->FindWidget("taNewTimeLabel"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(std::u16string(time->GetText()), u"1:10.000");
    auto* mine = dynamic_cast<LabelWidget*>(board->FindWidget("bmyrecord"));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(std::u16string(mine->GetText()), u"1:10.000");
}

// A time attack with a best lap of the player's kept from an earlier one (no record comes with
// an offline begin): the board gives that lap, 700 states at 100 ms, as the player's own record.
TEST_F(RaceSceneOfflineTest, TheTimeAttackBoardGivesTheStoredBestGhostsLapAsThePlayersRecord)
{
    RacingScene* race = EnterRace([&] {
        session->Room().SetGameMode(kGameModeTimeAttack);
        const int carId = int(session->GetRoomSlots()[session->GetMySlot()].carId);
        const std::string best = MyBestPath();
        const char* path = best.c_str();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::unique_ptr<ReplayFile> file = ReplayFile::OpenWrite(path);
        ASSERT_NE(file, nullptr) << path;
        ReplayInfo info{};
        info.interval = 100;
        info.courseId = int(session->GetCourseId());
        info.userCount = 1;
        info.carCount = 1;
        info.teamCount = 1;
        file->WriteHeader();
        file->WriteInfo(info);
        ReplayUser user{};
        user.name[0] = u'P';
        user.carId = carId;
        file->WriteUser(user);
        for (int i = 0; i < 700; ++i) {
            CarStateRecord state;
            state.Clear();
            state.orientation = Quaternion::Identity();
            state.position = Vector3(float(i) * 0.1f, 0.0f, 0.5f);
            file->WriteFrame(1);
            file->WriteCarState(state);
        }
        ASSERT_TRUE(ReplayFile::Close(file));
    });
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(StepUntil(race, kRaceCountdown)) << log.All();
    Step();
    WindowWidget* board = manager->GetWindowManager()->FindWindow("bestRecordsWin");
    ASSERT_NE(board, nullptr);
    auto* mine = dynamic_cast<LabelWidget*>(board->FindWidget("bmyrecord"));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(std::u16string(mine->GetText()), u"1:10.000") << log.All();
    std::filesystem::remove(MyBestPath());
}

// F11 opens the developer's windows: the second lists the local car's assists of the frame, ten
// rows, with the distance still to go and the gap to the leader under them.
TEST_F(RaceSceneOfflineTest, TheDebugWindowListsTheAssistsOfTheFrame)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(StepUntil(race, kRaceRacing, 600)) << log.All();
    for (int i = 0; i < 50; ++i)
        Step();
    EXPECT_FALSE(WindowOpen("debug2Win"));
    KeyMessage f11;
    f11.message = kWmKeyDown;
    f11.wParam = std::uintptr_t(kVkF11);
    EXPECT_TRUE(race->OnKey(f11));
    Step();
    EXPECT_TRUE(WindowOpen("debug2Win"));
    WindowWidget* window = manager->GetWindowManager()->FindWindow("debug2Win");
    ASSERT_NE(window, nullptr);
    auto* list = dynamic_cast<ListWidget*>(window->FindWidget("assistList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetRowCount(), 10);
    const auto row = [&](int i) { return std::u16string(list->GetCellText(i, 0)); };
    const struct {
        int row;
        const char16_t* begins;
    } rows[] = {{0, u"Distance to leader : "}, {1, u"Frontal Area Adjust by Rank : "},
                {4, u"Frontal Area Adjust by Spirit : "}, {5, u"Torque Multiply by stamina : 1.000"},
                {6, u"Drift Point : "}, {8, u"Perf. Friciton : "}, {9, u"Slip Stream : "}};
    for (const auto& r : rows)
        EXPECT_EQ(row(r.row).rfind(r.begins, 0), 0u) << r.row << ": " << std::string(row(r.row).begin(), row(r.row).end());
    auto* total = dynamic_cast<LabelWidget*>(window->FindWidget("assistTotalLabel"));
    ASSERT_NE(total, nullptr);
    const std::u16string text = total->GetText();
    ASSERT_EQ(text.rfind(u"Total: ", 0), 0u);
    // Metres still to go of the race: well above 0 this early.
    EXPECT_GT(std::stof(std::string(text.begin() + 7, text.end())), 100.0f) << std::string(text.begin(), text.end());
    // F11 again closes it.
    EXPECT_TRUE(race->OnKey(f11));
    Step();
    EXPECT_FALSE(WindowOpen("debug2Win"));
}

// The gaps at a gate: to the leader and to the car ahead in "leaderTimeWin", to the car behind in
// "followerTimeWin", each with the string table's text; a lap on the board shows in
// "bestLapTimeWin" with the name beside the time.
TEST_F(RaceSceneOfflineTest, TheGapsAndTheBestLapsShowInTheirWindows)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(StepUntil(race, kRaceRacing, 600)) << log.All();
    WindowManager* windows = manager->GetWindowManager();
    const auto text = [&](const char* window, const char* label) {
        WindowWidget* win = windows->FindWindow(window);
        auto* widget = win ? dynamic_cast<LabelWidget*>(win->FindWidget(label)) : nullptr;
        return widget ? std::u16string(widget->GetText()) : std::u16string(u"<missing>");
    };
    const struct {
        const char* key;
        const char* window;
        const char* label;
        const char* closed;   // the other window, not opened by this gap
    } gaps[] = {{"behind_leader", "leaderTimeWin", "leaderTimeText", "followerTimeWin"},
                {"behind_fore", "leaderTimeWin", "foreTimeText", "followerTimeWin"},
                {"ahead_back", "followerTimeWin", "followerTimeText", "leaderTimeWin"}};
    for (const auto& gap : gaps) {
        SCOPED_TRACE(gap.key);
        windows->CloseWindow(windows->FindWindow("leaderTimeWin"));
        windows->CloseWindow(windows->FindWindow("followerTimeWin"));
        race->OnGap(gap.key, 1.5f);
        EXPECT_TRUE(WindowOpen(gap.window));
        EXPECT_FALSE(WindowOpen(gap.closed));
        // The string table's text up to its number, then the number.
        const std::u16string format(LookupString(gap.key));
        const std::u16string shown = text(gap.window, gap.label);
        EXPECT_EQ(shown.substr(0, format.find(u'%')), format.substr(0, format.find(u'%')));
        EXPECT_NE(shown.find(u"1.500"), std::u16string::npos);
    }

    const int own = session->GetMySlot();
    race->OnLapUpdate(own, 1, 61234);
    EXPECT_EQ(text("bestLapTimeWin", "bestLapTime1"), u"1:01.234");
    const std::u16string name(session->GetRoomSlots()[own].name);
    EXPECT_EQ(text("bestLapTimeWin", "bestLapName1"), name);
    EXPECT_EQ(text("bestLapTimeWin", "bestLapTimeMe"), u"1:01.234");
    EXPECT_EQ(text("bestLapTimeWin", "bestLapNameMe"), name);
    EXPECT_EQ(text("bestLapTimeWin", "bestLapTime2"), u"");
}

// A room on a course the data does not know: one line, no racers, and offline the scene goes
// back to the garage at once (nothing else would ever end that race).
TEST_F(RaceSceneOfflineTest, AnUnknownCourseGoesBackToTheGarage)
{
    RacingScene* race = EnterRace([&] { session->Room().SetCourse(33, 0, 3); });
    ASSERT_NE(race, nullptr) << log.All();
    EXPECT_FALSE(race->HasRacers());
    EXPECT_EQ(log.Count("failed to find course data; courseId=33"), 1) << log.All();
    EXPECT_EQ(manager->GetPendingScene(), "newGarage") << log.All();
    // Its frames do nothing until the garage comes.
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_EQ(race->GetFlow().GetState(), kRaceLoading);
}

// The player's seat holds no car (a room made before any car was chosen) while the room's race
// loads: one line, no race of the computer's cars alone, and back to the garage out of the room,
// its loading over, so that the garage does not start the same race again.
TEST_F(RaceSceneOfflineTest, ARaceWithoutThePlayersCarGoesBackToTheGarageOutOfTheRoom)
{
    RacingScene* race = EnterRace([&] {
        session->Room().GetSeatForChange(session->GetMySlot())->carId = 0;
        session->Community().SetCourseLoading(true);
    });
    ASSERT_NE(race, nullptr) << log.All();
    EXPECT_FALSE(race->HasRacers());
    EXPECT_EQ(log.Count("RaceSetup: no car in the player's seat; the race is refused; slot=0 courseId=1"), 1) << log.All();
    EXPECT_EQ(manager->GetPendingScene(), "newGarage") << log.All();
    EXPECT_FALSE(session->Room().IsInRoom());
    EXPECT_FALSE(session->Community().IsCourseLoading());
}

// An observer (seat 12) watches the computer's cars: no car of its own, the view on the
// first racer, the observer's row with its name before the countdown, and the race runs into the
// countdown without a crash.
TEST_F(RaceSceneOfflineTest, AnObserverHasNoCarAndIsListedAsWatching)
{
    int racers = 0;
    RacingScene* race = EnterRace([&] {
        // The player's seat moves to the first observer seat; the computer keeps its seats.
        std::vector<RoomSlot> seats(session->GetRoomSlots(), session->GetRoomSlots() + kRoomSlotCount);
        ChannelInfo info;
        info.courseId = kQuickRaceCourse;
        info.laps = session->GetLapCount();
        info.teamCount = 1;
        session->Room().Join(info, 1, RoomModel::kObserverSlot);
        session->Room().SetGameMode(kGameModeQuickRace);
        for (int seat = 1; seat < kDriverSlotCount; ++seat)
            if (seats[std::size_t(seat)].state == kSlotTaken) {
                session->Room().SeatPlayer(3, seat, seats[std::size_t(seat)]);
                ++racers;
            }
        RoomSlot watcher = seats[0];
        watcher.state = kSlotTakenQuiet;
        session->Room().SeatPlayer(3, RoomModel::kObserverSlot, watcher);
    });
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(session->IsObserver());
    ASSERT_TRUE(race->HasRacers()) << log.All();
    EXPECT_FALSE(race->GetRace().HasRacer(RoomModel::kObserverSlot));
    EXPECT_EQ(race->GetRace().GetCar(RoomModel::kObserverSlot), nullptr);
    ASSERT_GT(racers, 0);
    EXPECT_EQ(race->GetRace().GetRacerCount(), racers);
    EXPECT_EQ(race->GetHud()->GetViewSlot(), 1);
    RankWindow* rank = race->GetHud()->GetRankWindow();
    ASSERT_NE(rank, nullptr);
    ASSERT_NE(rank->GetObserverName(0), nullptr);
    EXPECT_TRUE(rank->GetObserverName(0)->IsVisible());
    EXPECT_EQ(std::u16string(rank->GetObserverName(0)->GetText()),
              std::u16string(session->GetRoomSlots()[RoomModel::kObserverSlot].name));
    EXPECT_FALSE(rank->GetObserverName(1)->IsVisible());
    ASSERT_TRUE(StepUntil(race, kRaceRacing, 600)) << log.All();
    for (int i = 0; i < 25; ++i)
        Step();
    race->Draw();
    EXPECT_EQ(race->GetRace().GetRacerCount(), racers);
    EXPECT_FALSE(manager->GetWindowManager()->IsCursorControl()) << "a watcher clicks the racers he follows";
}

// The pointer hides while the player drives and comes back for every window he clicks in: the
// race menu (the menu key, closed again by it), and the next screen once the race is left.
TEST_F(RaceSceneOfflineTest, ThePointerHidesWhileDrivingAndComesBackForTheMenuAndTheNextScreen)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(StepUntil(race, kRaceRacing)) << log.All();
    WindowManager* windows = manager->GetWindowManager();
    Step();
    EXPECT_TRUE(windows->IsCursorControl());
    ASSERT_TRUE(race->HandleCancel(kUiMainMenu));
    ASSERT_TRUE(race->IsMenuOpen());
    Step();
    EXPECT_FALSE(windows->IsCursorControl()) << "the race menu is worked with the pointer";
    ASSERT_TRUE(race->HandleCancel(kUiMainMenu));
    ASSERT_FALSE(race->IsMenuOpen());
    Step();
    EXPECT_TRUE(windows->IsCursorControl());
    manager->ShowScene("debug", true);
    manager->Render();
    EXPECT_FALSE(windows->IsCursorControl()) << "the pointer stays hidden after the race";
}

// The corner signs, with the computer driving the player's car round the first course. With the
// option "directionSign" on, each gate with a sign shows "dirSignWin" with that sign's picture
// (the sign folder of "sign.g" and the sign's name), its pop playing again, and the window closes
// itself 2 s after the last sign; a sign folder without the pictures shows the placeholder after
// one log line per missing picture. With the option off the window never opens.
void RaceSceneOfflineTest::DriveThroughSigns(bool option, const char* folder)
{
    static const char* const kSignNames[] = {"none",     "straight",     "leftEasy", "rightEasy", "leftHairpin",
                                             "rightHairpin", "leftS",    "rightS",   "leftHard",  "rightHard",
                                             "caution",  "tunnel",       "water",    "rough"};
    SetOption(kOptionDirectionSign, option);
    if (folder)
        GetDataRoot()->FindChild("sign")->SetString("folder", folder);
    const std::string signFolder = folder ? folder : "Interface/Sign";
    RacingScene::SetLocalAutopilot(true);
    RacingScene* race = EnterRace();
    RacingScene::SetLocalAutopilot(false);
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(race->HasRacers()) << log.All();
    WindowWidget* sign = manager->GetWindowManager()->FindWindow("dirSignWin");
    ASSERT_NE(sign, nullptr);
    ASSERT_NE(sign->GetAnimation(), nullptr);
    ASSERT_TRUE(StepUntil(race, kRaceRacing, 600)) << log.All();
    EXPECT_FALSE(WindowOpen("dirSignWin"));
    const TrackpointSet& gates = race->GetRace().GetTrack()->GetTrackpoints(false);
    const RacerProgress* me = nullptr;
    for (const RacerProgress& racer : race->GetRace().Progress().Racers())
        if (racer.slot == 0)
            me = &racer;
    ASSERT_NE(me, nullptr);

    int signsPassed = 0;
    std::int32_t lastSignAt = -1;
    bool closed = false;
    std::vector<std::string> missing;
    for (int frame = 0; frame < 6000 && !closed; ++frame) {
        const int before = me->trackpoint;
        Step();
        const std::int32_t now = race->GetSimulatedTime();
        const int code = me->trackpoint != before ? gates.GetGate(me->trackpoint)->sign : 0;
        if (code != 0) {
            ASSERT_GT(code, 0);
            ASSERT_LT(code, 14);
            ++signsPassed;
            lastSignAt = now;
            if (!option) {
                EXPECT_FALSE(WindowOpen("dirSignWin")) << "gate " << me->trackpoint;
                EXPECT_EQ(sign->GetBackground(), nullptr);
                if (signsPassed == 3)
                    break;
                continue;
            }
            const std::string expected = signFolder + "/" + kSignNames[code] + ".tex";
            // A window opened in a frame shows as the frame is drawn.
            manager->Render();
            EXPECT_TRUE(manager->GetWindowManager()->IsWindowOpen(sign)) << "gate " << me->trackpoint;
            EXPECT_LT(sign->GetWidth(), 80.0f) << "gate " << me->trackpoint;   // popping up from small
            auto* image = dynamic_cast<ImageDrawable*>(sign->GetBackground());
            ASSERT_NE(image, nullptr) << "gate " << me->trackpoint;
            ASSERT_NE(image->GetTexture(), nullptr);
            EXPECT_EQ(image->GetTexture()->GetName(), expected) << "gate " << me->trackpoint;
            // The sign's own picture, or the placeholder of a missing one.
            if (!folder) {
                EXPECT_EQ(image->GetTexture()->GetWidth(), 64) << expected;
            } else if (std::find(missing.begin(), missing.end(), expected) == missing.end()) {
                missing.push_back(expected);
            }
            EXPECT_TRUE(GetUiAnimationManager()->IsRunning(sign->GetAnimation())) << "gate " << me->trackpoint;
        } else if (option && signsPassed >= 3 && !WindowOpen("dirSignWin")) {
            // The window closes on the first frame after the last sign's 2 s.
            EXPECT_GE(now - lastSignAt, 2000);
            EXPECT_LE(now - lastSignAt, 2000 + 2 * kFrameMs);
            // It goes at once, without popping up again on its way out.
            EXPECT_FALSE(sign->IsVisible());
            EXPECT_FALSE(GetUiAnimationManager()->IsRunning(sign->GetAnimation()));
            closed = true;
        }
    }
    EXPECT_GE(signsPassed, 3) << log.All();
    if (option) {
        EXPECT_TRUE(closed) << "signs passed " << signsPassed;
        // A sign over one still showing: the new picture, and its pop plays again.
        race->OnSign(signFolder + "/water.tex");
        manager->Render();
        GetUiAnimationManager()->Stop(sign->GetAnimation());
        race->OnSign(signFolder + "/rough.tex");
        EXPECT_TRUE(GetUiAnimationManager()->IsRunning(sign->GetAnimation()));
        auto* image = dynamic_cast<ImageDrawable*>(sign->GetBackground());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetTexture()->GetName(), signFolder + "/rough.tex");
    }
    // One line for each missing picture, however often it shows.
    for (const std::string& path : missing) {
        const std::vector<std::string> lines = log.Lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.find("Failed to open memory map") != std::string::npos &&
                                           line.find(path + "'") != std::string::npos;
                                }),
                  1)
            << log.All();
    }
    if (folder) {
        EXPECT_FALSE(missing.empty());
    }
}

TEST_F(RaceSceneOfflineTest, EachPassedSignShowsItsPictureWhileTheOptionIsOn)
{
    DriveThroughSigns(true, nullptr);
}

TEST_F(RaceSceneOfflineTest, NoSignShowsWithTheOptionOff)
{
    DriveThroughSigns(false, nullptr);
}

TEST_F(RaceSceneOfflineTest, AMissingSignPictureIsOneLogLineAndThePlaceholder)
{
    DriveThroughSigns(true, "Interface/NoSigns");
}

// Leaving a race from its menu costs the installed staff one race of their contracts, once: a
// hired driver on his last race goes and the permanent one drives again; staff not installed keep
// their races.
TEST_F(RaceSceneOfflineTest, LeavingARaceCostsTheInstalledStaffOneRace)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(StepUntil(race, kRaceCountdown)) << log.All();
    const auto member = [](std::int32_t itemId, std::int32_t type, std::int32_t expirations, bool permanent,
                           bool installed) {
        StaffItem item;
        item.itemId = itemId;
        item.staffType = type;
        item.staffId = itemId;
        item.expirations = expirations;
        item.permanence = permanent ? 1 : 0;
        item.isInstalled = installed ? 1 : 0;
        return item;
    };
    constexpr std::int32_t permanentDriver = 900;
    std::vector<DriverInfo> drivers(2);
    drivers[0].driverId = permanentDriver;
    drivers[1].driverId = 901;
    session->SetStaffAndDrivers({member(permanentDriver, 1, 0, true, false), member(901, 1, 1, false, true),
                                 member(902, 0, 3, false, true), member(903, 0, 3, false, false)},
                                drivers);
    DataNode exit("raceExit");
    EXPECT_TRUE(race->OnAction(nullptr, &exit));
    EXPECT_TRUE(race->OnAction(nullptr, &exit));
    EXPECT_EQ(manager->GetPendingScene(), "newGarage");
    EXPECT_EQ(session->GetInstalledDriverId(), permanentDriver) << "the hired driver's last race";
    EXPECT_EQ(session->GetStaffAttributes(901), nullptr);
    ASSERT_NE(session->FindStaff(0, 902), nullptr);
    EXPECT_EQ(session->FindStaff(0, 902)->expirations, 2) << "one race, once";
    ASSERT_NE(session->FindStaff(0, 903), nullptr);
    EXPECT_EQ(session->FindStaff(0, 903)->expirations, 3) << "not installed";
}
// The race menu's exits, each from a race of its own: where the player goes, and which replay
// is kept under the dated name the menu showed (a save keeps it, a view plays it).
struct MenuExitCase {
    const char* action;
    const char* scene;
    bool saved;
    bool played;
};

class RaceMenuExitTest : public RaceSceneOfflineTest, public ::testing::WithParamInterface<MenuExitCase> {};

TEST_P(RaceMenuExitTest, GoesWhereItsButtonSaysAndKeepsTheReplay)
{
    namespace fs = std::filesystem;
    const MenuExitCase& c = GetParam();
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(StepUntil(race, kRaceRacing)) << log.All();
    for (int i = 0; i < 10; ++i)
        Step();
    const fs::path folder = fs::path(race->GetLastReplayPath()).parent_path();
    const auto dated = [&] {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().filename().string().rfind("RZ ", 0) == 0)
                names.push_back(entry.path().string());
        return names;
    };
    for (const std::string& old : dated())
        fs::remove(old);
    race->ToggleRaceMenu(true);
    ASSERT_TRUE(race->IsMenuOpen());
    EXPECT_TRUE(WindowOpen("raceMenuWin"));
    DataNode action(c.action);
    EXPECT_TRUE(race->OnAction(nullptr, &action));
    EXPECT_EQ(manager->GetPendingScene(), c.scene) << log.All();
    const std::vector<std::string> kept = dated();
    EXPECT_EQ(kept.size(), c.saved ? 1u : 0u);
    if (c.played) {
        ASSERT_FALSE(kept.empty());
        ASSERT_NE(session->GetReplayToPlay(), nullptr);
        EXPECT_EQ(fs::path(session->GetReplayToPlay()), fs::path(kept[0]));
    }
}

INSTANTIATE_TEST_SUITE_P(Exits, RaceMenuExitTest,
                         ::testing::Values(MenuExitCase{"raceExit", "newGarage", false, false},
                                           MenuExitCase{"raceSaveExit", "newGarage", true, false},
                                           MenuExitCase{"raceViewExit", "replay", true, true},
                                           MenuExitCase{"restart", "racing", false, false}),
                         [](const ::testing::TestParamInfo<MenuExitCase>& info) { return std::string(info.param.action); });

// A click on a rank row follows that racer for a watcher; a racer keeps the view of his own car.
TEST_F(RaceSceneOfflineTest, ARankRowClickMovesTheViewOnlyForAWatcher)
{
    const auto clickRow = [](RankWindow* rank, int row) {
        InputEvent press;
        press.type = InputEvent::kButtonDown;
        press.button = InputEvent::kLeft;
        press.leftDown = true;
        press.x = rank->GetBounds().min.x + 40.0f;
        press.y = rank->GetBounds().max.y - (float(row) + 0.5f) * 20.0f;
        return rank->HandleMouse(press);
    };
    session->SetAiCount(3);   // three racers beside the player, to watch or not
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(StepUntil(race, kRaceRacing)) << log.All();
    ASSERT_GE(race->GetRace().GetRacerCount(), 3);
    RankWindow* rank = race->GetHud()->GetRankWindow();
    ASSERT_EQ(race->GetHud()->GetViewSlot(), 0);
    EXPECT_TRUE(clickRow(rank, 2));
    EXPECT_EQ(rank->GetClickedRow(), 2);
    EXPECT_EQ(race->GetHud()->GetViewSlot(), 0) << "a racer's view stays on his car";

    manager->ShowScene("debug", true);
    manager->Render();
    race = EnterRace([&] {
        std::vector<RoomSlot> seats(session->GetRoomSlots(), session->GetRoomSlots() + kRoomSlotCount);
        ChannelInfo info;
        info.courseId = kQuickRaceCourse;
        info.laps = session->GetLapCount();
        info.teamCount = 1;
        session->Room().Join(info, 1, RoomModel::kObserverSlot);
        session->Room().SetGameMode(kGameModeQuickRace);
        for (int seat = 1; seat < kDriverSlotCount; ++seat)
            if (seats[std::size_t(seat)].state == kSlotTaken)
                session->Room().SeatPlayer(3, seat, seats[std::size_t(seat)]);
        RoomSlot watcher = seats[0];
        watcher.state = kSlotTakenQuiet;
        session->Room().SeatPlayer(3, RoomModel::kObserverSlot, watcher);
    });
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(StepUntil(race, kRaceRacing)) << log.All();
    for (int i = 0; i < 50; ++i)
        Step();
    rank = race->GetHud()->GetRankWindow();
    const int before = race->GetHud()->GetViewSlot();
    int wanted = -1;
    for (const RacerProgress& racer : race->GetRace().Progress().Racers())
        if (racer.rank == 1)
            wanted = racer.slot;
    std::string ranks;
    for (const RacerProgress& racer : race->GetRace().Progress().Racers())
        ranks += std::to_string(racer.slot) + ":" + std::to_string(racer.rank) + " ";
    ASSERT_GE(wanted, 0) << "no racer in the second place; " << ranks;
    if (wanted == before)
        for (const RacerProgress& racer : race->GetRace().Progress().Racers())
            if (racer.rank == 2)
                wanted = racer.slot;
    ASSERT_NE(wanted, before);
    const int row = race->GetRace().Progress().Find(wanted)->rank;
    EXPECT_TRUE(clickRow(rank, row));
    EXPECT_EQ(race->GetHud()->GetViewSlot(), wanted) << "a watcher follows the racer he clicked";
}

// The start sign's own data says how long it stays: its opening schedules its closing.
TEST_F(RaceSceneOfflineTest, TheStartSignClosesItselfAfterItsTime)
{
    RacingScene* race = EnterRace();
    ASSERT_NE(race, nullptr) << log.All();
    ASSERT_TRUE(StepUntil(race, kRaceRacing)) << log.All();
    manager->Render();
    ASSERT_TRUE(WindowOpen("startSignWin"));
    int frames = 0;
    while (WindowOpen("startSignWin") && frames < 400) {
        Step();
        manager->Render();
        ++frames;
    }
    EXPECT_FALSE(WindowOpen("startSignWin"));
    EXPECT_GE(frames * kFrameMs, 2900) << "it stays its three seconds";
    EXPECT_LE(frames * kFrameMs, 3200);
    // The action itself: a shorter time given closes it sooner.
    manager->GetWindowManager()->OpenWindowByName("startSignWin");
    DataNode action("durateStartSignWin");
    action.ParseText("200");
    EXPECT_TRUE(race->OnAction(nullptr, &action));
    for (int i = 0; i < 15; ++i)
        Step();
    manager->Render();
    EXPECT_FALSE(WindowOpen("startSignWin"));
}
}  // namespace
