/*
 * Simulates a toy hung from the car and the links drawn between them. Each Step copies the car's
 * pose to the anchor, gathers gravity, drag, rope and twist on the toy, integrates, then corrects
 * lengths and places the nodes. The rope alone holds the toy; the link joints have no spring and
 * treat both ends of the chain as fixed, so the links follow the toy without ever pulling it.
 * Create must succeed before Step, because it binds the rope to its bodies.
 */
#include "car/ToyChain.h"

#include "car/Car.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Matrix.h"
#include "core/Units.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/MeshDrawable.h"
#include "render/Node.h"
#include "render/NodeFileLoad.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMaxAngularSpeedSquared = 1.0f;
constexpr float kFirstLinkShare = 0.9f;      // of a segment: the first link hangs closer
constexpr float kLeashLengths = 2.0f;        // rope lengths past which the toy snaps back
constexpr float kTwistDamping = 0.1f;        // of the twist spring, per rad/s
constexpr float kViewDistance = 5.0f;        // units in front of the camera
constexpr int kToyLayer = 13;                // the last render layer, after everything else

// Divides component by component, so by must have no zero component; SetMass ensures this for the
// inertia by replacing those not above 0 with 1.
Vector3 Divide(const Vector3& v, const Vector3& by)
{
    return Vector3{v.x / by.x, v.y / by.y, v.z / by.z};
}

void SetToyMaterials(Node* node)
{
    node->SetMarked(false);
    // The materials are cloned before the layer is written, so that the new layer lands on this
    // node's own copies.
    CloneNodeMaterials(node);
    for (int i = 0; i < node->GetMeshCount(); ++i) {
        if (Material* material = node->GetMesh(i)->GetMaterial())
            material->SetLayer(kToyLayer);
    }
    for (int i = 0; i < node->GetChildCount(); ++i)
        SetToyMaterials(node->GetChild(i));
}

}  // namespace

// ---- Body ----

bool Body::SetMass(float newMass, const Vector3& newInertia)
{
    mass = newMass;
    inertia = Vector3{newInertia.x > 0.0f ? newInertia.x : 1.0f, newInertia.y > 0.0f ? newInertia.y : 1.0f,
                      newInertia.z > 0.0f ? newInertia.z : 1.0f};
    // The whole state is reset along with the mass, so a pose or velocity has to be set after this
    // call.
    position = Vector3{};
    orientation = Quaternion::Identity();
    velocity = angularVelocity = force = torque = Vector3{};
    return true;
}

void Body::ClearForces()
{
    force = Vector3{0.0f, 0.0f, -kRoundedGravity * mass};
    torque = Vector3{};
}

// Advances the body from the force and torque gathered since ClearForces, which it leaves in
// place. The mass must not be 0. The angular part works in body axes, where the inertia is a plain
// diagonal, and turns the result back to world axes for angularVelocity.
void Body::Integrate(float dt)
{
    const Vector3 a = force * (1.0f / mass);
    const Quaternion inverse = orientation.Inverse();
    const Vector3 alphaBody = Divide(inverse.RotateVector(torque), inertia);
    const Vector3 alphaWorld = orientation.RotateVector(alphaBody);

    // Half of the velocity change goes into the move, which is exact for a constant force: from
    // rest at -9.8 m/s2 with dt 0.1, dv is -0.98, the position changes by -0.049 and the velocity
    // ends at -0.98.
    const Vector3 dv = a * dt;
    position = position + (velocity + dv * 0.5f) * dt;
    velocity = velocity + dv;

    // The turn of this step: the angular velocity over dt, and half of what the step's angular
    // acceleration adds over it. Both factors are angles of this step (rad/s x s), consistent
    // with the joints, which read point velocities from angularVelocity in rad/s: turning by the
    // angular velocity itself each step (and by alpha x dt / 2) would spin the toy 200 times faster
    // than its joints believe it turns at the 5 ms step.
    const Vector3 omegaBody = inverse.RotateVector(angularVelocity);
    // The two turns are in body axes, so they multiply the orientation from the right.
    orientation = orientation * Quaternion::FromRotationVector(omegaBody * dt) *
                  Quaternion::FromRotationVector(alphaBody * (0.5f * dt * dt));
    // Repeated products drift away from unit length through rounding, and Inverse and RotateVector
    // are applied to this quaternion again next step.
    orientation = orientation.Normalized();

    angularVelocity = angularVelocity + alphaWorld * dt;
    // The orientation has already turned for this step, so the drop to 0 affects only what later
    // steps start from.
    if (angularVelocity.LengthSquared() > kMaxAngularSpeedSquared)
        angularVelocity = Vector3{};
}

