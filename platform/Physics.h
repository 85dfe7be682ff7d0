#pragma once
// The physics layer: rigid bodies, collision shapes, contact reports, ray casts and cooked meshes
// for the game's physics world. The simulation engine behind it stays inside platform/.
//
// One PhysicsSdk per process (GetPhysicsSdk) creates scenes and the shared meshes. A
// PhysicsScene is one independent world, advanced by Simulate by exactly the time given. It holds
// RigidActors, each with ActorShapes: an actor created with a BodyDesc is dynamic (kinematic
// when flagged so), one without is static. An actor's pose is its own frame; its centre of mass
// sits at a local offset of that frame (SetCMassOffsetLocalPosition), and every pose, point
// velocity and transform here is given in the actor frame, never the mass frame.
//
// What collides is decided per pair of shape groups (a 32 x 32 table, all pairs on at first);
// a change of a shape's group or of the table takes effect from the next step. Contact reports
// arrive inside Simulate for actor pairs that asked for them (SetActorPairFlags): a start event
// when a pair begins to touch, a touch event for every step it touches, an end event after it
// stopped, with the normal force of the step. Friction and restitution of two shapes combine as
// their average. Forces and torques act during the next step and wake a sleeping actor; a
// teleport (SetGlobalPose and its parts) leaves no stale contacts.
//
// Conventions of this layer: quaternions are stored (x, y, z, w); 3x3 matrices are row-major
// (row r, column c at m[r * 3 + c]); units are metres, kilograms, seconds and radians.

#include "core/Units.h"

#include <cstdint>

class PhysicsStream;

struct PhysicsVec3 {
    float x, y, z;
};

struct PhysicsQuat {
    float x, y, z, w;  // (0, 0, 0, 1) is the identity
};

struct PhysicsMat33 {
    float m[9];  // row-major: row r, column c at m[r * 3 + c]
};

// A rigid transform: a point p maps to rotation * p + position.
struct PhysicsPose {
    PhysicsMat33 rotation;
    PhysicsVec3 position;
};

inline constexpr PhysicsMat33 kPhysicsIdentityMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
inline constexpr PhysicsPose kPhysicsIdentityPose{kPhysicsIdentityMatrix, {0, 0, 0}};

// Shape groups and the size of the group pair table.
constexpr std::uint32_t kPhysicsGroupCount = 32;

class PhysicsScene;
class RigidActor;
class ActorShape;
class ConvexMesh;    // a cooked convex hull, created by PhysicsSdk::CreateConvexMesh
class TriangleMesh;  // a cooked triangle mesh, created by PhysicsSdk::CreateTriangleMesh

enum class PhysicsShapeType : std::uint8_t {
    Sphere,
    Box,
    Capsule,       // along the local y axis
    Convex,
    TriangleMesh,  // exact on static actors; a dynamic actor collides with the mesh's convex hull
};

struct ActorShapeDesc {
    PhysicsShapeType type = PhysicsShapeType::Sphere;
    PhysicsPose localPose = kPhysicsIdentityPose;  // in the actor frame
    float radius = 0.0f;                           // sphere and capsule
    float height = 0.0f;                           // capsule: distance between its two sphere centres
    PhysicsVec3 halfExtents{0, 0, 0};              // box
    const ConvexMesh* convexMesh = nullptr;        // convex
    const TriangleMesh* triangleMesh = nullptr;    // triangle mesh
    std::uint32_t group = 0;                       // below kPhysicsGroupCount
    void* userData = nullptr;
};

// Body flags (RaiseBodyFlag, ClearBodyFlag).
enum PhysicsBodyFlag : std::uint32_t {
    kBodyDisableGravity = 1,
    kBodyKinematic = 128,
};

struct BodyDesc {
    float mass = 1.0f;                         // kg
    PhysicsVec3 massSpaceInertia{1, 1, 1};     // kg m^2, the diagonal in the mass frame
    PhysicsVec3 massLocalPosition{0, 0, 0};    // centre of mass in the actor frame
    PhysicsVec3 linearVelocity{0, 0, 0};       // m/s
    PhysicsVec3 angularVelocity{0, 0, 0};      // rad/s
    float linearDamping = 0.0f;                // 1/s
    float angularDamping = 0.05f;              // 1/s
    float maxAngularVelocity = -1.0f;          // rad/s; negative: the SDK's limit
    float sleepLinearVelocity = -1.0f;         // m/s; negative: 0.15
    float sleepAngularVelocity = -1.0f;        // rad/s; negative: 0.14
    std::uint32_t flags = 0;                   // PhysicsBodyFlag bits
};

