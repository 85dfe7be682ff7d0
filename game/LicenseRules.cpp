/*
 * Reads a licence test from its data node, builds its objectives and judges the run step by step.
 * ReadLicenseMission fills the mission, LoadObjectives creates the objectives and may still change
 * the mission, and LicenseJudge::Begin takes both. From then on StepBegin checks the time limit
 * and StepEnd advances the current objective, then counts collisions and wheels off the allowed
 * surfaces. Success and failure alike go through End, which settles the time, the conditions and
 * the medal once.
 */
#include "game/LicenseRules.h"

#include "core/Clock.h"
#include "core/DataNode.h"
#include "core/Log.h"
#include "game/ClientConditions.h"
#include "render/Locator.h"
#include "render/Material.h"
#include "render/Node.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Squared so that Contains can compare squared distances and needs no square root.
constexpr float kZoneRadiusSq = kObjectiveZoneRadius * kObjectiveZoneRadius;

// A missing or empty time reads as 0, which the time limit and the trophy times take to mean no
// limit.
std::int32_t TimeOf(const DataNode& node, const char* key)
{
    const char* text = node.GetString(key, "");
    return text && *text ? ParseTimeMs(text) : 0;
}

// Done on the first step that finds the car in the zone. If the locator was not found the zone
// stays invalid and this objective can't complete.
class CheckpointObjective final : public LicenseObjective {
public:
    void Load(const DataNode& node, Node* courseNode) override
    {
        zone = ZoneFromLocator(courseNode, node.GetString("cp", ""));
    }
    bool Update(int, const ObjectiveState& state) override { return zone.Contains(state.position); }

private:
    ObjectiveZone zone;
};

// Asks for an axis or button to be kept at a value for a time without a break. With a duration of
// 0 it is done on its first Update, before any input is read.
class InputObjective final : public LicenseObjective {
public:
    void Load(const DataNode& node, Node*) override
    {
        axis = ObjectiveAxisFromName(node.GetString("axis", ""));
        button = ObjectiveButtonFromName(node.GetString("button", ""));
        value = node.GetFloat("value", 0.0f);
        durationMs = TimeOf(node, "duration");
    }
    bool Update(int stepMs, const ObjectiveState& state) override
    {
        if (heldMs >= durationMs)
            return true;
        if ((axis == kNoObjectiveAxis && button == kNoObjectiveButton) || !state.input)
            return false;
        const float now = state.input(axis, button);
        const float diff = std::fabs(now - value);
        const bool match = diff <= kInputTolerance && diff <= std::fmax(std::fabs(now), std::fabs(value)) + kInputTolerance;
        // One step off the value starts the count again. At 10 ms a step, a duration of 1000 takes
        // 100 matching steps in a row.
        heldMs = match ? heldMs + stepMs : 0;
        return heldMs >= durationMs;
    }

private:
    int axis = kNoObjectiveAxis;
    int button = kNoObjectiveButton;
    float value = 0.0f;
    std::int32_t durationMs = 0;
    std::int32_t heldMs = 0;
};

// The car must enter the start zone and then come to a stand before it reaches the end zone.
// Without a valid start zone it can neither complete nor fail; without a valid end zone it can't
// fail.
class StopObjective final : public LicenseObjective {
public:
    void Load(const DataNode& node, Node* courseNode) override
    {
        start = ZoneFromLocator(courseNode, node.GetString("start", ""));
        end = ZoneFromLocator(courseNode, node.GetString("end", ""));
    }
    bool Update(int, const ObjectiveState& state) override
    {
        if (failed)
            return false;
        if (!entered) {
            // The entering step ends here, so standing still counts from the next step on.
            entered = start.Contains(state.position);
            return false;
        }
        // Tested before the speed, so stopping inside the end zone is a failure. The judge reads
        // the failed flag after Update returns false.
        if (end.Contains(state.position)) {
            failed = true;
            return false;
        }
        return std::fabs(state.forwardSpeed) <= kStopSpeedTolerance;
    }

private:
    ObjectiveZone start, end;
    bool entered = false;
};

class LapObjective final : public LicenseObjective {
public:
    bool Update(int, const ObjectiveState& state) override { return state.finishTime > 0; }
};

