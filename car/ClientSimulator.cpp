// ClientSimulator: construction, tuning, collision damage and the gear changes. The force model
// is in ClientSimulatorForces.cpp, the step in ClientSimulatorStep.cpp.

#include "car/ClientSimulator.h"

#include "car/BumpProfile.h"
#include "car/CarEngine.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Units.h"
#include "world/ContactReport.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns gear requests, the throttle request and new contacts of one car into its throttle, clutch,
// gear and wear. SetThrottle leaves a request with the gearbox, and UpdateShift later merges it
// with the shift's throttle cut and blip. AutoShift, ShiftUp and ShiftDown ask for gears through
// RequestGear, whose range test covers them. UpdateAutoClutch follows the gearbox's shift clock,
// and its result feeds back into AutoShift, which changes up with a fully closed clutch only. The
// construction reads no params, but tuning, shifting, fuel and damage do, so these must be set
// before them.
constexpr std::uint32_t kBackfireSeed = 314159;    // every simulator draws the same sequence
constexpr float kDamageSpeedScale = 0.04f * kMsToKmh;  // damage per sqrt(N/kg), in km/h terms
constexpr float kDamageOffset = 2.0f;
constexpr int kMaxMediumHits = 5;                  // the medium hit that starts to cost
constexpr float kMaxDamageCode = 1e6f;             // keeps the code of an absurd force an integer
constexpr float kFuelRpmLow = 500.0f;
constexpr float kFuelRpmHigh = 20000.0f;
constexpr float kClutchCloseRate = 6.0f;           // clutch travel per second when idle
constexpr float kLaunchClutchSlowdown = 30.0f;     // first gear below kLaunchRpm closes this much slower
constexpr float kLaunchRpm = 4000.0f;
constexpr float kStallShare = 1.05f;               // of idle rpm at the wheels: the clutch opens
constexpr float kLaunchThrottle = 0.9f;
constexpr float kLaunchWheelRpm = 500.0f;
constexpr float kLaunchHoldTime = 2.0f;            // s of a bogged launch before the clutch opens
constexpr float kLaunchRpmMargin = 1000.0f;        // below the shift-up rpm
constexpr float kAutoClutchTimerMax = 5.0f;        // s
constexpr float kDownShiftMargin = 500.0f;         // rpm under the next gear's shift-up point
constexpr float kUpShiftRoadMargin = 1000.0f;      // rpm the road may lag the engine by
constexpr float kUpShiftMaxRearSlip = 10.0f * kDegreesToRadians;

// Null gives false. Entities flagged as effects are left out even when dynamic, so that they don't
// count as a car in ApplyCollisionDamage.
bool IsCarEntity(const Entity* entity)
{
    return entity && (entity->GetFlags() & kEntityDynamic) && !(entity->GetFlags() & (kEntityEffects | kEntityEffectsGroup2));
}

}  // namespace

void SimulatorVariant::Read(const DataNode* node)
{
    if (!node)
        return;
    tireWearByDist[0] = node->GetFloat("tireWearByDistNew", tireWearByDist[0]);
    tireWearByDist[1] = node->GetFloat("tireWearByDistGood", tireWearByDist[1]);
    tireWearByDist[2] = node->GetFloat("tireWearByDistWeak", tireWearByDist[2]);
    tireWearByDist[3] = node->GetFloat("tireWearByDistBad", tireWearByDist[3]);
    damageMinVel = node->GetFloat("damageMinVel", damageMinVel);
    damageMaxVel = node->GetFloat("damageMaxVel", damageMaxVel);
    fuelCapacity = node->GetFloat("fuelCapacity", fuelCapacity);
    fuelConsumptionByRPM = node->GetFloat("fuelConsumptionByRPM", fuelConsumptionByRPM);
    rearGripAid = node->GetFloat("rearGripAid", rearGripAid);
    longSlidingFrictionBias = node->GetFloat("longSlidingFrictionBias", longSlidingFrictionBias);
    tireSkidSoundBias = node->GetFloat("tireSkidSoundBias", tireSkidSoundBias);
    tireSmokeBias = node->GetFloat("tireSmokeBias", tireSmokeBias);
    tireSkidLongBias = node->GetFloat("tireSkidLongBias", tireSkidLongBias);
    tireSkidLatBias = node->GetFloat("tireSkidLatBias", tireSkidLatBias);
}

