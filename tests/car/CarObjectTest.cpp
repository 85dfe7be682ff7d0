// The car object without its picture: placement onto the ground (dropped, fitted under the
// wheels, kept where there is no ground), the look timers and collision groups of the ghost mode,
// tints, the dominant surface under the wheels, and the per-frame update of a car that has no
// picture, sounds or effects.

#include "RaceTestSupport.h"

#include "car/CarPhysicsData.h"
#include "car/PartCatalogue.h"
#include "tools/carsupport/SampleCar.h"
#include "core/MathUtil.h"
#include "core/ResourceManager.h"
#include "platform/Gl.h"
#include "render/Material.h"
#include "render/NodePhysicsData.h"
#include "render/NodePhysicsLink.h"
#include "tools/coursegen/VrtWriter.h"
#include "world/PhysicsActor.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The tolerance holds per axis, so two points may lie up to about 1.7 times as far apart and still
// pass.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A static triangle-mesh quad (the kind of ground the placement rays read).
class GroundQuad final : public NodePhysicsLink {
public:
    const Matrix4& GetLocalTransform() const override { return local; }
    // The getter is const but has to return a mutable pointer, hence the cast; the data belongs to
    // this node and lives as long as it does.
    NodePhysicsData* GetPhysicsData() const override { return const_cast<NodePhysicsData*>(&physics); }
    int GetChildCount() const override { return 0; }
    NodePhysicsLink* GetChild(int) const override { return nullptr; }

    Matrix4 local = Matrix4::Identity();
    NodePhysicsData physics;
};

// Adds the quad a-b-c-d (counter-clockwise seen from above) as world geometry of env.
void AddGroundQuad(SceneEnv& env, const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d)
{
    const std::vector<Vector3> points{a, b, c, d};
    // Two triangles share the diagonal a-c and keep the winding of the corners.
    const std::vector<std::uint32_t> triangles{0, 1, 2, 0, 2, 3};
    std::vector<std::uint8_t> cooked;
    const char* failure = "";
    // A failed ASSERT only returns from this helper, so the calling test runs on without its
    // ground.
    ASSERT_TRUE(CookTriangleMeshData(points, triangles, cooked, &failure)) << failure;
    PhysicsDataDesc desc;
    desc.shapes.resize(1);
    desc.shapes[0].type = kShapeTriangleMesh;
    desc.shapes[0].flag = std::uint32_t(kSurfaceRoad);
    // The description only points into cooked, so the buffer has to outlive the SetFromDesc call
    // below.
    desc.shapes[0].data = cooked.data();
    desc.shapes[0].dataSize = std::uint32_t(cooked.size());
    auto* node = new GroundQuad();
    node->physics.SetFromDesc(desc);
    // The box starts as the single point a and grows over the corners. Starting from an empty box
    // at the origin would wrongly take the origin in.
    BoundingBox box{a, a};
    for (const Vector3& p : points)
        box = BoundingBox::Extend(box, p);
    node->physics.box = box;
    Entity* ground = env.CreateEntity(1);
    ground->SetNode(node);
    // The local reference is given up only once the entity has been handed the node. From here on
    // the node is reached through the entity.
    node->Release();
    ground->CreateShapesFromNode();
}

class CarObjectTest : public RaceTest {
protected:
    // The world position of wheel i's tyre bottom at rest.
    static Vector3 TyreBottom(Car& car, int i)
    {
        const CarPhysicsParams& p = *car.GetParams();
        const PhysicsActor* actor = car.GetEntity()->GetActor();
        // The offset runs from the suspension mount down by the tyre radius less the rest
        // compression. A mount at 0.3 - c under a compression of c gives 0.3 - c - (radius - c) =
        // 0.3 - radius, so the compression cancels out. The x and y are those of the mount, not of
        // the hub.
        const Vector3 local =
            p.suspensionMount[i] + Vector3{0.0f, 0.0f, -(p.tire[i].radius - p.GetRestCompression(i))};
        return actor->GetPosition() + actor->GetOrientation().RotateVector(local);
    }

