#pragma once
// The game's scenes, by the names the scene switches use: "debug", "newGarage", "license",
// "login", "logo", "racing" and "replay", one folder each under scenes/.
//
// Each is a client scene (a listener of the game session) that the scene manager loads from its
// definition with Scene::Load: its virtual screen, cameras and windows come from the UI data. What
// each scene does on top (the logo movies, the login dialogue, the garage, the race and its
// state machine, the replay) grows in its own folder.
//
//     RegisterClass<LogoScene>(sceneManager->GetSceneRegistry(), "logo");

#include "scenes/debug/DebugScene.h"
#include "scenes/garage/GarageScene.h"
#include "scenes/license/LicenseScene.h"
#include "scenes/login/LoginScene.h"
#include "scenes/logo/LogoScene.h"
#include "scenes/race/RacingScene.h"
#include "scenes/replay/ReplayScene.h"
