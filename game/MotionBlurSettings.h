#pragma once
// MotionBlurSettings: how strongly the race blurs the picture, from "gfx.motionBlur" of the data
// root: the booster's factors, the strength by speed and by the angle between the view and the
// car's motion, and the strength of the blur filter itself.
//
//     MotionBlurSettings blur = LoadMotionBlurSettings(GetDataRoot());
//     float strength = blur.Strength(speedKmh, Vector3::Dot(cameraForward, velocity.Normalized()));
//
// "gfx.motionBlur.speed" and ".angle" list up to five points each ("kph" or "angle" in degrees,
// and "value"); points out of order are sorted (logged). Missing tables keep the defaults, said
// once each: "No blur data for booster.", "No blur speed data.", "No blur angle data.".

#include "core/Vector.h"

class DataNode;

struct MotionBlurSettings {
    static constexpr int kTableCapacity = 5;

    float rocketFactor = 0.05f;
    float torqueFactor = 0.0005f;
    float maxValue = 0.9f;
    // (km/h, strength), ascending.
    int speedCount = 3;
    float speed[2 * kTableCapacity] = {0.0f, 0.0f, 10.0f, 0.0f, 300.0f, 1.0f};
    // (cosine of the angle, factor), ascending.
    int angleCount = 3;
    float angle[2 * kTableCapacity] = {0.0f, 0.2f, 0.7f, 0.3f, 1.0f, 1.0f};
    bool hasNormal = false;   // "intensity.normal" was given
    float normal = 0.6f;      // the blur filter's strength

    // The strength at speedKmh when the view and the motion make an angle of the given cosine:
    // the speed table (clamped to its ends), times the angle table at |cos| when above 0.
    float Strength(float speedKmh, float cosAngle) const;
};

MotionBlurSettings LoadMotionBlurSettings(const DataNode* root);

// The samples of the option "motionBlur": 0 (off) to 8; an integer outside is brought back into
// that range by the option itself.
int MotionBlurSamples();
