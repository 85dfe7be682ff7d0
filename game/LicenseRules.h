#pragma once
// The driving-licence test's rules without a window: a mission as the data describes it
// (LicenseMission: course, start, objectives, conditions, limits, trophies), its objectives one
// after another (LicenseObjective and its eight kinds), and the judge of a run (LicenseJudge: the
// time limit, collisions with the terrain, wheels off the allowed surfaces, the objectives and the
// medal). The licence scene drives a car over a RaceWorld and tells the judge about every physics
// step; tests drive the judge with plain records.
//
//     LicenseMission mission;
//     if (!ReadLicenseMission(*node, mission)) ...         // one log line says why
//     LicenseJudge judge;  judge.Begin(mission, startMs);
//     ... each step: judge.StepBegin(t); judge.StepEnd(t, stepMs, state);
//     if (judge.HasEnded()) medal = judge.GetMedal();
//
// Main thread only.

#include "core/Vector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DataNode;
class Node;

constexpr int kLicenseStepMs = 5;
constexpr float kObjectiveZoneRadius = 15.0f;         // m
constexpr float kStopSpeedTolerance = 0.1f;           // m/s
constexpr float kInputTolerance = 0.001f;
constexpr float kCollisionForce = 100.0f;             // contact force that counts as a collision
constexpr std::int32_t kCollisionPauseMs = 2000;      // a second contact within this is not counted
constexpr std::int32_t kLicenseEndTimerMs = 5000;     // the result shows this long before the menu
constexpr std::int32_t kLicenseResultWaitMs = 10000;  // an unanswered result opens the menu after this
constexpr int kDefaultPitStopMs = 6000;
constexpr int kMinPitStopMs = 1000;
constexpr int kMaxMissionId = 200;

enum LicenseMedal { kMedalNone = 0, kMedalBronze = 1, kMedalSilver = 2, kMedalGold = 3 };

// A half-space ball in front of a locator: within 15 m of its centre and not behind the plane
// through it across its y axis.
struct ObjectiveZone {
    bool valid = false;
    Vector3 normal;
    Vector3 centre;
    bool Contains(const Vector3& position) const;
};
// The zone of a locator of the course node; a missing locator is logged and leaves it invalid;
// an empty name leaves it invalid without a line.
ObjectiveZone ZoneFromLocator(Node* courseNode, const char* name);

// What an objective reads of the run in one step.
struct ObjectiveState {
    Vector3 position;              // m, the car body's drawn position
    float forwardSpeed = 0.0f;     // m/s along the car's forward axis
    std::int32_t finishTime = 0;   // ms; above 0 once the laps are done
    int controlMode = 0;           // the controller's (5: leaving the pit)
    // The value of an axis (0 steer, 1 accel, 2 brake) or a racing button (action id) now.
    std::function<float(int axis, int button)> input;
    // Whether a window is still open (a dialog objective), and the request to open one.
    std::function<bool(const std::string&)> isWindowOpen;
    std::function<void(const std::string&)> openWindow;
};

// One step of a mission. The objectives of a mission run one after another in data order.
class LicenseObjective {
public:
    virtual ~LicenseObjective() = default;
    // True when done; called once per physics step while the objective is current.
    virtual bool Update(int /*stepMs*/, const ObjectiveState& /*state*/) { return false; }
    // The racer completed its last lap.
    virtual void OnFinished() {}
    // Reads the parameters (zones from the course node's locators).
    virtual void Load(const DataNode& /*node*/, Node* /*courseNode*/) {}

    bool failed = false;
    std::string textKey;           // shown while current; empty for none
    std::string kind;
};

// The objective of a key ("checkpoint", "input", "stop", "lap", "finish", "message", "dialog",
// "pitin"); null for any other.
std::unique_ptr<LicenseObjective> MakeLicenseObjective(const char* key);
// Input objectives: axis and button names.
int ObjectiveAxisFromName(const char* name);     // "steer" 0, "accel" 1, "brake" 2, else 4
int ObjectiveButtonFromName(const char* name);   // "shiftup" 0 .. "reverse" 9, else 43
constexpr int kNoObjectiveAxis = 4;
constexpr int kNoObjectiveButton = 43;

// Which ghost the player wants to see beside the car (the option "ghostCarType").
enum GhostCarType { kGhostCarNone = 0, kGhostCarPlayer = 1, kGhostCarDemo = 2 };

// Which ghosts show, and what "ghostCarType" becomes, from the two check boxes ("playerGhost",
// "demoGhost"): the option remembers the player's choice (the player's ghost first), while the
// demonstration mode shows neither.
struct GhostVisibility {
    bool player = false;
    bool demo = false;
    int ghostCarType = kGhostCarNone;
};
GhostVisibility ResolveGhostVisibility(bool playerTicked, bool demoTicked, bool demonstrationMode);