    // The ground height below point, or nan where there is none within 100 m.
    float GroundBelow(const Vector3& point)
    {
        RaycastHit hit;
        // The ray starts 50 m above the point so that ground slightly above it is found too; its
        // 100 m then reach 50 m below the point. For a point at z = 2 over ground at z = 2 the
        // distance is 50 and the result 2 + 50 - 50 = 2.
        if (!env->Raycast(point + Vector3{0.0f, 0.0f, 50.0f}, Vector3{0.0f, 0.0f, -1.0f}, 100.0f, &hit))
            return std::nanf("");
        return point.z + 50.0f - hit.distance;
    }

    // Made anew with the fixture, so a test sees only what was logged from its own set-up on.
    LogCapture log;
};

TEST_F(CarObjectTest, PlacementPutsTheCarOnTheGroundOrKeepsThePoseWithoutGround)
{
    struct Case {
        const char* what;
        int mode;
        Vector3 asked;
        float expectedZ;
    };
    const Case cases[] = {
        {"exact: the pose as given, in the air", kPlaceExact, {0.0f, 10.0f, 3.0f}, 3.0f},
        {"dropped onto the road", kPlaceDrop, {0.0f, 10.0f, 1.5f}, 0.0f},
        {"fitted onto the road", kPlaceFitWheels, {0.0f, 10.0f, 1.5f}, 0.0f},
        {"dropped over a hole deeper than the rays reach", kPlaceDrop, {0.0f, 10.0f, 25.0f}, 25.0f},
        {"fitted over a hole deeper than the rays reach", kPlaceFitWheels, {0.0f, 10.0f, 25.0f}, 25.0f},
        {"fitted beside the road (no ground at all)", kPlaceFitWheels, {1000.0f, 10.0f, 1.0f}, 1.0f},
    };
    // One car goes through the whole table, so a placement must not depend on the pose the one
    // before left behind.
    Car& car = AddCar();
    for (const Case& c : cases) {
        car.PlaceAt(env, c.mode, c.asked, Quaternion::Identity(), Vector3{}, Vector3{});
        const Vector3 p = car.GetEntity()->GetActor()->GetPosition();
        EXPECT_NEAR(p.z, c.expectedZ, 1e-3f) << c.what;
        // Placement may only change the height here; the asked x and y have to come through even
        // when the car is fitted to its wheels.
        EXPECT_NEAR(p.x, c.asked.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.y, c.asked.y, 1e-4f) << c.what;
        // The mode is remembered as asked, also where no ground was found and the pose was kept.
        EXPECT_EQ(car.GetLastPlacement(), c.mode) << c.what;
        // The visual state has to follow at once, with no simulation step or frame in between.
        ExpectNear(car.GetLatestState().position, p);
        // An expected height of exactly 0 picks out the row that is fitted onto the road; in the
        // other fitted rows the car stays in the air and its wheels touch nothing.
        if (c.mode == kPlaceFitWheels && c.expectedZ == 0.0f) {
            for (int i = 0; i < kWheelCount; ++i)
                EXPECT_NEAR(TyreBottom(car, i).z, 0.0f, 1e-3f) << c.what << " wheel " << i;
        }
    }
    // Finding no ground is an ordinary outcome, so the rows without it must not log an error
    // either.
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(CarObjectTest, FittedOnASlopeTheCarPitchesWithIt)
{
    // A 5 degree ramp rising along +y over the road, 2 m up where the car stands.
    const float slope = DegToRad(5.0f);
    // With tan 5° = 0.0875 the quad runs from about 0.25 m at y = 480 to 3.75 m at y = 520, so it
    // stays above the road along its whole length and a ray from above meets the ramp first.
    const auto rampZ = [&](float y) { return 2.0f + std::tan(slope) * (y - 500.0f); };
    AddGroundQuad(*env, Vector3{-20.0f, 480.0f, rampZ(480.0f)}, Vector3{20.0f, 480.0f, rampZ(480.0f)},
                  Vector3{20.0f, 520.0f, rampZ(520.0f)}, Vector3{-20.0f, 520.0f, rampZ(520.0f)});

    Car& car = AddCar();
    // The asked pose is level and 0.8 m above the ramp, so both the height and the pitch have to
    // come from the fitting.
    car.PlaceAt(env, kPlaceFitWheels, Vector3{0.0f, 500.0f, 2.8f}, Quaternion::Identity(), Vector3{},
                Vector3{});
    const Vector3 forward = car.GetEntity()->GetActor()->GetOrientation().RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    const Vector3 side = car.GetEntity()->GetActor()->GetOrientation().RotateVector(Vector3{1.0f, 0.0f, 0.0f});
    // The car's forward axis is its local +y. The height of the turned unit vector is the sine of
    // the pitch, about 0.087 for 5 degrees.
    EXPECT_NEAR(RadToDeg(std::asin(forward.z)), 5.0f, 0.1f);
    EXPECT_NEAR(side.z, 0.0f, 1e-3f);  // no roll across the ramp
    // The wheel that was fitted touches; every wheel stands on the ramp.
    float nearest = 1e9f;
    for (int i = 0; i < kWheelCount; ++i) {
        const Vector3 bottom = TyreBottom(car, i);
        // Where there is no ground the gap is nan, which fails the check below; std::min then
        // keeps the old value of nearest.
        const float gap = bottom.z - GroundBelow(bottom);
        EXPECT_NEAR(gap, 0.0f, 0.01f) << "wheel " << i;
        nearest = std::min(nearest, std::fabs(gap));
    }
    // The loop allows 1 cm per wheel; this asks that at least one wheel is within a millimetre, so
    // a car hovering evenly just above the ramp fails.
    EXPECT_LT(nearest, 1e-3f);
}

TEST_F(CarObjectTest, GhostTimeIsTheLongestAskedAndRunsOutWithUpdates)
{
    Car& car = AddCar();
    car.SetGhostMode(true, 3000);
    // The shorter request comes second on purpose: it must not cut the 3000 ms that are already
    // running.
    car.SetGhostMode(true, 1000);
    EXPECT_EQ(car.GetGhostTimeLeft(), 3000);
    EXPECT_EQ(car.GetEntity()->GetCollisionGroup(), kGhostCollisionGroup);
    EXPECT_EQ(car.GetLook(), kLookGhost);
    EXPECT_FLOAT_EQ(car.GetGhostOpacity(), 0.5f);
    int elapsed = 0;
    // Whole 16 ms frames run up to 2992 ms, where another would overshoot. The last update covers
    // the 8 ms left, so the timer is checked to end at 3000 and not a frame early.
    while (elapsed + 16 < 3000) {
        car.Update(16);
        elapsed += 16;
        ASSERT_FALSE(car.IsGhostTimeOver()) << elapsed;
    }
    car.Update(3000 - elapsed);
    EXPECT_TRUE(car.IsGhostTimeOver());
}

TEST_F(CarObjectTest, LeavingTheGhostFadesBackAndALaterLookStays)
{
    Car& car = AddCar();
    car.SetGhostMode(true, 1000);
    car.SetGhostMode(false, 500);
    // Look and collision group change at once; only the opacity takes time to come back.
    EXPECT_EQ(car.GetLook(), kLookNormal);
    EXPECT_EQ(car.GetEntity()->GetCollisionGroup(), kSoloCollisionGroup);
    car.Update(125);
    // From the ghost's 0.5 the opacity gains 0.25 in 125 ms, so it is full after 250 ms, half of
    // the 500 ms given.
    EXPECT_FLOAT_EQ(car.GetGhostOpacity(), 0.75f);
    car.Update(125);
    EXPECT_FLOAT_EQ(car.GetGhostOpacity(), 1.0f);
    EXPECT_EQ(car.GetGhostFadeTime(), 0);  // the fade is over

    // A tint chosen after the fade survives the next frames.
    car.SetTint(Vector4{1.0f, 0.2f, 0.2f, 1.0f}, Vector4{1.0f, 0.0f, 0.0f, 1.0f});
    // Frames after the end of the fade must leave the look alone; if they kept restoring the
    // normal look, the tint would be lost here.
    car.Update(16);
    car.Update(16);
    EXPECT_EQ(car.GetLook(), kLookTinted);
    // The plain tint is the normal look.
    car.SetTint(Vector4{1.0f, 1.0f, 1.0f, 1.0f}, Vector4{1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(car.GetLook(), kLookNormal);
    car.SetGreyLook();
    car.Update(16);
    EXPECT_EQ(car.GetLook(), kLookGrey);
}

TEST_F(CarObjectTest, LeavingTheGhostAtOnceGivesTheSoloOrTheTeamCollisionGroup)
{
    struct Case {
        int team;
        std::uint32_t group;
    };
    // A team's group is 5 plus its index, so team 2 gets 7, while -1 stands for no team. A new car
    // per row keeps the ghost state of one row out of the next.
    for (const Case& c : {Case{-1, kSoloCollisionGroup}, Case{0, 5u}, Case{2, 7u}}) {
        Car& car = AddCar();
        car.SetTeam(c.team);
        car.SetGhostMode(true, 1000);
        car.SetGhostMode(false, 0);
        // With a time of 0 there is no fade to wait for: group, look and fade time are checked
        // without any Update.
        EXPECT_EQ(car.GetEntity()->GetCollisionGroup(), c.group) << c.team;
        EXPECT_EQ(car.GetLook(), kLookNormal);
        EXPECT_EQ(car.GetGhostFadeTime(), 0);
    }
}

TEST_F(CarObjectTest, TheDominantSurfaceIsUnderMostWheelsAndAnySurfaceBeatsNone)
{
    struct Case {
        const char* what;
        // One entry per wheel.
        int surface[4];
        int dominant;
    };
    // Unknown wheels do not vote: a single sand wheel wins against three unknown ones, and unknown
    // comes out only if no wheel has a usable surface. A tie goes to the lower index, whatever the
    // order of the wheels.
    const Case cases[] = {
        {"two grass, two road: the lower index", {kSurfaceGrass, kSurfaceRoad, kSurfaceGrass, kSurfaceRoad}, kSurfaceRoad},
        {"one sand, three none", {kSurfaceUnknown, kSurfaceSand, kSurfaceUnknown, kSurfaceUnknown}, kSurfaceSand},
        {"three gravel, one road", {kSurfaceGravel, kSurfaceGravel, kSurfaceRoad, kSurfaceGravel}, kSurfaceGravel},
        {"none at all", {0, 0, 0, 0}, kSurfaceUnknown},
        {"values outside the table are not counted", {-1, 12, kSurfaceMud, 99}, kSurfaceMud},
    };
    Car& car = AddCar();
    for (const Case& c : cases) {
        // Starting from the latest state changes nothing but the surfaces.
        CarVisualState state = car.GetLatestState();
        for (int i = 0; i < 4; ++i)
            state.surface[i] = c.surface[i];
        // The same state goes in twice, so the result does not hang on which of the last two
        // states the interpolation reads.
        car.PushState(state);
        car.PushState(state);
        car.InterpolateState(1.0f);
        EXPECT_EQ(car.GetDominantSurface(), c.dominant) << c.what;
    }
}

TEST_F(CarObjectTest, ACarWithoutPictureSoundsOrEffectsUpdatesSafely)
{
    Car& car = AddCar(Vector3{0.0f, 0.0f, 0.0f}, 20.0f);
    // The state asks for lights, brake, smoke and skid marks together, so the updates below run
    // into the places where a picture, sound or effect would be used.
    CarVisualState state = car.GetLatestState();
    state.effects.lightsOn = 1;
    state.brake = 1.0f;
    for (int i = 0; i < 4; ++i) {
        state.effects.smokeFlags[i] = 1;
        state.effects.skidLevels[i] = 3;
    }
    state.gear = 2;
    car.PushState(state);
    car.InterpolateState(0.5f);
    // Simulation steps and frames are mixed as in a race, so both paths meet the absent parts
    // repeatedly.
    for (int frame = 0; frame < 10; ++frame) {
        car.OnSimulationStep(5);
        car.Update(16);
    }
    // These calls have no result to compare; the test is that they return and, at the end, that no
    // error was logged.
    car.BreakSkidMarks();
    car.ClearSkidMarks();
    car.SetSoundEnabled(false);
    car.SetSoundEnabled(true);
    car.UpdateHorn(true);
    car.SetBoosting(true);
    car.SetBackfire(true);
    car.Update(16);
    EXPECT_EQ(car.GetBoostSlotCount(), 0);
    EXPECT_EQ(car.FindPartNode("body"), nullptr);
    // A null name is allowed and finds nothing, just like a name the car does not have.
    EXPECT_EQ(car.FindPartNode(nullptr), nullptr);
    car.SetPartVisible(kPartDriver, false);
    car.SetPartVisible(kPartTire, false);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(CarObjectTest, ThreeWheelsOffTheDriftSurfacesBreakTheDrift)
{
    struct Case {
        const char* what;
        bool courseLoaded;
        // Bit n stands for surface n; a wheel on a surface whose bit is clear counts as off,
        // provided a course is loaded.
        std::uint32_t mask;
        int offWheels;  // wheels put on grass, the rest on the road
        bool broken;
    };
    const std::uint32_t road = 1u << kSurfaceRoad;
    const Case cases[] = {
        {"all on the road", true, road, 0, false},
        {"two on the grass", true, road, 2, false},
        {"three on the grass", true, road, 3, true},
        {"four on the grass", true, road, 4, true},
        {"grass is a drift surface too", true, road | (1u << kSurfaceGrass), 4, false},
        {"no course: no wheel is off", false, 0u, 4, false},
    };
    for (const Case& c : cases) {
        Car& car = AddCar(Vector3{0.0f, 0.0f, 0.0f}, 20.0f);
        ASSERT_NE(car.GetDriftCounter(), nullptr);
        SetDriftSurfaceMask(c.courseLoaded, c.mask);
        // The car is given a drift value first, so that the rows differ only in their surfaces and
        // the mask.
        car.SetDriftValue1(50.0f);
        // The surfaces are written straight into the simulator's wheels, and no simulation step
        // runs before the points are updated. With offWheels = 3, wheels 0 to 2 are on grass and
        // wheel 3 is on the road.
        for (int i = 0; i < kWheelCount; ++i)
            car.GetSimulator()->GetWheel(i)->surface = i < c.offWheels ? kSurfaceGrass : kSurfaceRoad;
        car.UpdateDriftPoints(5);
        // Points of exactly -1 mark a broken drift, so the comparison is exact; other values count
        // as not broken.
        EXPECT_EQ(car.GetDriftPoints() == -1.0f, c.broken) << c.what << ": " << car.GetDriftPoints();
    }
    // The mask is set by a free function, not on a car, so it outlives the cars. Clearing it here
    // keeps later tests independent of whichever row stands last in the table.
    SetDriftSurfaceMask(false, 0u);
}

// The numbers alone: the sample car's data with a body whose wheel locators stand at wheelbase
// 2.6 m and tracks 1.5 m (locators only: measuring them needs no meshes, and meshes a GL device).
class CarSimulationSetupTest : public CarDataTest {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the one of the base class, so the base set-up has to be
        // called by hand; the tear-down mirrors it in reverse order.
        CarDataTest::SetUpTestSuite();
        CreateResourceManager("Resource");
        namespace fs = std::filesystem;
        fs::create_directories("Resource/SetUp");
        VrtWriter body;
        // The front axle stands at y = 1.17 and the rear one at 1.17 - 2.6 = -1.43. With 55 % of
        // the weight in front the centre of gravity falls on the origin: 0.55 x 1.17 = 0.45 x
        // 1.43.
        const float front = 0.45f * 2.6f;
        const Vector3 wheels[4] = {{-0.75f, front, 0.3f}, {0.75f, front, 0.3f}, {-0.75f, front - 2.6f, 0.3f},
                                   {0.75f, front - 2.6f, 0.3f}};
        const char* names[4] = {"loc_fl", "loc_fr", "loc_bl", "loc_br"};
        for (int i = 0; i < 4; ++i)
            body.AddLocator(names[i], Matrix4::Translation(wheels[i]));
        ASSERT_TRUE(body.Save("Resource/SetUp/body.vrt"));
        // This body loads properly but has none of the four wheel locator names, which is a
        // different case from a missing file.
        VrtWriter bare;
        bare.AddLocator("loc_other", Matrix4::Identity());
        ASSERT_TRUE(bare.Save("Resource/SetUp/bare.vrt"));
        VrtWriter tyre;
        // One tyre file carries both a front and a rear locator name, since Data uses it for both
        // axles.
        tyre.AddLocator("loc_fl", Matrix4::Identity());
        tyre.AddLocator("loc_bl", Matrix4::Identity());
        ASSERT_TRUE(tyre.Save("Resource/SetUp/tyre.vrt"));
    }
    static void TearDownTestSuite()
    {
        DestroyResourceManager();
        CarDataTest::TearDownTestSuite();
    }

    static std::unique_ptr<CarPhysicsData> Data(const char* bodyFile)
    {
        auto data = std::make_unique<CarPhysicsData>();
        FillSampleCarPhysicsData(*data);
        // Mesh names are relative to the resource manager's root, so they leave out the
        // "Resource/" the files were saved under.
        data->installed.bodyMesh.Set(bodyFile);
        data->installed.tireFront.mesh.Set("SetUp/tyre.vrt");
        data->installed.tireBack.mesh.Set("SetUp/tyre.vrt");
        return data;
    }

    LogCapture log;
};

TEST_F(CarSimulationSetupTest, TheGeometryIsMeasuredFromTheBodyAndTheCarRated)
{
    auto data = Data("SetUp/body.vrt");
    Car car;
    ASSERT_TRUE(car.CreateForSimulation(data->installed));
    const CarPhysicsParams& p = *car.GetParams();
    EXPECT_NEAR(p.wheelbase, 2.6f, 1e-3f);
    EXPECT_NEAR(p.frontTrack, 1.5f, 1e-3f);
    EXPECT_NEAR(p.rearTrack, 1.5f, 1e-3f);
    EXPECT_NEAR(p.frontLeftWheelPos.x, -0.75f, 1e-3f);
    EXPECT_NEAR(p.frontLeftWheelPos.y, 1.17f, 1e-3f);
    EXPECT_NEAR(p.rearLeftWheelPos.y, 1.17f - 2.6f, 1e-3f);

    // The rating is the parameter block's; the grade that of the channel's thresholds.
    CarPhysicsParams sample;
    // The sample block is built without the body file. The ratings can only agree exactly if the
    // measured geometry leads to the same figures.
    BuildSampleCarParams(sample);
    EXPECT_EQ(car.rating, ComputePerformanceRating(sample));
    EXPECT_EQ(car.rating, 228);
    CarGradeTable grades;
    grades.LoadCarGradeThresholds(GetDataRoot());
    EXPECT_EQ(grades.thresholds[0], 400);
    EXPECT_EQ(car.grade, grades.GetCarGrade(car.rating));
    EXPECT_TRUE(log.Errors().empty()) << log.All();

    // Made again from the same data (as a race does for every car): the same numbers.
    ASSERT_TRUE(car.CreateForSimulation(data->installed));
    EXPECT_NEAR(car.GetParams()->wheelbase, 2.6f, 1e-3f);
    car.Unload();
    // Unload leaves no parameter block, so GetParams has to be checked for null afterwards.
    EXPECT_EQ(car.GetParams(), nullptr);
}

TEST_F(CarSimulationSetupTest, ABodyWithoutWheelLocatorsGetsTheFallbackAndNoTyresRefuse)
{
    auto data = Data("SetUp/bare.vrt");
    Car car;
    ASSERT_TRUE(car.CreateForSimulation(data->installed));
    // The fallback is a fixed number and not a measurement, so it is compared exactly.
    EXPECT_EQ(car.GetParams()->wheelbase, 2.0f);
    EXPECT_EQ(car.GetParams()->frontTrack, 2.0f);
    EXPECT_EQ(car.GetParams()->rearTrack, 2.0f);

    auto noTyres = Data("SetUp/body.vrt");
    // One invalid axle is enough to refuse the car, even though the front tyres and the body are
    // good. Missing locators, in contrast, still give a usable car.
    noTyres->installed.tireBack.valid = 0;
    Car other;
    EXPECT_FALSE(other.CreateForSimulation(noTyres->installed));
    EXPECT_TRUE(log.Has("no valid tire for sample")) << log.All();
}

// A tool reading the figures has no window and no GL entry points: a body file that is missing
// stands in as the placeholder node, whose checkerboard material makes no GL call; the car is
// still measured (with the fallback geometry) and rated.
TEST_F(CarSimulationSetupTest, AMissingBodyIsStoodInForWithoutAWindow)
{
    const GlEntryPoints loaded = gl;
    // With the entry points blanked, any GL call during the set-up would go through a null pointer
    // and crash the test.
    gl = GlEntryPoints{};
    auto data = Data("SetUp/missing.vrt");
    Car car;
    const bool made = car.CreateForSimulation(data->installed);
    // The entry points are put back before the first assertion: a failing ASSERT returns at once
    // and would leave gl blank for the tests that follow.
    gl = loaded;
    ASSERT_TRUE(made);
    EXPECT_TRUE(log.Has("failed to load node: SetUp/missing.vrt")) << log.All();
    EXPECT_EQ(car.GetParams()->wheelbase, 2.0f);
    // Only the sign is checked, because the fallback geometry need not give the sample car's 228.
    EXPECT_GT(car.rating, 0);
}

}  // namespace
