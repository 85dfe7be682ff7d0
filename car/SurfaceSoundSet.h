#pragma once
// SurfaceSoundSet: one kind of tyre noise (skidding, slipping or spinning) with a sound per
// surface, of which the car plays the one of the surface under it.
//
// Only road, grass and sand have sounds, made from the audio specs "sound.<prefix>_<surface>"
// ("sound.skid_road", ...); a car on any other surface is silent. The level comes from the
// car's visual state each presentation step and sets the volume against the level that plays at
// full volume; a level of 0 stops the sound.
//
//   SurfaceSoundSet skid;
//   skid.Load("skid", 28);
//   ... each step: skid.Update(level, surface, position, velocity);
//
// The set owns its sounds. Main thread only.

#include "core/Vector.h"

class Sound;

class SurfaceSoundSet {
public:
    static constexpr int kSurfaceSlots = 10;

    SurfaceSoundSet() = default;
    ~SurfaceSoundSet();
    SurfaceSoundSet(const SurfaceSoundSet&) = delete;
    SurfaceSoundSet& operator=(const SurfaceSoundSet&) = delete;

    // Drops the sounds it had and makes those of road, grass and sand; fullLevel plays at volume 1.
    void Load(const char* prefix, int fullLevel);
    // The surface's sound at level / fullLevel, placed at position and moving at velocity (per
    // second); any other sound of the set stops.
    void Update(int level, int surface, const Vector3& position, const Vector3& velocity);

    Sound* GetCurrent() const { return current; }
    Sound* GetSound(int surface) const { return surface >= 0 && surface < kSurfaceSlots ? slots[surface] : nullptr; }
    int GetFullLevel() const { return fullLevel; }

private:
    void Clear();

    Sound* current = nullptr;            // the surface's sound of the last update, null when none
    Sound* slots[kSurfaceSlots] = {};    // by surface index, owned
    int fullLevel = 1;
};
