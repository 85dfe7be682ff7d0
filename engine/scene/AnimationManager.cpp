#include "engine/scene/AnimationManager.h"

void AnimationManager::Update(std::uint32_t now)
{
    lastElapsed = now - lastUpdateTime;
    lastUpdateTime = now;
}
