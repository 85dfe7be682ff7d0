// The car of a player racing on another client, driven from the states its game sends: the pose
// shown a fixed delay behind the race clock, through loss, jitter, a gap and a reset; contacts
// that push it blended back; refused states; the computer standing in for a silent driver; the
// input records between states; and the statistics the network table shows.

#include "RaceTestSupport.h"

#include "car/AiController.h"
#include "car/CarVisualState.h"
#include "car/ClientSimulator.h"
#include "car/RemoteController.h"
#include "world/PhysicsActor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kStepMs = 5;
constexpr std::int32_t kSendEveryMs = 40;   // the sender's interval (every 8th 5 ms step)

// A driver's car going round a circle at a steady speed (anticlockwise, starting at the circle's
// east point heading +y), as its game would send it; from jumpMs on the circle lies jumpShift
// further along, and the first state after that says the car was reset.
struct CirclePath {
    Vector3 start;
    float radius = 60.0f;
    float speed = 15.0f;       // m/s
    Vector3 cg;                // the car's centre of gravity in its body frame
    bool straight = false;     // a straight road north instead
    std::int32_t jumpMs = std::numeric_limits<std::int32_t>::max();
    Vector3 jumpShift;

    float Angle(std::int32_t ms) const { return straight ? 0.0f : speed / radius * float(ms) * 0.001f; }
    Vector3 Centre(std::int32_t ms) const
    {
        const Vector3 base = start - Vector3{radius, 0.0f, 0.0f};
        return ms >= jumpMs ? base + jumpShift : base;
    }
    Vector3 Position(std::int32_t ms) const
    {
        if (straight)
            return start + Vector3{0.0f, speed * float(ms) * 0.001f, 0.0f};
        const float a = Angle(ms);
        return Centre(ms) + Vector3{radius * std::cos(a), radius * std::sin(a), 0.0f};
    }
    Quaternion Orientation(std::int32_t ms) const { return Quaternion::FromAxisAngle(Vector3{0, 0, 1}, Angle(ms)); }
    CarSnapshot State(std::int32_t ms, bool reset = false) const
    {
        CarSnapshot s{};
        s.stamp = std::uint32_t(ms);
        s.position = Position(ms);
        s.orientation = Orientation(ms);
        const float a = Angle(ms);
        const Vector3 turn{0.0f, 0.0f, straight ? 0.0f : speed / radius};
        // The state carries the centre of mass's velocity, as the physics gives it.
        s.linearVelocity = Vector3{-std::sin(a), std::cos(a), 0.0f} * speed +
                           Vector3::Cross(turn, s.orientation.RotateVector(cg));
        s.angularVelocity = turn;
        s.gear = 3;
        s.engineSpeed = 400.0f;
        s.throttle = 0.6f;
        s.fuel = 0.8f;
        s.durability = 90.0f;
        s.lightsOn = 1;
        s.resetFlag = reset ? 1 : 0;
        for (SnapshotWheel& wheel : s.wheels)
            wheel = SnapshotWheel{0.05f, speed / 0.3f, 1};
        return s;
    }
};

struct Arrival {
    std::int32_t at;   // local race ms it arrives
    CarSnapshot state;
};

class RemoteControllerTest : public RaceTest {
protected:
    // A remote car standing at the start of path, its controller racing.
    RemoteController& MakeRemote(CirclePath& path)
    {
        Car& car = AddCar();
        path.start = car.GetEntity()->GetActor()->GetPosition();
        path.cg = car.GetParams()->cgPosition;
        remote = std::make_unique<RemoteController>(3);
        remote->SetCar(&car);
        remote->SetControlMode(kControlRacing);
        return *remote;
    }

    // Runs frames of frameMs up to untilMs of race time, handing over what has arrived before each
    // frame; after each frame calls check(time of the frame's last step).
    template <typename Check>
    void Run(std::vector<Arrival>& arrivals, std::size_t& next, std::int32_t untilMs, int frameMs, Check check)
    {
        CarController* controllers[] = {remote.get()};
        while (env->GetSimulatedTime() < untilMs) {
            const std::int32_t now = env->GetSimulatedTime();
            while (next < arrivals.size() && arrivals[next].at <= now)
                remote->OnNetworkState(arrivals[next++].state, now);
            RunRaceFrame(*env, controllers, 1, frameMs, nullptr);
            check(env->GetSimulatedTime() - kStepMs);
        }
    }

    std::unique_ptr<RemoteController> remote;
};

