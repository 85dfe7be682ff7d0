#pragma once
// Sound: one playable sound of the game: a sample in 3-D or 2-D, or a streamed music file.
//
// Samples are made from audio specs, nodes of the data tree found by dotted path:
//     horn
//         type 3d                 # "3d" (the default) or anything else for 2-D
//         volume 0.8              # the audio spec's volume, 1.0 by default
//         looping true            # "true" loops; anything else plays once
//         assets                  # one of these .snd files, chosen at random
//             Sound/horn1.snd
//             Sound/horn2.snd
//         distance                # 3-D only: full volume up to min, silent falloff ends at max
//             min 10
//             max 100
// Each asset's samples are uploaded to the device once and shared by every sound made from it.
//
// A sound plays on one of 16 channels. When none is free, the new sound takes the channel of
// the least important sound, and only if that one ranks below it: music above 2-D samples above
// 3-D samples; within a kind looping above one-shot; then 2-D samples and music by age (the
// newer wins) and 3-D samples by distance to the listener (the nearer wins). A sound that finds
// no channel is not played.
//
// Every operation accepts null and does nothing while audio is not running. A sound belongs to
// its creator, who ends it with Destroy, unless it is auto-delete (PlayOnce and all music): the
// audio then destroys it once it has stopped or lost its channel. A sound made before StopAudio
// stays silent if audio starts again (its samples went with the old device).
//
//     Sound* engine = Sound::CreateFromSpec("car.engineLoop");
//     Sound::SetPosition(engine, carPosition);
//     Sound::Play(engine);
//     ... Sound::SetPlaybackRate(engine, 22050 * rpmRatio); ...
//     Sound::Destroy(engine);

#include "core/Vector.h"
#include "device/SoundFile.h"

#include <cstdint>

struct MappedView;

class Sound {
public:
    enum Kind {
        kSample3d = 0,
        kSample2d = 1,
        kMusic = 2,
    };

    static constexpr int kMaxName = 64;      // bytes of the name, terminator included
    static constexpr int kMaxFileType = 8;   // bytes of the music file type, terminator included

    // A sound made from the audio spec at path in the data root; null (after one log line) when the
    // spec, its assets or the chosen file cannot be used, or audio is not running.
    static Sound* CreateFromSpec(const char* specPath);
    // Creates, marks auto-delete and plays.
    static void PlayOnce(const char* specPath);

    static void Play(Sound* sound);
    // Ends playback and gives the channel back; an auto-delete sound is destroyed.
    static void Stop(Sound* sound);
    static void Destroy(Sound* sound);
    static bool IsPlaying(const Sound* sound);
    static void Resume(Sound* sound);

    static void SetPosition(Sound* sound, const Vector3& position);
    static void SetVelocity(Sound* sound, const Vector3& unitsPerSecond);
    static void SetDistances(Sound* sound, float minimum, float maximum);
    // The caller's volume factor (1.0 plays at the audio spec's own volume).
    static void SetVolume(Sound* sound, float volume);
    static void SetPlaybackRate(Sound* sound, int hertz);

    int GetKind() const { return kind; }
    int GetChannel() const { return channel; }
    bool IsLooping() const { return looping; }
    bool IsAutoDelete() const { return autoDelete; }
    const char* GetName() const { return name; }
    const Vector3& GetPosition() const { return position; }
    const Vector3& GetVelocity() const { return velocity; }
    float GetMinDistance() const { return minDistance; }
    float GetMaxDistance() const { return maxDistance; }
    float GetSpecVolume() const { return specVolume; }
    // What the owner last asked for: the volume factor and the playback rate (Hz).
    float GetVolume() const { return userVolume; }
    int GetPlaybackRate() const { return playbackRate; }
    std::uint32_t GetCreationTime() const { return creationTime; }

    // Negative when a ranks below b for a channel (see the header block).
    static int Compare(const Sound& a, const Sound& b);

private:
    friend struct AudioSystem;
    friend void PlayMusic(const char* path, bool looping);

    Sound();
    ~Sound();

    int kind = kSample2d;
    MappedView* file = nullptr;        // music only: the encoded file, kept until destroyed
    bool fileMappedDirectly = false;   // mapped from disk, not through the resource manager
    std::uint32_t buffer = 0;          // samples: the asset's device buffer (shared)
    std::uint32_t generation = 0;      // the audio start the buffer belongs to
    SoundFile info;                    // samples: rate, bits, channels and length of the asset
    bool looping = false;
    int channel = -1;                  // 0..15, -1 while the sound holds none
    int playbackRate = 22050;          // Hz
    float specVolume = 1.0f;
    float userVolume = 1.0f;
    std::uint32_t creationTime = 0;    // ms of the engine clock
    bool autoDelete = false;
    bool channelRefused = false;       // the last Play found no channel (said once until one is found)
    float minDistance = 10.0f;
    float maxDistance = 100.0f;
    Vector3 position;
    Vector3 velocity;                  // units per second
    char fileType[kMaxFileType] = {};  // music: "." and the extension
    char name[kMaxName] = "<unknown>"; // asset path or music path
};
