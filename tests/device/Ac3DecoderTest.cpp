/*
 * Checks AC-3 decoding from single steps up to whole playback. The mixer tests build a downmix
 * matrix for a pair of speaker modes and read its entries, or push one block through it. The frame
 * tests feed bytes from memory through a PullDecoder subclass and compare header parsing with
 * liba52. The sound tests decode a fixture through an AudioPlayer without a device and measure
 * which tones reach which channel. The remaining tests cover speaker delays, restarting a stream
 * and damaged input.
 */
#include "device/Ac3Decoder.h"
#include "device/AudioPlayer.h"

#include "MovieTestSupport.h"

#include <cmath>
#include <inttypes.h>

extern "C" {
#include <a52dec/a52.h>
}

using namespace movie_test;

namespace {

// One over the square root of two: 20 * log10(0.7071) is about -3.01 dB.
constexpr double kMinus3dB = 0.7071067811865476;
// Indices into the mixer matrix, read as Entry(from, to): Entry(C, L) is the share of the centre
// input in the left output. The player's output order differs: there index 1 is front right and
// index 2 the centre.
constexpr int L = 0, C = 1, R = 2, SL = 3, SR = 4, LFE = 5;

// The caller must still call BuildMatrix, since this only fills in modes and levels. The modes
// used here are 1 for mono, 2 for stereo and 15 for three front, two rear and LFE.
Mixer MixerFor(int inputMode, int outputMode, double clev, double slev, double lfelev)
{
    Mixer mixer;
    mixer.input.Set(inputMode, 0);
    mixer.output.Set(outputMode, 0);
    mixer.clev = clev;
    mixer.slev = slev;
    mixer.lfelev = lfelev;
    return mixer;
}

TEST(Ac3Mixer, ThreeFrontTwoRearWithLfeIntoStereo)
{
    const double clev = 0.5946035575013605, slev = 0.5, lfelev = 1.0;
    Mixer mixer = MixerFor(15, 2, clev, slev, lfelev);
    mixer.BuildMatrix(false);
    EXPECT_DOUBLE_EQ(mixer.Entry(L, L), 1.0);
    EXPECT_DOUBLE_EQ(mixer.Entry(C, L), clev);
    EXPECT_DOUBLE_EQ(mixer.Entry(SL, L), slev);
    EXPECT_DOUBLE_EQ(mixer.Entry(LFE, L), lfelev);
    EXPECT_DOUBLE_EQ(mixer.Entry(R, R), 1.0);
    EXPECT_DOUBLE_EQ(mixer.Entry(C, R), clev);
    EXPECT_DOUBLE_EQ(mixer.Entry(SR, R), slev);
    EXPECT_DOUBLE_EQ(mixer.Entry(LFE, R), lfelev);
    EXPECT_DOUBLE_EQ(mixer.Entry(R, L), 0.0);
    EXPECT_DOUBLE_EQ(mixer.Entry(SR, L), 0.0);

    // With true, each output is divided by the sum of its shares, so full-scale inputs on every
    // speaker add up to at most 1. Here the sum is 1 + 0.5946 + 0.5 + 1 = 3.0946, which leaves the
    // left input about 0.323.
    mixer.BuildMatrix(true);
    const double sum = 1 + clev + slev + lfelev;
    EXPECT_DOUBLE_EQ(mixer.Entry(L, L), 1.0 / sum);
    EXPECT_DOUBLE_EQ(mixer.Entry(C, L), clev / sum);
    EXPECT_DOUBLE_EQ(mixer.Entry(SL, L), slev / sum);
    EXPECT_DOUBLE_EQ(mixer.Entry(LFE, R), lfelev / sum);
}

TEST(Ac3Mixer, StereoIntoStereoIsTheIdentity)
{
    Mixer mixer = MixerFor(2, 2, 1.0, 1.0, 1.0);
    mixer.BuildMatrix(true);
    // Only the two front entries may be 1. The levels of 1.0 passed in must not leak into the
    // centre, rear or LFE rows, which stereo input does not have.
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            EXPECT_DOUBLE_EQ(mixer.Entry(i, j), (i == j && (i == L || i == R)) ? 1.0 : 0.0) << i << "," << j;
}

TEST(Ac3Mixer, MonoIntoStereo)
{
    Mixer mixer = MixerFor(1, 2, 1.0, 1.0, 1.0);
    mixer.BuildMatrix(false);
    EXPECT_DOUBLE_EQ(mixer.Entry(C, L), kMinus3dB);
    EXPECT_DOUBLE_EQ(mixer.Entry(C, R), kMinus3dB);
    // Each side has a single share of 0.7071, and dividing it by itself gives 1, so normalizing
    // undoes the -3 dB split.
    mixer.BuildMatrix(true);
    EXPECT_DOUBLE_EQ(mixer.Entry(C, L), 1.0);
    EXPECT_DOUBLE_EQ(mixer.Entry(C, R), 1.0);
}

TEST(Ac3Mixer, SixChannelsIntoSixPassEachSpeakerThrough)
{
    Mixer mixer = MixerFor(15, 15, 1.0, 1.0, 1.0);
    mixer.BuildMatrix(true);
    for (int s : {L, C, R, SL, SR, LFE})
        EXPECT_DOUBLE_EQ(mixer.Entry(s, s), 1.0) << s;
}

TEST(Ac3Mixer, AutomaticGainHoldsThePeakBelowMinus3dB)
{
    Mixer mixer = MixerFor(2, 2, 1.0, 1.0, 1.0);
    mixer.BuildMatrix(true);
    double block[kAc3MaxChannels][kAc3BlockSamples] = {};
    // Full-scale samples of alternating sign give a peak of exactly 1. The matrix is the identity
    // here, so any drop in level comes from the automatic gain.
    for (int i = 0; i < kAc3BlockSamples; ++i)
        block[0][i] = block[1][i] = (i % 2 ? 1.0 : -1.0);
    mixer.Process(block);
    double peak = 0;
    for (int i = 0; i < kAc3BlockSamples; ++i)
        peak = std::max(peak, std::fabs(block[0][i]));
    EXPECT_NEAR(peak, kMinus3dB, 1e-9);
    EXPECT_LT(mixer.gain, 1.0);
}

// Serves a byte vector as decoder input. Both members are open so that a test can rewind the
// position or see when the data has run out.
struct BytesSource : PullDecoder {
    BytesSource(const ChannelLayout& layout, Bytes data) : PullDecoder(layout), data(std::move(data)) {}
    int PullInput(unsigned char* buffer, int bytes) override
    {
        // The last request is cut to what is left, and once everything is read the result is 0,
        // which stands for the end of input.
        const int n = std::min<int>(bytes, static_cast<int>(data.size() - position));
        std::memcpy(buffer, data.data() + position, static_cast<std::size_t>(n));
        position += static_cast<std::size_t>(n);
        return n;
    }
    Bytes data;
    std::size_t position = 0;
};

ChannelLayout Layout(int mode)
{
    ChannelLayout layout;
    layout.Set(mode, 0);
    return layout;
}

TEST(Ac3Decoder, GarbageBeforeAFrameCostsShiftsNotFrameErrors)
{
    Bytes stream = ReadFixture("marker.ac3");
    ASSERT_FALSE(stream.empty());
    // Neither byte can start the sync word 0x0B 0x77, so the decoder has to move on one byte at a
    // time, twice, before it finds the frame.
    stream.insert(stream.begin(), {0x12, 0x34});
    BytesSource source(Layout(2), stream);
    ASSERT_TRUE(source.ParseFrame());
    EXPECT_EQ(source.SyncShifts(), 2u);
    EXPECT_EQ(source.FrameErrors(), 0u);
    EXPECT_EQ(source.FramesDecoded(), 1u);
    EXPECT_EQ(source.FrameInfo().sampleRate, 48000);
    EXPECT_EQ(source.FrameLayout().mode, 2);
}

TEST(Ac3Decoder, FrameLengthAgreesWithLiba52)
{
    const Bytes stream = ReadFixture("tone51.ac3");
    unsigned char header[8];
    std::memcpy(header, stream.data(), 8);
    int flags = 0, rate = 0, bitRate = 0;
    EXPECT_EQ(GetAc3FrameLength(header), a52_syncinfo(header, &flags, &rate, &bitRate));
    // A frame carries 1536 samples, 32 ms at 48 kHz; 192000 bit/s * 0.032 s = 6144 bits = 768
    // bytes.
    EXPECT_EQ(GetAc3FrameLength(header), 768);  // 192 kbit/s at 48 kHz
    Ac3FrameInfo info;
    ASSERT_TRUE(GetA52FrameInfo(header, 8, info));
    EXPECT_EQ(info.layout.mode, 15);
    EXPECT_EQ(info.bitRate, 192000);

    // Every size code at every rate, and headers that are no frame start.
    for (int rateCode = 0; rateCode < 4; ++rateCode) {
        // Rate code 3 is reserved and size codes 38 and 39 lie past the last valid one, so the
        // loops also compare how both functions refuse a header.
        for (int sizeCode = 0; sizeCode < 40; ++sizeCode) {
            // Byte 4 packs the rate code into its top two bits and the size code into the low six:
            // rate 1 with size 20 gives 0x54.
            unsigned char h[7] = {0x0B, 0x77, 0, 0, static_cast<unsigned char>(rateCode << 6 | sizeCode), 0x40, 0x40};
            EXPECT_EQ(GetAc3FrameLength(h), a52_syncinfo(h, &flags, &rate, &bitRate)) << rateCode << "/" << sizeCode;
        }
    }
    const unsigned char noSync[7] = {0x0B, 0x78, 0, 0, 0x10, 0x40, 0x40};
    // The stream version sits in the top five bits of byte 5: 0x80 gives 16, where the accepted
    // headers above have 0x40, which is 8.
    const unsigned char laterFormat[7] = {0x0B, 0x77, 0, 0, 0x10, 0x80, 0x40};
    EXPECT_EQ(GetAc3FrameLength(noSync), 0);
    EXPECT_EQ(GetAc3FrameLength(laterFormat), 0);
}

// Amplitude of one frequency in a channel of interleaved samples (Goertzel).
double Tone(const std::vector<double>& samples, int channels, int channel, double hertz, int rate)
{
    const std::size_t n = samples.size() / static_cast<std::size_t>(channels);
    const double w = 2 * 3.141592653589793 * hertz / rate;
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double s0 = samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)] +
                          2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // A sine of amplitude A leaves a magnitude of about A * n / 2, so dividing by n and doubling
    // gives A back. The match is close rather than exact when the samples do not hold whole
    // cycles.
    return std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / static_cast<double>(n) * 2;
}

