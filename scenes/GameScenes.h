#pragma once
// The game's scenes, by the names the scene switches use: "newGarage", "license", "login",
// "logo", "racing" and "replay" ("debug" is the engine's DebugScene).
//
// Each is a complete, empty client scene (a listener of the game session) that the scene
// manager loads from its definition with Scene::Load: its virtual screen, cameras and windows
// come from the UI data. What each scene does on top (the logo movies, the login dialogue, the
// garage, the race and its state machine, the replay) is the game's, and grows in these classes.
//
//     RegisterClass<LogoScene>(sceneManager->GetSceneRegistry(), "logo");

#include "scenes/ClientScene.h"
#include "scenes/LogoScene.h"

// The garage: the player's cars, the shops and the way into races.
class NewGarageScene : public ClientScene {
public:
    NewGarageScene() : ClientScene(kPhysics) {}
};

// The driving-licence tests with their objectives.
class LicenseScene : public ClientScene {
public:
    LicenseScene() : ClientScene(kPhysics) {}
};

// Account name and password, the way online.
class LoginScene : public ClientScene {
public:
    LoginScene() = default;
};

// A race: countdown, laps, results and rewards.
class RacingScene : public ClientScene {
public:
    RacingScene() : ClientScene(kPhysics) {}
};

// Watching a finished race again.
class ReplayScene : public ClientScene {
public:
    ReplayScene() : ClientScene(kPhysics) {}
};
