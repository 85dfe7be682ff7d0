/*
 * Turns a car's installed parts into one flat set of physics figures, and derives performance
 * estimates, a rating and a grade from them. BuildSimulationParams applies the part groups in a
 * fixed order onto a CarPhysicsParams whose constructor has set usable defaults, then calls
 * Finalize to place wheels and mounts and to cache the top speed. The getters combine the built
 * figures with the tuning tables, picking the entry by stage at call time.
 * ComputePerformanceRating folds speed, grip, balance and launch time into one integer, lower for
 * a quicker car, and CarGradeTable maps that integer to a grade.
 */
#include "car/CarPhysicsParams.h"

#include "car/CarCurve.h"
#include "car/CarEngine.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/Units.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float kHalfAirDensity = 0.645f;       // kg/m^3, half the air density the estimates use
constexpr float kFrictionAtLoadBonus = 0.2f;    // grip gained by a lightly loaded tyre
constexpr float kFrictionLossPerNewton = 0.05f / 1000.0f;  // grip lost per newton of load
constexpr float kShiftUpShare = 0.9f;           // share of the top rpm where the box shifts up
constexpr float kPowerScanStepRpm = 500.0f;
constexpr int kPowerScanMaxSteps = 1000;        // a rev range beyond 500,000 rpm is not scanned to its end
constexpr float kTopSpeedShare = 0.95f;         // estimated top speed as a share of the power limit
constexpr float kEstimateTyreRadius = 0.3f;     // m, the tyre the acceleration estimate assumes
constexpr float kHundredKmh = 27.777779f;       // m/s
constexpr int kAccelSteps = 10;                 // speed bands from 0 to 100 km/h
constexpr float kAccelEfficiency = 0.99f;
constexpr float kLeftMountShare = 0.06f;        // of the track: the left mount inboard of the wheel
constexpr float kRightMountShare = 0.94f;       // of the track: the right mount from the left wheel
constexpr float kFrontDriveTransfer = 0.8f;     // load transfer share of a front-driven launch
constexpr float kRearDriveTransfer = 0.4f;      // load transfer share of a rear-driven launch
constexpr float kGripRatingOffset = 0.5f;
constexpr float kGripRatingRange = 2.5f;
constexpr float kClutchTorqueMargin = 1.1f;     // the clutch holds 10 % more than the engine gives
constexpr float kRatingScale = 70.0f;
constexpr const char* kParamGradeNames[kCarGradeCount] = {"L1", "L2", "L3", "L4", "L5", "F"};

// These defaults stand until a valid part replaces them, so a car whose engine, gearbox or tyre
// data is invalid still has curves, a reverse gear and slip angles to work with.
constexpr CurvePoint kDefaultTorqueCurve[] = {{1000.0f, 620.0f}, {4500.0f, 700.0f}, {6000.0f, 720.0f}, {11000.0f, 620.0f}};
constexpr CurvePoint kDefaultDrivelineFric[] = {{0.0f, 12.0f}, {40.0f, 52.0f}, {150.0f, 130.0f}};
constexpr float kDefaultReverseRatio = -2.9f;
constexpr float kDefaultReverseInertia = 0.9f;
constexpr float kDefaultFrontOptimumSA = 0.2f;
constexpr float kDefaultRearOptimumSA = 0.07f;

// A stage outside the tables falls back to entry 0, so the accessors stay inside their arrays. The
// result is entry 0's factors, which need not be neutral once a car's own tables are loaded.
int Stage(int stage) { return stage >= 0 && stage < kTuningEntryCount ? stage : 0; }

// Starts from 0, so an empty curve or one with no positive torque gives 0.
float MaxCurveTorque(const CarPhysicsParams& p)
{
    float best = 0.0f;
    for (int i = 0; i < p.torquePointCount; ++i)
        best = std::max(best, p.torqueCurve[i].value);
    return best;
}

}  // namespace

