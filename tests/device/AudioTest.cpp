// The game's audio on a loopback device: what the tests hear is what a player would.
#include "device/Audio.h"
#include "device/Sound.h"
#include "tests/support/TestPaths.h"

#include "tests/support/LogCapture.h"
#include "core/ConfigValue.h"
#include "core/OptionCatalogue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/EffectsRandom.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "platform/AudioDevice.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 22050;
const char* const kRoot = "audio_test/Resource";

// 16-bit mono samples: silence, then a tone.
std::vector<short> Tone(float hertz, float seconds, float silenceFirst = 0.0f)
{
    const size_t silent = static_cast<size_t>(silenceFirst * kRate);
    std::vector<short> samples(silent + static_cast<size_t>(seconds * kRate), 0);
    for (size_t i = silent; i < samples.size(); ++i)
        samples[i] = static_cast<short>(0.5 * 32767.0 * std::sin(2.0 * std::numbers::pi * hertz * (i - silent) / kRate));
    return samples;
}

void WriteBytes(const std::string& path, const void* data, size_t size)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteSnd(const std::string& name, const std::vector<short>& samples)
{
    std::vector<unsigned char> file(SoundFile::kHeaderSize + samples.size() * 2);
    WriteSoundFileHeader(file.data(), kRate, 16, 1, static_cast<std::uint32_t>(samples.size() * 2));
    std::memcpy(file.data() + SoundFile::kHeaderSize, samples.data(), samples.size() * 2);
    WriteBytes(std::string(kRoot) + "/" + name, file.data(), file.size());
}

void WriteWav(const std::string& path, const std::vector<short>& samples)
{
    auto u32 = [](std::vector<unsigned char>& v, std::uint32_t x) {
        for (int i = 0; i < 4; ++i)
            v.push_back(static_cast<unsigned char>(x >> (8 * i)));
    };
    auto u16 = [](std::vector<unsigned char>& v, std::uint16_t x) {
        v.push_back(static_cast<unsigned char>(x));
        v.push_back(static_cast<unsigned char>(x >> 8));
    };
    const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<unsigned char> wav;
    for (char c : std::string("RIFF"))
        wav.push_back(static_cast<unsigned char>(c));
    u32(wav, 36 + bytes);
    for (char c : std::string("WAVEfmt "))
        wav.push_back(static_cast<unsigned char>(c));
    u32(wav, 16);
    u16(wav, 1);
    u16(wav, 1);
    u32(wav, kRate);
    u32(wav, kRate * 2);
    u16(wav, 2);
    u16(wav, 16);
    for (char c : std::string("data"))
        wav.push_back(static_cast<unsigned char>(c));
    u32(wav, bytes);
    const auto* p = reinterpret_cast<const unsigned char*>(samples.data());
    wav.insert(wav.end(), p, p + bytes);
    WriteBytes(path, wav.data(), wav.size());
}

struct Energy {
    double left = 0, right = 0;
    double Total() const { return left + right; }
};

Energy Measure(const std::vector<float>& stereo, size_t from, size_t to)
{
    Energy e;
    to = std::min(to, stereo.size() / 2);
    for (size_t i = from; i < to; ++i) {
        e.left += stereo[2 * i] * stereo[2 * i];
        e.right += stereo[2 * i + 1] * stereo[2 * i + 1];
    }
    if (to > from) {
        e.left /= static_cast<double>(to - from);
        e.right /= static_cast<double>(to - from);
    }
    return e;
}

// A volume source the tests set directly.
class TestVolumes : public AudioVolumes {
public:
    float Master() override { return master; }
    float Music() override { return music; }
    float Effect() override { return effect; }
    bool Changed() override { return changed; }
    void ClearChanged() override { changed = false; }

