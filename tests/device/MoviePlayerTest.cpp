#include "device/QvmPlayer.h"
#include "tests/support/TestPaths.h"

#include "core/ResourceManager.h"
#include "device/AudioPlayer.h"

#include "MovieTestSupport.h"

using namespace movie_test;

namespace {

class MoviePlayer : public ::testing::Test {
protected:
    Bytes movie = ReadFixture("tiny.qvm");
    MovieSound sound;
};

TEST_F(MoviePlayer, FrameSizeOnlyWhenOpen)
{
    QvmPlayer player;
    std::uint32_t w = 0, h = 0;
    EXPECT_FALSE(player.GetFrameSize(w, h));
    EXPECT_EQ(player.currentFrame, -1);
    ASSERT_TRUE(player.Open(movie.data(), movie.size()));
    ASSERT_TRUE(player.GetFrameSize(w, h));
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 64u);
    EXPECT_EQ(player.FrameDuration(), 40000u);
    player.Close();
    EXPECT_FALSE(player.GetFrameSize(w, h));
}

TEST_F(MoviePlayer, DecodesEveryFrameInOrderAndStopsAtTheFrameCount)
{
    QvmPlayer player;
    ASSERT_TRUE(player.Open(movie.data(), movie.size()));
    ASSERT_TRUE(player.Rewind());
    const int frames = static_cast<int>(player.FrameCount());
    ASSERT_EQ(frames, 12);
    std::vector<Bytes> pictures;
    for (int f = 0; f < frames; ++f) {
        ASSERT_TRUE(player.DecodeFrame(f)) << f;
        pictures.emplace_back(player.Picture(), player.Picture() + 64 * 64 * 3);
        EXPECT_FALSE(player.IsFrameCount(f));
    }
    EXPECT_TRUE(player.IsFrameCount(frames));
    EXPECT_FALSE(player.DecodeFrame(frames));
    EXPECT_FALSE(player.DecodeFrame(-1));
    EXPECT_FALSE(player.DecodeFrame(frames + 1));
    // The test picture moves: consecutive frames differ.
    EXPECT_NE(pictures[0], pictures[1]);

    // After a rewind the same pictures come again, the first one from the frame that holds the
    // stream header.
    ASSERT_TRUE(player.Rewind());
    for (int f = 0; f < 3; ++f) {
        ASSERT_TRUE(player.DecodeFrame(f));
        EXPECT_EQ(Bytes(player.Picture(), player.Picture() + 64 * 64 * 3), pictures[static_cast<std::size_t>(f)]) << f;
    }
}

TEST_F(MoviePlayer, DecodesOnlyTheFrameItIsGiven)
{
    // Asked for frame 5 right after frame 2, it does not decode 3 and 4 on its own: the
    // picture is frame 5's change applied to frame 2, not the real frame 5.
    QvmPlayer player;
    ASSERT_TRUE(player.Open(movie.data(), movie.size()));
    player.Rewind();
    for (int f = 0; f <= 5; ++f)
        ASSERT_TRUE(player.DecodeFrame(f));
    const Bytes inOrder(player.Picture(), player.Picture() + 64 * 64 * 3);
    player.Rewind();
    for (int f : {0, 1, 2, 5})
        ASSERT_TRUE(player.DecodeFrame(f));
    EXPECT_NE(Bytes(player.Picture(), player.Picture() + 64 * 64 * 3), inOrder);
}

TEST_F(MoviePlayer, OpensThroughTheResourceManager)
{
    CreateResourceManager(TestSourcePath("/data"));
    {
        QvmPlayer player;
        EXPECT_TRUE(player.Open("tiny.qvm"));
        EXPECT_TRUE(player.DecodeFrame(0));
        LogCapture log;
        EXPECT_FALSE(player.Open("missing.qvm"));
        EXPECT_TRUE(log.Has("Can't open file(missing.qvm)!")) << log.All();
    }
    DestroyResourceManager();
}

