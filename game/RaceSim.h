#pragma once
// RaceSim: the race as the race scene and the tools that show one hold it: RaceRun behind a
// narrow interface of plain types, so that a scene that also speaks to the game session never
// sees the car data's own records (car/CarPhysicsData.h and the protocol's records name some
// things alike). It loads each racer's car from the catalogue (carId and installed parts; no
// parts: the car's defaults), with its picture where a GL device runs, and records the race.
//
//   RaceSimSetup setup;  ...  setup.racers.push_back({slot, team, carId, parts, local});
//   std::unique_ptr<RaceSim> race = RaceSim::Create();
//   if (race->Start(setup)) ... each frame: race->Simulate(frameMs); race->UpdateCars(frameMs);
//
// Main thread only.

#include "car/PartCounts.h"
#include "game/JumpContest.h"
#include "game/PitService.h"
#include "game/RaceBooster.h"
#include "game/RaceNetStats.h"
#include "game/RaceProgress.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct AssistReadout;
class AnimationManager;
class Car;
struct CarControls;
struct CarSnapshot;
class RaceModeEvents;
class Course;
class EffectSystem;
class CourseTrack;
class SceneEnv;

constexpr int kRaceSimNameSize = 17;    // a racer's name, terminated

struct RaceSimRacer {
    int slot = 0;
    int team = -1;
    int carId = 0;
    std::int32_t parts[kPartTypeCount] = {};   // 0 everywhere: the car's default parts
    std::uint32_t decals[kDecalSlotCount][2] = {};   // per location the decal's id (0 none) and key
    bool local = false;                           // the player at this client
    // A player at another client: the car follows the states its game sends (OnRemoteState).
    bool remote = false;
    int aiPlayerId = -1;                          // an AI seat's AI player (-1: none)
    int gridPlace = 0;                            // the session's grid number (1 first); 0: racer order
    // A dual-mode course: the racer drives the second side (the course the other way round, from
    // its own grid); its grid place counts within its side.
    bool secondSide = false;
    float skill = 1.0f;                           // an AI seat's skill
    char16_t name[kRaceSimNameSize] = {};
};

struct RaceSimSetup {
    int courseId = 0;
    Course* course = nullptr;            // not owned
    SceneEnv* env = nullptr;             // the scene's world (not owned); null: the race's own
    float fogFarDistance = 0.0f;         // above 0: the course's fog over this far distance
    AnimationManager* animations = nullptr;
    int lapCount = 3;
    int localSlot = 0;                   // -1 for an observer
    int viewSlot = 0;
    int teamCount = 1;
    bool raceMode = true;
    bool carsCollide = true;
    bool teamMatesCollide = true;
    bool localAutopilot = false;
    std::int32_t localAutopilotAfterMs = -1;   // the computer takes the local car so long after the start
    bool localKeysFirst = false;               // until then the player's keys drive it (else it stands)
    bool pictures = true;                // load the cars' pictures (needs the GL device)
    bool recordedLines = true;           // the course's recorded AI line where there is one; false: the gate centres
    std::string replayPath;              // the recording; empty: none
    // The installed driver's abilities (DriverAbilities order: 3 strength .. 9 attraction); the
    // day's mood is rolled on them at the start.
    std::int32_t driverAbilities[10] = {};
    float aiDifficulty = 1.0f;           // the session's difficulty factor on every AI car's driving
    std::vector<RaceSimRacer> racers;
    // A time attack (game mode 2): the player's laps against a translucent ghost car. The stored
    // ghosts (empty: none): the player's best and the car's best; the ghost shown at the start.
    bool timeAttack = false;
    bool boostersAllowed = true;         // the room's option byte D: the local booster may burn
    std::string myBestPath;
    std::string carBestPath;
    int ghostMode = 1;
    // A jump contest (the course's jump block): gates by index, the expiry in ms.
    bool jumpMode = false;
    int jumpStartGate = 0;
    int jumpGate = 0;
    std::int32_t jumpExpireMs = 8000;
    bool jumpMeasuresEveryone = false;   // offline: every jumper's result is this client's to report
    // The room's time of day (1 at night), written into the replay so that it plays at night too.
    std::int32_t timeOfDay = 0;
};