    float master = 1.0f, music = 1.0f, effect = 1.0f;
    bool changed = false;
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all("audio_test");
        WriteSnd("Sound/tone.snd", Tone(1000, 0.5f));
        WriteSnd("Sound/long.snd", Tone(440, 4.0f));
        WriteSnd("Sound/burst.snd", Tone(700, 0.1f));
        WriteSnd("Sound/a.snd", Tone(300, 0.2f));
        WriteSnd("Sound/b.snd", Tone(400, 0.2f));
        WriteSnd("Sound/c.snd", Tone(500, 0.2f));
        WriteBytes(std::string(kRoot) + "/Sound/broken.snd", "QVSD\0\0\x10\x01", 8);
        const std::string specs = R"(
tone
    type 3d
    assets
        Sound/tone.snd
loop3d
    type 3d
    looping true
    assets
        Sound/long.snd
    distance
        min 10
        max 100
oneShot3d
    assets
        Sound/long.snd
oneShot2d
    type 2d
    assets
        Sound/long.snd
flat
    type 2d
    volume 0.5
    looping yes
    assets
        Sound/tone.snd
    distance
        min 3
        max 4
loud
    type 2d
    volume 3.0
    assets
        Sound/tone.snd
exact
    type 2d
    volume 2.0
    assets
        Sound/tone.snd
burst
    type 2d
    assets
        Sound/burst.snd
three
    type 2d
    assets
        Sound/a.snd
        Sound/b.snd
        Sound/c.snd
noAssets
    type 2d
    assets
missingFile
    assets
        Sound/none.snd
brokenFile
    assets
        Sound/broken.snd
)";
        WriteBytes(std::string(kRoot) + "/Data/sound.g", specs.data(), specs.size());
        CreateResourceManager(kRoot);
        CreateDataRoot((std::string(kRoot) + "/Data").c_str());
        SetAudioVolumes(&volumes);
        ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(kRate)));
        SetAudioListener({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    }

    void TearDown() override
    {
        StopAudio();
        SetAudioVolumes(nullptr);
        DestroyDataRoot();
        DestroyResourceManager();
    }

    std::vector<float> Render(float seconds)
    {
        std::vector<float> out(static_cast<size_t>(seconds * kRate) * 2);
        EXPECT_TRUE(GetAudioDevice()->Render(out.data(), static_cast<int>(out.size() / 2)));
        return out;
    }

    // Plays one sound alone and measures the first quarter second.
    Energy Hear(Sound* sound)
    {
        Sound::Play(sound);
        std::vector<float> out = Render(0.25f);
        Sound::Destroy(sound);
        return Measure(out, 0, out.size() / 2);
    }

    TestVolumes volumes;
};

TEST_F(AudioTest, SpecGivesKindLoopingVolumeAndDistances)
{
    Sound* loop = Sound::CreateFromSpec("sound.loop3d");
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->GetKind(), Sound::kSample3d);
    EXPECT_TRUE(loop->IsLooping());
    EXPECT_EQ(loop->GetMinDistance(), 10.0f);
    EXPECT_EQ(loop->GetMaxDistance(), 100.0f);
    EXPECT_STREQ(loop->GetName(), "Sound/long.snd");
    EXPECT_EQ(loop->GetChannel(), -1);

    // Only "true" loops; a 2-D spec ignores its distances.
    Sound* flat = Sound::CreateFromSpec("sound.flat");
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->GetKind(), Sound::kSample2d);
    EXPECT_FALSE(flat->IsLooping());
    EXPECT_EQ(flat->GetSpecVolume(), 0.5f);
    EXPECT_EQ(flat->GetMinDistance(), 10.0f);
    EXPECT_EQ(flat->GetMaxDistance(), 100.0f);

    // Without "type" a spec is 3-D.
    Sound* oneShot = Sound::CreateFromSpec("sound.oneShot3d");
    ASSERT_NE(oneShot, nullptr);
    EXPECT_EQ(oneShot->GetKind(), Sound::kSample3d);
    EXPECT_FALSE(oneShot->IsLooping());
    for (Sound* s : {loop, flat, oneShot})
        Sound::Destroy(s);
}

