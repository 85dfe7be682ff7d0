/*
 * Tests the audio device by ear, so to speak: it makes sine tones, gives them to voices as static
 * buffers, encoded streams or queued PCM blocks, renders the mix into memory and compares the mean
 * square of the left and right channels. On the loopback device, playback moves forward by the
 * frames rendered, so the tests read voice status after a Render without waiting in real time. The
 * usual order is to fill a voice, set its options, play it, render, then measure. The last tests
 * open devices of their own to check the real output, the number of voices and opening ahead.
 */
#include "platform/AudioDevice.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 22050;

// Mono 16-bit sine. Tone(1000, 0.5f) holds 0.5 * 22050 = 11025 samples with a peak near 16383,
// half of full scale.
std::vector<short> Tone(float hertz, float seconds, int rate = kRate, float amplitude = 0.5f)
{
    std::vector<short> samples(static_cast<size_t>(seconds * static_cast<float>(rate)));
    for (size_t i = 0; i < samples.size(); ++i) {
        // The phase is worked out afresh from the index, so rounding errors do not pile up over a
        // long tone.
        double phase = 2.0 * std::numbers::pi * hertz * static_cast<double>(i) / rate;
        samples[i] = static_cast<short>(amplitude * 32767.0 * std::sin(phase));
    }
    return samples;
}

struct Energy {
    double left = 0, right = 0;
};

// Mean square of each channel over frames [from, to) of an interleaved stereo render.
Energy Measure(const std::vector<float>& stereo, size_t from, size_t to)
{
    // The fields first gather the sums of squares and are then divided by the frame count. The
    // range must not be empty, or the division is 0 by 0; its ends are frames, not floats, so
    // callers pass out.size() / 2 for the end.
    Energy e;
    for (size_t i = from; i < to; ++i) {
        e.left += stereo[2 * i] * stereo[2 * i];
        e.right += stereo[2 * i + 1] * stereo[2 * i + 1];
    }
    e.left /= static_cast<double>(to - from);
    e.right /= static_cast<double>(to - from);
    return e;
}

// Gives each test a new loopback device, so the tests can reuse the same voice numbers without
// inheriting state.
class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = AudioDevice::OpenLoopback(kRate);
        ASSERT_NE(device, nullptr);
        device->SetListener({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    }

    std::vector<float> Render(float seconds)
    {
        // Two floats per frame: 0.25 s is 5512 whole frames and 11024 floats. A further call
        // carries on where the last one stopped.
        std::vector<float> out(static_cast<size_t>(seconds * kRate) * 2);
        // An ASSERT cannot be used in a function that returns a value, so a failure is recorded
        // and the buffer is still returned.
        EXPECT_TRUE(device->Render(out.data(), static_cast<int>(out.size() / 2)));
        return out;
    }

    AudioBufferId Upload(const std::vector<short>& samples)
    {
        // The size is in bytes. An id of 0 means the device refused the data.
        return device->CreateBuffer(samples.data(), samples.size() * sizeof(short), kRate, 16, 1);
    }

    std::unique_ptr<AudioDevice> device;
};

TEST_F(AudioDeviceTest, SoundToTheRightIsLouderInTheRightChannel)
{
    // Listener faces +y with +z up, so +x is to its right.
    AudioBufferId tone = Upload(Tone(1000, 0.5f));
    ASSERT_NE(tone, 0u);
    device->VoiceSetBuffer(0, tone);
    device->VoiceSetSpatial(0, true);
    device->VoiceSetDistances(0, 10, 100);
    device->VoiceSetPosition(0, {10, 0, 0});
    device->VoicePlay(0);
    // Half the length of the tone, so the whole measured range holds sound.
    std::vector<float> out = Render(0.25f);
    Energy e = Measure(out, 0, out.size() / 2);
    // Four times the energy is twice the amplitude. The floor below keeps two nearly silent
    // channels from passing on their ratio alone.
    EXPECT_GT(e.right, 4 * e.left);
    EXPECT_GT(e.right, 1e-3);
}

