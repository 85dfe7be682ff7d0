#pragma once
// AnimationManager: runs the animations that were started, once per frame, and makes
// animations by class name from data nodes.
//
// The scene manager owns one. Each frame it is given the absolute engine time and works out its
// own elapsed time from the time it was last given; every running animation gets that time, and
// those that finish are stopped and their targets told, in the order they finished, after all
// updates of the frame. After a scene switch behind the loading screen the scene manager sets
// the reference time so that the loading is not counted.
//
//     manager.RegisterClass("alpha", &CreateInstance<AlphaAnim>);   // engine start-up
//     Animation* anim = manager.CreateAnimation(*definition);          // null when refused
//     manager.Play(anim, true);
//     manager.Update(device.GetTimeMs());
//
// The running list does not own the animations; an animation destroyed while running leaves
// the list by itself. The classes "sequence" and "composite" are registered at construction.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class Animation;
class DataNode;

class AnimationManager {
public:
    // Class name to creator (the same map type as the widget toolkit's class factory maps).
    using Registry = std::map<std::string, Animation* (*)(), std::less<>>;
    // The definition registered under an id (the scene manager's id table), or null.
    using DefinitionLookup = std::function<const DataNode*(const char* id)>;

    AnimationManager();
    ~AnimationManager();
    AnimationManager(const AnimationManager&) = delete;
    AnimationManager& operator=(const AnimationManager&) = delete;

    // Adds a class; false when the name is taken (the first creator stays).
    bool RegisterClass(std::string_view name, Animation* (*creator)());
    Registry& GetRegistry() { return registry; }
    // Where "ref" keys of definitions are resolved; without one a "ref" is not followed.
    void SetDefinitionLookup(DefinitionLookup lookup) { definitionLookup = std::move(lookup); }

    // A new animation from a definition ("type" names the class; "ref" names a registered
    // definition to use instead); null, logged, when the class is unknown or the load fails.
    Animation* CreateAnimation(const DataNode& node);

    // Starts animation (no change when it is running already): Start, the target's
    // OnAnimationStart, an update of 0 ms for the first pose, then into the running list.
    void Play(Animation* animation, bool forward);
    // Out of the running list (if there), then Stop and the target's OnAnimationEnd, whether
    // or not it was running.
    void Stop(Animation* animation);
    bool IsRunning(const Animation* animation) const;
    // Out of the running list without stopping or notifying.
    void Remove(Animation* animation);
    // The animation's Stop, then its target's OnAnimationEnd.
    void FinishAnimation(Animation* animation);

    // Advances every running animation to now (absolute ms). The first call only records now.
    void Update(std::uint32_t now);
    // The reference time of the next Update (0 makes the next Update only record its time).
    void SetLastUpdateTime(std::uint32_t now) { lastUpdate = now; }
    std::uint32_t GetLastUpdateTime() const { return lastUpdate; }
    int GetRunningCount() const { return static_cast<int>(running.size()); }

private:
    friend class Animation;
    // An animation going away: forgotten by the running and finished lists.
    void Forget(Animation* animation);

    Registry registry;                   // class name to creator
    DefinitionLookup definitionLookup;   // resolves "ref" keys
    std::vector<Animation*> running;     // started animations, in play order (not owned)
    std::vector<Animation*> finished;    // those that finished during the current Update
    int walkIndex = -1;                  // index of the animation being updated, -1 outside Update
    std::uint32_t lastUpdate = 0;        // ms of the last Update; 0 = none yet
};
