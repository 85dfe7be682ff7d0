/*
 * Keeps an object's drawn pose between two physics states and builds the collision shapes of its
 * actors. SavePhysicsState stores the pose before a step, and Interpolate afterwards blends from
 * it towards the actor's pose, then refreshes the world matrix and the sounds. The shape methods
 * fill a descriptor and pass it to AddShape, which extends the main actor or creates it; triangle
 * meshes of an entity without a PhysicsActor bypass it and get actors of their own. AddNodeShapes
 * walks a node tree and feeds those same methods.
 */
#include "world/Entity.h"

#include "world/PhysicsActor.h"
#include "world/ScenePhysics.h"

#include "core/Log.h"
#include "device/Sound.h"
#include "platform/Physics.h"
#include "render/MeshShape.h"
#include "render/Node.h"
#include "render/NodePhysicsData.h"
#include "render/NodePhysicsLink.h"

#include <cmath>

namespace {

constexpr float kEntityPi = 3.14159265358979f;

// Spherical interpolation along the shorter arc; a when the two are (nearly) equal.
Quaternion Slerp(const Quaternion& a, Quaternion b, float t)
{
    float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    // q and -q are the same rotation, so a negative dot product means b's other sign is nearer;
    // without the flip the blend would take the long way round.
    if (d < 0) {
        d = -d;
        b = Quaternion{-b.w, -b.x, -b.y, -b.z};
    }
    // Keeps the division by s below away from zero, and also catches d rounded slightly above 1,
    // where the square root would be NaN.
    if (1 - d < 1e-7f)
        return a;
    // This is acos(d): d = 0.5 gives atan2(0.5, 0.866) = 30 degrees, and 90 - 30 = 60.
    float angle = kEntityPi / 2 - std::atan2(d, std::sqrt(1 - d * d));
    float s = std::sin(angle);
    float ka = std::sin((1 - t) * angle) / s;
    float kb = std::sin(t * angle) / s;
    return Quaternion{a.w * ka + b.w * kb, a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb};
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + t * (b - a); }

float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The collision group the flags give an actor of the effects scene; -1 when they give none.
int FlagGroup(std::uint32_t flags)
{
    // Flags 8 and 12 give 2, flag 4 gives 1, flags 5 give 0; bit 0 without an effects bit gives
    // -1.
    if (flags & kEntityEffectsGroup2)
        return 2;
    if (flags & kEntityEffects)
        return flags & kEntityGroupZero ? 0 : 1;
    return -1;
}

}  // namespace

Entity::Entity(std::uint32_t flags) : flags(flags) {}

Entity::~Entity()
{
    if (node)
        node->Release();
    delete physicsActor;  // its actor went with the physics world's release
    for (Sound* sound : sounds)
        Sound::Destroy(sound);
}

int Entity::SetNode(NodePhysicsLink* value)
{
    // The new reference is taken before the old one is dropped, so setting the same node again
    // cannot destroy it in between.
    if (value)
        value->AddRef();
    NodePhysicsLink* old = node;
    node = value;
    sceneNode = dynamic_cast<Node*>(value);
    return old ? old->Release() : 0;
}

void Entity::SetPosition(const Vector3& p)
{
    // Both ends of the blend move together, otherwise the next Interpolate would slide the entity
    // from its old place.
    previousPosition = position = p;
    if (physicsActor) {
        physicsActor->SetPosition(p);
        centerOfMass = physicsActor->GetCenterOfMassPosition();
    }
    // With t = 0 the blend yields the previous pose, just set above, so this call serves to
    // rebuild the matrix and move the sounds.
    Interpolate(0.0f);
}

void Entity::SetOrientation(const Quaternion& q)
{
    previousOrientation = orientation = q;
    if (physicsActor)
        physicsActor->SetOrientation(q);
    Interpolate(0.0f);
}

// Has to run before the step: afterwards the actor already returns the new pose, and both ends of
// the blend would coincide.
void Entity::SavePhysicsState()
{
    if (!physicsActor)
        return;
    previousOrientation = physicsActor->GetOrientation();
    previousPosition = physicsActor->GetPosition();
    centerOfMass = physicsActor->GetCenterOfMassPosition();
}