TEST_F(AudioTest, UnusableSpecsGiveNoSound)
{
    struct Case {
        const char* spec;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"sound.nothing", {"No such audio spec sound.nothing"}},
        {"sound.noAssets", {"Audio spec sound.noAssets has no assets"}},
        {"sound.missingFile", {"Failed to open audio file; file=Sound/none.snd"}},
        {"sound.brokenFile",
         {"Sound file header is cut short; size=8", "failed to load sound; path=Sound/broken.snd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        LogCapture log;
        EXPECT_EQ(Sound::CreateFromSpec(c.spec), nullptr);
        std::vector<std::string> errors = log.Errors();
        if (c.errors.size() == 1 && errors.size() > 1)
            errors.erase(errors.begin(), errors.end() - 1);  // the file layer's own line comes first
        EXPECT_EQ(errors, c.errors);
    }
}

TEST_F(AudioTest, RandomAssetChoiceStaysInsideTheList)
{
    // Find the first draw of the seeded generator that comes out as exactly 1.0: the draw that
    // would index one past the end of a list. Replaying to just before it makes the audio spec's
    // choice take that draw.
    constexpr std::uint32_t kSeed = 314159;
    MersenneTwister probe;
    probe.Seed(kSeed);
    long draws = 0;
    while (probe.NextFloat() != 1.0f)
        ++draws;
    EffectsRandom().Seed(kSeed);
    for (long i = 0; i < draws; ++i)
        EffectsRandom().Next();
    Sound* sound = Sound::CreateFromSpec("sound.three");
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(sound->GetName(), "Sound/c.snd");
    Sound::Destroy(sound);
}

TEST_F(AudioTest, FullPoolOfLoopsRefusesAOneShotAndGivesANearerLoopTheFarthestChannel)
{
    std::vector<Sound*> loops;
    for (int i = 0; i < GetAudioDevice()->VoiceCount(); ++i) {
        Sound* s = Sound::CreateFromSpec("sound.loop3d");
        ASSERT_NE(s, nullptr);
        // The farthest is number 5, at 50 units; the others within the count of voices.
        Sound::SetPosition(s, {i == 5 ? 50.0f : 1.0f + static_cast<float>(i), 0, 0});
        Sound::Play(s);
        ASSERT_GE(s->GetChannel(), 0);
        loops.push_back(s);
    }
    Render(0.05f);

    LogCapture log;
    Sound* oneShot = Sound::CreateFromSpec("sound.oneShot3d");
    Sound::SetPosition(oneShot, {0.5f, 0, 0});
    Sound::Play(oneShot);
    EXPECT_EQ(oneShot->GetChannel(), -1);
    EXPECT_FALSE(Sound::IsPlaying(oneShot));
    EXPECT_EQ(log.Count("Failed to allocate audio channel"), 1);
    // Asked again (as a frame's sounds are), it is refused again without another line.
    Sound::Play(oneShot);
    Sound::Play(oneShot);
    EXPECT_EQ(oneShot->GetChannel(), -1);
    EXPECT_EQ(log.Count("Failed to allocate audio channel"), 1);

    const int farthestChannel = loops[5]->GetChannel();
    Sound* nearer = Sound::CreateFromSpec("sound.loop3d");
    Sound::SetPosition(nearer, {20.0f, 0, 0});
    Sound::Play(nearer);
    EXPECT_EQ(nearer->GetChannel(), farthestChannel);
    EXPECT_TRUE(Sound::IsPlaying(nearer));
    EXPECT_EQ(loops[5]->GetChannel(), -1);
    EXPECT_FALSE(Sound::IsPlaying(loops[5]));
    for (int i = 0; i < GetAudioDevice()->VoiceCount(); ++i) {
        if (i != 5) {
            EXPECT_TRUE(Sound::IsPlaying(loops[i]));
        }
    }

    // A loop farther than every playing one finds no channel either.
    Sound* far = Sound::CreateFromSpec("sound.loop3d");
    Sound::SetPosition(far, {90.0f, 0, 0});
    Sound::Play(far);
    EXPECT_EQ(far->GetChannel(), -1);

    for (Sound* s : loops)
        Sound::Destroy(s);
    for (Sound* s : {oneShot, nearer, far})
        Sound::Destroy(s);
}

TEST_F(AudioTest, NewTwoDimensionalOneShotTakesTheOldestOnesChannel)
{
    std::vector<Sound*> sounds;
    for (int i = 0; i < GetAudioDevice()->VoiceCount(); ++i) {
        Sound* s = Sound::CreateFromSpec("sound.oneShot2d");
        ASSERT_NE(s, nullptr);
        Sound::Play(s);
        sounds.push_back(s);
        // Creation times are milliseconds: keep them apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Render(0.05f);
    const int oldestChannel = sounds[0]->GetChannel();
    Sound* newest = Sound::CreateFromSpec("sound.oneShot2d");
    Sound::Play(newest);
    EXPECT_EQ(newest->GetChannel(), oldestChannel);
    EXPECT_EQ(sounds[0]->GetChannel(), -1);

    // A 3-D sound, even a looping one, never displaces a 2-D one.
    Sound* loop = Sound::CreateFromSpec("sound.loop3d");
    Sound::Play(loop);
    EXPECT_EQ(loop->GetChannel(), -1);
    for (Sound* s : sounds)
        Sound::Destroy(s);
    Sound::Destroy(newest);
    Sound::Destroy(loop);
}

TEST_F(AudioTest, SoundsAreAgedOnTheClockTheEngineInstalls)
{
    static std::uint32_t now = 0;
    SetAudioClock([] { return now; });
    now = 5000;
    Sound* first = Sound::CreateFromSpec("sound.oneShot2d");
    now = 7000;
    Sound* second = Sound::CreateFromSpec("sound.oneShot2d");
    SetAudioClock(nullptr);  // the process's clock again
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetCreationTime(), 5000u);
    EXPECT_EQ(second->GetCreationTime(), 7000u);
    Sound::Destroy(first);
    Sound::Destroy(second);
}

TEST_F(AudioTest, FinishedChannelIsReusedFirst)
{
    std::vector<Sound*> sounds;
    for (int i = 0; i < 15; ++i) {
        sounds.push_back(Sound::CreateFromSpec("sound.loop3d"));
        Sound::Play(sounds.back());
    }
    Sound* burst = Sound::CreateFromSpec("sound.burst");  // 0.1 s
    Sound::Play(burst);
    const int burstChannel = burst->GetChannel();
    Render(0.3f);
    EXPECT_FALSE(Sound::IsPlaying(burst));
    Sound* next = Sound::CreateFromSpec("sound.oneShot3d");
    Sound::Play(next);
    EXPECT_EQ(next->GetChannel(), burstChannel);
    EXPECT_EQ(burst->GetChannel(), -1);  // the finished owner lets go
    for (Sound* s : sounds)
        Sound::Destroy(s);
    Sound::Destroy(burst);
    Sound::Destroy(next);
}

TEST_F(AudioTest, SoundToTheRightIsLouderInTheRightChannel)
{
    // Listener at the origin facing +y with +z up: +x is to its right.
    Sound* tone = Sound::CreateFromSpec("sound.tone");
    ASSERT_NE(tone, nullptr);
    Sound::SetPosition(tone, {10, 0, 0});
    Energy e = Hear(tone);
    EXPECT_GT(e.right, 4 * e.left);
    EXPECT_GT(e.right, 1e-3);

    // Turning the listener around swaps the sides.
    SetAudioListener({0, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, 0});
    tone = Sound::CreateFromSpec("sound.tone");
    Sound::SetPosition(tone, {10, 0, 0});
    e = Hear(tone);
    EXPECT_GT(e.left, 4 * e.right);
}

TEST_F(AudioTest, VolumeAboveOneIsLoggedAndPlaysAtOne)
{
    volumes.effect = 0.5f;
    Energy reference = Hear(Sound::CreateFromSpec("sound.exact"));  // 0.5 * 2.0 = 1.0
    LogCapture log;
    Energy loud = Hear(Sound::CreateFromSpec("sound.loud"));        // 0.5 * 3.0 = 1.5
    EXPECT_EQ(log.Count("UpdateVolume(Sound/tone.snd): invalid volume; volume=1.5"), 1);
    EXPECT_GT(reference.Total(), 1e-3);
    EXPECT_NEAR(loud.Total() / reference.Total(), 1.0, 0.01);
}

TEST_F(AudioTest, ChangedVolumesAreMixedAtTheNextUpdate)
{
    Sound* flat = Sound::CreateFromSpec("sound.oneShot2d");
    Sound::Play(flat);
    std::vector<float> before = Render(0.1f);
    volumes.master = 0.5f;
    UpdateAudio();  // not changed: nothing is re-sent
    std::vector<float> unchanged = Render(0.1f);
    volumes.changed = true;
    UpdateAudio();
    EXPECT_FALSE(volumes.changed);
    Render(0.05f);  // the gain glides to its new value
    std::vector<float> after = Render(0.1f);
    const double full = Measure(before, 0, before.size() / 2).Total();
    EXPECT_NEAR(Measure(unchanged, 0, unchanged.size() / 2).Total() / full, 1.0, 0.05);
    EXPECT_NEAR(Measure(after, 0, after.size() / 2).Total() / full, 0.25, 0.03);
    Sound::Destroy(flat);
}

TEST_F(AudioTest, DelayFilterLeavesAnEchoAfterTheSoundEnds)
{
    auto tail = [&](int filter) {
        SetAudioFilter(filter);
        Sound* burst = Sound::CreateFromSpec("sound.burst");  // 0.1 s
        Sound::Play(burst);
        std::vector<float> out = Render(0.6f);
        Sound::Destroy(burst);
        Render(1.0f);  // let any echo die before the next run
        return Measure(out, static_cast<size_t>(0.15 * kRate), static_cast<size_t>(0.6 * kRate)).Total();
    };
    const double dry = tail(kAudioFilterNone);
    const double echo = tail(kAudioFilterDelay);
    EXPECT_LT(dry, 1e-8);
    EXPECT_GT(echo, 1e-5);
}

// Every filter the courses name is found (no "Failed to find filter" at start-up), the phaser
// too: it colours the sound, the same tone through it differs from the dry one.
TEST_F(AudioTest, EveryFilterIsFoundAndThePhaserColoursTheSound)
{
    StopAudio();
    LogCapture log;
    ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(kRate)));
    EXPECT_EQ(log.Count("Failed to find filter"), 0) << log.All();
    auto hear = [&](int filter) {
        SetAudioFilter(filter);
        Sound* sound = Sound::CreateFromSpec("sound.flat");
        Sound::Play(sound);
        std::vector<float> out = Render(0.5f);
        Sound::Destroy(sound);
        Render(0.2f);
        return out;
    };
    const std::vector<float> dry = hear(kAudioFilterNone);
    const std::vector<float> phased = hear(kAudioFilterPhaser);
    ASSERT_EQ(dry.size(), phased.size());
    double energy = 0.0;
    double difference = 0.0;
    for (std::size_t i = 0; i < dry.size(); ++i) {
        energy += double(dry[i]) * dry[i];
        difference += double(dry[i] - phased[i]) * (dry[i] - phased[i]);
    }
    EXPECT_GT(energy, 1e-3);
    EXPECT_GT(difference / energy, 0.01);
}

