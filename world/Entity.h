#pragma once
// Entity: one object of a scene environment's 3-D world.
//
// An entity ties a scene-graph node to zero or more physics actors and keeps the pose that is
// drawn, interpolated between the last two physics states, with the world matrix built from it,
// and the contacts of the last physics step. Entities are made only by the physics world of a
// scene (ScenePhysics::CreateEntity, which SceneEnv::CreateEntity calls).
// A dynamic entity (flag 2) has a body from the start and a PhysicsActor to drive it; a static
// one gets its main actor with its first shape, plus one static actor per triangle mesh.
// Shapes come from the physics data of the node (CreateShapesFromNode) or one by one; every
// shape gets the entity's collision group.
//
//   Entity* car = env->CreateEntity(kEntityDynamic);
//   car->SetNode(carNode);
//   car->CreateShapesFromNode();
//   car->SetPosition(start);
//
// The node's drawing (submission to the render queue) is the business of the render pass, which
// reads GetSceneNode and GetWorldMatrix. Sounds that move with the entity are given to it by its
// owner; each interpolation places them at the drawn position with the body's velocity, and the
// entity destroys them when it goes:
//
//   car->AddSound(Sound::CreateFromSpec("car.engineLoop"));

#include "core/MathGeometry.h"
#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"

#include <cstdint>
#include <vector>

class ActorShape;
class ConvexMeshShape;
class Node;
class NodePhysicsLink;
class PhysicsActor;
class RigidActor;
class ScenePhysics;
class Sound;
class TriMeshShape;
struct ActorShapeDesc;
struct PhysicsPose;

// Entity flags (ScenePhysics::CreateEntity); only bits 0 to 3 have meaning.
enum EntityFlag : std::uint32_t {
    kEntityGroupZero = 1,  // with kEntityEffects: collision group 0 instead of 1
    kEntityDynamic = 2,    // a rigid body and a PhysicsActor from creation
    kEntityEffects = 4,    // lives in the effects scene, group 1; never submitted for drawing
    kEntityEffectsGroup2 = 8,  // lives in the effects scene, group 2 (wins over kEntityEffects)
};

struct EntityContact {
    Vector3 point;   // world
    Vector3 normal;  // pushing this entity away from the other
};

class Entity {
public:
    explicit Entity(std::uint32_t flags);
    ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    std::uint32_t GetFlags() const { return flags; }
    // The physics world the entity lives in.
    ScenePhysics* GetPhysics() const { return physics; }
    NodePhysicsLink* GetNode() const { return node; }
    // The node as a scene-graph node, for drawing; null when the entity has none or its node is
    // only a physics stand-in.
    Node* GetSceneNode() const { return sceneNode; }
    // Takes a reference to the new node (null unbinds), then drops the old one; returns what
    // that release returned (0 without an old node).
    int SetNode(NodePhysicsLink* value);
    PhysicsActor* GetActor() const { return physicsActor; }
    RigidActor* GetMainActor() const { return mainActor; }
    const std::vector<RigidActor*>& GetExtraActors() const { return extraActors; }
    std::uint32_t GetCollisionGroup() const { return collisionGroup; }

    // The drawn pose and its matrix.
    const Vector3& GetPosition() const { return position; }
    const Quaternion& GetOrientation() const { return orientation; }
    const Matrix4& GetWorldMatrix() const { return worldMatrix; }
    const Vector3& GetCenterOfMass() const { return centerOfMass; }
    // Velocities the owner stores beside the pose (replays, the local car); the entity never reads them.
    const Vector3& GetVelocity() const { return velocity; }
    void SetVelocity(const Vector3& value) { velocity = value; }
    const Vector3& GetAngularVelocity() const { return angularVelocity; }
    void SetAngularVelocity(const Vector3& value) { angularVelocity = value; }
    std::uint32_t GetShadowMode() const { return shadowMode; }
    void SetShadowMode(std::uint32_t mode) { shadowMode = mode; }
    bool IsMarked() const { return marked != 0; }
    void SetMarked(bool value) { marked = value ? 1 : 0; }
    std::uint8_t GetPassTag() const { return passTag; }
    void SetPassTag(std::uint8_t tag) { passTag = tag; }

