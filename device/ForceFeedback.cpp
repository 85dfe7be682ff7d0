/*
 * Turns strengths requested at any time into effect commands sent to a haptic sink once per
 * Update. The setters only clamp, scale and store; Update pushes the stored values to the five
 * effects created in the constructor. Constant force, friction and vibrations keep their stored
 * values from one update to the next, while a jolt request is used up when it is sent. An effect
 * id below 0 marks one that was refused, and each update path skips it. Without a sink, Update
 * returns before touching any effect.
 */
#include "device/ForceFeedback.h"

#include "core/Log.h"
#include "platform/HapticSink.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFullScale = 10000.0f;
constexpr float kMinPeriodMs = 50.0f;
constexpr float kMaxPeriodMs = 4000.0f;
// In microseconds, so a 300 ms jolt holds three waves of 100 ms.
constexpr std::uint32_t kJoltPeriodUs = 100000;
constexpr std::uint32_t kVibrationPeriodUs = 200000;

// Clamps, then truncates towards zero; a NaN from a broken caller counts as 0.
std::int32_t Scaled(float value, float low, float high, float scale)
{
    // NaN is replaced first because clamping would let it through and converting it to an integer
    // is undefined. Examples: a force of 0.25 gives 2500, 1.7 gives 10000, and a period of 10 ms
    // is raised to 50 and gives 50000 microseconds.
    if (std::isnan(value))
        value = 0.0f;
    return std::int32_t(std::clamp(value, low, high) * scale);
}

HapticEffect ConstantForceEffect(std::int32_t magnitude)
{
    HapticEffect effect;
    effect.type = HapticEffectType::ConstantForce;
    effect.magnitude = magnitude;
    return effect;
}

HapticEffect FrictionEffect(std::int32_t coefficient)
{
    HapticEffect effect;
    effect.type = HapticEffectType::Friction;
    effect.coefficient = coefficient;
    effect.saturation = 10000;
    effect.deadBand = 0;
    return effect;
}

HapticEffect TriangleEffect(std::int32_t magnitude, std::uint32_t periodUs)
{
    HapticEffect effect;
    effect.type = HapticEffectType::Triangle;
    effect.magnitude = magnitude;
    effect.periodUs = periodUs;
    return effect;
}

HapticEffect JoltEffect(std::int32_t magnitude)
{
    HapticEffect effect = TriangleEffect(magnitude, kJoltPeriodUs);
    effect.durationUs = ForceFeedback::kJoltMs * 1000;
    effect.phase = ForceFeedback::kJoltPhase;
    return effect;
}

}  // namespace

ForceFeedback::ForceFeedback(std::unique_ptr<HapticSink> haptic, ForceFeedbackClock clock, const std::string& deviceName)
    : sink(std::move(haptic)), clock(clock)
{
    // Filled before the null check, so the ids read as refused even when there is no sink.
    std::fill(std::begin(effects), std::end(effects), -1);
    if (sink == nullptr)
        return;
    // A refused effect is simply left out; the others still play.
    effects[kConstantSlot] = sink->CreateEffect(ConstantForceEffect(0));
    if (sink->Supports(HapticEffectType::Friction))
        effects[kFrictionSlot] = sink->CreateEffect(FrictionEffect(0));
    else
        LogInfo("ForceFeedback: no friction effect; device=%s", deviceName.c_str());
    effects[kVibration1Slot] = sink->CreateEffect(TriangleEffect(0, kVibrationPeriodUs));
    effects[kVibration2Slot] = sink->CreateEffect(TriangleEffect(0, kVibrationPeriodUs));
    effects[kJoltSlot] = sink->CreateEffect(JoltEffect(1));
}

ForceFeedback::~ForceFeedback()
{
    if (sink == nullptr)
        return;
    // The effects are silenced and destroyed while the sink still exists; the sink member itself
    // goes only after this body.
    StopForces();
    for (int id : effects) {
        if (id >= 0)
            sink->DestroyEffect(id);
    }
}

void ForceFeedback::SetConstantForce(float force)
{
    constantForce = Scaled(force, -1.0f, 1.0f, kFullScale);
}

