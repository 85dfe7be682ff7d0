/*
 * Runs a scene's physics: it owns the entities, places their actors in one of two physics scenes
 * and steps both by the same fixed time. The entity's flags choose the scene at creation and again
 * at release, so they must still select the same one then. AdvanceTime moves the frame clock,
 * StepPhysics lets physics time catch up after saving the old states, and InterpolateEntities
 * blends the saved and new states for drawing. Ray casts, contact pairs and collision groups work
 * on the main scene alone. The process-wide SDK must exist before Create.
 */
#include "world/ScenePhysics.h"

#include "world/Entity.h"
#include "world/PhysicsActor.h"

#include "core/Log.h"
#include "core/Units.h"
#include "platform/Physics.h"
#include "render/FrameProfiler.h"
#include "render/MeshShape.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMaxAngularVelocity = 7.0f;          // rad/s, every body's limit
constexpr std::uint32_t kContactReportFlags = kNotifyOnStartTouch | kNotifyOnEndTouch | kNotifyOnTouch;
constexpr const char* kEmptyZone = " -- empty -- ";

PhysicsVec3 ToScenePhysics(const Vector3& v) { return PhysicsVec3{v.x, v.y, v.z}; }
Vector3 ToSceneVector(const PhysicsVec3& v) { return Vector3{v.x, v.y, v.z}; }

}  // namespace

bool CreatePhysicsSdk()
{
    PhysicsSdk* sdk = NewPhysicsSdk();
    if (!sdk) {
        LogError("Failed to create NovodeX SDK object");
        return false;
    }
    sdk->SetParameter(kParamContinuousCd, 0.0f);
    // StepPhysics writes this same zero before every step, so a scale set elsewhere lasts only
    // until the next one.
    sdk->SetParameter(kParamVisualizationScale, 0.0f);
    sdk->SetParameter(kParamMaxAngularVelocity, kMaxAngularVelocity);
    sdk->SetParameter(kParamVisualizeCollisionShapes, 1.0f);
    sdk->SetParameter(kParamVisualizeCollisionSkeletons, 1.0f);
    SetPhysicsSdk(sdk);
    return true;
}

void ReleasePhysicsSdk()
{
    delete GetPhysicsSdk();
    // A ScenePhysics destroyed after this finds no SDK and does not try to release its scenes
    // through it.
    SetPhysicsSdk(nullptr);
}

PhysicsProfileRows BuildPhysicsProfileRows(const char* label, const PhysicsProfileZone* zones, int count,
                                           std::uint64_t ticksPerSecond)
{
    const double ticksPerMs = double(ticksPerSecond) / 1000.0;
    PhysicsProfileRows rows;
    rows.fill(ProfileRow{kEmptyZone, 6, 0.0f});
    int kept = 0;
    double total = 0.0;
    // An insertion sort into rows 1 to 5. Times of 1, 4, 4 and 2 ms end as 4, 4, 2, 1 with the
    // earlier 4 first, and the fifth row keeps its padding. Zones too quick for a row still count
    // in the total.
    for (int i = 0; i < count; ++i) {
        float ms = float(double(zones[i].ticks) / ticksPerMs);
        total += ms;
        // Before the first kept zone that took less; an equal time keeps the earlier zone first.
        int at = 0;
        while (at < kept && rows[1 + at].milliseconds >= ms)
            ++at;
        if (at >= kProfileZoneRows)
            continue;
        // Moves the quicker zones down from the bottom up, so none is overwritten before it is
        // copied. With all five rows taken, the last one drops out.
        for (int k = std::min(kept, kProfileZoneRows - 1); k > at; --k)
            rows[1 + k] = rows[k];
        rows[1 + at] = ProfileRow{zones[i].name, 6, ms};
        kept = std::min(kept + 1, kProfileZoneRows);
    }
    rows[0] = ProfileRow{label, 5, float(total)};
    return rows;
}

ScenePhysics::~ScenePhysics()
{
    // The actors go with their scenes.
    for (Entity* entity : entities)
        delete entity;
    entities.clear();
    if (PhysicsSdk* sdk = GetPhysicsSdk()) {
        if (scene)
            sdk->ReleaseScene(scene);
        if (effectsScene)
            sdk->ReleaseScene(effectsScene);
    }
}

bool ScenePhysics::Create(float restitution)
{
    if (scene)
        return true;  // made already
    PhysicsSdk* sdk = GetPhysicsSdk();
    if (!sdk) {
        LogError("ScenePhysics: no physics SDK; restitution=%g", double(restitution));
        return false;
    }
    // One description serves both scenes, so they share the same gravity, which points down the z
    // axis.
    PhysicsSceneDesc desc;
    desc.gravity = PhysicsVec3{0, 0, -kStandardGravity};
    desc.contactReport = &contactReport;
    scene = sdk->CreateScene(desc);
    // The effects scene reports nothing, but its bodies collide: the course's movable objects
    // rest on the course's copy there and are knocked over by the cars' kinematic copies, which
    // nothing in it can push back (the race itself never feels them).
    desc.contactReport = nullptr;
    effectsScene = sdk->CreateScene(desc);
    PhysicsMaterial material;
    material.restitution = restitution;
    material.staticFriction = 0.5f;
    material.dynamicFriction = 0.5f;
    scene->SetMaterial(material);
    effectsScene->SetMaterial(material);
    return true;
}

