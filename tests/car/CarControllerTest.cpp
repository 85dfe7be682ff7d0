// The controller base: the race step's calling order, the motion peaks, the reset onto a track
// point; and the car's placement, state history and ghost mode that they rest on.

#include "RaceTestSupport.h"

#include "car/CarController.h"
#include "car/TrackRoute.h"
#include "world/PhysicsActor.h"

#include <string>
#include <vector>

namespace {

// A controller that writes down every call it gets.
class RecordingController : public CarController {
public:
    // The list is held by reference and shared by several recorders, so calls of different
    // controllers land in one sequence and their order against each other can be checked. The
    // caller's vector must outlive the recorder.
    RecordingController(std::vector<std::string>& calls, const char* name) : calls(calls), name(name) {}

    // The call is written down before the answer is given, so a refused frame still leaves its
    // CanStep entries in the list.
    bool CanStep(std::uint32_t clockMs) override
    {
        calls.push_back(name + " CanStep " + std::to_string(clockMs));
        return canStep;
    }
    void PreStep(int frameMs) override { calls.push_back(name + " PreStep " + std::to_string(frameMs)); }
    void Update(std::uint32_t timeMs, int stepMs, SceneEnv*) override
    {
        calls.push_back(name + " Update " + std::to_string(timeMs) + " " + std::to_string(stepMs));
    }
    int Step(std::uint32_t timeMs, int stepMs, SceneEnv*) override
    {
        calls.push_back(name + " Step " + std::to_string(timeMs) + " " + std::to_string(stepMs));
        return 0;
    }

    std::vector<std::string>& calls;
    std::string name;
    bool canStep = true;
};

// Writes into the same list as the controllers, which places the physics between their Update and
// Step calls. Each entry pairs the time handed to the hook with the simulated time already
// reached, so "physics 0 -> 5" shows that the world had advanced when the hook ran.
class RecordingHooks : public RaceStepHooks {
public:
    explicit RecordingHooks(std::vector<std::string>& calls, SceneEnv& env) : calls(calls), env(env) {}
    void AfterPhysics(std::uint32_t timeMs) override
    {
        calls.push_back("physics " + std::to_string(timeMs) + " -> " + std::to_string(env.GetSimulatedTime()));
    }
    std::vector<std::string>& calls;
    SceneEnv& env;
};

class CarControllerTest : public RaceTest {};

TEST_F(CarControllerTest, ARaceFrameRunsTheControllersInTheirOrder)
{
    std::vector<std::string> calls;
    RecordingController a(calls, "a");
    RecordingController b(calls, "b");
    CarController* controllers[] = {&a, &b};
    RecordingHooks hooks(calls, *env);
    // A step runs as long as its start lies before the frame's clock: with 12 ms the starts are 0,
    // 5 and 10, so three steps run and the simulated time ends at 15, ahead of the clock. Every
    // controller finishes a phase before the next phase begins.
    EXPECT_EQ(RunRaceFrame(*env, controllers, 2, 12, &hooks), 3);
    const std::vector<std::string> expected = {
        "a CanStep 12", "b CanStep 12", "a PreStep 12", "b PreStep 12",
        "a Update 0 5", "b Update 0 5", "physics 0 -> 5", "a Step 0 5", "b Step 0 5",
        "a Update 5 5", "b Update 5 5", "physics 5 -> 10", "a Step 5 5", "b Step 5 5",
        "a Update 10 5", "b Update 10 5", "physics 10 -> 15", "a Step 10 5", "b Step 10 5",
    };
    EXPECT_EQ(calls, expected);

    // One refusal and nothing else runs, not even the clock.
    calls.clear();
    // Only the second controller refuses, and the first has already been asked by then. The frame
    // must still be dropped for both, before any PreStep.
    b.canStep = false;
    EXPECT_EQ(RunRaceFrame(*env, controllers, 2, 12, &hooks), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"a CanStep 24", "b CanStep 24"}));
    EXPECT_EQ(env->GetClock(), 12);

    // A plain controller never steps; a long frame counts 1000 ms.
    CarController plain;
    CarController* one[] = {&plain};
    // The refusal leaves the clock at 12; had the 20 ms been added, the next frame would ask with
    // 1032 instead of 1012.
    EXPECT_EQ(RunRaceFrame(*env, one, 1, 20, nullptr), 0);
    b.canStep = true;
    calls.clear();
    // The clock goes from 12 to 1012, while the simulated time already stands at 15. Steps
    // starting at 15, 20 and so on up to 1010 make exactly 200.
    EXPECT_EQ(RunRaceFrame(*env, controllers, 2, 5000, nullptr), 200);
    EXPECT_EQ(calls.front(), "a CanStep 1012");
    EXPECT_EQ(env->GetClock(), 1012);
}