TEST_F(AudioDeviceTest, TwoDimensionalVoiceIsCentred)
{
    device->VoiceSetBuffer(3, Upload(Tone(440, 0.5f)));
    device->VoiceSetSpatial(3, false);
    device->VoicePlay(3);
    std::vector<float> out = Render(0.25f);
    Energy e = Measure(out, 0, out.size() / 2);
    EXPECT_GT(e.left, 1e-3);
    EXPECT_NEAR(e.left / e.right, 1.0, 0.05);
}

TEST_F(AudioDeviceTest, DistanceAttenuatesBeyondTheMinimumOnly)
{
    // Plays the same tone at distance x on voice 0 and returns the energy of both channels
    // together, so the side it comes from matters less.
    auto level = [&](float x) {
        device->VoiceSetBuffer(0, Upload(Tone(440, 0.5f)));
        device->VoiceSetSpatial(0, true);
        device->VoiceSetDistances(0, 10, 100);
        // The small y offset hardly changes the distance: at x = 2 it is about 2.000025.
        device->VoiceSetPosition(0, {x, 0.01f, 0});
        device->VoicePlay(0);
        std::vector<float> out = Render(0.1f);
        // Stopped so that the next call starts its tone from the beginning on an idle voice.
        device->VoiceStop(0);
        Energy e = Measure(out, 0, out.size() / 2);
        return e.left + e.right;
    };
    double near = level(2), atMinimum = level(10), far = level(40), beyondMaximum = level(400);
    EXPECT_NEAR(near / atMinimum, 1.0, 0.1);
    // Energy goes with the square of the gain, so this bound asks for less than half the gain at
    // 40 that there is at 10. Past the maximum of 100 the sound must still be audible.
    EXPECT_LT(far, atMinimum * 0.25);
    EXPECT_GT(beyondMaximum, 0.0);
}

TEST_F(AudioDeviceTest, OneShotEndsAndLoopKeepsPlaying)
{
    AudioBufferId tone = Upload(Tone(440, 0.1f));
    device->VoiceSetBuffer(0, tone);
    // Both voices share one buffer; looping belongs to the voice, so voice 0 still ends.
    device->VoiceSetBuffer(1, tone);
    device->VoiceSetLooping(1, true);
    device->VoicePlay(0);
    device->VoicePlay(1);
    EXPECT_EQ(device->VoiceGetStatus(0), VoiceStatus::Playing);
    // Three times the length of the 0.1 s tone: the one-shot has run out and the loop has begun
    // again.
    Render(0.3f);
    EXPECT_EQ(device->VoiceGetStatus(0), VoiceStatus::Done);
    EXPECT_EQ(device->VoiceGetStatus(1), VoiceStatus::Playing);
    device->VoicePause(1);
    EXPECT_EQ(device->VoiceGetStatus(1), VoiceStatus::Paused);
    // Stopping a paused voice gives the same status as reaching the end.
    device->VoiceStop(1);
    EXPECT_EQ(device->VoiceGetStatus(1), VoiceStatus::Done);
}

TEST_F(AudioDeviceTest, MasterGainZeroSilences)
{
    device->VoiceSetBuffer(0, Upload(Tone(440, 0.5f)));
    device->VoicePlay(0);
    device->SetMasterGain(0.0f);
    std::vector<float> out = Render(0.2f);
    // out.size() / 4 is half of the frames, so of 0.2 s the second 0.1 s is measured.
    Energy e = Measure(out, out.size() / 4, out.size() / 2);  // past the gain ramp
    EXPECT_LT(e.left + e.right, 1e-8);
}

TEST_F(AudioDeviceTest, EchoLeavesEnergyAfterTheSourceEnds)
{
    ASSERT_TRUE(device->HasEffect(AudioEffect::Echo));
    EXPECT_TRUE(device->HasEffect(AudioEffect::Chorus));
    EXPECT_TRUE(device->HasEffect(AudioEffect::Flanger));
    EXPECT_TRUE(device->HasEffect(AudioEffect::Phaser));
    EXPECT_FALSE(device->HasEffect(AudioEffect::None));

    // Plays a 0.05 s tone with the effect and measures from 0.1 s to 0.5 s. The source is over by
    // then, so what is left comes from the effect.
    auto tail = [&](AudioEffect effect) {
        device->VoiceSetBuffer(0, Upload(Tone(440, 0.05f)));
        device->VoiceSetEffect(0, effect);
        device->VoicePlay(0);
        std::vector<float> out = Render(0.5f);
        Energy e = Measure(out, static_cast<size_t>(0.1 * kRate), out.size() / 2);
        return e.left + e.right;
    };
    // The run without an effect comes first, so no echo can still be ringing in it.
    EXPECT_LT(tail(AudioEffect::None), 1e-7);
    EXPECT_GT(tail(AudioEffect::Echo), 1e-6);
}

