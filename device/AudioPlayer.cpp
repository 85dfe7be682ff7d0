/*
 * Streams a movie's sound to one device voice in two alternating halves. Start checks the format
 * and queues both halves, PlayFromStart sets the voice going, and StartThread runs a loop in which
 * Refill replaces the halves the device has finished. FillHalf pulls bytes through the virtual
 * Read, which PCMPlayer serves by copying and AC3Player by decoding, and converts them to float
 * where needed. The refill thread and its callers share the read position, the voice and the flags
 * under refillLock.
 */
#include "device/AudioPlayer.h"

#include "core/Log.h"
#include "core/Thread.h"
#include "platform/AudioDevice.h"

#include <algorithm>
#include <cstring>

namespace {

AudioDevice* gMovieDevice = nullptr;
int gMovieVoice = 0;

// Indexed by layout mode. Modes 8 to 15 repeat modes 0 to 7 with the low-frequency bit 0x8 added,
// such as 0x37 for mode 7 and 0x3F for mode 15.
constexpr std::uint32_t kChannelMasks[16] = {0x3,  0x4,  0x3,   0x7,   0x103, 0x107, 0x33, 0x37,
                                             0xB,  0xC,  0xB,   0xF,   0x10B, 0x10F, 0x3B, 0x3F};

// KSDATAFORMAT_SUBTYPE_PCM.
constexpr std::uint8_t kSubtypePcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                          0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Where the silent low-frequency channel goes when five channels are played as 5.1.
constexpr int kSilentLfeChannel = 3;

}  // namespace

void SetMovieAudioOutput(AudioDevice* device, int voice)
{
    gMovieDevice = device;
    gMovieVoice = voice;
}

AudioDevice* GetMovieAudioDevice()
{
    return gMovieDevice;
}

int GetMovieAudioVoice()
{
    return gMovieVoice;
}

std::uint32_t Ac3ChannelMask(int mode)
{
    return mode >= 0 && mode < 16 ? kChannelMasks[mode] : kChannelMasks[2];
}

// --- AudioPlayer ---------------------------------------------------------------------------

AudioPlayer::AudioPlayer(const WaveFormat* format) : format(format) {}

AudioPlayer::~AudioPlayer()
{
    Stop();
    DeleteSemaphore(wake);
}

bool AudioPlayer::GetWaveFormat(WaveFormatExtensible&) const
{
    return false;
}

// Counts the source bytes consumed, compressed ones for AC3, so it runs ahead of what is heard.
// The refill thread moves the position, hence the lock.
std::uint32_t AudioPlayer::DataPosition() const
{
    std::lock_guard<std::mutex> lock(refillLock);
    return static_cast<std::uint32_t>(dataPosition - dataStart);
}

// Keeps pointers into data, not a copy, so data must stay valid while the player may read or
// rewind. The device and voice are fixed here; a later SetMovieAudioOutput does not move this
// player. Success leaves both halves queued, waiting for PlayFromStart.
bool AudioPlayer::Start(const unsigned char* data, std::uint32_t size)
{
    dataStart = dataPosition = data;
    dataSize = size;
    device = GetMovieAudioDevice();
    voice = GetMovieAudioVoice();
    if (!device)
        return false;

    WaveFormatExtensible extensible{};
    const WaveFormat& wave = GetWaveFormat(extensible) ? extensible.format : *format;
    const std::uint32_t half = GetBlockSize();
    sourceChannels = wave.channels;
    bits = wave.bitsPerSample;
    rate = static_cast<int>(wave.samplesPerSec);
    const int frameBytes = bits / 8 * sourceChannels;
    // A half must hold whole sample frames, or the channels would shift at the next half. Six
    // channels of 24 bits make an 18-byte frame, so 4608 bytes would pass as 256 frames.
    if (half == 0 || half > kAudioMaxHalfBytes || frameBytes <= 0 || half % static_cast<std::uint32_t>(frameBytes) ||
        rate <= 0 || rate > 192000) {
        LogError("AudioPlayer: unusable sound format; channels=%d bits=%d rate=%d half=%u", sourceChannels, bits,
                 rate, half);
        return false;
    }
    toFloat = bits == 24 || sourceChannels == 5;
    outChannels = sourceChannels == 5 ? 6 : sourceChannels;
    const PcmSampleType type = toFloat ? PcmSampleType::Float32
                               : bits == 8 ? PcmSampleType::UInt8
                                            : PcmSampleType::Int16;
    if ((bits != 8 && bits != 16 && bits != 24) || !device->SupportsPcm(outChannels, type)) {
        LogError("AudioPlayer: the device cannot play this sound; channels=%d bits=%d", sourceChannels, bits);
        return false;
    }
    raw.reset(new unsigned char[half]);
    if (toFloat)
        converted.reset(new float[half / static_cast<std::uint32_t>(frameBytes) * static_cast<std::uint32_t>(outChannels)]);

    std::lock_guard<std::mutex> lock(refillLock);
    device->VoiceSetBuffer(voice, 0);
    device->VoiceSetSpatial(voice, false);
    // Undoes the zero gain that Stop can leave on the voice.
    device->VoiceSetGain(voice, 1.0f);
    ended = false;
    playing = false;
    FillHalf(0);
    FillHalf(1);
    nextHalf = 0;
    return true;
}

