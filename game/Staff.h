#pragma once
// Staff: an animated person beside the cars (race queens, drivers, engineers) in the garage and on
// the podium after a race. The figure is a skinned mesh with a set of bone motions; whenever one
// motion ends the next is picked at random, from the follow-ups the ended motion names or else
// from the whole set by weight, so the figure idles naturally. A figure can hold a prop that
// follows one of its bones.
//
// Data, under "staff.<catalogue name>":
//
//     folder Stage/Staff
//     mesh figure.nod                    # "<folder>/<mesh>"
//     animation
//         garage                         # a set, named by the caller
//             "idle.vra"                 # "<folder>/<name>"
//                 ratio 0.7
//                 followedBy ( "wave.vra" ( ratio 1 ) )
//             "wave.vra" ( ratio 0.3 )
//
//     Staff* staff = new Staff(animationManager);
//     if (staff->Load("driver", driverId, "garage")) {
//         staff->AlignToLocator(staff->FindLocator("root"), placeLocator);
//         staff->Attach(env->CreateEntity(kEntityGroupZero));
//         staff->AttachProp("Stage/Staff/trophy.nod", "hand");
//     }
//     ...
//     env->RemoveEntity(staff->Detach());
//     staff->Release();
//
// A figure destroyed or detached while a motion plays leaves nothing running in the animation
// manager. Main thread only.

#include "render/Node.h"

#include <map>
#include <string>
#include <vector>

class AnimationManager;
class BoneAnimation;
class DataNode;
class Entity;
class MersenneTwister;

struct StaffAnimation {
    struct FollowUp {
        std::string path;
        float ratio = 0.0f;
    };
    float ratio = 0.0f;              // the weight of a pick from the whole set
    std::vector<FollowUp> followedBy;
};

class Staff : public Node {
public:
    // manager: where the motions play (not owned; may be null: nothing plays).
    explicit Staff(AnimationManager* manager);
    ~Staff() override;

    // The figure of the catalogue id in type ("driver", "raceQueen", "engineer") with its set of
    // motions: false after a log line when the data, the set or every motion of it is missing.
    bool Load(const char* type, int id, const char* set);
    // The same from the character's data node (named in the messages by its path).
    bool LoadFrom(const DataNode& character, const char* set);
    // The entity takes the figure and its first motion plays; false when none could be played.
    bool Attach(Entity* newEntity);
    // Stops the motion and hands back the entity (its node cleared); null when not attached.
    Entity* Detach();
    Entity* GetEntity() const { return entity; }
    // Stops and deletes the motion.
    void StopAnimation();
    // A prop loaded from propFile follows the bone named by the first attribute of this figure's
    // locator staffLocator, held at the prop's first locator.
    bool AttachProp(const char* propFile, const char* staffLocator);

    // The next motion after the current one (its follow-ups, else by weight) is loaded and
    // played; false when the set is empty or the motion cannot be loaded.
    bool ChooseAnimation();
    // A path of the set by weight: the first whose running sum of ratios exceeds a draw in
    // [0, 1]; the first of the set when none does. Empty for an empty set.
    std::string ChooseByRatio();
    // The pick from the current motion's follow-ups alone (empty when none is reached), or by
    // weight; the current path becomes the pick. The figure's own draws come from generator.
    std::string PickNext(MersenneTwister& generator);

    const std::map<std::string, StaffAnimation>& GetAnimations() const { return animations; }
    const std::string& GetCurrentPath() const { return currentPath; }
    void SetCurrentPath(const std::string& path) { currentPath = path; }
    BoneAnimation* GetAnimation() const { return animation; }

    // When the motion ends while attached, the next is chosen.
    void OnAnimationEnd(Animation* ended) override;

private:
    std::string ByRatio(MersenneTwister& generator) const;

    AnimationManager* manager = nullptr;            // not owned
    std::map<std::string, StaffAnimation> animations;   // by motion path
    BoneAnimation* animation = nullptr;             // owned
    std::string currentPath;
    Entity* entity = nullptr;                       // not owned
    std::string dataPath;                           // the character's data node, for messages
};