// What the head-up display reads of a racer's car each frame (its drawn state).
struct RaceSimGauges {
    float speed = 0.0f;          // m/s
    float engineSpeed = 0.0f;    // rad/s
    int gear = 1;                // 0 reverse
    float throttle = 0.0f;       // 0..1
    float brake = 0.0f;          // 0..1
    float steering = 0.0f;       // rad
    float fuel = 1.0f;           // 0..1
    float durability = 100.0f;   // percent
    float tyreWear[4] = {};      // 0..1 into the stage; front left, front right, back left, back right
    int tyreStage[4] = {};       // 0 new .. 3 bad
    bool tractionLight = false;  // traction control acted
    float driftTotal = 0.0f;     // banked drift points
    float driftCurrent = 0.0f;   // the running drift (> 0), 0 ended well, -1 failed
    float topSpeed = 0.0f;       // m/s, estimated from the car's data
    float maxRpm = 0.0f;
    float redRpm = 0.0f;
    std::string dashboard;       // the car's dashboard name
    int controlMode = 0;         // the car controller's (car/CarController.h: 3 pit lane, 4 pit box)
};

// The local player's booster as the head-up display shows it.
struct RaceSimBooster {
    BoosterDisplay display;      // the icon and its signs
    float gauge = 0.0f;          // 0..1: the charge left (during a burn, what the burn leaves)
    bool burning = false;
    bool turboHeld = false;      // the "turbo" action is down
};

// A replay file's users and car states (a tool's look at a kept lap); false (logged) when the
// file is refused.
bool ReadReplaySummary(const char* path, int& users, int& states);

constexpr int kRaceSimRecordPlaces = 3;   // places of a time attack's records board

class RaceSim {
public:
    virtual ~RaceSim() = default;
    static std::unique_ptr<RaceSim> Create();

    // The course's track in the world, the cars on its grid (held), the recording. False after a
    // log line; a car that cannot be loaded is left out (logged).
    virtual bool Start(const RaceSimSetup& setup) = 0;
    virtual void SetEvents(RaceProgressEvents* events) = 0;
    // The local car's collisions (game/RaceContacts.h); null for nowhere.
    virtual void SetContactEvents(RaceModeEvents* events) = 0;
    virtual void SetRaceStart(std::int32_t ms) = 0;
    virtual int Simulate(int frameMs) = 0;
    // The cars' drawn state and their sounds for the frame.
    virtual void UpdateCars(int frameMs) = 0;
    virtual std::int32_t GetSimulatedTime() const = 0;
    virtual RaceProgress& Progress() = 0;
    virtual CourseTrack* GetTrack() const = 0;
    virtual int GetRacerCount() const = 0;
    virtual int GetSlot(int index) const = 0;
    virtual bool HasRacer(int slot) const = 0;
    // The pose of a racer's car: position, forward direction, velocity; false without one.
    virtual bool GetCarPose(int slot, Vector3& position, Vector3& forward, Vector3& velocity) const = 0;
    // The car of a racer (for the camera and the views); null without one.
    virtual Car* GetCar(int slot) const = 0;
    // The particles of the cars' contacts and exhausts; null before Start.
    virtual EffectSystem* GetEffectSystem() const { return nullptr; }
    // The race is over: every car finished (control mode 6), the local car to its autopilot,
    // the cars silent.
    virtual void FinishRace() = 0;
    virtual bool SetAutopilot() = 0;
    // The drift points a racer has banked (what the race end pays for); 0 without a car.
    virtual int GetDriftPoints(int slot) const = 0;
    virtual float GetDurability(int slot) const = 0;   // percent; 100 without a car
    virtual float GetLifespanLeft(int slot) const = 0; // km; 0 without a car
    // An owned car's wear at the start: durability (percent) and kilometres left; nothing
    // without a car.
    virtual void SetCarWear(int slot, float durability, float lifespanKm) = 0;
    // The head-up display's readings of a racer's car; false without one.
    virtual bool GetGauges(int slot, RaceSimGauges& out) const = 0;
    virtual void RemoveRacer(int slot) = 0;
    // A state or input records a peer's game sent for its car (seat slot); false when the race
    // has no racer there. A state the car cannot use is refused by its controller (logged once).
    virtual bool OnRemoteState(int slot, const CarSnapshot& state) = 0;
    virtual bool OnRemoteInputs(int slot, int count, const CarControls* inputs) = 0;
    // How far the peers' race clock runs ahead of this race's (this race's lag behind the agreed
    // clock, negated): their stamps are shifted by it.
    virtual void SetRemoteClockOffset(std::int32_t offsetMs) = 0;
    virtual void OnLapUpdate(int slot, int lap, std::int32_t lapMs) = 0;
    // Closes the recording (the file takes its place); false when none was open.
    virtual bool StopRecording() = 0;
    virtual int GetRecordedFrames() const = 0;
    // One step of the local car's emergency refuel: held while it stands, fuel up to 0.2; the
    // refuel ends (active false) when done or without a local car.
    virtual RefuelReport UpdateLocalRefuel(Refuel& refuel, int stepMs) = 0;

