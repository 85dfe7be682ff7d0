/*
 * Lends the device's voices to sounds, mixes their volumes and applies one shared filter. The free
 * functions work on a single AudioSystem, whose owners array and the sounds' channel fields point
 * at each other and must change together. StartAudio sets that state up and StopAudio empties it;
 * in between, UpdateAudio advances the device, stops finished auto-delete sounds and re-mixes
 * after a volume change. Without a device these per-frame and setter calls return at once.
 */
#include "device/Audio.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "device/AudioSystem.h"

#include <algorithm>

namespace {

// The filters by index and the names the data and the log know them by.
struct FilterName {
    const char* name;
    AudioEffect effect;
};
// Indexed by the AudioFilter value, so the rows must stay in the order of that enum. StartAudio
// reads rows from 1 on and sets index 0 itself.
constexpr FilterName kFilters[kAudioFilterCount] = {
    {"", AudioEffect::None},
    {"Chorus Filter", AudioEffect::Chorus},
    {"Delay Filter", AudioEffect::Echo},
    {"Flange Filter", AudioEffect::Flanger},
    {"Phaser Filter", AudioEffect::Phaser},
};

// The volume options (declared with their defaults on first use, kept within 0..1). A change is a value that differs from what the channels were last mixed with.
class ConfigVolumes final : public AudioVolumes {
public:
    float Master() override { return GetOption(kOptionMasterVolume); }
    float Music() override { return GetOption(kOptionMusicVolume); }
    float Effect() override { return GetOption(kOptionEffectVolume); }
    bool Changed() override { return Master() != applied[0] || Music() != applied[1] || Effect() != applied[2]; }
    void ClearChanged() override
    {
        applied[0] = Master();
        applied[1] = Music();
        applied[2] = Effect();
    }

private:
    float applied[3] = {-1.0f, -1.0f, -1.0f};  // none yet: the first update mixes every channel
};

AudioVector ToDevice(const Vector3& v)
{
    return {v.x, v.y, v.z};
}

}  // namespace

AudioSystem& AudioSystem::Get()
{
    static AudioSystem system;
    return system;
}

AudioVolumes& AudioSystem::Volumes()
{
    static ConfigVolumes defaults;
    return volumes ? *volumes : defaults;
}

std::uint32_t AudioSystem::NowMs() const
{
    return clock();
}

void SetAudioClock(std::uint32_t (*nowMs)())
{
    AudioSystem::Get().clock = nowMs ? nowMs : &GetMilliseconds;
}

// Unlinks both sides before the sound may be destroyed, so neither refers to the other when
// Destroy runs. An auto-delete sound must not be used after this.
void AudioSystem::EvictOwner(int channel)
{
    Sound* owner = owners[channel];
    if (!owner)
        return;
    device->VoiceStop(channel);
    owners[channel] = nullptr;
    owner->channel = -1;
    if (owner->autoDelete)
        Sound::Destroy(owner);
}

// Takes the first finished voice, else that of the lowest-ranked owner, provided it ranks below
// the new sound. candidate starts as the new sound and moves to each lower owner met: a new sound
// ranked 5 against owners ranked 7, 3 and 4 gets the voice of 3. An equal rank displaces nobody,
// and -1 means no voice.
int AudioSystem::AllocateChannel(Sound* sound)
{
    const Sound* candidate = sound;
    int chosen = -1;
    for (int i = 0; i < ChannelCount(); ++i) {
        // A finished voice ends the search even if an owner was already chosen, so no playing
        // sound is cut while one is free. Its former owner may still be linked, hence EvictOwner
        // below.
        if (device->VoiceGetStatus(i) == VoiceStatus::Done) {
            chosen = i;
            break;
        }
        if (owners[i] && Sound::Compare(*owners[i], *candidate) < 0) {
            candidate = owners[i];
            chosen = i;
        }
    }
    if (chosen < 0)
        return -1;
    EvictOwner(chosen);
    owners[chosen] = sound;
    sound->channel = chosen;
    return chosen;
}

void AudioSystem::ApplyVolume(Sound* sound)
{
    if (!sound || sound->channel < 0 || !device)
        return;
    AudioVolumes& mix = Volumes();
    float kindVolume = 1.0f;
    if (sound->kind == Sound::kMusic)
        kindVolume = mix.Music();
    else if (sound->kind == Sound::kSample3d || sound->kind == Sound::kSample2d)
        kindVolume = mix.Effect();
    // An effect volume of 0.5, a master of 0.8 and own volumes of 1 and 0.5 give 0.2. A kind that
    // is neither music nor sample has 1 as its first factor.
    float volume = kindVolume * mix.Master() * sound->userVolume * sound->specVolume;
    // A negated range test also catches NaN, which fails both comparisons. clamp would hand NaN
    // back, hence the separate test after it.
    if (!(volume >= 0.0f && volume <= 1.0f)) {
        LogError("UpdateVolume(%s): invalid volume; volume=%g", sound->name, static_cast<double>(volume));
        volume = std::clamp(volume, 0.0f, 1.0f);
        if (volume != volume)  // NaN from bad data is silence
            volume = 0.0f;
    }
    device->VoiceSetGain(sound->channel, volume);
}

