// The physics layer over Bullet.
//
// How the layer bridges the two engines' differences:
// - Bullet places a body at its centre of mass. Every actor's shapes sit in one compound shape
//   shifted by minus the centre-of-mass offset, and every pose crossing the interface is
//   converted between the actor frame and the body frame.
// - Bullet runs no global angular velocity limit; Simulate clamps after each step.
// - Bullet reports contacts as persistent manifolds with impulses; Simulate turns them into
//   start, touch and end events with forces, keeping which pairs touched across steps.
// - Collision between shape groups is a 32 x 32 table read by the broadphase's pair filter; a
//   change of a group or of the table rebuilds the broadphase proxies it concerns, so existing
//   pairs follow it from the next step.
// - Bullet multiplies friction and restitution; the layer installs averaging combiners.
// - A force on a sleeping Bullet body does nothing; AddForce and AddTorque wake the body.
// - A teleport rebuilds the body's proxy, which drops its contact manifolds, and resets its
//   interpolation transform.
// The layer never uses Bullet's process-wide contact callbacks: contacts are read from each
// world's own dispatcher after its step, and bodies lead back to their actor (and so to the
// scene) through their user pointer.

#include "platform/Physics.h"
#include "platform/PhysicsCookedData.h"
#include "platform/PhysicsStream.h"

#include "core/Log.h"

#include <btBulletDynamicsCommon.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

// A hull made by MakeHull. Shapes copy the points and the margin into their own Bullet shape, so
// the two values belong together: using the points with another margin would move the collision
// surface away from the cooked one.
class ConvexMesh {
public:
    std::vector<btVector3> points;  // the hull shrunk by margin, which the margin adds back
    // Between 0 and kConvexMargin, in the length unit of the points. Thin hulls get a smaller
    // value, because they were shrunk by less.
    float margin = 0.0f;
};

// A cooked triangle mesh with the Bullet shape built on it. The SDK's list owns it, and its life
// ends when two things have both happened: the owner released it and the last shape using it is
// gone. Bullet keeps raw pointers into points and indices, so neither vector may be resized or
// replaced after construction. The members are declared so that shape is destroyed before array,
// and array before the two vectors.
class TriangleMesh {
public:
    TriangleMesh(PhysicsSdk& sdk, std::vector<float> points, std::vector<std::uint32_t> indices);

    // The hull the mesh collides with on a dynamic actor, made on first use.
    const ConvexMesh& Hull();
    void AddUser() { ++users; }
    // May delete this object, so the caller must not touch the mesh afterwards.
    void RemoveUser();

    PhysicsSdk& sdk;  // the Bullet SDK that made it
    std::vector<float> points;
    // Signed copies of the cooked indices, because the vertex array below is told to read them as
    // PHY_INTEGER.
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> shape;  // shared by the static shapes that use the mesh
    std::unique_ptr<ConvexMesh> hull;
    int users = 0;          // shapes that use the mesh
    bool released = false;  // the owner released it; it goes with its last user
};

namespace {

class BulletScene;
class BulletSdk;

// Bullet keeps this margin around convex hulls; the hull is shrunk by it first so that the
// collision surface stays where the cooked points put it.
constexpr float kConvexMargin = 0.04f;
// Upper limit only; CreateShape lowers it for boxes with a short side.
constexpr float kBoxMargin = 0.04f;
constexpr float kDefaultSleepLinearVelocity = 0.15f;   // m/s
constexpr float kDefaultSleepAngularVelocity = 0.14f;  // rad/s
constexpr float kDeactivationTime = 0.4f;              // s below the sleep velocities before sleeping
constexpr float kDefaultMaxAngularVelocity = 7.0f;     // rad/s
// A manifold point counts as touching up to this separation (Bullet keeps points a little
// apart before they touch).
constexpr float kTouchSeparation = 0.002f;  // m
// Pooled contact manifolds and collision algorithms of the shared collision set-up.
constexpr int kManifoldPoolSize = 512;
// Pool sizes bound memory, not the number of contacts: Configuration explains what happens past
// the end.
constexpr int kAlgorithmPoolSize = 512;

btVector3 ToBt(const PhysicsVec3& v) { return btVector3(v.x, v.y, v.z); }
PhysicsVec3 FromBt(const btVector3& v) { return PhysicsVec3{v.x(), v.y(), v.z()}; }

btMatrix3x3 ToBt(const PhysicsMat33& r)
{
    // Both sides are row-major here, so the nine values pass straight through; the reverse
    // conversion uses the same layout, m[row * 3 + column].
    return btMatrix3x3(r.m[0], r.m[1], r.m[2], r.m[3], r.m[4], r.m[5], r.m[6], r.m[7], r.m[8]);
}

PhysicsMat33 FromBt(const btMatrix3x3& b)
{
    PhysicsMat33 r;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            r.m[row * 3 + column] = b[row][column];
    }
    return r;
}

btTransform ToBt(const PhysicsPose& pose) { return btTransform(ToBt(pose.rotation), ToBt(pose.position)); }
PhysicsPose FromBt(const btTransform& t) { return PhysicsPose{FromBt(t.getBasis()), FromBt(t.getOrigin())}; }

