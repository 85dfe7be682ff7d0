/*
 * Plays PCM and AC-3 movie sound through a test device and checks the rendered samples, the
 * voice's state and the log. A player takes its data in Start, which queues two halves on the
 * voice; Rewind then makes it audible from the beginning, and Render advances the device while the
 * player refills finished halves. Rendered output is interleaved stereo at 48000 frames a second,
 * so index i belongs to frame i / 2. Where a test has a MovieSound, it is declared before the
 * player and therefore destroyed after it.
 */
#include "device/AudioPlayer.h"

#include "MovieTestSupport.h"

using namespace movie_test;

namespace {

TEST(MovieAudio, PlayerForEachFormat)
{
    LogCapture log;
    const WaveFormat pcm = PcmFormat(44100, 2, 16);
    std::unique_ptr<AudioPlayer> player(CreateAudioPlayer(&pcm));
    ASSERT_NE(dynamic_cast<PCMPlayer*>(player.get()), nullptr);
    // Four times the bytes of one second for 16-bit stereo.
    EXPECT_EQ(player->GetBlockSize(), 4u * 176400);

    // Only the tag differs from the accepted format, so the refusal can come from nothing else.
    WaveFormat unknown = pcm;
    unknown.formatTag = 0x55;
    EXPECT_EQ(CreateAudioPlayer(&unknown), nullptr);
    EXPECT_TRUE(log.Has("UNKNOWN format 0x55")) << log.All();

    const WaveFormat three = Ac3Format(48000, 3);
    EXPECT_EQ(CreateAudioPlayer(&three), nullptr);
    EXPECT_TRUE(log.Has("Unkown number of channes(3)!")) << log.All();
}

TEST(MovieAudio, Ac3PlayersByChannelCount)
{
    // The format's channel count, then the layout, channel count and speaker mask expected of the
    // output.
    struct Case {
        int channels, mode, outChannels;
        std::uint32_t mask;
    };
    // Each mask has one bit set per output channel: 0x33 has four, 0x37 adds the front centre, and
    // 0x3F adds the low-frequency channel.
    for (const Case& c : {Case{1, 1, 1, 0x4}, Case{2, 2, 2, 0x3}, Case{4, 6, 4, 0x33}, Case{5, 7, 5, 0x37},
                          Case{6, 15, 6, 0x3F}}) {
        const WaveFormat format = Ac3Format(48000, c.channels);
        std::unique_ptr<AudioPlayer> player(CreateAudioPlayer(&format));
        auto* ac3 = dynamic_cast<AC3Player*>(player.get());
        ASSERT_NE(ac3, nullptr) << c.channels;
        EXPECT_EQ(ac3->OutputLayout().mode, c.mode);
        WaveFormatExtensible out;
        ASSERT_TRUE(player->GetWaveFormat(out));
        // The unary plus passes a copy of the field. EXPECT_EQ takes its arguments by reference,
        // which cannot bind to a packed member.
        EXPECT_EQ(+out.format.formatTag, kWaveFormatExtensible);
        EXPECT_EQ(+out.format.channels, c.outChannels);
        EXPECT_EQ(+out.channelMask, c.mask);
        EXPECT_EQ(+out.format.bitsPerSample, 24);
        // 24 bits are 3 bytes a channel: six channels give 18 bytes a frame and 864000 bytes a
        // second.
        EXPECT_EQ(+out.format.blockAlign, 3 * c.outChannels);
        EXPECT_EQ(+out.format.avgBytesPerSec, 3u * c.outChannels * 48000);
        EXPECT_EQ(+out.format.extraSize, 22);
        // 30720 samples of 24 bits a half.
        EXPECT_EQ(player->GetBlockSize(), 30720u * 3 * c.channels);
    }
}

TEST(MovieAudio, InvalidHalfIsRefused)
{
    MovieSound sound;
    const WaveFormat format = PcmFormat(48000, 1, 16);
    const Bytes pcm = MarkerPcm(48000, 0.5, 0.1, 0.2);
    PCMPlayer player(&format);
    ASSERT_TRUE(player.Start(pcm.data(), static_cast<std::uint32_t>(pcm.size())));
    LogCapture log;
    // The halves are numbered 0 and 1, so 2 is the first invalid index.
    EXPECT_FALSE(player.FillHalf(2));
    EXPECT_TRUE(log.Has("Invalid block index; index=2")) << log.All();
}

TEST(MovieAudio, ShortPcmIsFollowedBySilenceAndKeepsPlaying)
{
    MovieSound sound;
    const WaveFormat format = PcmFormat(48000, 1, 16);
    const Bytes pcm = MarkerPcm(48000, 0.3, 0.0, 0.3);  // far shorter than two halves
    PCMPlayer player(&format);
    ASSERT_TRUE(player.Start(pcm.data(), static_cast<std::uint32_t>(pcm.size())));
    // Start has already consumed all 28800 bytes (0.3 s of 16-bit mono), so whatever follows in
    // the halves has to be silence.
    EXPECT_EQ(player.DataPosition(), pcm.size());
    player.Rewind();
    const std::vector<float> out = sound.Render(0.6, &player);
    EXPECT_LE(Onset(out), 5);
    // The sound stops at frame 14400; starting at 15000 leaves 600 frames of margin.
    for (std::size_t i = 2 * 15000; i < out.size(); ++i)  // from 0.31 s on: silence
        ASSERT_EQ(out[i], 0.0f) << i;
    // PCM that runs out does not end the player: the voice keeps playing silence, unlike AC-3,
    // which finishes with Done.
    EXPECT_EQ(sound.device->VoiceGetStatus(MovieSound::kVoice), VoiceStatus::Playing);
    EXPECT_FALSE(player.HasEnded());
}

TEST(MovieAudio, HalvesAreRefilledAsTheyFinish)
{
    // Mono 8-bit: a half is one second. Five seconds of a steady tone play through without a gap.
    MovieSound sound;
    const WaveFormat format = PcmFormat(48000, 1, 8);
    Bytes pcm(5 * 48000);
    // 8-bit PCM is unsigned with silence at 128, so the tone swings between 68 and 188.
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<unsigned char>(128 + 60 * std::sin(2 * 3.141592653589793 * 500 * i / 48000.0));
    PCMPlayer player(&format);
    ASSERT_TRUE(player.Start(pcm.data(), static_cast<std::uint32_t>(pcm.size())));
    player.Rewind();
    const std::vector<float> out = sound.Render(4.5, &player);
    // No stretch of 10 ms without sound anywhere in the 4.5 s.
    int quiet = 0, longestQuiet = 0;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        // The tone crosses zero twice per 96-frame period, so single quiet samples are normal.
        // Only an unbroken run counts, and 480 frames are 10 ms.
        quiet = std::fabs(out[i]) < 0.01f ? quiet + 1 : 0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    EXPECT_LT(longestQuiet, 480);
    // Start alone covers two seconds of data, so a position of four seconds or more proves that
    // halves were refilled during playback.
    EXPECT_GE(player.DataPosition(), 4u * 48000);
}

TEST(MovieAudio, Ac3SoundEndsAfterItsLastPartialHalf)
{
    MovieSound sound;
    // An AC-3 half holds 30720 samples, 0.64 s, which leaves about 0.36 s for the second one.
    const Bytes ac3 = ReadFixture("tone51.ac3");  // 1 s: one full half and a part of the next
    const WaveFormat format = Ac3Format(48000, 2);
    std::unique_ptr<AudioPlayer> player(CreateAudioPlayer(&format));
    ASSERT_TRUE(player->Start(ac3.data(), static_cast<std::uint32_t>(ac3.size())));
    player->Rewind();
    const std::vector<float> out = sound.Render(2.0, player.get());
    EXPECT_TRUE(player->HasEnded());
    // The sound of the part half still plays (about 1 s of tone in all), then the voice stops.
    double lastLoud = 0;
    for (std::size_t i = 0; i < out.size(); i += 2)
        if (std::fabs(out[i]) > 0.01f)
            lastLoud = static_cast<double>(i / 2) / 48000.0;
    // Losing the part half would end the tone near 0.64 s, and repeating old data after it would
    // carry the tone past 1.3 s.
    EXPECT_GT(lastLoud, 0.9);
    EXPECT_LT(lastLoud, 1.3);
    EXPECT_EQ(sound.device->VoiceGetStatus(MovieSound::kVoice), VoiceStatus::Done);
}

TEST(MovieAudio, StopWithoutThreadOrStartDoesNothing)
{
    const WaveFormat format = PcmFormat(48000, 2, 16);
    PCMPlayer player(&format);
    player.Stop();
    EXPECT_FALSE(player.IsRunning());
}

TEST(MovieAudio, StopRightAfterStartingTheThreadEndsIt)
{
    MovieSound sound;
    const WaveFormat format = PcmFormat(48000, 1, 16);
    const Bytes pcm = MarkerPcm(48000, 0.5, 0.1, 0.2);
    // Repeated because the outcome depends on thread timing: Stop may arrive before the new thread
    // has run at all, and must still have ended it by the time it returns.
    for (int i = 0; i < 50; ++i) {
        PCMPlayer player(&format);
        ASSERT_TRUE(player.Start(pcm.data(), static_cast<std::uint32_t>(pcm.size())));
        ASSERT_TRUE(player.StartThread());
        player.Stop();
        EXPECT_FALSE(player.IsRunning());
    }
}

// A movie's sound that has ended leaves no blocks on its voice (after a scene's last movie they
// would stay all run); the next movie's sound makes its own and plays.
TEST(MovieAudio, AStoppedPlayerLeavesNoBlocksOnItsVoice)
{
    MovieSound sound;
    // Mono 8-bit: a steady tone, one second a half.
    const WaveFormat format = PcmFormat(48000, 1, 8);
    Bytes pcm(2 * 48000);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<unsigned char>(128 + 60 * std::sin(2 * 3.141592653589793 * 500 * i / 48000.0));
    {
        PCMPlayer player(&format);
        ASSERT_TRUE(player.Start(pcm.data(), static_cast<std::uint32_t>(pcm.size())));
        // Both halves are queued by Start, before any rendering.
        EXPECT_EQ(sound.device->VoiceQueueBlocks(MovieSound::kVoice), 2);
        sound.Render(0.2, &player);
        player.Stop();
        EXPECT_EQ(sound.device->VoiceQueueBlocks(MovieSound::kVoice), 0);
    }
    // Uses the same voice as the stopped player, so blocks left behind would get in the way of
    // this one.
    PCMPlayer next(&format);
    ASSERT_TRUE(next.Start(pcm.data(), static_cast<std::uint32_t>(pcm.size())));
    next.Rewind();
    const std::vector<float> out = sound.Render(0.3, &next);
    float loudest = 0.0f;
    for (const float sample : out)
        loudest = std::max(loudest, std::fabs(sample));
    // The tone peaks near 60 / 128, about 0.47, so 0.05 tells it clearly from silence.
    EXPECT_GT(loudest, 0.05f);
}

TEST(MovieAudio, WithoutDeviceStartFails)
{
    // Clears the output explicitly, whatever an earlier test set. Start fails here, while
    // QvmPlayer::Open carries on without sound in the same situation.
    SetMovieAudioOutput(nullptr, 0);
    const WaveFormat format = PcmFormat(48000, 1, 16);
    const Bytes pcm = MarkerPcm(48000, 0.5, 0.1, 0.2);
    PCMPlayer player(&format);
    EXPECT_FALSE(player.Start(pcm.data(), static_cast<std::uint32_t>(pcm.size())));
}

TEST(MovieAudio, UnplayablePcmIsRefused)
{
    MovieSound sound;
    LogCapture log;
    WaveFormat format = PcmFormat(48000, 2, 16);
    format.avgBytesPerSec = 0xFFFFFFFF;  // a half of gigabytes
    const Bytes pcm(1000);
    PCMPlayer huge(&format);
    EXPECT_FALSE(huge.Start(pcm.data(), 1000));
    // Constructing a player from an unusable format is allowed; the refusal comes from Start,
    // which logs it.
    WaveFormat odd = PcmFormat(48000, 3, 16);
    PCMPlayer three(&odd);
    EXPECT_FALSE(three.Start(pcm.data(), 1000));
    EXPECT_TRUE(log.HasPrefix("AudioPlayer: ")) << log.All();
}

}  // namespace