    // The "turbo" action's state this frame (the local player's booster).
    virtual void SetTurbo(bool down) = 0;
    // Whether the local player has a booster to burn.
    virtual bool HasBooster() const = 0;
    // The booster's burn blur factors ("gfx.motionBlur.intensity.booster").
    virtual void SetBoosterBlur(float /*rocketFactor*/, float /*torqueFactor*/, float /*maxValue*/) {}
    // The booster's icon, signs and gauge (its charge) for the display (no window without a
    // booster).
    virtual RaceSimBooster GetBoosterDisplay() const { return {}; }
    // The local player's pit stop as its window shows it.
    virtual PitDisplay GetPitDisplay() const { return {}; }
    // The "light" action: the local car's lights on or off; false without a local car.
    virtual bool ToggleLocalLights() { return false; }
    // At night: every computer driver's lights on; how many were switched.
    virtual int SwitchOnComputerLights() { return 0; }

    // --- Time attack (nothing outside one) ---
    // "cycleGhostCar": the next ghost (none, the player's best, the car's best).
    virtual void CycleGhostMode() = 0;
    virtual int GetGhostMode() const = 0;
    // Whether a ghost car is drawn now, and where; false without one.
    virtual bool GetGhostPose(Vector3& position) const = 0;
    // The lap of the player's best ghost (a stored one: its length); 0 without one.
    virtual std::int32_t GetGhostLapMs() const = 0;
    // The end of a time attack: the kept lap saved as lastLapPath, a best lap driven here kept
    // as the setup's myBestPath (the next time attack's ghost), the lap being driven appended to
    // the recording. False when the last lap was not written.
    virtual bool ExitTimeAttack(const std::string& lastLapPath) = 0;
    // The course's best records before the countdown: the player's own best (0 for none) and
    // the listed (name, ms) records.
    virtual void FillBestRecords(std::int32_t /*myBestMs*/,
                                 const std::vector<std::pair<std::u16string, std::int32_t>>& /*records*/) {}
    // A place (0 .. kRaceSimRecordPlaces - 1) of a time attack's records board; false when it is
    // empty or outside a time attack.
    virtual bool GetRecord(int /*place*/, std::u16string& /*name*/, std::int32_t& /*ms*/) const { return false; }
    // The player's own time on the records board (0: none).
    virtual std::int32_t GetMyRecord() const { return 0; }

    // A racer's row of the network statistics from its controller (percentages, rates, motion
    // peaks; the name is the caller's); false without one.
    virtual bool GetNetRow(int slot, RacerNetRow& out) const = 0;
    // The local car's assists of the last frame as the debug window lists them.
    virtual const AssistReadout& GetAssistReadout() const = 0;

    // --- Jump contest (nothing outside one; game/JumpContest.h) ---
    virtual bool IsJumpMode() const = 0;
    virtual const JumpContest& Jumps() const = 0;
    // The local player's measured jump, once (the session reports it).
    virtual bool TakeLocalJump(JumpOutcome& out) = 0;
    // The server's result; false (logged) for a seat without a racer.
    virtual bool ApplyJumpResult(const JumpOutcome& result) = 0;
    // The turn change after a result; a new jumper waits for its own start signal.
    virtual JumpTurn NextJumper(int frameMs) = 0;
    // A racer leaves (call before RemoveRacer).
    virtual JumpTurn OnJumperLeft(int slot) = 0;
    virtual std::int32_t GetJumpTimeLeft() const = 0;
};
