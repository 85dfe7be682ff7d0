/*
 * Drives one simulated car over the flat road by a named script and records what it did.
 * RunDrivingScript owns the race, the car and the loop: each pass asks the script for controls,
 * hands them to the simulator, advances the race and reads the result into a sample. The scripts
 * share helpers that turn a target point into a steering angle and a speed error into pedals. The
 * two scripts with a line to hold keep their error and a lost flag between calls; Drive refreshes
 * them, so it must run before they are read. Nothing resets the lost flag, so a new run needs a
 * new script object.
 */
#include "tools/carsupport/DrivingScript.h"

#include "tools/carsupport/FlatRoad.h"
#include "tools/carsupport/RoadCar.h"

#include "core/Log.h"
#include "core/Units.h"
#include "game/RaceWorld.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kHundredKmh = 100.0f / 3.6f;    // m/s
constexpr float kSpeedGain = 0.5f;              // pedal per m/s of speed error
constexpr float kMinLookahead = 6.0f;           // m ahead the driver aims at...
constexpr float kLookaheadTime = 0.5f;          // ...or this many seconds of travel
constexpr float kStoppedSpeed = 0.05f;          // m/s

constexpr float kLaunchDuration = 60.0f;        // s
constexpr float kBrakeDuration = 15.0f;
constexpr float kSkidpadRadius = 40.0f;         // m
constexpr float kSkidpadStartSpeed = 12.0f;     // m/s
constexpr float kSkidpadSpeedRamp = 0.2f;       // m/s per s
constexpr float kSkidpadLostLine = 3.0f;        // m outwards: the line is lost
constexpr float kSkidpadDuration = 90.0f;
constexpr float kLaneChangeSpeed = 80.0f / 3.6f;  // m/s
constexpr float kLaneOffset = 3.5f;             // m to the left
constexpr float kLaneOutStart = 40.0f;          // m along the road
constexpr float kLaneOutLength = 30.0f;
constexpr float kLaneHoldLength = 25.0f;
constexpr float kLaneBackLength = 30.0f;
constexpr float kLaneEnd = 250.0f;              // m: the script ends here
constexpr float kLaneLostLine = 1.5f;           // m off the line
constexpr float kLaneChangeDuration = 20.0f;

// Proportional control with one error feeding both pedals: the clamps keep opposite signs, so
// throttle and brake are never on together. At 1 m/s too slow the throttle is 0.5, and from 2 m/s
// it is full. At zero error both pedals are released, so a car that needs throttle to keep its
// speed settles a little below the target.
ScriptControls HoldSpeed(float speed, float target)
{
    ScriptControls c;
    const float error = target - speed;
    c.throttle = std::clamp(kSpeedGain * error, 0.0f, 1.0f);
    c.brake = std::clamp(-kSpeedGain * error, 0.0f, 1.0f);
    return c;
}

// The steering angle that takes the car's front axle through a target point (pure pursuit).
float SteerTowards(const RoadCar& car, const Vector3& target)
{
    const Vector3 forward = car.GetForward();
    const Vector3 to = target - car.GetPosition();
    const float distance = std::sqrt(to.x * to.x + to.y * to.y);
    // A target on the car itself has no direction. The negated test also catches a NaN distance,
    // which a plain "distance <= 0" would let through.
    if (!(distance > 0.0f))
        return 0.0f;
    // Signed angle from the heading to the target, from the cross and dot products; positive when
    // the target lies to the left, as the steering is.
    const float alpha = std::atan2(forward.x * to.y - forward.y * to.x, forward.x * to.x + forward.y * to.y);
    // The circle that leaves along the heading and passes through the target has radius distance /
    // (2 sin alpha), and the angle is atan(wheelbase / radius). With a 2.6 m wheelbase, a target 6
    // m away and alpha 0.1 rad, that is about 0.087 rad.
    return std::atan(2.0f * car.GetParams().wheelbase * std::sin(alpha) / distance);
}

// The time rule takes over above 12 m/s; at 100 km/h the aim is 13.9 m ahead. The floor keeps the
// target away from a car that is slow or standing.
float Lookahead(const RoadCar& car) { return std::max(kMinLookahead, kLookaheadTime * car.GetSpeed()); }

class LaunchScript final : public DrivingScript {
public:
    const char* GetName() const override { return "launch"; }
    float GetDuration() const override { return kLaunchDuration; }
    float GetStartSpeed() const override { return 0.0f; }
    ScriptControls Drive(float, const RoadCar& car, bool&) override
    {
        ScriptControls c;
        c.throttle = 1.0f;
        const Vector3 p = car.GetPosition();
        // The target slides along x = 0 with the car, so any sideways drift is steered back to the
        // middle. done is left alone, and the run lasts its full duration.
        c.steering = SteerTowards(car, Vector3{0.0f, p.y + Lookahead(car), 0.0f});
        return c;
    }
};

