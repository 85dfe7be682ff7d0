#pragma once
// EffectSystem: the particles of one scene (smoke, dust, sparks, light streaks) in one fixed
// pool: 64 effect definitions, 256 emitters and 2,048 particles, drawn through one scene node
// in the particle layer of the render queue.
//
// Effects are added once per scene from their data descriptions. Owners (cars, the toolkit's
// effect widget) create emitters, give them an effect and a placement they keep up to date,
// start, stop or trigger them, and destroy them when done. Each frame the scene updates the
// system with its elapsed time: particles age and die, running emitters emit. Drawing builds
// every particle's quads in eye space into one vertex array, grouped by material and form.
//
//     EffectSystem* effects = EffectSystem::Create();
//     EffectDef* flame = effects->AddEffect(desc);           // null when 64 are in use
//     EffectEmitter* exhaust = effects->CreateEmitter();      // null when 256 are in use
//     exhaust->SetEffect(flame);
//     exhaust->SetPlacement(&exhaustPlacement);               // owner's, read every update
//     exhaust->Start();
//     effects->Update(frameMs);
//     effects->DestroyEmitter(exhaust);                       // exhaust becomes null
//     EffectSystem::Destroy(effects);
//
// Emitters never move: a destroyed emitter's slot goes to a free list, so every other owner's
// handle stays valid. Particles of a local-space emitter that is destroyed keep the emitter's
// last frame. Everything lives in the one allocation; nothing is allocated per particle.
// Main thread only.

#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "render/EffectDesc.h"
#include "render/Material.h"
#include "render/VertexFormat.h"

#include <cstdint>
#include <string>
#include <vector>

class EffectNode;
class Sound;
class EffectSystem;
class EffectEmitter;

// Where an emitter is, kept by its owner and read by the emitter every update.
struct EmitterPlacement {
    Vector3 position;
    Quaternion rotation;
    Vector3 velocity;      // units per second
    float force = 0.0f;
};

// An emitter description with what the engine made of it.
struct EmitterDef {
    // Copies the description (material and sound are resolved by the system).
    void CopyFrom(const EmitterDesc& source) { desc = source; }

    EmitterDesc desc;
    Material* material = nullptr;  // one reference, or null
    Sound* sound = nullptr;        // owned, or null
};

struct EffectDef {
    int count = 0;
    EmitterDef emitters[EffectDesc::kMaxEmitters];
};

class EffectEmitter {
public:
    void SetEffect(const EffectDef* newEffect) { effect = newEffect; }
    // The owner's placement (may be null: the emitter then emits nothing).
    void SetPlacement(const EmitterPlacement* newPlacement)
    {
        placement = newPlacement;
        hasPrevious = false;
    }
    // Plays the definitions' sounds at the placement, restarts every stream and the age, and
    // activates.
    void Start();
    // Stops the sounds; particles already emitted live on.
    void Stop();
    // Emits during the next update only.
    void Trigger() { triggered = true; }

    bool IsActive() const { return active; }
    int GetAge() const { return age; }
    const EffectDef* GetEffect() const { return effect; }
    const EmitterPlacement* GetPlacement() const { return placement; }

private:
    friend class EffectSystem;
    void Restart();

    const EmitterPlacement* placement = nullptr;
    EmitterPlacement previousPlacement;          // at the end of the last update
    const EffectDef* effect = nullptr;
    int streams[EffectDesc::kMaxEmitters] = {};  // microseconds towards the next particle; -1 = not started
    int age = 0;                                 // ms since start
    bool active = false;
    bool triggered = false;
    bool wasTriggered = false;
    bool hasPrevious = false;
    bool inUse = false;                          // the slot belongs to an owner
    int nextFree = -1;                           // the next free slot while not in use
};

struct EffectParticle {
    // Where the particle is at age ms (local-space particles: in the emitter's current frame).
    Vector3 PositionAt(int ageMs) const;
    // The colour keys at age ms; white without keys.
    void ColorAt(int ageMs, float rgba[4]) const;

    Vector3 startPosition;
    Vector3 startVelocity;
    float angle = 0.0f;                   // radians
    int age = 0;                          // ms
    const EmitterDef* definition = nullptr;
    const EffectEmitter* emitter = nullptr;  // null once its emitter is gone
    Vector3 framePosition;                   // local space without emitter: the frame it kept
    Quaternion frameRotation;
};

