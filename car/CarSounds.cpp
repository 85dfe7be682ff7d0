// The car's sounds: the engine's two or three loops pitched and faded by engine speed and
// throttle, the tyres by the surface under the car, the horn, the blow-off valve, the wind and
// the gear shift, all placed at the car and moving with it.

#include "car/Car.h"

#include "car/ClientSimulator.h"
#include "car/SurfaceSoundSet.h"
#include "core/MathCurve.h"
#include "core/Units.h"
#include "device/Sound.h"

#include <algorithm>

namespace {

constexpr float kMainRateRpm = 6000.0f;      // rpm at which the main loop plays at its own rate
constexpr float kMainRate = 22050.0f;        // Hz
// The floor takes over below about 1088 rpm, where 6000 rpm scaled to 22050 Hz would give less
// than 4000 Hz.
constexpr int kMainLeastRate = 4000;         // Hz
constexpr float kLowRateRpm = 3000.0f;
constexpr float kHighRateRpm = 6000.0f;
constexpr float kLoopRate = 44100.0f;        // Hz of the low and high loops
constexpr float kLowFadeRpm = 3000.0f;       // the low loop fades out from here to twice this
constexpr float kHighFadeStart = 2000.0f;    // the high loop fades in from here ...
constexpr float kHighFadeLength = 2000.0f;   // ... over this many rpm
constexpr float kBaseVolume = 0.6f;
constexpr float kThrottleVolume = 0.2f;
// Wind volume over speed (km/h): silent to 30, half at 100, full from 250.
constexpr float kWindCurve[] = {0.0f, 0.0f, 30.0f, 0.0f, 100.0f, 0.5f, 250.0f, 1.0f};

}  // namespace

// Everything is worked out from drawnState, the state the car is shown with, so sound and picture
// agree. The simulator is touched only to take back the horn request and to read the slipstream
// share, and both places accept a car without one.
void Car::UpdateSounds()
{
    if (!soundsEnabled)
        return;
    const float rpm = drawnState.engineSpeed * kRadPerSecToRpm;
    const Vector3& p = drawnState.position;
    const Vector3& v = drawnState.velocity;
    // Pitch follows engine speed in proportion. At 4500 rpm the main loop plays at 16537 Hz, the
    // low one at 66150 and the high one at 33075.
    const int rates[3] = {std::max(int(rpm / kMainRateRpm * kMainRate), kMainLeastRate), int(rpm / kLowRateRpm * kLoopRate),
                          int(rpm / kHighRateRpm * kLoopRate)};
    // The two fades overlap between 2000 and 6000 rpm. At 3000 rpm the low loop is still at full
    // and the high one at half; at 4500 the low one is at half and the high one at full.
    const float lowFactor = std::clamp(2.0f - rpm / kLowFadeRpm, 0.0f, 1.0f);
    const float highFactor = std::clamp((rpm - kHighFadeStart) / kHighFadeLength, 0.0f, 1.0f);
    const float base = kBaseVolume + kThrottleVolume * drawnState.throttle;
    const float volumes[3] = {base, base * lowFactor, base * highFactor};

    const int surface = GetDominantSurface();
    if (skidSounds) {
        const std::int32_t* levels = drawnState.effects.skidLevels;
        // The four wheels' levels are summed because one sound serves the whole car, on the
        // surface chosen for all wheels.
        skidSounds->Update(levels[0] + levels[1] + levels[2] + levels[3], surface, p, v);
    }
    if (slipSounds)
        slipSounds->Update(drawnState.effects.skidSoundLevel, surface, p, v);
    if (spinSounds)
        spinSounds->Update(drawnState.effects.effectLevel, surface, p, v);

    for (int i = 0; i < 3; ++i) {
        Sound::SetPosition(engineSounds[i], p);
        Sound::SetVelocity(engineSounds[i], v);
        Sound::SetPlaybackRate(engineSounds[i], rates[i]);
        Sound::SetVolume(engineSounds[i], volumes[i]);
    }
    for (Sound* sound : {hornSound, boostSound, boostBeginSound, boostEndSound}) {
        Sound::SetPosition(sound, p);
        Sound::SetVelocity(sound, v);
    }
    // Loops are started only after their rate and volume are set, so none begins with old values.
    // An empty slot is skipped.
    for (Sound* sound : engineSounds) {
        if (sound && !Sound::IsPlaying(sound))
            Sound::Play(sound);
    }
    UpdateHorn(drawnState.effects.hornOn != 0);
    // A blow-off still playing is left to finish instead of being started again.
    if (blowOffPending && !Sound::IsPlaying(blowOffSound)) {
        Sound::SetPosition(blowOffSound, p);
        Sound::SetVelocity(blowOffSound, v);
        Sound::Play(blowOffSound);
    }
    if (ambientSoundsEnabled)
        UpdateAmbientSounds();
}