struct ActorDesc {
    PhysicsPose globalPose = kPhysicsIdentityPose;
    const BodyDesc* body = nullptr;  // null: a static actor
    const ActorShapeDesc* shapes = nullptr;
    int shapeCount = 0;
    void* userData = nullptr;
};

// One shape of an actor.
class ActorShape {
public:
    virtual RigidActor& GetActor() const = 0;
    virtual PhysicsShapeType GetType() const = 0;
    virtual PhysicsPose GetLocalPose() const = 0;
    // Takes effect from the next step.
    virtual void SetGroup(std::uint32_t group) = 0;
    virtual std::uint32_t GetGroup() const = 0;
    virtual void* GetUserData() const = 0;
    virtual void SetUserData(void* userData) = 0;

protected:
    ~ActorShape() = default;
};

// A rigid actor. The body operations do nothing on a static actor and read as zero there.
class RigidActor {
public:
    virtual PhysicsScene& GetScene() const = 0;
    virtual bool IsDynamic() const = 0;  // has a body (kinematic or not)
    virtual void* GetUserData() const = 0;
    virtual void SetUserData(void* userData) = 0;
    // The actor group: a label the layer keeps for its owner.
    virtual void SetGroup(std::uint16_t group) = 0;
    virtual std::uint16_t GetGroup() const = 0;

    // Null (after a log line) when the description is refused.
    virtual ActorShape* CreateShape(const ActorShapeDesc& desc) = 0;
    virtual void ReleaseShape(ActorShape* shape) = 0;
    virtual int GetShapeCount() const = 0;
    virtual ActorShape* GetShape(int index) const = 0;  // in creation order

    // Pose of the actor frame. Setting it is a teleport.
    virtual PhysicsPose GetGlobalPose() const = 0;
    virtual void SetGlobalPose(const PhysicsPose& pose) = 0;
    virtual PhysicsVec3 GetGlobalPosition() const = 0;
    virtual void SetGlobalPosition(const PhysicsVec3& position) = 0;
    virtual PhysicsMat33 GetGlobalOrientation() const = 0;
    virtual void SetGlobalOrientation(const PhysicsMat33& rotation) = 0;
    virtual PhysicsQuat GetGlobalOrientationQuat() const = 0;
    virtual void SetGlobalOrientationQuat(const PhysicsQuat& rotation) = 0;
    // Kinematic moves: the actor reaches the pose during the next step, with the velocity that takes.
    virtual void MoveGlobalPosition(const PhysicsVec3& position) = 0;
    virtual void MoveGlobalOrientation(const PhysicsMat33& rotation) = 0;

    // Velocities of the centre of mass, world frame.
    virtual PhysicsVec3 GetLinearVelocity() const = 0;
    virtual void SetLinearVelocity(const PhysicsVec3& velocity) = 0;
    virtual PhysicsVec3 GetAngularVelocity() const = 0;
    virtual void SetAngularVelocity(const PhysicsVec3& velocity) = 0;
    // World velocity of a world point, and of a point given in the actor frame.
    virtual PhysicsVec3 GetPointVelocity(const PhysicsVec3& worldPoint) const = 0;
    virtual PhysicsVec3 GetLocalPointVelocity(const PhysicsVec3& localPoint) const = 0;

    virtual float GetMass() const = 0;
    virtual void SetMass(float mass) = 0;  // a mass that is not positive and finite is ignored
    virtual PhysicsVec3 GetMassSpaceInertiaTensor() const = 0;
    virtual void SetMassSpaceInertiaTensor(const PhysicsVec3& inertia) = 0;
    virtual PhysicsMat33 GetGlobalInertiaTensor() const = 0;
    virtual void SetCMassOffsetLocalPosition(const PhysicsVec3& offset) = 0;  // keeps the actor pose
    virtual PhysicsVec3 GetCMassLocalPosition() const = 0;
    virtual PhysicsVec3 GetCMassGlobalPosition() const = 0;

    // World frame, at the centre of mass, during the next step; both wake the actor.
    virtual void AddForce(const PhysicsVec3& force) = 0;
    virtual void AddTorque(const PhysicsVec3& torque) = 0;