TEST_F(AudioDeviceTest, BadSampleDataIsRefused)
{
    short data[4] = {};
    // Each call spoils one argument and keeps the others usable: 12 bits, three channels, a rate
    // of 0, then no data.
    EXPECT_EQ(device->CreateBuffer(data, sizeof data, kRate, 12, 1), 0u);
    EXPECT_EQ(device->CreateBuffer(data, sizeof data, kRate, 16, 3), 0u);
    EXPECT_EQ(device->CreateBuffer(data, sizeof data, 0, 16, 1), 0u);
    EXPECT_EQ(device->CreateBuffer(nullptr, 8, kRate, 16, 1), 0u);
    // Voices outside the pool are ignored.
    device->VoicePlay(-1);
    // VoiceCount() is one past the last valid index.
    device->VoicePlay(device->VoiceCount());
    EXPECT_EQ(device->VoiceGetStatus(99), VoiceStatus::Done);
}

// Encodes samples into an in-memory file of the given libsndfile format.
std::vector<unsigned char> Encode(const std::vector<short>& samples, int rate, int format)
{
    // Stands in for a file on disk. libsndfile passes it back to the callbacks as the user
    // pointer, and position is the file cursor they share.
    struct Sink {
        std::vector<unsigned char> bytes;
        sf_count_t position = 0;
    } sink;
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) -> sf_count_t { return static_cast<sf_count_t>(static_cast<Sink*>(user)->bytes.size()); };
    // The cursor must really move, because the library may go back to rewrite a header once it
    // knows the final length.
    io.seek = [](sf_count_t offset, int whence, void* user) -> sf_count_t {
        auto* s = static_cast<Sink*>(user);
        sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->position : static_cast<sf_count_t>(s->bytes.size());
        s->position = base + offset;
        return s->position;
    };
    io.read = [](void* out, sf_count_t count, void* user) -> sf_count_t {
        auto* s = static_cast<Sink*>(user);
        // At or past the end, n is zero or negative and the callback reports 0 bytes read.
        sf_count_t n = std::min<sf_count_t>(count, static_cast<sf_count_t>(s->bytes.size()) - s->position);
        if (n <= 0)
            return 0;
        std::memcpy(out, s->bytes.data() + s->position, static_cast<size_t>(n));
        s->position += n;
        return n;
    };
    io.write = [](const void* in, sf_count_t count, void* user) -> sf_count_t {
        auto* s = static_cast<Sink*>(user);
        // Grows only when the write passes the end. Rewriting 44 bytes at position 0 of a
        // 1000-byte file keeps its size at 1000.
        if (s->bytes.size() < static_cast<size_t>(s->position + count))
            s->bytes.resize(static_cast<size_t>(s->position + count));
        std::memcpy(s->bytes.data() + s->position, in, static_cast<size_t>(count));
        s->position += count;
        return count;
    };
    io.tell = [](void* user) -> sf_count_t { return static_cast<Sink*>(user)->position; };
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
    // With a null handle, sf_strerror tells why the last open failed.
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (!file)
        return {};
    // Counted in frames, which equal samples here because the file is mono.
    sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    // Closing flushes the encoder and completes the headers, so the bytes must not be taken before
    // it.
    sf_close(file);
    return sink.bytes;
}

