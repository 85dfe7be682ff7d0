// The tyre sounds by surface, heard through OpenAL's loopback device, and the drift scoring on
// the sample car's stand-in body.

#include "CarTestSupport.h"

#include "car/DriftPointConfig.h"
#include "car/SurfaceSoundSet.h"
#include "core/DataNode.h"
#include "core/ResourceManager.h"
#include "device/Audio.h"
#include "device/Sound.h"
#include "device/SoundFile.h"
#include "platform/AudioDevice.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Shared by the tone files and the loopback device, so 2205 rendered frames are a tenth of a
// second.
constexpr int kRate = 22050;
const char* const kRoot = "tyre_noise/Resource";

// The folders are made first because an ofstream doesn't create them. The stream is a temporary,
// so the file is closed by the end of the statement and can be opened by the next reader.
void WriteBytes(const fs::path& path, const void* data, std::size_t size)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(size));
}

// A second of a tone, 16-bit mono.
void WriteTone(const char* name, float hertz)
{
    std::vector<short> samples(kRate);
    // The sine peaks at half of full scale, which leaves headroom and gives a mean square of 0.125
    // before any gain is applied.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = short(0.5 * 32767.0 * std::sin(2.0 * std::numbers::pi * hertz * double(i) / kRate));
    // The header comes first, then two bytes a sample: 44100 bytes of data for the one second.
    std::vector<unsigned char> file(SoundFile::kHeaderSize + samples.size() * 2);
    WriteSoundFileHeader(file.data(), kRate, 16, 1, std::uint32_t(samples.size() * 2));
    std::memcpy(file.data() + SoundFile::kHeaderSize, samples.data(), samples.size() * 2);
    WriteBytes(fs::path(kRoot) / name, file.data(), file.size());
}

// Holds every volume at 1, so that differences in measured energy come from the levels the test
// passes to Update.
class FullVolumes : public AudioVolumes {
public:
    float Master() override { return 1.0f; }
    float Music() override { return 1.0f; }
    float Effect() override { return 1.0f; }
    bool Changed() override { return false; }
    void ClearChanged() override {}
};

class SurfaceSoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what an earlier run left behind, so the tests see just the files written below.
        fs::remove_all("tyre_noise");
        WriteTone("Sound/road.snd", 400.0f);
        WriteTone("Sound/grass.snd", 600.0f);
        WriteTone("Sound/sand.snd", 800.0f);
        // Four specs over three tones: sand and gravel name the same file. The files must be on
        // disk before the resource manager and the data root are created over them.
        const std::string specs = "skid_road\n    type 2d\n    looping true\n    assets\n        Sound/road.snd\n"
                                  "skid_grass\n    type 2d\n    looping true\n    assets\n        Sound/grass.snd\n"
                                  "skid_sand\n    type 2d\n    looping true\n    assets\n        Sound/sand.snd\n"
                                  "skid_gravel\n    type 2d\n    looping true\n    assets\n        Sound/sand.snd\n";
        WriteBytes(fs::path(kRoot) / "Data/sound.g", specs.data(), specs.size());
        CreateResourceManager(kRoot);
        CreateDataRoot((std::string(kRoot) + "/Data").c_str());
        SetAudioVolumes(&volumes);
        ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(kRate)));
        SetAudioListener({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    }
    void TearDown() override
    {
        // The sounds go while the audio is still running. Left to the fixture's destructor, the
        // set would be destroyed only after StopAudio. The rest is taken down in the reverse of
        // the order in SetUp.
        set.reset();
        StopAudio();
        // The volumes belong to this fixture, so the global pointer to them is cleared before they
        // are destroyed.
        SetAudioVolumes(nullptr);
        DestroyDataRoot();
        DestroyResourceManager();
    }

    // The mean energy of the next tenth of a second.
    double Listen()
    {
        // Two floats for each frame: 4410 values, while Render is told the 2205 frames. Each call
        // moves the device's output on, so a second call hears what follows the first.
        std::vector<float> out(std::size_t(kRate / 10) * 2);
        EXPECT_TRUE(GetAudioDevice()->Render(out.data(), int(out.size() / 2)));
        double energy = 0.0;
        for (float s : out)
            energy += double(s) * s;
        // A mean of squares, so it grows with the square of the gain.
        return energy / double(out.size());
    }

    FullVolumes volumes;
    std::unique_ptr<SurfaceSoundSet> set = std::make_unique<SurfaceSoundSet>();
};