void AudioSystem::ApplyFilter(int channel, const Sound* sound)
{
    // Music is never filtered: the filters colour the world's sounds (a tunnel's echo).
    const bool music = sound && sound->kind == Sound::kMusic;
    device->VoiceSetEffect(channel, music ? AudioEffect::None : effects[filter]);
}

// ---- The system ----

int AudioVoiceCount()
{
    // The setting may ask for more voices than the race needs, never for fewer: a garage with
    // its 16 would do, but the race would lose its far cars' engines and its collisions.
    const int wanted = std::max(GetOption(kOptionMaxAudioChannels), AudioDevice::kDefaultVoiceCount);
    return std::min(wanted, AudioDevice::kMaxVoiceCount);
}

bool StartAudio(int rate)
{
    // Opens the new device first, so a failed open leaves audio that is already running untouched.
    std::unique_ptr<AudioDevice> device = AudioDevice::Open(rate, AudioVoiceCount());
    if (!device)
        return false;
    return StartAudio(std::move(device));
}

bool StartAudio(std::unique_ptr<AudioDevice> device)
{
    if (!device)
        return false;
    StopAudio();
    AudioSystem& audio = AudioSystem::Get();
    audio.device = std::move(device);
    ++audio.generation;
    audio.listener = Vector3();
    audio.device->SetListener({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    audio.filter = kAudioFilterNone;
    audio.effects[kAudioFilterNone] = AudioEffect::None;
    for (int i = 1; i < kAudioFilterCount; ++i) {
        const FilterName& filter = kFilters[i];
        if (filter.effect != AudioEffect::Count && audio.device->HasEffect(filter.effect)) {
            audio.effects[i] = filter.effect;
        } else {
            audio.effects[i] = AudioEffect::None;
            LogError("Failed to find filter; name=%s", filter.name);
        }
    }
    return true;
}

void StopAudio()
{
    AudioSystem& audio = AudioSystem::Get();
    if (!audio.device)
        return;
    // Owners go first because EvictOwner still calls the device; the buffers follow, and the
    // device that has to destroy them goes last.
    for (int i = 0; i < audio.ChannelCount(); ++i)
        audio.EvictOwner(i);
    audio.musicPath.clear();
    for (auto& [path, asset] : audio.assets)
        audio.device->DestroyBuffer(asset.buffer);
    audio.assets.clear();
    audio.device.reset();
}

void UpdateAudio()
{
    AudioSystem& audio = AudioSystem::Get();
    if (!audio.device)
        return;
    audio.device->Update();
    AudioVolumes& mix = audio.Volumes();
    // Read once before the loop and cleared after it, so a change reaches the later channels as
    // well as the first.
    const bool changed = mix.Changed();
    for (int i = 0; i < audio.ChannelCount(); ++i) {
        Sound* owner = audio.owners[i];
        if (!owner)
            continue;
        if (owner->IsAutoDelete() && audio.device->VoiceGetStatus(i) != VoiceStatus::Playing)
            Sound::Stop(owner);
        else if (changed)
            UpdateVolume(owner);
    }
    if (changed)
        mix.ClearChanged();
}

AudioDevice* GetAudioDevice()
{
    return AudioSystem::Get().device.get();
}

void SetAudioVolumes(AudioVolumes* volumes)
{
    AudioSystem::Get().volumes = volumes;
}

void UpdateVolume(Sound* sound)
{
    AudioSystem::Get().ApplyVolume(sound);
}

void SetAudioListener(const Vector3& position, const Vector3& forward, const Vector3& up,
                      const Vector3& velocityPerSecond)
{
    AudioSystem& audio = AudioSystem::Get();
    if (!audio.device)
        return;
    audio.listener = position;
    audio.device->SetListener(ToDevice(position), ToDevice(forward), ToDevice(up), ToDevice(velocityPerSecond));
}

Vector3 GetAudioListenerPosition()
{
    return AudioSystem::Get().listener;
}

void SetAudioMuted(bool muted)
{
    if (AudioDevice* device = GetAudioDevice())
        device->SetMasterGain(muted ? 0.0f : 1.0f);
}

void SetAudioFilter(int filter)
{
    AudioSystem& audio = AudioSystem::Get();
    if (!audio.device)
        return;
    if (filter < 0 || filter >= kAudioFilterCount) {
        LogError("SetAudioFilter: no such filter; filter=%d", filter);
        return;
    }
    audio.filter = filter;
    // Free channels are set too: their owner is null, and ApplyFilter then gives them the filter
    // as it would for a sample.
    for (int i = 0; i < audio.ChannelCount(); ++i)
        audio.ApplyFilter(i, audio.owners[i]);
}

int GetAudioFilter()
{
    const AudioSystem& audio = AudioSystem::Get();
    return audio.device ? audio.filter : kAudioFilterNone;
}