namespace {

// Null without a data root, which both users accept: Read then keeps the defaults and ApplyTuning
// takes no toe-in.
const DataNode* VariantNode()
{
    const DataNode* root = GetDataRoot();
    return root ? root->Find("carphysics.simulation.tolve") : nullptr;
}

}  // namespace

ClientSimulator::ClientSimulator()
{
    variant.Read(VariantNode());
    // Copied after Read, so that the tuned value replaces the member's own initialiser.
    rearGripAid = variant.rearGripAid;
    random.Seed(kBackfireSeed);
    BumpProfile::Shared();
}

ClientSimulator::~ClientSimulator() = default;

// Needs params. The toe-in is given in degrees and goes to the rear pair for drive type 0; other
// drive types keep the toe angles they have. The slip-sign history is cleared because it was
// gathered under the old tuning.
void ClientSimulator::ApplyTuning()
{
    const DataNode* node = VariantNode();
    const float toeIn = node ? node->GetFloat("FWDrearToeIn", 0.0f) : 0.0f;
    if (params->driveType == 0)
        toeAngle[2] = toeAngle[3] = toeIn * kDegreesToRadians;
    for (SlipSignDetector& detector : slipSign)
        detector.Clear();
    CarSimulator::ApplyTuning();
}

// One explicit step: 100 rad/s over 0.005 s adds 0.5 rad. The angle is not wrapped here, so it
// keeps growing with the distance rolled.
void ClientSimulator::IntegrateWheels(float seconds)
{
    for (WheelState& wheel : wheels)
        wheel.wheelAngle += seconds * wheel.wheelSpeed;
}

void ClientSimulator::SetThrottle(float value) { gearbox.SetThrottleRequest(std::clamp(value, 0.0f, 1.0f)); }

// Counts the first touch of a contact, so a car scraping along a wall is not charged again while
// the touch lasts. Returns the durability actually taken, after the rule factor, the hardening and
// the cap.
float ClientSimulator::ApplyCollisionDamage(const ContactPairInfo& contact, float massSum)
{
    if (!(contact.events & kNotifyOnStartTouch))
        return 0.0f;
    // Force per kg is compared with the squared limits, which saves a root for light contacts: the
    // defaults 10 and 100 stand for 100 and 10000 N/kg.
    const float q = massSum != 0.0f ? contact.normalForce / massSum : 0.0f;
    const float hard = variant.damageMaxVel * variant.damageMaxVel;
    const float medium = variant.damageMinVel * variant.damageMinVel;
    float damage = 0.0f;
    if (q > hard) {
        // Just above the default hard limit the root is 100, giving 100 x 0.04 x 3.6 - 2 = 12.4.
        // The floor of 1 matters when the tuned limit is low.
        damage = std::max(std::sqrt(q) * kDamageSpeedScale - kDamageOffset, 1.0f);
    } else if (q > medium) {
        // The counter stays at its maximum, so the first four medium hits are free and the fifth
        // and later ones cost 1 apiece.
        hitCounter = std::min(hitCounter + 1, kMaxMediumHits);
        damage = hitCounter >= kMaxMediumHits ? 1.0f : 0.0f;
    }
    // Keeps the largest damage so far, cut to an integer and taken before the rule and hardening
    // factors.
    damageCode = std::max(damageCode, int(std::min(damage, kMaxDamageCode)));
    const float harden = params->hardenFactor > 0.0f ? params->hardenFactor : 1.0f;
    float lost = rules.ruleDamageFactor * damage / harden;
    // A wrecked engine stays at its weakest; below zero its torque factor would turn negative.
    lost = std::min(lost, std::max(wear.durability, 0.0f));
    wear.durability -= lost;
    const Entity* self = actor && actor->GetRigidActor() ? static_cast<const Entity*>(actor->GetRigidActor()->GetUserData())
                                                         : nullptr;
    // The pair's order is not fixed, so the other party is whichever entity is not this car's own.
    const Entity* other = contact.entityA == self ? contact.entityB : contact.entityA;
    if (other != self && IsCarEntity(other))
        hitByCar = 1;
    return lost;
}