// Both quaternion types are handed over in x, y, z, w order, with the scalar part last.
btQuaternion ToBt(const PhysicsQuat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
PhysicsQuat FromBt(const btQuaternion& q) { return PhysicsQuat{q.x(), q.y(), q.z(), q.w()}; }

bool IsFinite(const PhysicsVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Rejects NaN and infinity in any of the nine rotation values or the position. It does not check
// that the rotation is orthonormal.
bool IsFinite(const PhysicsPose& pose)
{
    for (float value : pose.rotation.m) {
        if (!std::isfinite(value))
            return false;
    }
    return IsFinite(pose.position);
}

std::uint64_t NowTicks()
{
    // The ticks are nanoseconds, which PhysicsProfileTicksPerSecond must keep matching. The steady
    // clock is used so that a change of the wall clock cannot make a difference of two readings
    // negative.
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

// Installed for the whole process by NewPhysicsSdk. Bodies of one scene share the scene's
// material, so the average is simply that material's value: 0.5 and 0.5 give 0.5, where Bullet's
// own product would give 0.25.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b)
{
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}

btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b)
{
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// A hull of points, shrunk by the margin Bullet adds back (less for thin hulls).
std::unique_ptr<ConvexMesh> MakeHull(const float* points, int count)
{
    btConvexHullComputer computer;
    // The stride of 12 bytes is three packed floats. The last argument limits the shrink to a
    // quarter of the smallest distance from the hull's centre to a face: with a face 0.08 from the
    // centre the hull shrinks by 0.02 instead of 0.04, so a thin hull is not shrunk away to
    // nothing. The return value is the shrink really applied.
    btScalar shrink = computer.compute(points, 12, count, kConvexMargin, 0.25f);
    if (computer.vertices.size() < 1)
        return nullptr;
    auto hull = std::make_unique<ConvexMesh>();
    // A negative result from Bullet means the shrink was too large; the margin then becomes zero
    // rather than negative.
    hull->margin = std::max(btScalar(0), shrink);
    hull->points.assign(&computer.vertices[0], &computer.vertices[0] + computer.vertices.size());
    return hull;
}

// The values index both kZoneNames and ProfiledWorld::ticks, so a new zone has to be added at the
// same place in the names and counted in kPhysicsProfileZoneCount.
enum ProfileZone {
    kZonePredict,
    kZoneCollision,
    kZoneIslands,
    kZoneSolver,
    kZoneIntegrate,
    kZoneActivation,
    kZoneContactReport,
};

constexpr const char* kZoneNames[kPhysicsProfileZoneCount] = {
    "predictMotion", "collision", "islands", "solver", "integrate", "activation", "contactReport",
};

// Times the stages of a step.
class ProfiledWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Time per zone in nanoseconds, summed over steps until ReadProfileData clears it. The contact
    // report entry is added by BulletScene::Simulate, since that work runs outside Bullet's step.
    std::array<std::uint64_t, kPhysicsProfileZoneCount> ticks{};

protected:
    // Like the overrides that follow, this runs the base stage unchanged and adds its duration to
    // the zone. Leaving out the base call would drop that stage from the simulation.
    void predictUnconstraintMotion(btScalar timeStep) override
    {
        std::uint64_t start = NowTicks();
        btDiscreteDynamicsWorld::predictUnconstraintMotion(timeStep);
        ticks[kZonePredict] += NowTicks() - start;
    }
    void integrateTransforms(btScalar timeStep) override
    {
        std::uint64_t start = NowTicks();
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
        ticks[kZoneIntegrate] += NowTicks() - start;
    }
    void calculateSimulationIslands() override
    {
        std::uint64_t start = NowTicks();
        btDiscreteDynamicsWorld::calculateSimulationIslands();
        ticks[kZoneIslands] += NowTicks() - start;
    }
    void updateActivationState(btScalar timeStep) override
    {
        std::uint64_t start = NowTicks();
        btDiscreteDynamicsWorld::updateActivationState(timeStep);
        ticks[kZoneActivation] += NowTicks() - start;
    }

public:
    void performDiscreteCollisionDetection() override
    {
        std::uint64_t start = NowTicks();
        btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
        ticks[kZoneCollision] += NowTicks() - start;
    }
    void solveConstraints(btContactSolverInfo& solverInfo) override
    {
        std::uint64_t start = NowTicks();
        btDiscreteDynamicsWorld::solveConstraints(solverInfo);
        ticks[kZoneSolver] += NowTicks() - start;
    }
};

class BulletActor;

// One shape of an actor: the caller's settings plus the Bullet collision shape that sits as a
// child in the actor's compound. The actor owns it and keeps childIndex in step with the compound,
// which reorders its children when one is removed.
class BulletShape final : public ActorShape {
public:
    BulletShape(BulletActor& actor, const ActorShapeDesc& desc, btCollisionShape* collision, bool owned,
                TriangleMesh* mesh);
    ~BulletShape();

    RigidActor& GetActor() const override;
    PhysicsShapeType GetType() const override { return type; }
    PhysicsPose GetLocalPose() const override { return FromBt(local); }
    void SetGroup(std::uint32_t group) override;
    std::uint32_t GetGroup() const override { return group; }
    void* GetUserData() const override { return userData; }
    void SetUserData(void* data) override { userData = data; }

    BulletActor& actor;
    PhysicsShapeType type;
    // Stays relative to the actor, not to the centre of mass. The compound holds the shifted
    // version, which is recomputed from this value when the centre of mass moves.
    btTransform local;        // in the actor frame
    std::uint32_t group;
    void* userData;
    btCollisionShape* collision;
    // False only for a triangle mesh on a static actor, whose Bullet shape belongs to the mesh and
    // is shared by its users.
    bool ownsCollision;
    TriangleMesh* mesh;       // a user of it is counted
    int childIndex = -1;      // in the actor's compound
};

// A rigid body with its compound of shapes. An actor without a body description is static. Mass,
// inertia and the centre-of-mass offset are kept here as well as in Bullet, because a kinematic
// body has mass 0 in Bullet and must get its real values back when it stops being kinematic.
// Changes that affect bounds or pair filtering go through BulletScene::RefreshProxy.
class BulletActor final : public RigidActor {
public:
    BulletActor(BulletScene& scene, const ActorDesc& desc);
    ~BulletActor();

    PhysicsScene& GetScene() const override;
    bool IsDynamic() const override { return dynamic; }
    void* GetUserData() const override { return userData; }
    void SetUserData(void* data) override { userData = data; }
    void SetGroup(std::uint16_t group) override { actorGroup = group; }
    std::uint16_t GetGroup() const override { return actorGroup; }

    ActorShape* CreateShape(const ActorShapeDesc& desc) override;
    void ReleaseShape(ActorShape* shape) override;
    int GetShapeCount() const override { return int(shapes.size()); }
    ActorShape* GetShape(int index) const override
    {
        return index >= 0 && index < int(shapes.size()) ? shapes[index].get() : nullptr;
    }

    PhysicsPose GetGlobalPose() const override { return FromBt(ActorTransform()); }
    // A pose with a NaN or infinite value is ignored and the actor stays where it is.
    void SetGlobalPose(const PhysicsPose& pose) override
    {
        if (IsFinite(pose))
            Teleport(ToBt(pose));
    }
    PhysicsVec3 GetGlobalPosition() const override { return FromBt(ActorTransform().getOrigin()); }
    void SetGlobalPosition(const PhysicsVec3& position) override;
    PhysicsMat33 GetGlobalOrientation() const override { return FromBt(ActorTransform().getBasis()); }
    void SetGlobalOrientation(const PhysicsMat33& rotation) override;
    PhysicsQuat GetGlobalOrientationQuat() const override { return FromBt(ActorTransform().getRotation()); }
    void SetGlobalOrientationQuat(const PhysicsQuat& rotation) override;
    void MoveGlobalPosition(const PhysicsVec3& position) override;
    void MoveGlobalOrientation(const PhysicsMat33& rotation) override;

    PhysicsVec3 GetLinearVelocity() const override { return FromBt(body->getLinearVelocity()); }
    void SetLinearVelocity(const PhysicsVec3& velocity) override;
    PhysicsVec3 GetAngularVelocity() const override { return FromBt(body->getAngularVelocity()); }
    void SetAngularVelocity(const PhysicsVec3& velocity) override;
    PhysicsVec3 GetPointVelocity(const PhysicsVec3& worldPoint) const override
    {
        return FromBt(PointVelocity(ToBt(worldPoint)));
    }
    PhysicsVec3 GetLocalPointVelocity(const PhysicsVec3& localPoint) const override
    {
        return FromBt(PointVelocity(ActorTransform() * ToBt(localPoint)));
    }

    // Reports the remembered mass even while the actor is kinematic and Bullet holds 0 for it.
    float GetMass() const override { return dynamic ? mass : 0.0f; }
    void SetMass(float value) override;
    PhysicsVec3 GetMassSpaceInertiaTensor() const override { return dynamic ? FromBt(inertia) : PhysicsVec3{0, 0, 0}; }
    void SetMassSpaceInertiaTensor(const PhysicsVec3& value) override;
    PhysicsMat33 GetGlobalInertiaTensor() const override;
    void SetCMassOffsetLocalPosition(const PhysicsVec3& offset) override;
    PhysicsVec3 GetCMassLocalPosition() const override { return FromBt(comLocal); }
    PhysicsVec3 GetCMassGlobalPosition() const override { return FromBt(body->getCenterOfMassPosition()); }

    void AddForce(const PhysicsVec3& force) override;
    void AddTorque(const PhysicsVec3& torque) override;

    void RaiseBodyFlag(PhysicsBodyFlag flag) override { SetBodyFlags(bodyFlags | flag); }
    void ClearBodyFlag(PhysicsBodyFlag flag) override { SetBodyFlags(bodyFlags & ~std::uint32_t(flag)); }
    bool ReadBodyFlag(PhysicsBodyFlag flag) const override { return (bodyFlags & flag) != 0; }

    // Kinematic actors never report sleeping, because they are held in the DISABLE_DEACTIVATION
    // state.
    bool IsSleeping() const override { return dynamic && body->getActivationState() == ISLAND_SLEEPING; }
    void WakeUp() override;
    void PutToSleep() override;

    // The actor frame: the body frame moved back by the centre-of-mass offset.
    btTransform ActorTransform() const
    {
        // Multiplying on the right applies the offset in the body's own axes, so it turns with the
        // body. With comLocal (0, 1, 0) and an unrotated body at (5, 3, 0), the actor is at (5, 2,
        // 0).
        return body->getWorldTransform() * btTransform(btMatrix3x3::getIdentity(), -comLocal);
    }
    btVector3 PointVelocity(const btVector3& worldPoint) const
    {
        // Velocity of a point fixed to the body: the centre's velocity plus the spin crossed with
        // the arm from the centre of mass to the point.
        return body->getLinearVelocity() + body->getAngularVelocity().cross(worldPoint - body->getCenterOfMassPosition());
    }
    bool IsKinematic() const { return (bodyFlags & kBodyKinematic) != 0; }
    // True when forces and velocities may change the body. The setters, the wake and sleep calls
    // and the pair filter all depend on it.
    bool IsMovable() const { return dynamic && !IsKinematic(); }
    void Teleport(const btTransform& actorTransform);
    void ApplyMoveTarget();
    void ClampAngularVelocity(float sdkLimit);
    void UpdateGravity();
    void UpdateGroupMask();

    BulletScene& scene;
    bool dynamic;
    btCompoundShape compound;
    // Declared after compound, which it points to, so that the body is destroyed first.
    std::unique_ptr<btRigidBody> body;
    std::vector<std::unique_ptr<BulletShape>> shapes;  // in creation order
    btVector3 comLocal{0, 0, 0};
    float mass = 0.0f;
    btVector3 inertia{0, 0, 0};
    std::uint32_t bodyFlags = 0;
    // In rad/s; a negative value means that the SDK's limit applies.
    float maxAngularVelocity = -1.0f;
    void* userData;
    std::uint16_t actorGroup = 0;
    // Kept equal to the union of the shapes' groups, so that the pair filter need not walk the
    // shapes. Zero for an actor without shapes, which therefore collides with nothing.
    std::uint32_t groupMask = 0;  // bit g: some shape is in group g
    // Counts the entries of BulletScene::pairs that name this actor. ReportContacts skips an actor
    // at 0 without searching the list, so each insertion and removal there must adjust both
    // actors' counts.
    int reportPairs = 0;          // contact-report pairs this actor is part of
    bool hasMoveTarget = false;
    // Holds a meaningful pose only while hasMoveTarget is true.
    btTransform moveTarget;       // actor frame

private:
    void SetBodyFlags(std::uint32_t flags);
    // Places a shape relative to the centre of mass. The rotation is untouched: a shape at the
    // actor's origin with comLocal (0, 1, 0) sits at (0, -1, 0) in the compound.
    btTransform ChildTransform(const btTransform& local) const
    {
        return btTransform(btMatrix3x3::getIdentity(), -comLocal) * local;
    }
};

// Decides in the broadphase which actor pairs may touch.
class GroupFilter final : public btOverlapFilterCallback {
public:
    explicit GroupFilter(const BulletScene& scene) : scene(scene) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

    const BulletScene& scene;
};

// A Bullet world with its actors, group table and contact report pairs. Simulate applies the
// kinematic targets, steps the world, clamps spins and then turns the contact manifolds into
// events. Actors are owned here, and their bodies must leave the world before they are freed.
class BulletScene final : public PhysicsScene {
public:
    BulletScene(BulletSdk& sdk, const PhysicsSceneDesc& desc);
    ~BulletScene();

    RigidActor* CreateActor(const ActorDesc& desc) override;
    void ReleaseActor(RigidActor* actor) override;
    int GetActorCount() const override { return int(actors.size()); }

    void SetGravity(const PhysicsVec3& gravity) override;
    PhysicsVec3 GetGravity() const override { return FromBt(world.getGravity()); }
    void SetMaterial(const PhysicsMaterial& value) override;
    PhysicsMaterial GetMaterial() const override { return material; }

    void SetGroupCollisionFlag(std::uint32_t group1, std::uint32_t group2, bool collide) override;
    bool GetGroupCollisionFlag(std::uint32_t group1, std::uint32_t group2) const override
    {
        return group1 < kPhysicsGroupCount && group2 < kPhysicsGroupCount && ((groupTable[group1] >> group2) & 1);
    }
    void SetActorPairFlags(RigidActor& actor0, RigidActor& actor1, std::uint32_t flags) override;
    std::uint32_t GetActorPairFlags(RigidActor& actor0, RigidActor& actor1) const override;
    void SetUserContactReport(PhysicsContactReport* value) override { report = value; }

    void Simulate(float seconds) override;
    ActorShape* RaycastClosestShape(const PhysicsVec3& origin, const PhysicsVec3& direction, PhysicsShapesType kinds,
                                    std::uint32_t groups, float maxDistance, PhysicsRayHit* hit,
                                    const RigidActor* ignore) override;
    int ReadProfileData(bool clear, PhysicsProfileZone* zones, int capacity) override;

    // Rebuilds the actor's broadphase proxy: its pairs are filtered anew and its manifolds go.
    // The actor and whatever touched it wake, as their support may have changed.
    void RefreshProxy(BulletActor& actor);
    void WakeTouching(BulletActor& actor);
    bool Collides(const BulletActor& a, const BulletActor& b) const;

    BulletSdk& sdk;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Keeps pointers to the dispatcher, broadphase and solver, so it must be declared after them:
    // it is then built last and destroyed first.
    ProfiledWorld world;
    GroupFilter filter{*this};
    // Kept symmetric by SetGroupCollisionFlag, which lets Collides look from one side only.
    std::array<std::uint32_t, kPhysicsGroupCount> groupTable;  // bit g2 of entry g1: the groups collide
    bool collisionDetection;
    PhysicsContactReport* report;
    PhysicsMaterial material;
    std::vector<std::unique_ptr<BulletActor>> actors;

private:
    struct ActorPair {
        BulletActor* actor0;  // reported first
        BulletActor* actor1;
        std::uint32_t flags;
    };
    struct ManifoldRef {
        const btPersistentManifold* manifold;
        bool swapped;  // body 0 of the manifold is actor 1 of the pair
    };
    // A pair with its contacts of one step. The pair is a copy, flags included, so an end event
    // can still be sent from the values of the step in which the actors last touched.
    struct TouchingPair {
        ActorPair pair;
        std::vector<ManifoldRef> manifolds;
        bool pushes = false;  // a point of the step carried an impulse
    };

    // Finds the pair in either order, or returns null. The pointer leads into the pairs vector and
    // is invalid once an entry is added or removed.
    const ActorPair* FindPair(const BulletActor* a, const BulletActor* b) const;
    void ReportContacts(float seconds);
    void Notify(const ActorPair& pair, const std::vector<ManifoldRef>& manifolds, std::uint32_t events, float seconds);
    void ForgetActor(BulletActor* actor);

    std::vector<ActorPair> pairs;           // pairs with report flags
    std::vector<TouchingPair> touching;     // pairs that touched in the last step, in report order
    std::vector<TouchingPair> nowTouching;  // scratch of ReportContacts
    std::vector<TouchingPair> ended;        // scratch of ReportContacts
    std::vector<std::uint32_t> events;      // scratch of ReportContacts
    std::vector<PhysicsContactPatch> patchBuffer;
    std::vector<PhysicsContactPoint> pointBuffer;
};

class BulletSdk final : public PhysicsSdk {
public:
    BulletSdk();
    ~BulletSdk() override;

    bool SetParameter(PhysicsParameter parameter, float value) override;
    float GetParameter(PhysicsParameter parameter) const override;
    PhysicsScene* CreateScene(const PhysicsSceneDesc& desc) override;
    void ReleaseScene(PhysicsScene* scene) override;
    ConvexMesh* CreateConvexMesh(PhysicsStream& cooked) override;
    void ReleaseConvexMesh(ConvexMesh* mesh) override;
    TriangleMesh* CreateTriangleMesh(PhysicsStream& cooked) override;
    void ReleaseTriangleMesh(TriangleMesh* mesh) override;

    void DeleteTriangleMesh(TriangleMesh* mesh);

    static constexpr int kParameterCount = 64;
    // Indexed directly by PhysicsParameter, so the values of that enumeration must stay below
    // kParameterCount.
    std::array<float, kParameterCount> parameters{};
    // Shared by every scene: its memory pools take tens of milliseconds to set up, so the first
    // scene makes it (Configuration), never the SDK itself: start-up makes the SDK long before
    // any scene. The scenes are only ever stepped one after another.
    btDefaultCollisionConfiguration& Configuration();
    // Scenes keep a reference to this, so it must outlive them; being declared before them ensures
    // that on destruction too.
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::vector<std::unique_ptr<BulletScene>> scenes;
    std::vector<std::unique_ptr<ConvexMesh>> convexMeshes;
    std::vector<std::unique_ptr<TriangleMesh>> triangleMeshes;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Meshes

TriangleMesh::TriangleMesh(PhysicsSdk& sdk, std::vector<float> meshPoints, std::vector<std::uint32_t> meshIndices)
    : sdk(sdk), points(std::move(meshPoints)), indices(meshIndices.begin(), meshIndices.end())
{
    // Bullet stores these base pointers and strides instead of copying the data. The counts divide
    // by 3, so an incomplete last triangle would be dropped: 7 indices describe 2 triangles.
    btIndexedMesh part;
    part.m_numTriangles = int(indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = int(points.size() / 3);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(points.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    array = std::make_unique<btTriangleIndexVertexArray>();
    array->addIndexedMesh(part, PHY_INTEGER);
    // The two flags ask for quantized bounds, which save memory, and for the bounding volume tree
    // to be built right now. The cost is therefore paid when the mesh is created, not at its first
    // collision.
    shape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true, true);
}

const ConvexMesh& TriangleMesh::Hull()
{
    // The hull is made once and kept for later dynamic actors. Meshes used only by static actors
    // never pay for it.
    if (!hull)
        hull = MakeHull(points.data(), int(points.size() / 3));
    return *hull;
}

void TriangleMesh::RemoveUser()
{
    // This must stay the last statement, because DeleteTriangleMesh destroys the object it runs
    // in. The count drops whether or not the mesh was released; an unreleased mesh stays in the
    // SDK's list with 0 users and can be used again.
    if (--users == 0 && released)
        static_cast<BulletSdk&>(sdk).DeleteTriangleMesh(this);
}

// ---------------------------------------------------------------------------------------------
// Shapes

BulletShape::BulletShape(BulletActor& actor, const ActorShapeDesc& desc, btCollisionShape* collision, bool owned,
                         TriangleMesh* mesh)
    : actor(actor),
      type(desc.type),
      local(ToBt(desc.localPose)),
      group(desc.group),
      userData(desc.userData),
      collision(collision),
      ownsCollision(owned),
      mesh(mesh)
{
    // Counted for dynamic actors too, although their shape holds a copy of the hull and does not
    // refer to the mesh.
    if (mesh)
        mesh->AddUser();
}

BulletShape::~BulletShape()
{
    // The actor must have taken the shape out of its compound before this point, since the
    // compound keeps a plain pointer to it.
    if (ownsCollision)
        delete collision;
    if (mesh)
        mesh->RemoveUser();
}

RigidActor& BulletShape::GetActor() const { return actor; }

void BulletShape::SetGroup(std::uint32_t value)
{
    // An out-of-range group is ignored; it would also make the shift in the group mask undefined.
    if (value >= kPhysicsGroupCount || value == group)
        return;
    group = value;
    actor.UpdateGroupMask();
}

// ---------------------------------------------------------------------------------------------
// Actors

BulletActor::BulletActor(BulletScene& scene, const ActorDesc& desc)
    : scene(scene), dynamic(desc.body != nullptr), compound(true, 4), userData(desc.userData)
{
    btTransform actorTransform = ToBt(desc.globalPose);
    // Starts as a static body without mass and without a motion state; the compound is still empty
    // and gets its children from CreateShape. For dynamic actors the block below fills in the mass
    // properties.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &compound, btVector3(0, 0, 0));
    info.m_friction = scene.material.dynamicFriction;
    info.m_restitution = scene.material.restitution;
    if (dynamic) {
        const BodyDesc& b = *desc.body;
        // A zero, negative, NaN or infinite mass becomes 1, because Bullet would take a mass of 0
        // as a static body.
        mass = b.mass > 0 && std::isfinite(b.mass) ? b.mass : 1.0f;
        inertia = ToBt(b.massSpaceInertia);
        comLocal = ToBt(b.massLocalPosition);
        maxAngularVelocity = b.maxAngularVelocity;
        info.m_mass = mass;
        info.m_localInertia = inertia;
        info.m_linearDamping = b.linearDamping;
        info.m_angularDamping = b.angularDamping;
        // A negative threshold selects the default, while 0 is kept as given.
        info.m_linearSleepingThreshold = b.sleepLinearVelocity >= 0 ? b.sleepLinearVelocity : kDefaultSleepLinearVelocity;
        info.m_angularSleepingThreshold = b.sleepAngularVelocity >= 0 ? b.sleepAngularVelocity : kDefaultSleepAngularVelocity;
    }
    // Bullet wants the pose of the centre of mass: an actor at (5, 2, 0) with the offset (0, 1, 0)
    // starts its body at (5, 3, 0).
    info.m_startWorldTransform = actorTransform * btTransform(btMatrix3x3::getIdentity(), comLocal);
    body = std::make_unique<btRigidBody>(info);
    // The pair filter, the ray test and the contact report get from a Bullet body to its actor
    // through this pointer, so it has to be set before the body enters a world.
    body->setUserPointer(this);
    if (dynamic) {
        body->setLinearVelocity(ToBt(desc.body->linearVelocity));
        body->setAngularVelocity(ToBt(desc.body->angularVelocity));
        bodyFlags = desc.body->flags;
        if (IsKinematic()) {
            // Setting the mass to 0 makes Bullet flag the body as static, so the flags are
            // corrected after this call and not before. Deactivation is disabled so that a
            // kinematic body keeps being processed.
            body->setMassProps(0, btVector3(0, 0, 0));
            body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
        }
    }
}

BulletActor::~BulletActor()
{
    // The compound refers to the shapes' collision shapes: empty it before they go.
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    shapes.clear();
}

PhysicsScene& BulletActor::GetScene() const { return scene; }

ActorShape* BulletActor::CreateShape(const ActorShapeDesc& desc)
{
    // The first matching reason is logged. The size tests are written as a negated "greater than
    // 0", so that NaN, which fails each comparison, is refused as well. A capsule may have height
    // 0, which makes it a sphere.
    const char* refusal = nullptr;
    if (desc.group >= kPhysicsGroupCount)
        refusal = "group out of range";
    else if (!IsFinite(desc.localPose))
        refusal = "pose not finite";
    else if (desc.type == PhysicsShapeType::Sphere && !(desc.radius > 0 && std::isfinite(desc.radius)))
        refusal = "bad radius";
    else if (desc.type == PhysicsShapeType::Box &&
             !(desc.halfExtents.x > 0 && desc.halfExtents.y > 0 && desc.halfExtents.z > 0 && IsFinite(desc.halfExtents)))
        refusal = "bad half extents";
    else if (desc.type == PhysicsShapeType::Capsule &&
             !(desc.radius > 0 && desc.height >= 0 && std::isfinite(desc.radius) && std::isfinite(desc.height)))
        refusal = "bad capsule size";
    else if (desc.type == PhysicsShapeType::Convex && (!desc.convexMesh || desc.convexMesh->points.empty()))
        refusal = "no convex mesh";
    else if (desc.type == PhysicsShapeType::TriangleMesh && !desc.triangleMesh)
        refusal = "no triangle mesh";
    if (refusal) {
        LogError("RigidActor: shape refused; type=%d reason=%s", int(desc.type), refusal);
        return nullptr;
    }

    btCollisionShape* collision = nullptr;
    bool owned = true;
    TriangleMesh* mesh = nullptr;
    const ConvexMesh* convex = nullptr;
    switch (desc.type) {
    case PhysicsShapeType::Sphere:
        collision = new btSphereShape(desc.radius);
        break;
    case PhysicsShapeType::Box: {
        btVector3 half = ToBt(desc.halfExtents);
        auto* box = new btBoxShape(half);
        // Bullet keeps a box's margin inside its half extents, so this does not change the outer
        // size. The shortest side sets the limit: a half extent of 0.1 gives 0.02, while from 0.2
        // upwards the full 0.04 is used.
        box->setMargin(std::min(kBoxMargin, 0.2f * half[half.minAxis()]));
        collision = box;
        break;
    }
    case PhysicsShapeType::Capsule:
        // Bullet takes the height between the centres of the two end spheres, along the Y axis:
        // radius 0.5 and height 1 make a capsule 2 long.
        collision = new btCapsuleShape(desc.radius, desc.height);
        break;
    case PhysicsShapeType::Convex:
        convex = desc.convexMesh;
        break;
    case PhysicsShapeType::TriangleMesh:
        mesh = const_cast<TriangleMesh*>(desc.triangleMesh);
        // Bullet's bounding volume triangle shape is meant for bodies that do not move, so a
        // dynamic actor collides with the mesh's convex hull instead.
        if (dynamic) {
            convex = &mesh->Hull();
        } else {
            collision = mesh->shape.get();
            owned = false;
        }
        break;
    }
    if (convex) {
        // The points are copied, which frees the shape from the life of the ConvexMesh. Bounds are
        // computed once after the loop rather than for each point.
        auto* hull = new btConvexHullShape();
        for (const btVector3& point : convex->points)
            hull->addPoint(point, false);
        hull->recalcLocalAabb();
        hull->setMargin(convex->margin);
        collision = hull;
    }

    // From here on the BulletShape owns the collision shape, or counts as a user of the mesh. A
    // new child goes to the end of the compound, hence the index below. The actor's mass and
    // inertia are not recomputed from its shapes.
    shapes.push_back(std::make_unique<BulletShape>(*this, desc, collision, owned, mesh));
    BulletShape& shape = *shapes.back();
    compound.addChildShape(ChildTransform(shape.local), collision);
    shape.childIndex = compound.getNumChildShapes() - 1;
    groupMask |= 1u << shape.group;
    // Called even when the new shape brings no new group, because the compound's bounds have grown
    // and the broadphase must learn of it.
    scene.RefreshProxy(*this);
    return &shape;
}

void BulletActor::ReleaseShape(ActorShape* released)
{
    // A pointer that is not one of this actor's shapes is ignored.
    auto found = std::find_if(shapes.begin(), shapes.end(), [&](const auto& s) { return s.get() == released; });
    if (found == shapes.end())
        return;
    // Bullet fills the gap with the last child, so one other shape's index must follow. With
    // children 0 to 3, removing 1 moves child 3 to place 1, and the loop changes that shape's
    // childIndex from 3 to 1. When the last child itself is removed, nothing else moves.
    int index = (*found)->childIndex;
    int last = compound.getNumChildShapes() - 1;
    compound.removeChildShapeByIndex(index);  // moves the last child into its place
    for (auto& shape : shapes) {
        if (shape->childIndex == last)
            shape->childIndex = index;
    }
    // Removing a child by index does not shrink the compound's bounds, so they are recomputed
    // here.
    compound.recalculateLocalAabb();
    // Destroys the shape and possibly its collision shape or mesh, so it must come after the
    // removal from the compound.
    shapes.erase(found);
    UpdateGroupMask();
    // Needed even if the group mask stayed the same: the bounds changed, and old contacts may stem
    // from the shape that has gone.
    scene.RefreshProxy(*this);
}

void BulletActor::UpdateGroupMask()
{
    // Rebuilt from the start, since several shapes can share a group. When shapes in groups 1, 2
    // and 2 become 1, 1 and 2, the mask stays 6 and the proxy is left alone.
    std::uint32_t mask = 0;
    for (const auto& shape : shapes)
        mask |= 1u << shape->group;
    if (mask == groupMask)
        return;
    groupMask = mask;
    scene.RefreshProxy(*this);
}

void BulletActor::Teleport(const btTransform& actorTransform)
{
    // Moves the body at once and keeps its velocities. The interpolation transform is set
    // separately because for a kinematic body setCenterOfMassTransform leaves the old pose in it,
    // from which Bullet would derive a huge velocity at the next step. A pending move target is
    // dropped so that it cannot undo the teleport.
    btTransform bodyTransform = actorTransform * btTransform(btMatrix3x3::getIdentity(), comLocal);
    body->setCenterOfMassTransform(bodyTransform);
    body->setInterpolationWorldTransform(bodyTransform);
    hasMoveTarget = false;
    scene.RefreshProxy(*this);
}

void BulletActor::SetGlobalPosition(const PhysicsVec3& position)
{
    if (!IsFinite(position))
        return;
    // Changes only the origin of the actor frame; the present rotation is kept.
    btTransform t = ActorTransform();
    t.setOrigin(ToBt(position));
    Teleport(t);
}

void BulletActor::SetGlobalOrientation(const PhysicsMat33& rotation)
{
    // Turns the actor about its own origin, not about its centre of mass, so an offset centre
    // swings round to a new place.
    btTransform t = ActorTransform();
    t.setBasis(ToBt(rotation));
    Teleport(t);
}

void BulletActor::SetGlobalOrientationQuat(const PhysicsQuat& rotation)
{
    btQuaternion q = ToBt(rotation);
    // The negated comparison refuses a zero quaternion, which has no direction to normalize, and
    // NaN. Other lengths are scaled: (0, 0, 0, 2) is used as (0, 0, 0, 1).
    if (!(q.length2() > 0) || !std::isfinite(q.length2()))
        return;
    btTransform t = ActorTransform();
    t.setRotation(q.normalized());
    Teleport(t);
}

void BulletActor::MoveGlobalPosition(const PhysicsVec3& position)
{
    // An actor that is not kinematic is teleported at once. For a kinematic one the target waits
    // for the next Simulate, and GetGlobalPose reports the old pose until then.
    if (!IsKinematic()) {
        SetGlobalPosition(position);
        return;
    }
    // The first move before a step starts from the current pose. A later one changes only its own
    // part, so a position and an orientation given separately are both reached in the same step.
    if (!hasMoveTarget)
        moveTarget = ActorTransform();
    moveTarget.setOrigin(ToBt(position));
    hasMoveTarget = true;
}

void BulletActor::MoveGlobalOrientation(const PhysicsMat33& rotation)
{
    if (!IsKinematic()) {
        SetGlobalOrientation(rotation);
        return;
    }
    if (!hasMoveTarget)
        moveTarget = ActorTransform();
    moveTarget.setBasis(ToBt(rotation));
    hasMoveTarget = true;
}

// Bullet's kinematic bodies take the velocity from their last transform to the one they are
// given before the step.
void BulletActor::ApplyMoveTarget()
{
    if (!hasMoveTarget)
        return;
    // A target serves one step; without a new one the body's transform no longer changes and its
    // derived velocity returns to zero. The world transform alone is set, leaving the
    // interpolation transform as the starting point: a target 0.5 m away with a step of 0.02 s
    // gives 25 m/s.
    hasMoveTarget = false;
    body->setWorldTransform(moveTarget * btTransform(btMatrix3x3::getIdentity(), comLocal));
}

void BulletActor::SetLinearVelocity(const PhysicsVec3& velocity)
{
    // Static and kinematic actors ignore this, as do the other velocity and force calls. Setting a
    // velocity also wakes the body, even if the velocity is zero.
    if (!IsMovable() || !IsFinite(velocity))
        return;
    body->setLinearVelocity(ToBt(velocity));
    body->activate(true);
}

void BulletActor::SetAngularVelocity(const PhysicsVec3& velocity)
{
    if (!IsMovable() || !IsFinite(velocity))
        return;
    body->setAngularVelocity(ToBt(velocity));
    body->activate(true);
}

void BulletActor::SetMass(float value)
{
    if (!dynamic || !(value > 0) || !std::isfinite(value))
        return;
    // Remembered even while the actor is kinematic and given to Bullet when that ends. The inertia
    // is not scaled along with the mass.
    mass = value;
    if (!IsKinematic()) {
        body->setMassProps(mass, inertia);
        // setMassProps changes only the inertia in the body's own axes; this call carries it over
        // to the world-space tensor that the solver uses.
        body->updateInertiaTensor();
    }
}

void BulletActor::SetMassSpaceInertiaTensor(const PhysicsVec3& value)
{
    if (!dynamic || !IsFinite(value))
        return;
    inertia = ToBt(value);
    if (!IsKinematic()) {
        body->setMassProps(mass, inertia);
        body->updateInertiaTensor();
    }
}

PhysicsMat33 BulletActor::GetGlobalInertiaTensor() const
{
    if (!dynamic)
        return PhysicsMat33{};
    const btMatrix3x3& r = body->getWorldTransform().getBasis();
    // Rotates the diagonal tensor into world axes as R * I * R transposed. For inertia (1, 2, 3)
    // and a body turned 90 degrees about Z, the world diagonal is (2, 1, 3).
    return FromBt(r.scaled(inertia) * r.transpose());
}

void BulletActor::SetCMassOffsetLocalPosition(const PhysicsVec3& offset)
{
    if (!dynamic || !IsFinite(offset))
        return;
    // Must be read before comLocal changes, because ActorTransform depends on it. The actor frame
    // then stays in place while the body frame, and each child within the compound, moves to the
    // new centre.
    btTransform actorTransform = ActorTransform();
    btVector3 oldCentre = body->getCenterOfMassPosition();
    btVector3 velocity = body->getLinearVelocity();
    comLocal = ToBt(offset);
    for (const auto& shape : shapes)
        compound.updateChildTransform(shape->childIndex, ChildTransform(shape->local), false);
    compound.recalculateLocalAabb();
    btTransform bodyTransform = actorTransform * btTransform(btMatrix3x3::getIdentity(), comLocal);
    body->setCenterOfMassTransform(bodyTransform);
    body->setInterpolationWorldTransform(bodyTransform);
    // The new centre moves with the body's rotation about the old one.
    body->setLinearVelocity(velocity + body->getAngularVelocity().cross(bodyTransform.getOrigin() - oldCentre));
    scene.RefreshProxy(*this);
}

void BulletActor::AddForce(const PhysicsVec3& force)
{
    if (!IsMovable() || !IsFinite(force))
        return;
    body->activate(true);
    // Acts at the centre of mass, so it causes no spin. Forces add up until the next step and
    // Bullet clears them afterwards; a lasting push has to be given again before each step.
    body->applyCentralForce(ToBt(force));
}

void BulletActor::AddTorque(const PhysicsVec3& torque)
{
    if (!IsMovable() || !IsFinite(torque))
        return;
    body->activate(true);
    body->applyTorque(ToBt(torque));
}

void BulletActor::SetBodyFlags(std::uint32_t flags)
{
    if (!dynamic)
        return;
    // The work below runs only when the kinematic state really changes. Raising a flag that is
    // already set leaves velocities and contacts alone.
    bool wasKinematic = IsKinematic();
    bodyFlags = flags;
    if (IsKinematic() && !wasKinematic) {
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        // Makes the last known pose equal to the present one, so that the first kinematic step
        // does not derive a velocity from an older pose.
        body->setInterpolationWorldTransform(body->getWorldTransform());
        body->forceActivationState(DISABLE_DEACTIVATION);
        // The pair filter depends on whether an actor is movable. Pairs with static actors must go
        // now and come back when the actor becomes movable again.
        scene.RefreshProxy(*this);
    } else if (!IsKinematic() && wasKinematic) {
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // A mass above 0 also makes Bullet drop its static flag.
        body->setMassProps(mass, inertia);
        body->updateInertiaTensor();
        // The forced call is needed because setActivationState does not leave
        // DISABLE_DEACTIVATION. Without it the body could never fall asleep again.
        body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
        hasMoveTarget = false;
        scene.RefreshProxy(*this);
    }
    // Runs for each flag change, as the change may concern gravity alone.
    UpdateGravity();
}

void BulletActor::UpdateGravity()
{
    if (!dynamic)
        return;
    // The flag stops Bullet from giving the body the world's gravity when it is added or when the
    // world's gravity changes. The flag alone does not remove gravity already stored in the body,
    // so that is set to zero too.
    if (bodyFlags & kBodyDisableGravity) {
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    } else {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(scene.world.getGravity());
    }
}

void BulletActor::WakeUp()
{
    if (IsMovable())
        body->activate(true);
}

void BulletActor::PutToSleep()
{
    if (!IsMovable())
        return;
    // Velocities are cleared first, otherwise the body would resume its old motion when something
    // wakes it.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
}

void BulletActor::ClampAngularVelocity(float sdkLimit)
{
    // The actor's own limit comes first, then the SDK's; if the one chosen is negative there is no
    // limit. Only the length changes, not the axis: a spin of (0, 0, 14) with limit 7 becomes (0,
    // 0, 7). A limit of 0 stops rotation, and the division is reached only with a length above 0.
    float limit = maxAngularVelocity >= 0 ? maxAngularVelocity : sdkLimit;
    if (!IsMovable() || limit < 0)
        return;
    btVector3 w = body->getAngularVelocity();
    btScalar length = w.length();
    if (length > limit)
        body->setAngularVelocity(w * (limit / length));
}

bool GroupFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    // The client object is a void pointer set by Bullet from a btCollisionObject, so it must be
    // cast back to that type before the user pointer is read.
    const auto* a = static_cast<const BulletActor*>(static_cast<btCollisionObject*>(proxy0->m_clientObject)->getUserPointer());
    const auto* b = static_cast<const BulletActor*>(static_cast<btCollisionObject*>(proxy1->m_clientObject)->getUserPointer());
    return scene.Collides(*a, *b);
}

// ---------------------------------------------------------------------------------------------
// Scenes

BulletScene::BulletScene(BulletSdk& sdk, const PhysicsSceneDesc& desc)
    : sdk(sdk),
      dispatcher(&sdk.Configuration()),
      world(&dispatcher, &broadphase, &solver, &sdk.Configuration()),
      collisionDetection(desc.collisionDetection),
      report(desc.contactReport)
{
    // Each group collides with each group until SetGroupCollisionFlag says otherwise. The filter
    // is installed before the first actor exists, so no pair is formed without it.
    groupTable.fill(0xFFFFFFFFu);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(ToBt(desc.gravity));
    // Bullet then updates the bounds of active bodies only. An actor that is static or asleep and
    // is moved by hand depends on RefreshProxy to bring its bounds up to date.
    world.setForceUpdateAllAabbs(false);
}

BulletScene::~BulletScene()
{
    // Bodies leave the world while the dispatcher and the broadphase still exist, so that their
    // pairs and manifolds can be given back.
    for (auto& actor : actors)
        world.removeRigidBody(actor->body.get());
    actors.clear();
}

void BulletScene::RefreshProxy(BulletActor& actor)
{
    // No broadphase handle means that the body is not in the world and has no pairs to renew.
    if (!actor.body->getBroadphaseHandle())
        return;
    // Must come before the refresh, which destroys the pairs that WakeTouching reads.
    WakeTouching(actor);
    world.refreshBroadphaseProxy(actor.body.get());
    actor.WakeUp();
}

void BulletScene::WakeTouching(BulletActor& actor)
{
    btBroadphaseProxy* proxy = actor.body->getBroadphaseHandle();
    if (!proxy)
        return;
    // Goes through the pairs of the whole scene. They are pairs of overlapping bounds, so actors
    // that are merely near wake as well. Without this, a box resting on an actor that is moved or
    // released could stay asleep in mid-air.
    btBroadphasePairArray& overlapping = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < overlapping.size(); ++i) {
        const btBroadphasePair& pair = overlapping[i];
        btBroadphaseProxy* other = pair.m_pProxy0 == proxy ? pair.m_pProxy1 : pair.m_pProxy1 == proxy ? pair.m_pProxy0 : nullptr;
        if (other)
            static_cast<BulletActor*>(static_cast<btCollisionObject*>(other->m_clientObject)->getUserPointer())->WakeUp();
    }
}

bool BulletScene::Collides(const BulletActor& a, const BulletActor& b) const
{
    // Two actors that cannot be pushed, static or kinematic, never form a pair, so no contact
    // between them is reported either.
    if (!collisionDetection || &a == &b || (!a.IsMovable() && !b.IsMovable()))
        return false;
    // Visits the set bits from the lowest up, clearing one per turn: mask 6 checks group 1, then
    // group 2, then ends. The count of trailing zeros is undefined for 0, which the loop condition
    // rules out. A single colliding combination of groups admits the actor pair as a whole.
    for (std::uint32_t mask = a.groupMask; mask != 0; mask &= mask - 1) {
        int group = __builtin_ctz(mask);
        if (groupTable[group] & b.groupMask)
            return true;
    }
    return false;
}

RigidActor* BulletScene::CreateActor(const ActorDesc& desc)
{
    if (!IsFinite(desc.globalPose) || desc.shapeCount < 0 || (desc.shapeCount > 0 && !desc.shapes)) {
        LogError("PhysicsScene: actor refused; shapes=%d", desc.shapeCount);
        return nullptr;
    }
    actors.push_back(std::make_unique<BulletActor>(*this, desc));
    BulletActor& actor = *actors.back();
    // The body joins the world before its shapes exist, so that each CreateShape finds a proxy to
    // refresh. Gravity follows, because adding a body gives it the world's gravity.
    world.addRigidBody(actor.body.get());
    actor.UpdateGravity();
    for (int i = 0; i < desc.shapeCount; ++i) {
        // One refused shape discards the whole actor, including the shapes already made; the
        // caller gets null and has nothing to free.
        if (!actor.CreateShape(desc.shapes[i])) {
            ReleaseActor(&actor);
            return nullptr;
        }
    }
    return &actor;
}

void BulletScene::ReleaseActor(RigidActor* released)
{
    auto found = std::find_if(actors.begin(), actors.end(), [&](const auto& a) { return a.get() == released; });
    if (found == actors.end())
        return;
    // The order matters: the report lists drop their pointers to the actor, neighbours are woken
    // while its pairs still exist, the body leaves the world, and only then is the memory freed.
    // Pairs forgotten here send no end event.
    ForgetActor(found->get());
    WakeTouching(**found);
    world.removeRigidBody((*found)->body.get());
    actors.erase(found);
}

void BulletScene::ForgetActor(BulletActor* actor)
{
    auto involves = [&](const ActorPair& p) { return p.actor0 == actor || p.actor1 == actor; };
    for (const ActorPair& p : pairs) {
        if (involves(p)) {
            // The counts are lowered before the entries are erased, and the other actor of each
            // pair must lose its count too.
            --p.actor0->reportPairs;
            --p.actor1->reportPairs;
        }
    }
    std::erase_if(pairs, involves);
    std::erase_if(touching, [&](const TouchingPair& t) { return involves(t.pair); });
}

void BulletScene::SetGravity(const PhysicsVec3& gravity)
{
    world.setGravity(ToBt(gravity));
    // Bullet hands new gravity only to active bodies. This loop reaches the sleeping ones, without
    // waking them, and keeps it away from actors with gravity disabled.
    for (auto& actor : actors)
        actor->UpdateGravity();
}

void BulletScene::SetMaterial(const PhysicsMaterial& value)
{
    // Stored as well as applied, because the constructor of a later actor reads it.
    material = value;
    for (auto& actor : actors) {
        actor->body->setFriction(material.dynamicFriction);
        actor->body->setRestitution(material.restitution);
    }
}

void BulletScene::SetGroupCollisionFlag(std::uint32_t group1, std::uint32_t group2, bool collide)
{
    if (group1 >= kPhysicsGroupCount || group2 >= kPhysicsGroupCount || GetGroupCollisionFlag(group1, group2) == collide)
        return;
    // Both halves of the table are written to keep it symmetric; for group1 equal to group2 the
    // two lines touch the same bit.
    if (collide) {
        groupTable[group1] |= 1u << group2;
        groupTable[group2] |= 1u << group1;
    } else {
        groupTable[group1] &= ~(1u << group2);
        groupTable[group2] &= ~(1u << group1);
    }
    // For groups 1 and 3 this is binary 1010, and only actors with a shape in either group are
    // refreshed.
    std::uint32_t concerned = (1u << group1) | (1u << group2);
    for (auto& actor : actors) {
        if (actor->groupMask & concerned)
            RefreshProxy(*actor);
    }
}

const BulletScene::ActorPair* BulletScene::FindPair(const BulletActor* a, const BulletActor* b) const
{
    for (const ActorPair& p : pairs) {
        if ((p.actor0 == a && p.actor1 == b) || (p.actor0 == b && p.actor1 == a))
            return &p;
    }
    return nullptr;
}

void BulletScene::SetActorPairFlags(RigidActor& actor0, RigidActor& actor1, std::uint32_t flags)
{
    auto* a = static_cast<BulletActor*>(&actor0);
    auto* b = static_cast<BulletActor*>(&actor1);
    // Actors of another scene, or an actor paired with itself, are ignored.
    if (&a->scene != this || &b->scene != this || a == b)
        return;
    auto existing = std::find_if(pairs.begin(), pairs.end(), [&](const ActorPair& p) {
        return (p.actor0 == a && p.actor1 == b) || (p.actor0 == b && p.actor1 == a);
    });
    // New flags replace the old entry and leave the counts alone, and the argument order becomes
    // the order in which the actors are reported. Flags of 0 remove the pair, together with its
    // touching record, so no end event follows.
    if (existing != pairs.end()) {
        if (flags != 0) {
            *existing = ActorPair{a, b, flags};
            return;
        }
        --a->reportPairs;
        --b->reportPairs;
        pairs.erase(existing);
        std::erase_if(touching, [&](const TouchingPair& t) { return FindPair(t.pair.actor0, t.pair.actor1) == nullptr; });
        return;
    }
    if (flags == 0)
        return;
    pairs.push_back(ActorPair{a, b, flags});
    ++a->reportPairs;
    ++b->reportPairs;
}

std::uint32_t BulletScene::GetActorPairFlags(RigidActor& actor0, RigidActor& actor1) const
{
    const ActorPair* p = FindPair(static_cast<BulletActor*>(&actor0), static_cast<BulletActor*>(&actor1));
    return p ? p->flags : 0;
}

void BulletScene::Simulate(float seconds)
{
    // Refuses zero, negative, NaN and infinite steps. Notify divides by this value and relies on
    // the check.
    if (!(seconds > 0) || !std::isfinite(seconds))
        return;
    for (auto& actor : actors)
        actor->ApplyMoveTarget();
    // With 0 substeps Bullet makes a single step of exactly this length instead of dividing the
    // time into fixed steps.
    world.stepSimulation(seconds, 0);
    float limit = sdk.GetParameter(kParamMaxAngularVelocity);
    for (auto& actor : actors)
        actor->ClampAngularVelocity(limit);
    // The time spent in the user's contact callback is included in this zone.
    std::uint64_t start = NowTicks();
    ReportContacts(seconds);
    world.ticks[kZoneContactReport] += NowTicks() - start;
}

void BulletScene::ReportContacts(float seconds)
{
    nowTouching.clear();
    // Forgetting the touching pairs is right here: without report pairs nobody is waiting for an
    // end event.
    if (pairs.empty()) {
        touching.clear();
        return;
    }
    int manifoldCount = dispatcher.getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        auto* a = static_cast<BulletActor*>(manifold->getBody0()->getUserPointer());
        auto* b = static_cast<BulletActor*>(manifold->getBody1()->getUserPointer());
        // A cheap test that spares most scenes' manifolds the linear search in FindPair. Passing
        // it does not prove that the two actors form a pair with each other.
        if (a->reportPairs == 0 || b->reportPairs == 0)
            continue;
        const ActorPair* pair = FindPair(a, b);
        if (!pair)
            continue;
        bool touches = false;
        bool pushes = false;
        for (int k = 0; k < manifold->getNumContacts(); ++k) {
            const btManifoldPoint& point = manifold->getContactPoint(k);
            if (point.getDistance() > kTouchSeparation)
                continue;
            touches = true;
            // Bullet may keep a contact point that carried no load in this step, so being near and
            // being pushed are recorded separately.
            pushes = pushes || point.getAppliedImpulse() > 0;
        }
        if (!touches)
            continue;
        // One pair can have several manifolds; they are gathered into one entry so that the actors
        // get a single report per step.
        auto entry = std::find_if(nowTouching.begin(), nowTouching.end(), [&](const TouchingPair& t) {
            return t.pair.actor0 == pair->actor0 && t.pair.actor1 == pair->actor1;
        });
        if (entry == nowTouching.end()) {
            nowTouching.push_back(TouchingPair{*pair, {}});
            entry = nowTouching.end() - 1;
        }
        // Bullet chooses the body order itself, so the manifold's first body may be the pair's
        // second actor.
        entry->manifolds.push_back(ManifoldRef{manifold, a != pair->actor0});
        entry->pushes = entry->pushes || pushes;
    }

    // Reads the previous step's list, so it must not be used after the swap below. Example: a new
    // pair 0.001 apart without impulse is dropped; if an impulse comes in the next step, that step
    // sends start and touch. A pair already touching stays so without impulse while it is within
    // kTouchSeparation.
    auto touchedBefore = [&](const ActorPair& p) {
        return std::any_of(touching.begin(), touching.end(), [&](const TouchingPair& t) {
            return t.pair.actor0 == p.actor0 && t.pair.actor1 == p.actor1;
        });
    };
    auto touchesNow = [&](const ActorPair& p) {
        return std::any_of(nowTouching.begin(), nowTouching.end(), [&](const TouchingPair& t) {
            return t.pair.actor0 == p.actor0 && t.pair.actor1 == p.actor1;
        });
    };
    // Bullet keeps points a little apart before the solver pushes on them: a pair that comes
    // within reach without force this step begins touching on the first step it pushes, so its
    // start carries the force of the impact.
    std::erase_if(nowTouching, [&](const TouchingPair& t) { return !t.pushes && !touchedBefore(t.pair); });
    // Which pairs start, touch and end is settled before the first report goes out.
    ended.clear();
    // Ended pairs carry no manifolds, so their report has no points and a force of zero.
    for (const TouchingPair& t : touching) {
        if (!touchesNow(t.pair))
            ended.push_back(TouchingPair{t.pair, {}});
    }
    // Entry i belongs to nowTouching[i], which becomes touching[i] after the swap; the two lists
    // must keep the same order.
    events.clear();
    for (const TouchingPair& t : nowTouching)
        events.push_back((touchedBefore(t.pair) ? 0u : std::uint32_t(kNotifyOnStartTouch)) | kNotifyOnTouch);
    touching.swap(nowTouching);

    for (std::size_t i = 0; i < touching.size(); ++i) {
        // A pair that asked only for start events gets 0 from its second touching step on, and the
        // callback is skipped.
        std::uint32_t wanted = events[i] & touching[i].pair.flags;
        if (wanted && report)
            Notify(touching[i].pair, touching[i].manifolds, wanted, seconds);
    }
    for (const TouchingPair& t : ended) {
        if ((t.pair.flags & kNotifyOnEndTouch) && report)
            Notify(t.pair, t.manifolds, kNotifyOnEndTouch, seconds);
    }
    for (TouchingPair& t : touching) {
        t.manifolds.clear();  // valid only during this step
        t.pushes = false;
    }
}

void BulletScene::Notify(const ActorPair& pair, const std::vector<ManifoldRef>& manifolds, std::uint32_t events,
                         float seconds)
{
    patchBuffer.clear();
    pointBuffer.clear();
    btVector3 impulse(0, 0, 0);
    for (const ManifoldRef& ref : manifolds) {
        btVector3 normalSum(0, 0, 0);
        // Patches refer to points by index into the shared buffer: manifolds with 4 and 2 touching
        // points give the ranges (0, 4) and (4, 2).
        int first = int(pointBuffer.size());
        for (int k = 0; k < ref.manifold->getNumContacts(); ++k) {
            const btManifoldPoint& point = ref.manifold->getContactPoint(k);
            if (point.getDistance() > kTouchSeparation)
                continue;
            // Bullet's normal points from body 1 to body 0.
            btVector3 normal = ref.swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
            normalSum += normal;
            // Only the impulse along the normal is summed; friction is left out. With the normal
            // turned towards actor 0, the total is what actor 0 received from actor 1.
            impulse += normal * point.getAppliedImpulse();
            btVector3 position = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5);
            pointBuffer.push_back(PhysicsContactPoint{FromBt(position), point.getDistance()});
        }
        int count = int(pointBuffer.size()) - first;
        if (count == 0)
            continue;
        btScalar length = normalSum.length();
        // Opposing normals can cancel to zero length; an arbitrary fixed direction then avoids a
        // division by zero.
        btVector3 normal = length > 0 ? normalSum / length : btVector3(0, 0, 1);
        patchBuffer.push_back(PhysicsContactPatch{FromBt(normal), first, count});
    }
    PhysicsContactPair contact;
    contact.actors[0] = pair.actor0;
    contact.actors[1] = pair.actor1;
    // Impulse divided by time is the mean force over the step: 5 N s in 0.02 s is 250 N.
    contact.sumNormalForce = FromBt(impulse / seconds);
    // The pointers are taken after the loop, because growing the buffers may move them. The next
    // Notify reuses the buffers, so a callback that needs the data later must copy it.
    contact.patches = patchBuffer.data();
    contact.patchCount = int(patchBuffer.size());
    contact.points = pointBuffer.data();
    contact.pointCount = int(pointBuffer.size());
    report->OnContactNotify(contact, events);
}

