#include "car/AiController.h"

#include "car/Car.h"
#include "car/ClientSimulator.h"
#include "car/Replay.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "world/Entity.h"

#include <cstdio>

namespace {

constexpr int kJumpModeReplays = 5;  // ai01 .. ai05

}  // namespace

std::string AiController::ReferenceReplayPath(const char* courseFolder, bool jumpMode, int pick)
{
    const ResourceManager* resources = GetResourceManager();
    std::string path = resources ? resources->Prefix() : "Resource";
    path += "/";
    path += courseFolder ? courseFolder : "";
    char name[32];
    std::snprintf(name, sizeof(name), "/ai%02d.qvr", jumpMode ? pick : 1);
    path += name;
    return path;
}

void AiController::LoadReferenceLine(const char* courseFolder, SceneEnv* scene, bool jumpMode)
{
    const int pick = jumpMode ? GlobalRandom().RandomIntBelow(1, kJumpModeReplays + 1) : 1;
    ReplayData replay;
    if (!ReadReplay(replay, ReferenceReplayPath(courseFolder, jumpMode, pick).c_str())) {
        SetActive(false);
        return;
    }
    for (ReferenceLine& line : altLines)
        line.clear();
    altLineCount = 0;
    baseLine.clear();
    mainLine.clear();
    pitLapIndex = 0;

    firstLap = 3;
    if (!replay.states.empty() && RecordLap(replay.states.back()) < 4)
        firstLap = 1;
    if (jumpMode)
        firstLap = 0;
    if (ExtractLine(replay, firstLap)) {
        for (int lap = firstLap + 1; lap < kAiLastExtractedLap && ExtractLine(replay, lap); ++lap) {
        }
    }
    if (altLineCount == 0) {
        SetActive(false);
        return;
    }
    pitLapIndex = ExtractBaseLine(replay, baseLine);
    for (int i = 0; i < altLineCount; ++i)
        PrepareLine(altLines[std::size_t(i)], scene, jumpMode);
    PrepareLine(baseLine, scene, jumpMode);
    mainLine = altLines[std::size_t(GlobalRandom().RandomIntBelow(0, altLineCount))];
}

bool AiController::ExtractLine(const ReplayData& replay, int lap)
{
    if (altLineCount >= kAiAltLineSlots)
        return false;
    if (!ExtractLapLine(replay, lap, altLines[std::size_t(altLineCount)]))
        return false;
    ++altLineCount;
    return true;
}

bool AiController::ComputeLimits(LineLimits& limits) const
{
    if (!car || !car->GetParams())
        return false;
    const ClientSimulator* simulator = car->GetSimulator();
    const float grip = simulator ? simulator->GetRaceRules().ruleGripFactor : 1.0f;
    limits = ComputeLineLimits(*car->GetParams(), grip, attemptLatG, attemptLongG);
    return true;
}

void AiController::PrepareLine(ReferenceLine& line, SceneEnv* scene, bool jumpMode)
{
    LineLimits limits;
    if (!ComputeLimits(limits))
        return;
    PrepareReferenceLine(line, limits, scene, jumpMode);
}

void AiController::TakeSharedLine(const ReferenceLine& line)
{
    mainLine = line;
    LineLimits limits;
    if (ComputeLimits(limits))
        ProfileReferenceLine(mainLine, limits, world);
}

std::size_t AiController::FindNearestPoint() const
{
    const Entity* entity = car ? car->GetEntity() : nullptr;
    if (!entity)
        return 0;
    const Vector3 probe = entity->GetPosition() + entity->GetOrientation().RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    return FindNearestLinePoint(mainLine, probe);
}