// Decodes through an AC3 player (without a device) into interleaved doubles, output order.
std::vector<double> PlayerSamples(int channels, const Bytes& stream)
{
    SetMovieAudioOutput(nullptr, 0);
    const WaveFormat format = Ac3Format(48000, channels);
    std::unique_ptr<AudioPlayer> player(CreateAudioPlayer(&format));
    EXPECT_NE(player, nullptr);
    // Start reports failure without a device, yet the player keeps the stream, and Read below can
    // still decode from it.
    EXPECT_FALSE(player->Start(stream.data(), static_cast<std::uint32_t>(stream.size())));  // no device
    Bytes pcm(player->GetBlockSize());
    // One Read of one block is all the callers get, so their size checks make sure that it holds
    // enough sound to measure.
    const int got = player->Read(pcm.data(), static_cast<int>(pcm.size()));
    std::vector<double> out(static_cast<std::size_t>(got) / 3);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Samples are 24-bit little-endian. Flipping the sign bit and subtracting it extends the
        // sign: 0xFFFFFF becomes 0x7FFFFF, then -1.
        std::int32_t v = pcm[3 * i] | pcm[3 * i + 1] << 8 | pcm[3 * i + 2] << 16;
        v = (v ^ 0x800000) - 0x800000;
        out[i] = v / 8388608.0;
    }
    return out;
}

