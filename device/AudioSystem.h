#pragma once
// AudioSystem: the state behind device/Audio.h and device/Sound.h, shared by their two source
// files only. Nothing outside those two includes this header.

#include "core/Clock.h"
#include "device/Audio.h"
#include "device/Sound.h"
#include "platform/AudioDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct AudioSystem {
    // Room for the most voices a device has; the channels in use are the device's.
    static constexpr int kChannelCapacity = AudioDevice::kMaxVoiceCount;

    // One uploaded asset: the device buffer and what the sound file said of its samples.
    struct Asset {
        AudioBufferId buffer = 0;
        SoundFile info;  // data points nowhere: the samples live in the device
    };

    std::unique_ptr<AudioDevice> device;  // null while audio is off
    Sound* owners[kChannelCapacity] = {};  // the sound on each channel
    Vector3 listener;
    int filter = kAudioFilterNone;
    AudioEffect effects[kAudioFilterCount] = {};  // the device effect of each filter, None when missing
    std::string musicPath;                        // the music last started, empty when none
    std::map<std::string, Asset, std::less<>> assets;
    AudioVolumes* volumes = nullptr;              // null: the configuration values
    std::uint32_t generation = 0;                 // counts starts: buffers belong to one device
    std::uint32_t (*clock)() = &GetMilliseconds;  // ms, the clock of the sounds' ages

    static AudioSystem& Get();

    // The channels: one for each voice of the device (0 while audio is off).
    int ChannelCount() const { return device ? device->VoiceCount() : 0; }

    AudioVolumes& Volumes();
    // The channel for a new sound, taking it from a lower-ranked sound if need be; -1 when none.
    int AllocateChannel(Sound* sound);
    // Ends the channel's sample and forgets its owner, destroying an auto-delete owner.
    void EvictOwner(int channel);
    // The body of UpdateVolume, which every volume change goes through.
    void ApplyVolume(Sound* sound);
    void ApplyFilter(int channel, const Sound* sound);
    // The asset's buffer, uploading the file on first use; null after logging on failure.
    const Asset* LoadAsset(const char* path);
    std::uint32_t NowMs() const;
};
