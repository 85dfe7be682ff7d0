#include "render/AnimationManager.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "render/AnimSequence.h"
#include "render/Animatable.h"
#include "render/Animation.h"

#include <algorithm>

namespace {

template <class T>
Animation* CreateAnimationOf()
{
    return new T();
}

}  // namespace

AnimationManager::AnimationManager()
{
    RegisterClass("sequence", &CreateAnimationOf<AnimSequence>);
    RegisterClass("composite", &CreateAnimationOf<CompositeAnim>);
}

AnimationManager::~AnimationManager()
{
    for (Animation* animation : running)
        animation->runningIn = nullptr;
}

bool AnimationManager::RegisterClass(std::string_view name, Animation* (*creator)())
{
    return registry.emplace(std::string(name), creator).second;
}

Animation* AnimationManager::CreateAnimation(const DataNode& node)
{
    const DataNode* definition = &node;
    if (const char* ref = node.GetString("ref", nullptr); ref != nullptr && definitionLookup) {
        definition = definitionLookup(ref);
        if (definition == nullptr) {
            LogError("unknown animation %s.", ref);
            return nullptr;
        }
    }
    const char* type = definition->GetString("type", "");
    auto it = registry.find(std::string_view(type));
    if (it == registry.end()) {
        LogError("unknown animation %s.", type);
        return nullptr;
    }
    Animation* animation = it->second();
    if (animation == nullptr || !animation->Load(*definition, *this)) {
        LogError("failed to evaluate animation %s.", type);
        delete animation;
        return nullptr;
    }
    return animation;
}

void AnimationManager::Play(Animation* animation, bool forward)
{
    if (animation == nullptr || IsRunning(animation))
        return;
    animation->Start(forward);
    if (Animatable* target = animation->GetTarget())
        target->OnAnimationStart(animation);
    animation->Update(0);
    // An animation belongs to one manager's list at a time.
    if (animation->runningIn != nullptr && animation->runningIn != this)
        animation->runningIn->Remove(animation);
    running.push_back(animation);
    animation->runningIn = this;
}

void AnimationManager::Stop(Animation* animation)
{
    if (animation == nullptr)
        return;
    Remove(animation);
    FinishAnimation(animation);
}

bool AnimationManager::IsRunning(const Animation* animation) const
{
    return std::find(running.begin(), running.end(), animation) != running.end();
}

void AnimationManager::Remove(Animation* animation)
{
    auto it = std::find(running.begin(), running.end(), animation);
    if (it == running.end())
        return;
    const int index = static_cast<int>(it - running.begin());
    running.erase(it);
    // The walk of Update continues with the animation that took the removed one's place.
    if (walkIndex >= 0 && index <= walkIndex)
        --walkIndex;
    animation->runningIn = nullptr;
}

void AnimationManager::FinishAnimation(Animation* animation)
{
    if (animation == nullptr)
        return;
    animation->Stop();
    if (Animatable* target = animation->GetTarget())
        target->OnAnimationEnd(animation);
}

void AnimationManager::Forget(Animation* animation)
{
    Remove(animation);
    std::replace(finished.begin(), finished.end(), animation, static_cast<Animation*>(nullptr));
}

void AnimationManager::Update(std::uint32_t now)
{
    if (lastUpdate == 0) {
        lastUpdate = now;
        return;
    }
    const std::int32_t dt = static_cast<std::int32_t>(now - lastUpdate);
    if (dt < 1) {
        lastUpdate = now;
        return;
    }
    finished.clear();
    for (walkIndex = 0; walkIndex < static_cast<int>(running.size()); ++walkIndex) {
        Animation* animation = running[walkIndex];
        animation->Update(dt);
        // The animation may have been removed by its own update; only a listed one finishes here.
        if (walkIndex >= 0 && walkIndex < static_cast<int>(running.size()) && running[walkIndex] == animation &&
            animation->IsFinished()) {
            Remove(animation);
            finished.push_back(animation);
        }
    }
    walkIndex = -1;
    // Targets hear of the ends only after every animation had its time for this frame. The list
    // is walked by index: a target may destroy an animation that is still to be notified.
    for (std::size_t i = 0; i < finished.size(); ++i)
        if (finished[i] != nullptr)
            FinishAnimation(finished[i]);
    finished.clear();
    lastUpdate = now;
}