// Remembers the finish between OnFinished and the next Update. The judge passes the event to the
// current objective alone, so a finish that comes while an earlier objective is current does not
// count here.
class FinishObjective final : public LicenseObjective {
public:
    void OnFinished() override { finished = true; }
    bool Update(int, const ObjectiveState&) override { return finished; }

private:
    bool finished = false;
};

class MessageObjective final : public LicenseObjective {
public:
    void Load(const DataNode& node, Node*) override { remainingMs = TimeOf(node, "duration"); }
    bool Update(int stepMs, const ObjectiveState&) override
    {
        // A duration of 3000 at 10 ms a step ends on the 300th step, when the rest reaches 0. A
        // missing duration ends on the first.
        remainingMs -= stepMs;
        if (remainingMs > 0)
            return false;
        remainingMs = 0;
        return true;
    }

private:
    std::int32_t remainingMs = 0;
};

class DialogObjective final : public LicenseObjective {
public:
    void Load(const DataNode& node, Node*) override { window = node.GetString("id", ""); }
    bool Update(int, const ObjectiveState& state) override
    {
        if (dialogState == 0) {
            // The window is polled from the next step on, not in the one that opens it. With no
            // isWindowOpen function to ask, that next step completes the objective.
            if (state.openWindow)
                state.openWindow(window);
            dialogState = 1;
            return false;
        }
        if (dialogState == 1) {
            if (state.isWindowOpen && state.isWindowOpen(window))
                return false;
            dialogState = 2;
        }
        return true;
    }

private:
    std::string window;
    int dialogState = 0;   // 0 not opened, 1 open, 2 closed
};

// Completes as soon as the control mode matches; the stop time is not waited for here but left in
// the mission by LoadObjectives.
class PitStopObjective final : public LicenseObjective {
public:
    bool Update(int, const ObjectiveState& state) override { return state.controlMode == 5; }
};

}  // namespace

bool ObjectiveZone::Contains(const Vector3& position) const
{
    if (!valid)
        return false;
    const Vector3 d = position - centre;
    // A half ball: within the radius and on the side the normal points to, the dividing plane
    // included. With the normal along +y, a point just below the centre in y is outside however
    // near it is.
    return Vector3::Dot(d, d) <= kZoneRadiusSq && Vector3::Dot(d, normal) >= 0.0f;
}

ObjectiveZone ZoneFromLocator(Node* courseNode, const char* name)
{
    ObjectiveZone zone;
    // No name means no zone was asked for and is not logged; a name the course lacks is. Both give
    // an invalid zone, which contains nothing.
    if (!name || !*name)
        return zone;
    Locator* locator = courseNode ? courseNode->FindLocator(name) : nullptr;
    if (!locator) {
        LogError("Terrain missing ConnPoint; name=%s", name);
        return zone;
    }
    zone.valid = true;
    zone.normal = locator->transform.GetColumn(1);
    // The locator's y axis becomes the normal and its translation the centre, so turning the
    // locator in the course turns the half that counts.
    zone.centre = locator->transform.GetColumn(3);
    return zone;
}

int ObjectiveAxisFromName(const char* name)
{
    // The position in this list is the axis number, and LicensePilot::Axis answers to the same
    // numbers, so the order must not change.
    static const char* const kAxes[] = {"steer", "accel", "brake"};
    for (int i = 0; i < 3; ++i)
        if (name && std::strcmp(name, kAxes[i]) == 0)
            return i;
    return kNoObjectiveAxis;
}

int ObjectiveButtonFromName(const char* name)
{
    struct Button {
        const char* name;
        int id;
    };
    // The ids have a gap at 4, so they are stored with the names and not taken from the position.
    static const Button kButtons[] = {
        {"shiftup", 0}, {"shiftdown", 1}, {"ebrake", 2}, {"menu", 3}, {"turbo", 5},
        {"pause", 6}, {"thrust", 7}, {"horn", 8}, {"reverse", 9},
    };
    for (const Button& b : kButtons)
        if (name && std::strcmp(name, b.name) == 0)
            return b.id;
    return kNoObjectiveButton;
}

