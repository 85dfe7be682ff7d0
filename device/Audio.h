#pragma once
// Audio: the game's sound system over the audio device (platform/AudioDevice.h).
//
// Engine start-up opens it at 22050 Hz; without an output device the game runs silent and every
// operation here and in Sound does nothing. The system keeps the device's voices as channels
// that sounds borrow while they play (see Sound for how a full pool decides who plays), the
// listener, one of four named filters applied to every sample channel, the music now streaming
// and the volume mix ("masterVolume" times "effectVolume" or "musicVolume" times each sound's
// own volumes). Main thread only.
//
//     StartAudio(22050);                      // false: silent
//     SetAudioListener(cameraPosition, forward, up, velocity);
//     Sound::PlayOnce("sound.ui.click");      // fire and forget
//     PlayMusic("Music/title.ogg", true);
//     ... once per frame: UpdateAudio();
//     StopAudio();

#include "core/Vector.h"

#include <cstdint>
#include <memory>

class AudioDevice;
class Sound;

// The four filters of SetAudioFilter; a filter the device does not have plays unfiltered.
enum AudioFilter {
    kAudioFilterNone = 0,
    kAudioFilterChorus = 1,   // "Chorus Filter"
    kAudioFilterDelay = 2,    // "Delay Filter" (echo)
    kAudioFilterFlange = 3,   // "Flange Filter"
    kAudioFilterPhaser = 4,   // "Phaser Filter"
    kAudioFilterCount,
};

// Where the three volume options come from. The default source reads the configuration values
// "masterVolume", "musicVolume" and "effectVolume"; tools and tests may install their own.
class AudioVolumes {
public:
    virtual ~AudioVolumes() = default;
    virtual float Master() = 0;
    virtual float Music() = 0;
    virtual float Effect() = 0;
    // Whether any of the three changed since the last ClearChanged.
    virtual bool Changed() = 0;
    virtual void ClearChanged() = 0;
};

// The voices the output is opened with: the "maxAudioChannels" setting, but never fewer than an
// eight-car race plays at once (AudioDevice::kDefaultVoiceCount) nor more than a mixer grants.
int AudioVoiceCount();
// Opens the default output at rate with AudioVoiceCount() voices. False when there is none (the
// device has logged why).
bool StartAudio(int rate);
// Starts on a device the caller opened (a loopback device renders what the game plays).
bool StartAudio(std::unique_ptr<AudioDevice> device);
// Stops every sound (destroying the auto-delete ones) and closes the device.
void StopAudio();
// Once per frame: refills the music stream, destroys finished fire-and-forget sounds and
// re-mixes every channel when a volume option changed.
void UpdateAudio();
// The device while audio runs, else null (the movie player streams its own sound through it).
AudioDevice* GetAudioDevice();
// The clock the sounds' ages are taken on (the device clock once the engine runs; null: the
// process's millisecond clock).
void SetAudioClock(std::uint32_t (*nowMs)());

// Re-mixes the volume of the sound's channel (a sound without a channel keeps its values).
void UpdateVolume(Sound* sound);

// Null restores the configuration values. The object must outlive its use.
void SetAudioVolumes(AudioVolumes* volumes);

void SetAudioListener(const Vector3& position, const Vector3& forward, const Vector3& up,
                      const Vector3& velocityPerSecond);
Vector3 GetAudioListenerPosition();
// Silences all output while the application is inactive.
void SetAudioMuted(bool muted);
// Applies the filter (an AudioFilter) to every sample channel now and to every later play.
void SetAudioFilter(int filter);
// The filter last applied (kAudioFilterNone while audio is not running).
int GetAudioFilter();

// Streams a music file (WAV, Ogg Vorbis, FLAC, MP3) found on disk or under the resource prefix.
// A path that is already playing goes on undisturbed; any other music stops first.
void PlayMusic(const char* path, bool looping);
void StopMusic();
bool IsMusicPlaying();
