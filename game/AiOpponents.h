#pragma once
// The AI players of offline races, read from the data root's "ai": every child whose name is an
// id of the ID catalog type "ai" is one player (at most kMaxAiPlayers), with its display name
// (a string-table key), its driver and its driving and car factors (1.0 when absent). The
// quick race's difficulty factors are "ai.setup.quickRace.difficulty" (easy, normal, hard).
//
//     LoadAiPlayers();                                          // each offline profile load
//     ApplyAiPlayerSetup(seat.aiPlayerId, controller, seat.skill,
//                        GetQuickRaceDifficultyFactor(difficulty));
//
// ApplyAiPlayerSetup gives the controller the player's driving skills and the car's simulator
// (it must exist: place the car first) the frontal-area, torque, tyre-wear and grip factors.
// A factor of the data that is no finite number is taken as 1.0 (logged). Seating opponents in
// a room is game/AiSeating.h's. Main thread only.

#include <cstdint>

class AiController;

// The table holds this many AI players.
constexpr int kMaxAiPlayers = 11;
// An AI name keeps at most 16 characters.
constexpr int kAiNameSize = 17;

struct AiPlayer {
    char16_t name[kAiNameSize] = {};   // display text of the entry's "name" key
    std::int32_t aiId = 0;             // the entry's id of the catalog type "ai"
    std::int32_t driverId = -1;        // "driver" in the catalog type "driver"; -1 none
    float attemptLatG = 1.0f;          // share of the cornering grip it dares to use
    float attemptLongG = 1.0f;         // share of the braking grip
    float aggressive = 1.0f;
    float frontalArea = 1.0f;
    float friction = 1.0f;
    float torque = 1.0f;
    float tirewear = 1.0f;
};

// The factors an AI player's car races with.
struct AiCarFactors {
    float frontalArea = 1.0f;   // 0..10
    float torque = 1.0f;        // 0..100
    float tireWear = 1.0f;      // 0..100
    float friction = 1.0f;      // 0.1..10
};

// Refills the table from "ai"; false (logged "Can't Load AI Players", table unchanged) without
// it. Entries beyond kMaxAiPlayers are logged and ignored.
bool LoadAiPlayers();
int GetAiPlayerCount();
// Entry i of the table (0 <= i < count), or null.
const AiPlayer* GetAiPlayer(int index);
// The entry with that AI id, or null.
const AiPlayer* FindAiPlayer(int aiId);
// Empties the table (tests).
void ClearAiPlayers();

// The quick-race factor of a difficulty (1 easy, 2 normal, 3 hard); 1.0 when the data has none.
float GetQuickRaceDifficultyFactor(int difficulty);
// frontal area, torque x skill x difficulty, tyre wear, friction x skill x difficulty, each
// clamped to its range (a product that is no finite number gives 1.0).
AiCarFactors ComputeAiCarFactors(const AiPlayer& player, float skill, float difficulty);
// False (logged) for an AI id without an entry or a controller without a simulator.
bool ApplyAiPlayerSetup(int aiId, AiController& controller, float skill, float difficulty);