float AngleBetween(const Quaternion& a, const Quaternion& b)
{
    const float dot = std::fabs(Quaternion::Dot(a.Normalized(), b.Normalized()));
    return 2.0f * std::acos(std::min(dot, 1.0f));
}

// Every 40 ms a state; a fifth of them lost, each late by 0 to 150 ms; nothing for 700 ms from
// 3 s on; at 6 s the driver's car is put back onto the track 40 m away. The car shown never moves
// further between two frames than it could drive plus 0.5 m (but at the reset), is on the path
// where states are near, and is back on it within 200 ms of the first state after the gap.
TEST_F(RemoteControllerTest, ALossyLateStreamIsFollowedSmoothlyThroughAGapAndAReset)
{
    CirclePath path;
    path.jumpMs = 6000;
    path.jumpShift = Vector3{0.0f, 40.0f, 0.0f};
    MakeRemote(path);
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> jitter(0, 150);
    std::vector<Arrival> arrivals;
    const std::int32_t gapFrom = 3000;
    const std::int32_t gapTo = 3700;
    bool resetSent = false;
    std::int32_t firstAfterGap = -1;
    for (std::int32_t stamp = 0; stamp <= 9000; stamp += kSendEveryMs) {
        if (stamp > gapFrom && stamp < gapTo)
            continue;
        const bool lost = percent(random) < 20;
        const bool reset = stamp >= path.jumpMs && !resetSent;
        if (lost && !reset)
            continue;
        resetSent = resetSent || reset;
        const std::int32_t at = stamp + jitter(random);
        if (stamp >= gapTo && firstAfterGap < 0)
            firstAfterGap = at;
        arrivals.push_back({at, path.State(stamp, reset)});
    }
    // In the order they arrive; the one overtaken by a later state is dropped as late.
    std::stable_sort(arrivals.begin(), arrivals.end(), [](const Arrival& a, const Arrival& b) { return a.at < b.at; });

    constexpr int kFrameMs = 15;
    const float maxStep = path.speed * float(kFrameMs) * 0.001f + 0.5f;
    std::size_t next = 0;
    bool havePrevious = false;
    Vector3 previous;
    int checkedNearPath = 0;
    int snaps = 0;
    float largestMove = 0.0f;
    int pathSamples = 0;
    std::int32_t previousWhen = -1;
    Run(arrivals, next, 9000, kFrameMs, [&](std::int32_t t) {
        const std::int32_t shown = t - RemoteController::kRenderDelayMs;
        std::int32_t when = 0;
        Vector3 where;
        while (remote->TakePathSample(when, where)) {
            ++pathSamples;
            if (previousWhen >= 0) {
                EXPECT_EQ(when, previousWhen + 5) << "a path point left out before " << when;
            } else {
                EXPECT_LE(when, 150) << "the path starts at the first state";
            }
            EXPECT_LE(when, shown);
            previousWhen = when;
            // Around the jump the path goes on until the first state after it came in.
            if (when < path.jumpMs - 200 || when >= path.jumpMs + 200) {
                EXPECT_LT(Vector3::Distance(where, path.Position(when)), 0.05f) << when;
            }
        }
        const Vector3 placed = remote->GetPlacedPosition();
        ASSERT_TRUE(std::isfinite(placed.x) && std::isfinite(placed.y) && std::isfinite(placed.z)) << t;
        // The reset shows once the time shown reaches the state after it (late by its jitter).
        const bool resetShowing = shown >= path.jumpMs && shown < path.jumpMs + 200;
        if (havePrevious) {
            const float moved = Vector3::Distance(placed, previous);
            if (resetShowing && moved > maxStep)
                ++snaps;
            else
                EXPECT_LE(moved, maxStep) << "a jump between frames at " << t;
            if (!(resetShowing && moved > maxStep))
                largestMove = std::max(largestMove, moved);
        }
        havePrevious = true;
        previous = placed;
        // Where the states are near (no gap, not just after the reset), the car is on the path.
        const bool nearGap = shown >= gapFrom - 200 && t < firstAfterGap + 200;
        const bool nearReset = shown >= path.jumpMs - 200 && shown < path.jumpMs + 400;
        if (t >= 300 && !nearGap && !nearReset) {
            ++checkedNearPath;
            EXPECT_LT(Vector3::Distance(placed, path.Position(shown)), 0.5f) << "off the path at " << t;
            EXPECT_LT(AngleBetween(remote->GetPlacedOrientation(), path.Orientation(shown)), 0.1f) << t;
        }
        // Caught up within 200 ms of the first state after the gap.
        if (t >= firstAfterGap + 200 && t < firstAfterGap + 400) {
            EXPECT_LT(Vector3::Distance(placed, path.Position(shown)), 0.5f) << "not caught up at " << t;
        }
    });
    std::printf("lossy stream: largest move between frames %.3f m (limit %.3f)\n", largestMove, maxStep);
    EXPECT_GT(checkedNearPath, 300);
    EXPECT_EQ(snaps, 1) << "the reset snaps once";
    // The driver's path for the race's gates, taken each frame as the race takes it: every 5 ms
    // in order and on the path, across the gap too once the states after it came, up to the time
    // shown (but just before the jump, where the path is not known).
    EXPECT_GE(pathSamples, (9000 - RemoteController::kRenderDelayMs - 100) / 5);
    EXPECT_LE(pathSamples, 9000 / 5);
    const RemoteTally& totals = remote->GetTotals();
    EXPECT_EQ(totals.refused, 0);
    EXPECT_GT(totals.late, 0) << "the jitter reorders some states";
    EXPECT_EQ(totals.states + totals.late, int(next));
    // The car was placed from states all along but for the held end of the gap.
    EXPECT_GT(totals.interpolated + totals.extrapolated, totals.steps * 85 / 100);
    EXPECT_GT(totals.lost, 0) << "the gap outlasts the extrapolation";
    // The reset put the car into ghost mode, as the driver's own game does.
    EXPECT_EQ(remote->GetCar()->GetLook(), kLookGhost);
}