TEST_F(AudioDeviceTest, TenSecondOggStreamPlaysWithoutGaps)
{
    // Encoded at 44100 while the device mixes at 22050, so the stream also has to be resampled to
    // keep its length and pitch.
    std::vector<unsigned char> ogg = Encode(Tone(440, 10.0f, 44100), 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    ASSERT_FALSE(ogg.empty());
    ASSERT_TRUE(device->VoicePlayStream(5, ogg.data(), ogg.size(), false));
    std::vector<float> out = Render(10.5f);
    // Every 20 ms window within the ten seconds holds sound: no underrun.
    const size_t window = kRate / 50;
    // Starts one window in and stops short of 9.9 s, which keeps the edges of the stream out of
    // the check.
    for (size_t start = window; start + window < static_cast<size_t>(9.9 * kRate); start += window) {
        Energy e = Measure(out, start, start + window);
        ASSERT_GT(e.left, 1e-3) << "gap at " << static_cast<double>(start) / kRate << " s";
    }
    // Half a second more than the stream was rendered; from 10.2 s on there must be silence.
    EXPECT_LT(Measure(out, static_cast<size_t>(10.2 * kRate), out.size() / 2).left, 1e-6);
    EXPECT_EQ(device->VoiceGetStatus(5), VoiceStatus::Done);
}

TEST_F(AudioDeviceTest, LoopingStreamWrapsAround)
{
    std::vector<unsigned char> wav = Encode(Tone(440, 0.3f), kRate, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_TRUE(device->VoicePlayStream(0, wav.data(), wav.size(), true));
    std::vector<float> out = Render(1.0f);
    // At 0.8 s a 0.3 s stream is in its third pass, which runs from 0.6 s to 0.9 s. Without the
    // loop there would be silence from 0.3 s.
    EXPECT_GT(Measure(out, static_cast<size_t>(0.8 * kRate), kRate).left, 1e-3);
    EXPECT_EQ(device->VoiceGetStatus(0), VoiceStatus::Playing);
}

TEST_F(AudioDeviceTest, UndecodableStreamIsRefused)
{
    const char garbage[] = "this is not a music file at all";
    // A refused stream must not leave the voice looking as if it played.
    EXPECT_FALSE(device->VoicePlayStream(0, garbage, sizeof garbage, false));
    EXPECT_EQ(device->VoiceGetStatus(0), VoiceStatus::Done);
}

// Queued PCM: blocks of interleaved samples, refilled by the caller.

std::vector<float> FloatTone(float hertz, int frames, int channels, int loudChannel)
{
    // Starts all silent, and the loop fills one channel of each frame: with 6 channels and
    // loudChannel 1, frame 2 is written at index 13. loudChannel must be below channels.
    std::vector<float> out(static_cast<size_t>(frames * channels), 0.0f);
    for (int i = 0; i < frames; ++i)
        out[static_cast<size_t>(i * channels + loudChannel)] =
            0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz * i / kRate));
    return out;
}

TEST_F(AudioDeviceTest, QueuedShapes)
{
    EXPECT_TRUE(device->SupportsPcm(1, PcmSampleType::Int16));
    EXPECT_TRUE(device->SupportsPcm(2, PcmSampleType::UInt8));
    EXPECT_TRUE(device->SupportsPcm(2, PcmSampleType::Float32));
    EXPECT_TRUE(device->SupportsPcm(4, PcmSampleType::Float32));
    EXPECT_TRUE(device->SupportsPcm(6, PcmSampleType::Float32));
    EXPECT_FALSE(device->SupportsPcm(5, PcmSampleType::Float32));  // no five-channel format
    EXPECT_FALSE(device->SupportsPcm(3, PcmSampleType::Int16));
    const float block[4] = {};
    // Five channels, a rate of 0 and a voice of -1 are refused in turn, and none of the refused
    // blocks may show up in the queue of voice 0.
    EXPECT_FALSE(device->VoiceQueuePcm(0, block, sizeof block, kRate, 5, PcmSampleType::Float32));
    EXPECT_FALSE(device->VoiceQueuePcm(0, block, sizeof block, 0, 1, PcmSampleType::Float32));
    EXPECT_FALSE(device->VoiceQueuePcm(-1, block, sizeof block, kRate, 1, PcmSampleType::Float32));
    EXPECT_EQ(device->VoiceQueuedBuffers(0), 0);
}