// Returns null for an unknown key; the key itself must not be null. The kind is set here because
// LoadObjectives picks out "lap" and "pitin" by it.
std::unique_ptr<LicenseObjective> MakeLicenseObjective(const char* key)
{
    std::unique_ptr<LicenseObjective> objective;
    if (std::strcmp(key, "checkpoint") == 0)
        objective = std::make_unique<CheckpointObjective>();
    else if (std::strcmp(key, "input") == 0)
        objective = std::make_unique<InputObjective>();
    else if (std::strcmp(key, "stop") == 0)
        objective = std::make_unique<StopObjective>();
    else if (std::strcmp(key, "lap") == 0)
        objective = std::make_unique<LapObjective>();
    else if (std::strcmp(key, "finish") == 0)
        objective = std::make_unique<FinishObjective>();
    else if (std::strcmp(key, "message") == 0)
        objective = std::make_unique<MessageObjective>();
    else if (std::strcmp(key, "dialog") == 0)
        objective = std::make_unique<DialogObjective>();
    else if (std::strcmp(key, "pitin") == 0)
        objective = std::make_unique<PitStopObjective>();
    if (objective)
        objective->kind = key;
    return objective;
}

// A refused id leaves the caller's mission untouched. Otherwise the mission is reset first, so
// nothing of an earlier one remains.
bool ReadLicenseMission(const DataNode& node, const char* name, int id, LicenseMission& mission)
{
    if (id < 0 || id >= kMaxMissionId) {
        LogError("License: mission id out of range; mission=%s id=%d", name ? name : "", id);
        return false;
    }
    mission = LicenseMission{};
    mission.id = id;
    mission.name = name ? name : "";
    mission.category = node.GetString("category", "beginner");
    mission.course = node.GetString("course", "course.Circuit01");
    mission.numLaps = node.GetInt("numLaps", 3);
    // The data gives whole seconds: 5 becomes 5000 ms.
    mission.countdownMs = node.GetInt("countdown", 5) * 1000;
    mission.car = node.GetString("car", "car.reredira");
    mission.startPoint = node.GetString("startPoint", "");
    mission.countdownControl = node.GetBool("countdownControl", false);
    mission.replayFile = node.GetString("carData.replayFile", "");
    if (const DataNode* car = node.Find("carData")) {
        mission.replayStartMs = TimeOf(*car, "replayStart");
        mission.controlStartMs = TimeOf(*car, "controlStart");
    }
    if (const DataNode* options = node.Find("playerOptions")) {
        mission.tractionControl = options->GetInt("tractionControl", -1);
        mission.steerAid = options->GetInt("steerAid", -1);
        // Looked up first so that an absent option keeps the mission's default instead of turning
        // into off; ApplyMissionAids treats a negative value as no wish.
        if (options->Find("autoShift"))
            mission.autoShift = options->GetBool("autoShift", false) ? 1 : 0;
        if (options->Find("autoReverse"))
            mission.autoReverse = options->GetBool("autoReverse", false) ? 1 : 0;
    }
    for (const DataNode* child = node.FirstChild(); child; child = child->Next())
        if (std::strcmp(child->Name(), "object") == 0)
            mission.objects.push_back(LicenseObject{child->GetString("cp", ""), child->GetString("node", "")});
    for (int pass = 0; pass < 2; ++pass) {
        const DataNode* list = node.Find(pass == 0 ? "conditions.mustDo" : "conditions.mustNot");
        // The condition ids are the node names themselves, read as decimal numbers.
        for (const DataNode* c = list ? list->FirstChild() : nullptr; c; c = c->Next())
            (pass == 0 ? mission.mustDo : mission.mustNot).push_back(std::atoi(c->Name()));
    }
    mission.timeLimitMs = TimeOf(node, "timeLimit");
    if (const DataNode* surfaces = node.Find("surfaces")) {
        // Listing surfaces replaces the default mask, so whatever is not named is forbidden.
        // Surface type 3 sets bit 3, which adds 8; "all" sets every bit and ends the list.
        mission.surfaceMask = 0;
        for (const DataNode* s = surfaces->FirstChild(); s; s = s->Next()) {
            if (std::strcmp(s->Name(), "all") == 0) {
                mission.surfaceMask = ~0u;
                break;
            }
            const int surface = SurfaceTypeFromName(s->Name());
            if (surface > 0)
                mission.surfaceMask |= 1u << surface;
        }
    }
    mission.maxCollisions = node.GetInt("maxCollisions", 1);
    mission.trophyMs[0] = TimeOf(node, "trophy.bronze");
    mission.trophyMs[1] = TimeOf(node, "trophy.silver");
    mission.trophyMs[2] = TimeOf(node, "trophy.gold");
    mission.successText = node.GetString("successText", "license_test_passed");
    mission.nextMission = node.GetString("nextMission", "");
    // Points into the data tree, which must therefore still exist when LoadObjectives reads it.
    mission.objectives = node.Find("objectives");
    return true;
}