TEST_F(AudioTest, PlayOnceDeletesItselfWhenDone)
{
    Sound::PlayOnce("sound.burst");
    AudioDevice* device = GetAudioDevice();
    int playing = 0;
    for (int i = 0; i < GetAudioDevice()->VoiceCount(); ++i)
        playing += device->VoiceGetStatus(i) == VoiceStatus::Playing;
    EXPECT_EQ(playing, 1);
    Render(0.3f);
    UpdateAudio();  // finds it stopped and destroys it (AddressSanitizer would see a leak)
    std::vector<float> out = Render(0.1f);
    EXPECT_LT(Measure(out, 0, out.size() / 2).Total(), 1e-10);
}

TEST_F(AudioTest, MusicOfThePathPlayingIsNotRestarted)
{
    // Half a second of silence, then a tone: a restart would bring the silence back.
    WriteWav("audio_test/music.wav", Tone(500, 2.0f, 0.5f));
    WriteWav("audio_test/other.wav", Tone(800, 2.0f));
    PlayMusic("audio_test/music.wav", false);
    EXPECT_TRUE(IsMusicPlaying());
    std::vector<float> first = Render(0.8f);
    EXPECT_LT(Measure(first, 0, kRate * 4 / 10).Total(), 1e-8);
    EXPECT_GT(Measure(first, kRate * 6 / 10, kRate * 8 / 10).Total(), 1e-3);

    PlayMusic("audio_test/music.wav", false);
    std::vector<float> second = Render(0.3f);
    EXPECT_GT(Measure(second, 0, kRate * 3 / 10).Total(), 1e-3);

    // Another path stops the old music first: its silence starts from the beginning.
    PlayMusic("audio_test/other.wav", false);
    EXPECT_TRUE(IsMusicPlaying());
    StopMusic();
    EXPECT_FALSE(IsMusicPlaying());
    PlayMusic("audio_test/music.wav", false);
    std::vector<float> restarted = Render(0.3f);
    EXPECT_LT(Measure(restarted, 0, kRate * 3 / 10).Total(), 1e-8);
}