namespace {

// The closest hit of a ray against one child shape.
struct ChildRayResult final : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 1};
    int triangle = 0;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // Bullet skips hits beyond this fraction, so lowering it makes later results nearer ones.
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Shapes without parts pass no shape information, and the index is then 0.
        triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : 0;
        return result.m_hitFraction;
    }
};

// Visits the actors whose bounds the ray crosses and keeps the closest shape hit.
struct RayCandidates final : btBroadphaseRayCallback {
    RayCandidates(const btVector3& start, const btVector3& end, PhysicsShapesType shapeKinds, std::uint32_t shapeGroups,
                  const RigidActor* ignored)
        : from(btMatrix3x3::getIdentity(), start),
          to(btMatrix3x3::getIdentity(), end),
          kinds(shapeKinds),
          groups(shapeGroups),
          ignore(ignored)
    {
        // Needs two distinct end points, which RaycastClosestShape ensures. The inverse direction,
        // the signs and the ray's length feed the broadphase's test of the ray against boxes; a
        // zero component gets a very large inverse instead of a division by zero.
        btVector3 direction = (end - start).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = direction.dot(end - start);
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* actor = static_cast<BulletActor*>(object->getUserPointer());
        // The kind follows the actor, not the shape: a kinematic actor counts as dynamic here.
        if (!(kinds & (actor->dynamic ? kDynamicShapes : kStaticShapes)) || actor == ignore)
            return true;
        const btTransform& bodyTransform = object->getWorldTransform();
        for (const auto& shape : actor->shapes) {
            if (!((groups >> shape->group) & 1))
                continue;
            ChildRayResult result;
            // Starting from the best fraction so far limits each test to the part of the ray in
            // front of the closest hit.
            result.m_closestHitFraction = bestFraction;
            // The child transform in the compound already contains the shift by the centre of
            // mass, so it is combined with the body's transform and not with the actor's. Testing
            // children one by one shows which shape was hit and lets the group mask choose between
            // them.
            btTransform childTransform = bodyTransform * actor->compound.getChildTransform(shape->childIndex);
            btCollisionWorld::rayTestSingle(from, to, object, shape->collision, childTransform, result);
            if (result.hasHit() && result.m_closestHitFraction < bestFraction) {
                bestFraction = result.m_closestHitFraction;
                best = shape.get();
                normal = result.normal;
                triangle = shape->type == PhysicsShapeType::TriangleMesh ? result.triangle : 0;
            }
        }
        return true;
    }

