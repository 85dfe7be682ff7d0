#include "PhysicsTestSupport.h"

#include "core/Units.h"

#include <cmath>
#include <cstring>

namespace {


float Length(const PhysicsVec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Records every contact report.
struct ReportLog final : PhysicsContactReport {
    struct Entry {
        RigidActor* actor0;
        RigidActor* actor1;
        std::uint32_t events;
        PhysicsVec3 force;
        int patchCount;
        int pointCount;
        PhysicsVec3 lastNormal;
    };
    void OnContactNotify(const PhysicsContactPair& pair, std::uint32_t events) override
    {
        Entry e{pair.actors[0], pair.actors[1], events, pair.sumNormalForce, pair.patchCount, pair.pointCount, {0, 0, 0}};
        if (pair.patchCount > 0)
            e.lastNormal = pair.patches[pair.patchCount - 1].normal;
        entries.push_back(e);
    }
    std::vector<Entry> entries;
};

TEST_F(PhysicsSceneTest, DroppedSphereFallsAsGravitySays)
{
    RigidActor* ball = AddDynamic(PoseAt(0, 0, 10), SphereShape(0.5f));
    ASSERT_NE(ball, nullptr);
    Step(200);
    // Half g t^2 after one second; the step-wise integration lands within 0.5 % of it.
    float expected = 10.0f - 0.5f * kStandardGravity;
    EXPECT_NEAR(ball->GetGlobalPosition().z, expected, 0.005f * expected);
    EXPECT_NEAR(ball->GetLinearVelocity().z, -kStandardGravity, 0.01f);
}

TEST_F(PhysicsSceneTest, ScenesWithoutCollisionDetectionNeverCollide)
{
    PhysicsSceneDesc desc;
    desc.collisionDetection = false;
    PhysicsScene* effects = sdk->CreateScene(desc);
    ActorShapeDesc ground = BoxShape(10, 10, 1);
    ActorDesc groundDesc;
    groundDesc.globalPose = PoseAt(0, 0, -1);
    groundDesc.shapes = &ground;
    groundDesc.shapeCount = 1;
    ASSERT_NE(effects->CreateActor(groundDesc), nullptr);

    BodyDesc body;
    ActorShapeDesc box = BoxShape(0.5f, 0.5f, 0.5f);
    ActorDesc boxDesc;
    boxDesc.body = &body;
    boxDesc.shapes = &box;
    boxDesc.shapeCount = 1;
    boxDesc.globalPose = PoseAt(0, 0, 0.5f);
    RigidActor* lower = effects->CreateActor(boxDesc);
    boxDesc.globalPose = PoseAt(0, 0, 1.5f);
    RigidActor* upper = effects->CreateActor(boxDesc);
    for (int i = 0; i < 200; ++i)
        effects->Simulate(0.005f);
    // Both fall freely through the ground and through each other.
    EXPECT_NEAR(lower->GetGlobalPosition().z, 0.5f - 0.5f * kStandardGravity, 0.05f);
    EXPECT_NEAR(upper->GetGlobalPosition().z, 1.5f - 0.5f * kStandardGravity, 0.05f);
    sdk->ReleaseScene(effects);
}

TEST_F(PhysicsSceneTest, RestingBoxReportsStartThenTouchWithItsWeight)
{
    ReportLog log;
    scene->SetUserContactReport(&log);
    RigidActor* ground = AddStatic(PoseAt(0, 0, -1), BoxShape(5, 5, 1));
    const float mass = 4.0f;
    RigidActor* box = AddDynamic(PoseAt(0, 0, 0.52f), BoxShape(0.5f, 0.5f, 0.5f), mass);
    scene->SetActorPairFlags(*box, *ground, kNotifyOnStartTouch | kNotifyOnTouch | kNotifyOnEndTouch);

    Step(100);
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.front().events, std::uint32_t(kNotifyOnStartTouch | kNotifyOnTouch));
    for (std::size_t i = 1; i < log.entries.size(); ++i)
        EXPECT_EQ(log.entries[i].events, std::uint32_t(kNotifyOnTouch)) << "report " << i;

    log.entries.clear();
    Step(1);
    ASSERT_EQ(log.entries.size(), 1u);
    const ReportLog::Entry& e = log.entries[0];
    EXPECT_EQ(e.actor0, box);
    EXPECT_EQ(e.actor1, ground);
    // The normal points from the ground to the box, and the ground carries the box's weight.
    EXPECT_NEAR(e.lastNormal.z, 1.0f, 1e-3f);
    EXPECT_NEAR(e.force.z, mass * kStandardGravity, 0.05f * mass * kStandardGravity);
    EXPECT_NEAR(Length(e.force), mass * kStandardGravity, 0.05f * mass * kStandardGravity);
    EXPECT_GE(e.pointCount, 1);

    // Lifting the box away ends the contact with one end event and no force.
    log.entries.clear();
    box->SetGlobalPosition({0, 0, 5});
    Step(1);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].events, std::uint32_t(kNotifyOnEndTouch));
    EXPECT_EQ(log.entries[0].patchCount, 0);
    EXPECT_EQ(Length(log.entries[0].force), 0.0f);
    log.entries.clear();
    Step(5);
    EXPECT_TRUE(log.entries.empty());
}

