/*
 * Drives the physics world through its public calls and checks the numbers that come back: clock,
 * body motion, collision groups, contact records, ray casts, debug lines and profiler rows. Most
 * tests build entities, give them shapes and a position, then run time with Frame, in
 * milliseconds, or with single StepPhysics calls of 5 ms each, and compare the result with
 * hand-worked physics. The fixture supplies env; the last tests build their own world instead, and
 * there the SDK has to exist before the world and outlive it. Expected values lean on the 5 ms
 * step, so another step length would shift many of them.
 */
#include "WorldTestSupport.h"

#include "core/Units.h"

#include "render/Font.h"
#include "render/FrameProfiler.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {


TEST_F(WorldTest, AFrameRunsTheStepsItsTimeNeeds)
{
    // Steps are 5 ms long and run until the simulated time has reached the clock: 12 ms needs
    // three, giving 15. The clock then stands 2 ms into the step from 10 to 15, so the fraction is
    // 2 / 5 = 0.4.
    Frame(12);
    EXPECT_EQ(env->GetSimulatedTime(), 15);
    EXPECT_EQ(env->GetClock(), 12);
    EXPECT_FLOAT_EQ(env->GetInterpolationFraction(), 0.4f);

    // A frame of 0 ms runs no step and keeps the fraction.
    Frame(0);
    EXPECT_EQ(env->GetSimulatedTime(), 15);
    EXPECT_FLOAT_EQ(env->GetInterpolationFraction(), 0.4f);

    // A long frame is not cut here.
    Frame(1000);
    // The clock is now 1012 ms, and the next multiple of 5 at or above it is 1015.
    EXPECT_EQ(env->GetSimulatedTime(), 1015);
    EXPECT_GT(env->GetInterpolationFraction(), 0.0f);
    EXPECT_LE(env->GetInterpolationFraction(), 1.0f);

    env->ResetClock();
    EXPECT_EQ(env->GetClock(), 0);
    EXPECT_EQ(env->GetSimulatedTime(), 0);
}

TEST_F(WorldTest, DroppedSphereFallsAsGravitySays)
{
    Entity* ball = env->CreateEntity(kEntityDynamic);
    ball->AddSphereShape(Matrix4::Identity(), 0.5f);
    ball->SetPosition(Vector3{0, 0, 10});
    // 200 steps of 5 ms make one second, in which a free fall covers half of 9.806, or 4.903 m.
    for (int i = 0; i < 200; ++i)
        env->StepPhysics();
    float expected = 10.0f - 4.903f;
    // The tolerance is 0.5 % of 5.097, about 0.025 m. That leaves room for stepping error:
    // updating velocity before position at this step length drops the ball about 0.0245 m too far.
    EXPECT_NEAR(ball->GetActor()->GetPosition().z, expected, 0.005f * expected);
    // The test sets no mass, so this is the default an actor gets with its shape.
    EXPECT_EQ(ball->GetActor()->GetMass(), 1.0f);
}

