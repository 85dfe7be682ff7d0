#pragma once
// EffectsRandom: the generator of what the player only sees or hears (particles, flames, sound
// variants, the camera's shake). Those draws follow the frame rate, the picture and the sound
// device; drawn from GlobalRandom() they would change the computer drivers' choices, so that a race
// ran differently with its sparks shown than without. Nothing that decides how a race runs draws
// from it. Main thread only; the start-up seeds it, a test seeds it for reproducible pictures.
//
//   const int flame = EffectsRandom().RandomIntBelow(0, kFlames);

#include "core/Random.h"

MersenneTwister& EffectsRandom();