// A ball hovering a millimetre off a slope, without gravity, is within Bullet's reach of it (their
// bounds overlap), yet nothing pushes: the solver applies no impulse until the ball moves in. The
// contact must start when it hits, carrying the force of the hit, not when it came near with none.
TEST_F(PhysicsSceneTest, AContactThatComesNearWithoutForceStartsWhenItPushes)
{
    ReportLog log;
    scene->SetUserContactReport(&log);
    const float c = std::sqrt(0.5f);
    PhysicsPose slopePose = kPhysicsIdentityPose;
    slopePose.rotation = PhysicsMat33{{1, 0, 0, 0, c, -c, 0, c, c}};  // 45 degrees about x
    RigidActor* slope = AddStatic(slopePose, BoxShape(5, 1, 1));
    BodyDesc body;
    body.mass = 4.0f;
    body.flags = kBodyDisableGravity;
    // On the normal of the slope's top face, (0, -c, c), a millimetre short of touching.
    const float reach = 1.0f + 0.5f + 0.001f;
    const PhysicsVec3 start{0, -c * reach, c * reach};
    RigidActor* ball = AddDynamic(PoseAt(start.x, start.y, start.z), SphereShape(0.5f), body);
    ASSERT_NE(ball, nullptr);
    scene->SetActorPairFlags(*ball, *slope, kNotifyOnStartTouch | kNotifyOnTouch | kNotifyOnEndTouch);

    Step(20);
    EXPECT_TRUE(log.entries.empty()) << "a pair that never pushed was reported";
    EXPECT_NEAR(ball->GetGlobalPosition().z, start.z, 1e-4f) << "the fixture needs a ball that stays in reach";

    ball->SetLinearVelocity({0, 3.0f * c, -3.0f * c});
    Step(5);
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.front().events, std::uint32_t(kNotifyOnStartTouch | kNotifyOnTouch));
    // Stopping 4 kg at 3 m/s within a step of 5 ms takes about 2,400 N.
    EXPECT_GT(Length(log.entries.front().force), 1000.0f);
    for (std::size_t i = 1; i < log.entries.size(); ++i)
        EXPECT_EQ(log.entries[i].events & kNotifyOnStartTouch, 0u) << "report " << i;
}

TEST_F(PhysicsSceneTest, OnlyPairsThatAskedAreReported)
{
    ReportLog log;
    scene->SetUserContactReport(&log);
    RigidActor* ground = AddStatic(PoseAt(0, 0, -1), BoxShape(5, 5, 1));
    RigidActor* reported = AddDynamic(PoseAt(-2, 0, 0.5f), BoxShape(0.5f, 0.5f, 0.5f));
    AddDynamic(PoseAt(2, 0, 0.5f), BoxShape(0.5f, 0.5f, 0.5f));
    scene->SetActorPairFlags(*ground, *reported, kNotifyOnStartTouch);
    Step(50);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].events, std::uint32_t(kNotifyOnStartTouch));
    // Reported in the order the pair was given: the ground is pushed down, away from the box.
    EXPECT_EQ(log.entries[0].actor0, ground);
    EXPECT_NEAR(log.entries[0].lastNormal.z, -1.0f, 1e-3f);
}

struct GroupCase {
    std::uint32_t group1, group2;
    bool collide;
};