// The consumption as a share of the tank, scaled by revs, ECU and rules; the final division turns
// kilometres into metres. A capacity of zero or less gives 0 and avoids the division.
float ClientSimulator::GetFuelUse(float rpm) const
{
    if (!(variant.fuelCapacity > 0.0f))
        return 0.0f;
    // With the default factor of 2, 10250 rpm lies halfway, t = 0.5, and uses 1.5 times the fuel
    // of 500 rpm.
    const float t = std::clamp((rpm - kFuelRpmLow) / (kFuelRpmHigh - kFuelRpmLow), 0.0f, 1.0f);
    const float factor = 1.0f + t * (variant.fuelConsumptionByRPM - 1.0f);
    return params->GetFuelConsumption() / variant.fuelCapacity * params->ecuFuelFactor * rules.ruleFuelFactor * factor /
           1000.0f;
}

// Out-of-range gears are dropped silently. This keeps the gearRatio lookups by pending gear within
// the table.
void ClientSimulator::RequestGear(int g)
{
    if (g < 0 || g > params->topGear)
        return;
    gearbox.Request(g);
}

// Tests the current gear but counts from the target, so a second call during a shift can ask for
// one gear further; RequestGear drops a result above the top.
void ClientSimulator::ShiftUp()
{
    if (gearbox.GetGear() >= params->topGear)
        return;
    RequestGear(gearbox.GetTargetGear() + 1);
}

void ClientSimulator::ShiftDown()
{
    if (gearbox.GetGear() <= 0)
        return;
    RequestGear(gearbox.GetTargetGear() - 1);
}

// Works on the clutch left by the step before: 0 is open, 1 closed. The timer measures the time
// since the revs last passed the launch rpm with the clutch closing normally.
void ClientSimulator::UpdateAutoClutch(float seconds)
{
    AutoClutch& autoClutch = gearbox.GetAutoClutch();
    const int gear = gearbox.GetGear();
    autoClutch.timer = std::clamp(autoClutch.timer + seconds, 0.0f, kAutoClutchTimerMax);
    if (handbrake && params->driveType != 0) {
        clutch = 0.0f;
        return;
    }
    const float shiftTime = params->GetShiftTime();
    const float rpm = GetEngineRpm();
    const float wheelRpm = GetWheelEngineSpeed() * kRadPerSecToRpm;
    const bool stalling = wheelRpm < kStallShare * params->idleRPM && throttle == 0.0f;
    const float launchRpm = params->GetShiftUpRpm() - kLaunchRpmMargin;
    if (!gearbox.IsShifting()) {
        // A 5 ms step closes the clutch by 0.03, or by 0.001 in first gear below 4000 rpm, which
        // lets the engine rev up while the car gets away.
        float rate = kClutchCloseRate * float(stepMs) / 1000.0f;
        if (gear == 1 && rpm < kLaunchRpm)
            rate /= kLaunchClutchSlowdown;
        clutch = std::min(clutch + rate, 1.0f);
        // A stall comes first. Then a full-throttle launch still bogged down after two seconds has
        // its clutch opened until the revs pass launchRpm, which restarts the timer.
        if (stalling)
            clutch = 0.0f;
        else if (gear == 1 && throttle > kLaunchThrottle && rpm < launchRpm && wheelRpm < kLaunchWheelRpm &&
                 autoClutch.timer > kLaunchHoldTime)
            clutch = 0.0f;
        else if (rpm > launchRpm)
            autoClutch.timer = 0.0f;
    } else {
        // Opening takes the first quarter of the shift: with 200 ms, the clutch is 0.5 at 25 ms
        // and 0 at 50 ms. Until half time the formula runs negative, and the clamp below holds it
        // at 0.
        const float half = shiftTime * 0.5f;
        const float e = gearbox.GetShiftElapsed();
        if (e >= half)
            clutch = 2.0f * (e - half);
        else
            clutch = shiftTime > 0.0f ? 1.0f - e / shiftTime * 4.0f : 1.0f;
        if (stalling)
            clutch = 0.0f;
        clutch = std::clamp(clutch, 0.0f, 1.0f);
    }
    // Applied last, so that the ceiling from the controls limits both the idle and the shifting
    // clutch.
    clutch = std::min(clutch, autoClutch.ceiling);
}