TEST(Ac3Decoder, SixChannelsComeOutInTheOrderOfTheChannelMask)
{
    // The fixture has one tone per speaker: FL 300, FR 500, FC 700, LFE 60, BL 900, BR 1100 Hz.
    const std::vector<double> pcm = PlayerSamples(6, ReadFixture("tone51.ac3"));
    ASSERT_GT(pcm.size(), 6u * 20000);
    const double tones[6] = {300, 500, 700, 60, 900, 1100};
    for (int channel = 0; channel < 6; ++channel) {
        const double own = Tone(pcm, 6, channel, tones[channel], 48000);
        EXPECT_GT(own, 0.05) << channel;
        for (int other = 0; other < 6; ++other) {
            if (other == channel)
                continue;
            // The bound is relative to the channel's own tone, so a swapped or leaking channel
            // fails whatever the overall level is.
            EXPECT_LT(Tone(pcm, 6, channel, tones[other], 48000), own * 0.05) << channel << " has " << tones[other];
        }
    }
}

TEST(Ac3Decoder, FiveOneIntoStereoKeepsEachSideItsOwn)
{
    const std::vector<double> pcm = PlayerSamples(2, ReadFixture("tone51.ac3"));
    ASSERT_GT(pcm.size(), 2u * 20000);
    EXPECT_GT(Tone(pcm, 2, 0, 300, 48000), 0.02);   // front left
    EXPECT_GT(Tone(pcm, 2, 0, 700, 48000), 0.02);   // centre on both
    EXPECT_GT(Tone(pcm, 2, 1, 700, 48000), 0.02);
    EXPECT_GT(Tone(pcm, 2, 1, 1100, 48000), 0.01);  // back right
    EXPECT_LT(Tone(pcm, 2, 0, 500, 48000), 0.002);  // front right not on the left
    EXPECT_LT(Tone(pcm, 2, 1, 300, 48000), 0.002);
}