class GroupTableTest : public PhysicsSceneTest, public testing::WithParamInterface<GroupCase> {};

TEST_P(GroupTableTest, TheTableDecidesWhetherABoxLandsOnTheGround)
{
    const GroupCase& c = GetParam();
    scene->SetGroupCollisionFlag(3, 4, false);
    scene->SetGroupCollisionFlag(5, 5, false);
    AddStatic(PoseAt(0, 0, -1), BoxShape(5, 5, 1, c.group1));
    RigidActor* box = AddDynamic(PoseAt(0, 0, 1), BoxShape(0.5f, 0.5f, 0.5f, c.group2));
    Step(200);
    if (c.collide)
        EXPECT_NEAR(box->GetGlobalPosition().z, 0.5f, 0.02f);
    else
        EXPECT_LT(box->GetGlobalPosition().z, -2.0f);
}

INSTANTIATE_TEST_SUITE_P(Pairs, GroupTableTest,
                         testing::Values(GroupCase{0, 0, true}, GroupCase{3, 4, false}, GroupCase{4, 3, false},
                                         GroupCase{3, 3, true}, GroupCase{5, 5, false}, GroupCase{5, 4, true},
                                         GroupCase{31, 0, true}));

TEST_F(PhysicsSceneTest, GroupChangeActsFromTheNextStep)
{
    scene->SetGroupCollisionFlag(1, 2, false);
    AddStatic(PoseAt(0, 0, -1), BoxShape(5, 5, 1, 1));
    RigidActor* box = AddDynamic(PoseAt(0, 0, 1), BoxShape(0.5f, 0.5f, 0.5f, 0));
    Step(200);
    ASSERT_NEAR(box->GetGlobalPosition().z, 0.5f, 0.02f);

    // Resting on the ground, the box leaves for a group the ground ignores: the very next step
    // has no support.
    box->GetShape(0)->SetGroup(2);
    EXPECT_EQ(box->GetShape(0)->GetGroup(), 2u);
    Step(1);
    EXPECT_NEAR(box->GetLinearVelocity().z, -kStandardGravity * 0.005f, 1e-4f);

    // A box falling in the ignored group is caught once it changes to a colliding group.
    RigidActor* faller = AddDynamic(PoseAt(3, 3, 3), BoxShape(0.5f, 0.5f, 0.5f, 2));
    Step(60);
    ASSERT_GT(faller->GetGlobalPosition().z, 1.0f);
    ASSERT_LT(faller->GetLinearVelocity().z, -2.0f);
    faller->GetShape(0)->SetGroup(0);
    Step(200);
    EXPECT_NEAR(faller->GetGlobalPosition().z, 0.5f, 0.02f);
}

TEST_F(PhysicsSceneTest, TableChangeActsOnExistingPairs)
{
    AddStatic(PoseAt(0, 0, -1), BoxShape(5, 5, 1, 1));
    RigidActor* box = AddDynamic(PoseAt(0, 0, 1), BoxShape(0.5f, 0.5f, 0.5f, 2));
    Step(200);
    ASSERT_NEAR(box->GetGlobalPosition().z, 0.5f, 0.02f);
    scene->SetGroupCollisionFlag(2, 1, false);
    EXPECT_FALSE(scene->GetGroupCollisionFlag(1, 2));
    Step(100);
    EXPECT_LT(box->GetGlobalPosition().z, 0.0f);
}

TEST_F(PhysicsSceneTest, FrictionCombinesAsTheAverage)
{
    // A box sliding on the ground with both frictions 0.5 slows at 0.5 g (a product would give 0.25 g).
    AddStatic(PoseAt(0, 0, -1), BoxShape(50, 50, 1));
    RigidActor* box = AddDynamic(PoseAt(0, 0, 0.5f), BoxShape(0.5f, 0.5f, 0.5f));
    Step(20);
    box->SetLinearVelocity({5, 0, 0});
    Step(60);  // 0.3 s
    EXPECT_NEAR(box->GetLinearVelocity().x, 5.0f - 0.5f * kStandardGravity * 0.3f, 0.1f);
}