TEST_F(SurfaceSoundTest, TheSurfacesSoundPlaysAtItsLevel)
{
    set->Load("skid", 28);
    EXPECT_EQ(set->GetFullLevel(), 28);
    for (int surface = 0; surface < SurfaceSoundSet::kSurfaceSlots; ++surface)
        EXPECT_EQ(set->GetSound(surface) != nullptr, surface == 1 || surface == 2 || surface == 9) << surface;
    Sound* road = set->GetSound(1);
    Sound* grass = set->GetSound(2);

    const Vector3 at{0, 0, 0};
    set->Update(28, 1, at, at);
    EXPECT_TRUE(Sound::IsPlaying(road));
    const double roadFull = Listen();
    EXPECT_GT(roadFull, 0.01);

    // Road to grass at level 14 of 28: the road stops, the grass plays at half volume.
    set->Update(14, 2, at, at);
    EXPECT_FALSE(Sound::IsPlaying(road));
    EXPECT_TRUE(Sound::IsPlaying(grass));
    EXPECT_EQ(set->GetCurrent(), grass);
    // The device glides into a new gain: the second tenth of a second is steady.
    Listen();
    const double grassHalf = Listen();
    set->Update(28, 2, at, at);
    Listen();
    const double grassFull = Listen();
    // Level 14 of 28 is a gain of 0.5, and energy goes with its square: 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(grassHalf / grassFull, 0.25, 0.03);

    // Gravel (3) has no sound: the grass stops and nothing plays.
    set->Update(20, 3, at, at);
    EXPECT_FALSE(Sound::IsPlaying(grass));
    EXPECT_EQ(set->GetCurrent(), nullptr);
    EXPECT_LT(Listen(), 1e-9);

    // Level 0 stops the surface's own sound; surfaces outside 0..9 play nothing.
    set->Update(10, 9, at, at);
    EXPECT_TRUE(Sound::IsPlaying(set->GetSound(9)));
    set->Update(0, 9, at, at);
    EXPECT_FALSE(Sound::IsPlaying(set->GetSound(9)));
    set->Update(10, 42, at, at);
    set->Update(10, -1, at, at);
    EXPECT_LT(Listen(), 1e-9);

    // Loading again drops the old sounds (no channel stays taken).
    set->Update(28, 1, at, at);
    // The road is playing when the set is loaded again, so the silence afterwards shows that Load
    // stopped it. The pointers fetched earlier belong to the old sounds and are not used past this
    // point.
    set->Load("skid", 7);
    EXPECT_LT(Listen(), 1e-9);
}

class DriftPointTest : public CarDataTest {
protected:
    // One step of the car sliding with the body-frame velocity v.
    void Slide(StandInCar& car, DriftPointConfig& drift, const Vector3& v, int steps)
    {
        // The velocity is written straight into the body, so the simulator's body-frame values
        // must be refreshed before Update reads them. Nothing integrates the body here, and the
        // slide stays the same for all the steps.
        car.body.velocity = v;
        car.simulator.RefreshBodyFrame();
        for (int i = 0; i < steps; ++i)
            drift.Update(&car.simulator, 5);
    }
};

TEST_F(DriftPointTest, TheDataGivesDegreesAndPercent)
{
    DriftPointConfig drift;
    EXPECT_EQ(drift.minTime, 500);
    // 0.2 degrees is about 0.00349 rad; the member holds radians.
    EXPECT_NEAR(drift.minAngle, 0.2f * 0.017453292f, 1e-7f);
    EXPECT_NEAR(drift.minSideVelRate, 0.003f, 1e-7f);
    EXPECT_NEAR(drift.minVelRate, 0.003f, 1e-7f);
    EXPECT_EQ(drift.pointPerSec, 1000.0f);
    EXPECT_EQ(drift.enabled, 1);
}