// A clean stream at 25 states a second: a second later the table shows 25 states a second, every
// step placed from them and between two of them; the car shows the states' gear, lights, engine
// and wear, and the input records between states (50 a second) steer and pedal it.
TEST_F(RemoteControllerTest, StatesAndInputRecordsDriveWheelsPedalsAndTheStatistics)
{
    CirclePath path;
    RemoteController& controller = MakeRemote(path);
    // The base controller's table: a car simulated here.
    EXPECT_FLOAT_EQ(controller.GetSimulatedRatio(), 1.0f);
    std::vector<Arrival> arrivals;
    for (std::int32_t stamp = 0; stamp <= 5000; stamp += kSendEveryMs)
        arrivals.push_back({stamp, path.State(stamp)});
    std::size_t next = 0;
    Run(arrivals, next, 2100, 20, [](std::int32_t) {});
    EXPECT_NEAR(controller.GetPacketRate(), 25.0f, 1.0f);
    EXPECT_FLOAT_EQ(controller.GetPacketRatio(), 1.0f);
    EXPECT_FLOAT_EQ(controller.GetInterpolatedRatio(), 1.0f);
    EXPECT_FLOAT_EQ(controller.GetExtrapolatedRatio(), 0.0f);
    EXPECT_FLOAT_EQ(controller.GetSimulatedRatio(), 0.0f);
    EXPECT_FLOAT_EQ(controller.GetInputRatio(), 0.0f);
    EXPECT_FLOAT_EQ(controller.GetInputRate(), 0.0f);
    const ClientSimulator* simulator = controller.GetCar()->GetSimulator();
    EXPECT_EQ(simulator->GetGear(), 3);
    EXPECT_EQ(simulator->GetPresentation().lightsOn, 1);
    EXPECT_NEAR(simulator->GetWear().fuel, 0.8f, 1e-4f);
    EXPECT_NEAR(simulator->GetWear().durability, 90.0f, 1e-3f);
    EXPECT_NEAR(controller.GetCar()->GetLatestState().engineSpeed, 400.0f, 1e-2f);
    // The wheels turn at the states' rate.
    const float angleBefore = controller.GetCar()->GetLatestState().wheelAngle[0];
    Run(arrivals, next, 2200, 20, [](std::int32_t) {});
    EXPECT_GT(std::fabs(controller.GetCar()->GetLatestState().wheelAngle[0] - angleBefore), 1.0f);

    // From 2.2 s an input record every 20 ms, each as it is made: full lock left and the brake.
    CarController* controllers[] = {remote.get()};
    int inputsSent = 0;
    while (env->GetSimulatedTime() < 4100) {
        const std::int32_t now = env->GetSimulatedTime();
        while (next < arrivals.size() && arrivals[next].at <= now)
            controller.OnNetworkState(arrivals[next++].state, now);
        // Stamped with the sender's steps, as its states are (every fourth step it reads the driver).
        CarControls input;
        input.time = std::uint32_t(now - now % 20);
        input.steer = 0.3f;
        input.brake = 1.0f;
        controller.OnNetworkInput(&input, 1, now);
        // A record no newer than the newest kept changes nothing.
        controller.OnNetworkInput(&input, 1, now);
        ++inputsSent;
        RunRaceFrame(*env, controllers, 1, 20, nullptr);
    }
    EXPECT_NEAR(simulator->GetBrake(), 1.0f, 1e-4f);
    EXPECT_NEAR(simulator->GetThrottle(), 0.0f, 1e-4f);
    EXPECT_NEAR(controller.GetCar()->GetLatestState().steering, 0.3f, 1e-4f);
    EXPECT_FLOAT_EQ(controller.GetInputRatio(), 1.0f);
    EXPECT_NEAR(controller.GetInputRate(), 50.0f, 1.0f);
    EXPECT_EQ(controller.GetTotals().inputs, inputsSent);
}

