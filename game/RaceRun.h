#pragma once
// RaceRun: one race as it runs from the start grid to the finish, without windows: the race
// assembly (RaceWorld) with the cars by room slot, the progress of every car (RaceProgress),
// the assists between the cars (RaceAssists), the start signal on simulated time and the replay
// recording every 100 ms. The race scene, the race demo tool and the benchmark all run races
// through it; what the player should see comes out through RaceProgressEvents.
//
//   RaceRunSetup setup;                          // the course, laps, slots, rules
//   setup.racers.push_back(...);                 // RacerSetup, with its slot, per racer
//   RaceRun run;
//   if (!run.Start(std::move(setup))) ...        // one log line says why
//   run.SetRaceStart(5000);                       // the countdown's end
//   ... each frame: run.Simulate(frameMs);         // steps, progress, ranking, assists
//   run.StartRecording("save/x/Temp.qvr", info...); ... run.StopRecording();
//
// Main thread only.

#include "game/RaceAssists.h"
#include "game/RaceBooster.h"
#include "game/RaceContacts.h"
#include "game/JumpContest.h"
#include "game/PitService.h"
#include "game/RaceProgress.h"
#include "game/TimeAttack.h"
#include "game/RaceWorld.h"

#include "car/AiCourse.h"
#include "car/ReplayFile.h"
#include "car/TrackRoute.h"

#include <memory>
#include <string>
#include <vector>

class ClientSimulator;
struct CarControls;
struct CarSnapshot;

constexpr int kReplayIntervalMs = 100;   // a replay frame every so many ms of simulated time
constexpr int kBoosterStandInCapacity = 10000;   // ms of boost the stand-in booster holds

struct RaceRunSetup {
    RaceCourse course;                 // a data course (its grid comes from CourseGrid) or a built one
    std::vector<RacerSetup> racers;    // in slot order; each with its slot
    int lapCount = 3;
    int localSlot = 0;                 // -1: an observer, no local car
    int viewSlot = 0;
    int teamCount = 1;
    bool raceMode = true;              // the state mask holds every racer (replay frames, progress)
    bool carsCollide = true;           // the room's option byte A
    bool teamMatesCollide = true;      // the room's option byte C
    bool localAutopilot = false;       // the local car is driven by the computer from the start
    // At 0 or above: the computer (on the AI's lines) takes the local car that many ms after the
    // start signal (the unattended play-through's hook; the car stands until then, or with
    // localKeysFirst the player's keys drive it and the autopilot takes over from them).
    std::int32_t localAutopilotAfterMs = -1;
    bool localKeysFirst = false;
    DriverAbilities driver;            // the installed driver's base abilities (mood rolled at Start)
    float aiDifficulty = 1.0f;         // the quick race's difficulty factor on the AI cars
    // Strength the driver loses a frame (the local car's "fatigueRate"; 0 for none).
    std::int32_t fatigueRate = 0;
    // A time attack: the local car's laps go into the lap buffers (TimeAttack), not the race's
    // replay frames; localUser names the player's ghost.
    bool timeAttack = false;
    ReplayUser localUser{};
    // The room lets boosters be used (option byte D), and the local seat's booster part (part
    // type 36; 0: none). With both and a rocket block on the local car, the player has a booster.
    bool boostersAllowed = true;
    std::int32_t boosterPartId = 0;
    // A jump contest (a course with a jump block): every car waits on the start gate as a hidden
    // ghost, one jumps at a time over the jump gate, and its jump expires jumpExpireMs after its
    // start. Gates are indexes into the course's gates.
    bool jumpMode = false;
    int jumpStartGate = 0;
    int jumpGate = 0;
    std::int32_t jumpExpireMs = 8000;
    bool jumpMeasuresEveryone = false;   // offline: this client reports every jumper's result
    std::int32_t timeOfDay = 0;          // the room's: 1 at night (the replay keeps it)
};

class RaceRun : public RaceStepHooks, public RaceProgressEvents, private RaceModeEvents {
public:
    RaceRun();
    ~RaceRun() override;   // out of line: LocalBoost
    RaceRun(const RaceRun&) = delete;
    RaceRun& operator=(const RaceRun&) = delete;

