#pragma once
// Account name and password, the way online ("login"): a client scene of windows only.

#include "scenes/ClientScene.h"

class LoginScene : public ClientScene {
public:
    LoginScene() = default;
};
