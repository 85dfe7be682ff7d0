#pragma once
// CarParticles and CarParticleElem: the pebbles, dust, smoke and grass a car's wheels throw up.
//
// Each car owns one particle store of four pools (0 pebble, 1 dust, 2 smoke, 3 grass; at most 1000
// particles each, their storage grown as they fill: most races fill them to a few dozen) and one
// CarParticleElem node that draws it as turning sprites. The car emits where a smoking wheel
// touches the ground; the surface under the wheel chooses the kinds by its emission ratios;
// particles fly under gravity and air drag, grow, fade and die.
//
//     LoadParticleSettings();                 // once: "particle.baseParticles", "...surfaceParticles"
//     CarParticles particles;
//     particles.Emit(kSurfaceRoad, contact, 2, carVelocity, direction);
//     particles.Update(0.016f);
//     elem->SetParticles(&particles);         // the node queues one sprite group per pool
//
// Data: "particle.baseParticles.<kind>" gives "material", "velocity" (upward m/s), "spread" (a
// spreading particle keeps its velocity once it no longer rises), "radius.initial", "radius.rate",
// "color.initialMin", "color.initialMax", "color.rate", "alpha.initial", "alpha.rate";
// "particle.surfaceParticles.<surface>.composedOf" lists kinds with their emission ratio.
// Random numbers come from the global generator. A pool allocates only when it holds more particles
// than ever before, a few times at most. 
// Main thread only.

#include "core/Matrix.h"
#include "core/RefPtr.h"
#include "core/Vector.h"
#include "render/Drawable.h"
#include "render/Material.h"
#include "render/Node.h"

#include <string>
#include <vector>

enum CarParticleKind {
    kParticlePebble = 0,
    kParticleDust = 1,
    kParticleSmoke = 2,
    kParticleGrass = 3,
    kParticleKindCount = 4,
};

// The surface particle pools by their names in the course data: 0 "pebble", 1 "dust", 2 "smoke",
// 3 "grass" (exact); else kSurfaceParticleKindCount.
constexpr int kSurfaceParticleKindCount = kParticleKindCount;
int SurfaceParticleKindFromName(const char* name);

struct ParticleTypeSettings {
    std::string material;
    float velocity = 0.0f;      // m/s upwards at birth
    bool spread = false;
    float radiusInitial = 0.0f;
    float radiusRate = 0.0f;    // per second
    float colorMin = 0.0f;      // grey level at birth, drawn between min and max
    float colorMax = 0.0f;
    float colorRate = 0.0f;
    float alphaInitial = 0.0f;
    float alphaRate = 0.0f;
};

// Reads the kinds' settings and the surfaces' emission ratios from the data root (missing keys
// read 0; a kind the data lacks stays as it was).
void LoadParticleSettings();
const ParticleTypeSettings& GetParticleTypeSettings(int kind);
void SetParticleTypeSettings(int kind, const ParticleTypeSettings& settings);
// The emission ratio of a kind on a surface (0..9); 0 when the surface throws none of it.
float GetSurfaceParticleRatio(int surface, int kind);
void SetSurfaceParticleRatio(int surface, int kind, float ratio);

struct CarParticle {
    Vector3 position;
    Vector3 velocity;
    float r, g, b, alpha;
    float radius;
    float angle;
    float spin;
};

class CarParticles {
public:
    static constexpr int kPoolSize = 1000;
    static constexpr int kPoolFirstGrowth = 64;       // particles a pool makes room for at first
    static constexpr float kMaxStepSeconds = 0.05f;   // the longest single step of the motion
    static constexpr float kMaxFrameSeconds = 1.0f;   // a longer frame counts as this long

    struct Pool {
        int count = 0;                          // the live particles: the first count of particles
        std::vector<CarParticle> particles;     // never more than kPoolSize
    };

    // Empty pools; the settings are read once on the first construction when nobody read them.
    CarParticles();

    // count particles at point for each kind of the surface (each drawn by its ratio), thrown
    // along with the car's velocity; a full pool takes no more. direction is the wheel's rolling
    // direction (kept for the drawing's use).
    void Emit(int surface, const Vector3& point, int count, const Vector3& velocity, const Vector3& direction);
    // Ages and moves every particle over seconds, in steps of at most kMaxStepSeconds (a frame
    // counts at most kMaxFrameSeconds).
    void Update(float seconds);
    void Clear();

    const Pool& GetPool(int kind) const { return pools[kind]; }
    int GetTotalCount() const;

private:
    void Step(float seconds);

    Pool pools[kParticleKindCount];
};

// One pool's sprites in eye space, drawn with the kind's material as one array of quads.
class DrawParticleGroup : public Drawable {
public:
    struct Vertex {
        float x, y, z;     // eye space
        float u, v;
        float r, g, b, a;
    };

    // Rebuilds the quads from the pool's particles under the view matrix: every one with a
    // stride of 1, otherwise about one in stride, each particle kept or left the same way from
    // frame to frame, its alpha times alphaScale (at most 1) so that the thinned cloud keeps its
    // density. projectionX and projectionY are the projection's x and y scale; returns the
    // share of the screen the quads cover, overlaps counted. No allocation once grown.
    float Build(const CarParticles::Pool& pool, const Matrix4& view, int stride, float alphaScale, float projectionX,
                float projectionY);
    void Draw() override;
    int GetSpriteCount() const { return static_cast<int>(vertices.size() / 4); }

    RefPtr<Material> material;
    std::vector<Vertex> vertices;   // four a sprite, in drawing order
    float depth = 0.0f;             // average eye-space z
    MaterialParams params;
};

class CarParticleElem : public Node {
public:
    // What one view draws of a car's particles at most, however many fly: a crash or a long
    // burnout thins the cloud (its alpha raised to keep its density) rather than the frame rate.
    static constexpr int kMaxDrawnSprites = 400;
    static constexpr float kMaxScreenCover = 3.0f;   // the quads' area, in whole screens

    CarParticleElem();
    ~CarParticleElem() override;

    // The store to draw (not owned; null draws nothing).
    void SetParticles(const CarParticles* store) { particles = store; }
    const CarParticles* GetParticles() const { return particles; }

    // One group per pool with particles and a material, in the material's layer, within the
    // caps above.
    void Submit(RenderQueue& queue, const Matrix4& parentWorld) override;
    // The sprites the last Submit queued, over every pool.
    int GetDrawnCount() const { return drawnCount; }

private:
    const CarParticles* particles = nullptr;
    DrawParticleGroup groups[kParticleKindCount];
    Matrix4 identity;
    int drawnCount = 0;
};