TEST_F(PhysicsSceneTest, RestitutionCombinesAsTheAverage)
{
    // Restitution 0.8 on both sides bounces back at 0.8 of the impact speed (a product: 0.64).
    PhysicsMaterial bouncy;
    bouncy.restitution = 0.8f;
    scene->SetMaterial(bouncy);
    EXPECT_EQ(scene->GetMaterial().restitution, 0.8f);
    AddStatic(PoseAt(0, 0, -1), SphereShape(1));
    RigidActor* ball = AddDynamic(PoseAt(0, 0, 0.6f), SphereShape(0.5f));
    ball->SetLinearVelocity({0, 0, -2});
    float impact = 0, rebound = 0;
    for (int i = 0; i < 40; ++i) {
        float before = ball->GetLinearVelocity().z;
        Step(1);
        if (before < 0 && ball->GetLinearVelocity().z > 0) {
            impact = -before;
            rebound = ball->GetLinearVelocity().z;
        }
    }
    ASSERT_GT(impact, 2.0f);
    EXPECT_NEAR(rebound / impact, 0.8f, 0.03f);
}

TEST_F(PhysicsSceneTest, CentreOfMassOffsetKeepsTheActorFrame)
{
    BodyDesc undamped;
    undamped.angularDamping = 0.0f;
    RigidActor* body = AddDynamic(PoseAt(1, 2, 3), BoxShape(1, 2, 0.5f), undamped);
    scene->SetGravity({0, 0, 0});
    body->SetCMassOffsetLocalPosition({0, 1, 0});
    // The pose stays the actor frame's; the centre of mass moves by the offset.
    EXPECT_EQ(body->GetGlobalPosition().x, 1.0f);
    EXPECT_EQ(body->GetGlobalPosition().y, 2.0f);
    EXPECT_EQ(body->GetGlobalPosition().z, 3.0f);
    PhysicsVec3 centre = body->GetCMassGlobalPosition();
    EXPECT_NEAR(centre.y, 3.0f, 1e-6f);

    // Spinning about the centre of mass moves the actor's origin on a circle around it.
    body->SetAngularVelocity({0, 0, 1});
    PhysicsVec3 originVelocity = body->GetLocalPointVelocity({0, 0, 0});
    EXPECT_NEAR(originVelocity.x, 1.0f, 1e-5f);  // w x (origin - centre) = z x (0, -1, 0)
    EXPECT_NEAR(originVelocity.y, 0.0f, 1e-5f);
    PhysicsVec3 centreVelocity = body->GetPointVelocity(centre);
    EXPECT_NEAR(Length(centreVelocity), 0.0f, 1e-6f);
    Step(100);  // half a radian
    EXPECT_NEAR(body->GetCMassGlobalPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(body->GetCMassGlobalPosition().y, 3.0f, 1e-4f);
    PhysicsVec3 origin = body->GetGlobalPosition();
    EXPECT_NEAR(origin.x, 1.0f + std::sin(0.5f), 2e-3f);
    EXPECT_NEAR(origin.y, 3.0f - std::cos(0.5f), 2e-3f);
}

TEST_F(PhysicsSceneTest, CentreOfMassOffsetMovesTheContactResponse)
{
    // A plank whose centre of mass is off its middle tips over the edge it overhangs.
    AddStatic(PoseAt(0, 0, -0.5f), BoxShape(1, 1, 0.5f));
    RigidActor* plank = AddDynamic(PoseAt(1.0f, 0, 0.1f), BoxShape(1.5f, 0.2f, 0.1f));
    plank->SetCMassOffsetLocalPosition({1.2f, 0, 0});  // beyond the table's edge at x = 1
    Step(200);
    EXPECT_LT(plank->GetGlobalPosition().z, -0.3f);
}

TEST_F(PhysicsSceneTest, AngularVelocityIsLimitedAfterEveryStep)
{
    scene->SetGravity({0, 0, 0});
    RigidActor* body = AddDynamic(PoseAt(0, 0, 0), SphereShape(0.5f));
    body->SetAngularVelocity({30, 0, 0});
    Step(1);
    EXPECT_NEAR(Length(body->GetAngularVelocity()), 7.0f, 1e-4f);
    body->AddTorque({0, 0, 1000});
    Step(1);
    EXPECT_LE(Length(body->GetAngularVelocity()), 7.0f + 1e-4f);
    sdk->SetParameter(kParamMaxAngularVelocity, 100.0f);
    body->SetAngularVelocity({30, 0, 0});
    Step(1);
    EXPECT_NEAR(Length(body->GetAngularVelocity()), 30.0f, 0.1f);
}

TEST_F(PhysicsSceneTest, ForcesActDuringTheNextStepOnlyAndWakeTheActor)
{
    scene->SetGravity({0, 0, 0});
    RigidActor* body = AddDynamic(PoseAt(0, 0, 0), SphereShape(0.5f), 2.0f);
    body->PutToSleep();
    EXPECT_TRUE(body->IsSleeping());
    body->AddForce({10, 0, 0});
    body->AddForce({10, 0, 0});
    EXPECT_FALSE(body->IsSleeping());
    Step(1);
    // 20 N on 2 kg for 5 ms.
    EXPECT_NEAR(body->GetLinearVelocity().x, 0.05f, 1e-6f);
    Step(1);
    EXPECT_NEAR(body->GetLinearVelocity().x, 0.05f, 1e-6f);

    body->PutToSleep();
    body->AddTorque({0, 0, 1});  // inertia 1: 1 rad/s^2
    Step(1);
    EXPECT_NEAR(body->GetAngularVelocity().z, 0.005f, 1e-6f);
}

TEST_F(PhysicsSceneTest, TeleportLeavesNoStaleContacts)
{
    AddStatic(PoseAt(0, 0, -1), BoxShape(5, 5, 1));
    RigidActor* box = AddDynamic(PoseAt(0, 0, 0.5f), BoxShape(0.5f, 0.5f, 0.5f));
    Step(100);
    box->SetGlobalPosition({20, 0, 10});
    box->SetLinearVelocity({0, 0, 0});
    Step(1);
    // One step of free fall from the new place: no push from the old contact.
    EXPECT_NEAR(box->GetGlobalPosition().z, 10.0f - kStandardGravity * 0.005f * 0.005f, 1e-5f);
    EXPECT_NEAR(box->GetGlobalPosition().x, 20.0f, 1e-6f);
}

TEST_F(PhysicsSceneTest, KinematicActorsFollowTheirMoves)
{
    RigidActor* platform = AddDynamic(PoseAt(0, 0, 0), BoxShape(2, 2, 0.1f));
    platform->RaiseBodyFlag(kBodyKinematic);
    EXPECT_TRUE(platform->ReadBodyFlag(kBodyKinematic));
    Step(10);
    EXPECT_EQ(platform->GetGlobalPosition().z, 0.0f);  // no gravity on a kinematic actor
    platform->MoveGlobalPosition({0.01f, 0, 0});
    Step(1);
    EXPECT_NEAR(platform->GetGlobalPosition().x, 0.01f, 1e-6f);
    EXPECT_NEAR(platform->GetLinearVelocity().x, 2.0f, 1e-3f);
    // A teleport gives no velocity.
    platform->SetGlobalPosition({5, 0, 0});
    Step(1);
    EXPECT_NEAR(platform->GetLinearVelocity().x, 0.0f, 1e-6f);
    platform->ClearBodyFlag(kBodyKinematic);
    Step(10);
    EXPECT_LT(platform->GetGlobalPosition().z, 0.0f);
}

TEST_F(PhysicsSceneTest, GravityCanBeSwitchedOffPerActor)
{
    RigidActor* body = AddDynamic(PoseAt(0, 0, 0), SphereShape(0.5f));
    body->RaiseBodyFlag(kBodyDisableGravity);
    Step(10);
    EXPECT_EQ(body->GetGlobalPosition().z, 0.0f);
    body->ClearBodyFlag(kBodyDisableGravity);
    EXPECT_FALSE(body->ReadBodyFlag(kBodyDisableGravity));
    Step(10);
    EXPECT_LT(body->GetGlobalPosition().z, 0.0f);
}

TEST_F(PhysicsSceneTest, MassAndInertiaReadBackAndRotateIntoTheWorld)
{
    RigidActor* body = AddDynamic(PoseAt(0, 0, 0), SphereShape(0.5f));
    body->SetMass(12.0f);
    body->SetMassSpaceInertiaTensor({13, 10, 5});
    body->SetMass(-1.0f);  // ignored
    EXPECT_EQ(body->GetMass(), 12.0f);
    PhysicsVec3 inertia = body->GetMassSpaceInertiaTensor();
    EXPECT_EQ(inertia.x, 13.0f);
    EXPECT_EQ(inertia.z, 5.0f);
    // A quarter turn about z swaps the x and y moments.
    const float h = std::sqrt(0.5f);
    body->SetGlobalOrientationQuat({0, 0, h, h});
    PhysicsMat33 world = body->GetGlobalInertiaTensor();
    EXPECT_NEAR(world.m[0], 10.0f, 1e-4f);
    EXPECT_NEAR(world.m[4], 13.0f, 1e-4f);
    EXPECT_NEAR(world.m[8], 5.0f, 1e-4f);
    EXPECT_NEAR(world.m[1], 0.0f, 1e-4f);
    PhysicsQuat q = body->GetGlobalOrientationQuat();
    EXPECT_NEAR(q.z, h, 1e-6f);
    EXPECT_NEAR(q.w, h, 1e-6f);
}

TEST_F(PhysicsSceneTest, ShapesAreReleasedAndRefusedCleanly)
{
    BodyDesc body;
    ActorDesc desc;
    desc.body = &body;
    RigidActor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    ActorShape* a = actor->CreateShape(SphereShape(0.5f));
    ActorShape* b = actor->CreateShape(BoxShape(1, 1, 1));
    ActorShape* c = actor->CreateShape(SphereShape(0.25f));
    ASSERT_EQ(actor->GetShapeCount(), 3);
    actor->ReleaseShape(a);
    EXPECT_EQ(actor->GetShape(0), b);
    EXPECT_EQ(actor->GetShape(1), c);
    EXPECT_EQ(actor->CreateShape(SphereShape(-1.0f)), nullptr);
    EXPECT_EQ(actor->CreateShape(BoxShape(1, 0, 1)), nullptr);
    EXPECT_EQ(actor->CreateShape(SphereShape(1.0f, 32)), nullptr);
    EXPECT_EQ(actor->GetShapeCount(), 2);
    while (actor->GetShapeCount() > 0)
        actor->ReleaseShape(actor->GetShape(0));
    Step(2);
    scene->ReleaseActor(actor);
    EXPECT_EQ(scene->GetActorCount(), 0);
}

TEST_F(PhysicsSceneTest, RaysFilterByKindAndGroup)
{
    RigidActor* ground = AddStatic(PoseAt(0, 0, -1), BoxShape(5, 5, 1, 1));
    RigidActor* ball = AddDynamic(PoseAt(0, 0, 2), SphereShape(0.5f, 2));
    PhysicsRayHit hit{};
    PhysicsVec3 from{0, 0, 10}, down{0, 0, -1};

    ActorShape* shape = scene->RaycastClosestShape(from, down, kAllShapes, 0xFFFFFFFFu, 100, &hit);
    ASSERT_EQ(shape, ball->GetShape(0));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, 1.0f, 1e-3f);

    shape = scene->RaycastClosestShape(from, down, kStaticShapes, 0xFFFFFFFFu, 100, &hit);
    ASSERT_EQ(shape, ground->GetShape(0));
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
    EXPECT_EQ(scene->RaycastClosestShape(from, down, kDynamicShapes, 0xFFFFFFFFu, 100, &hit), ball->GetShape(0));
    EXPECT_EQ(scene->RaycastClosestShape(from, down, kAllShapes, 1u << 1, 100, &hit), ground->GetShape(0));
    EXPECT_EQ(scene->RaycastClosestShape(from, down, kAllShapes, 0xFFFFFFFFu, 7.0f, &hit), nullptr);
    EXPECT_EQ(scene->RaycastClosestShape(from, {0, 0, 0}, kAllShapes, 0xFFFFFFFFu, 100, &hit), nullptr);
    // A ray from below meets the ground's underside with a normal facing it.
    EXPECT_EQ(scene->RaycastClosestShape({0, 0, -5}, {0, 0, 1}, kStaticShapes, 0xFFFFFFFFu, 100, &hit),
              ground->GetShape(0));
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
}