void Car::SetSoundEnabled(bool on)
{
    if (on) {
        SetSoundVolume(1.0f);
        UpdateSounds();
        soundsEnabled = 1;
    } else {
        SetSoundVolume(0.0f);
        soundsEnabled = 0;
    }
}

void Car::SetAmbientSoundsEnabled(bool on)
{
    // With the flag clear UpdateAmbientSounds is no longer called, so a wind loop left running
    // would have nothing to stop it.
    if (!on) {
        Sound::Stop(windSound);
        Sound::Stop(gearShiftSound);
    }
    ambientSoundsEnabled = on ? 1 : 0;
}

// For the engine loops and the wind this lasts only until their next update, which sets their
// volume afresh.
void Car::SetSoundVolume(float volume)
{
    for (const SurfaceSoundSet* set : {skidSounds.get(), slipSounds.get(), spinSounds.get()}) {
        if (set)
            Sound::SetVolume(set->GetCurrent(), volume);
    }
    for (Sound* sound : {boostSound, boostBeginSound, boostEndSound, hornSound, engineSounds[0], engineSounds[1],
                         engineSounds[2], windSound, gearShiftSound, blowOffSound, backfireSounds[0], backfireSounds[1],
                         backfireSounds[2]})
        Sound::SetVolume(sound, volume);
}

void Car::UpdateHorn(bool horn)
{
    if (!horn)
        return;
    if (Sound::IsPlaying(hornSound))
        Sound::Resume(hornSound);
    else
        Sound::Play(hornSound);
    // The request is used up once sounded, so the horn must be set again to go on.
    if (simulator)
        simulator->SetHorn(false);
}

int Car::GetDominantSurface() const
{
    int counts[10] = {};
    for (int i = 0; i < 4; ++i) {
        const int surface = drawnState.surface[i];
        if (surface >= 0 && surface < 10)
            ++counts[surface];
    }
    int best = 0;
    for (int k = 1; k < 10; ++k) {
        // Surface 0 wins only if no wheel reports another valid one: 0, 0, 0, 4 gives 4. Among the
        // others a tie goes to the lower index, so 2, 2, 5, 5 gives 2.
        if ((best == 0 && counts[k] != 0) || counts[k] > counts[best])
            best = k;
    }
    return best;
}

void Car::UpdateAmbientSounds()
{
    const Vector3& p = drawnState.position;
    const Vector3& v = drawnState.velocity;
    float wind = InterpolateTableClamped(4, kWindCurve, v.Length() * kMsToKmh);
    // At 100 km/h with a share of 0.4 the volume is 0.5 x 0.6 = 0.3; a full share stops the wind.
    if (simulator)
        wind *= 1.0f - simulator->GetSlipstreamShare();
    if (wind > 0.0f) {
        if (!Sound::IsPlaying(windSound))
            Sound::Play(windSound);
        Sound::SetVolume(windSound, wind);
        Sound::SetPosition(windSound, p);
        Sound::SetVelocity(windSound, v);
    } else {
        Sound::Stop(windSound);
    }

    // -1 marks that no gear has been seen yet. Taking the current one first keeps the first update
    // from sounding a shift.
    if (lastGear == -1)
        lastGear = drawnState.gear;
    if (drawnState.gear != lastGear) {
        lastGear = drawnState.gear;
        if (Sound::IsPlaying(gearShiftSound))
            Sound::Resume(gearShiftSound);
        else
            Sound::Play(gearShiftSound);
    }
    Sound::SetPosition(gearShiftSound, p);
    Sound::SetVelocity(gearShiftSound, v);
}