// States no car can have, or stamped far from the race clock, are refused: the car keeps the pose
// of the good ones, nothing becomes non-finite, and the race hears of it once.
TEST_F(RemoteControllerTest, HostileStatesAreRefusedOnceAndTheCarKeepsItsPose)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    struct Row {
        const char* name;
        void (*spoil)(CarSnapshot&, float nan, float huge);
        RemoteRefusal reason;
    };
    const Row rows[] = {
        {"NaN position", [](CarSnapshot& s, float n, float) { s.position.x = n; }, RemoteRefusal::NotFinite},
        {"1e30 position", [](CarSnapshot& s, float, float h) { s.position.y = h; }, RemoteRefusal::OutOfRange},
        {"NaN velocity", [](CarSnapshot& s, float n, float) { s.linearVelocity.z = n; }, RemoteRefusal::NotFinite},
        {"1e30 velocity", [](CarSnapshot& s, float, float h) { s.linearVelocity.x = h; }, RemoteRefusal::OutOfRange},
        {"infinite turn", [](CarSnapshot& s, float, float h) { s.angularVelocity.z = h * h; }, RemoteRefusal::NotFinite},
        {"NaN engine", [](CarSnapshot& s, float n, float) { s.engineSpeed = n; }, RemoteRefusal::NotFinite},
        {"zero rotation", [](CarSnapshot& s, float, float) { s.orientation = Quaternion{0, 0, 0, 0}; },
         RemoteRefusal::BadRotation},
        {"far future stamp", [](CarSnapshot& s, float, float) { s.stamp += 3600000u; }, RemoteRefusal::FarStamp},
        {"far past stamp", [](CarSnapshot& s, float, float) { s.stamp -= 10500u; }, RemoteRefusal::FarStamp},
        {"stamp before the race", [](CarSnapshot& s, float, float) { s.stamp = 0xFFFFFF00u; }, RemoteRefusal::FarStamp},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A world of its own for each.
        remote.reset();
        TearDown();
        SetUp();
        CirclePath path;
        RemoteController& controller = MakeRemote(path);
        std::vector<Arrival> arrivals;
        for (std::int32_t stamp = 0; stamp <= 20000; stamp += kSendEveryMs)
            arrivals.push_back({stamp, path.State(stamp)});
        std::size_t next = 0;
        Run(arrivals, next, 11000, 20, [](std::int32_t) {});
        LogCapture log;
        // Three hostile states in a row, between good ones.
        const std::int32_t now = env->GetSimulatedTime();
        for (int n = 0; n < 3; ++n) {
            CarSnapshot bad = path.State(now + 10 + n);
            row.spoil(bad, nan, huge);
            EXPECT_FALSE(controller.OnNetworkState(bad, now));
            EXPECT_EQ(controller.GetLastRefusal(), row.reason);
        }
        Run(arrivals, next, 11600, 20, [&](std::int32_t t) {
            const Vector3 placed = controller.GetPlacedPosition();
            EXPECT_LT(Vector3::Distance(placed, path.Position(t - RemoteController::kRenderDelayMs)), 0.05f) << t;
        });
        EXPECT_EQ(controller.GetTotals().refused, 3);
        int lines = 0;
        for (const std::string& line : log.Errors())
            lines += line.rfind("RemoteCar[3]: car state refused", 0) == 0;
        EXPECT_EQ(lines, 1) << log.All();
        const PhysicsActor* actor = controller.GetCar()->GetEntity()->GetActor();
        EXPECT_TRUE(std::isfinite(actor->GetLinearVelocity().Length()));
        EXPECT_TRUE(std::isfinite(controller.GetCar()->GetLatestState().engineSpeed));
    }
}

