// The AI driver's pit stops: when to head for the pit, and the drive along the base line into
// the car's box, held there, and out again onto the first alternative line.

#include "car/AiController.h"

#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "car/ClientSimulator.h"
#include "core/MathCurve.h"
#include "core/Random.h"
#include "world/Entity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kPitApproach = 50.0f;        // m from the box where the car drives into it
constexpr std::size_t kPitLineEnd = 20;      // base-line points before its end where a stop ends
constexpr std::size_t kPitSearchEnd = 9999999;
constexpr float kFuelLapsSure = 1.1f;        // below this the car always stops
constexpr float kFuelLapsMaybe = 4.0f;       // below this it stops now and then
constexpr float kFuelChanceRange = 40000.0f;
constexpr int kTyreBad = 3;
constexpr int kTyreWeak = 2;

// Throttle and brake over the ratio of the forward speed to the speed allowed this near the box.
constexpr float kBoxThrottle[6] = {0.0f, 1.0f, 0.5f, 0.7f, 1.0f, 0.0f};
constexpr float kBoxBrake[6] = {0.0f, 0.0f, 1.0f, 0.0f, 1.2f, 1.0f};

}  // namespace

float AiController::FuelLaps() const
{
    const ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    const CarPhysicsParams* params = car ? car->GetParams() : nullptr;
    const float lap = course ? course->GetFirstLap() : 0.0f;
    if (!simulator || !params || !(lap > 0.0f))
        return std::numeric_limits<float>::max();
    // The simulator counts fuel per metre driven, so the lap list holds metres.
    const float perMetre = simulator->GetFuelUse(params->GetMaxRpm());
    if (!(perMetre > 0.0f))
        return std::numeric_limits<float>::max();
    return simulator->GetWear().fuel / perMetre / lap;
}

void AiController::CheckPitStop()
{
    if (controlMode != kControlRacing || behaviour == kAiBehaviourPit)
        return;
    const ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    // A car without a box, or without the recorded drive through the pit lane, races on.
    if (!simulator || GetBaseLine().empty() || !course || !course->GetPitBox(carNumber))
        return;
    const float laps = FuelLaps();
    bool wanted = laps < kFuelLapsMaybe && kFuelLapsMaybe - laps >= GlobalRandom().RandomFloat(0.0f, kFuelChanceRange);
    if (laps < kFuelLapsSure)
        wanted = true;
    for (int i = 0; i < kWheelCount; ++i) {
        const int stage = simulator->GetWear().stage[i];
        if (stage == kTyreBad)
            wanted = true;
        else if (stage == kTyreWeak && GlobalRandom().RandomInt(0, 10000) == 1)
            wanted = true;
    }
    if (!wanted)
        return;
    pitArrived = 0;
    searchStart = 0;
    behaviour = kAiBehaviourPit;
    DriveAlong(GetBaseLine(), world);
    searchEnd = kPitSearchEnd;
    Resnap();
}

void AiController::DrivePit(std::uint32_t timeMs, float dt)
{
    ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    if (!simulator)
        return;
    switch (controlMode) {
    case kControlRacing:
        // On the way to the box the search never goes back along the base line: its first lap
        // and its pit lap cover the same road, and a search from the start would keep the car
        // on the first lap for ever.
        if (!pitArrived)
            searchStart = currentIndex;
        break;
    case kControlPitLane:
        searchStart = currentIndex;
        break;
    case kControlPitBox:
        simulator->SetThrottle(0.0f);
        simulator->SetBrake(0.0f);
        searchStart = currentIndex;
        pitArrived = 1;
        return;
    case kControlPitExit:
        DriveStep(timeMs, dt);
        return;
    default:
        break;
    }
    const PitBox* box = course ? course->GetPitBox(carNumber) : nullptr;
    const Vector3 probe = Probe();
    const float dist = box ? (probe - box->position).Length() : std::numeric_limits<float>::max();
    if (controlMode == kControlRacing || pitArrived || dist > kPitApproach || mainLine.empty()) {
        DriveStep(timeMs, dt);
        if (pitArrived && currentIndex + kPitLineEnd > GetBaseLine().size()) {
            pitArrived = 0;
            searchStart = 0;
            behaviour = kAiBehaviourRace;
            DriveAlong(GetAltLine(0), world);
            searchEnd = kPitSearchEnd;
            Resnap();
        }
        return;
    }

    // Into the box: straight through it along its marker, or back to it when the car overshot.
    Vector3 position, velocity;
    Quaternion q;
    if (!BodyFrame(position, q, velocity))
        return;
    const Vector3 f = box->marker.RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    // The line point moves on with the car, as far ahead as the driving step looks: a point left
    // behind would turn the car around.
    const float lookAhead = std::clamp(velocity.LengthSquared() / 300.0f, 1.0f, 8.0f);
    currentIndex = std::min(currentIndex, mainLine.size() - 1);
    while (currentIndex + 1 < mainLine.size() &&
           Vector3::Dot(mainLine[currentIndex].Position() - probe, mainLine[currentIndex].direction) < lookAhead)
        ++currentIndex;
    const Vector3& p = mainLine[currentIndex].Position();
    const bool linePast = Vector3::Dot(p - box->position, f) > 0.0f;
    const bool probePast = Vector3::Dot(probe - box->position, f) > 0.0f;
    Vector3 aim = p;
    if (linePast && !probePast)
        aim = box->position + f;
    else if (!linePast && probePast)
        aim = box->position - f;
    const Vector3 local = q.Conjugate().RotateVector(aim - position);
    float steer = 0.0f;
    if (local.y != 0.0f) {
        steer = std::atan(std::fabs(local.x / local.y));
        if (local.x > 0.0f)
            steer = -steer;
    }
    float minSteer = 0.0f, maxSteer = 0.0f;
    simulator->GetSteeringRange(minSteer, maxSteer);
    steer = std::clamp(steer, minSteer, maxSteer);
    const float forward = Vector3::Dot(velocity, q.RotateVector(Vector3{0.0f, 1.0f, 0.0f}));
    const float ratio = forward / std::clamp(dist * 0.5f, 1.0f, 60.0f);
    if (simulator->GetGear() == 0)
        simulator->SetGear(1);
    simulator->SetThrottle(InterpolateTableClamped(3, kBoxThrottle, ratio));
    simulator->SetBrake(InterpolateTableClamped(3, kBoxBrake, ratio));
    simulator->SetSteering2(steer);
}