TEST_F(AudioDeviceTest, QueuedBlocksPlayInOrderAndReportWhenDone)
{
    // A tone block, then a silent block: the tone comes first, then silence, then the voice stops.
    const int frames = kRate / 5;
    // Each block lasts 0.2 s, or 4410 frames. The tone is in the left channel alone, so swapped or
    // mixed channels would show.
    const std::vector<float> tone = FloatTone(440, frames, 2, 0);
    const std::vector<float> silence(static_cast<size_t>(frames * 2), 0.0f);
    // The size is in bytes, at 4 per float sample.
    ASSERT_TRUE(device->VoiceQueuePcm(2, tone.data(), tone.size() * 4, kRate, 2, PcmSampleType::Float32));
    ASSERT_TRUE(device->VoiceQueuePcm(2, silence.data(), silence.size() * 4, kRate, 2, PcmSampleType::Float32));
    EXPECT_EQ(device->VoiceQueuedBuffers(2), 2);
    EXPECT_EQ(device->VoiceProcessedBuffers(2), 0);
    device->VoicePlay(2);
    std::vector<float> out = Render(0.3f);
    // 0.3 s is 6615 frames: the first block of 4410 is finished and the second is half played.
    EXPECT_EQ(device->VoiceProcessedBuffers(2), 1);
    // Leaves 100 frames on each side of the join between the blocks, so the changeover itself is
    // not measured.
    Energy first = Measure(out, 0, static_cast<size_t>(frames) - 100);
    Energy second = Measure(out, static_cast<size_t>(frames) + 100, out.size() / 2);
    EXPECT_GT(first.left, 1e-3);
    EXPECT_GT(first.left, 10 * first.right);  // the left channel only
    EXPECT_LT(second.left, 1e-6);

    // The finished block is reused for the next one.
    ASSERT_TRUE(device->VoiceQueuePcm(2, tone.data(), tone.size() * 4, kRate, 2, PcmSampleType::Float32));
    // Two and not three: the finished block left the queue when it was filled again, which also
    // brings the processed count back to 0.
    EXPECT_EQ(device->VoiceQueuedBuffers(2), 2);
    EXPECT_EQ(device->VoiceProcessedBuffers(2), 0);
    // What remains is 0.1 s of silence and 0.2 s of tone, so 0.5 s drains the queue. Finished
    // blocks still count as processed until they are reused.
    Render(0.5f);
    EXPECT_EQ(device->VoiceGetStatus(2), VoiceStatus::Done);
    EXPECT_EQ(device->VoiceProcessedBuffers(2), 2);
}

TEST_F(AudioDeviceTest, StopEmptiesTheQueue)
{
    const std::vector<float> tone = FloatTone(440, kRate, 1, 0);
    ASSERT_TRUE(device->VoiceQueuePcm(1, tone.data(), tone.size() * 4, kRate, 1, PcmSampleType::Float32));
    ASSERT_TRUE(device->VoiceQueuePcm(1, tone.data(), tone.size() * 4, kRate, 1, PcmSampleType::Float32));
    device->VoicePlay(1);
    // Only 0.1 s of the 2 s queued has played, so the stop has to drop both blocks.
    Render(0.1f);
    device->VoiceStop(1);
    EXPECT_EQ(device->VoiceQueuedBuffers(1), 0);
    // A new queue plays only what is queued after the stop.
    const std::vector<float> silence(static_cast<size_t>(kRate), 0.0f);
    ASSERT_TRUE(device->VoiceQueuePcm(1, silence.data(), silence.size() * 4, kRate, 1, PcmSampleType::Float32));
    EXPECT_EQ(device->VoiceQueuedBuffers(1), 1);
    device->VoicePlay(1);
    // Silence is queued on purpose: any sound here would be left over from the tone blocks.
    std::vector<float> out = Render(0.5f);
    EXPECT_LT(Measure(out, 0, out.size() / 2).left, 1e-8);
}

