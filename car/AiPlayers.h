#pragma once
// The AI players of offline races, read from the data root's "ai" (Data/ai.g): each "player"
// with its name, driver and skill and car factors (numbers default to 1.0), and the quick race's
// difficulty factors under "setup.quickRace.difficulty".
//
//   LoadAiPlayers();                                   // once the data root is loaded
//   ApplyAiPlayerSetup(0, *controller, 1.0f, 2);       // player 0, normal quick race
//
// ApplyAiPlayerSetup gives the controller the player's skills and the car's simulator the race
// rules for torque, tyre wear and grip (the simulator must exist: place the car first).

#include <string>
#include <vector>

class AiController;

struct AiPlayer {
    std::string name = "ai_name_anonn";
    std::string driver;
    float attemptLatG = 1.0f;
    float attemptLongG = 1.0f;
    float aggressive = 1.0f;
    float frontalArea = 1.0f;
    float friction = 1.0f;
    float torque = 1.0f;
    float tirewear = 1.0f;
};

// Reads the table again; false (logged) when the data root has no "ai".
bool LoadAiPlayers();
const std::vector<AiPlayer>& GetAiPlayers();

// quickRaceDifficulty: 1 easy, 2 normal, 3 hard for an offline quick race, 0 otherwise (factor
// 1). False (logged) for an unknown player id or a controller without a simulator.
bool ApplyAiPlayerSetup(int playerId, AiController& controller, float scale, int quickRaceDifficulty = 0);