    // Builds the race: the world (track, cars on the grid held at the start), the controllers'
    // routes, the AI drivers' lines, the collision rules and the progress of every racer. False
    // after a log line.
    bool Start(RaceRunSetup setup);
    void Stop();
    // The start signal at simulated time ms: from the step that holds it the cars race.
    void SetRaceStart(std::int32_t ms) { raceStart = ms; }
    // One frame: the steps of frameMs (a frame a controller refuses is dropped), the ranking and
    // the assists. The steps run.
    int Simulate(int frameMs);

    // A racer left: out of the world and the progress.
    void RemoveRacer(int slot);
    // The session's lap event: in a time attack the lap goes to OnTimeAttackLapUpdate, otherwise
    // to the race's lap count (only the local seat's laps count there).
    void OnLapUpdate(int slot, int lap, std::int32_t lapMs);
    // A time attack's lap as the session answers it: the racer's time runs on, and a lap better
    // than the best known (or the first) is a new record: it enters the records board under the
    // player's name and the owner hears OnTimeAttackResult. True for a new record.
    bool OnTimeAttackLapUpdate(int slot, std::int32_t lapMs);
    // The course's best records before the countdown: the player's own best (0: none) is the
    // record a lap has to beat; each listed record with a time enters the records board.
    void FillBestRecords(std::int32_t myBestMs, const std::vector<RecordsBoard::Entry>& records);
    std::int32_t GetRecordLap() const { return recordLap; }
    // The local car goes to the computer (after the finish); false when it has none.
    bool SetAutopilot();
    // A peer's car state or input records for the racer of slot, received now (the race clock):
    // its controller takes them (CarController::OnNetworkState). False when the slot has no
    // racer; a racer driven here takes none.
    bool OnRemoteState(int slot, const CarSnapshot& state);
    bool OnRemoteInputs(int slot, const CarControls* inputs, int count);
    // The peers' race time plus offsetMs is the local race time of their stamps: the local race's
    // lag behind the clock it agreed with the server, negated.
    void SetRemoteClockOffset(std::int32_t offsetMs);

    // Records the race into path (ReplayFile): the info, one user per racer, then a frame of
    // every racer's state every kReplayIntervalMs. False (logged) when the file cannot be opened.
    bool StartRecording(const std::string& path, int courseId, const std::vector<ReplayUser>& users);
    // Closes the recording (the file takes its place); false when there was none or it failed.
    bool StopRecording();
    // One step of the local car's emergency refuel (game/PitService.h): its speed, fuel and
    // control mode; a race without a local car ends the refuel.
    RefuelReport UpdateLocalRefuel(Refuel& refuel, std::int32_t stepMs);
    int GetRecordedFrames() const { return recordedFrames; }
    // The time attack's laps and ghosts (recorded only when the setup asked for a time attack).
    TimeAttack& Attack() { return attack; }
    const TimeAttack& Attack() const { return attack; }
    bool IsTimeAttack() const { return timeAttack; }
    // The time attack's end: the kept lap saved to lastLapPath as a replay of the local car, and
    // the lap being driven appended to the race's recording (frames of mask 1). False when the
    // last lap could not be written.
    // A best lap driven in this time attack is kept as myBestPath (empty: not kept), the ghost of
    // the next one.
    bool ExitTimeAttack(const std::string& lastLapPath, int courseId, const std::string& myBestPath = std::string());

    // --- The jump contest (nothing outside one) ---
    bool IsJumpMode() const { return jumpMode; }
    const JumpContest& Jumps() const { return jumps; }
    // The local player's jump result measured since the last call (landing, contact after the
    // jump gate or expiry): the session reports it. False when there is none.
    bool TakeLocalJump(JumpOutcome& out);
    // A result from the server: the racer takes it, the ranking follows (OnRank to the owner);
    // false (logged) for a seat without a racer.
    bool ApplyJumpResult(const JumpOutcome& result);
    // The turn change after a result (counted down by frameMs): the next jumper is shown and
    // waits for its start (SetRaceStart again), or the contest is over (the local car held).
    JumpTurn NextJumper(std::int32_t frameMs);
    // A racer leaves the contest (before RemoveRacer): decided by its place in the turn order.
    JumpTurn OnJumperLeft(int slot);
    // The time the current jump has left (ms, never below 0).
    std::int32_t GetJumpTimeLeft() const { return jumpTimeLeft; }