GhostVisibility ResolveGhostVisibility(bool playerTicked, bool demoTicked, bool demonstrationMode)
{
    GhostVisibility shown;
    shown.player = playerTicked;
    shown.demo = demoTicked;
    // The player's ghost wins when both are ticked. The type is chosen before demonstration mode
    // hides the ghosts, so it still tells which one was picked.
    shown.ghostCarType = playerTicked ? kGhostCarPlayer : demoTicked ? kGhostCarDemo : kGhostCarNone;
    if (demonstrationMode)
        shown.player = shown.demo = false;
    return shown;
}

// Works on a copy of the player's aids: a value of 0 or more in the mission overrides, a negative
// one leaves the player's choice.
LicenseAids ApplyMissionAids(const LicenseMission& mission, LicenseAids aids)
{
    if (mission.tractionControl >= 0)
        aids.tractionControl = mission.tractionControl;
    if (mission.autoShift >= 0)
        aids.autoShift = mission.autoShift != 0;
    if (mission.autoReverse >= 0)
        aids.autoReverse = mission.autoReverse != 0;
    if (mission.steerAid >= 0)
        aids.steerAid = mission.steerAid;
    return aids;
}

// Call it after ReadLicenseMission and before numLaps or pitStopMs is used, as a "lap" or "pitin"
// objective overwrites them. A lap objective without numLaps gives 1, whatever the mission node
// said. Unknown objectives are logged and skipped, so the rest move up in the list.
std::vector<std::unique_ptr<LicenseObjective>> LoadObjectives(LicenseMission& mission, Node* courseNode)
{
    std::vector<std::unique_ptr<LicenseObjective>> list;
    mission.hasLap = false;
    if (!mission.objectives)
        return list;
    for (const DataNode* child = mission.objectives->FirstChild(); child; child = child->Next()) {
        std::unique_ptr<LicenseObjective> objective = MakeLicenseObjective(child->Name());
        if (!objective) {
            LogError("Unknown license objective; objective=%s", child->Name());
            continue;
        }
        objective->textKey = child->GetString("text", "");
        objective->Load(*child, courseNode);
        if (objective->kind == "lap") {
            mission.numLaps = child->GetInt("numLaps", 1);
            mission.hasLap = true;
        } else if (objective->kind == "pitin") {
            mission.pitStopMs = child->GetInt("stopTime", kDefaultPitStopMs);
            if (mission.pitStopMs < kMinPitStopMs) {
                LogError("License: pit stop time below %d ms counts as %d; stopTime=%d", kMinPitStopMs, kMinPitStopMs,
                         mission.pitStopMs);
                mission.pitStopMs = kMinPitStopMs;
            }
        }
        list.push_back(std::move(objective));
    }
    return list;
}

int TrophyOfTime(std::int32_t timeMs, const std::int32_t trophyMs[3])
{
    // Tries the best medal first, and a time equal to the limit still earns it. With limits of
    // 90000, 80000 and 70000 for bronze, silver and gold, 75000 misses gold and gets silver. A
    // gold limit of 0 gives gold for any time.
    for (int medal = kMedalGold; medal >= kMedalBronze; --medal) {
        const std::int32_t limit = trophyMs[medal - 1];
        if (limit == 0 || limit >= timeMs)
            return medal;
    }
    return kMedalNone;
}

// Takes over the objectives but keeps just the address of the mission, which must outlive the
// judging. The start is on the same clock as the simMs given to each step.
void LicenseJudge::Begin(const LicenseMission& value, std::vector<std::unique_ptr<LicenseObjective>> list,
                         std::int32_t start)
{
    mission = &value;
    objectives = std::move(list);
    current = 0;
    startMs = start;
    simNow = 0;
    endedAt = 0;
    finishTime = 0;
    collisionPauseEnd = 0;
    collisions = 0;
    ended = false;
    success = false;
    medal = 0;
    endText.clear();
}