TEST_F(PhysicsSceneTest, RaysReportTheTriangleOfAMesh)
{
    TriangleMesh* mesh = MakeGroundMesh(*sdk, 4, 2.0f, 0.0f);
    ASSERT_NE(mesh, nullptr);
    ActorShapeDesc shape;
    shape.type = PhysicsShapeType::TriangleMesh;
    shape.triangleMesh = mesh;
    int marker = 7;
    shape.userData = &marker;
    PhysicsPose pose = PoseAt(10, 0, 1);
    RigidActor* ground = AddStatic(pose, shape);
    ASSERT_NE(ground, nullptr);
    PhysicsRayHit hit{};
    // The point (10.3, -1.7) lies in grid cell (2, 0): triangles 4 and 5; below the diagonal: 4.
    ActorShape* found = scene->RaycastClosestShape({10.3f + 0.0f, -1.9f, 5}, {0, 0, -1}, kStaticShapes, ~0u, 10, &hit);
    ASSERT_EQ(found, ground->GetShape(0));
    EXPECT_EQ(found->GetUserData(), &marker);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_EQ(hit.faceIndex, 4u);
    EXPECT_NEAR(hit.normal.z, 1.0f, 1e-4f);
    // Released by its owner, the mesh lives on with the shape that uses it.
    sdk->ReleaseTriangleMesh(mesh);
    EXPECT_NE(scene->RaycastClosestShape({10, 0, 5}, {0, 0, -1}, kStaticShapes, ~0u, 10, &hit), nullptr);
}