    RaceWorld& World() { return world; }
    const RaceWorld& World() const { return world; }
    RaceProgress& Progress() { return progress; }
    const RaceProgress& Progress() const { return progress; }
    const AssistTables& GetAssistTables() const { return tables; }
    const TrackRoutes& GetRoutes() const { return routes; }
    std::int32_t GetSimulatedTime() const;
    bool HasStarted() const { return started; }
    const std::vector<float>& GetSlipStream() const { return slip; }
    const DriverAbilities& GetDriver() const { return driver; }
    // The local player's booster charge (ms of boost), refilled by the table while it waits. A
    // car without a booster keeps a stand-in amount up to kBoosterStandInCapacity.
    int GetBoosterAmount() const { return booster.HasRecord() ? booster.GetCharge() : boosterAmount; }
    // The local player's booster (no record without one).
    const RaceBooster& Booster() const { return booster; }
    // The factors of a burn's motion blur (the blur before the first burn is the scene's own).
    void SetBoosterBlur(float rocketFactor, float torqueFactor, float maxValue);
    // The "turbo" action this frame: a press fires (in Racing or after the finish), a release
    // ends the burn.
    void SetTurbo(bool down);
    const BoosterDisplay& GetBoosterDisplay() const { return boosterDisplay; }
    bool IsTurboHeld() const { return turboDown; }
    // The booster gauge as the car has it (0..1; during a burn what the burn leaves).
    float GetBoosterGauge() const;
    // The local player's pit stop as its window shows it.
    const PitDisplay& GetPitDisplay() const { return pitDisplay; }
    // The "light" action: the local car's lights on or off; false without a local car.
    bool ToggleLocalLights();
    // Every computer driver's lights on (their drivers do not set out in the dark); the other
    // players' cars keep the lights their own games send. The number of cars switched on.
    int SwitchOnComputerLights();
    int GetBoosterRefillRate() const { return boosterRate; }
    // The local car's assists of the last frame, for the debug window.
    const AssistReadout& GetAssistReadout() const { return assistReadout; }
    // The AI drivers' skill factors from the catch-up of the last frame, by racer index.
    const std::vector<float>& GetCatchUp() const { return catchUp; }
    // A racer's pit stop by racer index (null outside).
    const PitRecord* GetPit(int index) const
    {
        return index >= 0 && index < int(pits.size()) ? &pits[std::size_t(index)] : nullptr;
    }
    // An AI car's torque and friction factors as its seat set them up, by racer index: the
    // catch-up scales these.
    float GetTorqueBase(int index) const { return index >= 0 && index < int(torqueBase.size()) ? torqueBase[std::size_t(index)] : 1.0f; }
    float GetFrictionBase(int index) const { return index >= 0 && index < int(frictionBase.size()) ? frictionBase[std::size_t(index)] : 1.0f; }

    // Where the progress events go (not owned; null for none). The run itself puts a car back
    // on the course when the wrong-way check asks and gives the local car to its autopilot when
    // it finishes, then passes every event on.
    void SetEvents(RaceProgressEvents* value) { owner = value; }
    // Where the local car's collisions go (the session tells the server); null for nowhere.
    void SetContactEvents(RaceModeEvents* value) { contactOwner = value; }
    const RaceContacts& Contacts() const { return contacts; }

    // RaceProgressEvents, passed on to the owner.
    void OnLapLabel(int lap) override { if (owner) owner->OnLapLabel(lap); }
    void OnFinalLap() override { if (owner) owner->OnFinalLap(); }
    void OnReportLap(int lap, std::int32_t lapMs) override;
    void OnLapCompleted(int slot, int lap, std::int32_t lapMs) override { if (owner) owner->OnLapCompleted(slot, lap, lapMs); }
    void OnRacerFinished(int slot) override;
    void OnLocalFinished(std::int32_t deadline) override { if (owner) owner->OnLocalFinished(deadline); }
    void OnSign(const std::string& texture) override { if (owner) owner->OnSign(texture); }
    void OnGap(const char* key, float seconds) override { if (owner) owner->OnGap(key, seconds); }
    void OnWrongWay(bool show) override { if (owner) owner->OnWrongWay(show); }
    void OnResetCar(int slot, int gate) override;
    void OnBestLap(int place, std::int32_t lapMs, int slot) override { if (owner) owner->OnBestLap(place, lapMs, slot); }
    void OnTeamScore(int other, int own, bool open) override { if (owner) owner->OnTeamScore(other, own, open); }
    void OnRank(int slot, int rank, bool improved) override { if (owner) owner->OnRank(slot, rank, improved); }
    void OnTimeAttackResult(std::int32_t lapMs, bool newRecord) override { if (owner) owner->OnTimeAttackResult(lapMs, newRecord); }
    // The jump contest's gate logic: the jump gate passed.
    void OnGatePassed(int slot, int gate) override;