// ---- BodyJoint ----

bool BodyJoint::Init(Body* a, Body* b, const Vector3& anchorOfA, const Vector3& anchorOfB, float spring,
                     float damping, float rest)
{
    bodyA = a;
    bodyB = b;
    anchorA = anchorOfA;
    anchorB = anchorOfB;
    k = spring;
    d = damping;
    restLength = rest;
    fixedA = fixedB = 0;
    maxLength = 0.0f;
    correction = 1.0f;
    return true;
}

// Works along n, the direction from A's anchor to B's. closing is positive while the anchors
// approach and negative while they part, so a stretched or parting joint gives a positive f, which
// pulls A along n and B against it. The length correction changes poses and velocities at once,
// while the spring only adds to force and torque and so has no effect until Integrate runs. Both
// bodies must be set.
void BodyJoint::Solve()
{
    Body& a = *bodyA;
    Body& b = *bodyB;
    const Vector3 rA = a.orientation.RotateVector(anchorA);
    const Vector3 rB = b.orientation.RotateVector(anchorB);
    const Vector3 pA = a.position + rA;
    const Vector3 pB = b.position + rB;
    const float dist = (pB - pA).Length();
    // Coinciding anchors have no direction between them; straight up is used instead, avoiding a
    // division by zero.
    const Vector3 n = dist > 0.0f ? (pB - pA) * (1.0f / dist) : Vector3{0.0f, 0.0f, 1.0f};
    const Vector3 vA = a.velocity + Vector3::Cross(a.angularVelocity, rA);
    const Vector3 vB = b.velocity + Vector3::Cross(b.angularVelocity, rB);
    const float closing = Vector3::Dot(vA, n) - Vector3::Dot(vB, n);
    const float f = (dist - restLength) * k - closing * d;

    if (maxLength != 0.0f && dist > maxLength) {
        if (!fixedA) {
            // Only a parting speed is removed; anchors that already approach keep their velocity,
            // while the position is corrected in both cases.
            if (closing < 0.0f)
                a.velocity = a.velocity + n * (-closing * correction);
            a.position = a.position + n * ((dist - maxLength) * correction);
        }
        // The x component stands for the inertia about every axis here, so the correction treats B
        // as turning equally easily in all directions.
        const float i = 1.0f / b.inertia.x;
        const Vector3 t = Vector3::Cross(rB, n) * i;
        // This is the inverse mass felt at B's anchor along n: 1 / mass plus the part from B
        // turning. A link's anchor is its centre, so rB is zero and only 1 / mass is left: with
        // maxLength 2 and dist 2.5, the link moves 0.5 towards A and does not turn.
        const float effective = Vector3::Dot(n, Vector3::Cross(t, rB)) + 1.0f / b.mass;
        const Vector3 impulse = n * (closing / effective);
        const Vector3 angularImpulse = Vector3::Cross(rB, impulse);
        const Vector3 shift = n * ((maxLength - dist) / effective);
        const Vector3 angularShift = Vector3::Cross(rB, shift);
        if (!fixedB) {
            if (closing < 0.0f) {
                b.velocity = b.velocity + impulse * (1.0f / b.mass);
                b.angularVelocity = b.angularVelocity + angularImpulse * i;
            }
            b.position = b.position + shift * (1.0f / b.mass);
            b.orientation =
                b.orientation * Quaternion::FromRotationVector(b.orientation.Inverse().RotateVector(angularShift * i));
        }
    }
    if (!fixedA) {
        const Vector3 pull = n * f;
        a.force = a.force + pull;
        a.torque = a.torque + Vector3::Cross(a.orientation.RotateVector(anchorA), pull);
    }
    if (!fixedB) {
        const Vector3 pull = n * -f;
        b.force = b.force + pull;
        // The anchor is rotated afresh because the correction above may have turned the body since
        // rB was computed; f still comes from the distance measured before it.
        b.torque = b.torque + Vector3::Cross(b.orientation.RotateVector(anchorB), pull);
    }
}

// ---- ToyChain ----

ToyChain::ToyChain() = default;

ToyChain::~ToyChain()
{
    Destroy();
}

