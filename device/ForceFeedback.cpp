#include "device/ForceFeedback.h"

#include "core/Log.h"
#include "platform/HapticSink.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFullScale = 10000.0f;
constexpr float kMinPeriodMs = 50.0f;
constexpr float kMaxPeriodMs = 4000.0f;
constexpr std::uint32_t kJoltPeriodUs = 100000;
constexpr std::uint32_t kVibrationPeriodUs = 200000;

// Clamps, then truncates towards zero; a NaN from a broken caller counts as 0.
std::int32_t Scaled(float value, float low, float high, float scale)
{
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

ForceFeedback::ForceFeedback(std::unique_ptr<HapticSink> sink, ForceFeedbackClock clock, const std::string& deviceName)
    : sink_(std::move(sink)), clock_(clock)
{
    std::fill(std::begin(effects_), std::end(effects_), -1);
    if (sink_ == nullptr)
        return;
    // A refused effect is simply left out; the others still play.
    effects_[kConstantSlot] = sink_->CreateEffect(ConstantForceEffect(0));
    if (sink_->Supports(HapticEffectType::Friction))
        effects_[kFrictionSlot] = sink_->CreateEffect(FrictionEffect(0));
    else
        LogInfo("ForceFeedback: no friction effect; device=%s", deviceName.c_str());
    effects_[kVibration1Slot] = sink_->CreateEffect(TriangleEffect(0, kVibrationPeriodUs));
    effects_[kVibration2Slot] = sink_->CreateEffect(TriangleEffect(0, kVibrationPeriodUs));
    effects_[kJoltSlot] = sink_->CreateEffect(JoltEffect(1));
}

ForceFeedback::~ForceFeedback()
{
    if (sink_ == nullptr)
        return;
    StopForces();
    for (int id : effects_) {
        if (id >= 0)
            sink_->DestroyEffect(id);
    }
}

void ForceFeedback::SetConstantForce(float force)
{
    constantForce_ = Scaled(force, -1.0f, 1.0f, kFullScale);
}

void ForceFeedback::SetSpringStrength(float strength)
{
    friction_ = Scaled(strength, -1.0f, 1.0f, kFullScale);
}

void ForceFeedback::SetVibration(float periodMs, float magnitude)
{
    vibration1_.periodUs = std::uint32_t(Scaled(periodMs, kMinPeriodMs, kMaxPeriodMs, 1000.0f));
    vibration1_.magnitude = Scaled(magnitude, 0.0f, 1.0f, kFullScale);
}

void ForceFeedback::SetVibration2(float periodMs, float magnitude)
{
    vibration2_.periodUs = std::uint32_t(Scaled(periodMs, kMinPeriodMs, kMaxPeriodMs, 1000.0f));
    vibration2_.magnitude = Scaled(magnitude, 0.0f, 1.0f, kFullScale);
}

void ForceFeedback::SetEffectGain(float gain)
{
    joltRequest_ = Scaled(gain, 0.0f, 1.0f, kFullScale);
}

void ForceFeedback::StopForces()
{
    constantForce_ = 0;
    friction_ = 0;
    vibration1_.magnitude = 0;
    vibration2_.magnitude = 0;
    joltRequest_ = 0;
    joltMagnitude_ = 0;
    Update();
}

void ForceFeedback::SetParameters(Slot slot, const HapticEffect& effect, bool start)
{
    if (!sink_->SetParameters(effects_[slot], effect, start))
        LogError("Could not set parameters");
}

void ForceFeedback::Update()
{
    if (sink_ == nullptr)
        return;
    if (effects_[kConstantSlot] >= 0)
        SetParameters(kConstantSlot, ConstantForceEffect(constantForce_), true);
    if (effects_[kFrictionSlot] >= 0)
        SetParameters(kFrictionSlot, FrictionEffect(friction_), true);
    UpdateVibration(kVibration1Slot, vibration1_);
    UpdateVibration(kVibration2Slot, vibration2_);
    UpdateJolt();
}

void ForceFeedback::UpdateVibration(Slot slot, const Vibration& vibration)
{
    const int id = effects_[slot];
    if (id < 0)
        return;
    if (vibration.magnitude == 0) {
        sink_->Stop(id);
        return;
    }
    SetParameters(slot, TriangleEffect(vibration.magnitude, vibration.periodUs), false);
    if (sink_->GetStatus(id) != HapticSink::kStatusPlaying && !sink_->Start(id))
        LogError("Could not start");
}

void ForceFeedback::UpdateJolt()
{
    const int id = effects_[kJoltSlot];
    if (id < 0)
        return;
    if (joltRequest_ == 0) {
        sink_->Stop(id);
        joltStopped_ = true;
        return;
    }
    const std::uint32_t now = clock_();
    if (now - lastJoltMs_ > kJoltMs) {
        sink_->Stop(id);
        joltStopped_ = true;
        joltMagnitude_ = 0;
    }
    if (joltRequest_ > joltMagnitude_) {
        // A jolt cut by an earlier update must be started again, not only given a new strength.
        const bool start = joltMagnitude_ == 0 || joltStopped_;
        if (sink_->SetParameters(id, JoltEffect(joltRequest_), start))
            joltStopped_ = false;
        else
            LogError("Could not set parameters");
        lastJoltMs_ = now;
        joltMagnitude_ = joltRequest_;
        joltRequest_ = 0;
    }
}
