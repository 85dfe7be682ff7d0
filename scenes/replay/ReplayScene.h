#pragma once
// Watching a finished race again ("replay"): a client scene with a 3-D world.

#include "scenes/ClientScene.h"

class ReplayScene : public ClientScene {
public:
    ReplayScene() : ClientScene(kPhysics) {}
};