TEST_F(MoviePlayer, WithoutSoundOutputTheMoviePlaysSilently)
{
    SetMovieAudioOutput(nullptr, 0);
    QvmPlayer player;
    LogCapture log;
    ASSERT_TRUE(player.Open(movie.data(), movie.size()));
    EXPECT_NE(player.Header(), nullptr);
    EXPECT_EQ(player.Audio(), nullptr);
    EXPECT_TRUE(log.Has("QvmPlayer: no sound output; the movie plays silently")) << log.All();
    // Its pictures decode and rewind as with sound.
    EXPECT_TRUE(player.Rewind());
    EXPECT_TRUE(player.DecodeFrame(0));
    EXPECT_TRUE(player.DecodeFrame(1));
    EXPECT_NE(player.Picture(), nullptr);
    player.Close();
    EXPECT_EQ(player.Header(), nullptr);
}

TEST_F(MoviePlayer, ThousandOpenCloseCyclesNeverHang)
{
    // Most of these close before the streaming thread has run at all.
    QvmPlayer player;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(player.Open(movie.data(), movie.size())) << i;
        if (i % 3 == 0)
            player.Rewind();
        player.Close();
    }
}

TEST_F(MoviePlayer, PcmSoundAfterRewindLinesUpWithTheSource)
{
    // 3 s of sound with a burst from 0.5 s to 0.8 s, at the device's rate.
    const Bytes pcm = MarkerPcm(48000, 3.0, 0.5, 0.8);
    const Bytes withMarker = WithSound(movie, PcmFormat(48000, 1, 16), pcm);
    QvmPlayer player;
    ASSERT_TRUE(player.Open(withMarker.data(), withMarker.size()));

    // Silent until the rewind.
    const std::vector<float> before = sound.Render(0.2, player.Audio());
    EXPECT_EQ(Onset(before), -1);

    player.Rewind();
    const std::vector<float> first = sound.Render(1.0, player.Audio());
    EXPECT_NEAR(Onset(first), 24000, 480);  // 10 ms

    // A rewind part-way through plays the start again, not what was already queued.
    player.Rewind();
    const std::vector<float> again = sound.Render(1.0, player.Audio());
    EXPECT_NEAR(Onset(again), 24000, 480);
}

TEST_F(MoviePlayer, Ac3SoundAfterRewindLinesUpWithTheFirstPlay)
{
    const Bytes ac3 = ReadFixture("marker.ac3");
    const Bytes withMarker = WithSound(movie, Ac3Format(48000, 2), ac3);
    QvmPlayer player;
    ASSERT_TRUE(player.Open(withMarker.data(), withMarker.size()));
    player.Rewind();
    const std::vector<float> first = sound.Render(1.5, player.Audio());
    const long reference = Onset(first);
    // The burst starts at 0.5 s; left and right come 2000 samples late by design, and the codec
    // adds its own short delay.
    EXPECT_GT(reference, 24000 + 2000 - 480);
    EXPECT_LT(reference, 24000 + 2000 + 2048);

    // Rewound 1.5 s in (the queue holds the next 0.64 s halves): the burst comes again where it
    // came the first time.
    player.Rewind();
    const std::vector<float> again = sound.Render(1.5, player.Audio());
    EXPECT_NEAR(Onset(again), reference, 480);
}

TEST_F(MoviePlayer, MovieOfSixChannelAc3Opens)
{
    const Bytes with51 = WithSound(movie, Ac3Format(48000, 6), ReadFixture("tone51.ac3"));
    QvmPlayer player;
    ASSERT_TRUE(player.Open(with51.data(), with51.size()));
    player.Rewind();
    const std::vector<float> out = sound.Render(0.5, player.Audio());
    EXPECT_GE(Onset(out, 0.01f), 0);
}

TEST_F(MoviePlayer, MovieOfThreeChannelAc3DoesNotOpen)
{
    const Bytes with3 = WithSound(movie, Ac3Format(48000, 3), ReadFixture("tone51.ac3"));
    LogCapture log;
    QvmPlayer player;
    EXPECT_FALSE(player.Open(with3.data(), with3.size()));
    EXPECT_TRUE(log.Has("Unkown number of channes(3)!")) << log.All();
}

}  // namespace