void ForceFeedback::SetSpringStrength(float strength)
{
    friction = Scaled(strength, -1.0f, 1.0f, kFullScale);
}

void ForceFeedback::SetVibration(float periodMs, float magnitude)
{
    vibration1.periodUs = std::uint32_t(Scaled(periodMs, kMinPeriodMs, kMaxPeriodMs, 1000.0f));
    vibration1.magnitude = Scaled(magnitude, 0.0f, 1.0f, kFullScale);
}

void ForceFeedback::SetVibration2(float periodMs, float magnitude)
{
    vibration2.periodUs = std::uint32_t(Scaled(periodMs, kMinPeriodMs, kMaxPeriodMs, 1000.0f));
    vibration2.magnitude = Scaled(magnitude, 0.0f, 1.0f, kFullScale);
}

void ForceFeedback::SetEffectGain(float gain)
{
    // Overwrites a request still waiting, even a stronger one; 0 withdraws it, and the next update
    // then cuts the running jolt.
    joltRequest = Scaled(gain, 0.0f, 1.0f, kFullScale);
}

void ForceFeedback::StopForces()
{
    constantForce = 0;
    friction = 0;
    vibration1.magnitude = 0;
    vibration2.magnitude = 0;
    joltRequest = 0;
    // Clearing the running strength too means the next jolt, however weak, is not held back by the
    // one stopped here.
    joltMagnitude = 0;
    Update();
}

void ForceFeedback::SetParameters(Slot slot, const HapticEffect& effect, bool start)
{
    if (!sink->SetParameters(effects[slot], effect, start))
        LogError("Could not set parameters");
}

void ForceFeedback::Update()
{
    if (sink == nullptr)
        return;
    if (effects[kConstantSlot] >= 0)
        SetParameters(kConstantSlot, ConstantForceEffect(constantForce), true);
    if (effects[kFrictionSlot] >= 0)
        SetParameters(kFrictionSlot, FrictionEffect(friction), true);
    UpdateVibration(kVibration1Slot, vibration1);
    UpdateVibration(kVibration2Slot, vibration2);
    UpdateJolt();
}

void ForceFeedback::UpdateVibration(Slot slot, const Vibration& vibration)
{
    const int id = effects[slot];
    if (id < 0)
        return;
    if (vibration.magnitude == 0) {
        sink->Stop(id);
        return;
    }
    // Sent without a start, and started below only when not already playing, so that a steady
    // vibration is not restarted by every update.
    SetParameters(slot, TriangleEffect(vibration.magnitude, vibration.periodUs), false);
    if (sink->GetStatus(id) != HapticSink::kStatusPlaying && !sink->Start(id))
        LogError("Could not start");
}

void ForceFeedback::UpdateJolt()
{
    const int id = effects[kJoltSlot];
    if (id < 0)
        return;
    // The strength and time of the cut jolt are kept, so a weaker request within its 300 ms still
    // has to wait.
    if (joltRequest == 0) {
        sink->Stop(id);
        joltStopped = true;
        return;
    }
    const std::uint32_t now = clock();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFF00 to 0x64 is 356 ms.
    if (now - lastJoltMs > kJoltMs) {
        sink->Stop(id);
        joltStopped = true;
        joltMagnitude = 0;
    }
    // Say 8000 was sent at 1000 ms and 5000 is requested at 1100: it is not stronger, so it stays
    // pending and the first jolt is left alone. At 1301 the block above zeroes the old strength
    // and 5000 goes out.
    if (joltRequest > joltMagnitude) {
        // A jolt cut by an earlier update must be started again, not only given a new strength.
        const bool start = joltMagnitude == 0 || joltStopped;
        if (sink->SetParameters(id, JoltEffect(joltRequest), start))
            joltStopped = false;
        else
            LogError("Could not set parameters");
        lastJoltMs = now;
        joltMagnitude = joltRequest;
        // The request is spent, so unless SetEffectGain is called again before the next update,
        // that update cuts this jolt short.
        joltRequest = 0;
    }
}
