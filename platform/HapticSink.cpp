// The force-feedback device of an SDL game controller.
#include "platform/HapticSink.h"

#include "core/Log.h"
#include "platform/InputBackend.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// SDL's levels run to 32767 where the game's run to 10000.
Sint16 Level(std::int32_t value)
{
    const std::int32_t clamped = std::clamp(value, -10000, 10000);
    return Sint16(clamped * 32767 / 10000);
}

Uint16 Saturation(std::uint32_t value)
{
    return Uint16(std::min<std::uint32_t>(value, 10000) * 65535 / 10000);
}

Uint32 LengthMs(std::uint32_t durationUs)
{
    return durationUs == HapticEffect::kInfinite ? SDL_HAPTIC_INFINITY : durationUs / 1000;
}

Uint16 PeriodMs(std::uint32_t periodUs)
{
    return Uint16(std::clamp<std::uint32_t>(periodUs / 1000, 1, 65535));
}

SDL_HapticEffect ToSdlEffect(const HapticEffect& effect)
{
    SDL_HapticEffect out{};
    SDL_HapticDirection direction{};
    direction.type = SDL_HAPTIC_STEERING_AXIS;
    switch (effect.type) {
    case HapticEffectType::ConstantForce:
        out.type = SDL_HAPTIC_CONSTANT;
        out.constant.direction = direction;
        out.constant.length = LengthMs(effect.durationUs);
        out.constant.level = Level(effect.magnitude);
        break;
    case HapticEffectType::Friction:
        out.type = SDL_HAPTIC_FRICTION;
        out.condition.direction = direction;
        out.condition.length = LengthMs(effect.durationUs);
        out.condition.right_sat[0] = out.condition.left_sat[0] = Saturation(effect.saturation);
        out.condition.right_coeff[0] = out.condition.left_coeff[0] = Level(effect.coefficient);
        out.condition.deadband[0] = Saturation(std::uint32_t(std::max(0, effect.deadBand)));
        break;
    case HapticEffectType::Triangle:
        out.type = SDL_HAPTIC_TRIANGLE;
        out.periodic.direction = direction;
        out.periodic.length = LengthMs(effect.durationUs);
        out.periodic.period = PeriodMs(effect.periodUs);
        out.periodic.magnitude = Level(effect.magnitude);
        out.periodic.offset = Level(effect.offset);
        out.periodic.phase = Uint16(effect.phase % 36000);
        break;
    }
    return out;
}

unsigned SdlBit(HapticEffectType type)
{
    switch (type) {
    case HapticEffectType::ConstantForce: return SDL_HAPTIC_CONSTANT;
    case HapticEffectType::Friction: return SDL_HAPTIC_FRICTION;
    case HapticEffectType::Triangle: return SDL_HAPTIC_TRIANGLE;
    }
    return 0;
}

class SdlHapticSink : public HapticSink {
public:
    explicit SdlHapticSink(SDL_Haptic* haptic) : haptic(haptic), features(SDL_HapticQuery(haptic)) {}
    ~SdlHapticSink() override { SDL_HapticClose(haptic); }

    bool Supports(HapticEffectType type) const override { return (features & SdlBit(type)) != 0; }

    int CreateEffect(const HapticEffect& effect) override
    {
        SDL_HapticEffect sdl = ToSdlEffect(effect);
        const int id = SDL_HapticNewEffect(haptic, &sdl);
        if (id < 0)
            return -1;
        Track(id).length = LengthMs(effect.durationUs);
        return id;
    }

    bool SetParameters(int id, const HapticEffect& effect, bool start) override
    {
        SDL_HapticEffect sdl = ToSdlEffect(effect);
        if (SDL_HapticUpdateEffect(haptic, id, &sdl) < 0)
            return false;
        Track(id).length = LengthMs(effect.durationUs);
        return !start || Start(id);
    }

    bool Start(int id) override
    {
        if (SDL_HapticRunEffect(haptic, id, 1) < 0)
            return false;
        Tracked& tracked = Track(id);
        tracked.playing = true;
        tracked.startMs = SDL_GetTicks();
        return true;
    }

    bool Stop(int id) override
    {
        Track(id).playing = false;
        return SDL_HapticStopEffect(haptic, id) == 0;
    }

    int GetStatus(int id) override
    {
        if ((features & SDL_HAPTIC_STATUS) != 0) {
            const int status = SDL_HapticGetEffectStatus(haptic, id);
            return status < 0 ? kStatusUnknown : (status == 1 ? kStatusPlaying : kStatusStopped);
        }
        // Most Linux drivers cannot report status; restarting a wave every frame would keep it
        // at its first few milliseconds, so the sink remembers what it started itself.
        const Tracked& tracked = Track(id);
        if (!tracked.playing)
            return kStatusStopped;
        if (tracked.length == SDL_HAPTIC_INFINITY || SDL_GetTicks() - tracked.startMs < tracked.length)
            return kStatusPlaying;
        return kStatusStopped;
    }

    void DestroyEffect(int id) override { SDL_HapticDestroyEffect(haptic, id); }

private:
    struct Tracked {
        bool playing = false;
        Uint32 startMs = 0;   // SDL ticks at the last start
        Uint32 length = 0;    // ms, SDL_HAPTIC_INFINITY for endless
    };

    Tracked& Track(int id)
    {
        static Tracked none;
        if (id < 0)
            return none = Tracked{};
        if (id >= int(tracked.size()))
            tracked.resize(id + 1);
        return tracked[id];
    }

    SDL_Haptic* haptic;
    unsigned features;              // SDL_HAPTIC_* bits the device supports
    std::vector<Tracked> tracked;   // by effect id
};

}  // namespace

std::unique_ptr<HapticSink> InputController::OpenHaptic()
{
    auto* device = static_cast<SDL_Joystick*>(joystick);
    if (!SDL_WasInit(SDL_INIT_HAPTIC) || SDL_JoystickIsHaptic(device) != SDL_TRUE)
        return nullptr;
    SDL_Haptic* haptic = SDL_HapticOpenFromJoystick(device);
    if (haptic == nullptr) {
        LogWarning("InputController: cannot open force feedback; device=%s error=%s", name.c_str(), SDL_GetError());
        return nullptr;
    }
    // The game's effects carry their full strength and no spring pulls the wheel to the centre.
    if ((SDL_HapticQuery(haptic) & SDL_HAPTIC_GAIN) != 0)
        SDL_HapticSetGain(haptic, 100);
    if ((SDL_HapticQuery(haptic) & SDL_HAPTIC_AUTOCENTER) != 0)
        SDL_HapticSetAutocenter(haptic, 0);
    return std::make_unique<SdlHapticSink>(haptic);
}