// The effects scene's bodies stand on each other and on the course's copy there, but nothing of
// the main scene touches them and no ray sees them.
TEST_F(WorldTest, EffectsSceneBodiesCollideOnlyAmongThemselves)
{
    Entity* floor = env->CreateEntity(5);  // static, effects scene, group 0
    // Box sizes are half extents: a centre at z -1 with half height 1 puts the top face at z 0.
    floor->AddBoxShape(Matrix4::FromPose(Vector3{0, 0, -1}, Quaternion{1, 0, 0, 0}), Vector3{10, 10, 1});
    EXPECT_EQ(floor->GetCollisionGroup(), 0u);
    Entity* lower = env->CreateEntity(6);  // dynamic, effects scene, group 1
    Entity* upper = env->CreateEntity(10); // dynamic, effects scene, group 2
    EXPECT_EQ(lower->GetCollisionGroup(), 1u);
    EXPECT_EQ(upper->GetCollisionGroup(), 2u);
    for (Entity* e : {lower, upper})
        e->AddBoxShape(Matrix4::Identity(), Vector3{0.5f, 0.5f, 0.5f});
    // The lower box spans z 0 to 1 and the upper one 1 to 2, so both start exactly in their
    // resting places and should stay there.
    lower->SetPosition(Vector3{0, 0, 0.5f});
    upper->SetPosition(Vector3{0, 0, 1.5f});
    EXPECT_EQ(lower->GetMainActor()->GetShape(0)->GetGroup(), 1u);
    // A main-scene body where the upper box stands falls through both.
    Entity* mainBox = env->CreateEntity(kEntityDynamic);
    mainBox->AddBoxShape(Matrix4::Identity(), Vector3{0.5f, 0.5f, 0.5f});
    mainBox->SetPosition(Vector3{0, 0, 1.5f});
    Frame(1000);
    EXPECT_NEAR(lower->GetPosition().z, 0.5f, 0.05f);
    EXPECT_NEAR(upper->GetPosition().z, 1.5f, 0.05f);
    // It starts inside the upper box and falls for one second with nothing to stop it: 1.5 - 4.903
    // gives about -3.4. Any contact with the effects bodies would leave it higher.
    EXPECT_NEAR(mainBox->GetPosition().z, 1.5f - 0.5f * kStandardGravity, 0.05f);
    // It hangs at x = y = 0, within the length of the rays below, so it has to go before they are
    // cast.
    env->RemoveEntity(mainBox);
    // Nor do ray casts see them.
    RaycastHit hit;
    EXPECT_FALSE(env->Raycast(Vector3{0, 0, 10}, Vector3{0, 0, -1}, 100, &hit));
    EXPECT_EQ(env->RaycastAll(Vector3{0, 0, 10}, Vector3{0, 0, -1}, 100), nullptr);
}

TEST_F(WorldTest, RestingBoxReportsOnePairWithItsWeight)
{
    Entity* ground = AddGround();
    Entity* box = env->CreateEntity(kEntityDynamic);
    box->AddBoxShape(Matrix4::Identity(), Vector3{0.5f, 0.5f, 0.5f});
    box->GetActor()->SetMassBox(3.0f, Vector3{1, 1, 1});
    // The box's bottom face starts 2 cm above the ground. Falling that far takes about 0.06 s, so
    // the first steps bring no contact and the start of the touch falls inside the recorded loop.
    box->SetPosition(Vector3{0, 0, 0.52f});
    env->EnableContactReport(box, ground);

    std::vector<std::uint32_t> events;
    for (int i = 0; i < 100; ++i) {
        // The contact pairs describe the latest step, so they are collected after each one;
        // reading them after the loop would miss the start event.
        env->StepPhysics();
        for (const ContactPairInfo& pair : env->GetContactPairs())
            events.push_back(pair.events);
    }
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), std::uint32_t(kNotifyOnStartTouch | kNotifyOnTouch));
    // A second start event here would mean that the resting box had lost contact and bounced.
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_EQ(events[i], std::uint32_t(kNotifyOnTouch));

    ASSERT_EQ(env->GetContactPairs().size(), 1u);
    const ContactPairInfo& pair = env->GetContactPairs()[0];
    EXPECT_EQ(pair.entityA, box);
    EXPECT_EQ(pair.entityB, ground);
    // Sign convention: the normal pushes entity A (the box) away from B, i.e. up.
    EXPECT_NEAR(pair.normal.z, 1.0f, 1e-3f);
    // The ground has to carry the whole weight: 3 kg times 9.8 is about 29.4 N, with 5 % or about
    // 1.5 N allowed for solver noise.
    EXPECT_NEAR(pair.normalForce, 3.0f * kStandardGravity, 0.05f * 3.0f * kStandardGravity);
    EXPECT_NEAR(pair.point.z, 0.0f, 0.02f);
    ASSERT_FALSE(box->GetContacts().empty());
    EXPECT_NEAR(box->GetContacts()[0].normal.z, 1.0f, 1e-3f);
    ASSERT_FALSE(ground->GetContacts().empty());
    // Each entity's own list turns the normal to push that entity, so the same contact points up
    // for the box and down for the ground.
    EXPECT_NEAR(ground->GetContacts()[0].normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(env->GetContactPatches().size(), box->GetContacts().size());

    // A teleport away ends the contact; the records of the next step hold only the end.
    box->SetPosition(Vector3{0, 0, 20});
    env->StepPhysics();
    ASSERT_EQ(env->GetContactPairs().size(), 1u);
    EXPECT_EQ(env->GetContactPairs()[0].events, std::uint32_t(kNotifyOnEndTouch));
    EXPECT_EQ(env->GetContactPairs()[0].point, (Vector3{0, 0, 0}));
    EXPECT_TRUE(box->GetContacts().empty());
    // The end of a touch is reported in one step; the step after it has no record left for the
    // pair.
    env->StepPhysics();
    EXPECT_TRUE(env->GetContactPairs().empty());
}

