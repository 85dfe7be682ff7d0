#pragma once
// What the tests of the effects a race shows share: which live particles came from an effect.

#include "render/EffectSystem.h"

// Whether the particle was born of one of the effect's emitter descriptions.
inline bool IsParticleOf(const EffectParticle& particle, const EffectDef* effect)
{
    return effect && particle.definition >= effect->emitters && particle.definition < effect->emitters + effect->count;
}

// How many live particles of the system came from the effect.
inline int ParticlesOf(const EffectSystem& system, const EffectDef* effect)
{
    int count = 0;
    for (int i = 0; effect && i < system.GetParticleCount(); ++i)
        count += IsParticleOf(system.GetParticle(i), effect) ? 1 : 0;
    return count;
}