    // Stored and drawn at once (no interpolation from the old place), and given to the actor.
    void SetPosition(const Vector3& p);
    void SetOrientation(const Quaternion& q);

    // The pose before a physics step becomes the previous pose.
    void SavePhysicsState();
    // Drawn pose = previous pose moved t of the way to the actor's pose; rebuilds the world matrix
    // and puts the sounds at the drawn position, moving with the actor (still without one).
    void Interpolate(float t);

    // Takes a sound (null is ignored) that moves with the entity; the entity destroys it
    // (Sound::Destroy) when it goes, after the sounds given before it.
    void AddSound(Sound* sound);
    const std::vector<Sound*>& GetSounds() const { return sounds; }

    const std::vector<EntityContact>& GetContacts() const { return contacts; }
    void AddContact(const Vector3& point, const Vector3& normal);
    void ClearContacts() { contacts.clear(); }

    // Shapes at a pose in the entity's frame. A mesh shape whose mesh could not be made adds nothing.
    void AddSphereShape(const Matrix4& pose, float radius);
    void AddBoxShape(const Matrix4& pose, const Vector3& halfExtents);
    void AddCapsuleShape(const Matrix4& pose, float radius, float height);
    void AddConvexShape(const Matrix4& pose, const ConvexMeshShape& shape);
    void AddTriangleMeshShape(const Matrix4& pose, TriMeshShape& shape);
    // The shapes of the node's physics data and its descendants'; the entity must have a node.
    void CreateShapesFromNode();
    void AddNodeShapes(NodePhysicsLink* node, const Matrix4& parent);
    // Every shape of the entity's actors, and every later one, gets the group.
    void SetCollisionGroup(std::uint32_t group);
    // Removes every shape of the main actor (the car replaces its shapes so).
    void ReleaseShapes();
    void ClearShapes() { ReleaseShapes(); }
    void PutToSleep();

    // A Matrix4 (OpenGL order, column * 4 + row) as the physics layer's pose.
    static PhysicsPose ToNxMat34(const Matrix4& m);

private:
    friend class ScenePhysics;

    ActorShape* AddShape(ActorShapeDesc& desc);
    // A static actor holding the one shape, in the scene the flags choose, with the group the
    // flags give (and that group stored); null when refused.
    RigidActor* CreateStaticActor(ActorShapeDesc& desc);

    std::uint32_t flags;
    ScenePhysics* physics = nullptr;
    NodePhysicsLink* node = nullptr;            // one reference held
    Node* sceneNode = nullptr;                  // node, when it is a scene-graph node
    PhysicsActor* physicsActor = nullptr;       // owned; dynamic entities only
    RigidActor* mainActor = nullptr;
    std::vector<RigidActor*> extraActors;       // one static actor per triangle mesh of a static entity
    std::uint32_t collisionGroup = 0;
    Vector3 previousPosition{0, 0, 0};
    Quaternion previousOrientation{1, 0, 0, 0};
    Vector3 position{0, 0, 0};                  // drawn
    Quaternion orientation{1, 0, 0, 0};         // drawn
    Vector3 velocity{0, 0, 0};
    Vector3 angularVelocity{0, 0, 0};
    Vector3 centerOfMass{0, 0, 0};              // world, at the last physics state
    Matrix4 worldMatrix = Matrix4::Identity();
    std::uint32_t shadowMode = 0;               // 0 none; 1 and 2 pick a shadow-caster list
    std::uint8_t marked = 0;                    // drawn by the marked pass
    std::uint8_t passTag = 0;                   // picks the entity for a tagged drawing pass
    std::vector<EntityContact> contacts;        // of the last physics step
    std::vector<Sound*> sounds;                 // owned; placed by Interpolate
};