TEST_F(WorldTest, CarGroupsFollowTheSetupTable)
{
    // Two licence-test cars (groups 5 and 6, each colliding with itself) and the ghost group 4.
    env->SetupCollisionGroups(4, true, false);
    PhysicsScene* scene = env->GetMainScene();
    EXPECT_TRUE(scene->GetGroupCollisionFlag(3, 3));
    EXPECT_FALSE(scene->GetGroupCollisionFlag(3, 4));
    EXPECT_FALSE(scene->GetGroupCollisionFlag(4, 4));
    EXPECT_FALSE(scene->GetGroupCollisionFlag(4, 8));
    EXPECT_TRUE(scene->GetGroupCollisionFlag(4, 9));
    EXPECT_TRUE(scene->GetGroupCollisionFlag(5, 5));
    EXPECT_TRUE(scene->GetGroupCollisionFlag(5, 6));

    env->SetupCollisionGroups(2, false, true);
    // The first setup had switched this pair on. A new setup therefore has to clear flags as well
    // as set them, or settings from an earlier session would linger.
    EXPECT_FALSE(scene->GetGroupCollisionFlag(3, 3));
    EXPECT_FALSE(scene->GetGroupCollisionFlag(6, 6));
    EXPECT_TRUE(scene->GetGroupCollisionFlag(7, 7));
    env->SetupCollisionGroups(100, false, false);  // groups beyond 31 are left alone
    // Group 31 being off shows that an oversized count is cut at the last group and still handles
    // the groups up to it.
    EXPECT_FALSE(scene->GetGroupCollisionFlag(31, 31));
}

TEST_F(WorldTest, GroupChangeOfAMovingEntityActsOnTheNextStep)
{
    env->SetupCollisionGroups(1, false, false);  // (4, 4) and (5, 5) off
    Entity* a = env->CreateEntity(kEntityDynamic);
    Entity* b = env->CreateEntity(kEntityDynamic);
    for (Entity* e : {a, b}) {
        e->AddBoxShape(Matrix4::Identity(), Vector3{0.5f, 0.5f, 0.5f});
        // There is no ground here; without gravity the boxes stay on the x axis and meet head on.
        e->GetActor()->SetGravityEnabled(false);
        e->SetCollisionGroup(4);
    }
    a->SetPosition(Vector3{-2, 0, 0});
    b->SetPosition(Vector3{2, 0, 0});
    a->GetActor()->SetLinearVelocity(Vector3{4, 0, 0});
    b->GetActor()->SetLinearVelocity(Vector3{-4, 0, 0});
    // Both in group 4: they pass through each other...
    for (int i = 0; i < 150; ++i)
        env->StepPhysics();
    // 150 steps are 0.75 s, so at 4 m/s each box covers 3 m: a goes from -2 to 1 and b from 2 to
    // -1. Had they collided, a would have been stopped left of the middle.
    EXPECT_GT(a->GetActor()->GetPosition().x, 0.5f);
    // ...and moving back in groups 4 and 1, which collide, they meet.
    a->GetActor()->SetLinearVelocity(Vector3{-4, 0, 0});
    b->GetActor()->SetLinearVelocity(Vector3{4, 0, 0});
    // Ten steps move each box 0.2 m, to about 0.8 and -0.8. Their faces are still 0.6 m apart, so
    // the group changes while both move and before they touch.
    for (int i = 0; i < 10; ++i)
        env->StepPhysics();
    b->SetCollisionGroup(1);
    // The new group reaches the existing shape at once, without rebuilding it.
    EXPECT_EQ(b->GetMainActor()->GetShape(0)->GetGroup(), 1u);
    for (int i = 0; i < 100; ++i)
        env->StepPhysics();
    // In the 0.5 s since the change each box could travel 2 m and would end near -1.2 and 1.2,
    // having swapped sides. Keeping their order proves that they blocked each other.
    EXPECT_GT(a->GetActor()->GetPosition().x, b->GetActor()->GetPosition().x);
}

