#pragma once
// Driving scripts: named ways to drive the sample car on the flat road, with a trace of every
// step. The trace tool writes the traces out; the tests hold the car's behaviour to them.
//
//   "launch"     full throttle from standstill, 60 s (0-100 km/h time, top speed)
//   "brake"      full brake from 100 km/h until the car stands
//   "skidpad"    round a circle of 40 m radius, the speed raised until the line is lost
//   "lanechange" a double lane change of 3.5 m at 80 km/h
//
// Every script starts its car at the origin heading along +y, steers with a pure-pursuit
// driver along its line and holds or raises its speed with pedals; the gearbox is automatic and
// ABS is on unless the caller changes the simulator's aids before the run.
//
//   auto script = CreateDrivingScript("launch");
//   std::vector<TraceSample> trace;
//   RunDrivingScript(*script, params, trace);   // needs the physics SDK and the data root

#include "car/CarPhysicsParams.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class RoadCar;

// The car's state after one step.
struct TraceSample {
    float time;                    // s since the start
    float speed;                   // m/s
    float rpm;
    int gear;
    float throttle;                // as the engine got it
    float brake;
    float steering;                // rad
    float slipRatio[kWheelCount];
    float slipAngle[kWheelCount];  // rad
    float load[kWheelCount];       // N
    float latG;                    // the body's measured acceleration in g, + to the right
    float longG;                   // + forwards
    float x, y;                    // m, the car's position on the road
    float lineError;               // m off the script's line (outward on the skidpad); 0 without one
    bool onLine;                   // the driver still holds the line
};

// The pedals and the steering for one step.
struct ScriptControls {
    float throttle = 0.0f;
    float brake = 0.0f;
    float steering = 0.0f;  // rad, positive to the left
    bool handbrake = false;
};

class DrivingScript {
public:
    virtual ~DrivingScript() = default;

    virtual const char* GetName() const = 0;
    virtual float GetDuration() const = 0;       // s at most
    virtual float GetStartSpeed() const = 0;     // m/s
    // The controls for the step at time t; sets done when the script has nothing more to do.
    virtual ScriptControls Drive(float t, const RoadCar& car, bool& done) = 0;
    // m off the line, and whether the line still holds (for scripts without a line: 0, true).
    virtual float GetLineError() const { return 0.0f; }
    virtual bool IsOnLine() const { return true; }
};

// The script of that name; null for a name no script has.
std::unique_ptr<DrivingScript> CreateDrivingScript(std::string_view name);
// The names of every script, in the order above.
const std::vector<const char*>& GetDrivingScriptNames();

// Called after every step with the car and the step's sample.
using TraceObserver = std::function<void(const RoadCar& car, const TraceSample& sample)>;

// Builds a scene environment with the flat road, places a car with params and drives it by the
// script, appending one sample per 5 ms step. prepare (when given) may change the car's
// simulator before the first step. False, after a log line, when no environment can be made.
bool RunDrivingScript(DrivingScript& script, const CarPhysicsParams& params, std::vector<TraceSample>& trace,
                      const std::function<void(RoadCar&)>& prepare = {}, const TraceObserver& observer = {});