TEST(Ac3Decoder, SpeakerDelaysGiveLeadingSilence)
{
    // Left and right run 2000 samples behind the centre: a stereo output opens with 2000 zero
    // samples on both channels, then the sound.
    const std::vector<double> pcm = PlayerSamples(2, ReadFixture("tone51.ac3"));
    // Counts are of interleaved values: 2 * 4000 means 4000 samples per channel, enough for the
    // silence and the stretch after it.
    ASSERT_GT(pcm.size(), 2u * 4000);
    for (std::size_t i = 0; i < 2 * 2000; ++i)
        ASSERT_EQ(pcm[i], 0.0) << i;
    double after = 0;
    for (std::size_t i = 2 * 2000; i < 2 * 3000; ++i)
        after = std::max(after, std::fabs(pcm[i]));
    EXPECT_GT(after, 0.01);
}

TEST(Ac3Decoder, DelayBufferDelaysEachSlotByItsRelativeDelay)
{
    DelayBuffer delay;
    delay.SetEnabled(true);
    // Only differences count: the smallest delay, 100, is taken off all of them, leaving 200 for
    // the left and 0 for the others.
    const int delays[6] = {300, 100, 100, 100, 100, 100};  // left 200 behind the rest
    delay.SetDelays(delays);
    EXPECT_EQ(delay.Pending(L), 200);
    EXPECT_EQ(delay.Pending(C), 0);
    const ChannelLayout stereo = Layout(2);
    double block[kAc3MaxChannels][kAc3BlockSamples];
    std::vector<double> left, right;
    for (int b = 0; b < 3; ++b) {
        for (int i = 0; i < kAc3BlockSamples; ++i)
            block[0][i] = block[1][i] = b * kAc3BlockSamples + i + 1;
        delay.Process(block, stereo);
        left.insert(left.end(), block[0], block[0] + kAc3BlockSamples);
        right.insert(right.end(), block[1], block[1] + kAc3BlockSamples);
    }
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(left[static_cast<std::size_t>(i)], 0.0);
    // The delay must carry samples over block borders: left[200] is 1, and with 256 samples per
    // block left[256] is 57, still from the first block.
    for (std::size_t i = 200; i < left.size(); ++i)
        EXPECT_EQ(left[i], static_cast<double>(i - 200 + 1));
    for (std::size_t i = 0; i < right.size(); ++i)
        EXPECT_EQ(right[i], static_cast<double>(i + 1));
}

TEST(Ac3Decoder, ResetStartsTheStreamOver)
{
    const Bytes stream = ReadFixture("marker.ac3");
    BytesSource source(Layout(2), stream);
    std::vector<double> first, second;
    for (int b = 0; b < 24 && source.DecodeBlock(); ++b)
        first.insert(first.end(), source.Block()[0], source.Block()[0] + kAc3BlockSamples);
    source.Reset();
    // Reset restarts the decoder, but the read position belongs to this source and has to be
    // rewound separately.
    source.position = 0;
    for (int b = 0; b < 24 && source.DecodeBlock(); ++b)
        second.insert(second.end(), source.Block()[0], source.Block()[0] + kAc3BlockSamples);
    // The same sound again; only liba52's dither noise (far below one 24-bit step) may differ.
    ASSERT_EQ(first.size(), second.size());
    // Equal sizes would also hold for two empty runs, so the full 24 blocks, four frames of six,
    // are required.
    ASSERT_EQ(first.size(), 24u * kAc3BlockSamples);
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_NEAR(first[i], second[i], 1e-6) << i;
}

TEST(Ac3Decoder, EndOfInputAndDamagedFramesEndCleanly)
{
    Bytes stream = ReadFixture("marker.ac3");
    stream.resize(stream.size() / 2 + 100);  // the last frame cut short
    for (std::size_t i = 1000; i < 1300; ++i)
        stream[i] ^= 0x5A;  // a damaged second frame
    BytesSource source(Layout(2), stream);
    int blocks = 0;
    // A false result may mean a damaged frame rather than the end, so the loop stops only when the
    // input is used up as well. The guard keeps a decoder that makes no progress from hanging the
    // test.
    for (int guard = 0; guard < 10000; ++guard) {
        if (source.DecodeBlock())
            ++blocks;
        else if (source.position >= source.data.size())
            break;
    }
    // With six blocks to a frame, more than ten frames must survive the damage.
    EXPECT_GT(blocks, 6 * 10);
    EXPECT_FALSE(source.DecodeBlock());
}

}  // namespace