class BrakeScript final : public DrivingScript {
public:
    const char* GetName() const override { return "brake"; }
    float GetDuration() const override { return kBrakeDuration; }
    float GetStartSpeed() const override { return kHundredKmh; }
    ScriptControls Drive(float t, const RoadCar& car, bool& done) override
    {
        ScriptControls c;
        c.brake = 1.0f;
        const Vector3 p = car.GetPosition();
        c.steering = SteerTowards(car, Vector3{0.0f, p.y + Lookahead(car), 0.0f});
        // The step in which this turns true is still driven and recorded, because the loop looks
        // at done only before the next one.
        done = t > 0.0f && car.GetSpeed() < kStoppedSpeed;
        return c;
    }
};

class SkidpadScript final : public DrivingScript {
public:
    const char* GetName() const override { return "skidpad"; }
    float GetDuration() const override { return kSkidpadDuration; }
    float GetStartSpeed() const override { return kSkidpadStartSpeed; }
    ScriptControls Drive(float t, const RoadCar& car, bool& done) override
    {
        // Counter-clockwise round a centre to the car's left.
        const Vector3 centre{-kSkidpadRadius, 0.0f, 0.0f};
        const Vector3 p = car.GetPosition();
        // At the origin dx is 40 and dy 0: the car starts on the circle, and its heading +y is the
        // tangent there.
        const float dx = p.x - centre.x;
        const float dy = p.y - centre.y;
        error = std::sqrt(dx * dx + dy * dy) - kSkidpadRadius;
        // Only outward error counts; cutting inside the circle does not lose the line. Once set,
        // the flag stays set and ends the run.
        if (error > kSkidpadLostLine)
            lost = true;
        // Arc length over radius gives the angle to aim ahead: 6 m on the 40 m circle is 0.15 rad,
        // added because the car goes counter-clockwise.
        const float angle = std::atan2(dy, dx) + Lookahead(car) / kSkidpadRadius;
        // The target starts at the placing speed, so there is no jump at t = 0, and would reach 30
        // m/s after 90 s, which on this radius needs 22.5 m/s^2 sideways.
        ScriptControls c = HoldSpeed(car.GetSpeed(), kSkidpadStartSpeed + kSkidpadSpeedRamp * t);
        c.steering = SteerTowards(car, centre + Vector3{std::cos(angle), std::sin(angle), 0.0f} * kSkidpadRadius);
        done = lost;
        return c;
    }
    float GetLineError() const override { return error; }
    bool IsOnLine() const override { return !lost; }

private:
    float error = 0.0f;
    bool lost = false;
};

class LaneChangeScript final : public DrivingScript {
public:
    const char* GetName() const override { return "lanechange"; }
    float GetDuration() const override { return kLaneChangeDuration; }
    float GetStartSpeed() const override { return kLaneChangeSpeed; }
    ScriptControls Drive(float, const RoadCar& car, bool& done) override
    {
        const Vector3 p = car.GetPosition();
        error = p.x - LineX(p.y);
        // Either side counts here, and a lost line does not stop the run: it ends by distance,
        // after about 11 s at the target speed.
        if (std::fabs(error) > kLaneLostLine)
            lost = true;
        const float ahead = p.y + Lookahead(car);
        ScriptControls c = HoldSpeed(car.GetSpeed(), kLaneChangeSpeed);
        c.steering = SteerTowards(car, Vector3{LineX(ahead), ahead, 0.0f});
        done = p.y > kLaneEnd;
        return c;
    }
    float GetLineError() const override { return error; }
    bool IsOnLine() const override { return !lost; }

private:
    // The line's x at y: out to the left lane with a cosine ramp, along it, and back.
    static float LineX(float y)
    {
        // The clamp holds the ramp at 0 before its start and at 1 past its end, so one expression
        // covers the straight, the ramp and the hold. The cosine makes the line leave and join the
        // lanes without a kink.
        auto ramp = [](float u) { return 0.5f - 0.5f * std::cos(3.1415927f * std::clamp(u, 0.0f, 1.0f)); };
        const float outEnd = kLaneOutStart + kLaneOutLength;
        const float backStart = outEnd + kLaneHoldLength;
        // The line moves out from y = 40 to 70, holds to 95 and is back at 125. At y = 55 it is
        // halfway, x = -1.75; both branches give -3.5 at 95, so it has no step.
        if (y < backStart)
            return -kLaneOffset * ramp((y - kLaneOutStart) / kLaneOutLength);
        return -kLaneOffset * (1.0f - ramp((y - backStart) / kLaneBackLength));
    }