// Fills the arrays with values that are valid before any part is applied. Curves are zeroed over
// their full capacity first, because the default points cover just the leading entries.
CarPhysicsParams::CarPhysicsParams()
{
    for (CurvePoint& point : torqueCurve)
        point = CurvePoint{0.0f, 0.0f};
    std::copy(std::begin(kDefaultTorqueCurve), std::end(kDefaultTorqueCurve), torqueCurve);
    for (CurvePoint& point : drivelineFricCurve)
        point = CurvePoint{0.0f, 0.0f};
    std::copy(std::begin(kDefaultDrivelineFric), std::end(kDefaultDrivelineFric), drivelineFricCurve);
    for (int g = 0; g < kGearCapacity; ++g) {
        gearRatio[g] = 0.0f;
        gearInertia[g] = 0.0f;
    }
    // Slot 0 is reverse, hence the negative ratio; forward gears start at slot 1. The forward
    // slots stay 0 until a gearbox is applied.
    gearRatio[0] = kDefaultReverseRatio;
    gearInertia[0] = kDefaultReverseInertia;
    // Wheels 0 and 1 are the front pair, 2 and 3 the rear pair. The whole file relies on this
    // numbering, with even indices on the left and odd ones on the right.
    for (int i = 0; i < kWheelCount; ++i)
        tire[i].optimumSA = i < 2 ? kDefaultFrontOptimumSA : kDefaultRearOptimumSA;
    // The tuning entries are multipliers, so 1 leaves the built figures unchanged at each stage.
    for (int e = 0; e < kTuningEntryCount; ++e) {
        tuningPower[e] = TuningPowerEntry{1.0f, 1.0f, 1.0f, 1.0f};
        tuningAccel[e] = TuningAccelEntry{1.0f, 1.0f, 1.0f, 1.0f};
        tuningGrip[e] = TuningGripEntry{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    }
    for (float& factor : compoundFactor)
        factor = 1.0f;
    for (int i = 0; i < kWheelCount; ++i) {
        suspensionMount[i] = Vector3{};
        hubPosition[i] = Vector3{};
    }
}

const TuningPowerEntry& CarPhysicsParams::Power() const { return tuningPower[Stage(powerStage)]; }
const TuningAccelEntry& CarPhysicsParams::Accel() const { return tuningAccel[Stage(accelStage)]; }
const TuningGripEntry& CarPhysicsParams::Grip() const { return tuningGrip[Stage(gripStage)]; }

// Two tuning tables carry a weight factor and both apply: a 1200 kg car with 0.95 and 1.02 weighs
// 1200 * 0.95 * 1.02 = 1162.8 kg.
float CarPhysicsParams::GetMass() const { return Accel().weight * mass * Power().weight; }

// The last torque point defines the top of the rev range, which is why the curve must be in
// ascending rpm order and why a rev limiter part moves that point. An empty curve gives 0.
float CarPhysicsParams::GetMaxRpm() const
{
    return torquePointCount > 0 ? torqueCurve[torquePointCount - 1].rpm : 0.0f;
}

float CarPhysicsParams::GetShiftUpRpm() const { return kShiftUpShare * GetMaxRpm(); }
float CarPhysicsParams::GetFinalDriveRatio() const { return Power().diffRatio * differentialRatio; }
// The tuning factor scales the flywheel's share alone; the engine's own inertia is added unscaled.
float CarPhysicsParams::GetDrivetrainInertia() const { return Accel().flyWheel * flywheelInertia + engineInertia; }
float CarPhysicsParams::GetShiftTime() const { return Accel().shiftingTime * shiftTime; }
float CarPhysicsParams::GetFuelConsumption() const { return Power().fuelConsumption * fuelConsumption; }

// driveType 0 drives the front wheels, 1 the rear and 2 all four. Any other value drives none
// here.
bool CarPhysicsParams::IsDrivenWheel(int i) const
{
    switch (driveType) {
    case 0: return i == 0 || i == 1;
    case 1: return i == 2 || i == 3;
    case 2: return true;
    default: return false;
    }
}

int CarPhysicsParams::GetDrivenWheelCount() const { return driveType == 2 ? 4 : 2; }

// Sums the inertia of the driven wheels from one tyre per layout. Four-wheel drive takes four
// times the front tyre's figure, so a different rear tyre does not show in it.
float CarPhysicsParams::GetDrivenWheelsInertia() const
{
    switch (driveType) {
    case 0: return 2.0f * tire[0].inertia;
    case 1: return 2.0f * tire[2].inertia;
    case 2: return 4.0f * tire[0].inertia;
    default: return tire[0].inertia;
    }
}

float CarPhysicsParams::GetTrack(int i) const { return i < 2 ? frontTrack : rearTrack; }
float CarPhysicsParams::GetDrivenAxleTrack() const { return driveType == 1 ? rearTrack : frontTrack; }

// Three factors multiply: the tyre as built, the grip stage and the compound. Tyre load plays no
// part here; the AtLoad methods cover that, without the stage and compound factors.
float CarPhysicsParams::GetWheelLatGrip(int i) const
{
    return tire[i].latFriction * Grip().latFriction * compoundFactor[kCompoundLatFriction];
}

float CarPhysicsParams::GetWheelLongGrip(int i) const
{
    return tire[i].longFriction * Grip().longFriction * compoundFactor[kCompoundLongFriction];
}

float CarPhysicsParams::GetLatFrictionAtLoad(int i, float load) const
{
    return tire[i].latFriction + kFrictionAtLoadBonus - load * kFrictionLossPerNewton;
}

float CarPhysicsParams::GetLongFrictionAtLoad(int i, float load) const
{
    return tire[i].longFriction + kFrictionAtLoadBonus - load * kFrictionLossPerNewton;
}

// The usual aerodynamic form, half density times speed squared times coefficient times area, with
// speed in m/s. At 50 m/s, a coefficient of 0.1 and 2 m^2 this gives 2500 * 0.1 * 0.645 * 2 =
// 322.5 N.
float CarPhysicsParams::GetDownforce(float speed) const
{
    return speed * speed * downforceCd * kHalfAirDensity * frontalArea;
}

// Both factors are relative to 1, so an untuned car with standard springs gets 0. A clearance
// factor of 0.9 alone gives -0.1 * clearanceScale.
float CarPhysicsParams::GetRideHeightOffset() const
{
    return (Grip().clearance - 1.0f) * clearanceScale + (springLenFactor - 1.0f) * clearanceScale;
}

// Static deflection of one spring: the axle's share of the weight, halved between its two wheels,
// over the tuned spring rate, plus the ride height offset. With 1200 kg, a front share of 0.5 and
// 30000 N/m, one front wheel carries 300 kg, about 2942 N, and deflects about 0.098 m. The spring
// rate and both suspension factors must be non-zero.
float CarPhysicsParams::GetRestCompression(int i) const
{
    const bool front = i < 2;
    const float share = front ? frontLoadRatio : 1.0f - frontLoadRatio;
    const float spring = (front ? frontSuspension : backSuspension).springCoeff * Grip().suspension * Accel().suspension;
    return share * 0.5f * mass * kStandardGravity / spring + GetRideHeightOffset();
}

float CarPhysicsParams::GetTorque(float rpm, float scale) const
{
    const float maxRpm = GetMaxRpm();
    // Past the top of the rev range the result is a flat 0, without even the friction term, so
    // callers that subtract friction afterwards get just its negation there.
    if (rpm > maxRpm)
        return 0.0f;
    float base = InterpolateCurve(torqueCurve, torquePointCount, rpm, kTorqueBelowCurve, 0.0f);
    // Part curves run over the share of the rev range, not over rpm: 5500 rpm of an 11000 rpm
    // engine reads them at 0.5. Moving the rev limit therefore stretches them too.
    const float position = maxRpm != 0.0f ? rpm / maxRpm : 0.0f;
    for (const RpmCurve& curve : rpmCurves)
        base *= InterpolateCurve(curve.points, curve.pointCount, position, 1.0f, 1.0f);
    // The ECU and boost factors act on the curve torque alone. Friction is added after them, and
    // scale then applies to the sum.
    return (ecuTorqueFactor * base * Power().torqueBoost + EngineFrictionTorque(frictionCoeff, rpm)) * scale;
}

// Scans upwards from idle in 500 rpm steps, so the peak is exact to one step at best. If no step
// yields positive power, the result and the reported rpm are both 0.
float CarPhysicsParams::GetMaxPower(int* rpmOut) const
{
    if (rpmOut)
        *rpmOut = 0;
    float best = 0.0f;
    const float maxRpm = GetMaxRpm();
    int scanned = 0;
    for (float rpm = idleRPM; rpm <= maxRpm && scanned < kPowerScanMaxSteps; rpm += kPowerScanStepRpm, ++scanned) {
        // GetTorque has already added the friction term, so subtracting it again at scale 1 leaves
        // the boosted curve torque. Torque times angular speed gives watts.
        const float power = (GetTorque(rpm, 1.0f) - EngineFrictionTorque(frictionCoeff, rpm)) * rpm * kRpmToRadPerSec;
        // The strict comparison keeps the lowest rpm when two steps give equal power.
        if (power > best) {
            best = power;
            if (rpmOut)
                *rpmOut = int(rpm);
        }
    }
    return best;
}

// Looks at the torque curve's own points, unlike the stepped scan of GetMaxPower. A peak that a
// part curve creates between two points is therefore not found.
float CarPhysicsParams::GetMaxNetTorque(int* rpmOut) const
{
    if (rpmOut)
        *rpmOut = 0;
    float best = 0.0f;
    for (int i = 0; i < torquePointCount; ++i) {
        const float rpm = torqueCurve[i].rpm;
        const float net = GetTorque(rpm, 1.0f) - EngineFrictionTorque(frictionCoeff, rpm);
        if (net > best) {
            best = net;
            if (rpmOut)
                *rpmOut = int(rpm);
        }
    }
    return best;
}

// Balances engine power against drag, whose power grows with the cube of speed. With 400 kW, a
// drag coefficient of 0.35 and 2 m^2, the divisor is 0.4515, the cube root about 96 m/s and the
// estimate about 91 m/s. Gearing does not enter into it.
float CarPhysicsParams::EstimateTopSpeed() const
{
    int rpmInt = 0;
    GetMaxPower(&rpmInt);
    const float rpm = float(rpmInt);
    const float net = GetTorque(rpm, 1.0f) - EngineFrictionTorque(frictionCoeff, rpm);
    const float power = net * rpm * kRpmToRadPerSec;
    const float dragPerSpeedCubed = aeroCd * kHalfAirDensity * frontalArea;
    // Without drag the power limit has no end: such a car is as fast as the estimate goes.
    if (!(dragPerSpeedCubed > 0.0f))
        return kMaxEstimatedTopSpeed;
    return std::min(kTopSpeedShare * std::cbrt(power / dragPerSpeedCubed), kMaxEstimatedTopSpeed);
}

// The launch acceleration the tyres can carry, in g. Load moves rearwards at launch, so it is
// subtracted for front drive and added for rear drive. With an even load split, friction 1, a
// centre of gravity at 0.5 m and a 2.5 m wheelbase, front drive gets 0.5 - 0.16 = 0.34 and rear
// drive 0.5 + 0.08 = 0.58. The load ratio must lie strictly between 0 and 1, since front drive
// divides by 1 - f and rear drive by f.
float CarPhysicsParams::GetTractionLimit() const
{
    const float m = GetMass();
    const float f = frontLoadRatio;
    switch (driveType) {
    case 0: {
        const float mu = tire[0].latFriction;
        return (f - cgHeight * mu * m * f * kFrontDriveTransfer / ((1.0f - f) * wheelbase) / m) * mu;
    }
    case 1: {
        const float mu = tire[2].latFriction;
        return ((1.0f - f) + cgHeight * mu * m * (1.0f - f) * kRearDriveTransfer / (wheelbase * f) / m) * mu;
    }
    case 2:
        return 0.5f * (tire[0].latFriction + tire[2].latFriction);
    default:
        return 0.0f;
    }
}

// Splits 0 to 100 km/h into ten equal speed bands and sums the time spent in each, plus the gear
// changes. A band's acceleration is taken at its upper speed and capped by the traction limit.
float CarPhysicsParams::EstimateAccelTime() const
{
    const float limit = GetTractionLimit() * kRoundedGravity;
    int bestRpmInt = 0;
    const float bestTorque = GetMaxNetTorque(&bestRpmInt);
    const float bestRpm = float(bestRpmInt);
    const float shiftRpm = kShiftUpShare * GetMaxRpm();
    const float final = GetFinalDriveRatio();
    const float carMass = GetMass();
    const float wheelToRpm = 60.0f / kTwoPi;
    // Despite its name this is a speed step, about 2.78 m/s. Divided by an acceleration it gives
    // the band's time: at 5 m/s^2 a band takes about 0.56 s.
    const float bandTime = kHundredKmh / float(kAccelSteps);
    int gear = 1;
    float time = 0.0f;
    for (int k = 1; k <= kAccelSteps; ++k) {
        const float v = float(k) * kHundredKmh / float(kAccelSteps);
        float rpm = v / kEstimateTyreRadius * wheelToRpm * final * gearRatio[gear];
        // Never past the top gear: a car whose gears end early keeps accelerating in its last.
        if (rpm > shiftRpm && gear < topGear) {
            // At most one shift happens per band. The rpm must be recomputed in the new gear
            // before the torque is read; the factor 0.001 turns the shift time from milliseconds
            // into seconds.
            ++gear;
            time += GetShiftTime() * 0.001f;
            rpm = v / kEstimateTyreRadius * wheelToRpm * final * gearRatio[gear];
        }
        const float net = GetTorque(rpm, 1.0f) - EngineFrictionTorque(frictionCoeff, rpm);
        float accel = net * final * gearRatio[gear] * kEstimateTyreRadius / carMass * kRoundedGravity;
        // In first gear, below the rpm of best torque, the launch is credited with the best
        // torque, as if the engine were held at that rpm while the car catches up.
        if (gear == 1 && rpm < bestRpm)
            accel = kEstimateTyreRadius * final * bestTorque * gearRatio[1] / carMass * kRoundedGravity;
        // A negative traction limit (a front-driven car so tall that a launch lifts its front)
        // bounds the band from below: it cannot gain speed.
        const float usable = std::clamp(kAccelEfficiency * accel, std::min(0.0f, limit), std::max(0.0f, limit));
        // A car that cannot gain speed in a band never reaches 100 km/h.
        if (!(usable > 0.0f))
            return std::numeric_limits<float>::infinity();
        time += bandTime / usable;
    }
    return time;
}

// The eight wheel figures are averaged (a factor of 0.125), and an average from 0.5 to 3.0 is
// mapped onto 0 to 1. An average of 1.75 rates 0.5; values outside the range are clamped.
float CarPhysicsParams::GetGripRating() const
{
    float sum = 0.0f;
    for (int i = 0; i < kWheelCount; ++i)
        sum += GetWheelLatGrip(i) + GetWheelLongGrip(i);
    return std::clamp((sum * 0.125f - kGripRatingOffset) / kGripRatingRange, 0.0f, 1.0f);
}

// The front axle's share of the two axle terms, each built from roll and spring stiffness, load
// share, grip and optimum slip angle. A result of 0.5 means equal terms. The right-hand wheels 1
// and 3 stand for their axles, and their lateral friction must be non-zero.
float CarPhysicsParams::GetBalance() const
{
    const float gripFactor = Grip().latFriction * compoundFactor[kCompoundLatFriction];
    const float front = (antiRoll.frontK + frontSuspension.springCoeff) * frontLoadRatio / (tire[1].latFriction * gripFactor) *
                            tire[1].optimumSA +
                        rollCenterBack;
    const float rear = (antiRoll.rearK + backSuspension.springCoeff) * (1.0f - frontLoadRatio) / (tire[3].latFriction * gripFactor) *
                       tire[3].optimumSA;
    const float total = rear + front;
    return total != 0.0f ? front / total : 0.0f;
}

// Sums the grip of the inner and outer wheel pairs, where a wheel loses grip as its load rises.
// Transfer therefore costs grip overall: with friction 1.2 after the bonus and 12000 N, no
// transfer gives 12600 N, while 3000 N of it gives 3375 + 8775 = 12150 N.
float CarPhysicsParams::ComputeCorneringG(float weight, float transfer) const
{
    const float mu = (tire[2].latFriction + tire[0].latFriction) * 0.5f + kFrictionAtLoadBonus;
    const float inner = (0.5f * weight - transfer) * (mu - (0.25f * weight - 0.5f * transfer) * kFrictionLossPerNewton);
    const float outer = (0.5f * weight + transfer) * (mu - (0.25f * weight + 0.5f * transfer) * kFrictionLossPerNewton);
    return (inner + outer) / GetMass() / kRoundedGravity;
}

float CarPhysicsParams::GetMaxLateralG(float speed) const
{
    // Downforce adds to the tyre load but not to the mass that ComputeCorneringG divides by, which
    // is how speed can raise the cornering figure.
    const float weight = GetMass() * kRoundedGravity + GetDownforce(speed);
    const float transfer = tire[0].latFriction * weight * cgHeight / (bodySize.y * 0.5f);
    return ComputeCorneringG(weight, transfer);
}

// Derives the positions and the cached top speed, so it must run after the tyre, spring, mass,
// engine and aero figures are in place. Later changes to those, or to a tuning stage, do not reach
// the stored results until it runs again.
void CarPhysicsParams::Finalize()
{
    for (int i = 0; i < kWheelCount; ++i) {
        const Vector2& wheel = i < 2 ? frontLeftWheelPos : rearLeftWheelPos;
        const Vector3 base{wheel.x, wheel.y, tire[i].radius - GetRestCompression(i)};
        const float track = GetTrack(i);
        // Positions are given for the left wheels, and the right ones lie one track further along
        // x. With a 1.5 m track the left mount sits 0.09 m in from the left wheel, and the right
        // one 1.41 m from it, again 0.09 m inboard of its own wheel.
        if (i % 2 == 0) {
            suspensionMount[i] = base + Vector3{kLeftMountShare * track, 0.0f, 0.0f};
            hubPosition[i] = base;
        } else {
            suspensionMount[i] = base + Vector3{kRightMountShare * track, 0.0f, 0.0f};
            hubPosition[i] = base + Vector3{track, 0.0f, 0.0f};
        }
    }
    // Centred between the front wheels, and set back from the front axle by the rear load share of
    // the wheelbase: a front share of 0.6 on 2.5 m puts it 1.0 m behind the axle.
    cgPosition = Vector3{frontTrack * 0.5f + frontLeftWheelPos.x, frontLeftWheelPos.y - (1.0f - frontLoadRatio) * wheelbase,
                         cgHeight};
    estTopSpeed = EstimateTopSpeed();
}

namespace {

// Appends a part's torque factor curve under curveName.
void AppendRpmCurve(CarPhysicsParams& p, const char* curveName, const RpmCurveSpec& spec)
{
    RpmCurve curve{};
    // The struct starts zeroed and the copy stops one short of the name length, so a truncated
    // name still ends in a zero.
    std::strncpy(curve.name, curveName, kRpmCurveNameLength - 1);
    curve.pointCount = std::clamp(spec.torqueCount, 0, kCurvePointCapacity);
    std::copy(spec.torqueCurve, spec.torqueCurve + curve.pointCount, curve.points);
    p.rpmCurves.push_back(curve);
}

// The car's own section: body, aero and weight figures; anti-roll bars and spring length.
void ApplyBody(CarPhysicsParams& p, const CarDataSet& d)
{
    p.lifespan = d.lifespan;
    p.fuelConsumption = d.fuelConsumption;
    p.manufacturerId = d.manufacturerId;
    p.nationId = d.nationId;
    // This assigns the mass, while the later steps add to it or scale it, so this function must
    // run before them.
    p.mass = d.bodyMass;
    p.frontLoadRatio = d.frontLoadRatio;
    p.cgHeight = d.cgHeight;
    p.aeroCd = d.aeroCd;
    p.downforceCd = d.downforceCd;
    p.aeroHeight = d.aeroHeight;
    p.frontalArea = d.frontalArea;
    p.bodyInertia = d.inertia;
    p.rollCenterBack = d.rollCenterBack;
    p.camberFront = d.camberFront;
    p.camberBack = d.camberBack;
    p.engineLocation = d.engineLocation;

    // Anti-roll bars and spring length.
    if (d.antiRoll.valid)
        p.antiRoll = AntiRollParams{d.antiRoll.frontK, d.antiRoll.frontD, d.antiRoll.rearK, d.antiRoll.rearD};
    if (d.springLength.valid)
        p.springLenFactor = d.springLength.springLen;
}

// Tyres, front block for wheels 0 and 1, back for 2 and 3, scaled by the wheel part.
void ApplyTyres(CarPhysicsParams& p, const CarDataSet& d, const char* name)
{
    // Tyres: the front block for wheels 0 and 1, the back block for 2 and 3.
    if (d.tireFront.valid && d.tireBack.valid) {
        // Both blocks must be valid for either to be used; otherwise all four wheels keep the
        // values they had.
        for (int i = 0; i < kWheelCount; ++i) {
            const TireSpec& s = i < 2 ? d.tireFront : d.tireBack;
            TireParams& t = p.tire[i];
            t.mass = s.mass;
            t.inertia = s.inertia;
            t.radius = s.radius;
            t.longFriction = s.longFriction;
            t.latFriction = s.latFriction;
            t.aspectRatio = s.aspectRatio;
            t.optimumSA = s.optimumSA;
            t.optimumSR = s.optimumSR;
            t.loadInfluLongFriction = s.loadInfluLongFriction;
            t.loadInfluLatFriction = s.loadInfluLatFriction;
            t.absSR = s.absSR;
            t.absOffSR = s.absOffSR;
            t.newPeriod = s.newPeriod;
            t.goodPeriod = s.goodPeriod;
            t.weakPeriod = s.weakPeriod;
            t.goodFriction = s.goodFriction;
            t.weakFriction = s.weakFriction;
            t.badFriction = s.badFriction;
        }
    } else {
        LogError("no valid tire for %s", name);
    }

    // The wheel part scales the tyres' grip and optimum slips and adds its mass per wheel.
    if (d.inchUp.valid) {
        for (TireParams& t : p.tire) {
            t.optimumSA *= d.inchUp.optimumSA;
            t.optimumSR *= d.inchUp.optimumSR;
            t.latFriction *= d.inchUp.friction;
            t.longFriction *= d.inchUp.friction;
            // Inside the wheel loop on purpose of the total: a 2 kg wheel part adds 8 kg to the
            // car.
            p.mass += d.inchUp.mass;
        }
    }
}

// Brake torques (N m) split by the front bias (percent).
void ApplyBrakes(CarPhysicsParams& p, const CarDataSet& d, const char* name)
{
    // Brakes.
    if (d.brakes.valid) {
        // A torque of 3000 with a front bias of 60 gives 1800 front and 1200 rear, so the two add
        // up to the full torque.
        p.brakeTorqueFront = d.brakes.torque * d.brakes.frontBias * 0.01f;
        p.brakeTorqueRear = (100.0f - d.brakes.frontBias) * d.brakes.torque * 0.01f;
        p.handbrakeTorque = d.brakes.eBrake;
    } else {
        LogError("no valid brake for %s", name);
    }
}

// The engine and the parts that change its torque curve (N m over rpm).
void ApplyEngine(CarPhysicsParams& p, const CarDataSet& d, const char* name)
{
    // Engine.
    if (d.engine.valid) {
        p.engineInertia = d.engine.inertia;
        p.idleRPM = d.engine.idleRPM;
        p.peakRPM = d.engine.peakRPM;
        p.redRPM = d.engine.redRPM;
        p.mass += d.engine.mass;
        p.displacement = d.engine.displacement;
        p.backfireRate = d.engine.backfireRate;
        p.frictionCoeff = d.engine.frictionCoeff;
        // The count is clamped to the array, and the copy takes the full capacity. Entries past
        // the count are copied too but are not read by the loops here.
        p.torquePointCount = std::clamp(d.engine.torqueCount, 0, kCurvePointCapacity);
        std::copy(d.engine.torqueCurve, d.engine.torqueCurve + kCurvePointCapacity, p.torqueCurve);
    } else {
        LogError("no valid engine for %s", name);
    }
    if (d.torqueBoost.valid && p.torquePointCount > 0) {
        for (int i = 0; i < p.torquePointCount; ++i)
            p.torqueCurve[i].value *= d.torqueBoost.torqueBoost;
    }

    // Forced induction: more torque above its lag rpm, more inertia and fuel.
    p.isSupercharged = 0;
    // An engine built with its turbo is a turbocharged car as much as one with a charger fitted.
    p.isTurbocharged = d.engine.valid && d.engine.turbo ? 1 : 0;
    // A charger sets its own flag and leaves the other, so a turbo engine fitted with a
    // supercharger carries both.
    if (d.forcedInduction.valid) {
        const ForcedInductionSpec& f = d.forcedInduction;
        p.engineInertia += f.inertia;
        p.mass += f.mass;
        for (int i = 0; i < p.torquePointCount; ++i) {
            // Torque is a percentage: 30 multiplies a point by 1.3. Points exactly at the lag rpm
            // stay unchanged.
            if (p.torqueCurve[i].rpm > f.lagRPM)
                p.torqueCurve[i].value *= 1.0f + f.torque / 100.0f;
        }
        (f.isTurbo ? p.isTurbocharged : p.isSupercharged) = 1;
        p.fuelConsumption *= f.fuelConsumption;
    }

    // Less engine friction keeps the gross torque and adds the friction saved to the net.
    if (d.engineFriction.valid) {
        const float old = p.frictionCoeff;
        const float x = d.engineFriction.engineFrictionX;
        p.frictionCoeff *= x;
        // Runs after the boosts so that the saved friction is not multiplied by them. With a
        // factor of 0.8, an old coefficient of 0.01 and a point at 6000 rpm, the gain is 0.2 *
        // 0.01 * 6000 = 12.
        for (int i = 0; i < p.torquePointCount; ++i)
            p.torqueCurve[i].value += (1.0f - x) * old * p.torqueCurve[i].rpm;
    }

    // The rev limiter moves the top of the rev range.
    if (d.revLimit.valid) {
        p.mass += d.revLimit.mass;
        // Shifting the last point changes GetMaxRpm and with it the shift rpm and the power scan.
        // It comes last because the steps above still read the unshifted rpm.
        if (p.torquePointCount > 0)
            p.torqueCurve[p.torquePointCount - 1].rpm += d.revLimit.rpmLimitShift;
    }
}

// The clutch (N m it holds, over the engine's best torque) and the flywheel.
void ApplyClutchAndFlywheel(CarPhysicsParams& p, const CarDataSet& d, const char* name)
{
    // Clutch.
    p.flywheelInertia = 0.0f;
    // Needs the finished torque curve, so the engine step must precede it. With a best torque of
    // 720 and a factor of 1.2 the clutch holds 1.2 * 1.1 * 720 = 950.4 N m. Exhaust and intake
    // factors are not in that figure.
    if (d.clutch.valid)
        p.clutchTorque = d.clutch.torqueX * kClutchTorqueMargin * MaxCurveTorque(p);
    else
        LogError("no valid clutch for %s", name);

    // Flywheel.
    if (d.flywheel.valid) {
        p.flywheelInertia += d.flywheel.inertia;
        p.mass += d.flywheel.mass;
    }
}

// The gearbox and the limited-slip differential.
void ApplyTransmission(CarPhysicsParams& p, const CarDataSet& d, const char* name)
{
    // Transmission. A gear table without gears would leave the car without a gear to be in.
    const TransmissionSpec& gearbox = d.transmission;
    // The upper bound keeps the gear loop inside its arrays, since gears run from 0 to topGear
    // inclusive. A rejected gearbox leaves the drive type unchanged as well, because it is taken
    // over in this branch.
    if (gearbox.valid && gearbox.topGear >= 0 && gearbox.topGear < kGearCapacity) {
        p.driveType = d.driveType;
        p.mass += gearbox.mass;
        p.shiftTime = gearbox.shiftTime;
        p.drivelineInertia = gearbox.drivelineFric;
        p.differentialRatio = gearbox.differentialRatio;
        p.drivelineFricPointCount = std::clamp(gearbox.drivelineFricPointCount, 0, kCurvePointCapacity);
        std::copy(gearbox.drivelineFricCurve, gearbox.drivelineFricCurve + kCurvePointCapacity, p.drivelineFricCurve);
        p.topGear = gearbox.topGear;
        for (int g = 0; g <= p.topGear; ++g) {
            p.gearRatio[g] = gearbox.gearRatio[g];
            p.gearInertia[g] = gearbox.gearLoss[g];
        }
    } else {
        LogError("no valid transmission for %s", name);
    }
    // Must follow the gearbox, which assigns the shift time this scales.
    if (d.clutch.valid)
        p.shiftTime *= d.clutch.shiftTimeX;

    // Limited-slip differential.
    if (d.lsd.valid) {
        p.lsdAccel = d.lsd.lsdAccel;
        p.lsdDeaccel = d.lsd.lsdDeaccel;
        p.mass += d.lsd.mass;
    }
}

// Spring and damper of each axle.
void ApplySuspension(CarPhysicsParams& p, const CarDataSet& d, const char* name)
{
    // Suspension.
    if (d.suspensionFront.valid && d.suspensionBack.valid) {
        const SuspensionSpec& f = d.suspensionFront;
        const SuspensionSpec& b = d.suspensionBack;
        p.frontSuspension = SuspensionParams{f.springCoeff, f.dampBound, f.dampRebound, f.maxDisp};
        p.backSuspension = SuspensionParams{b.springCoeff, b.dampBound, b.dampRebound, b.maxDisp};
    } else {
        LogError("no valid suspension for %s", name);
    }
}

// Aero parts, the bonnet, the lighter and harder parts, the driver: mass (kg) and drag.
void ApplyBodyParts(CarPhysicsParams& p, const CarDataSet& d)
{
    // Aero parts and the bonnet.
    for (const AeroPartSpec* aero : {&d.wing, &d.skirt, &d.apronFront, &d.apronBack}) {
        // The parts' coefficients add to the body's, so drag and downforce each remain a single
        // sum over one frontal area.
        if (aero->valid) {
            p.mass += aero->mass;
            p.aeroCd += aero->aeroCd;
            p.downforceCd += aero->downforceCd;
        }
    }
    if (d.bonnet.valid)
        p.mass += d.bonnet.mass;

    // Lighter and harder parts; the driver.
    if (d.massHardenPart41.valid) {
        p.mass *= d.massHardenPart41.massX;
        p.hardenFactor *= d.massHardenPart41.hardenX;
    }
    if (d.massHardenPart40.valid) {
        p.mass *= d.massHardenPart40.massX;
        p.hardenFactor *= d.massHardenPart40.hardenX;
    }
    if (d.driver.valid)
        p.mass += d.driver.driverWeight;
}

// The tuning tables, the engine control unit and the tyre compound.
void ApplyTuningEcuAndCompound(CarPhysicsParams& p, const CarDataSet& d, const char* name)
{
    // Tuning tables.
    if (d.tuningValid) {
        std::copy(d.tuningPower, d.tuningPower + kTuningEntryCount, p.tuningPower);
        std::copy(d.tuningAccel, d.tuningAccel + kTuningEntryCount, p.tuningAccel);
        std::copy(d.tuningGrip, d.tuningGrip + kTuningEntryCount, p.tuningGrip);
    } else {
        LogError("no valid tuning for %s", name);
    }

    // Engine control unit and tyre compound.
    if (d.ecu.valid) {
        p.ecuTorqueFactor = d.ecu.torque;
        p.ecuFuelFactor = d.ecu.fuelConsumption;
    }
    // The lateral and longitudinal factors feed the wheel grip getters, and through them the grip
    // rating and the performance rating.
    if (d.tireCompound.valid) {
        p.compoundFactor[kCompoundLongFriction] = d.tireCompound.longFriction;
        p.compoundFactor[kCompoundLatFriction] = d.tireCompound.latFriction;
        p.compoundFactor[kCompoundNewPeriod] = d.tireCompound.newPeriod;
        p.compoundFactor[kCompoundGoodPeriod] = d.tireCompound.goodPeriod;
        p.compoundFactor[kCompoundWeakPeriod] = d.tireCompound.weakPeriod;
    }
}

}  // namespace

void BuildSimulationParams(CarPhysicsParams& p, const CarPhysicsData& record)
{
    BuildSimulationParams(p, record.installed);
}

// Expects a freshly constructed p: part curves are appended and the harden factor is multiplied
// onto whatever it already holds. Wheelbase, tracks, wheel positions and body size are not written
// here, so they must be set before the call for Finalize to use them. An invalid part is skipped
// and leaves the existing values.
void BuildSimulationParams(CarPhysicsParams& p, const CarDataSet& d)
{
    const char* name = d.name;
    ApplyBody(p, d);
    ApplyTyres(p, d, name);
    ApplyBrakes(p, d, name);
    ApplyEngine(p, d, name);
    // The exhaust's torque factors, then the clutch and flywheel, then the intake's.
    if (d.exhaust.valid && d.exhaust.torqueCount > 0)
        AppendRpmCurve(p, "exhaust", d.exhaust);
    ApplyClutchAndFlywheel(p, d, name);
    if (d.intake.valid && d.intake.torqueCount > 0)
        AppendRpmCurve(p, "intake", d.intake);
    ApplyTransmission(p, d, name);
    ApplySuspension(p, d, name);
    ApplyBodyParts(p, d);
    ApplyTuningEcuAndCompound(p, d, name);
    // Drivetrain layout.
    switch (p.driveType) {
    case 0: p.drivetrainLayout = 0; break;
    case 1: p.drivetrainLayout = p.engineLocation != 0 ? 2 : 1; break;
    case 2: p.drivetrainLayout = 3; break;
    default: break;
    }

    p.Finalize();
}

// A quicker car has a larger figure and so a lower rating. Shares of 0.69 for speed, 0.6 for grip
// and 0.5 for balance with a 5 s launch give a figure of 0.414 and a rating of 169.
int ComputePerformanceRating(const CarPhysicsParams& p)
{
    // Deviations from 0.25 are shrunk to 80 percent: 320 km/h is 0.8 of the 400 km/h reference and
    // becomes 0.69.
    const float speed = (p.EstimateTopSpeed() * kMsToKmh / 400.0f - 0.25f) * 0.8f + 0.25f;
    const float grip = p.GetWheelLatGrip(2) + p.GetWheelLatGrip(0) + p.GetWheelLongGrip(0) + p.GetWheelLongGrip(2);
    const float gripShare = (grip * 0.125f - 0.5f) * 0.5f + 0.5f;
    // Balance has little weight: a front share of 0.6 moves this factor from 0.5 to just 0.51.
    const float balance = (p.GetBalance() - 0.5f) * 0.1f + 0.5f;
    const float accelTime = p.EstimateAccelTime();
    // The negated comparison also catches NaN, which a plain "<= 0" would let through to the
    // division.
    if (!(accelTime > 0.0f))
        return 0;
    const float figure = speed * gripShare * balance / accelTime * 10.0f;
    if (!(figure > 0.0f))
        return 0;
    // A nearly immobile car's quotient is past any int: it rates as the slowest there is.
    return int(std::min(kRatingScale / figure, float(kMaxPerformanceRating)));
}

// Without the channel or carGrade node the thresholds keep their current values. Values that are
// read lose their fraction.
void CarGradeTable::LoadCarGradeThresholds(const DataNode* root)
{
    const DataNode* channel = root ? root->FindChild("channel") : nullptr;
    const DataNode* grades = channel ? channel->FindChild("carGrade") : nullptr;
    if (!grades)
        return;
    for (int g = 0; g < kCarGradeCount; ++g)
        thresholds[g] = int(grades->GetFloat(kParamGradeNames[g], 0.0f));
}

// Returns the first grade whose threshold the rating reaches, so thresholds must fall from one
// grade to the next or later ones cannot be chosen. With 700, 600 and 500 leading the table, a
// rating of 650 gives grade 1. A rating below every threshold gives kCarGradeCount, one past the
// last grade, which callers must not use as an index.
int CarGradeTable::GetCarGrade(int rating) const
{
    for (int g = 0; g < kCarGradeCount; ++g) {
        if (thresholds[g] <= rating)
            return g;
    }
    return kCarGradeCount;
}
