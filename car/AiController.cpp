/*
 * Turns a course's recorded replay into the line one AI car drives. The line set is shared and
 * read-only, so DriveAlong copies the chosen line into mainLine and refits the speeds there;
 * loading, SwitchLine and TakeSharedLine all go through it. Set the car before loading, because
 * without its parameters the copy keeps the speeds it came with.
 */
#include "car/AiController.h"

#include "car/Car.h"
#include "car/ClientSimulator.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "world/Entity.h"

#include <cstdio>

namespace {

constexpr int kJumpModeReplays = 5;  // ai01 .. ai05

}  // namespace

std::string AiController::ReferenceReplayPath(const char* courseFolder, bool jumpMode, int pick)
{
    // Jump mode with pick 3, prefix "Resource" and folder "course/oval" gives
    // "Resource/course/oval/ai03.qvr"; otherwise pick is ignored and ai01 is used.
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
    LineLimits limits;
    ComputeLimits(limits);  // without a car the lines stay unprepared
    std::shared_ptr<const AiLineSet> loaded =
        ShareAiLineSet(ReferenceReplayPath(courseFolder, jumpMode, pick), limits, scene, jumpMode);
    if (!loaded) {
        // An earlier set and main line survive a failed read, since lines is assigned only on
        // success.
        SetActive(false);
        return;
    }
    lines = std::move(loaded);
    // Cleared first so that a set without alternative lines leaves mainLine empty, which keeps a
    // later SetActive(true) off.
    mainLine.clear();
    if (lines->altLineCount == 0) {
        SetActive(false);
        return;
    }
    // Does not touch active: after a failed load, driving stays off until SetActive(true).
    DriveAlong(lines->altLines[std::size_t(GlobalRandom().RandomIntBelow(0, lines->altLineCount))], scene);
}

const ReferenceLine& AiController::GetAltLine(int slot) const
{
    static const ReferenceLine none;
    return lines && slot >= 0 && slot < kAiAltLineSlots ? lines->altLines[std::size_t(slot)] : none;
}

const ReferenceLine& AiController::GetBaseLine() const
{
    static const ReferenceLine none;
    return lines ? lines->baseLine : none;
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

void AiController::DriveAlong(const ReferenceLine& line, SceneEnv* env)
{
    mainLine = line;
    LineLimits limits;
    if (ComputeLimits(limits))
        ProfileReferenceLine(mainLine, limits, env);
}

void AiController::TakeSharedLine(const ReferenceLine& line)
{
    DriveAlong(line, world);
}

std::size_t AiController::FindNearestPoint() const
{
    const Entity* entity = car ? car->GetEntity() : nullptr;
    // 0 is also a valid index, so callers cannot tell a missing entity from the first point.
    if (!entity)
        return 0;
    const Vector3 probe = entity->GetPosition() + entity->GetOrientation().RotateVector(Vector3{0.0f, 1.0f, 0.0f});
    return FindNearestLinePoint(mainLine, probe);
}