    virtual void RaiseBodyFlag(PhysicsBodyFlag flag) = 0;
    virtual void ClearBodyFlag(PhysicsBodyFlag flag) = 0;
    virtual bool ReadBodyFlag(PhysicsBodyFlag flag) const = 0;

    virtual bool IsSleeping() const = 0;
    virtual void WakeUp() = 0;
    virtual void PutToSleep() = 0;

protected:
    ~RigidActor() = default;
};

// Contact report event bits (SetActorPairFlags and PhysicsContactReport::OnContactNotify).
enum PhysicsContactEvent : std::uint32_t {
    kNotifyOnStartTouch = 2,
    kNotifyOnEndTouch = 4,
    kNotifyOnTouch = 8,
};

struct PhysicsContactPoint {
    PhysicsVec3 position;  // world
    float separation;      // m; negative while the shapes overlap
};

// The contacts of one pair of shapes: one normal and its points.
struct PhysicsContactPatch {
    PhysicsVec3 normal;  // unit, pointing from actor 1 towards actor 0
    int firstPoint;      // into PhysicsContactPair::points
    int pointCount;
};

// One reported actor pair of the step; valid only inside OnContactNotify.
struct PhysicsContactPair {
    RigidActor* actors[2];          // in the order given to SetActorPairFlags
    PhysicsVec3 sumNormalForce;     // N: the normal forces of the step acting on actor 0
    const PhysicsContactPatch* patches;
    int patchCount;
    const PhysicsContactPoint* points;
    int pointCount;
};

class PhysicsContactReport {
public:
    // Called inside PhysicsScene::Simulate; events are PhysicsContactEvent bits. An end event
    // carries no patches and no force. A report only records: it must not release actors or
    // change pair flags.
    virtual void OnContactNotify(const PhysicsContactPair& pair, std::uint32_t events) = 0;

protected:
    ~PhysicsContactReport() = default;
};

// Which shapes a ray cast looks at.
enum PhysicsShapesType : std::uint32_t {
    kStaticShapes = 1,
    kDynamicShapes = 2,
    kAllShapes = 3,
};

struct PhysicsRayHit {
    ActorShape* shape;
    PhysicsVec3 point;      // world
    PhysicsVec3 normal;     // world face normal, turned towards the ray's origin
    float distance;         // m from the origin
    std::uint32_t faceIndex;  // triangle of a triangle mesh; 0 for other shapes
};

// The time the scene spent in one stage of its last steps.
struct PhysicsProfileZone {
    const char* name;
    std::uint64_t ticks;  // PhysicsProfileTicksPerSecond() per second
};

// Stages that PhysicsScene::ReadProfileData reports.
constexpr int kPhysicsProfileZoneCount = 7;
std::uint64_t PhysicsProfileTicksPerSecond();

struct PhysicsMaterial {
    float restitution = 0.0f;
    float staticFriction = 0.5f;
    float dynamicFriction = 0.5f;  // the coefficient the simulation uses
};

struct PhysicsSceneDesc {
    PhysicsVec3 gravity{0, 0, -kStandardGravity};   // m/s^2
    bool collisionDetection = true;         // false: nothing in the scene ever collides
    PhysicsContactReport* contactReport = nullptr;
};

class PhysicsScene {
public:
    // Null (after a log line) when the description is refused.
    virtual RigidActor* CreateActor(const ActorDesc& desc) = 0;
    virtual void ReleaseActor(RigidActor* actor) = 0;
    virtual int GetActorCount() const = 0;

    virtual void SetGravity(const PhysicsVec3& gravity) = 0;
    virtual PhysicsVec3 GetGravity() const = 0;
    // The material every shape uses (the layer has one material per scene).
    virtual void SetMaterial(const PhysicsMaterial& material) = 0;
    virtual PhysicsMaterial GetMaterial() const = 0;

    virtual void SetGroupCollisionFlag(std::uint32_t group1, std::uint32_t group2, bool collide) = 0;
    virtual bool GetGroupCollisionFlag(std::uint32_t group1, std::uint32_t group2) const = 0;
    // PhysicsContactEvent bits wanted for the pair; the order of the two actors is the order of
    // their reports.
    virtual void SetActorPairFlags(RigidActor& actor0, RigidActor& actor1, std::uint32_t flags) = 0;
    virtual std::uint32_t GetActorPairFlags(RigidActor& actor0, RigidActor& actor1) const = 0;
    virtual void SetUserContactReport(PhysicsContactReport* report) = 0;