void ToyChain::Destroy()
{
    delete anchor;
    delete toyBody;
    delete rope;
    anchor = toyBody = nullptr;
    rope = nullptr;
    for (Body* link : links)
        delete link;
    for (BodyJoint* joint : joints)
        delete joint;
    // Each entry holds the reference LoadToyNode returned, which is separate from the node's place
    // under rootNode.
    for (Node* node : linkNodes)
        node->Release();
    links.clear();
    joints.clear();
    linkNodes.clear();
    // The entity is cleared only if it still shows this chain's root, and the test needs rootNode,
    // so it comes before the release. The entity is read here, also from the destructor, so it
    // must outlive the chain or be unset with SetDisplayEntity(nullptr).
    if (entity && rootNode && entity->GetNode() == rootNode.Get())
        entity->SetNode(nullptr);
    rootNode = nullptr;
    toyNode = nullptr;
}

Node* ToyChain::LoadToyNode(const FixedPath& file)
{
    Node* node = LoadNode(file.Get());
    SetToyMaterials(node);
    return node;
}

// Starts by destroying an earlier toy, which also takes its root off the entity, so
// SetDisplayEntity has to be called again after a rebuild. When it returns false, the rope may not
// be bound to any bodies yet; Step must not be called then, while Destroy still frees what was
// made.
bool ToyChain::Create(Car* owner, const ToySpec& toy)
{
    Destroy();
    car = owner;
    rootNode = RefPtr<Node>::Adopt(new Node);
    anchor = new Body;
    toyBody = new Body;
    rope = new BodyJoint;
    toyDamp = toy.toyDamp;
    toyAngDamp = toy.toyAngDamp;
    twistK = toy.chainTwistK;
    chainDamp = toy.chainDamp;
    if (toy.chainCount <= 0)
        return false;
    // Written as a negated comparison so that a NaN mass is refused as well as zero and negative
    // ones.
    if (!(toy.toyMass > 0.0f) || !(toy.chainMass > 0.0f)) {
        LogError("ToyChain: the toy and its chain need masses above 0; toy=%s", toy.toyMesh.Get());
        return false;
    }
    toyNode = RefPtr<Node>::Adopt(LoadToyNode(toy.toyMesh));
    if (toyNode->IsPlaceholder())
        return false;
    rootNode->AddChild(toyNode.Get());

    hangOffset = Vector3{};
    if (const Locator* locator = toyNode->FindLocator("loc_toy"))
        hangOffset = locator->transform.GetTranslation();
    else
        LogError("can't find loc_toy from %s", toy.toyMesh.Get());

    const float chain = toy.chainLength * float(toy.chainCount) * kToyScale;
    const float hang = hangOffset.Length();
    // Without a hang offset the toy turns about its own centre: unit inertia.
    const Vector3 inertia = hang > 0.0f ? toy.toyInertia * (kToyScale * hang * kToyScale) : Vector3{1.0f, 1.0f, 1.0f};
    toyBody->SetMass(toy.toyMass * kToyScale, inertia);
    rope->Init(anchor, toyBody, Vector3{}, hangOffset * kToyScale, toy.chainSpringK, toy.chainSpringD, chain);
    // Rest and maximum length are equal, so the spring pulls as soon as the rope is stretched and
    // the hard limit acts at the same point.
    rope->maxLength = chain;
    rope->fixedA = 1;

    auto addLinkNode = [&] {
        Node* node = LoadToyNode(toy.chainMesh);
        linkNodes.push_back(node);
        rootNode->AddChild(node);
    };
    // This extra node marks the chain's top at the car, so there is one more link node than there
    // are links; UpdateNodes relies on that offset.
    addLinkNode();
    // The links split the chain into chainCount + 1 segments. With chainLength 0.05 and 4 links,
    // chain is 4 and segment 0.8; the first joint is shortened to 0.72, so the joints reach 3.92
    // in all, slightly less than the rope.
    const float segment = chain / float(toy.chainCount + 1);
    Body* previous = anchor;
    links.reserve(std::size_t(toy.chainCount));
    joints.reserve(std::size_t(toy.chainCount) + 1);
    for (int i = 0; i < toy.chainCount; ++i) {
        auto* link = new Body;
        link->SetMass(toy.chainMass * kToyScale, Vector3{1.0f, 1.0f, 1.0f});
        links.push_back(link);
        auto* joint = new BodyJoint;
        // With spring and damping at 0 the joint's force is 0, and only its maximum length acts on
        // the links.
        joint->Init(previous, link, Vector3{}, Vector3{}, 0.0f, 0.0f, segment);
        joint->maxLength = segment;
        if (i == 0) {
            joint->fixedA = 1;
            joint->restLength = joint->maxLength = kFirstLinkShare * segment;
        }
        joints.push_back(joint);
        previous = link;
        addLinkNode();
    }
    auto* last = new BodyJoint;
    last->Init(previous, toyBody, Vector3{}, hangOffset * kToyScale, 0.0f, 0.0f, segment);
    last->maxLength = segment;
    // The toy is fixed for this joint, so that the links cannot disturb the motion the rope gives
    // it.
    last->fixedB = 1;
    joints.push_back(last);
    twistAngle = 0.0f;
    return true;
}