// With a previous x of 2, an actor x of 4 and t = 0.25 the drawn x is 2.5. Without a PhysicsActor
// t has no effect and the pose stays as it was set.
void Entity::Interpolate(float t)
{
    if (physicsActor) {
        orientation = Slerp(previousOrientation, physicsActor->GetOrientation(), t);
        position = Lerp(previousPosition, physicsActor->GetPosition(), t);
    }
    const float values[7] = {position.x, position.y, position.z, orientation.w, orientation.x, orientation.y, orientation.z};
    bool finite = true;
    for (float v : values)
        finite = finite && std::isfinite(v);
    // A single NaN or infinity among the seven values is enough to make the matrix fall back to
    // identity, which keeps it finite for whoever reads it.
    if (finite) {
        worldMatrix = Matrix4::FromPose(position, orientation);
    } else {
        LogError("Entity::Interpolate Non-finite position or orientation");
        worldMatrix = Matrix4::Identity();
    }
    const Vector3 soundVelocity = physicsActor ? physicsActor->GetLinearVelocity() : Vector3(0, 0, 0);
    for (Sound* sound : sounds) {
        Sound::SetPosition(sound, position);
        Sound::SetVelocity(sound, soundVelocity);
    }
}

void Entity::AddSound(Sound* sound)
{
    if (sound)
        sounds.push_back(sound);
}

void Entity::AddContact(const Vector3& point, const Vector3& normal) { contacts.push_back(EntityContact{point, normal}); }

// The source is column-major and the target row-major, so the 3x3 part changes order: m.m[4], row
// 0 of column 1, lands in rotation.m[1]. Any scale in the matrix is copied along with the
// rotation.
PhysicsPose Entity::ToNxMat34(const Matrix4& m)
{
    PhysicsPose pose;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            pose.rotation.m[row * 3 + column] = m.m[column * 4 + row];
    }
    pose.position = PhysicsVec3{m.m[12], m.m[13], m.m[14]};
    return pose;
}

RigidActor* Entity::CreateStaticActor(ActorShapeDesc& desc)
{
    // A group given by the flags replaces the stored one, even one set through SetCollisionGroup;
    // with -1 the stored group is used and the actor's own group is left alone.
    int group = FlagGroup(flags);
    if (group >= 0)
        collisionGroup = std::uint32_t(group);
    desc.group = collisionGroup;
    ActorDesc actorDesc;
    actorDesc.shapes = &desc;
    actorDesc.shapeCount = 1;
    // ContactReport reads this pointer back to find the entity of a touching actor.
    actorDesc.userData = this;
    RigidActor* actor = physics->GetSceneForFlags(flags)->CreateActor(actorDesc);
    if (actor && group >= 0)
        actor->SetGroup(std::uint16_t(group));
    return actor;
}

ActorShape* Entity::AddShape(ActorShapeDesc& desc)
{
    if (mainActor) {
        desc.group = collisionGroup;
        return mainActor->CreateShape(desc);
    }
    mainActor = CreateStaticActor(desc);
    // The new actor was described with just this one shape, so index 0 is the shape asked for.
    return mainActor ? mainActor->GetShape(0) : nullptr;
}

void Entity::AddSphereShape(const Matrix4& pose, float radius)
{
    ActorShapeDesc desc;
    desc.type = PhysicsShapeType::Sphere;
    desc.localPose = ToNxMat34(pose);
    desc.radius = radius;
    AddShape(desc);
}

void Entity::AddBoxShape(const Matrix4& pose, const Vector3& halfExtents)
{
    ActorShapeDesc desc;
    desc.type = PhysicsShapeType::Box;
    desc.localPose = ToNxMat34(pose);
    desc.halfExtents = PhysicsVec3{halfExtents.x, halfExtents.y, halfExtents.z};
    AddShape(desc);
}

void Entity::AddCapsuleShape(const Matrix4& pose, float radius, float height)
{
    ActorShapeDesc desc;
    desc.type = PhysicsShapeType::Capsule;
    desc.localPose = ToNxMat34(pose);
    desc.radius = radius;
    desc.height = height;
    AddShape(desc);
}