TEST_F(AudioTest, MissingMusicIsLogged)
{
    LogCapture log;
    PlayMusic("audio_test/none.ogg", true);
    EXPECT_EQ(log.Count("Failed to open music file; path=audio_test/none.ogg"), 1);
    EXPECT_FALSE(IsMusicPlaying());
}

TEST_F(AudioTest, TenSecondOggPlaysThroughWithoutAGap)
{
    // Frame by frame as the game runs it: one update per 1/60 s of rendered sound.
    const std::string path = std::string(TestSourceDir()) + "/fixtures/music-10s.ogg";
    PlayMusic(path.c_str(), false);
    ASSERT_TRUE(IsMusicPlaying());
    constexpr int kFrame = kRate / 60;
    std::vector<float> all;
    std::vector<float> frame(kFrame * 2);
    int framesPlaying = 0;
    for (int i = 0; i < 60 * 11; ++i) {
        UpdateAudio();
        if (IsMusicPlaying())
            ++framesPlaying;
        ASSERT_TRUE(GetAudioDevice()->Render(frame.data(), kFrame));
        all.insert(all.end(), frame.begin(), frame.end());
    }
    // Every 50 ms of the ten seconds holds the tone (a starved stream would leave silence).
    const size_t window = kRate / 20;
    for (size_t start = window; start + window <= static_cast<size_t>(9.9 * kRate); start += window)
        ASSERT_GT(Measure(all, start, start + window).Total(), 1e-3) << "gap at " << start / double(kRate) << " s";
    EXPECT_LT(Measure(all, static_cast<size_t>(10.2 * kRate), all.size() / 2).Total(), 1e-8);
    EXPECT_NEAR(framesPlaying, 600, 3);
    EXPECT_FALSE(IsMusicPlaying());

    // Music that has ended is gone: asking for it again plays it again.
    PlayMusic(path.c_str(), false);
    EXPECT_TRUE(IsMusicPlaying());
}

