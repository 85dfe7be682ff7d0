/*
 * Keeps a table of AI players read from the data tree and turns an entry into settings for a car's
 * controller and simulator. LoadAiPlayers has to run before the lookups find anything, and
 * ApplyAiPlayerSetup then goes by aiId. Factors that are not finite are replaced by 1.0 on
 * reading, and the computed car factors are also clamped. Pointers returned by the lookups lead
 * into the shared table, whose entries the next load overwrites.
 */
#include "game/AiOpponents.h"

#include "car/AiController.h"
#include "car/Car.h"
#include "car/ClientSimulator.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"

#include <algorithm>
#include <cmath>

namespace {

// Only the first gPlayerCount entries are valid; clearing resets the count and leaves the old data
// in place.
AiPlayer gPlayers[kMaxAiPlayers];
int gPlayerCount = 0;

// A missing key gives 1.0, which is neutral in the products built from these factors.
float ReadFactor(const DataNode* node, const char* key)
{
    const float value = node->GetFloat(key, 1.0f);
    if (std::isfinite(value))
        return value;
    LogError("AiOpponents: factor is no number, 1.0 used; player=%s key=%s", node->Name(), key);
    return 1.0f;
}

// The finite test is needed because std::clamp passes a NaN through, and a product of finite
// factors can still overflow to infinity.
float Clamped(float value, float low, float high)
{
    return std::isfinite(value) ? std::clamp(value, low, high) : std::clamp(1.0f, low, high);
}

}  // namespace

bool LoadAiPlayers()
{
    const DataNode* root = GetDataRoot();
    const DataNode* table = root ? root->Find("ai") : nullptr;
    // This return comes before the count is reset, so a missing table leaves the earlier players
    // available.
    if (!table) {
        LogError("Can't Load AI Players");
        return false;
    }
    gPlayerCount = 0;
    for (const DataNode* node = table->FirstChild(); node; node = node->Next()) {
        // A node whose name has no id in the catalog is skipped without using up a slot.
        const int id = IdCatalog::IdOf("ai", node->Name());
        if (id < 0)
            continue;
        // Going on instead of stopping logs each surplus player by name.
        if (gPlayerCount == kMaxAiPlayers) {
            LogWarning("AiOpponents: more AI players than the table holds, ignored; player=%s", node->Name());
            continue;
        }
        AiPlayer& player = gPlayers[gPlayerCount++];
        // The slot may still hold a player from an earlier load, so it is reset before being
        // filled.
        player = AiPlayer();
        SafeWcscpy(player.name, kAiNameSize, LookupString(node->GetString("name", "ai_name_anonn")));
        player.aiId = id;
        player.driverId = IdCatalog::IdOf("driver", node->GetString("driver", ""));
        player.attemptLatG = ReadFactor(node, "attemptLatG");
        player.attemptLongG = ReadFactor(node, "attemptLongG");
        player.aggressive = ReadFactor(node, "aggressive");
        player.frontalArea = ReadFactor(node, "frontalArea");
        player.friction = ReadFactor(node, "friction");
        player.torque = ReadFactor(node, "torque");
        player.tirewear = ReadFactor(node, "tirewear");
    }
    return true;
}

int GetAiPlayerCount()
{
    return gPlayerCount;
}

const AiPlayer* GetAiPlayer(int index)
{
    // The index is checked against the loaded count, not the array size, so stale entries cannot
    // be reached.
    return index >= 0 && index < gPlayerCount ? &gPlayers[index] : nullptr;
}

const AiPlayer* FindAiPlayer(int aiId)
{
    for (int i = 0; i < gPlayerCount; ++i)
        if (gPlayers[i].aiId == aiId)
            return &gPlayers[i];
    return nullptr;
}

void ClearAiPlayers()
{
    gPlayerCount = 0;
}

float GetQuickRaceDifficultyFactor(int difficulty)
{
    static const char* const kLevels[] = {"easy", "normal", "hard"};
    const DataNode* root = GetDataRoot();
    const DataNode* levels = root ? root->Find("ai.setup.quickRace.difficulty") : nullptr;
    // Difficulty counts from 1, so 2 reads "normal" at index 1. Anything outside 1 to 3 leaves the
    // factor at 1.0.
    if (!levels || difficulty < 1 || difficulty > 3)
        return 1.0f;
    const float factor = levels->GetFloat(kLevels[difficulty - 1], 1.0f);
    if (std::isfinite(factor))
        return factor;
    LogError("AiOpponents: difficulty factor is no number, 1.0 used; level=%s", kLevels[difficulty - 1]);
    return 1.0f;
}

AiCarFactors ComputeAiCarFactors(const AiPlayer& player, float skill, float difficulty)
{
    AiCarFactors factors;
    factors.frontalArea = Clamped(player.frontalArea, 0.0f, 10.0f);
    // Skill and difficulty scale torque and friction, not drag or tire wear: torque 1.2 with skill
    // 0.5 and difficulty 1.5 gives 0.9.
    factors.torque = Clamped(player.torque * skill * difficulty, 0.0f, 100.0f);
    factors.tireWear = Clamped(player.tirewear, 0.0f, 100.0f);
    // The lower bound is above zero, unlike the others, so a skill of 0 still leaves a grip factor
    // of 0.1.
    factors.friction = Clamped(player.friction * skill * difficulty, 0.1f, 10.0f);
    return factors;
}

bool ApplyAiPlayerSetup(int aiId, AiController& controller, float skill, float difficulty)
{
    const AiPlayer* player = FindAiPlayer(aiId);
    if (!player) {
        LogError("AiOpponents: no such AI player; aiId=%d", aiId);
        return false;
    }
    // The skills are set before the simulator is looked up, so a false result for a missing
    // simulator still leaves the controller changed.
    controller.SetSkills(player->attemptLatG, player->attemptLongG, player->aggressive);
    ClientSimulator* simulator = controller.GetCar() ? controller.GetCar()->GetSimulator() : nullptr;
    if (!simulator) {
        LogError("AiOpponents: the AI's car has no simulator; aiId=%d", aiId);
        return false;
    }
    const AiCarFactors factors = ComputeAiCarFactors(*player, skill, difficulty);
    // The frontal-area factor scales the drag area (the simulator's area factor).
    simulator->SetAreaFactor(factors.frontalArea);
    simulator->SetRuleTorqueFactor(factors.torque);
    simulator->SetRuleTireWearFactor(factors.tireWear);
    simulator->SetRuleGripFactor(factors.friction);
    return true;
}