void Entity::AddConvexShape(const Matrix4& pose, const ConvexMeshShape& shape)
{
    if (!shape.convexMesh)
        return;
    ActorShapeDesc desc;
    desc.type = PhysicsShapeType::Convex;
    desc.localPose = ToNxMat34(pose);
    desc.convexMesh = shape.convexMesh;
    AddShape(desc);
}

void Entity::AddTriangleMeshShape(const Matrix4& pose, TriMeshShape& shape)
{
    if (!shape.triangleMesh)
        return;
    ActorShapeDesc desc;
    desc.type = PhysicsShapeType::TriangleMesh;
    desc.localPose = ToNxMat34(pose);
    desc.triangleMesh = shape.triangleMesh;
    desc.userData = &shape;
    // With a PhysicsActor the mesh joins the main actor; otherwise it gets a separate static
    // actor, which ReleaseShapes does not touch.
    if (physicsActor) {
        AddShape(desc);
        return;
    }
    if (RigidActor* actor = CreateStaticActor(desc))
        extraActors.push_back(actor);
}

void Entity::CreateShapesFromNode()
{
    if (node)
        AddNodeShapes(node, Matrix4::Identity());
}

void Entity::AddNodeShapes(NodePhysicsLink* from, const Matrix4& parent)
{
    const NodePhysicsData* data = from->GetPhysicsData();
    // Leaves before the recursion, so a node without physics data also cuts off its whole subtree.
    if (!data)
        return;
    Matrix4 combined = Matrix4::MultiplyAffine(parent, from->GetLocalTransform());
    // For a box from -1 to 3 on one axis the centre is 1 and the half extent 3 - 1 = 2.
    const Vector3 centre = 0.5f * (data->box.min + data->box.max);
    const Vector3 half = data->box.max - centre;
    for (MeshShape* shape : data->shapes) {
        switch (shape->type) {
        case kShapeBox:
            // The shape is centred on its pose, hence the shift to the box centre. The z half
            // extent is cut to 60 percent: 2 becomes 1.2.
            AddBoxShape(Matrix4::MultiplyAffine(combined, Matrix4::FromPose(centre, Quaternion{1, 0, 0, 0})), Vector3{half.x, half.y, half.z * 0.6f});
            break;
        case kShapeSphere:
            // The radius is the half diagonal of the box: half extents 1, 2, 2 give 3.
            AddSphereShape(combined, Length(half));
            break;
        case kShapeConvex:
            if (auto* convex = dynamic_cast<ConvexMeshShape*>(shape))
                AddConvexShape(combined, *convex);
            break;
        case kShapeTriangleMesh:
            if (auto* mesh = dynamic_cast<TriMeshShape*>(shape)) {
                mesh->owner = from;
                AddTriangleMeshShape(combined, *mesh);
            }
            break;
        case kShapeCapsule:
            if (auto* capsule = dynamic_cast<CapsuleShape*>(shape))
                AddCapsuleShape(capsule->transform, capsule->radius, capsule->height);
            break;
        default:
            break;
        }
    }
    // Children receive the combined matrix, so each level adds its own local transform to those
    // above it.
    for (int i = 0; i < from->GetChildCount(); ++i)
        AddNodeShapes(from->GetChild(i), combined);
}

void Entity::SetCollisionGroup(std::uint32_t group)
{
    // The null test in the loop condition covers a main actor that does not exist yet; then only
    // the stored group changes.
    auto setAll = [group](RigidActor* actor) {
        for (int i = 0; actor && i < actor->GetShapeCount(); ++i)
            actor->GetShape(i)->SetGroup(group);
    };
    setAll(mainActor);
    for (RigidActor* actor : extraActors)
        setAll(actor);
    collisionGroup = group;
}

void Entity::ReleaseShapes()
{
    if (!mainActor)
        return;
    // Releasing shortens the list, so index 0 is taken until nothing is left; a rising index would
    // skip shapes. The emptied actor stays and AddShape can fill it again.
    while (mainActor->GetShapeCount() > 0)
        mainActor->ReleaseShape(mainActor->GetShape(0));
}

void Entity::PutToSleep()
{
    if (mainActor)
        mainActor->PutToSleep();
    for (RigidActor* actor : extraActors)
        actor->PutToSleep();
}