TEST_F(PhysicsSceneTest, SphereRestsOnATriangleMesh)
{
    TriangleMesh* mesh = MakeGroundMesh(*sdk, 10, 5.0f, 0.0f);
    ASSERT_NE(mesh, nullptr);
    ActorShapeDesc shape;
    shape.type = PhysicsShapeType::TriangleMesh;
    shape.triangleMesh = mesh;
    AddStatic(kPhysicsIdentityPose, shape);
    RigidActor* ball = AddDynamic(PoseAt(0.3f, 0.2f, 2), SphereShape(0.5f));
    Step(400);
    EXPECT_NEAR(ball->GetGlobalPosition().z, 0.5f, 0.01f);
}

TEST_F(PhysicsSceneTest, DynamicTriangleMeshCollidesAsItsHull)
{
    AddStatic(PoseAt(0, 0, -1), BoxShape(5, 5, 1));
    TriangleMesh* mesh = MakeGroundMesh(*sdk, 1, 0.5f, 0.0f);
    ASSERT_NE(mesh, nullptr);
    // A flat quad has no volume, so give the body a box as well to stand on.
    ActorShapeDesc shape;
    shape.type = PhysicsShapeType::TriangleMesh;
    shape.triangleMesh = mesh;
    RigidActor* body = AddDynamic(PoseAt(0, 0, 1), BoxShape(0.5f, 0.5f, 0.25f));
    ASSERT_NE(body->CreateShape(shape), nullptr);
    Step(200);
    EXPECT_NEAR(body->GetGlobalPosition().z, 0.25f, 0.02f);
}

