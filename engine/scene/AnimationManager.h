#pragma once
// AnimationManager: runs the animations of widgets and nodes once per frame, on the engine
// clock, and keeps the registry of animation classes by name ("alpha", "trans", "zoom", ...).
//
// The scene manager owns the one instance. Each frame it is given the absolute engine time and
// works out its own elapsed time from the time it was last given; after a scene switch behind
// the loading screen the scene manager resets that time, so the loading is not seen as elapsed.
//
//     manager.Update(device.GetTimeMs());
//     manager.SetLastUpdateTime(now);            // after loading
//
// The registry is filled at engine start-up; the animations themselves arrive with the
// animation framework of the scene graph. Main thread only.

#include "ui/ClassFactory.h"

#include <cstdint>

class Animation;

class AnimationManager {
public:
    using Registry = FactoryMap<Animation>;

    // Advances every running animation to now (absolute engine milliseconds).
    void Update(std::uint32_t now);
    void SetLastUpdateTime(std::uint32_t now) { lastUpdateTime = now; }
    std::uint32_t GetLastUpdateTime() const { return lastUpdateTime; }
    // The elapsed time the last Update worked with.
    std::uint32_t GetLastElapsed() const { return lastElapsed; }

    Registry& GetRegistry() { return registry; }

private:
    Registry registry;               // animation classes by name
    std::uint32_t lastUpdateTime = 0;
    std::uint32_t lastElapsed = 0;
};