    btTransform from, to;
    PhysicsShapesType kinds;
    std::uint32_t groups;
    const RigidActor* ignore;
    // 1 is the far end of the ray; a hit has to lie before it.
    btScalar bestFraction = 1;
    BulletShape* best = nullptr;
    btVector3 normal{0, 0, 1};
    int triangle = 0;
};

}  // namespace

ActorShape* BulletScene::RaycastClosestShape(const PhysicsVec3& origin, const PhysicsVec3& direction,
                                             PhysicsShapesType kinds, std::uint32_t groups, float maxDistance,
                                             PhysicsRayHit* hit, const RigidActor* ignore)
{
    btVector3 d = ToBt(direction);
    btScalar length = d.length();
    if (!IsFinite(origin) || !(length > 0) || !std::isfinite(length) || !(maxDistance > 0) || !std::isfinite(maxDistance))
        return nullptr;
    // After this, fractions of the ray turn into distances through maxDistance alone: a fraction
    // of 0.25 with a maximum of 40 is a hit at 10.
    d /= length;
    btVector3 from = ToBt(origin);
    btVector3 to = from + d * maxDistance;
    RayCandidates candidates(from, to, kinds, groups, ignore);
    broadphase.rayTest(from, to, candidates);
    if (!candidates.best)
        return nullptr;
    if (hit) {
        hit->shape = candidates.best;
        hit->distance = candidates.bestFraction * maxDistance;
        hit->point = FromBt(from + d * hit->distance);
        // A hit without a usable normal gets the direction back along the ray. Otherwise the
        // normal is turned to face the ray's origin, which matters when a triangle is hit from
        // behind.
        btVector3 n = candidates.normal.fuzzyZero() ? -d : candidates.normal.normalized();
        if (n.dot(d) > 0)
            n = -n;
        hit->normal = FromBt(n);
        hit->faceIndex = std::uint32_t(candidates.triangle);
    }
    return candidates.best;
}