// Runs the same little scene and returns the final poses.
std::vector<float> RunPile()
{
    std::unique_ptr<PhysicsSdk> sdk(NewPhysicsSdk());
    PhysicsScene* scene = sdk->CreateScene(PhysicsSceneDesc{});
    ActorShapeDesc ground = BoxShape(10, 10, 1);
    ActorDesc groundDesc;
    groundDesc.globalPose = PoseAt(0, 0, -1);
    groundDesc.shapes = &ground;
    groundDesc.shapeCount = 1;
    scene->CreateActor(groundDesc);
    std::vector<RigidActor*> boxes;
    BodyDesc body;
    ActorShapeDesc box = BoxShape(0.5f, 0.3f, 0.2f);
    for (int i = 0; i < 8; ++i) {
        ActorDesc desc;
        desc.body = &body;
        desc.shapes = &box;
        desc.shapeCount = 1;
        desc.globalPose = PoseAt(0.1f * float(i % 3), 0.05f * float(i), 0.5f + 0.45f * float(i));
        boxes.push_back(scene->CreateActor(desc));
        boxes.back()->SetAngularVelocity({0.3f * float(i), 0.1f, -0.2f});
    }
    for (int step = 0; step < 400; ++step) {
        boxes[step % 8]->AddForce({1.0f, 0.5f, 0});
        scene->Simulate(0.005f);
    }
    std::vector<float> poses;
    for (RigidActor* b : boxes) {
        PhysicsPose pose = b->GetGlobalPose();
        poses.insert(poses.end(), std::begin(pose.rotation.m), std::end(pose.rotation.m));
        poses.insert(poses.end(), {pose.position.x, pose.position.y, pose.position.z});
    }
    return poses;
}