// Giving a voice something else keeps its blocks for its next queue; releasing the queue deletes
// them, and the voice plays a queue or a buffer again afterwards.
TEST_F(AudioDeviceTest, ReleasingTheQueueDeletesItsBlocksAndTheVoicePlaysOn)
{
    const std::vector<float> tone = FloatTone(440, kRate / 4, 1, 0);
    ASSERT_TRUE(device->VoiceQueuePcm(2, tone.data(), tone.size() * 4, kRate, 1, PcmSampleType::Float32));
    ASSERT_TRUE(device->VoiceQueuePcm(2, tone.data(), tone.size() * 4, kRate, 1, PcmSampleType::Float32));
    device->VoicePlay(2);
    Render(0.1f);
    // Buffer 0 takes the queue off the voice without deleting its blocks, so VoiceQueueBlocks
    // still counts 2.
    device->VoiceSetBuffer(2, 0);
    EXPECT_EQ(device->VoiceQueueBlocks(2), 2);
    device->VoiceReleaseQueue(2);
    EXPECT_EQ(device->VoiceQueueBlocks(2), 0);
    EXPECT_EQ(device->VoiceGetStatus(2), VoiceStatus::Done);
    device->VoiceReleaseQueue(2);   // twice, or on a voice that never queued: nothing
    device->VoiceReleaseQueue(5);
    device->VoiceReleaseQueue(device->VoiceCount());

    ASSERT_TRUE(device->VoiceQueuePcm(2, tone.data(), tone.size() * 4, kRate, 1, PcmSampleType::Float32));
    // The count starts again from nothing: one block queued, one block made.
    EXPECT_EQ(device->VoiceQueueBlocks(2), 1);
    device->VoicePlay(2);
    std::vector<float> out = Render(0.1f);
    EXPECT_GT(Measure(out, 0, out.size() / 2).left, 1e-3);
    device->VoiceReleaseQueue(2);
    device->VoiceSetBuffer(2, Upload(Tone(440, 0.2f)));
    device->VoicePlay(2);
    out = Render(0.1f);
    EXPECT_GT(Measure(out, 0, out.size() / 2).left, 1e-3);
}

TEST_F(AudioDeviceTest, FiveOneQueueReachesTheStereoMix)
{
    // Front left and front right of a 5.1 block come out on their own sides.
    const int frames = kRate / 4;
    std::vector<float> block = FloatTone(440, frames, 6, 0);
    const std::vector<float> right = FloatTone(660, frames, 6, 1);
    // Each tone is zero outside its own channel, so adding them interleaves the two and no sample
    // exceeds the 0.5 peak.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] += right[i];
    ASSERT_TRUE(device->VoiceQueuePcm(3, block.data(), block.size() * 4, kRate, 6, PcmSampleType::Float32));
    device->VoicePlay(3);
    std::vector<float> out = Render(0.2f);
    Energy e = Measure(out, 0, out.size() / 2);
    EXPECT_GT(e.left, 1e-3);
    EXPECT_GT(e.right, 1e-3);
    // Back to ordinary use: a static buffer plays on the voice again.
    device->VoiceSetBuffer(3, Upload(Tone(440, 0.2f)));
    // Setting a static buffer must take the 5.1 block off the voice first.
    EXPECT_EQ(device->VoiceQueuedBuffers(3), 0);
    device->VoicePlay(3);
    EXPECT_EQ(device->VoiceGetStatus(3), VoiceStatus::Playing);
}

TEST(AudioDeviceOpenTest, OutputDeviceOpensOrReportsNone)
{
    // With ALSOFT_DRIVERS=null the null back end opens; without any back end, Open returns null.
    std::unique_ptr<AudioDevice> device = AudioDevice::Open(22050);
    // Having no output is accepted, and the test then passes without checking more.
    if (device) {
        EXPECT_EQ(device->Rate(), 22050);
        float out[8];
        // Rendering into memory belongs to the loopback device; one opened on an output refuses
        // it.
        EXPECT_FALSE(device->Render(out, 4));
    }
}

