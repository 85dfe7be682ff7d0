#pragma once
// AudioDevice: the sound output of the game, a thin layer over OpenAL Soft.
//
// The device has a set of voices (playback channels) numbered 0 to VoiceCount()-1, as many as it
// was opened with (the mixer is asked for exactly those, not its own default of hundreds). Sample
// data are uploaded once into buffers (the device copies them); a voice plays one buffer, or a
// stream decoded on the fly (music files), in 2-D (at the listener) or in 3-D around it. Positions
// are in world coordinates with z up. Four named effects can be sent from any voice: chorus,
// echo, flanger and a phaser (EFX has none: a short, slowly swept flanger stands in for it).
//
// Open() gives the machine's default output, or null when there is none (the game then runs
// silent). OpenLoopback() gives a device that renders into memory on request: tests and tools use
// it to hear exactly what the game would play.
//
// Typical use:
//   auto device = AudioDevice::Open(22050);
//   AudioBufferId buffer = device->CreateBuffer(pcm, bytes, 22050, 16, 1);
//   device->VoiceSetBuffer(0, buffer);
//   device->VoiceSetSpatial(0, true);
//   device->VoiceSetPosition(0, {10, 0, 0});
//   device->VoicePlay(0);
//   ... once per frame: device->Update();

#include <cstddef>
#include <cstdint>
#include <memory>

struct AudioVector {
    float x, y, z;
};

enum class AudioEffect {
    None = 0,
    Chorus,
    Echo,
    Flanger,
    Phaser,   // EFX has none: a very short, slowly swept flanger, whose notches sweep as a phaser's do
    Count,
};

enum class VoiceStatus {
    Done,     // nothing playing: never started, finished or stopped
    Playing,  // playing now
    Paused,   // stopped part-way, can be resumed
};

using AudioBufferId = std::uint32_t;  // 0 is no buffer

// Sample types of queued PCM (VoiceQueuePcm).
enum class PcmSampleType {
    UInt8,    // unsigned, 128 is silence
    Int16,
    Float32,  // within -1..1
};

class AudioDevice {
public:
    // An eight-car race plays 24 engine loops alone (three a car), with the skids and tyre
    // noises of the cars sliding near the listener, wind, gear shifts, the course's sounds,
    // collisions and the music beside them: 48 voices leave room for all of them at once (16 left
    // a four-car race's collisions unheard). The game opens the device with its voice-count
    // setting, held within the bounds below.
    static constexpr int kDefaultVoiceCount = 48;
    static constexpr int kMinVoiceCount = 4;    // the music, a movie's sound and a couple of effects
    static constexpr int kMaxVoiceCount = 255;  // what any OpenAL mixer grants

    virtual ~AudioDevice() = default;

    // The default output device at the given rate with voices voices (held within kMinVoiceCount ..
    // kMaxVoiceCount); null (after one log line) when there is none or the voices cannot be made.
    // It takes the output that PrepareOpen began to open, waiting for it when needed.
    static std::unique_ptr<AudioDevice> Open(int rate, int voices = kDefaultVoiceCount);
    // Begins opening the default output and making its mixer at rate on a second thread (finding
    // the machine's sound system and starting its stream take tens of milliseconds), so that the
    // next Open at that rate only takes them; start-up calls it once the window and its GL context
    // stand. Nothing is logged there: Open reports a missing output or mixer.
    // DiscardPreparedOpen waits for that thread and closes an output no Open took.
    static void PrepareOpen(int rate, int voices = kDefaultVoiceCount);
    static void DiscardPreparedOpen();
    // A device that mixes only when Render() is called, into interleaved stereo floats.
    static std::unique_ptr<AudioDevice> OpenLoopback(int rate, int voices = kDefaultVoiceCount);

    virtual int Rate() const = 0;
    // The voices it was opened with.
    virtual int VoiceCount() const = 0;