TEST_F(WorldTest, RemovingEntities)
{
    // Removing null is accepted and changes nothing.
    env->RemoveEntity(nullptr);
    Entity* kept = env->CreateEntity(kEntityDynamic);
    Entity* removed = env->CreateEntity(kEntityDynamic);
    kept->AddSphereShape(Matrix4::Identity(), 1);
    removed->AddSphereShape(Matrix4::Identity(), 1);
    // Each entity brought one actor into the main scene. The entity list and the actor count are
    // both checked from here on, since removal has to empty both.
    EXPECT_EQ(env->GetMainScene()->GetActorCount(), 2);
    env->RemoveEntity(removed);
    EXPECT_EQ(env->GetEntities().size(), 1u);
    EXPECT_EQ(env->GetMainScene()->GetActorCount(), 1);
    env->RemoveAllEntities();
    EXPECT_TRUE(env->GetEntities().empty());
    EXPECT_EQ(env->GetMainScene()->GetActorCount(), 0);
}

TEST_F(WorldTest, DebugLinesAgeAndGo)
{
    // The last argument is the lifetime in ms, and age counts in lifetimes. A lifetime of 0 gives
    // rate 0, so this line does not age and stays.
    env->AddDebugLine(Vector3{0, 0, 0}, Vector3{1, 0, 0}, Color{1, 0, 0, 1}, 0);
    env->AddDebugLine(Vector3{0, 0, 0}, Vector3{0, 1, 0}, Color{0, 1, 0, 1}, 100);
    env->AddDebugLine(Vector3{0, 0, 0}, Vector3{0, 0, 1}, Color{0, 0, 1, 1}, 40);
    env->AdvanceTime(60);
    // The 40 ms line already has age 60 / 40 = 1.5 but is still listed: expiry is tested against
    // the age before the new time is added, so a line goes one advance after passing 1.
    ASSERT_EQ(env->GetDebugLines().size(), 3u);
    EXPECT_FLOAT_EQ(env->GetDebugLines()[1].age, 0.6f);
    env->AdvanceTime(50);  // the 40 ms line goes now that it has aged past 1; the 100 ms one reaches 1.1
    ASSERT_EQ(env->GetDebugLines().size(), 2u);
    EXPECT_FLOAT_EQ(env->GetDebugLines()[1].age, 1.1f);
    // Even 1 ms is enough now, because the 100 ms line entered this call with age 1.1.
    env->AdvanceTime(1);
    ASSERT_EQ(env->GetDebugLines().size(), 1u);
    EXPECT_EQ(env->GetDebugLines()[0].rate, 0.0f);
    env->AdvanceTime(100000);
    EXPECT_EQ(env->GetDebugLines().size(), 1u);
}

TEST(PhysicsProfileRowsTest, TopFiveZonesThenEmptyRows)
{
    const PhysicsProfileZone two[] = {{"solver", 2000000}, {"collision", 3000000}};
    // The last argument is ticks per second: at 10^9, the 2000000 and 3000000 ticks are 2 and 3
    // ms. Row 0 holds their sum, 5 ms, and the zones follow slowest first.
    PhysicsProfileRows rows = BuildPhysicsProfileRows("NxProfileData _scene", two, 2, 1000000000ull);
    EXPECT_STREQ(rows[0].label, "NxProfileData _scene");
    EXPECT_EQ(rows[0].depthOffset, 5);
    EXPECT_FLOAT_EQ(rows[0].milliseconds, 5.0f);
    EXPECT_STREQ(rows[1].label, "collision");
    EXPECT_FLOAT_EQ(rows[1].milliseconds, 3.0f);
    EXPECT_STREQ(rows[2].label, "solver");
    for (int i = 3; i < 6; ++i) {
        EXPECT_STREQ(rows[std::size_t(i)].label, " -- empty -- ");
        EXPECT_EQ(rows[std::size_t(i)].depthOffset, 6);
        EXPECT_EQ(rows[std::size_t(i)].milliseconds, 0.0f);
    }

    const PhysicsProfileZone seven[] = {{"a", 1}, {"b", 5}, {"c", 3}, {"d", 5}, {"e", 2}, {"f", 4}, {"g", 0}};
    rows = BuildPhysicsProfileRows("x", seven, 7, 1000);
    const char* expected[] = {"b", "d", "f", "c", "e"};  // equal times keep the earlier zone first
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(rows[std::size_t(i) + 1].label, expected[i]) << i;
    // At 1000 ticks per second one tick is 1 ms. The total 1 + 5 + 3 + 5 + 2 + 4 + 0 = 20 includes
    // "a" and "g", which got no row of their own.
    EXPECT_FLOAT_EQ(rows[0].milliseconds, 20.0f);
}