// One vertex of the particle quads, in eye space.
struct ParticleVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float r, g, b, a;
};

// A run of quads drawn with one material and form.
struct ParticleBatch {
    Material* material;
    int oriType;
    int firstVertex;
    int vertexCount;
};

class EffectSystem {
public:
    static constexpr int kMaxEffects = 64;
    static constexpr int kMaxEmitters = 256;
    static constexpr int kMaxParticles = 2048;
    static constexpr int kMaxHistory = 64;
    static constexpr int kMaxTrailSegments = 32;

    // The model-view matrix of the effect node at an earlier frame.
    struct HistoryEntry {
        Matrix4 modelView;
        int age = 0;  // ms before the newest
    };

    static EffectSystem* Create();
    // Releases the materials and sounds of every definition, frees the system, nulls the pointer.
    static void Destroy(EffectSystem*& system);

    // The node to attach to the scene: it queues and draws the particles.
    EffectNode* GetNode() const { return node; }

    // A definition made from desc (null when 64 are in use); materials are looked up by name
    // (none for an empty name) and sounds made from their specs.
    EffectDef* AddEffect(const EffectDesc& desc);
    // A stopped emitter without effect; null when 256 are in use.
    EffectEmitter* CreateEmitter();
    // Gives the emitter's slot back and nulls the handle; null does nothing.
    void DestroyEmitter(EffectEmitter*& emitter);

    // Ages the particles and lets the running emitters emit; ms is the frame's elapsed time.
    void Update(int ms);
    void ClearParticles() { particleCount = 0; }

    // What the effect node's submission records: its model-view matrix and the camera's
    // projection (both kept by pointer until the next submission), and one history step.
    void RecordSubmission(const Matrix4* nodeModelView, const Matrix4* cameraProjection);

    // Builds the quads of every particle in eye space, sorted by material and form.
    void BuildVertices();
    const std::vector<ParticleVertex>& GetVertices() const { return vertices; }
    const std::vector<ParticleBatch>& GetBatches() const { return batches; }
    // Draws what BuildVertices built (additive blending, both faces).
    void DrawBatches();
    // BuildVertices, then DrawBatches: the effect node's draw.
    void Draw();

    int GetEffectCount() const { return effectCount; }
    int GetEmitterCount() const { return emitterCount; }
    int GetParticleCount() const { return particleCount; }
    const EffectParticle& GetParticle(int i) const { return particles[i]; }
    int GetHistoryCount() const { return historyCount; }
    const HistoryEntry& GetHistory(int i) const { return history[i]; }
    int GetLastFrameMs() const { return lastFrameMs; }

    // A random point of a spawn shape (global random generator).
    static Vector3 RandomInShape(const SpawnShape& shape);

private:
    EffectSystem();
    ~EffectSystem();
    void Emit(int stream, EffectEmitter& emitter, const EmitterDef& def, int ms);
    void BuildBillboard(const EffectParticle& p);
    void BuildTrail(const EffectParticle& p);
    void BuildScreenTrail(const EffectParticle& p);
    // Appends one strip of points (eye space) as quads, with the sides seen through projection.
    void AppendStrip(const Vector3* points, const float* vs, const float (*colors)[4], int count, const Vector3& ahead,
                     float width);

    int lastFrameMs = 0;
    int effectCount = 0;
    EffectDef effects[kMaxEffects];
    int emitterCount = 0;
    int firstFree = -1;   // the free list through EffectEmitter::nextFree
    int slotsUsed = 0;    // slots handed out at least once
    EffectEmitter emitters[kMaxEmitters];
    int particleCount = 0;
    EffectParticle particles[kMaxParticles];
    int historyCount = 0;
    HistoryEntry history[kMaxHistory];  // newest first
    const Matrix4* projection = nullptr;
    const Matrix4* modelView = nullptr;
    EffectNode* node = nullptr;               // one reference

    VertexFormat format;                      // of ParticleVertex
    MaterialParams params;                    // none of the drawable inputs: particles have none
    unsigned vertexBuffer = 0;                // GL stream buffer of the quads, 0 until the first draw
    std::vector<ParticleVertex> vertices;     // rebuilt each draw, capacity kept
    std::vector<ParticleBatch> batches;
    struct DrawOrder {
        const Material* material;
        int oriType;
        int index;
    };
    std::vector<DrawOrder> order;             // particles sorted for drawing
};
