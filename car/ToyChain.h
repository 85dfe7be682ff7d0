#pragma once
// ToyChain, Body, BodyJoint: the toy a car may carry hanging on a chain, with the small rigid-body
// simulation of its own that swings it with the car's accelerations.
//
// The toy is an ornament shown through an entity of the race scene's own (placed in front of its
// camera): a toy mesh hanging by a chain of links from an anchor that follows the car. Bodies are
// integrated semi-implicitly; joints are spring-dampers with a maximum length that pull the far
// body back when it strays. The toy world is magnified kToyScale times (masses, lengths and the
// hang offset), its nodes drawn at that scale; the anchor sits at the car's position in metres.
//
//     auto toy = std::make_unique<ToyChain>();
//     if (!toy->Create(&car, data.toy)) toy.reset();
//     toy->SetDisplayEntity(toyEntity);
//     ... each frame: toy->Step(frameMs * 0.001f); toy->PlaceInView(camera, Vector2(0.6f, -0.5f));
//     ... in a replay: toy->FollowPoses(0, recordedPosition, recordedOrientation, 5);
//
// Nothing of the toy hangs on the car's own nodes. Stepping allocates nothing. Main thread only.

#include "car/CarPhysicsData.h"
#include "core/Quaternion.h"
#include "core/RefPtr.h"
#include "core/Vector.h"

#include <vector>

class Camera;
class Car;
class Entity;
class Node;

constexpr float kToyScale = 20.0f;

class Body {
public:
    virtual ~Body() = default;

    // Mass and body-space inertia (a component that is not above 0 is taken as 1); at the origin,
    // unturned, at rest, no forces.
    bool SetMass(float newMass, const Vector3& newInertia);
    // Gravity alone: force (0, 0, -9.8 mass), no torque.
    void ClearForces();
    // One step of dt seconds: velocity and position from the force, orientation from the angular
    // velocity (omega dt, with half of the step's angular acceleration), then the angular velocity;
    // an angular velocity over 1 rad/s is dropped to 0.
    virtual void Integrate(float dt);

    float mass = 1.0f;
    Vector3 inertia{1.0f, 1.0f, 1.0f};  // body-space diagonal
    Vector3 position;
    Quaternion orientation;
    Vector3 velocity;
    Vector3 angularVelocity;            // world axes
    Vector3 force;                      // world axes, for the current step
    Vector3 torque;
};

struct BodyJoint {
    // Stores the bodies, anchors (in each body's axes) and spring; no fixed side, no maximum
    // length, correction 1.
    bool Init(Body* a, Body* b, const Vector3& anchorOfA, const Vector3& anchorOfB, float spring, float damping,
              float rest);
    // Spring force along the line between the anchors; past maxLength the free sides are pulled
    // back in place and their closing velocity taken away.
    void Solve();

    float k = 0.0f;
    float d = 0.0f;
    float restLength = 0.0f;
    Body* bodyA = nullptr;       // not owned
    Body* bodyB = nullptr;
    Vector3 anchorA;
    Vector3 anchorB;
    std::uint8_t fixedA = 0;     // a fixed side is neither corrected nor given the spring force
    std::uint8_t fixedB = 0;
    float maxLength = 0.0f;      // 0: none
    float correction = 1.0f;     // scale of A's correction
};

class ToyChain {
public:
    static constexpr int kRelaxPasses = 5;

    ToyChain();
    ~ToyChain();
    ToyChain(const ToyChain&) = delete;
    ToyChain& operator=(const ToyChain&) = delete;

    // Builds the toy of the block for car; false (the caller drops it) for a chain of no links, a
    // toy mesh that cannot be loaded or masses that are not above 0.
    bool Create(Car* car, const ToySpec& toy);
    void Destroy();
    // The entity that shows the toy (its node becomes the toy's root node).
    void SetDisplayEntity(Entity* entity);
    // Stands the toy 5 units in front of the camera at the screen point (-1..1 both ways).
    void PlaceInView(Camera* camera, const Vector2& screenPoint);
    // One step of dt seconds (the frame's time).
    void Step(float dt);
    // Replays: the toy at the recorded pose, the chain relaxed between it and the car.
    void FollowPoses(float ignored, const Vector3& position, const Quaternion& orientation, int iterations);
    // Places the nodes from the bodies relative to the car.
    void UpdateNodes();

    const Vector3& GetToyPosition() const { return toyBody->position; }
    const Quaternion& GetToyOrientation() const { return toyBody->orientation; }
    Body* GetToyBody() const { return toyBody; }
    Body* GetAnchor() const { return anchor; }
    BodyJoint* GetRope() const { return rope; }
    int GetLinkCount() const { return static_cast<int>(links.size()); }
    Body* GetLink(int i) const { return links[static_cast<std::size_t>(i)]; }
    int GetJointCount() const { return static_cast<int>(joints.size()); }
    BodyJoint* GetJoint(int i) const { return joints[static_cast<std::size_t>(i)]; }
    int GetLinkNodeCount() const { return static_cast<int>(linkNodes.size()); }
    Node* GetRootNode() const { return rootNode.Get(); }
    Node* GetToyNode() const { return toyNode.Get(); }
    const Vector3& GetHangOffset() const { return hangOffset; }
    float GetTwistAngle() const { return twistAngle; }

private:
    // The car's pose: its actor's when it has one, else the entity's drawn pose.
    void CarPose(Vector3& position, Quaternion& orientation, Vector3& velocity) const;
    // A chain or toy node from a file: no shadow, materials of its own in the last render layer.
    Node* LoadToyNode(const FixedPath& file);

    Car* car = nullptr;          // not owned
    Entity* entity = nullptr;    // not owned
    RefPtr<Node> rootNode;
    RefPtr<Node> toyNode;
    Body* anchor = nullptr;      // owned
    Body* toyBody = nullptr;     // owned
    BodyJoint* rope = nullptr;   // owned
    std::vector<BodyJoint*> joints;   // owned
    std::vector<Body*> links;         // owned
    std::vector<Node*> linkNodes;     // one reference each
    Vector3 hangOffset;
    float toyDamp = 0.0f;
    float chainDamp = 0.0f;
    float toyAngDamp = 0.0f;
    float twistAngle = 0.0f;
    float twistK = 0.0f;
};
