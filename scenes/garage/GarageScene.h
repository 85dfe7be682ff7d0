#pragma once
// The garage ("newGarage"): the player's cars, the shops and the way into races. A client scene
// with a 3-D world (the car on show); its windows come from the UI data.

#include "scenes/ClientScene.h"

class NewGarageScene : public ClientScene {
public:
    NewGarageScene() : ClientScene(kPhysics) {}
};