void ToyChain::SetDisplayEntity(Entity* value)
{
    entity = value;
    if (entity)
        entity->SetNode(rootNode.Get());
}

void ToyChain::PlaceInView(Camera* camera, const Vector2& screenPoint)
{
    if (!entity || !camera)
        return;
    const Quaternion view = Quaternion::FromMatrix4(camera->GetViewMatrix());
    // A turn of -90 degrees about x takes the toy's z axis, its up, to the view's y, and its y
    // axis to the view's -z, ahead of the camera. That is why the offset below has the distance in
    // y and the screen height in z.
    const Quaternion upright = Quaternion::FromAxisAngle(Vector3{1.0f, 0.0f, 0.0f}, -0.5f * kPi);
    const Quaternion orientation = view.Inverse() * upright;
    const Matrix4& projection = camera->GetProjection();
    // Undoes the perspective scale at the view distance: screen x 0.5 with m[0] 1.25 gives 0.5 x 5
    // / 1.25 = 2 units sideways.
    const float x = projection.m[0] != 0.0f ? screenPoint.x * kViewDistance / projection.m[0] : 0.0f;
    const float y = projection.m[5] != 0.0f ? screenPoint.y * kViewDistance / projection.m[5] : 0.0f;
    entity->SetOrientation(orientation);
    entity->SetPosition(camera->GetPosition() + orientation.RotateVector(Vector3{x, kViewDistance, y}));
}

// Without a car or entity it gives the origin, unturned and at rest.
void ToyChain::CarPose(Vector3& position, Quaternion& orientation, Vector3& velocity) const
{
    position = velocity = Vector3{};
    orientation = Quaternion::Identity();
    const Entity* carEntity = car ? car->GetEntity() : nullptr;
    if (!carEntity)
        return;
    if (const PhysicsActor* actor = carEntity->GetActor()) {
        position = actor->GetPosition();
        orientation = actor->GetOrientation();
        velocity = actor->GetLinearVelocity();
        return;
    }
    position = carEntity->GetPosition();
    orientation = carEntity->GetOrientation();
    velocity = carEntity->GetVelocity();
}