// The program's frame profiler while a test runs; none again afterwards. Its two fonts are
// empty ones the font registry makes for names it lacks: the registry lets them go at the end.
struct ProfilerScope {
    ProfilerScope()
    {
        profiler.Init();
        gFrameProfiler = &profiler;
    }
    ~ProfilerScope()
    {
        // The global points into this object, so it is cleared before the profiler member is
        // destroyed, which happens after this body.
        gFrameProfiler = nullptr;
        ShutdownFonts();
    }
    FrameProfiler profiler;
};

TEST_F(WorldTest, ProfileRowsGoToTheFrameProfilerWhileItIsOn)
{
    ProfilerScope scope;
    Frame(10);
    EXPECT_EQ(scope.profiler.GetRecordedCount(), 0) << "off: no rows";

    scope.profiler.SetEnabled(true);
    scope.profiler.Begin("Scene::Update");  // the rows stand below the section that steps the world
    Frame(10);
    scope.profiler.End();
    // One entry for the open section plus six for each of the two scenes, a total and five zones:
    // 1 + 2 * 6 = 13. The main scene fills entries 1 to 6 and the effects scene 7 to 12.
    ASSERT_EQ(scope.profiler.GetRecordedCount(), 13);
    const ProfileEntry* rows = scope.profiler.GetRecording();
    EXPECT_STREQ(rows[1].name, "NxProfileData _scene");
    EXPECT_EQ(rows[1].depth, 1 + 5);
    EXPECT_STREQ(rows[7].name, "NxProfileData _effectsScene");
    for (int i : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12})
        EXPECT_EQ(rows[i].depth, 1 + 6) << i;
    // The total holds every zone; the five rows are the slowest of them.
    float zones = 0.0f;
    for (int i = 2; i <= 6; ++i)
        zones += rows[i].value;
    // The small factor absorbs float rounding when the five rows add up to the whole total.
    EXPECT_LE(zones, rows[1].value * 1.0001f);
}

// Builds a node file's physics block holding a cooked ground grid and returns its file name.
std::string WriteGroundBlock(std::uint32_t surface)
{
    std::vector<Vector3> points;
    std::vector<std::uint32_t> indices;
    const int n = 8;
    // Eight cells need nine points a side, hence the inclusive bounds: 81 points from -4 to 4,
    // with z 0 in even columns and 0.1 in odd ones, so ridges run along y.
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i)
            points.push_back(Vector3{-4.0f + float(i), -4.0f + float(j), 0.1f * float(i % 2)});
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // A row holds n + 1 = 9 points, so the first cell has corners 0, 1, 9 and 10. Its
            // triangles 0, 1, 10 and 0, 10, 9 both run counter-clockwise seen from above, which
            // makes them face up.
            std::uint32_t a = std::uint32_t(j * (n + 1) + i), b = a + 1, c = a + n + 1, d = c + 1;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    }
    std::vector<std::uint8_t> cooked;
    EXPECT_TRUE(CookTriangleMeshData(points, indices, cooked));
    PhysicsDataDesc desc;
    desc.shapes.resize(1);
    desc.shapes[0].type = kShapeTriangleMesh;
    desc.shapes[0].flag = surface;
    // The description only points at the cooked bytes, so cooked has to stay alive and unchanged
    // until the block is written.
    desc.shapes[0].data = cooked.data();
    desc.shapes[0].dataSize = std::uint32_t(cooked.size());
    std::vector<std::uint8_t> block;
    EXPECT_TRUE(WritePhysicsBlock(block, desc));
    const char* name = "ground.physics";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // caller opens it.
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    return name;
}

