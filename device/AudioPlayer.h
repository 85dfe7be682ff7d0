#pragma once
// AudioPlayer: the sound of a movie, streamed from the movie's memory map by a thread of its own.
//
// The sound goes out through one voice of the audio device as a queue of two blocks ("halves").
// The streaming thread wakes every 100 ms and refills each block the voice has finished, so a
// block must last longer than that. PCMPlayer copies the movie's PCM as it stands; AC3Player
// decodes the movie's AC3 through the pull decoder into 24-bit PCM, which goes out as float
// samples; a five-channel layout, which the device lacks, goes out as 5.1 with a silent
// low-frequency channel.
//
// The movie player drives it:
//     AudioPlayer* player = CreateAudioPlayer(header->audioFormat);
//     player->Start(audioData, audioSize);   // both blocks filled, not playing
//     player->StartThread();
//     player->StopBuffer();
//     player->Rewind();                       // plays from the start of the sound
//     ... player->Stop(); delete player;
//
// The device comes from SetMovieAudioOutput, which whoever owns the sound device calls (the
// game's audio at start-up, a test with a loopback device); without one a movie has no sound
// and does not open.

#include "device/Ac3Decoder.h"
#include "device/MovieFormat.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class AudioDevice;
struct Thread;
struct Semaphore;

// The device and voice movies play their sound on; null switches movie sound off.
void SetMovieAudioOutput(AudioDevice* device, int voice);
AudioDevice* GetMovieAudioDevice();
int GetMovieAudioVoice();

#pragma pack(push, 1)
// The PCM format of a player's output when it differs from the movie's (WAVE_FORMAT_EXTENSIBLE).
struct WaveFormatExtensible {
    WaveFormat format;                // formatTag 0xFFFE, extraSize 22
    std::uint16_t validBitsPerSample;
    std::uint32_t channelMask;        // speaker bits: 0x1 FL, 0x2 FR, 0x4 FC, 0x8 LFE, 0x10 BL, 0x20 BR, 0x100 BC
    std::uint8_t subFormat[16];       // KSDATAFORMAT_SUBTYPE_PCM
};
#pragma pack(pop)
static_assert(sizeof(WaveFormatExtensible) == 40);

constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;
// Milliseconds the streaming thread sleeps between two looks at the voice.
constexpr int kAudioStreamPollMs = 100;
// Largest half the player accepts (a damaged header must not make it allocate without bound).
constexpr std::uint32_t kAudioMaxHalfBytes = 32 * 1024 * 1024;

class AudioPlayer {
public:
    explicit AudioPlayer(const WaveFormat* format);
    // A derived player calls Stop in its own destructor: the thread calls its Read.
    virtual ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Writes up to bytes of PCM into buffer; the count written (fewer at the end of the sound).
    virtual int Read(unsigned char* buffer, int bytes) = 0;
    // Bytes of one half.
    virtual std::uint32_t GetBlockSize() const = 0;
    // The output format when it is not the movie's own; false to use the movie's.
    virtual bool GetWaveFormat(WaveFormatExtensible& format) const;

    // Takes the sound data (which must outlive the player) and fills both halves; not playing yet.
    bool Start(const unsigned char* data, std::uint32_t size);
    // Reads one half and queues it; false for an index above 1 ("Invalid block index; index=%d"),
    // a failed queue, or at the end of the sound (the part read is still queued, padded with silence).
    bool FillHalf(int index);
    // Starts the streaming thread; false when it cannot be created.
    bool StartThread();
    // One look of the streaming thread: refills the finished halves, restarts a starved voice.
    void Refill();
    void StopBuffer();
    void PlayFromStart();
    // Starts the sound over from its beginning: no half already queued is played again.
    void Rewind();
    // Ends the thread (also one not running yet) and releases the voice.
    void Stop();

    bool IsRunning() const { return running.load(); }
    bool IsPlaying() const { return playing.load(); }
    bool HasEnded() const { return ended.load(); }
    // Bytes of the sound data consumed so far.
    std::uint32_t DataPosition() const;

protected:
    // Bytes left to read; called with the refill lock held (from Read and PullInput).
    std::uint32_t Remaining() const { return dataSize - static_cast<std::uint32_t>(dataPosition - dataStart); }
    // Puts a decoder back to the start of the stream.
    virtual void ResetDecoder() {}

    const WaveFormat* format;                    // the movie header's record; not owned
    const unsigned char* dataStart = nullptr;    // the sound data in the movie's map
    const unsigned char* dataPosition = nullptr;
    std::uint32_t dataSize = 0;                  // bytes

private:
    static void ThreadEntry(std::uintptr_t self);
    void StreamLoop();
    void RewindLocked();

    std::atomic<bool> running{false};            // cleared by Stop; the thread ends when it sees it
    AudioDevice* device = nullptr;
    int voice = -1;
    Thread* thread = nullptr;
    Semaphore* wake = nullptr;                   // signalled by Stop so the thread need not finish its sleep
    int nextHalf = 0;                            // the half filled next
    std::atomic<bool> playing{false};            // between PlayFromStart/Rewind and StopBuffer
    std::atomic<bool> ended{false};              // Read gave the last of the sound
    mutable std::mutex refillLock;               // one refill, rewind or stop at a time
    // Output shape and the two scratch blocks, made once by Start: the thread never allocates.
    int outChannels = 0;
    int sourceChannels = 0;
    int bits = 0;
    int rate = 0;
    bool toFloat = false;                        // 24-bit or five-channel PCM goes out as float
    std::unique_ptr<unsigned char[]> raw;
    std::unique_ptr<float[]> converted;
};

// Plays the movie's PCM unchanged; silence follows the data until it is stopped.
class PCMPlayer : public AudioPlayer {
public:
    explicit PCMPlayer(const WaveFormat* format) : AudioPlayer(format) {}
    ~PCMPlayer() override { Stop(); }
    int Read(unsigned char* buffer, int bytes) override;
    // (bits / 8) x channels x average bytes per second.
    std::uint32_t GetBlockSize() const override;
};

// Decodes the movie's AC3 into 24-bit PCM in the layout chosen from its channel count.
class AC3Player : public AudioPlayer, public PullDecoder {
public:
    // 30720 samples a half: 120 blocks, 20 AC3 frames.
    static constexpr int kHalfBlocks = 120;

    AC3Player(const WaveFormat* format, const ChannelLayout& layout);
    // The thread reads through the decoder: it is stopped before the decoder goes.
    ~AC3Player() override { Stop(); }
    int Read(unsigned char* buffer, int bytes) override;
    std::uint32_t GetBlockSize() const override;
    bool GetWaveFormat(WaveFormatExtensible& format) const override;
    int PullInput(unsigned char* buffer, int bytes) override;

protected:
    void ResetDecoder() override { PullDecoder::Reset(); }

private:
    ChannelLayout layout;
    int rowOfOutput[kAc3MaxChannels] = {};   // row of the decoder's block for each PCM channel
};

// The player for the movie's audio format; null after a log line when there is none.
AudioPlayer* CreateAudioPlayer(const WaveFormat* format);
// The channel mask of the PCM layout of an AC3 layout mode.
std::uint32_t Ac3ChannelMask(int mode);
