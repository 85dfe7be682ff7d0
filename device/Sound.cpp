/*
 * Makes sounds, plays them on the device's channels and starts and stops the music. CreateFromSpec
 * turns a data node into a Sound over a shared buffer from AudioSystem's assets, while PlayMusic
 * builds one over a mapped file. Play obtains a channel and pushes the stored settings to its
 * voice; the setters store their value first and forward it only while a channel is held, so
 * settings made before playing are not lost. A channel is linked from both ends, sound->channel
 * and AudioSystem::owners, and Stop undoes both.
 */
#include "device/Sound.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/EffectsRandom.h"
#include "core/ResourceManager.h"
#include "core/Text.h"
#include "device/Audio.h"
#include "device/AudioSystem.h"

#include <cstdlib>
#include <cstring>

namespace {

AudioVector SoundToDevice(const Vector3& v)
{
    return {v.x, v.y, v.z};
}

float DistanceSquared(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

Sound::Sound() = default;
Sound::~Sound() = default;

// ---- Creation ----

const AudioSystem::Asset* AudioSystem::LoadAsset(const char* path)
{
    // Only successful loads are stored, so a path that failed is opened again on the next request.
    if (auto it = assets.find(path); it != assets.end())
        return &it->second;
    ResourceManager* resources = GetResourceManager();
    MappedView* view = resources ? resources->OpenMapped(path) : nullptr;
    if (!view) {
        LogError("Failed to open audio file; file=%s", path);
        return nullptr;
    }
    Asset asset;
    AudioBufferId buffer = 0;
    if (asset.info.Read(view))
        buffer = device->CreateBuffer(asset.info.data, asset.info.length, static_cast<int>(asset.info.rate),
                                      asset.info.bitsPerSample, asset.info.channels);
    // The device holds its own copy of the samples: the file is not needed any more.
    resources->ReleaseMapped(view);
    // Still 0 when the file could not be parsed as well as when the device refused the buffer.
    if (buffer == 0) {
        LogError("failed to load sound; path=%s", path);
        return nullptr;
    }
    asset.buffer = buffer;
    // The view was released above, so this pointer would dangle in the stored asset and in the
    // info that each sound copies from it.
    asset.info.data = nullptr;
    return &assets.emplace(path, asset).first->second;
}

Sound* Sound::CreateFromSpec(const char* specPath)
{
    AudioSystem& audio = AudioSystem::Get();
    if (!audio.device || !specPath)
        return nullptr;
    DataNode* root = GetDataRoot();
    DataNode* spec = root ? root->Find(specPath) : nullptr;
    if (!spec) {
        LogError("No such audio spec %s", specPath);
        return nullptr;
    }
    const bool is3d = std::strcmp(spec->GetString("type", "3d"), "3d") == 0;
    const float specVolume = static_cast<float>(std::atof(spec->GetString("volume", "1.0")));
    const bool looping = std::strcmp(spec->GetString("looping", "false"), "true") == 0;
    DataNode* assets = spec->Find("assets");
    const int assetCount = assets ? assets->ChildCount() : 0;
    // Must come before the random pick, which needs at least one child to choose from.
    if (assetCount == 0) {
        LogError("Audio spec %s has no assets", specPath);
        return nullptr;
    }
    // RandomIntBelow draws as RandomInt does but never gives assetCount itself.
    const char* assetPath = assets->ChildAt(EffectsRandom().RandomIntBelow(0, assetCount))->Name();
    const AudioSystem::Asset* asset = audio.LoadAsset(assetPath);
    if (!asset)
        return nullptr;

    Sound* sound = new Sound;
    sound->kind = is3d ? kSample3d : kSample2d;
    sound->buffer = asset->buffer;
    // Play compares this with the current audio start, so a buffer id from an earlier device is
    // never handed to a new one.
    sound->generation = audio.generation;
    sound->info = asset->info;
    sound->looping = looping;
    sound->playbackRate = static_cast<int>(asset->info.rate);
    sound->specVolume = specVolume;
    sound->creationTime = audio.NowMs();
    SafeStrcpy(sound->name, sizeof(sound->name), assetPath);
    SetVolume(sound, 1.0f);
    // Without a "distance" node the sound keeps the defaults of its class, the same 10 and 100.
    if (is3d && spec->Find("distance"))
        SetDistances(sound, spec->GetFloat("distance.min", 10.0f), spec->GetFloat("distance.max", 100.0f));
    return sound;
}

void Sound::PlayOnce(const char* specPath)
{
    if (Sound* sound = CreateFromSpec(specPath)) {
        // Set before Play, which destroys an auto-delete sound itself when no channel is found.
        // The pointer must not be used after Play for the same reason.
        sound->autoDelete = true;
        Play(sound);
    }
}

// ---- Playback ----

void Sound::Play(Sound* sound)
{
    AudioSystem& audio = AudioSystem::Get();
    if (!sound || !audio.device || sound->generation != audio.generation)
        return;
    AudioDevice& device = *audio.device;
    int channel = sound->channel;
    if (channel >= 0) {
        // A sound that is already playing is left alone. A sample that holds a channel but is not
        // playing is simply started again, as its voice was set up by an earlier Play.
        if (device.VoiceGetStatus(channel) == VoiceStatus::Playing)
            return;
        if (sound->kind != kMusic) {
            device.VoicePlay(channel);
            return;
        }
        // A finished stream is started again from its beginning below.
    } else {
        channel = audio.AllocateChannel(sound);
        if (channel < 0) {
            // Once for a sound that keeps asking (a loop tried again every frame), not every time.
            if (!sound->channelRefused)
                LogInfo("Failed to allocate audio channel");
            sound->channelRefused = true;
            if (sound->autoDelete)
                Destroy(sound);
            return;
        }
        sound->channelRefused = false;
    }

    device.VoiceStop(channel);
    if (sound->kind == kMusic) {
        // Voices are reused, so whatever a 3-D sample may have left in this one is overwritten
        // before the stream starts.
        device.VoiceSetSpatial(channel, false);
        device.VoiceSetPitch(channel, 1.0f);
        audio.ApplyFilter(channel, sound);
        UpdateVolume(sound);
        // The stream is given the mapped file's bytes, which is why the view is kept until
        // Destroy.
        if (!device.VoicePlayStream(channel, sound->file->data, sound->file->size, sound->looping))
            Stop(sound);  // the device has logged why; auto-delete music goes with it
        return;
    }
    device.VoiceSetBuffer(channel, sound->buffer);
    device.VoiceSetSpatial(channel, sound->kind == kSample3d);
    if (sound->kind == kSample3d) {
        device.VoiceSetPosition(channel, SoundToDevice(sound->position));
        device.VoiceSetVelocity(channel, SoundToDevice(sound->velocity));
        device.VoiceSetDistances(channel, sound->minDistance, sound->maxDistance);
    }
    audio.ApplyFilter(channel, sound);
    // Goes through the setter to turn the stored rate into a pitch; it may have been set while no
    // channel was held.
    SetPlaybackRate(sound, sound->playbackRate);
    device.VoiceSetLooping(channel, sound->looping);
    UpdateVolume(sound);
    device.VoicePlay(channel);
}

// The channel is given up before the sound is destroyed, so owners never keeps a pointer to a
// deleted sound. For an auto-delete sound the caller's pointer is dead when this returns.
void Sound::Stop(Sound* sound)
{
    AudioSystem& audio = AudioSystem::Get();
    if (!sound)
        return;
    if (sound->channel >= 0 && audio.device) {
        audio.device->VoiceStop(sound->channel);
        audio.owners[sound->channel] = nullptr;
    }
    sound->channel = -1;
    if (sound->autoDelete)
        Destroy(sound);
}

void Sound::Destroy(Sound* sound)
{
    if (!sound)
        return;
    // Stop and Destroy call each other. Clearing the flag first ends that: the Stop below then
    // only frees the channel and does not come back here to delete the sound twice.
    sound->autoDelete = false;
    Stop(sound);
    // Only music has a file. It must go back the way it was opened, and the cast to MappedFile is
    // valid only for a view from OpenMappedFile.
    if (sound->file) {
        if (sound->fileMappedDirectly)
            CloseMappedFile(static_cast<MappedFile*>(sound->file));
        else if (ResourceManager* resources = GetResourceManager())
            resources->ReleaseMapped(sound->file);
    }
    delete sound;
}

bool Sound::IsPlaying(const Sound* sound)
{
    AudioSystem& audio = AudioSystem::Get();
    return sound && sound->channel >= 0 && audio.device &&
           audio.device->VoiceGetStatus(sound->channel) == VoiceStatus::Playing;
}

// Starts the voice on the channel the sound already holds. Unlike Play it neither allocates a
// channel nor sends any settings.
void Sound::Resume(Sound* sound)
{
    AudioSystem& audio = AudioSystem::Get();
    if (sound && sound->channel >= 0 && audio.device)
        audio.device->VoicePlay(sound->channel);
}

// ---- Setters ----

void Sound::SetPosition(Sound* sound, const Vector3& position)
{
    if (!sound)
        return;
    // Kept for every kind, though only a 3-D sample passes it on to the device.
    sound->position = position;
    AudioSystem& audio = AudioSystem::Get();
    if (sound->channel >= 0 && sound->kind == kSample3d && audio.device)
        audio.device->VoiceSetPosition(sound->channel, SoundToDevice(position));
}

void Sound::SetVelocity(Sound* sound, const Vector3& unitsPerSecond)
{
    if (!sound)
        return;
    sound->velocity = unitsPerSecond;
    AudioSystem& audio = AudioSystem::Get();
    if (sound->channel >= 0 && sound->kind == kSample3d && audio.device)
        audio.device->VoiceSetVelocity(sound->channel, SoundToDevice(unitsPerSecond));
}

void Sound::SetDistances(Sound* sound, float minimum, float maximum)
{
    if (!sound)
        return;
    sound->minDistance = minimum;
    sound->maxDistance = maximum;
    AudioSystem& audio = AudioSystem::Get();
    if (sound->channel >= 0 && sound->kind == kSample3d && audio.device)
        audio.device->VoiceSetDistances(sound->channel, minimum, maximum);
}

void Sound::SetVolume(Sound* sound, float volume)
{
    if (!sound)
        return;
    sound->userVolume = volume;
    UpdateVolume(sound);
}

// For samples recorded at 22050 Hz, asking for 33075 gives a pitch of 1.5. An info rate of 0 skips
// the device call and with it a division by zero.
void Sound::SetPlaybackRate(Sound* sound, int hertz)
{
    if (!sound)
        return;
    sound->playbackRate = hertz;
    AudioSystem& audio = AudioSystem::Get();
    // The device plays at a ratio of the samples' own rate; music streams at its file's rate.
    if (sound->channel >= 0 && sound->kind != kMusic && audio.device && sound->info.rate > 0)
        audio.device->VoiceSetPitch(sound->channel, static_cast<float>(hertz) / static_cast<float>(sound->info.rate));
}

// ---- Ranking ----

int Sound::Compare(const Sound& a, const Sound& b)
{
    // The values of Kind are the ranking itself, so reordering that enum would change which sounds
    // lose their channels.
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.looping != b.looping)
        return a.looping ? 1 : -1;
    // The unsigned difference read as signed survives a wrap of the millisecond clock: 5 -
    // 0xFFFFFFFB is 10, so a counts as newer. This holds while the two times are less than 2^31 ms
    // apart, about 24 days.
    if (a.kind != kSample3d)
        return static_cast<int>(static_cast<std::int32_t>(a.creationTime - b.creationTime));
    const Vector3 listener = AudioSystem::Get().listener;
    // Squared distances order the same as real ones and save the roots. The farther sound ranks
    // lower; at equal distance the result is -1 whichever way round the two are passed, so it is a
    // that yields.
    return DistanceSquared(a.position, listener) >= DistanceSquared(b.position, listener) ? -1 : 1;
}

// ---- Music ----

void PlayMusic(const char* path, bool looping)
{
    AudioSystem& audio = AudioSystem::Get();
    if (!audio.device || !path)
        return;
    // The same music is left alone only while it still plays: once it has ended (and gone),
    // asking for it again starts it again.
    if (audio.musicPath == path) {
        for (Sound* owner : audio.owners) {
            if (owner && owner->GetKind() == Sound::kMusic)
                return;
        }
    }
    // Stays empty if the file cannot be opened below, so the next request for the same path is
    // tried afresh.
    audio.musicPath.clear();
    StopMusic();

    MappedView* file = nullptr;
    bool direct = false;
    // A file on disk takes precedence over the resource manager. If it exists but cannot be
    // mapped, the resource manager is not asked.
    if (FileExists(path)) {
        file = OpenMappedFile(path);
        direct = file != nullptr;
    } else if (ResourceManager* resources = GetResourceManager()) {
        file = resources->OpenMapped(path);
    }
    if (!file) {
        LogError("Failed to open music file; path=%s", path);
        return;
    }
    Sound* music = new Sound;
    music->kind = Sound::kMusic;
    music->file = file;
    music->fileMappedDirectly = direct;
    // Has to be set before Play, so that a stream that gets no channel or fails to start is
    // destroyed along with its file.
    music->autoDelete = true;
    music->looping = looping;
    music->creationTime = audio.NowMs();
    music->generation = audio.generation;
    // "theme.ogg" gives ".ogg"; a path without a dot gives just ".".
    const char* dot = std::strrchr(path, '.');
    SafeStrcpy(music->fileType, sizeof(music->fileType), dot ? dot : ".");
    SafeStrcpy(music->name, sizeof(music->name), path);
    Sound::Play(music);
    // Uses path and not music, which Play may already have destroyed.
    audio.musicPath = path;
}

void StopMusic()
{
    AudioSystem& audio = AudioSystem::Get();
    if (!audio.device)
        return;
    for (int i = 0; i < audio.ChannelCount(); ++i) {
        if (audio.owners[i] && audio.owners[i]->GetKind() == Sound::kMusic)
            audio.EvictOwner(i);
    }
    audio.musicPath.clear();
}

// Holding a channel is not enough: the voice must report that it is playing, so a stream that has
// ended but still owns its channel does not count.
bool IsMusicPlaying()
{
    AudioSystem& audio = AudioSystem::Get();
    if (!audio.device)
        return false;
    for (int i = 0; i < audio.ChannelCount(); ++i) {
        if (audio.owners[i] && audio.owners[i]->GetKind() == Sound::kMusic &&
            audio.device->VoiceGetStatus(i) == VoiceStatus::Playing)
            return true;
    }
    return false;
}