TEST_F(WorldTest, SphereRestsOnAMeshFromANodeFileAndRaysReadItsSurface)
{
    std::string name = WriteGroundBlock(7);
    std::ifstream file(name, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    PhysicsDataDesc desc;
    std::size_t offset = 0;
    ASSERT_TRUE(ReadPhysicsBlock(bytes.data(), bytes.size(), offset, desc));
    auto* node = new TestNode();
    // The node's pose lifts the mesh by 1, so its surface lies between z 1.0 and 1.1 in the world.
    node->local = Matrix4::FromPose(Vector3{0, 0, 1}, Quaternion{1, 0, 0, 0});
    node->Physics().SetFromDesc(desc);

    Entity* ground = env->CreateEntity(1);
    ground->SetNode(node);
    node->Release();
    ground->CreateShapesFromNode();
    // A static entity's shapes from a node go into extra actors; the main actor stays null.
    ASSERT_EQ(ground->GetExtraActors().size(), 1u);
    EXPECT_EQ(ground->GetMainActor(), nullptr);

    Entity* ball = env->CreateEntity(kEntityDynamic);
    ball->AddSphereShape(Matrix4::Identity(), 0.25f);
    ball->SetPosition(Vector3{0.5f, 0.5f, 3});  // over a slope from z 1.0 to 1.1
    // The fall of about 1.7 m takes 0.6 s, which leaves 1.4 s for the ball to roll and settle.
    Frame(2000);
    // It rolls down the little slope into the groove at an even x and rests there on the mesh.
    const Vector3 p = ball->GetActor()->GetPosition();
    RaycastHit hit;
    // The ray is cast where the ball came to rest, since it has rolled away from its starting x.
    ASSERT_TRUE(env->Raycast(Vector3{p.x, p.y, 10}, Vector3{0, 0, -1}, 20, &hit));
    EXPECT_EQ(hit.surface, 7u);
    EXPECT_EQ(hit.kind, 1u);
    // The ray passes through the ball on its way down, yet reports the mesh under it. A hit on the
    // ball's top would lie 0.5 m higher and fail here.
    EXPECT_NEAR(hit.point.z + 0.25f, p.z, 0.01f);
    EXPECT_NEAR(hit.distance, 10.0f - hit.point.z, 1e-4f);
    EXPECT_GT(hit.normal.z, 0.9f);

    // A flat static box answers no ray cast: it carries no surface.
    Entity* plate = env->CreateEntity(1);
    plate->AddBoxShape(Matrix4::FromPose(Vector3{20, 0, 0}, Quaternion{1, 0, 0, 0}), Vector3{1, 1, 1});
    EXPECT_FALSE(env->Raycast(Vector3{20, 0, 10}, Vector3{0, 0, -1}, 20, &hit));
    // The plate is there and this cast finds it, so the miss above comes from the filter in
    // Raycast. At x = 20 it is well clear of the mesh, which ends at 4.
    EXPECT_NE(env->RaycastAll(Vector3{20, 0, 10}, Vector3{0, 0, -1}, 20), nullptr);
}

TEST_F(WorldTest, CarCastSeesOnlyDynamicShapesWithTheirVelocity)
{
    AddGround();
    Entity* car = env->CreateEntity(kEntityDynamic);
    car->AddBoxShape(Matrix4::Identity(), Vector3{1, 2, 0.5f});
    car->SetPosition(Vector3{0, 10, 0.5f});
    car->GetActor()->SetLinearVelocity(Vector3{0, 3, 0});
    DynamicRayHit hit;
    ASSERT_TRUE(env->CastCars(Vector3{0, 0, 0.5f}, Vector3{0, 1, 0}, 50, &hit));
    // The car's centre is at y 10 and its half length is 2, so the near face is at y 8. No step
    // has run, so position and velocity are still exactly as set.
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.velocity.y, 3.0f, 1e-5f);
    EXPECT_FALSE(env->RaycastDynamic(Vector3{0, 0, 0.5f}, Vector3{0, -1, 0}, 50, &hit));
}

