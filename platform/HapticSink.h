#pragma once
// HapticSink: a force-feedback device, as the game's force-feedback code drives it.
//
// Effects are described in the game's units (magnitudes and coefficients on the -10000 .. 10000
// scale, times in microseconds, phases in hundredths of a degree) and always act along the
// steering axis. The sink uploads an effect once (CreateEffect), then changes its parameters,
// starts and stops it by the id it returned. A controller's real device comes from
// InputController::OpenHaptic (over SDL's haptic API); tests stand in with their own sink.

#include <cstdint>

enum class HapticEffectType { ConstantForce, Friction, Triangle };

// One effect's whole description; the fields a type does not use are ignored.
struct HapticEffect {
    static constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

    HapticEffectType type = HapticEffectType::ConstantForce;
    std::uint32_t durationUs = kInfinite;  // play time, kInfinite for endless
    std::int32_t magnitude = 0;            // constant force -10000..10000; triangle 0..10000
    std::int32_t offset = 0;               // triangle: centre of the wave, -10000..10000
    std::uint32_t phase = 0;               // triangle: start of the wave, 0..35999
    std::uint32_t periodUs = 0;            // triangle: length of one wave
    std::int32_t coefficient = 0;          // friction: both directions, -10000..10000
    std::uint32_t saturation = 10000;      // friction: strongest force, 0..10000
    std::int32_t deadBand = 0;             // friction: 0..10000
};

class HapticSink {
public:
    // What GetStatus answers.
    static constexpr int kStatusUnknown = -1;
    static constexpr int kStatusStopped = 0;
    static constexpr int kStatusPlaying = 1;

    virtual ~HapticSink() = default;

    // Whether the device can play effects of this type at all.
    virtual bool Supports(HapticEffectType type) const = 0;
    // Uploads an effect without starting it; its id, or -1 when the device refuses.
    virtual int CreateEffect(const HapticEffect& effect) = 0;
    // Replaces the parameters of a created effect (its type stays), starting it when start is set.
    virtual bool SetParameters(int id, const HapticEffect& effect, bool start) = 0;
    // Plays the effect once from its beginning.
    virtual bool Start(int id) = 0;
    virtual bool Stop(int id) = 0;
    // Whether the effect is playing; kStatusUnknown when the device cannot tell.
    virtual int GetStatus(int id) = 0;
    virtual void DestroyEffect(int id) = 0;
};