TEST_F(CarControllerTest, PeaksHoldTenSecondsAfterTheirLastRise)
{
    Car& car = AddCar();
    CarController controller;
    controller.SetCar(&car);
    PhysicsActor* actor = car.GetEntity()->GetActor();
    actor->SetLinearVelocity(Vector3{0.0f, 10.0f, -3.0f});
    actor->SetAngularVelocity(Vector3{0.5f, -0.2f, 1.0f});
    // The peaks are magnitudes: a fall of -3 counts as 3. The roll and pitch rates are added as
    // magnitudes, 0.5 + 0.2 = 0.7, and not combined as a vector length, which would give about
    // 0.54.
    controller.TrackMotionPeaks(5);
    EXPECT_FLOAT_EQ(controller.GetPeakVerticalSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(controller.GetPeakYawRate(), 1.0f);
    EXPECT_FLOAT_EQ(controller.GetPeakRollPitchRate(), 0.7f);

    // At rest the peaks stay for 10,000 ms; one rise of any of them restarts the hold for all.
    actor->SetLinearVelocity(Vector3{});
    actor->SetAngularVelocity(Vector3{});
    // These 1000 calls use up 5000 ms, half of the hold. Without a restart by the following yaw
    // rise, the peaks would fall in the middle of the next loop.
    for (int i = 0; i < 1000; ++i)
        controller.TrackMotionPeaks(5);
    actor->SetAngularVelocity(Vector3{0.0f, 0.0f, 1.5f});
    controller.TrackMotionPeaks(5);
    actor->SetAngularVelocity(Vector3{});
    int left = 0;
    // Together with the call that saw the rise, 2001 calls of 5 ms make 10,005 ms, which agrees
    // with the -5 left over from 10,000. The peaks are still readable at that point; they are
    // cleared by the next call, which reports -5 once more and sets the hold back to its full
    // length.
    for (int i = 0; i < 2000; ++i)
        left = controller.TrackMotionPeaks(5);
    EXPECT_EQ(left, -5);  // 10,000 ms after the rise
    EXPECT_FLOAT_EQ(controller.GetPeakVerticalSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(controller.GetPeakYawRate(), 1.5f);
    EXPECT_EQ(controller.TrackMotionPeaks(5), -5);  // the hold ran out: all three fall together
    EXPECT_EQ(controller.GetPeakVerticalSpeed(), 0.0f);
    EXPECT_EQ(controller.GetPeakYawRate(), 0.0f);
    EXPECT_EQ(controller.GetPeakRollPitchRate(), 0.0f);
    EXPECT_EQ(controller.GetPeakHoldMs(), kPeakHoldMs);

    // The statistics a local car shows.
    EXPECT_EQ(controller.GetSimulatedRatio(), 1.0f);
    EXPECT_EQ(controller.GetInputRatio() + controller.GetPacketRatio() + controller.GetInterpolatedRatio() +
                  controller.GetExtrapolatedRatio() + controller.GetPacketRate() + controller.GetInputRate(),
              0.0f);
}

// Resets a car onto a small hand-made route. Each point has a position, a driving direction and
// the indexes of its followers, and the number of followers decides whether the car may be put
// between two points or only on the point itself. The tests hand the controller a pointer to the
// fixture's routes, which outlive the controllers local to each test.
class TrackResetTest : public CarControllerTest {
protected:
    void SetUp() override
    {
        CarControllerTest::SetUp();
        // 0 -> 1 straight ahead, turning right at 1; 2 is a fork back to 0 and 1; 3 ends.
        routes.forward.points = {
            {Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f}, {1}},
            {Vector3{0.0f, 100.0f, 0.0f}, Vector3{1.0f, 0.0f, 0.0f}, {2}},
            {Vector3{50.0f, 120.0f, 1.0f}, Vector3{0.0f, -1.0f, 0.0f}, {0, 1}},
            {Vector3{-30.0f, 40.0f, 2.0f}, Vector3{-1.0f, 0.0f, 0.0f}, {}},
        };
        routes.forward.startIndex = 0;
        routes.reverse.points = {{Vector3{10.0f, 10.0f, 0.0f}, Vector3{0.0f, -1.0f, 0.0f}, {}}};
        routes.reverse.startIndex = 0;
    }

    Vector3 Position(Car& car) { return car.GetEntity()->GetActor()->GetPosition(); }
    // A car drives along its local +y axis, so turning that axis into world space gives its
    // heading.
    Vector3 Forward(Car& car) { return car.GetEntity()->GetActor()->LocalToWorldDirection(Vector3{0, 1, 0}); }

    TrackRoutes routes;
    LogCapture log;
};

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The car stands 3 m beside the segment from (0, 0) to (0, 100), half way along it. The reset
// drops the sideways offset and keeps the progress, giving (0, 50). The heading is blended by the
// same half between (0, 1) and (1, 0), which gives 45 degrees, or 0.7071 on both axes.
TEST_F(TrackResetTest, HalfwayAlongASegmentTheCarDropsOntoItsMiddle)
{
    Car& car = AddCar(Vector3{3.0f, 50.0f, 0.0f}, 12.0f);
    CarController controller;
    controller.SetCar(&car);
    controller.SetTrack(&routes);
    EXPECT_EQ(controller.GetResetTrackpoint(), 0);
    ClientSimulator* before = car.GetSimulator();
    before->SetAutoTransmission(false);
    before->SetTractionControlMode(2);
    before->SetStabilityControl(true);
    before->SetAbsEnabled(false);
    before->SetFuel(0.4f);

    controller.ResetToTrackpoint(env);
    // The reset replaces the simulator, so the pointer is fetched again and the earlier one is not
    // used any more.
    ClientSimulator* after = car.GetSimulator();
    ExpectNear(Position(car), Vector3{0.0f, 50.0f, 0.0f});  // dropped from 10 m onto the road
    ExpectNear(Forward(car), Vector3{0.70710677f, 0.70710677f, 0.0f});
    EXPECT_EQ(car.GetLastPlacement(), kPlaceFitWheels);
    ExpectNear(car.GetEntity()->GetActor()->GetLinearVelocity(), Vector3{});
    ExpectNear(car.GetEntity()->GetActor()->GetAngularVelocity(), Vector3{});
    // The flag is raised by the reset and cleared by reading it, so the second call must return
    // false.
    EXPECT_TRUE(controller.ConsumeFlag());
    EXPECT_FALSE(controller.ConsumeFlag());
    EXPECT_TRUE(after->GetPresentation().eventFlags & kEventReset);
    EXPECT_EQ(after->GetDrivingAids().autoTransmission, 0);
    EXPECT_EQ(after->GetDrivingAids().tractionControlMode, 2);
    EXPECT_EQ(after->GetDrivingAids().stabilityControl, 1);
    EXPECT_EQ(after->GetDrivingAids().absEnabled, 0);  // the driver's options go over to the new simulator
    EXPECT_FLOAT_EQ(after->GetWear().fuel, 0.4f);
    EXPECT_EQ(car.GetEntity()->GetCollisionGroup(), kGhostCollisionGroup);
    EXPECT_EQ(car.GetLook(), kLookGhost);
    EXPECT_EQ(car.GetGhostTimeLeft(), kResetGhostMs);
    // The car was moving at 12 m/s before the reset; the filter must not carry any of that over to
    // the standing car.
    EXPECT_EQ(controller.GetSpeedFilter().GetValue(), 0.0f);
    EXPECT_TRUE(log.Errors().empty()) << log.All();
}

TEST_F(TrackResetTest, WherePointsLeadTheCarIsPut)
{
    struct Case {
        const char* what;
        int index;
        Vector3 car;
        Vector3 position;
        Vector3 forward;
        bool logged;
    };
    // The segment from point 0 runs from y = 0 to y = 100. At y = -20 the car goes onto point 0
    // silently; at y = 150 it also goes onto point 0, but with a log entry. Exactly y = 100 still
    // belongs to the segment and gives the follower's position and direction. With two followers
    // or none there is no single segment to measure along, so the point's own position and
    // direction are used wherever the car was.
    const Case cases[] = {
        // The car is put above the point and then stands on the flat road (z = 0) below it.
        {"before the point", 0, {0.0f, -20.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, false},
        {"past the follower", 0, {0.0f, 150.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, true},
        {"a fork", 2, {0.0f, 50.0f, 0.0f}, {50.0f, 120.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, false},
        {"no follower", 3, {0.0f, 50.0f, 0.0f}, {-30.0f, 40.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, false},
        {"at the follower", 0, {0.0f, 100.0f, 0.0f}, {0.0f, 100.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        // A capture for each case keeps the message logged by one case from satisfying or failing
        // the check of the next.
        LogCapture caseLog;
        Car& car = AddCar(c.car);
        CarController controller;
        controller.SetCar(&car);
        controller.SetTrack(&routes);
        controller.ResetAtTrackpoint(c.index, env);
        ExpectNear(Position(car), c.position);
        ExpectNear(Forward(car), c.forward);
        EXPECT_TRUE(controller.ConsumeFlag()) << c.what;
        // Checked in both directions: the message must also be absent in the ordinary cases. Where
        // it is logged the reset takes place all the same, as the flag above shows.
        EXPECT_EQ(caseLog.Has("trying reset at impossible position. maybe wrong trackpoint"), c.logged) << c.what;
    }
}

TEST_F(TrackResetTest, IndexesOutsideTheRouteAndMissingRoutesChangeNothing)
{
    Car& car = AddCar(Vector3{0.0f, 30.0f, 0.0f});
    CarController controller;
    controller.SetCar(&car);
    controller.ResetAtTrackpoint(0, env);  // no routes yet
    controller.SetTrack(&routes);
    // The route has four points, so 4 is the first index past its end and -1 the last one before
    // its start; the two large values lie far outside.
    for (int index : {-1, 4, 255, 1 << 20})
        controller.ResetAtTrackpoint(index, env);
    ExpectNear(Position(car), Vector3{0.0f, 30.0f, 0.0f});
    // A refused reset must leave no trace: no flag for the controller's user, no move and no ghost
    // look.
    EXPECT_FALSE(controller.ConsumeFlag());
    EXPECT_EQ(car.GetLook(), kLookNormal);
    EXPECT_TRUE(log.Has("CarController: reset at a track point outside the route refused; index=4 points=4")) << log.All();
    EXPECT_TRUE(log.Has("CarController: reset at a track point outside the route refused; index=-1 points=4"));

    // The reverse route: its own start and points.
    controller.SetReverse(true);
    controller.SetTrack(&routes);
    EXPECT_EQ(controller.GetResetTrackpoint(), 0);
    controller.ResetToTrackpoint(env);
    ExpectNear(Position(car), Vector3{10.0f, 10.0f, 0.0f});
    ExpectNear(Forward(car), Vector3{0.0f, -1.0f, 0.0f});
}

TEST_F(CarControllerTest, PlacementKeepsWearAndFuelAndRollsTheWheels)
{
    Car& car = AddCar();
    ClientSimulator* first = car.GetSimulator();
    ASSERT_NE(first, nullptr);
    first->SetFuel(0.4f);
    CarWear wear = first->GetWear();
    wear.progress[2] = 0.75f;
    wear.stage[2] = 2;
    first->SetWear(wear);
    // Every option differs from a new simulator's.
    DrivingAidSettings options;
    options.inputEnabled = 0;
    options.autoTransmission = 0;
    options.autoReverse = 0;
    options.tractionControlMode = 2;
    options.tractionControlEnabled = 0;
    options.absEnabled = 0;
    options.steerAidLevel = 2;
    first->KeepDriverOptions(options);

    // A quarter turn about z takes the forward axis from +y to -x, so the velocity of -10 along x
    // is pure forward driving at 10 m/s.
    const Quaternion turned = Quaternion::FromAxisAngle(Vector3{0, 0, 1}, 1.5707964f);  // facing -x
    car.PlaceAt(env, kPlaceExact, Vector3{5.0f, 5.0f, 0.0f}, turned, Vector3{-10.0f, 0.0f, 0.0f}, Vector3{});
    ClientSimulator* second = car.GetSimulator();
    EXPECT_FLOAT_EQ(second->GetWear().fuel, 0.4f);
    EXPECT_FLOAT_EQ(second->GetWear().progress[2], 0.75f);
    EXPECT_EQ(second->GetWear().stage[2], 2);
    EXPECT_EQ(second->GetGear(), 1);
    EXPECT_NEAR(second->GetEngineRpm(), 1000.0f, 0.01f);
    EXPECT_EQ(second->GetDrivingAids().inputEnabled, 0);
    EXPECT_EQ(second->GetDrivingAids().autoTransmission, 0);
    EXPECT_EQ(second->GetDrivingAids().autoReverse, 0);
    EXPECT_EQ(second->GetDrivingAids().tractionControlMode, 2);
    EXPECT_EQ(second->GetDrivingAids().tractionControlEnabled, 0);
    EXPECT_EQ(second->GetDrivingAids().absEnabled, 0);
    EXPECT_EQ(second->GetDrivingAids().steerAidLevel, 2);
    // The wheel speed is an angular one, the forward speed divided by that wheel's own radius: at
    // 10 m/s a radius of 0.25 m would give 40 rad/s.
    for (int i = 0; i < kWheelCount; ++i)
        EXPECT_NEAR(second->GetWheelState(i).wheelSpeed, 10.0f / car.GetParams()->tire[i].radius, 1e-3f) << i;
    // All three states must jump together, otherwise a mix of the previous and the latest state
    // would show the car between its old and new places.
    ExpectNear(car.GetLatestState().position, Vector3{5.0f, 5.0f, 0.0f});
    ExpectNear(car.GetPreviousState().position, Vector3{5.0f, 5.0f, 0.0f});
    ExpectNear(car.GetDrawnState().position, Vector3{5.0f, 5.0f, 0.0f});

    // Across the car the wheels do not turn.
    car.PlaceAt(env, kPlaceExact, Vector3{}, Quaternion::Identity(), Vector3{10.0f, 0.0f, 0.0f}, Vector3{});
    // Unturned, the car faces +y, so a velocity along x has no forward part to roll the wheels.
    EXPECT_NEAR(car.GetSimulator()->GetWheelState(0).wheelSpeed, 0.0f, 1e-5f);

    // States: A then B leaves A before B.
    CarVisualState a = car.GetLatestState();
    CarVisualState b = a;
    a.gear = 2;
    b.gear = 3;
    car.PushState(a);
    car.PushState(b);
    EXPECT_EQ(car.GetPreviousState().gear, 2);
    EXPECT_EQ(car.GetLatestState().gear, 3);

    // Unbound, the simulator goes.
    Entity* entity = car.DetachFromEntity();
    EXPECT_NE(entity, nullptr);
    EXPECT_EQ(car.GetSimulator(), nullptr);
    EXPECT_EQ(car.GetEntity(), nullptr);
    // Without an entity there is nothing to place, and the call must not bring a simulator back.
    car.PlaceAt(env, kPlaceExact, Vector3{}, Quaternion::Identity(), Vector3{}, Vector3{});  // logged, refused
    EXPECT_EQ(car.GetSimulator(), nullptr);
}

TEST_F(CarControllerTest, GhostModeChangesTheCollisionGroup)
{
    Car& car = AddCar();
    car.SetGhostMode(true, 3000);
    // A shorter time does not cut a longer one that is still running: 3000 stays.
    car.SetGhostMode(true, 1000);
    EXPECT_EQ(car.GetGhostTimeLeft(), 3000);
    EXPECT_EQ(car.GetEntity()->GetCollisionGroup(), kGhostCollisionGroup);
    EXPECT_FLOAT_EQ(car.GetGhostOpacity(), 0.5f);
    EXPECT_FALSE(car.IsGhostTimeOver());
    // The car has no team yet, so it returns to the solo group; after SetTeam(1) below, leaving
    // ghost mode leads to that team's group instead.
    car.SetGhostMode(false, 0);
    EXPECT_EQ(car.GetEntity()->GetCollisionGroup(), kSoloCollisionGroup);
    EXPECT_EQ(car.GetLook(), kLookNormal);
    car.SetTeam(1);
    car.SetGhostMode(true, 100);
    // Switching off takes effect at once, even with a time given and with the 100 ms from the line
    // before not yet run down.
    car.SetGhostMode(false, 500);
    EXPECT_EQ(car.GetEntity()->GetCollisionGroup(), kFirstTeamCollisionGroup + 1);
}

}  // namespace
