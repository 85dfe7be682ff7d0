/*
 * Keeps the table of computer drivers in one file-wide vector and turns an entry into settings on
 * a controller and its car's simulator. Loading fills the vector from the data root; applying
 * indexes into it, so a player id is simply a position in table order, and no id is accepted
 * before a load has found entries. The difficulty factor is looked up in the data root at each
 * application instead of being kept with the table.
 */
#include "car/AiPlayers.h"

#include "car/AiController.h"
#include "car/Car.h"
#include "car/ClientSimulator.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/Log.h"

#include <algorithm>

namespace {

std::vector<AiPlayer> gAiPlayers;

}  // namespace

bool LoadAiPlayers()
{
    // Cleared before the lookup, so a failed load leaves an empty list and not the previous
    // players.
    gAiPlayers.clear();
    const DataNode* root = GetDataRoot();
    const DataNode* table = root ? root->Find("ai") : nullptr;
    if (!table) {
        LogError("AiPlayers: no AI player table; key=ai");
        return false;
    }
    for (const DataNode* node : table->FindAll("player[]")) {
        AiPlayer player;
        player.name = node->GetString("name", "ai_name_anonn");
        player.driver = node->GetString("driver", "");
        player.attemptLatG = node->GetFloat("attemptLatG", 1.0f);
        player.attemptLongG = node->GetFloat("attemptLongG", 1.0f);
        player.aggressive = node->GetFloat("aggressive", 1.0f);
        player.frontalArea = node->GetFloat("frontalArea", 1.0f);
        player.friction = node->GetFloat("friction", 1.0f);
        player.torque = node->GetFloat("torque", 1.0f);
        player.tirewear = node->GetFloat("tirewear", 1.0f);
        gAiPlayers.push_back(player);
    }
    return true;
}

const std::vector<AiPlayer>& GetAiPlayers() { return gAiPlayers; }

bool ApplyAiPlayerSetup(int playerId, AiController& controller, float scale, int quickRaceDifficulty)
{
    if (playerId < 0 || playerId >= int(gAiPlayers.size())) {
        LogError("AiPlayers: no such AI player; id=%d count=%d", playerId, int(gAiPlayers.size()));
        return false;
    }
    const AiPlayer& player = gAiPlayers[std::size_t(playerId)];
    float difficulty = 1.0f;
    // The range check also guards the index into kLevels; any other value, or a missing table,
    // keeps the factor at 1.
    if (quickRaceDifficulty >= 1 && quickRaceDifficulty <= 3) {
        static const char* const kLevels[] = {"easy", "normal", "hard"};
        const DataNode* root = GetDataRoot();
        const DataNode* levels = root ? root->Find("ai.setup.quickRace.difficulty") : nullptr;
        if (levels)
            difficulty = levels->GetFloat(kLevels[quickRaceDifficulty - 1], 1.0f);
    }
    // The skills go in before the simulator is looked for, so they stay set even when the call
    // then returns false.
    controller.SetSkills(player.attemptLatG, player.attemptLongG, player.aggressive);
    ClientSimulator* simulator = controller.GetCar() ? controller.GetCar()->GetSimulator() : nullptr;
    if (!simulator) {
        LogError("AiPlayers: the AI's car has no simulator; id=%d", playerId);
        return false;
    }
    // The frontal-area factor scales the drag area (the simulator's area factor).
    simulator->areaFactor = std::clamp(player.frontalArea, 0.0f, 10.0f);
    // Scale and difficulty act on torque and grip only: torque 1.1, scale 1.0 and difficulty 0.9
    // give 0.99.
    simulator->rules.ruleTorqueFactor = std::clamp(player.torque * scale * difficulty, 0.0f, 100.0f);
    simulator->rules.ruleTireWearFactor = std::clamp(player.tirewear, 0.0f, 100.0f);
    // Grip is held at 0.1 or more, while torque and tyre wear may go down to 0.
    simulator->rules.ruleGripFactor = std::clamp(player.friction * scale * difficulty, 0.1f, 10.0f);
    return true;
}