// The driving aids of a run: the player's own (the session's), each replaced by the mission's
// "playerOptions" where it names one (ApplyMissionAids).
struct LicenseAids {
    int tractionControl = 0;       // 0 off, 1 or 2
    bool autoShift = true;
    bool autoReverse = true;
    int steerAid = 1;              // 0 none, 1 full, 2 partial
};

struct LicenseObject {
    std::string locator;           // "cp": where it stands
    std::string node;              // its node file in the course folder
};

// A mission of the data ("license.<name>").
struct LicenseMission {
    int id = 0;
    std::string name;              // "license.none01"
    std::string category = "beginner";
    std::string course = "course.Circuit01";
    int numLaps = 3;
    int countdownMs = 5000;
    std::string car = "car.reredira";
    std::string startPoint;
    bool countdownControl = false;
    std::string replayFile;        // the demonstration replay; empty for none
    std::int32_t replayStartMs = 0;
    std::int32_t controlStartMs = 0;
    std::vector<LicenseObject> objects;
    std::vector<int> mustDo, mustNot;
    std::int32_t timeLimitMs = 0;          // 0: none
    std::uint32_t surfaceMask = 1u << 1;   // bit per allowed surface; road only by default
    int maxCollisions = 1;                 // 0: collisions never end the run
    std::int32_t trophyMs[3] = {};         // bronze, silver, gold limits; 0: no limit
    std::string successText = "license_test_passed";
    std::string nextMission;
    int pitStopMs = kDefaultPitStopMs;
    bool hasLap = false;
    int tractionControl = -1, steerAid = -1, autoShift = -1, autoReverse = -1;   // -1: the player's
    const DataNode* objectives = nullptr;  // the "objectives" node (the data root's)
};

// The player's aids with the mission's "playerOptions" over them.
LicenseAids ApplyMissionAids(const LicenseMission& mission, LicenseAids aids);

// Reads a mission node; false (logged) for a mission id outside 0..199.
bool ReadLicenseMission(const DataNode& node, const char* name, int id, LicenseMission& mission);
// The objectives of a mission in data order; unknown keys are logged and skipped. A "lap"
// objective sets the mission's lap count; a "pitin" one its pit-stop time (at least 1000 ms).
std::vector<std::unique_ptr<LicenseObjective>> LoadObjectives(LicenseMission& mission, Node* courseNode);
// The trophy of a finish time: gold, then silver, then bronze, the first whose limit is 0 or at
// least the time; 0 when the time is beyond all three.
int TrophyOfTime(std::int32_t timeMs, const std::int32_t trophyMs[3]);

// A contact of the player's car in a step.
struct LicenseContact {
    bool withTerrain = false;
    float force = 0.0f;            // N
};

// What the judge reads of the player's run in one step.
struct LicenseStepState {
    ObjectiveState objective;
    int wheelSurface[4] = {};
    std::vector<LicenseContact> contacts;
};

// The rules of one run: when it ends, how, and its medal.
class LicenseJudge {
public:
    // The run starts: objectives (owned), the mission's limits, start time (simulated ms).
    void Begin(const LicenseMission& mission, std::vector<std::unique_ptr<LicenseObjective>> objectives,
               std::int32_t startMs);
    // Before the controllers of a step: the time limit.
    void StepBegin(std::int32_t simMs);
    // After the step: the current objective, then collisions, then surfaces.
    void StepEnd(std::int32_t simMs, int stepMs, LicenseStepState& state);
    // The laps are done (the lap objective and a finish objective hear it).
    void OnFinished();
    // Ends the run once (a second call is logged and ignored). Success needs every mustDo and
    // no mustNot condition done; the medal is the trophy of finishMs then.
    void End(bool success, const char* textKey, std::int32_t finishMs);

    bool HasEnded() const { return ended; }
    bool Succeeded() const { return success; }
    int GetMedal() const { return medal; }
    const std::string& GetEndText() const { return endText; }
    std::int32_t GetFinishTime() const { return finishTime; }
    std::int32_t GetEndedAt() const { return endedAt; }
    int GetCollisions() const { return collisions; }
    const LicenseObjective* Current() const;
    // The text key of the current objective ("" for none).
    const std::string& CurrentText() const;
    // Called when the current objective changes (the scene shows its text).
    std::function<void()> onObjectiveChanged;

private:
    const LicenseMission* mission = nullptr;
    std::vector<std::unique_ptr<LicenseObjective>> objectives;
    std::size_t current = 0;
    std::int32_t startMs = 0;
    std::int32_t simNow = 0;
    std::int32_t endedAt = 0;
    std::int32_t finishTime = 0;
    std::int32_t collisionPauseEnd = 0;
    int collisions = 0;
    bool ended = false;
    bool success = false;
    int medal = 0;
    std::string endText;
};