    // RaceStepHooks.
    void AfterPhysics(std::uint32_t timeMs) override;
    void AfterStep(CarController& controller, std::uint32_t timeMs) override;

private:
    void StartRacers(std::int32_t t);
    // The racer's gates after the step of timeMs.
    void TrackRacer(int index, RacerProgress& racer, std::uint32_t timeMs);
    // A ghost whose time ran out becomes solid again once no other car is within 25 m.
    void EndGhosts();
    void UpdateAssists(int frameMs);
    // Another car's handicap by how far it lies behind or ahead of the local car (localToGo:
    // the local car's distance to go): its skill, torque and grip follow the catch-up curve.
    void ApplyCatchUp(int index, const RacerProgress& local, float localToGo);
    // The game mode's own factors on the local car (time attack, jump contest).
    void ApplyModeRules(ClientSimulator& simulator);
    // A racer's pit: the lane's modes at its gate, and its stop (fuel, booster, tyres).
    void UpdatePit(int index, Car& car, RacerProgress& racer, std::uint32_t timeMs);
    // The jump contest: the current jumper shown, heard and free to drive from its start; the
    // others hidden, silent and held.
    void ShowJumper(int slot, bool on);
    void StartJumpers();
    void HoldNextJumper();
    void MeasureJump(Car& car);
    void RankJumpers();
    // RaceModeEvents: the contacts pass through here (a jump ends at its first contact past the
    // jump gate), then on to the owner.
    void OnPartUsed(int partType, int partId) override { if (contactOwner) contactOwner->OnPartUsed(partType, partId); }
    void OnLocalCollision(int kind) override { if (contactOwner) contactOwner->OnLocalCollision(kind); }
    void OnLocalDamage(float lost) override { if (contactOwner) contactOwner->OnLocalDamage(lost); }
    void OnViewedJolt(float strength) override { if (contactOwner) contactOwner->OnViewedJolt(strength); }
    void OnCarContact(int slot, const Vector3& at) override;

    RaceWorld world;
    RaceProgress progress;
    RaceProgressEvents* owner = nullptr;
    AssistTables tables;
    DriverAbilities driver;
    std::int32_t fatigueRate = 0;
    BoosterRefill boosterRefill;
    int boosterAmount = 0;                                    // ms of boost
    int boosterRate = 0;                                      // ms per second, of the last frame
    AssistReadout assistReadout;
    TrackRoutes routes;
    AiCourse aiCourse;
    std::vector<std::unique_ptr<CarController>> autopilots;   // by racer index; the local one only
    std::vector<float> slip;
    std::vector<float> catchUp;
    std::vector<float> torqueBase;                            // an AI car's torque and friction
    std::vector<float> frictionBase;                          // factors before any catch-up
    std::vector<Vector3> positions;                           // scratch of the slip stream
    std::vector<Vector3> velocities;
    std::unique_ptr<ReplayFile> replay;
    TimeAttack attack;
    RaceContacts contacts;
    std::vector<PitRecord> pits;                              // by racer index
    PitDisplay pitDisplay;                                    // the local player's
    class LocalBoost;
    std::unique_ptr<LocalBoost> boostOutput;
    RaceBooster booster;
    BoosterDisplay boosterDisplay;
    bool turboDown = false;
    RaceModeEvents* contactOwner = nullptr;
    ReplayUser localUser{};
    bool timeAttack = false;
    bool jumpMode = false;
    std::int32_t timeOfDay = 0;
    int jumpGate = 0;
    JumpContest jumps;
    std::vector<JumpOutcome> localJumps;                      // measured, not yet taken
    std::int32_t jumpTimeLeft = 0;
    int recordedFrames = 0;
    std::int32_t recordLap = 0;                               // the best lap a time attack knows
    int localSlot = -1;
    int viewSlot = -1;
    bool raceMode = true;
    bool started = false;
    bool autopilotDue = false;
    std::int32_t autopilotAfterMs = -1;
    bool keysFirst = false;
    std::int32_t raceStart = -1;
};