const LicenseObjective* LicenseJudge::Current() const
{
    return current < objectives.size() ? objectives[current].get() : nullptr;
}

const std::string& LicenseJudge::CurrentText() const
{
    // Static, so that the returned reference stays valid when there is no current objective.
    static const std::string kNone;
    const LicenseObjective* objective = Current();
    return objective ? objective->textKey : kNone;
}

void LicenseJudge::StepBegin(std::int32_t simMs)
{
    simNow = simMs;
    // Reaching the limit is already too late: a start at 5000 with a limit of 60000 ends at 65000.
    // As this runs before StepEnd, the timeout beats an objective that would complete in the same
    // step.
    if (!ended && mission && mission->timeLimitMs > 0 && simMs >= startMs + mission->timeLimitMs)
        End(false, "license_time_exceeded", 0);
}

void LicenseJudge::OnFinished()
{
    if (LicenseObjective* objective = current < objectives.size() ? objectives[current].get() : nullptr)
        objective->OnFinished();
}

// At most one objective completes per step. When the last one does, the test ends before this
// step's collisions and surfaces are looked at.
void LicenseJudge::StepEnd(std::int32_t simMs, int stepMs, LicenseStepState& state)
{
    simNow = simMs;
    if (ended || !mission)
        return;
    if (current < objectives.size()) {
        LicenseObjective& objective = *objectives[current];
        if (objective.Update(stepMs, state.objective)) {
            if (++current >= objectives.size()) {
                End(true, mission->successText.c_str(), state.objective.finishTime);
                return;
            }
            // Called after current has moved, so Current and CurrentText already give the new
            // objective.
            if (onObjectiveChanged)
                onObjectiveChanged();
        } else if (objective.failed) {
            End(false, "license_objective_failed", 0);
            return;
        }
    } else {
        // Reached when the test began with an empty list, since completing the last objective ends
        // the test.
        End(false, "license_objective_failed", 0);
        return;
    }
    // A limit of 0 switches collisions off. After a counted hit the pause keeps one long scrape
    // from counting again at each step, and the break counts one hit however many contacts the
    // step has.
    if (mission->maxCollisions != 0 && simMs >= collisionPauseEnd) {
        for (const LicenseContact& contact : state.contacts) {
            if (!contact.withTerrain || contact.force < kCollisionForce)
                continue;
            ++collisions;
            collisionPauseEnd = simMs + kCollisionPauseMs;
            LogInfo("Car/Terrain collision! time=%d", simMs);
            break;
        }
        if (collisions >= mission->maxCollisions) {
            End(false, "license_max_collisions", 0);
            return;
        }
    }
    int off = 0;
    // Types outside 1..31 are not judged; the upper bound keeps the shift within the 32 bits of
    // the mask.
    for (int surface : state.wheelSurface)
        if (surface > 0 && surface < 32 && (mission->surfaceMask & (1u << surface)) == 0)
            ++off;
    // Two wheels may leave the allowed surfaces; the third ends the test.
    if (off >= 3)
        End(false, "license_invalid_surface", 0);
}

void LicenseJudge::End(bool succeeded, const char* textKey, std::int32_t finishMs)
{
    // The first ending stands. A later call is logged and changes nothing.
    if (ended) {
        LogInfo("EndTest(%d, %s) called multiple times", succeeded ? 1 : 0, textKey);
        return;
    }
    ended = true;
    endedAt = simNow;
    endText = textKey ? textKey : "";
    LogInfo("EndTest(success=%d, text=%s)", succeeded ? 1 : 0, endText.c_str());
    // Without a finish time the time since the start counts: start 5000 and now 68000 give 63000.
    finishTime = finishMs > 0 ? finishMs : simNow - startMs;
    medal = kMedalNone;
    success = false;
    if (succeeded && mission) {
        bool conditions = true;
        for (int id : mission->mustDo)
            conditions = conditions && IsClientConditionDone(id);
        for (int id : mission->mustNot)
            conditions = conditions && !IsClientConditionDone(id);
        if (conditions)
            medal = TrophyOfTime(finishTime, mission->trophyMs);
        // Completing the objectives is not enough: an unmet condition, or a time beyond each
        // trophy limit, leaves no medal and so no success.
        success = medal > kMedalNone;
    }
    LogInfo("LicenseTestComplete(%d, %d)", mission ? mission->id : 0, medal);
}