// Runs one fixed driving scene from SDK creation to release and returns each car's final pose as
// seven floats. Everything is rebuilt on each call, so no solver state carries over from one run
// to the next.
std::vector<float> RunCars()
{
    EXPECT_TRUE(CreatePhysicsSdk());
    SceneEnv* env = SceneEnv::Create(0.0f);
    Entity* ground = env->CreateEntity(1);
    ground->AddBoxShape(Matrix4::FromPose(Vector3{0, 0, -1}, Quaternion{1, 0, 0, 0}), Vector3{50, 50, 1});
    std::vector<Entity*> cars;
    for (int i = 0; i < 4; ++i) {
        Entity* car = env->CreateEntity(kEntityDynamic);
        car->AddCapsuleShape(Matrix4::FromPose(Vector3{-0.8f, 0, 0.3f}, Quaternion{1, 0, 0, 0}), 0.3f, 3.0f);
        car->AddCapsuleShape(Matrix4::FromPose(Vector3{0.8f, 0, 0.3f}, Quaternion{1, 0, 0, 0}), 0.3f, 3.0f);
        car->GetActor()->SetMassBox(1200.0f, Vector3{1.8f, 4.2f, 1.3f});
        car->GetActor()->SetCenterOfMassOffset(Vector3{0, 0.1f, 0.2f});
        // The cars start 5 m apart in y, each shifted sideways by 0.5 m and 0.1 m higher than the
        // one before, so they land at different moments.
        car->SetPosition(Vector3{float(i) * 0.5f, float(i) * 5.0f, 1.0f + 0.1f * float(i)});
        cars.push_back(car);
    }
    for (int step = 0; step < 600; ++step) {
        // The push is given in the car's own frame and added again before each step. 9000 N on
        // 1200 kg is 7.5 m/s^2 along the car's y axis, for 600 steps or 3 s.
        for (Entity* car : cars)
            car->GetActor()->AddForce(car->GetActor()->LocalToWorldDirection(Vector3{500.0f, 9000.0f, 0}));
        env->StepPhysics();
    }
    std::vector<float> poses;
    for (Entity* car : cars) {
        Vector3 p = car->GetActor()->GetPosition();
        Quaternion q = car->GetActor()->GetOrientation();
        poses.insert(poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    // The poses are already copied out; the world goes before the SDK it was made from.
    SceneEnv::Destroy(env);
    ReleasePhysicsSdk();
    return poses;
}

TEST(WorldDeterminismTest, TwoIdenticalRunsGiveBitIdenticalPoses)
{
    std::vector<float> first = RunCars();
    std::vector<float> second = RunCars();
    ASSERT_EQ(first.size(), second.size());
    // Comparing bytes is stricter than comparing floats: even 0 against -0 would count as a
    // difference.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // Element 1 is the first car's y, which began at 0. Without this check two runs in which
    // nothing moved would pass as well.
    EXPECT_GT(first[1], 5.0f);  // the cars did drive
}

TEST(SceneEnvTest, NoEnvironmentWithoutAnSdk)
{
    LogCapture log;
    // Relies on the tests before it having released their SDK, as RunCars does.
    EXPECT_EQ(SceneEnv::Create(0.0f), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
}

// Cars and courses use the physics world without the pass that draws it.
TEST(ScenePhysicsTest, APhysicsWorldRunsOnItsOwnAndFreesItsEntities)
{
    {
        LogCapture log;
        ScenePhysics none;
        EXPECT_FALSE(none.Create(0.0f));
        EXPECT_TRUE(log.Has("ScenePhysics: no physics SDK; restitution=0")) << log.All();
    }
    ASSERT_TRUE(CreatePhysicsSdk());
    {
        // The inner block ends this world's life before ReleasePhysicsSdk is called below.
        ScenePhysics physics;
        ASSERT_TRUE(physics.Create(0.0f));
        Entity* ground = physics.CreateEntity(1);
        ground->AddBoxShape(Matrix4::FromPose(Vector3{0, 0, -1}, Quaternion{1, 0, 0, 0}), Vector3{10, 10, 1});
        Entity* ball = physics.CreateEntity(kEntityDynamic);
        ball->AddSphereShape(Matrix4::Identity(), 0.5f);
        ball->SetPosition(Vector3{0, 0, 3});
        EXPECT_EQ(ball->GetPhysics(), &physics);
        // Advancing the time only sets how far the world has to go; the caller runs the steps
        // itself until none is due, here 400 of them.
        physics.AdvanceTime(2000);
        while (physics.NeedsStep())
            physics.StepPhysics();
        // Entity positions are read from the interpolated pose, so this has to follow the last
        // step and come before the check.
        physics.InterpolateEntities();
        EXPECT_NEAR(ball->GetPosition().z, 0.5f, 0.05f);  // resting on the ground
        EXPECT_EQ(physics.GetEntities().size(), 2u);
    }  // the entities and both scenes go with it
    ReleasePhysicsSdk();
}

}  // namespace