void ToyChain::Step(float dt)
{
    if (!toyBody || !rope)
        return;
    Vector3 carPosition, carVelocity;
    Quaternion carOrientation;
    CarPose(carPosition, carOrientation, carVelocity);
    // The anchor is never integrated; the car's motion reaches the toy only through the pose and
    // velocity copied here, so this must come before the rope is solved.
    anchor->position = carPosition;
    anchor->velocity = carVelocity;
    anchor->orientation = carOrientation;

    toyBody->ClearForces();
    for (Body* link : links)
        link->ClearForces();

    // Air drag relative to the car.
    auto drag = [&](Body& body, float damping) {
        const Vector3 w = body.orientation.Inverse().RotateVector(body.velocity - carVelocity);
        // The force is scaled by the mass, which Integrate divides out again, so damping is a rate
        // per second: 3 m/s relative to the car at 0.5 slows the body by 1.5 m/s2 whatever its
        // mass.
        if (w.LengthSquared() != 0.0f)
            body.force = body.force + body.orientation.RotateVector(w * (-damping * body.mass));
    };
    drag(*toyBody, toyDamp);
    for (Body* link : links)
        drag(*link, chainDamp);
    const float spin = toyBody->angularVelocity.Length();
    const float angularDrag = spin * toyBody->inertia.x * toyAngDamp;
    // The torque comes to angularVelocity x inertia.x x toyAngDamp, and a nonzero angularDrag
    // implies a nonzero spin to divide by.
    if (angularDrag != 0.0f)
        toyBody->torque = toyBody->torque - toyBody->angularVelocity * (angularDrag / spin);

    // This call supplies the rope's spring force, so it has to fall between ClearForces and
    // Integrate.
    rope->Solve();

    // The leash: a toy twice the chain's length away or more is put back at the car.
    const Vector3 ropeA = anchor->position + anchor->orientation.RotateVector(rope->anchorA);
    const Vector3 ropeB = toyBody->position + toyBody->orientation.RotateVector(rope->anchorB);
    const float leash = kLeashLengths * rope->restLength;
    if ((ropeB - ropeA).LengthSquared() >= leash * leash) {
        // Only position and velocity are reset; the toy keeps its orientation, its spin and the
        // forces gathered so far.
        toyBody->position = carPosition;
        toyBody->velocity = carVelocity;
    }

    // The twist spring about the hanging axis; a toy hung at its centre has no axis to twist about.
    const float hang = hangOffset.Length();
    if (hang > 0.0f) {
        const Vector3 axis = hangOffset * (1.0f / hang);
        const float rate = Vector3::Dot(toyBody->orientation.Inverse().RotateVector(toyBody->angularVelocity), axis);
        // The angle is summed without wrapping, so several turns wind the spring further. With
        // twistK 2, an angle of 0.5 and a rate of 0.3, twist is 1 + 0.06 = 1.06, applied against
        // the turn.
        twistAngle += rate * dt;
        const float twist = twistAngle * twistK + rate * twistK * kTwistDamping;
        toyBody->torque = toyBody->torque + toyBody->orientation.RotateVector(axis * -twist);
    }

    toyBody->Integrate(dt);
    for (Body* link : links)
        link->Integrate(dt);
    // Brings the toy back within the rope's length after its move; the spring force added here is
    // discarded by the next ClearForces. It precedes the link passes because the last joint takes
    // the toy's place as given.
    rope->Solve();
    // Each joint looks only at its own two bodies, so a correction at one end needs repeated
    // passes to settle along the chain.
    for (int pass = 0; pass < kRelaxPasses; ++pass) {
        for (BodyJoint* joint : joints)
            joint->Solve();
    }
    UpdateNodes();
}

void ToyChain::FollowPoses(float ignored, const Vector3& position, const Quaternion& orientation, int iterations)
{
    (void)ignored;
    if (!toyBody)
        return;
    // Without a car entity the anchor keeps the pose it had.
    if (const Entity* carEntity = car ? car->GetEntity() : nullptr) {
        anchor->position = carEntity->GetPosition();
        anchor->orientation = carEntity->GetOrientation();
        anchor->velocity = carEntity->GetVelocity();
    }
    toyBody->position = position;
    toyBody->orientation = orientation;
    // Nothing is integrated here, so the links move only where a joint is longer than its maximum;
    // with 0 iterations they stay put.
    for (int pass = 0; pass < iterations; ++pass) {
        for (BodyJoint* joint : joints)
            joint->Solve();
    }
    UpdateNodes();
}

// Expresses the bodies in the car's axes with the car at the origin, so the car's own place and
// heading drop out and the entity decides where the toy appears.
void ToyChain::UpdateNodes()
{
    if (!toyNode)
        return;
    Vector3 p, velocity;
    Quaternion q;
    CarPose(p, q, velocity);
    const Quaternion inverse = q.Inverse();
    const Vector3 relative = inverse.RotateVector(toyBody->position - p);
    const Quaternion turn = inverse * toyBody->orientation;
    const Vector3 offset = turn.RotateVector(hangOffset);
    const Quaternion unit = turn.Normalized();
    const Vector3 scale{kToyScale, kToyScale, kToyScale};
    toyNode->SetPosition(Vector3{});
    toyNode->Scale(scale);
    toyNode->Translate(relative);
    // The pivot is the point the node was just moved to, so this turn must follow that
    // translation.
    toyNode->RotateAboutPivot(unit, relative);
    toyNode->Translate(offset);
    for (std::size_t j = 0; j < linkNodes.size(); ++j) {
        // Node 0 stays at the car's origin and node j shows link j - 1.
        const Vector3 point = j == 0 ? Vector3{} : inverse.RotateVector(links[j - 1]->position - p);
        linkNodes[j]->SetPosition(Vector3{});
        linkNodes[j]->Scale(scale);
        linkNodes[j]->Translate(point);
    }
}
