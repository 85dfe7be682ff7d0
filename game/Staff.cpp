/*
 * Loads an animated figure and keeps it moving. Load resolves a catalogue id to a data node, and
 * LoadFrom reads the mesh and the table of weighted motions from it. Attach then plays a first
 * motion, and each OnAnimationEnd picks another through ChooseAnimation until Detach clears the
 * entity. The table is keyed by full motion path, and currentPath links one pick to the next.
 */
#include "game/Staff.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/Random.h"
#include "render/AnimationManager.h"
#include "render/BoneAnimation.h"
#include "render/Locator.h"
#include "render/NodeFileLoad.h"
#include "render/RenderDevice.h"
#include "world/Entity.h"

namespace {

std::string JoinFolder(const char* folder, const char* name)
{
    return std::string(folder) + "/" + name;
}

}  // namespace

Staff::Staff(AnimationManager* manager) : manager(manager) {}

Staff::~Staff()
{
    // Detach takes the figure off its entity and stops the motion; StopAnimation then removes and
    // deletes it.
    if (entity)
        Detach();
    StopAnimation();
}

bool Staff::Load(const char* type, int id, const char* set)
{
    const char* name = IdCatalog::NameOf(type ? type : "", id);
    DataNode* root = GetDataRoot();
    const std::string path = std::string("staff.") + (name ? name : "");
    // An id without a catalogue name is not looked up at all; it ends in the same log line and
    // false.
    const DataNode* character = name && root ? root->Find(path.c_str()) : nullptr;
    if (!character) {
        LogError("Cannot find data for staff.%s", name ? name : "");
        return false;
    }
    return LoadFrom(*character, set);
}

bool Staff::LoadFrom(const DataNode& character, const char* set)
{
    dataPath = character.PathName();
    const char* folder = character.GetString("folder", "");
    // Without a render device the mesh is skipped, but the motions are still read.
    if (gRenderDevice) {
        const char* mesh = character.GetString("mesh", "");
        LoadNodeInto(*this, JoinFolder(folder, mesh).c_str());
    }
    // A figure may be loaded again: the earlier motion must leave the manager and be deleted
    // before its pointer is overwritten.
    StopAnimation();
    animation = new BoneAnimation();
    const std::string setPath = std::string("animation.") + (set ? set : "");
    const DataNode* motions = character.Find(setPath.c_str());
    if (!motions) {
        StopAnimation();
        LogError("Can't find %s from %s.", setPath.c_str(), dataPath.c_str());
        return false;
    }
    animations.clear();
    // The old path names a motion of the earlier set, so its follow-ups must not steer the first
    // pick from the new one.
    currentPath.clear();
    for (const DataNode* child = motions->FirstChild(); child; child = child->Next()) {
        StaffAnimation entry;
        entry.ratio = child->GetFloat("ratio", 0.0f);
        if (const DataNode* follow = child->FindChild("followedBy")) {
            // Follow-ups get the same folder prefix as the table's keys; without it PickNext could
            // not find a chosen follow-up as the current motion next time.
            for (const DataNode* next = follow->FirstChild(); next; next = next->Next())
                entry.followedBy.push_back({JoinFolder(folder, next->Name()), next->GetFloat("ratio", 0.0f)});
        }
        animations[JoinFolder(folder, child->Name())] = std::move(entry);
    }
    if (animations.empty()) {
        StopAnimation();
        LogError("No data at animation %s in %s.", set ? set : "", dataPath.c_str());
        return false;
    }
    return true;
}

std::string Staff::ByRatio(MersenneTwister& generator) const
{
    if (animations.empty())
        return std::string();
    // The walk goes in path order, not file order. With idle.vra at 0.7 and wave.vra at 0.3, a
    // draw of 0.5 stops at idle, while 0.8 passes 0.7 and stops at wave.
    const float r = generator.NextFloat();
    float sum = 0.0f;
    for (const auto& [path, entry] : animations) {
        sum += entry.ratio;
        if (sum > r)
            return path;
    }
    return animations.begin()->first;
}

std::string Staff::ChooseByRatio()
{
    return ByRatio(GlobalRandom());
}

std::string Staff::PickNext(MersenneTwister& generator)
{
    if (animations.empty())
        return std::string();
    std::string chosen;
    // Follow-up ratios may sum to less than 1, and the remainder is the chance of falling back to
    // the whole set. With a single follow-up of ratio 0.25, a draw of 0.1 takes it, while 0.6
    // leaves chosen empty and ByRatio makes a second draw.
    if (!currentPath.empty()) {
        const float r = generator.NextFloat();
        const auto current = animations.find(currentPath);
        currentPath.clear();
        if (current != animations.end()) {
            float sum = 0.0f;
            for (const StaffAnimation::FollowUp& next : current->second.followedBy) {
                sum += next.ratio;
                if (sum > r) {
                    chosen = next.path;
                    break;
                }
            }
        }
    }
    if (chosen.empty())
        chosen = ByRatio(generator);
    currentPath = chosen;
    return chosen;
}

bool Staff::ChooseAnimation()
{
    // The pick becomes the current path even if its file then fails to load, so the next call goes
    // on from it.
    const std::string next = PickNext(GlobalRandom());
    if (next.empty() || !animation)
        return false;
    if (!animation->LoadFile(next.c_str()))
        return false;
    animation->SetTarget(this);
    if (manager)
        manager->Play(animation, true);
    return true;
}

bool Staff::Attach(Entity* newEntity)
{
    if (!newEntity)
        return false;
    // Set before the first motion starts, because OnAnimationEnd chooses a successor only while an
    // entity is held.
    entity = newEntity;
    entity->SetNode(this);
    return ChooseAnimation();
}

Entity* Staff::Detach()
{
    Entity* held = entity;
    // Cleared first, so that the motion's end does not choose another.
    entity = nullptr;
    if (held)
        held->SetNode(nullptr);
    if (animation && manager)
        manager->Stop(animation);
    return held;
}

void Staff::StopAnimation()
{
    if (!animation)
        return;
    BoneAnimation* held = animation;
    // Cleared before the manager lets go, so an end reported for this motion no longer matches in
    // OnAnimationEnd. The manager must drop it before the delete, or it would keep a dangling
    // pointer.
    animation = nullptr;
    if (manager)
        manager->Remove(held);
    delete held;
}

bool Staff::AttachProp(const char* propFile, const char* staffLocator)
{
    const Locator* own = staffLocator ? FindLocator(staffLocator) : nullptr;
    // The motion is what moves the prop, so a set must be loaded first; LoadFrom and StopAnimation
    // delete that motion and the tie with it.
    if (!propFile || !own || !animation || !gRenderDevice)
        return false;
    Node* prop = LoadNode(propFile);
    if (!prop)
        return false;
    AddChild(prop);
    const char* propLocator = prop->GetLocatorCount() > 0 ? prop->GetLocator(0).name.c_str() : "";
    animation->AttachNode(prop, staffLocator, propLocator);
    prop->Release();
    return true;
}

void Staff::OnAnimationEnd(Animation* ended)
{
    // An end reported for any motion but the current one is ignored.
    if (ended == animation && entity)
        ChooseAnimation();
}