    // Copies PCM data (8 or 16 bits, 1 or 2 channels, 8-bit unsigned) into a new buffer; 0 on failure.
    virtual AudioBufferId CreateBuffer(const void* data, std::size_t bytes, int rate, int bits, int channels) = 0;
    // Frees a buffer; voices that still play it are stopped first.
    virtual void DestroyBuffer(AudioBufferId buffer) = 0;

    // Voices. Every call with a voice outside 0..VoiceCount()-1 does nothing.
    virtual void VoiceSetBuffer(int voice, AudioBufferId buffer) = 0;  // stops the voice
    virtual void VoicePlay(int voice) = 0;                              // from the start, or resumes when paused
    virtual void VoicePause(int voice) = 0;
    virtual void VoiceStop(int voice) = 0;
    virtual VoiceStatus VoiceGetStatus(int voice) const = 0;
    virtual void VoiceSetLooping(int voice, bool looping) = 0;
    virtual void VoiceSetGain(int voice, float gain) = 0;      // 0..1
    virtual void VoiceSetPitch(int voice, float ratio) = 0;    // playback rate / buffer rate
    virtual void VoiceSetSpatial(int voice, bool spatial) = 0;  // false: 2-D, at the listener
    virtual void VoiceSetPosition(int voice, AudioVector position) = 0;
    virtual void VoiceSetVelocity(int voice, AudioVector unitsPerSecond) = 0;
    // Full volume up to minimum, falling off with distance, no further fall beyond maximum.
    virtual void VoiceSetDistances(int voice, float minimum, float maximum) = 0;
    virtual void VoiceSetEffect(int voice, AudioEffect effect) = 0;
    virtual bool HasEffect(AudioEffect effect) const = 0;

    // Streams an encoded music file (WAV, Ogg Vorbis, FLAC, MP3) from memory on the voice.
    // The data must stay valid until the voice is given something else or stopped. False (after a
    // log line) when the data cannot be decoded.
    virtual bool VoicePlayStream(int voice, const void* data, std::size_t bytes, bool looping) = 0;

    // Queued PCM: the caller keeps a few blocks queued on a voice and refills those it has finished
    // (the movie's sound is played so, from its own thread). Interleaved channels in the order
    // 1: mono; 2: left, right; 4: front left, front right, back left, back right;
    // 6: front left, front right, centre, low frequency, back left, back right.
    // True when the device plays this shape of queued PCM.
    virtual bool SupportsPcm(int channels, PcmSampleType type) const = 0;
    // Copies one block to the end of the voice's queue, reusing a block the voice has finished (or
    // one left by VoiceStop) when there is one. Playing is started with VoicePlay. False, after a
    // log line, for an unsupported shape or a failed upload.
    virtual bool VoiceQueuePcm(int voice, const void* data, std::size_t bytes, int rate, int channels,
                               PcmSampleType type) = 0;
    // Queued blocks the voice has finished playing (all of them once it has stopped).
    virtual int VoiceProcessedBuffers(int voice) const = 0;
    // Blocks in the voice's queue, finished or not.
    virtual int VoiceQueuedBuffers(int voice) const = 0;
    // Stops the voice, leaves queued mode and deletes its blocks (VoiceSetBuffer keeps them for
    // the voice's next queue): the end of a player that will not queue again.
    virtual void VoiceReleaseQueue(int voice) = 0;
    // Blocks made for the voice's queue: queued, or kept for its next queue.
    virtual int VoiceQueueBlocks(int voice) const = 0;
    // VoiceStop empties the queue; VoiceSetBuffer leaves queued mode. The queue calls, VoicePlay,
    // VoiceStop and VoiceGetStatus of a voice used for queued PCM may come from one other thread,
    // as long as the caller keeps its own calls on that voice from overlapping.

    // Refills the streams; once per frame.
    virtual void Update() = 0;

    virtual void SetListener(AudioVector position, AudioVector forward, AudioVector up, AudioVector velocity) = 0;
    virtual void SetMasterGain(float gain) = 0;

    // Loopback devices only: mixes frames of interleaved stereo float samples into out.
    // Streams are refilled as they play. False on an output device.
    virtual bool Render(float* out, int frames) = 0;
};
