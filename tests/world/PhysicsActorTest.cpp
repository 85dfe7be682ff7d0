/*
 * Checks the wrapper around a rigid actor: mass and inertia, the order of quaternion and matrix
 * elements, gravity, forces, the centre of mass and kinematic moves. Before each test the fixture
 * makes a dynamic entity with one box and keeps its actor at hand. A test then sets the state,
 * steps the environment where motion matters, and compares the result with values worked out by
 * hand for a step of 0.005 s.
 */
#include "WorldTestSupport.h"

namespace {

// Sine and cosine of 45 degrees, the half angle of a quarter turn. It has to stand above
// kQuarterTurnZ, since the two are initialised in the order they are written.
const float kHalf = std::sqrt(0.5f);
const Quaternion kQuarterTurnZ{kHalf, 0, 0, kHalf};  // (w, x, y, z)

class PhysicsActorTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        entity = env->CreateEntity(kEntityDynamic);
        entity->AddBoxShape(Matrix4::Identity(), Vector3{0.5f, 1.0f, 0.25f});
        actor = entity->GetActor();
        // A failed assertion in SetUp makes GoogleTest skip the test body, so the tests can use
        // actor without checking it.
        ASSERT_NE(actor, nullptr);
    }

    Entity* entity = nullptr;
    PhysicsActor* actor = nullptr;
};

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(PhysicsActorTest, MassBoxGivesTheSolidBoxInertia)
{
    actor->SetMassBox(12.0f, Vector3{1, 2, 3});
    EXPECT_EQ(actor->GetMass(), 12.0f);
    Matrix3 inertia = actor->GetMassSpaceInertia();
    // The box is given by its full sides: 12 / 12 * (4 + 9) = 13 about x, 1 + 9 = 10 about y and 1
    // + 4 = 5 about z.
    EXPECT_FLOAT_EQ(inertia.m[0], 13.0f);
    EXPECT_FLOAT_EQ(inertia.m[4], 10.0f);
    EXPECT_FLOAT_EQ(inertia.m[8], 5.0f);
    EXPECT_EQ(inertia.m[1], 0.0f);

    actor->SetMass(2.0f, Vector3{3, 4, 5});
    EXPECT_EQ(actor->GetMass(), 2.0f);
    EXPECT_EQ(actor->GetMassSpaceInertia().m[4], 4.0f);
}

TEST_F(PhysicsActorTest, OrientationCrossesInTheProgramsOrder)
{
    actor->SetOrientation(kQuarterTurnZ);
    Quaternion q = actor->GetOrientation();
    EXPECT_NEAR(q.w, kHalf, 1e-6f);
    EXPECT_NEAR(q.z, kHalf, 1e-6f);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);
    ExpectNear(actor->LocalToWorldDirection(Vector3{1, 0, 0}), Vector3{0, 1, 0});
    ExpectNear(actor->WorldToLocalDirection(Vector3{0, 1, 0}), Vector3{1, 0, 0});
    Vector3 v{0.3f, -2.0f, 7.0f};
    ExpectNear(actor->WorldToLocalDirection(actor->LocalToWorldDirection(v)), v);
    actor->SetPosition(Vector3{1, 2, 3});
    ExpectNear(actor->LocalToWorldPoint(Vector3{1, 0, 0}), Vector3{1, 3, 3});

    // The layer's matrix is row-major: row 1, column 0 holds the image of x on y.
    PhysicsMat33 r = PhysicsActor::ToNxMat33(kQuarterTurnZ);
    EXPECT_NEAR(r.m[3], 1.0f, 1e-6f);
    EXPECT_NEAR(r.m[1], -1.0f, 1e-6f);
}

TEST_F(PhysicsActorTest, GlobalInertiaIsInOpenGlOrder)
{
    actor->SetMass(1.0f, Vector3{1, 2, 3});
    // 30 degrees about z: R diag(1, 2, 3) R^T has the off-diagonal (sin cos) (2 - 1).
    const float angle = 3.14159265f / 6;
    // A quarter turn would bring the off-diagonal terms to zero and hide the direction of turning.
    // At 30 degrees they are 0.433 * (1 - 2) = -0.433; turning the other way would give +0.433.
    actor->SetOrientation(Quaternion{std::cos(angle / 2), 0, 0, std::sin(angle / 2)});
    Matrix3 world = actor->GetGlobalInertia();
    const float c = std::cos(angle), s = std::sin(angle);
    EXPECT_NEAR(world.m[0], c * c * 1 + s * s * 2, 1e-5f);
    EXPECT_NEAR(world.m[1], s * c * (1 - 2), 1e-5f);
    EXPECT_NEAR(world.m[3], s * c * (1 - 2), 1e-5f);
    EXPECT_NEAR(world.m[8], 3.0f, 1e-5f);
}