// Reads, pads, converts and queues one half. index is only range-checked: both halves pass through
// the same raw buffer and play in the order of the calls. True means a full half was queued; a
// padded last half is queued too but returns false, and ended then blocks further fills until
// Rewind or Start.
bool AudioPlayer::FillHalf(int index)
{
    if (index < 0 || index > 1) {
        LogError("Invalid block index; index=%d", index);
        return false;
    }
    if (!device || !raw || ended)
        return false;
    const std::uint32_t half = GetBlockSize();
    const int got = std::max(0, Read(raw.get(), static_cast<int>(half)));
    const bool complete = static_cast<std::uint32_t>(got) >= half;
    if (!complete) {
        ended = true;
        if (got == 0)
            return false;
        // The last part of the sound still plays; silence fills the rest of its half.
        std::memset(raw.get() + got, bits == 8 ? 0x80 : 0, half - static_cast<std::uint32_t>(got));
    }

    const void* data = raw.get();
    std::size_t bytes = half;
    if (toFloat) {
        const int sampleBytes = bits / 8;
        const std::uint32_t frames = half / static_cast<std::uint32_t>(sampleBytes * sourceChannels);
        const unsigned char* in = raw.get();
        float* out = converted.get();
        for (std::uint32_t f = 0; f < frames; ++f) {
            for (int c = 0; c < sourceChannels; ++c) {
                // Puts silence in front of input channel 3, so inputs 0 to 2 keep their places
                // while 3 and 4 become outputs 4 and 5.
                if (outChannels != sourceChannels && c == kSilentLfeChannel)
                    *out++ = 0.0f;
                float value = 0.0f;
                if (sampleBytes == 3) {
                    std::int32_t v = in[0] | in[1] << 8 | in[2] << 16;
                    // 0xFFFFFF becomes 0x7FFFFF after the flip and -1 after the subtraction;
                    // 0x7FFFFF comes out unchanged.
                    v = (v ^ 0x800000) - 0x800000;  // sign from bit 23
                    value = static_cast<float>(v) / 8388608.0f;
                } else if (sampleBytes == 2) {
                    value = static_cast<float>(static_cast<std::int16_t>(in[0] | in[1] << 8)) / 32768.0f;
                } else {
                    value = (static_cast<float>(in[0]) - 128.0f) / 128.0f;
                }
                in += sampleBytes;
                *out++ = value;
            }
        }
        data = converted.get();
        bytes = std::size_t{frames} * static_cast<std::size_t>(outChannels) * sizeof(float);
    }
    const PcmSampleType type = toFloat ? PcmSampleType::Float32
                               : bits == 8 ? PcmSampleType::UInt8
                                            : PcmSampleType::Int16;
    const bool queued = device->VoiceQueuePcm(voice, data, bytes, rate, outChannels, type);
    return queued && complete;
}

void AudioPlayer::ThreadEntry(std::uintptr_t self)
{
    reinterpret_cast<AudioPlayer*>(self)->StreamLoop();
}

bool AudioPlayer::StartThread()
{
    if (thread)
        return true;
    if (!wake)
        wake = NewSemaphore(0);
    if (!wake)
        return false;
    // Set before the thread exists, so that a Stop that comes first still ends it.
    running = true;
    thread = CreateNamedThread(ThreadEntry, reinterpret_cast<std::uintptr_t>(this), "movie audio");
    if (!thread) {
        running = false;
        return false;
    }
    return true;
}

void AudioPlayer::StreamLoop()
{
    if (!device)
        return;
    while (running.load()) {
        Refill();
        WaitSemaphore(wake, kAudioStreamPollMs);
    }
}

