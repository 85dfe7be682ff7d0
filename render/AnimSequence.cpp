#include "render/AnimSequence.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "render/AnimationManager.h"

#include <cstring>

AnimGroup::~AnimGroup()
{
    for (Animation* child : children)
        delete child;
}

void AnimGroup::SetTarget(Animatable* newTarget)
{
    target = newTarget;
    for (Animation* child : children)
        child->SetTarget(newTarget);
}

void AnimGroup::Stop()
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        (*it)->Stop();
}

void AnimGroup::AddChild(Animation* child)
{
    if (child != nullptr)
        children.push_back(child);
}

bool AnimGroup::LoadChildren(const DataNode& node, AnimationManager& manager, const char* failText)
{
    for (DataNode* child = node.FirstChild(); child != nullptr; child = child->Next()) {
        if (std::strcmp(child->Name(), "anim") != 0)
            continue;
        Animation* animation = manager.CreateAnimation(*child);
        if (animation == nullptr) {
            LogError("%s", failText);
            return false;
        }
        children.push_back(animation);
    }
    return true;
}

bool AnimSequence::Load(const DataNode& node, AnimationManager& manager)
{
    Animation::Load(node, manager);
    return LoadChildren(node, manager, "failed to evaluate animation sequence.");
}

void AnimSequence::Start(bool playForward)
{
    forward = playForward;
    for (Animation* child : children)
        child->Start(playForward);
    current = 0;
}

int AnimSequence::Update(int ms)
{
    int remaining = ms;
    do {
        if (IsFinished())
            break;
        Animation* child = children[current];
        remaining = child->Update(remaining);
        // A child that hands time back without finishing would keep the loop going for ever.
        if (!child->IsFinished())
            break;
        ++current;
    } while (remaining > 0);
    return 0;
}

bool AnimSequence::IsFinished() const
{
    return current >= static_cast<int>(children.size());
}

bool CompositeAnim::Load(const DataNode& node, AnimationManager& manager)
{
    Animation::Load(node, manager);
    return LoadChildren(node, manager, "failed to evaluate animations.");
}

void CompositeAnim::Start(bool playForward)
{
    forward = playForward;
    for (Animation* child : children)
        child->Start(playForward);
}

int CompositeAnim::Update(int ms)
{
    for (Animation* child : children)
        if (!child->IsFinished())
            child->Update(ms);
    return 0;
}

bool CompositeAnim::IsFinished() const
{
    for (const Animation* child : children)
        if (!child->IsFinished())
            return false;
    return true;
}