TEST(PhysicsDeterminismTest, TwoIdenticalRunsGiveBitIdenticalPoses)
{
    std::vector<float> first = RunPile();
    std::vector<float> second = RunPile();
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST(PhysicsSdkTest, ProcessSdkAndParameters)
{
    EXPECT_EQ(GetPhysicsSdk(), nullptr);
    std::unique_ptr<PhysicsSdk> sdk(NewPhysicsSdk());
    SetPhysicsSdk(sdk.get());
    EXPECT_EQ(GetPhysicsSdk(), sdk.get());
    EXPECT_EQ(sdk->GetParameter(kParamMaxAngularVelocity), 7.0f);
    EXPECT_TRUE(sdk->SetParameter(kParamVisualizeCollisionShapes, 1.0f));
    EXPECT_EQ(sdk->GetParameter(kParamVisualizeCollisionShapes), 1.0f);
    SetPhysicsSdk(nullptr);
}

TEST_F(PhysicsSceneTest, ProfileZonesCountTimeUntilCleared)
{
    AddDynamic(PoseAt(0, 0, 1), SphereShape(0.5f));
    Step(10);
    PhysicsProfileZone zones[kPhysicsProfileZoneCount];
    ASSERT_EQ(scene->ReadProfileData(true, zones, kPhysicsProfileZoneCount), kPhysicsProfileZoneCount);
    std::uint64_t total = 0;
    for (const PhysicsProfileZone& zone : zones) {
        EXPECT_NE(zone.name, nullptr);
        total += zone.ticks;
    }
    EXPECT_GT(total, 0u);
    ASSERT_EQ(scene->ReadProfileData(false, zones, 2), 2);
    EXPECT_EQ(zones[0].ticks + zones[1].ticks, 0u);
}

// The collision set-up is made with an SDK's first scene: an SDK that never made one is freed
// cleanly, and two SDKs alive together each run scenes alike (the first still after the second
// is gone), as an SDK that made its set-up at once would.
float RestingHeight(PhysicsSdk& sdk)
{
    PhysicsScene* scene = sdk.CreateScene(PhysicsSceneDesc{});
    EXPECT_NE(scene, nullptr);
    if (!scene)
        return -1.0f;
    const ActorShapeDesc ground = BoxShape(5, 5, 0.5f);
    ActorDesc groundDesc;
    groundDesc.globalPose = PoseAt(0, 0, -0.5f);
    groundDesc.shapes = &ground;
    groundDesc.shapeCount = 1;
    EXPECT_NE(scene->CreateActor(groundDesc), nullptr);
    const ActorShapeDesc ball = SphereShape(0.5f);
    BodyDesc body;
    body.mass = 1.0f;
    ActorDesc ballDesc;
    ballDesc.globalPose = PoseAt(0, 0, 2);
    ballDesc.body = &body;
    ballDesc.shapes = &ball;
    ballDesc.shapeCount = 1;
    RigidActor* actor = scene->CreateActor(ballDesc);
    EXPECT_NE(actor, nullptr);
    for (int i = 0; i < 200; ++i)
        scene->Simulate(0.005f);
    const float z = actor ? actor->GetGlobalPosition().z : -1.0f;
    sdk.ReleaseScene(scene);
    return z;
}

TEST(PhysicsSdkTest, TheCollisionSetUpComesWithTheFirstScene)
{
    std::unique_ptr<PhysicsSdk> unused(NewPhysicsSdk());
    ASSERT_NE(unused, nullptr);
    EXPECT_TRUE(unused->SetParameter(kParamMaxAngularVelocity, 7.0f));
    unused.reset();

    std::unique_ptr<PhysicsSdk> first(NewPhysicsSdk());
    std::unique_ptr<PhysicsSdk> second(NewPhysicsSdk());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const float expected = RestingHeight(*first);
    EXPECT_NEAR(expected, 0.5f, 0.02f);
    EXPECT_EQ(RestingHeight(*second), expected);
    // The set-up made with the first scene serves the next ones, also after the other SDK is gone.
    second.reset();
    EXPECT_EQ(RestingHeight(*first), expected);
    EXPECT_EQ(RestingHeight(*first), expected);
}

}  // namespace