int BulletScene::ReadProfileData(bool clear, PhysicsProfileZone* zones, int capacity)
{
    int count = std::min(capacity, kPhysicsProfileZoneCount);
    for (int i = 0; i < count; ++i)
        zones[i] = PhysicsProfileZone{kZoneNames[i], world.ticks[i]};
    // Clears each zone, including those that did not fit into the caller's array.
    if (clear)
        world.ticks.fill(0);
    return count;
}

// ---------------------------------------------------------------------------------------------
// The SDK

BulletSdk::BulletSdk()
{
    parameters[kParamMaxAngularVelocity] = kDefaultMaxAngularVelocity;
    parameters[kParamVisualizationScale] = 0.0f;
}

BulletSdk::~BulletSdk()
{
    // Scenes go first: destroying their shapes calls RemoveUser, which may erase entries from
    // triangleMeshes, so that list must still be intact.
    scenes.clear();
    triangleMeshes.clear();
    convexMeshes.clear();
}

bool BulletSdk::SetParameter(PhysicsParameter parameter, float value)
{
    // The unsigned cast turns a negative value into a very large one, so one comparison covers
    // both ends of the range.
    if (std::uint32_t(parameter) >= kParameterCount || !std::isfinite(value))
        return false;
    parameters[parameter] = value;
    return true;
}

