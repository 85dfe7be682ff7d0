#pragma once
// The driving-licence tests with their objectives ("license"): a client scene with a 3-D world.

#include "scenes/ClientScene.h"

class LicenseScene : public ClientScene {
public:
    LicenseScene() : ClientScene(kPhysics) {}
};