void AudioPlayer::Refill()
{
    std::lock_guard<std::mutex> lock(refillLock);
    // The playing flag keeps Refill from restarting a voice that StopBuffer stopped or that
    // PlayFromStart has not started yet.
    if (!device || !playing)
        return;
    int finished = device->VoiceProcessedBuffers(voice);
    while (finished-- > 0 && !ended) {
        FillHalf(nextHalf);
        nextHalf = (nextHalf + 1) % 2;
    }
    // A voice that ran dry before a refill stops by itself: carry on with what is queued now.
    if (device->VoiceGetStatus(voice) != VoiceStatus::Playing && device->VoiceProcessedBuffers(voice) == 0 &&
        device->VoiceQueuedBuffers(voice) > 0)
        device->VoicePlay(voice);
}

void AudioPlayer::StopBuffer()
{
    std::lock_guard<std::mutex> lock(refillLock);
    playing = false;
    if (device)
        device->VoiceStop(voice);
}

void AudioPlayer::PlayFromStart()
{
    std::lock_guard<std::mutex> lock(refillLock);
    if (!device)
        return;
    device->VoicePlay(voice);
    playing = true;
}

// The caller holds refillLock and has checked device. The position, the decoder and ended are
// reset before the fills, because FillHalf reads from the current position and refuses to work
// while ended is set.
void AudioPlayer::RewindLocked()
{
    device->VoiceStop(voice);    // drops both queued halves
    dataPosition = dataStart;
    ResetDecoder();
    ended = false;
    FillHalf(0);
    FillHalf(1);
    nextHalf = 0;
    device->VoicePlay(voice);
    playing = true;
}

void AudioPlayer::Rewind()
{
    std::lock_guard<std::mutex> lock(refillLock);
    if (device)
        RewindLocked();
}

void AudioPlayer::Stop()
{
    if (thread) {
        if (device)
            device->VoiceSetGain(voice, 0.0f);
        running = false;
        SignalSemaphore(wake);
        // Joined before refillLock is taken: the thread needs that lock in Refill, so holding it
        // here could wait forever.
        JoinThread(thread);
        DeleteThread(thread);
        thread = nullptr;
    }
    std::lock_guard<std::mutex> lock(refillLock);
    if (device && raw) {
        // The blocks go too: after a scene's last movie they would stay on the voice all run.
        device->VoiceReleaseQueue(voice);
        raw.reset();
    }
    playing = false;
}

// --- PCMPlayer -----------------------------------------------------------------------------

int PCMPlayer::Read(unsigned char* buffer, int bytes)
{
    const std::uint32_t n = std::min(static_cast<std::uint32_t>(bytes), Remaining());
    std::memcpy(buffer, dataPosition, n);
    dataPosition += n;
    // Silence follows the data: a PCM movie's sound never ends by itself.
    std::memset(buffer + n, format->bitsPerSample == 8 ? 0x80 : 0, static_cast<std::size_t>(bytes) - n);
    // Reports a full read even past the end, so FillHalf does not set ended for PCM. With 1000
    // bytes left and 4096 asked for, 3096 are silence.
    return bytes;
}

std::uint32_t PCMPlayer::GetBlockSize() const
{
    // The half lasts as many seconds as a sample frame has bytes: 16-bit stereo at 22050 Hz gives
    // 2 * 2 * 88200 = 352800 bytes, or 4 seconds. The 64-bit product cannot wrap before the limit
    // test, and a size over the limit becomes 0, which Start refuses.
    const std::uint64_t size =
        std::uint64_t{format->bitsPerSample} / 8 * format->channels * format->avgBytesPerSec;
    return size > kAudioMaxHalfBytes ? 0 : static_cast<std::uint32_t>(size);
}

// --- AC3Player -----------------------------------------------------------------------------

AC3Player::AC3Player(const WaveFormat* format, const ChannelLayout& requested)
    : AudioPlayer(format), PullDecoder(requested), layout(requested)
{
    if (layout.mode > 15)
        layout.Set(2, 0);
    GetMixer().master = 1.0;
    SetOutputLayout(layout);
    GetDelayBuffer().SetEnabled(true);
    // Left and right 2000 samples behind the centre, the surrounds and the low frequency.
    const int delays[kAc3MaxChannels] = {2000, 0, 2000, 0, 0, 0};
    GetDelayBuffer().SetDelays(delays);

    const int channels = layout.Channels();
    const int* order = LayoutOutputOrder(layout.mode);
    // Read writes channels in PCM mask order while decoded rows follow layout.slot, so this finds
    // the row for each output. Slots 0, 1, 2 with an output order of 0, 2, 1 would give rows 0, 2,
    // 1.
    for (int c = 0; c < channels; ++c)
        for (int row = 0; row < channels; ++row)
            if (layout.slot[row] == order[c])
                rowOfOutput[c] = row;
}