// The output opened ahead on the second thread goes to exactly one Open: opened ahead and taken,
// opened ahead and thrown away, or asked for twice, every Open still gives a working device of
// its own when the machine has an output (the tests' null back end).
// The device has the voices it was asked for (within its bounds), and every one of them plays
// at the same time: the mixer granted them all. A voice past the last is ignored.
TEST(AudioDeviceOpenTest, EveryVoiceAskedForPlaysAtOnce)
{
    const std::vector<short> tone = Tone(440.0f, 0.05f);
    struct Case {
        int asked;
        int voices;
        bool output;  // the machine's output (the tests' null back end), else a loopback device
    };
    // A request for 1 is raised to the minimum and one for 1000 is cut to the maximum; the counts
    // between are granted as asked.
    for (const Case c : {Case{1, AudioDevice::kMinVoiceCount, false}, Case{16, 16, false}, Case{48, 48, false},
                         Case{200, 200, false}, Case{1000, AudioDevice::kMaxVoiceCount, false}, Case{40, 40, true}}) {
        SCOPED_TRACE(testing::Message() << "asked=" << c.asked << " output=" << c.output);
        std::unique_ptr<AudioDevice> device = c.output ? AudioDevice::Open(kRate, c.asked)
                                                       : AudioDevice::OpenLoopback(kRate, c.asked);
        if (!device && c.output)
            continue;  // no output on this machine: OutputDeviceOpensOrReportsNone covers it
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->VoiceCount(), c.voices);
        const AudioBufferId buffer = device->CreateBuffer(tone.data(), tone.size() * sizeof(short), kRate, 16, 1);
        ASSERT_NE(buffer, 0u);
        // Goes one index past the last voice on purpose; the check after the count expects that
        // voice to be Done.
        for (int i = 0; i <= c.voices; ++i) {
            device->VoiceSetBuffer(i, buffer);
            // Looping keeps the 0.05 s tone from running out on a real output before the statuses
            // are read.
            device->VoiceSetLooping(i, true);
            device->VoicePlay(i);
        }
        int playing = 0;
        for (int i = 0; i < c.voices; ++i)
            playing += device->VoiceGetStatus(i) == VoiceStatus::Playing ? 1 : 0;
        EXPECT_EQ(playing, c.voices);
        EXPECT_EQ(device->VoiceGetStatus(c.voices), VoiceStatus::Done);
        // Only the loopback device can be rendered, so the output case ends with the status
        // checks.
        if (!c.output) {
            std::vector<float> out(static_cast<std::size_t>(kRate / 20) * 2);
            ASSERT_TRUE(device->Render(out.data(), kRate / 20));
            const Energy e = Measure(out, 0, out.size() / 2);
            EXPECT_GT(e.left + e.right, 1e-3);
        }
    }
}

TEST(AudioDeviceOpenTest, OutputOpenedAheadGoesToOneOpen)
{
    // The probe is a temporary, closed at the end of this statement, so it does not hold the
    // output while the cases run.
    const bool hasOutput = AudioDevice::Open(22050) != nullptr;
    struct Way {
        int prepares;
        bool discard;
        int preparedRate;  // a mixer made ahead at another rate is not the one Open asks for
    };
    // In order: prepared and taken, prepared twice, prepared and discarded, not prepared at all,
    // and prepared at 44100 when 22050 is asked for.
    for (const Way way : {Way{1, false, 22050}, Way{2, false, 22050}, Way{1, true, 22050}, Way{0, false, 22050},
                          Way{1, false, 44100}}) {
        SCOPED_TRACE(testing::Message() << "prepares=" << way.prepares << " discard=" << way.discard
                                        << " preparedRate=" << way.preparedRate);
        for (int i = 0; i < way.prepares; ++i)
            AudioDevice::PrepareOpen(way.preparedRate);
        if (way.discard)
            AudioDevice::DiscardPreparedOpen();
        std::unique_ptr<AudioDevice> first = AudioDevice::Open(22050);
        // Preparing must not change the outcome: Open succeeds exactly when the plain probe did.
        ASSERT_EQ(first != nullptr, hasOutput);
        if (!hasOutput)
            continue;
        EXPECT_EQ(first->Rate(), 22050);
        first.reset();
        // The next Open was not handed the device the first one closed: it plays.
        std::unique_ptr<AudioDevice> second = AudioDevice::Open(11025);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->Rate(), 11025);
        // 0.2 s of a constant level at 11025; only the status is checked, so it need not be a
        // tone.
        const std::vector<std::int16_t> pcm(2205, 1000);
        const AudioBufferId buffer = second->CreateBuffer(pcm.data(), pcm.size() * 2, 11025, 16, 1);
        EXPECT_NE(buffer, 0u);
        second->VoiceSetBuffer(0, buffer);
        second->VoicePlay(0);
        EXPECT_EQ(second->VoiceGetStatus(0), VoiceStatus::Playing);
    }
    // Leaves no prepared output behind for whatever runs next in this process.
    AudioDevice::DiscardPreparedOpen();
}

}  // namespace