TEST_F(DriftPointTest, ShortDriftsScoreNothingAndPointsBankWhenTheDriftEnds)
{
    StandInCar car;
    car.Place(Vector3{}, 20.0f, 3);
    DriftPointConfig drift;
    const Vector3 sliding{8.0f, 20.0f, 0.0f};
    const Vector3 straight{0.0f, 20.0f, 0.0f};

    // 80 steps of 5 ms stay below the 500 ms minimum: the car already counts as drifting but earns
    // nothing. The single straight step after it ends the drift and sets its time back to 0.
    Slide(car, drift, sliding, 80);  // 400 ms
    EXPECT_TRUE(drift.IsDrifting());
    EXPECT_EQ(drift.currentPoints, 0.0f);
    Slide(car, drift, straight, 1);
    EXPECT_EQ(drift.totalPoints, 0.0f);
    EXPECT_EQ(drift.driftTime, 0);

    // 2 s: points from 505 ms on, in the total only once the drift ends.
    Slide(car, drift, sliding, 400);
    // The slip is about 21.8 degrees and the speed about 21.54, so a step gives 5 * 1.2154 *
    // 1.218, or about 7.40 points. Of the 400 steps the first 100 only reach 500 ms; the other 300
    // score about 2221.
    const float beta = std::atan2(8.0f, 20.0f) * 57.29578f;
    const float perStep = 1000.0f * 0.005f * (1.0f + sliding.Length() * 0.01f) * (1.0f + beta * 0.01f);
    EXPECT_NEAR(drift.currentPoints, 300 * perStep, 300 * perStep * 1e-4f);
    EXPECT_EQ(drift.totalPoints, 0.0f);
    const float scored = drift.currentPoints;
    Slide(car, drift, straight, 1);
    EXPECT_FLOAT_EQ(drift.totalPoints, scored);
    EXPECT_EQ(drift.currentPoints, 0.0f);

    // Disabled, nothing counts.
    drift.enabled = 0;
    Slide(car, drift, sliding, 200);
    EXPECT_FALSE(drift.IsDrifting());
    EXPECT_EQ(drift.driftTime, 0);
}

TEST_F(DriftPointTest, SlidingBackwardsOrTooSlowlyNeverDrifts)
{
    StandInCar car;
    car.Place(Vector3{}, 20.0f, 3);
    DriftPointConfig drift;
    // The last two cases straddle the sideways limit of 0.003 of top speed with 0.002 and 0.004.
    // Both slip by more than 1 degree and go forward at 0.1 of top speed, so the sideways speed
    // alone decides between them.
    const float top = car.params.estTopSpeed;
    struct Case {
        Vector3 velocity;
        bool drifting;
    };
    const Case cases[] = {
        {{8.0f, -20.0f, 0.0f}, false},                        // backwards, whatever the slip
        {{8.0f, 0.0f, 0.0f}, false},                          // sideways only
        {{0.0f, 20.0f, 0.0f}, false},                         // no slip
        {{0.002f * top, 0.1f * top, 0.0f}, false},            // too little sideways speed
        {{0.004f * top, 0.1f * top, 0.0f}, true},
    };
    for (const Case& c : cases) {
        // 200 steps are a full second, long enough for a real drift to pass the minimum time and
        // score.
        Slide(car, drift, c.velocity, 200);
        EXPECT_EQ(drift.IsDrifting(), c.drifting) << c.velocity.x << "," << c.velocity.y;
        EXPECT_EQ(drift.currentPoints > 0.0f, c.drifting) << c.velocity.x << "," << c.velocity.y;
        // A step at standstill ends the drift, so its points and time don't leak into the next
        // case.
        Slide(car, drift, Vector3{}, 1);
    }
    drift.Update(nullptr, 5);  // nothing without a simulator
}

}  // namespace