PhysicsScene* ScenePhysics::GetSceneForFlags(std::uint32_t flags) const
{
    return flags & (kEntityEffects | kEntityEffectsGroup2) ? effectsScene : scene;
}

Entity* ScenePhysics::CreateEntity(std::uint32_t flags)
{
    auto* entity = new Entity(flags);
    entity->physics = this;
    RigidActor* actor = nullptr;
    if (flags & kEntityDynamic) {
        BodyDesc body;
        // A placeholder mass and inertia, in force until the caller sets real ones through SetMass
        // or SetMassBox.
        body.mass = 1.0f;
        body.massSpaceInertia = PhysicsVec3{1, 1, 1};
        ActorDesc desc;
        desc.body = &body;
        // Lets a hit shape be traced back to its entity, as Raycast does to report the flags.
        desc.userData = entity;
        actor = GetSceneForFlags(flags)->CreateActor(desc);
        entity->physicsActor = new PhysicsActor();
        entity->physicsActor->SetActor(actor);
        entity->mainActor = actor;
    }
    // The second effects group wins over group zero, and 1 is the default. The number is applied
    // only to effects entities; one without a body has no actor to mark but still records it.
    std::uint32_t group = flags & kEntityEffectsGroup2 ? 2 : flags & kEntityGroupZero ? 0 : 1;
    if (flags & (kEntityEffects | kEntityEffectsGroup2)) {
        if (actor)
            actor->SetGroup(std::uint16_t(group));
        entity->SetCollisionGroup(group);
    }
    entity->SetShadowMode(0);
    entities.push_back(entity);
    return entity;
}

void ScenePhysics::ReleaseEntityActors(Entity* entity)
{
    PhysicsScene* owner = GetSceneForFlags(entity->flags);
    if (entity->mainActor)
        owner->ReleaseActor(entity->mainActor);
    for (RigidActor* actor : entity->extraActors)
        owner->ReleaseActor(actor);
    // Forgetting the actors makes a second call harmless: RemoveEntity after an earlier
    // ReleaseEntityActors finds nothing left to release.
    entity->mainActor = nullptr;
    entity->extraActors.clear();
}

void ScenePhysics::RemoveEntity(Entity* entity)
{
    if (!entity)
        return;
    auto found = std::find(entities.begin(), entities.end(), entity);
    if (found != entities.end())
        entities.erase(found);
    ReleaseEntityActors(entity);
    delete entity;
}

void ScenePhysics::RemoveAllEntities()
{
    for (Entity* entity : entities) {
        ReleaseEntityActors(entity);
        delete entity;
    }
    entities.clear();
}

void ScenePhysics::EnableContactReport(Entity* a, Entity* b)
{
    if (!a || !b)
        return;
    auto actorsOf = [](Entity* e) {
        std::vector<RigidActor*> actors;
        if (e->mainActor)
            actors.push_back(e->mainActor);
        for (RigidActor* extra : e->extraActors) {
            if (extra)
                actors.push_back(extra);
        }
        return actors;
    };
    // Pairs each actor of b with each of a, so one actor against five sets five pairs. Actors
    // added to either entity later are not covered until this is called again.
    for (RigidActor* actorB : actorsOf(b)) {
        for (RigidActor* actorA : actorsOf(a))
            scene->SetActorPairFlags(*actorA, *actorB, kContactReportFlags);
    }
}

void ScenePhysics::AdvanceTime(int ms)
{
    clock += ms;
    // A 100 ms line ages 0.16 per 16 ms frame, passes 1 on the seventh call and is removed on the
    // eighth. Removal does not keep the order of the list.
    for (std::size_t i = 0; i < debugLines.size();) {
        DebugLine& line = debugLines[i];
        if (!(line.age >= 1.0f)) {
            line.age += line.rate * float(ms);
            ++i;
        } else {
            // The last line takes its place and is looked at next.
            line = debugLines.back();
            debugLines.pop_back();
        }
    }
}

void ScenePhysics::ClearContacts()
{
    contactReport.Clear();
    for (Entity* entity : entities)
        entity->ClearContacts();
}

