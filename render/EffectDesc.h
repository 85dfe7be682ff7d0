#pragma once
// EffectDesc and EmitterDesc: a particle effect as the data tree describes it.
//
// An effect node holds one child per emitter description (at most 8): when particles start
// (startAge, duration), how many per second (emitBase plus terms for the emitter's speed and
// force), where they spawn and how they fly (position, velocity and acceleration shapes,
// presim), how long they live (maxAge, minZ), how they look (material, billboard, trail or
// screen trail, width, expand, colour keys over their life, at most 8) and the sound played when
// the emitter starts. Missing numbers are 0 and missing texts empty.
//
//     EffectDesc desc;
//     if (desc.Load(*root->Find("effect.exhaustFlame"))) system->AddEffect(desc);

#include "core/Vector.h"

#include <string>

class DataNode;

enum ParticleOrientation {
    kParticleBillboard = 0,    // a camera-facing quad turned by the particle's angle
    kParticleTrail = 1,        // a strip through the particle's own past positions
    kParticleScreenTrail = 2,  // a strip through the particle's place under past views
};

enum ParticleSpace {
    kParticleWorld = 0,  // flies free once emitted
    kParticleLocal = 1,  // stays in the emitter's frame
};

enum SpawnShapeKind {
    kSpawnBox = 0,      // each axis uniform in [-1, 1]
    kSpawnEllipse = 1,  // on the unit circle in x and y
    kSpawnSphere = 2,   // on the unit sphere
};

// base + the shape's random point scaled by extent, axis by axis.
struct SpawnShape {
    Vector3 base;
    int shape = kSpawnBox;
    Vector3 extent;
};

// A colour of the particle at a time of its life.
struct ParticleColorKey {
    int time = 0;     // ms: trunc(frac x lifetime)
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

struct EmitterDesc {
    static constexpr int kMaxColorKeys = 8;

    // Reads one emitter description. False (logged) for more than 8 colour keys.
    bool Load(const DataNode& node);

    int startAge = 0;          // ms of emitter age before this description emits
    int duration = 0;          // ms it emits after its start; 0 = for ever
    float emitBase = 0.0f;     // particles per second
    float emitVel = 0.0f;      // particles per second per unit of emitter speed
    float emitForce = 0.0f;    // particles per second per unit of emitter force
    float emitVariance = 0.0f; // stored, unused
    float velFactor = 0.0f;    // share of the emitter's velocity world-space particles take
    std::string material;
    int oriType = kParticleBillboard;
    int space = kParticleWorld;
    SpawnShape position;
    SpawnShape velocity;
    SpawnShape acceleration;   // only the base moves particles
    float drag = 0.0f;         // stored, unused
    float width = 0.0f;        // billboard half-size at age 0; trail half-width
    float expand = 0.0f;       // billboard half-size growth per ms
    float texRate = 0.0f;      // texture coordinate rate along trails
    float presim = 0.0f;       // seconds of flight done at spawn
    int maxAge = 0;            // ms
    int maxTrailAge = 0;       // ms of past a trail shows
    float minZ = 0.0f;         // lowest fall below the spawn point before the particle dies
    int colorKeyCount = 0;
    ParticleColorKey colorKeys[kMaxColorKeys];  // in order of time
    std::string sound;         // audio spec played when the emitter starts
    float volumeBase = 0.0f, volumeVel = 0.0f, volumeForce = 0.0f, volumeVariance = 0.0f;
};

struct EffectDesc {
    static constexpr int kMaxEmitters = 8;

    // One EmitterDesc per child of node, in order. False (logged) for more than 8 children or a
    // refused child.
    bool Load(const DataNode& node);

    int count = 0;
    EmitterDesc emitters[kMaxEmitters];
};
