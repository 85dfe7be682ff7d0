// The custom music window over a folder of real Ogg Vorbis files written here with libsndfile:
// what it lists and ticks, what "updateMusic" keeps, a Korean file name from the window through
// the playlist file to the next track, and the track heard through OpenAL's loopback at the
// music volume the options set.

#include "tests/screens/ScreensTestSupport.h"

#include "device/Audio.h"
#include "game/CustomMusic.h"
#include "platform/AudioDevice.h"
#include "ui/CheckWidget.h"
#include "ui/LabelWidget.h"
#include "ui/WListWidget.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <vector>

using namespace screens_test;

namespace {

constexpr int kRate = 22050;

// Two seconds of a 440 Hz tone as Ogg Vorbis.
void WriteOgg(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples(kRate * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 440.0 * i / kRate));
    sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

double Loudness(const std::vector<float>& stereo)
{
    double sum = 0.0;
    for (float s : stereo)
        sum += static_cast<double>(s) * s;
    return sum / static_cast<double>(stereo.size());
}

class CustomMusicWindowTest : public ::testing::Test, public ScreenScope {
protected:
    CustomMusicWindowTest()
    {
        fs::remove_all(kMusicFolder);
        ClearPlaylist();
        window = MakeWindow<CustomMusicWindow>("customMusicWindow", "customMusicWin");
    }
    ~CustomMusicWindowTest() override
    {
        ClearPlaylist();
        fs::remove_all(kMusicFolder);
    }
    bool Act(const char* word)
    {
        DataNode action(word);
        return window->HandleAction(window, &action);
    }
    std::vector<bool> Ticks() const
    {
        std::vector<bool> out;
        for (std::size_t i = 0; i < window->GetListedNames().size(); ++i)
            out.push_back(window->IsTicked(static_cast<int>(i)));
        return out;
    }

    CustomMusicWindow* window = nullptr;  // owned by the window manager
};

TEST_F(CustomMusicWindowTest, ListsTheMusicFilesTickedAsThePlaylistHoldsThem)
{
    ASSERT_NE(window, nullptr);
    for (const char* name : {"b.ogg", "a.ogg", "c.MP3", "x.txt"})
        WriteOgg(fs::path(kMusicFolder) / name);
    ASSERT_TRUE(AddTrack("b.ogg"));
    ASSERT_TRUE(AddTrack("gone.ogg"));
    window->Show();
    EXPECT_EQ(window->GetListedNames(), (std::vector<std::string>{"a.ogg", "b.ogg", "c.MP3"}));
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, true, false}));
    auto* list = dynamic_cast<WListWidget*>(window->FindWidget("musicList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 3);
    auto* label = dynamic_cast<LabelWidget*>(list->GetItem(2)->FindWidget("musicNameLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), u"c.MP3");

    // The ticked ones become the playlist in list order, saved.
    window->SetTicked(2, true);
    ASSERT_TRUE(Act("updateMusic"));
    EXPECT_EQ(GetPlaylist(), (std::vector<std::string>{"b.ogg", "c.MP3"}));
    ClearPlaylist();
    ASSERT_TRUE(LoadPlaylist(kMusicFolder, kPlaylistFile));
    EXPECT_EQ(GetPlaylist(), (std::vector<std::string>{"b.ogg", "c.MP3"}));

    ASSERT_TRUE(Act("selectionAll"));
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, true}));
    ASSERT_TRUE(Act("selectionCancel"));
    EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, false}));
    ASSERT_TRUE(Act("updateMusic"));
    EXPECT_TRUE(GetPlaylist().empty());
    EXPECT_FALSE(Act("somethingElse"));

    window->Hide();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_TRUE(window->GetListedNames().empty());
}

TEST_F(CustomMusicWindowTest, AKoreanFileNameGoesThroughWindowFileAndNextTrackAndPlaysAtTheMusicVolume)
{
    ASSERT_NE(window, nullptr);
    const std::string korean = "바다의 노래.ogg";
    WriteOgg(fs::path(kMusicFolder) / fs::path(korean));
    window->Show();
    ASSERT_EQ(window->GetListedNames(), std::vector<std::string>{korean});
    window->SetTicked(0, true);
    ASSERT_TRUE(Act("updateMusic"));
    window->Hide();
    ClearPlaylist();
    ASSERT_TRUE(LoadPlaylist(kMusicFolder, kPlaylistFile));
    SetOption(kOptionBackgroundMusic, 2);
    const char* track = NextTrack();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(std::string(track), "music/" + korean);

    ASSERT_TRUE(StartAudio(AudioDevice::OpenLoopback(kRate)));
    std::vector<double> heard;
    for (float volume : {1.0f, 0.0f}) {
        SetOption(kOptionMusicVolume, volume);
        StopMusic();
        PlayMusic(track, false);
        ASSERT_TRUE(IsMusicPlaying());
        std::vector<float> out(kRate / 2 * 2);
        for (int frame = 0; frame < 4; ++frame) {
            UpdateAudio();
            ASSERT_TRUE(GetAudioDevice()->Render(out.data(), kRate / 2));
        }
        heard.push_back(Loudness(out));
    }
    StopMusic();
    StopAudio();
    EXPECT_GT(heard[0], 1e-3);
    EXPECT_LT(heard[1], 1e-8);
}

}  // namespace
