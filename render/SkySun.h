#pragma once
// SkySun: the sun of a course's sky: its lens flares, faded by how much of the sun is visible.
//
// The sun keeps the course's sun direction and distance from wherever the camera is. Each frame
// an occlusion query counts the pixels of a quad at the sun that pass the depth test behind
// everything drawn so far; the flares (the sky's "lensFlare" entries: a material, a place along
// the line from the sun (0) through the screen centre (1), and a size as a multiple of the sun's
// half-size) are drawn additively with alpha = visible share. The answer comes from the previous
// frame's query, so the flares lag the picture by one frame.
//
//     SkySun* sun = new SkySun(camera, course->GetSunPosition(), "clearNoon", device.GetViewport());
//     scene->AddChild(sun);        // submitted with the scene; draws in its first flare's layer
//
// Without occlusion queries, or without flares, the sun draws nothing. Main thread only, with the
// GL context current.

#include "core/Vector.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/Node.h"

#include <cstdint>
#include <vector>

class Camera;

struct LensFlare {
    Material* material = nullptr;  // one reference
    float scale = 0.0f;            // size: a multiple of the sun's half-size
    float distance = 0.0f;         // 0 at the sun, 1 at the screen centre
};

class SkySun : public Node, public Drawable {
public:
    // viewport: {left, top, right, bottom} in pixels (the device's).
    SkySun(Camera* camera, const Vector3& sunPosition, const char* skyName, const std::int32_t viewport[4]);
    ~SkySun() override;

    // Appends a flare (the sun takes a reference on material). Flares are drawn in order.
    void AddFlare(Material* material, float distance, float scale);
    // Queues the sun with its first flare's material and layer and aims the flare axis.
    void Submit(RenderQueue& queue, const Matrix4& parentWorld) override;
    // The flares, at alpha = the visible share of the sun measured last frame.
    void Draw() override;
    // Reads last frame's query result and draws this frame's query quad. The visible share.
    float MeasureVisibility();

    bool HasQuery() const { return query != 0; }
    int GetFlareCount() const { return static_cast<int>(flares.size()); }
    const Vector3& GetSunEye() const { return sunEye; }
    float GetHalfSize() const { return halfSize; }
    int GetTotalSamples() const { return totalSamples; }
    float GetFlareLength() const { return flareLength; }
    const Vector3& GetFlareAxis() const { return flareAxis; }
    float GetLastVisibility() const { return lastVisibility; }

private:
    // The "lensFlare" children of the data node "sky.<skyName>".
    void LoadFlares(const char* skyName);
    void DrawFlare(const LensFlare& flare, const Vector3& centre, float visibility);

    std::vector<LensFlare> flares;
    Vector3 sunPosition;          // direction and distance as the course gives them
    float sunDistance = 0.0f;
    float halfSize = 0.0f;        // sunDistance / 25
    Vector3 sunEye;               // the sun in eye space at the last submission
    float flareLength = 0.0f;     // from the sun to the screen centre at its distance
    Vector3 flareAxis;            // unit, from the sun towards the screen centre
    int totalSamples = 0;         // pixels of the sun's quad when wholly visible
    unsigned query = 0;           // GL occlusion query, 0 without queries
    float lastVisibility = 0.0f;  // what the last Draw measured
    MaterialParams params;        // flares take no per-drawable inputs
};