std::uint32_t AC3Player::GetBlockSize() const
{
    // Read writes 3 bytes a sample whatever the format says, so the half is sized for 24 bits.
    return 24u * kHalfBlocks * kAc3BlockSamples / 8 * static_cast<std::uint32_t>(layout.Channels());
}

// Describes the decoded sound, not the compressed stream; only the sample rate comes from the
// stream's format. Start sets up the voice from this, and the 24 bits make FillHalf convert to
// float.
bool AC3Player::GetWaveFormat(WaveFormatExtensible& out) const
{
    const int channels = layout.Channels();
    out = {};
    out.format.formatTag = kWaveFormatExtensible;
    out.format.channels = static_cast<std::uint16_t>(channels);
    out.format.samplesPerSec = format->samplesPerSec;
    out.format.bitsPerSample = 24;
    out.format.blockAlign = static_cast<std::uint16_t>(3 * channels);
    out.format.avgBytesPerSec = out.format.blockAlign * format->samplesPerSec;
    out.format.extraSize = 22;
    out.validBitsPerSample = 24;
    out.channelMask = Ac3ChannelMask(layout.mode);
    std::memcpy(out.subFormat, kSubtypePcm, sizeof kSubtypePcm);
    return true;
}

// Writes whole decoded blocks. A failed DecodeBlock is tried again while input remains, so a bad
// block is passed over; once the input is used up, the short count makes FillHalf end the sound.
int AC3Player::Read(unsigned char* buffer, int bytes)
{
    const int channels = layout.Channels();
    const int blockBytes = kAc3BlockSamples * channels * 3;
    const int blocks = std::min(kHalfBlocks, bytes / blockBytes);
    unsigned char* out = buffer;
    for (int b = 0; b < blocks; ++b) {
        while (!DecodeBlock()) {
            if (Remaining() == 0)
                return static_cast<int>(out - buffer);
        }
        const double (*block)[kAc3BlockSamples] = Block();
        for (int i = 0; i < kAc3BlockSamples; ++i) {
            for (int c = 0; c < channels; ++c) {
                // 0.5 becomes 4194304, written low byte first as 00 00 40. Without the clamp, 1.0
                // would give 8388608, one past the largest 24-bit value, and read back as
                // negative.
                const double scaled = block[rowOfOutput[c]][i] * 8388608.0;
                const std::int32_t v =
                    static_cast<std::int32_t>(std::clamp(scaled, -8388608.0, 8388607.0));
                *out++ = static_cast<unsigned char>(v);
                *out++ = static_cast<unsigned char>(v >> 8);
                *out++ = static_cast<unsigned char>(v >> 16);
            }
        }
    }
    return static_cast<int>(out - buffer);
}

// Moves the position without locking, because the callers of FillHalf already hold refillLock. A
// negative request counts as 0.
int AC3Player::PullInput(unsigned char* buffer, int bytes)
{
    const std::uint32_t n = std::min(static_cast<std::uint32_t>(std::max(bytes, 0)), Remaining());
    std::memcpy(buffer, dataPosition, n);
    dataPosition += n;
    return static_cast<int>(n);
}

// The caller owns the player, which is null for an unsupported format. The player keeps the format
// pointer, so format must outlive it.
AudioPlayer* CreateAudioPlayer(const WaveFormat* format)
{
    if (format->formatTag == kWaveFormatPcm)
        return new PCMPlayer(format);
    if (format->formatTag == kWaveFormatAc3) {
        int mode = 0;
        // The channel count in the format picks the output layout: 4 means two front and two rear,
        // and 6 means mode 7 plus 8 for the low frequency. Three channels are refused.
        switch (format->channels) {
        case 1: mode = 1; break;
        case 2: mode = 2; break;
        case 4: mode = 6; break;
        case 5: mode = 7; break;
        case 6: mode = 15; break;
        default:
            LogError("Unkown number of channes(%d)!", format->channels);
            return nullptr;
        }
        ChannelLayout layout;
        layout.Set(mode, 0);
        return new AC3Player(format, layout);
    }
    LogError("UNKNOWN format 0x%X", format->formatTag);
    return nullptr;
}
