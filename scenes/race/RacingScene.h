#pragma once
// A race ("racing"): countdown, laps, results and rewards. A client scene with a 3-D world.

#include "scenes/ClientScene.h"

class RacingScene : public ClientScene {
public:
    RacingScene() : ClientScene(kPhysics) {}
};