TEST_F(AudioTest, ConfigurationValuesMixTheVolumes)
{
    SetAudioVolumes(nullptr);  // the configuration values from here on
    ConfigValue* master = DeclareConfigFloat("masterVolume", 1.0f);
    ConfigValue* effect = DeclareConfigFloat("effectVolume", 1.0f);
    master->SetFloat(1.0f);
    effect->SetFloat(1.0f);
    UpdateAudio();
    Sound* flat = Sound::CreateFromSpec("sound.oneShot2d");
    Sound::Play(flat);
    std::vector<float> full = Render(0.1f);
    // A change reaches the playing channel at the next update; the text form of a value read
    // from "clientconfig.g" counts too.
    effect->SetString("0.5");
    UpdateAudio();
    Render(0.05f);
    std::vector<float> half = Render(0.1f);
    EXPECT_NEAR(Measure(half, 0, half.size() / 2).Total() / Measure(full, 0, full.size() / 2).Total(), 0.25, 0.03);
    Sound::Destroy(flat);
    ClearConfigValues();
}

// The "maxAudioChannels" setting may ask for more voices, never for fewer than an eight-car
// race plays at once, nor for more than a mixer grants.
TEST(AudioVoicesTest, TheSettingNeverStarvesTheRace)
{
    const struct {
        int setting;
        int voices;
    } cases[] = {
        {16, AudioDevice::kDefaultVoiceCount},  // the setting's own default
        {-3, AudioDevice::kDefaultVoiceCount},
        {AudioDevice::kDefaultVoiceCount, AudioDevice::kDefaultVoiceCount},
        {64, 64},
        {100000, AudioDevice::kMaxVoiceCount},
    };
    for (const auto& c : cases) {
        SetOption(kOptionMaxAudioChannels, c.setting);
        EXPECT_EQ(AudioVoiceCount(), c.voices) << c.setting;
    }
    ClearConfigValues();
}