    // Advances the scene by exactly seconds; contact reports arrive before it returns.
    virtual void Simulate(float seconds) = 0;

    // The closest shape hit by the ray from origin along the unit direction within maxDistance,
    // among the shapes of the given kind whose group bit is set in groups, the shapes of ignore
    // (when given) left out; null when none.
    virtual ActorShape* RaycastClosestShape(const PhysicsVec3& origin, const PhysicsVec3& direction,
                                            PhysicsShapesType shapes, std::uint32_t groups, float maxDistance,
                                            PhysicsRayHit* hit, const RigidActor* ignore = nullptr) = 0;

    // Copies the time spent per stage since the last clear into zones (at most capacity);
    // returns the number of zones written.
    virtual int ReadProfileData(bool clear, PhysicsProfileZone* zones, int capacity) = 0;

protected:
    ~PhysicsScene() = default;
};

// SDK parameters (PhysicsSdk::SetParameter); only the angular velocity limit changes the
// simulation, the others are kept for whoever reads them.
enum PhysicsParameter : std::uint32_t {
    kParamMaxAngularVelocity = 7,       // rad/s, the limit of every body without its own; 7 at first
    kParamContinuousCd = 8,
    kParamVisualizationScale = 9,
    kParamVisualizeCollisionShapes = 39,
    kParamVisualizeCollisionSkeletons = 51,
};

class PhysicsSdk {
public:
    virtual ~PhysicsSdk() = default;

    virtual bool SetParameter(PhysicsParameter parameter, float value) = 0;
    virtual float GetParameter(PhysicsParameter parameter) const = 0;

    virtual PhysicsScene* CreateScene(const PhysicsSceneDesc& desc) = 0;
    // Releases the scene with every actor in it.
    virtual void ReleaseScene(PhysicsScene* scene) = 0;

    // Rebuild a mesh from the bytes a cooking function wrote; null (after a log line) when the
    // bytes are not a well-formed cooked mesh. A mesh lives on while shapes still use it.
    virtual ConvexMesh* CreateConvexMesh(PhysicsStream& cooked) = 0;
    virtual void ReleaseConvexMesh(ConvexMesh* mesh) = 0;
    virtual TriangleMesh* CreateTriangleMesh(PhysicsStream& cooked) = 0;
    virtual void ReleaseTriangleMesh(TriangleMesh* mesh) = 0;
};

// A new SDK object, or null when the simulation engine cannot start. Scenes and meshes still
// alive when it is deleted go with it. Its collision set-up (tens of milliseconds of memory
// pools) is made with its first scene, so an SDK made at start-up costs nothing until a scene
// needs it.
PhysicsSdk* NewPhysicsSdk();

// The process's SDK: null until engine start-up set it.
PhysicsSdk* GetPhysicsSdk();
void SetPhysicsSdk(PhysicsSdk* sdk);

// Mesh cooking: the input of the mesh build, turned into the bytes CreateConvexMesh and
// CreateTriangleMesh read. Points are three floats, triangles three 32-bit indices, each read
// every stride bytes.
struct ConvexMeshDesc {
    std::uint32_t pointCount = 0;
    std::uint32_t pointStrideBytes = 12;
    const void* points = nullptr;
    std::uint32_t triangleCount = 0;  // the hull is computed from the points; triangles are not needed
    std::uint32_t triangleStrideBytes = 12;
    const void* triangles = nullptr;
};

struct TriangleMeshDesc {
    std::uint32_t pointCount = 0;
    std::uint32_t pointStrideBytes = 12;
    const void* points = nullptr;
    std::uint32_t triangleCount = 0;
    std::uint32_t triangleStrideBytes = 12;
    const void* triangles = nullptr;
};

// Both store the cooked mesh into out and return true, or store nothing and return false when the
// input cannot make a mesh (non-finite points, indices out of range, a hull without volume); the
// reason then goes to *failure when given, for the caller's log line.
bool CookConvexMesh(const ConvexMeshDesc& desc, PhysicsStream& out, const char** failure = nullptr);
bool CookTriangleMesh(const TriangleMeshDesc& desc, PhysicsStream& out, const char** failure = nullptr);