// AutoShift goes first so that its request is seen by this step's StepShift. The gear is read
// after StepShift, which may have changed it.
void ClientSimulator::UpdateShift()
{
    if (aids.autoTransmission || aids.aiDriving)
        AutoShift();
    const float shiftTime = params->GetShiftTime();
    const float cut = gearbox.StepShift(shiftTime);
    float blip = 0.0f;
    const int gear = gearbox.GetGear();
    // At 4000 rpm, going from ratio 1.0 to 1.5 with a top of 8000 rpm, the blip is 6000 / 8000 =
    // 0.75. A zero ratio would divide by zero.
    if (gearbox.WantsBlip(shiftTime) && params->gearRatio[gear] != 0.0f) {
        // The revs of the gear to come at the wheels' speed, as a share of the top.
        const float wheelRpm = GetWheelEngineSpeed() * kRadPerSecToRpm;
        const float topRpm = params->GetMaxRpm();
        if (topRpm > 0.0f)
            blip = std::clamp(wheelRpm / params->gearRatio[gear] * params->gearRatio[gearbox.GetPendingGear()] / topRpm, 0.0f, 1.0f);
    }
    gearbox.EndShiftStep(shiftTime, float(stepMs));
    // The cut limits the driver's request, but the blip overrides both, since it must raise the
    // revs while the throttle is cut.
    throttle = std::max(std::min(gearbox.GetThrottleRequest(), cut), blip);
}

void ClientSimulator::AutoShift()
{
    if (gearbox.IsShifting() || handbrake)
        return;
    const int gear = gearbox.GetGear();
    const float rpm = GetEngineRpm();
    const float radius = params->tire[0].radius;
    // Taken from the car's speed, not the wheels', so spinning wheels don't raise it and can't
    // trigger an up-shift alone.
    const float roadRpm = radius > 0.0f ? frame.velocity.Length() / radius * kRadPerSecToRpm * params->GetFinalDriveRatio() *
                                              params->gearRatio[gear]
                                        : 0.0f;
    const float up = params->GetShiftUpRpm();
    // With up at 7000 and ratios 2.0 and 1.5, an up-shift lands at 5250 rpm and the down-shift
    // waits for 4750. The gap stops the gearbox hunting between the two gears. First gear and
    // reverse get 0.
    const float down = gear > 1 && params->gearRatio[gear - 1] != 0.0f
                           ? params->gearRatio[gear] * up / params->gearRatio[gear - 1] - kDownShiftMargin
                           : 0.0f;
    if (rpm < down && gear > 1) {
        ShiftDown();
        return;
    }
    // A sliding rear blocks the up-shift, as does a clutch held below 1 by its ceiling.
    const float rearSlip = 0.5f * (GetWheelSlipAngle(2) + GetWheelSlipAngle(3));
    if (rpm > up && gear < params->topGear && clutch == 1.0f && std::fabs(rearSlip) <= kUpShiftMaxRearSlip &&
        roadRpm >= up - kUpShiftRoadMargin)
        ShiftUp();
}