float BulletSdk::GetParameter(PhysicsParameter parameter) const
{
    return std::uint32_t(parameter) < kParameterCount ? parameters[parameter] : 0.0f;
}

btDefaultCollisionConfiguration& BulletSdk::Configuration()
{
    if (!configuration) {
        // Bullet's default pools (4,096 contact manifolds and collision algorithms, several
        // megabytes faulted in at once) are far beyond the few hundred pairs a race touches;
        // past a pool's end Bullet allocates from the heap, so the pool size changes no result.
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = kManifoldPoolSize;
        info.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPoolSize;
        configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
    }
    return *configuration;
}

PhysicsScene* BulletSdk::CreateScene(const PhysicsSceneDesc& desc)
{
    // Scenes are held by pointer, so the address handed out stays valid when the vector grows.
    scenes.push_back(std::make_unique<BulletScene>(*this, desc));
    return scenes.back().get();
}

void BulletSdk::ReleaseScene(PhysicsScene* scene)
{
    std::erase_if(scenes, [&](const auto& s) { return s.get() == scene; });
}

ConvexMesh* BulletSdk::CreateConvexMesh(PhysicsStream& cooked)
{
    std::vector<float> points;
    if (const char* reason = ReadCookedConvexMesh(cooked, points)) {
        LogError("PhysicsSdk: cooked convex mesh refused; reason=%s", reason);
        return nullptr;
    }
    std::unique_ptr<ConvexMesh> mesh = MakeHull(points.data(), int(points.size() / 3));
    if (!mesh) {
        LogError("PhysicsSdk: cooked convex mesh refused; reason=%s", "no hull");
        return nullptr;
    }
    convexMeshes.push_back(std::move(mesh));
    return convexMeshes.back().get();
}

