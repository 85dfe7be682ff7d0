/*
 * Plays one looked-up sound per update and silences the one before it, remembering it in current;
 * surfaces outside the three listed keep null slots and so are silent.
 */
#include "car/SurfaceSoundSet.h"

#include "core/Text.h"
#include "device/Sound.h"
#include "render/Material.h"

namespace {

constexpr int kSoundSurfaces[] = {1, 2, 9};  // road, grass, sand

}  // namespace

SurfaceSoundSet::~SurfaceSoundSet() { Clear(); }

void SurfaceSoundSet::Clear()
{
    for (Sound*& sound : slots) {
        Sound::Destroy(sound);
        sound = nullptr;
    }
    // current points at one of the slots just destroyed, so it must not outlive them.
    current = nullptr;
}

void SurfaceSoundSet::Load(const char* prefix, int level)
{
    Clear();
    char spec[128];
    for (int surface : kSoundSurfaces) {
        SafeSnprintf(spec, sizeof spec, "sound.%s_%s", prefix, SurfaceTypeName(surface));
        slots[surface] = Sound::CreateFromSpec(spec);
    }
    fullLevel = level;
}

void SurfaceSoundSet::Update(int level, int surface, const Vector3& position, const Vector3& velocity)
{
    Sound* sound = GetSound(surface);
    // Stopping comes before the null check below, so that moving onto a surface without a sound
    // still ends the previous one.
    if (current && current != sound && Sound::IsPlaying(current))
        Sound::Stop(current);
    current = sound;
    if (!sound)
        return;
    // A set without a full level plays every positive level at full volume.
    Sound::SetVolume(sound, fullLevel > 0 ? float(level) / float(fullLevel) : 1.0f);
    if (level > 0) {
        Sound::SetPosition(sound, position);
        Sound::SetVelocity(sound, velocity);
        if (!Sound::IsPlaying(sound))
            Sound::Play(sound);
    } else {
        Sound::Stop(sound);
    }
}
