/*
 * Packs a car's drawn and simulated state into a flat record, unpacks a record into a drawable
 * state, and blends two records into one for a moment between them. Recording goes from the
 * simulator through a temporary visual state into the record, then adds values which that state
 * does not carry; playback runs the other way. Flag bits, contact offset and contact heading are
 * encoded in one method and decoded in another, so a change to one needs the matching change in
 * its partner.
 */
#include "car/CarStateRecord.h"

#include "car/Car.h"
#include "car/CarSimulator.h"
#include "car/ClientSimulator.h"
#include "car/DriftPointConfig.h"
#include "car/CarVisualState.h"
#include "core/MathCurve.h"
#include "core/MathUtil.h"

#include <cstring>

namespace {

constexpr float kHalfWheelAngleRange = 0.5f * kRecordedWheelAngleRange;
constexpr int kFullLevel = 7;  // skid and effect levels come back at their top

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return Vector3{Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

void LerpArray(float* out, const float* a, const float* b, int count, float t)
{
    for (int i = 0; i < count; ++i)
        out[i] = Lerp(a[i], b[i], t);
}

// Component order w, x, y, z, the same as StoreQuaternion writes; the two must change together.
Quaternion ToQuaternion(const float* f)
{
    return Quaternion{f[0], f[1], f[2], f[3]};
}

void StoreQuaternion(float* f, const Quaternion& q)
{
    f[0] = q.w;
    f[1] = q.x;
    f[2] = q.y;
    f[3] = q.z;
}

// The angle from a towards b across the wrap of the recording range when that way is shorter;
// the result may leave the range.
float LerpWheelAngle(float a, float b, float t)
{
    // Shifting a by one range leaves the wheel's pose alone, as the range is whole turns. From a =
    // 502 to b = 1, d is -501, so a becomes about -0.65 and the halfway angle about 0.17; a plain
    // blend would give 251.5 and spin the wheel back through nearly eighty turns.
    const float d = b - a;
    if (d > kHalfWheelAngleRange)
        a += kRecordedWheelAngleRange;
    else if (d < -kHalfWheelAngleRange)
        a -= kRecordedWheelAngleRange;
    return Lerp(a, b, t);
}

bool Has(std::uint32_t flags, std::uint32_t bit)
{
    return (flags & bit) != 0;
}

}  // namespace

float RecordWheelAngle(float radians)
{
    // The remainder takes the sign of its input, so negative angles need one range added: -1 gives
    // about 501.65, while 510 gives about 7.35.
    float angle = Fmod(radians, kRecordedWheelAngleRange);
    if (angle < 0.0f)
        angle += kRecordedWheelAngleRange;
    // A tiny negative remainder rounds up to the range itself.
    if (angle >= kRecordedWheelAngleRange)
        angle = 0.0f;
    return angle;
}

void CarStateRecord::Clear()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

void CarStateRecord::SetFromVisualState(const CarVisualState& s)
{
    position = s.position;
    orientation = s.orientation;
    velocity = s.velocity;
    steering = s.steering;
    throttle = s.throttle;
    brake = s.brake;
    aligningTorque = s.feedback.aligningTorque;
    feedbackExtra = s.feedback.feedbackExtra;
    engineSpeed = s.engineSpeed;
    gear = s.gear;

    const CarPresentation& e = s.effects;
    // Starts from the simulator's event bits and only adds to them; a bit already set in
    // eventFlags stays set even if its boolean below is false.
    std::uint32_t bits = e.eventFlags;
    if (e.lightsOn)
        bits |= kRecordLightsOn;
    // One bit stands for the whole level: 7 or more is kept, while 1 to 6 comes back as 0.
    if (e.skidSoundLevel >= kFullLevel)
        bits |= kRecordSkidSound;
    if (e.effectLevel >= kFullLevel)
        bits |= kRecordEffectLevel;
    if (e.presentationFlag)
        bits |= kRecordPresentation;
    if (e.tractionLight)
        bits |= kRecordTractionLight;
    if (e.stabilityLight)
        bits |= kRecordStabilityLight;
    if (e.hornOn)
        bits |= kRecordHorn;
    if (e.backfire)
        bits |= kRecordBackfire;
    if (e.boostActive)
        bits |= kRecordBoost;
    if (e.effect2Active)
        bits |= kRecordEffect2;
    if (e.effectFlag)
        bits |= kRecordEffectFlag;
    flags = bits;

    // Takes out the car's pose, so that the contact moves with the car when records are blended.
    // With identity orientation, a car at (10, 0, 0) and a contact at (11, 2, 0) give (1, 2, 0).
    contactOffset = s.orientation.Inverse().RotateVector(s.lastContactPoint - s.position);
    // x comes first, so heading 0 points along +y and a quarter turn along +x; the normal's z is
    // dropped.
    contactHeading = Atan2(s.lastContactNormal.x, s.lastContactNormal.y);
    for (int i = 0; i < 3; ++i)
        effectValues[i] = s.effectValues[i];
    effectValue = e.effectValue;
    for (int i = 0; i < 4; ++i) {
        tyreWear[i] = s.tyreWear[i];
        tyreStage[i] = s.tyreStage[i];
        brakeHeat[i] = s.brakeHeat[i];
    }
    fuel = s.fuel;
    durability = s.durability;
    lifespan = s.lifespan;

    for (int i = 0; i < kCarStateWheelCount; ++i) {
        WheelStateRecord& w = wheels[i];
        w.surface = s.surface[i];
        w.compression = s.compression[i];
        w.wheelAngle = RecordWheelAngle(s.wheelAngle[i]);
        w.wheelSpeed = s.wheelSpeed[i];
        // Here a level above 0 is enough to set the skid bit, unlike the car-wide levels, which
        // need 7; a wheel level of 2 therefore comes back as 7.
        w.flags = (e.smokeFlags[i] ? kWheelRecordSmoke : 0u) | (e.skidLevels[i] > 0 ? kWheelRecordSkid : 0u) |
                  (e.skidMarkFlags[i] ? kWheelRecordSkidMark : 0u);
    }
}

void MakeCarStateRecord(CarStateRecord& record, const Car& car)
{
    record.Clear();
    if (const ClientSimulator* simulator = car.GetSimulator())
        FillCarStateRecord(record, *simulator);
    else
        return;
    // Has to follow FillCarStateRecord, whose Clear would wipe the points; without a drift counter
    // they stay 0.
    if (const DriftPointConfig* drift = car.GetDriftCounter()) {
        record.driftPoints = drift->currentPoints;
        record.bankedDriftPoints = drift->totalPoints;
    }
}

void FillCarStateRecord(CarStateRecord& record, const CarSimulator& simulator)
{
    // SetFromVisualState leaves fields outside the visual state alone, so without this they would
    // hold values from the record's last use.
    record.Clear();
    CarVisualState state;
    state.Reset();
    simulator.GetVisualState(state);
    record.SetFromVisualState(state);
    record.speed = simulator.GetCurrentSpeed();
    record.forceInputValue = simulator.GetForceCopy().longAccelG;
    simulator.GetPreviousBody(record.previousBody);
    for (int i = 0; i < kCarStateWheelCount; ++i) {
        const WheelState& wheel = simulator.GetWheelState(i);
        WheelStateRecord& w = record.wheels[i];
        // Overrides the surface copied from the visual state. Compression, recorded angle, wheel
        // speed and flags remain as SetFromVisualState stored them.
        w.surface = wheel.surface;
        w.slipRatio = wheel.slipRatio;
        w.contactLoad = wheel.contactLoad;
        w.currentLoad = wheel.currentLoad;
        w.travelAngle = simulator.GetWheelTravelAngle(i);
    }
}

void CarStateRecord::ToVisualState(CarVisualState& state) const
{
    state.position = position;
    state.orientation = orientation;
    state.velocity = velocity;
    state.angularVelocity = Vector3{};
    state.steering = steering;
    state.throttle = throttle;
    state.brake = brake;
    state.engineSpeed = engineSpeed;
    state.feedback.aligningTorque = aligningTorque;
    state.feedback.feedbackExtra = feedbackExtra;
    state.gear = gear;

    CarPresentation& e = state.effects;
    e.lightsOn = Has(flags, kRecordLightsOn);
    e.skidSoundLevel = Has(flags, kRecordSkidSound) ? kFullLevel : 0;
    e.effectLevel = Has(flags, kRecordEffectLevel) ? kFullLevel : 0;
    e.presentationFlag = Has(flags, kRecordPresentation);
    e.tractionLight = Has(flags, kRecordTractionLight);
    e.stabilityLight = Has(flags, kRecordStabilityLight);
    e.hornOn = Has(flags, kRecordHorn);
    e.backfire = Has(flags, kRecordBackfire);
    e.boostActive = Has(flags, kRecordBoost);
    e.effect2Active = Has(flags, kRecordEffect2);
    e.effectFlag = Has(flags, kRecordEffectFlag);
    e.eventFlags = flags;
    e.effectValue = effectValue;

    // Sets accel and the tilt derived from it together. FillCarStateRecord leaves accel 0, so a
    // freshly filled record gives no tilt.
    state.SetPull(accel);
    for (int i = 0; i < 3; ++i)
        state.effectValues[i] = effectValues[i];
    for (int i = 0; i < 4; ++i) {
        state.tyreWear[i] = tyreWear[i];
        state.tyreStage[i] = tyreStage[i];
        state.brakeHeat[i] = brakeHeat[i];
    }
    state.fuel = fuel;
    state.durability = durability;
    state.lifespan = lifespan;

    // Reverses SetFromVisualState with the record's own pose: the offset (1, 2, 0) on a car at
    // (20, 0, 0) with identity orientation gives (21, 2, 0).
    state.lastContactPoint = position + orientation.RotateVector(contactOffset);
    // A unit vector with z 0; sine on x and cosine on y match the argument order of the Atan2 that
    // made the heading.
    state.lastContactNormal = Vector3{Sin(contactHeading), Cos(contactHeading), 0.0f};

    for (int i = 0; i < kCarStateWheelCount; ++i) {
        const WheelStateRecord& w = wheels[i];
        state.surface[i] = w.surface;
        state.compression[i] = w.compression;
        state.wheelAngle[i] = w.wheelAngle;
        state.wheelSpeed[i] = w.wheelSpeed;
        e.smokeFlags[i] = Has(w.flags, kWheelRecordSmoke);
        e.skidMarkFlags[i] = Has(w.flags, kWheelRecordSkidMark);
        e.skidLevels[i] = Has(w.flags, kWheelRecordSkid) ? kFullLevel : 0;
    }
}

void CarStateRecord::Interpolate(CarStateRecord& out, const CarStateRecord& a, const CarStateRecord& b, float t)
{
    // Built in a copy of out so that out may be a or b, and so that the finish values stay.
    CarStateRecord r = out;
    const bool nearerA = t < 0.5f;
    const CarStateRecord& nearer = nearerA ? a : b;

    r.position = Lerp(a.position, b.position, t);
    r.orientation = Quaternion::Slerp(a.orientation, b.orientation, t);
    r.velocity = Lerp(a.velocity, b.velocity, t);
    r.steering = Lerp(a.steering, b.steering, t);
    r.throttle = Lerp(a.throttle, b.throttle, t);
    r.brake = Lerp(a.brake, b.brake, t);
    r.aligningTorque = Lerp(a.aligningTorque, b.aligningTorque, t);
    r.feedbackExtra = Lerp(a.feedbackExtra, b.feedbackExtra, t);
    r.engineSpeed = Lerp(a.engineSpeed, b.engineSpeed, t);
    r.speed = Lerp(a.speed, b.speed, t);
    r.forceInputValue = Lerp(a.forceInputValue, b.forceInputValue, t);
    r.gear = nearer.gear;
    // Held from a until the next pair of records begins, so a bit first set in b does not show
    // early.
    r.flags = a.flags;
    r.contactOffset = Lerp(a.contactOffset, b.contactOffset, t);
    r.contactHeading = LerpAngle(a.contactHeading, b.contactHeading, t);
    LerpArray(r.effectValues, a.effectValues, b.effectValues, 3, t);
    r.effectValue = Lerp(a.effectValue, b.effectValue, t);

    // The saved body: position, orientation, velocity, angular velocity, two vectors.
    LerpArray(r.previousBody, a.previousBody, b.previousBody, 3, t);
    // Floats 3 to 6 are a rotation, which a component-wise blend would shorten; the other
    // stretches, 0 to 2 and 7 to 18, blend linearly.
    StoreQuaternion(r.previousBody + 3,
                    Quaternion::Slerp(ToQuaternion(a.previousBody + 3), ToQuaternion(b.previousBody + 3), t));
    LerpArray(r.previousBody + 7, a.previousBody + 7, b.previousBody + 7, kPreviousBodyFloatCount - 7, t);

    for (int i = 0; i < kCarStateWheelCount; ++i) {
        const WheelStateRecord& wa = a.wheels[i];
        const WheelStateRecord& wb = b.wheels[i];
        WheelStateRecord& w = r.wheels[i];
        const WheelStateRecord& wn = nearerA ? wa : wb;
        w.surface = wn.surface;
        w.flags = wn.flags;
        w.compression = Lerp(wa.compression, wb.compression, t);
        w.wheelAngle = LerpWheelAngle(wa.wheelAngle, wb.wheelAngle, t);
        w.wheelSpeed = Lerp(wa.wheelSpeed, wb.wheelSpeed, t);
        w.slipRatio = Lerp(wa.slipRatio, wb.slipRatio, t);
        w.travelAngle = Lerp(wa.travelAngle, wb.travelAngle, t);
        w.contactLoad = Lerp(wa.contactLoad, wb.contactLoad, t);
        w.currentLoad = Lerp(wa.currentLoad, wb.currentLoad, t);
    }

    r.velMag = Lerp(a.velMag, b.velMag, t);
    r.velForward = Lerp(a.velForward, b.velForward, t);
    r.rpm = Lerp(a.rpm, b.rpm, t);
    r.accel = Lerp(a.accel, b.accel, t);
    r.eventCode = a.eventCode;
    r.rank = a.rank;
    // Lap times blend only within one lap: 1000 and 1016 at t = 0.5 give 1008. Across a lap
    // change, say 61990 to 6, a blend would pass through 30998, so a's time is kept.
    r.raceValue = a.eventCode == b.eventCode ? int(float(a.raceValue) + float(b.raceValue - a.raceValue) * t)
                                             : a.raceValue;
    r.bestLap = a.bestLap;
    r.toyPosition = Lerp(a.toyPosition, b.toyPosition, t);
    r.toyOrientation = Quaternion{Lerp(a.toyOrientation.w, b.toyOrientation.w, t),
                                      Lerp(a.toyOrientation.x, b.toyOrientation.x, t),
                                      Lerp(a.toyOrientation.y, b.toyOrientation.y, t),
                                      Lerp(a.toyOrientation.z, b.toyOrientation.z, t)};
    r.trackPoint = b.trackPoint;

    LerpArray(r.tyreWear, a.tyreWear, b.tyreWear, 4, t);
    r.fuel = Lerp(a.fuel, b.fuel, t);
    r.durability = Lerp(a.durability, b.durability, t);
    r.lifespan = Lerp(a.lifespan, b.lifespan, t);
    for (int i = 0; i < 4; ++i)
        r.tyreStage[i] = b.tyreStage[i];
    LerpArray(r.brakeHeat, a.brakeHeat, b.brakeHeat, 4, t);
    r.driftPoints = b.driftPoints;
    r.bankedDriftPoints = b.bankedDriftPoints;
    // A field added to the struct needs its own line above; otherwise the result carries whatever
    // out held before.
    out = r;
}