    float error = 0.0f;
    bool lost = false;
};

}  // namespace

std::unique_ptr<DrivingScript> CreateDrivingScript(std::string_view name)
{
    if (name == "launch")
        return std::make_unique<LaunchScript>();
    if (name == "brake")
        return std::make_unique<BrakeScript>();
    if (name == "skidpad")
        return std::make_unique<SkidpadScript>();
    if (name == "lanechange")
        return std::make_unique<LaneChangeScript>();
    return nullptr;
}

const std::vector<const char*>& GetDrivingScriptNames()
{
    // Kept by hand beside the comparisons in CreateDrivingScript: a new script needs its name in
    // both.
    static const std::vector<const char*> names = {"launch", "brake", "skidpad", "lanechange"};
    return names;
}

bool RunDrivingScript(DrivingScript& script, const CarPhysicsParams& params, std::vector<TraceSample>& trace,
                      const std::function<void(RoadCar&)>& prepare, const TraceObserver& observer)
{
    RaceWorld race;
    RaceCourse road;
    road.buildTrack = [](SceneEnv& env) { return BuildFlatRoad(env) != nullptr; };
    if (!race.Start(road, {})) {
        LogError("DrivingScript: no road to drive on; script=%s", script.GetName());
        return false;
    }
    SceneEnv* env = race.GetEnv();
    {
        // The car's destructor takes its entity out of env, so the enclosing block ends the car's
        // life before the race is stopped.
        RoadCar car(*env, params);
        car.Place(Vector3{}, 0.0f, script.GetStartSpeed());
        // Must follow Place, which makes a new simulator and would discard settings made earlier.
        if (prepare)
            prepare(car);
        ClientSimulator& simulator = car.GetSimulator();
        RoadCarDriver driver(car);
        race.AddDriver(&driver);
        const float dt = float(env->GetPhysicsStep()) * 0.001f;
        // Rounded, not truncated: a quotient that float error leaves just under a whole number
        // would otherwise lose a step. 60 s at 5 ms gives 12000.
        const int steps = int(std::lround(script.GetDuration() / dt));
        Vector3 previousVelocity = car.GetVelocity();
        trace.reserve(trace.size() + std::size_t(steps));
        bool done = false;
        for (int step = 0; step < steps && !done; ++step) {
            // Taken from the step count, so rounding errors do not add up over a long run.
            const float t = float(step) * dt;
            const ScriptControls controls = script.Drive(t, car, done);
            simulator.SetThrottle(controls.throttle);
            simulator.SetBrake(controls.brake);
            simulator.SetSteering(controls.steering);
            simulator.SetHandbrake(controls.handbrake);
            // The race's first frame runs its step at 0 ms; every later one a step of 5 ms.
            race.Advance(step == 0 ? 0 : env->GetPhysicsStep());

            TraceSample s{};
            s.time = t + dt;
            const Vector3 velocity = car.GetVelocity();
            // Mean acceleration over the step, from the change in velocity, turned into the car's
            // own axes: x to the right, y forwards.
            const Vector3 accel = car.GetActor()->WorldToLocalDirection((velocity - previousVelocity) * (1.0f / dt));
            previousVelocity = velocity;
            s.speed = velocity.Length();
            s.rpm = simulator.GetEngineRpm();
            s.gear = simulator.GetGear();
            // Pedals and steering are read back from the simulator, so the trace shows its values
            // and not the script's requests.
            s.throttle = simulator.GetThrottle();
            s.brake = simulator.GetBrake();
            s.steering = simulator.GetSteering();
            for (int i = 0; i < kWheelCount; ++i) {
                s.slipRatio[i] = simulator.GetWheelState(i).slipRatio;
                s.slipAngle[i] = simulator.GetWheelSlipAngle(i);
                s.load[i] = simulator.GetWheelState(i).currentLoad;
            }
            s.latG = accel.x / kStandardGravity;
            s.longG = accel.y / kStandardGravity;
            const Vector3 p = car.GetPosition();
            s.x = p.x;
            s.y = p.y;
            // Drive worked these out from the position before the step, while x and y above are
            // from after it.
            s.lineError = script.GetLineError();
            s.onLine = script.IsOnLine();
            trace.push_back(s);
            if (observer)
                observer(car, s);
        }
    }
    race.Stop();
    return true;
}
