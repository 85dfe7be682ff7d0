#pragma once
// Light: the one directional light of a scene, OpenGL light 0.
//
// Scenes and preview widgets build one from a LightDesc; node files carry lights of their own
// (Read takes one from a text node file); the course scales its light down for night races.
// The scene environment keeps the current light and the world pass applies it each frame with
// the frame's camera, so that shader programs get the light's direction in eye space
// (vertex-program parameter 2).
//
//     Light* light = new Light;
//     light->SetDesc(LightDesc());   // straight down, grey ambient, white diffuse
//     light->Enable();               // the device's default light colours, light 0 on
//     ... each frame, with the view matrix loaded: light->Apply(*camera);
//     light->Release();

#include "core/RefObject.h"
#include "core/Vector.h"

class Camera;
class TextReader;

struct LightDesc {
    Vector3 direction{0.0f, 0.0f, -1.0f};     // the direction in which the light shines
    float ambient[4] = {0.4f, 0.4f, 0.4f, 1.0f};
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

class Light : public RefObject {
public:
    Light();

    // toLight = -direction; the colours copied.
    void SetDesc(const LightDesc& desc);
    // The light of a text node file: a line with an integer (not used), then a line with the
    // shining direction; toLight is its negation and the colours are the LightDesc defaults.
    // Throws Error with the line reader's message and line when a line is missing or short.
    void Read(TextReader& reader);
    // Light 0's position (toLight, 0), given with the model-view matrix current at the call; with
    // shader programs also toLight turned by the camera's view matrix as vertex-program
    // parameter 2 (w = 0).
    void Apply(Camera& camera) const;
    // Gives the colours to the device as its default light colours and switches light 0 on.
    void Enable() const;
    // Multiplies r, g and b of the ambient and diffuse colours; alpha stays. Cumulative.
    void Scale(float ambientFactor, float diffuseFactor);

    const Vector3& GetToLight() const { return toLight; }
    const float* GetAmbient() const { return ambient; }
    const float* GetDiffuse() const { return diffuse; }

private:
    Vector3 toLight{0.0f, 0.0f, 1.0f};  // towards the light: the negated shining direction
    float ambient[4];
    float diffuse[4];
};