// What an eight-car race plays at once, on a device opened as the game opens it: every car's
// three engine loops and its tyres sliding, the player's wind and gear shift, the course's
// sounds, a collision, the countdown and the music. Every one of them gets its voice.
TEST_F(AudioTest, AnEightCarRaceIsHeardWhole)
{
    ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(kRate, AudioVoiceCount())));
    LogCapture log;
    std::vector<Sound*> sounds;
    auto play = [&sounds, &log](const char* spec, const Vector3& position) {
        Sound* sound = Sound::CreateFromSpec(spec);
        ASSERT_NE(sound, nullptr) << spec << " " << (log.Errors().empty() ? "" : log.Errors()[0]);
        Sound::SetPosition(sound, position);
        Sound::Play(sound);
        sounds.push_back(sound);
    };
    for (int car = 0; car < 8; ++car) {
        const Vector3 at{8.0f * static_cast<float>(car), 30.0f * static_cast<float>(car), 0.0f};
        for (int engine = 0; engine < 3; ++engine)
            play("sound.loop3d", at);
        play("sound.loop3d", at);  // the tyres
    }
    play("sound.loop3d", {0, 0, 0});        // wind
    play("sound.oneShot3d", {0, 0, 0});     // a gear shift
    for (int locator = 0; locator < 4; ++locator)
        play("sound.loop3d", {100.0f * static_cast<float>(locator), 50.0f, 0.0f});
    play("sound.oneShot3d", {8.0f, 30.0f, 0.0f});  // a collision
    play("sound.oneShot2d", {0, 0, 0});     // the countdown
    play("sound.flat", {0, 0, 0});          // the music's place
    Render(0.05f);
    for (Sound* sound : sounds)
        EXPECT_TRUE(Sound::IsPlaying(sound)) << sound->GetName();
    EXPECT_EQ(log.Count("Failed to allocate audio channel"), 0);
    for (Sound* sound : sounds)
        Sound::Destroy(sound);
}

TEST_F(AudioTest, SoundOfAnEarlierStartStaysSilent)
{
    Sound* old = Sound::CreateFromSpec("sound.flat");
    StopAudio();
    ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(kRate)));
    Sound::Play(old);  // its buffer belonged to the closed device
    EXPECT_EQ(old->GetChannel(), -1);
    std::vector<float> out = Render(0.1f);
    EXPECT_LT(Measure(out, 0, out.size() / 2).Total(), 1e-10);
    Sound::Destroy(old);
}

// Runs in a fresh process of this program (OpenAL reads its driver list once per process).
TEST(AudioOffTest, NoOutputDeviceChild)
{
    if (!getenv("AUDIO_TEST_NO_DEVICE"))
        GTEST_SKIP() << "run by NoOutputDeviceMeansNoAudio";
    LogCapture log;
    EXPECT_FALSE(StartAudio(22050));
    EXPECT_EQ(GetAudioDevice(), nullptr);
    EXPECT_EQ(log.Count("AudioDevice: no audio output device"), 1);
}

TEST(AudioOffTest, NoOutputDeviceMeansNoAudio)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("ALSOFT_DRIVERS", "nosuch", 1);
        setenv("AUDIO_TEST_NO_DEVICE", "1", 1);
        execl("/proc/self/exe", "test_engine", "--gtest_filter=AudioOffTest.NoOutputDeviceChild", "--gtest_brief=1",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(AudioOffTest, EverythingIsANoOpWithoutAudio)
{
    StopAudio();
    EXPECT_EQ(GetAudioDevice(), nullptr);
    EXPECT_EQ(Sound::CreateFromSpec("sound.tone"), nullptr);
    Sound::PlayOnce("sound.tone");
    PlayMusic("Music/title.ogg", true);
    EXPECT_FALSE(IsMusicPlaying());
    SetAudioFilter(kAudioFilterDelay);
    SetAudioMuted(true);
    UpdateAudio();
    Sound::Play(nullptr);
    Sound::Destroy(nullptr);
    EXPECT_FALSE(Sound::IsPlaying(nullptr));
}

}  // namespace