void ScenePhysics::StepPhysics()
{
    // Must come before Simulate, since these states are the older end of the interpolation.
    for (Entity* entity : entities)
        entity->SavePhysicsState();
    simulatedTime += step;
    GetPhysicsSdk()->SetParameter(kParamVisualizationScale, 0.0f);
    // Contacts do not build up over several steps in a frame; whoever needs those of each step
    // must read them before the next one.
    ClearContacts();
    const float seconds = float(step) * 0.001f;
    scene->Simulate(seconds);
    effectsScene->Simulate(seconds);
}

void ScenePhysics::InterpolateEntities()
{
    // With 5 ms steps and the clock at 12, stepping stops at 15; the fraction is (12 - 15 + 5) / 5
    // = 0.4, two fifths of the way from the state at 10 to that at 15.
    float fraction = GetInterpolationFraction();
    for (Entity* entity : entities)
        entity->Interpolate(fraction);
    ProfileScene(scene, "NxProfileData _scene");
    ProfileScene(effectsScene, "NxProfileData _effectsScene");
}

void ScenePhysics::ProfileScene(PhysicsScene* physicsScene, const char* label)
{
    PhysicsProfileZone zones[kPhysicsProfileZoneCount];
    // Read even while the profiler is off, so that old times are cleared and do not show up in the
    // first rows after it is switched on.
    int count = physicsScene->ReadProfileData(true, zones, kPhysicsProfileZoneCount);
    if (!gFrameProfiler || !gFrameProfiler->IsEnabled())
        return;
    for (const ProfileRow& row : BuildPhysicsProfileRows(label, zones, count, PhysicsProfileTicksPerSecond()))
        gFrameProfiler->AddValue(row.label, row.depthOffset, row.milliseconds);
}

bool ScenePhysics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit* hit)
{
    PhysicsRayHit h;
    // Only the closest static shape counts: one without user data in front of a mesh makes the
    // cast fail. On failure hit is left as it was.
    ActorShape* shape = scene->RaycastClosestShape(ToScenePhysics(origin), ToScenePhysics(direction), kStaticShapes, 0xFFFFFFFFu,
                                                   maxDistance, &h);
    // Only triangle-mesh shapes carry user data: their TriMeshShape.
    if (!shape || !shape->GetUserData())
        return false;
    const auto* mesh = static_cast<const TriMeshShape*>(shape->GetUserData());
    const auto* owner = static_cast<const Entity*>(shape->GetActor().GetUserData());
    hit->distance = h.distance;
    hit->surface = mesh->surface;
    hit->normal = ToSceneVector(h.normal);
    hit->point = ToSceneVector(h.point);
    hit->kind = owner ? owner->GetFlags() : 0;
    return true;
}

bool ScenePhysics::RaycastDynamic(const Vector3& origin, const Vector3& direction, float maxDistance,
                                  DynamicRayHit* hit, const Entity* ignore)
{
    PhysicsRayHit h;
    ActorShape* shape = scene->RaycastClosestShape(ToScenePhysics(origin), ToScenePhysics(direction), kDynamicShapes, 0xFFFFFFFFu,
                                                   maxDistance, &h, ignore ? ignore->GetMainActor() : nullptr);
    if (!shape)
        return false;
    hit->distance = h.distance;
    hit->normal = ToSceneVector(h.normal);
    // The velocity of the body as a whole; what its spin adds at the point hit is not included.
    hit->velocity = ToSceneVector(shape->GetActor().GetLinearVelocity());
    return true;
}

ActorShape* ScenePhysics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance)
{
    PhysicsRayHit h;
    return scene->RaycastClosestShape(ToScenePhysics(origin), ToScenePhysics(direction), kAllShapes, 0xFFFFFFFFu, maxDistance, &h);
}

void ScenePhysics::SetupCollisionGroups(int count, bool keepGroupSelfCollision, bool group3PassesItself)
{
    if (group3PassesItself)
        scene->SetGroupCollisionFlag(3, 3, false);
    scene->SetGroupCollisionFlag(3, 4, false);
    scene->SetGroupCollisionFlag(4, 4, false);
    // A count of 2 covers groups 5 and 6; the second bound keeps g within the groups that exist.
    // Flags are only switched off here, so a later call with other arguments does not bring back
    // collisions disabled earlier.
    for (int g = 5; g <= 4 + count && g < int(kPhysicsGroupCount); ++g) {
        scene->SetGroupCollisionFlag(4, std::uint32_t(g), false);
        if (!keepGroupSelfCollision)
            scene->SetGroupCollisionFlag(std::uint32_t(g), std::uint32_t(g), false);
    }
}

void ScenePhysics::AddDebugLine(const Vector3& start, const Vector3& end, const Color& color, int durationMs)
{
    // A duration of 200 ms gives a rate of 0.005 per ms. Zero is handled apart to avoid the
    // division, and its rate of 0 means the line never ages.
    debugLines.push_back(DebugLine{start, end, color, 0.0f, durationMs != 0 ? 1.0f / float(durationMs) : 0.0f});
}