TEST_F(PhysicsActorTest, GravityCanBeSwitchedOffAndOnAgain)
{
    actor->SetGravityEnabled(false);
    actor->SetGravityEnabled(true);
    EXPECT_FALSE(actor->GetRigidActor()->ReadBodyFlag(kBodyDisableGravity));
    env->StepPhysics();
    EXPECT_LT(actor->GetLinearVelocity().z, 0.0f);
    actor->SetGravityEnabled(false);
    // Switching gravity off does not take away the speed already gained, so that is set to zero
    // before the step.
    actor->SetLinearVelocity(Vector3{0, 0, 0});
    env->StepPhysics();
    EXPECT_EQ(actor->GetLinearVelocity().z, 0.0f);
}

TEST_F(PhysicsActorTest, ForcesOfAStepAddUpButOnlyTheLastIsRemembered)
{
    actor->SetGravityEnabled(false);
    actor->SetMassBox(2.0f, Vector3{1, 2, 0.5f});
    actor->AddForce(Vector3{4, 0, 0});
    actor->AddForce(Vector3{0, 2, 0});
    actor->AddTorque(Vector3{0, 0, 1});
    actor->AddTorque(Vector3{0, 0, 3});
    ExpectNear(actor->GetLastForce(), Vector3{0, 2, 0}, 0);
    ExpectNear(actor->GetLastTorque(), Vector3{0, 0, 3}, 0);
    env->StepPhysics();
    // Both forces act: (4, 2, 0) N on 2 kg for 0.005 s gives (0.01, 0.005, 0), although
    // GetLastForce returns just the second.
    ExpectNear(actor->GetLinearVelocity(), Vector3{0.01f, 0.005f, 0});
    // 4 N m about z on I_zz = 2/12 (1 + 4).
    EXPECT_NEAR(actor->GetAngularVelocity().z, 4.0f / (2.0f / 12.0f * 5.0f) * 0.005f, 1e-5f);
    env->StepPhysics();
    ExpectNear(actor->GetLinearVelocity(), Vector3{0.01f, 0.005f, 0});
}

TEST_F(PhysicsActorTest, CentreOfMassOffsetKeepsThePose)
{
    actor->SetGravityEnabled(false);
    actor->SetPosition(Vector3{1, 2, 3});
    actor->SetOrientation(kQuarterTurnZ);
    actor->SetCenterOfMassOffset(Vector3{0, 0.5f, -0.2f});
    ExpectNear(actor->GetPosition(), Vector3{1, 2, 3});
    // The offset is given in the actor's axes, and the quarter turn carries its y of 0.5 onto
    // world -x.
    ExpectNear(actor->GetCenterOfMassPosition(), Vector3{1 - 0.5f, 2, 3 - 0.2f});

    // Spinning about the centre of mass: the actor origin moves, the centre stays.
    actor->SetAngularVelocity(Vector3{0, 0, 1});
    ExpectNear(actor->GetWorldPointVelocity(actor->GetCenterOfMassPosition()), Vector3{0, 0, 0});
    // The origin is 0.5 m from the centre along +x (world): it moves along +y; in the actor's
    // axes (turned a quarter about z) that is -x.
    ExpectNear(actor->GetWorldPointVelocity(Vector3{1, 2, 3}), Vector3{0, 0.5f, 0});
    // World +y is the actor's own +x after the quarter turn, so the same motion reads as +0.5 on
    // x.
    ExpectNear(actor->GetPointVelocity(Vector3{0, 0, 0}), Vector3{0.5f, 0, 0});
    for (int i = 0; i < 10; ++i)
        env->StepPhysics();
    ExpectNear(actor->GetCenterOfMassPosition(), Vector3{0.5f, 2, 2.8f}, 1e-5f);
    EXPECT_GT(actor->GetPosition().y, 2.0f);

    // Entities keep the centre of mass of the last physics state.
    env->StepPhysics();
    ExpectNear(entity->GetCenterOfMass(), Vector3{0.5f, 2, 2.8f}, 1e-5f);
}

TEST_F(PhysicsActorTest, KinematicMovesReachTheirTarget)
{
    actor->SetKinematic(true);
    actor->MovePosition(Vector3{0, 0.02f, 0});
    actor->MoveOrientation(kQuarterTurnZ);
    env->StepPhysics();
    ExpectNear(actor->GetPosition(), Vector3{0, 0.02f, 0});
    // Position and orientation targets are met in the same step, and the speed is the distance
    // over the step: 0.02 / 0.005 = 4 m/s.
    EXPECT_NEAR(actor->GetLinearVelocity().y, 4.0f, 1e-3f);
    EXPECT_NEAR(actor->GetOrientation().z, kHalf, 1e-5f);
    actor->SetKinematic(false);
    env->StepPhysics();
    EXPECT_LT(actor->GetLinearVelocity().z, 0.0f);
}

}  // namespace