// Driven into a car standing in its way, the remote car pushes it, is pushed off its path for a
// moment and is back on it within 200 ms of every push.
TEST_F(RemoteControllerTest, AContactPushesTheCarOffItsPathForNoLongerThanTheBlend)
{
    CirclePath path;
    path.straight = true;
    RemoteController& controller = MakeRemote(path);
    Car& standing = AddCar(path.start + Vector3{0.8f, 20.0f, 0.0f});
    const Vector3 standingAt = standing.GetEntity()->GetActor()->GetPosition();
    std::vector<Arrival> arrivals;
    for (std::int32_t stamp = 0; stamp <= 4000; stamp += kSendEveryMs)
        arrivals.push_back({stamp, path.State(stamp)});
    std::size_t next = 0;
    int offSince = -1;
    int longestOffMs = 0;
    float furthest = 0.0f;
    Run(arrivals, next, 3000, kStepMs, [&](std::int32_t t) {
        const float off = Vector3::Distance(controller.GetPlacedPosition(), path.Position(t - RemoteController::kRenderDelayMs));
        furthest = std::max(furthest, off);
        if (off > 0.01f) {
            if (offSince < 0)
                offSince = t;
            longestOffMs = std::max(longestOffMs, t - offSince);
        } else {
            offSince = -1;
        }
    });
    std::printf("contact: furthest off the path %.3f m, longest off %d ms\n", furthest, longestOffMs);
    EXPECT_GT(furthest, 0.01f) << "the contact never moved the car";
    EXPECT_LE(longestOffMs, RemoteController::kBlendMs);
    // The car in the way was pushed.
    EXPECT_GT(Vector3::Distance(standing.GetEntity()->GetActor()->GetPosition(), standingAt), 0.2f);
}

// A driver whose states stop: the car goes on for 500 ms, stands, and after 3 s the computer
// drives it (said once); the driver's next state gives it back.
TEST_F(RemoteControllerTest, TheComputerStandsInForASilentDriverUntilItsStatesComeBack)
{
    CirclePath path;
    RemoteController& controller = MakeRemote(path);
    controller.SetStandIn(std::make_unique<AiController>());
    std::vector<Arrival> arrivals;
    for (std::int32_t stamp = 0; stamp <= 1000; stamp += kSendEveryMs)
        arrivals.push_back({stamp, path.State(stamp)});
    arrivals.push_back({6000, path.State(6000)});
    std::size_t next = 0;
    LogCapture log;
    // The driver's path as the race takes it each frame: it ends at the last state, and while
    // the computer drives there is none.
    std::int32_t lastPathTime = -1;
    std::int32_t when = 0;
    Vector3 where;
    const auto takePath = [&](std::int32_t) {
        while (controller.TakePathSample(when, where))
            lastPathTime = when;
    };
    Run(arrivals, next, 1700, 20, takePath);
    EXPECT_EQ(controller.GetLastPlacement(), RemotePlacement::Lost);
    EXPECT_FALSE(controller.IsStandInDriving());
    Run(arrivals, next, 4100, 20, takePath);
    EXPECT_TRUE(controller.IsStandInDriving());
    EXPECT_EQ(controller.GetLastPlacement(), RemotePlacement::Computer);
    EXPECT_EQ(lastPathTime, 1000);
    EXPECT_FALSE(controller.TakePathSample(when, where));
    Run(arrivals, next, 5900, 20, [](std::int32_t) {});
    int takeovers = 0;
    for (const std::string& line : log.Lines())
        takeovers += line.find("the computer drives on from where the car is") != std::string::npos;
    EXPECT_EQ(takeovers, 1) << log.All();
    Run(arrivals, next, 6300, 20, [](std::int32_t) {});
    EXPECT_FALSE(controller.IsStandInDriving());
    EXPECT_TRUE(log.Contains("RemoteCar[3]: states again, the driver has the car back")) << log.All();
    // The path goes on from the driver's new state, not across the computer's stretch.
    ASSERT_TRUE(controller.TakePathSample(when, where));
    EXPECT_EQ(when, 6000);
    EXPECT_LT(Vector3::Distance(where, path.Position(6000)), 0.01f);
}

}  // namespace