void BulletSdk::ReleaseConvexMesh(ConvexMesh* mesh)
{
    // Shapes keep their own copy of the hull.
    std::erase_if(convexMeshes, [&](const auto& m) { return m.get() == mesh; });
}

TriangleMesh* BulletSdk::CreateTriangleMesh(PhysicsStream& cooked)
{
    std::vector<float> points;
    std::vector<std::uint32_t> indices;
    if (const char* reason = ReadCookedTriangleMesh(cooked, points, indices)) {
        LogError("PhysicsSdk: cooked triangle mesh refused; reason=%s", reason);
        return nullptr;
    }
    triangleMeshes.push_back(std::make_unique<TriangleMesh>(*this, std::move(points), std::move(indices)));
    return triangleMeshes.back().get();
}

void BulletSdk::ReleaseTriangleMesh(TriangleMesh* mesh)
{
    auto found = std::find_if(triangleMeshes.begin(), triangleMeshes.end(), [&](const auto& m) { return m.get() == mesh; });
    // The search comes first, so a pointer that is no longer in the list is not read. A mesh still
    // in use is only marked here, and RemoveUser deletes it with its last shape.
    if (found == triangleMeshes.end() || mesh->released)
        return;
    mesh->released = true;
    if (mesh->users == 0)
        triangleMeshes.erase(found);
}

void BulletSdk::DeleteTriangleMesh(TriangleMesh* mesh)
{
    // Does its own search because RemoveUser knows only the mesh, not its place in the list.
    std::erase_if(triangleMeshes, [&](const auto& m) { return m.get() == mesh; });
}

namespace {

// Set and read through the two functions below; it does not own the SDK.
PhysicsSdk* gPhysicsSdk = nullptr;

}  // namespace

PhysicsSdk* NewPhysicsSdk()
{
    // Process-wide settings of Bullet that only this layer uses.
    gCalculateCombinedFrictionCallback = AverageFriction;
    gCalculateCombinedRestitutionCallback = AverageRestitution;
    // Bullet reads this global for each world, while the velocity thresholds are set on each body.
    gDeactivationTime = kDeactivationTime;
    // The caller receives ownership, and the SDK is not registered here: GetPhysicsSdk returns it
    // only after SetPhysicsSdk.
    return new BulletSdk();
}

PhysicsSdk* GetPhysicsSdk() { return gPhysicsSdk; }
void SetPhysicsSdk(PhysicsSdk* sdk) { gPhysicsSdk = sdk; }

std::uint64_t PhysicsProfileTicksPerSecond() { return 1000000000ull; }
