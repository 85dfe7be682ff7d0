/*
 * Runs a race for the scenes and tools that show one, by wrapping a RaceRun behind the RaceSim
 * interface so that callers deal only in slots and plain values. Start turns the caller's setup
 * into a RaceRunSetup, loads a car for every racer it can, hands the lot to run, then adds
 * effects, ghosts and the recording on top. Once Start has succeeded, each frame calls Simulate to
 * advance the physics and then UpdateCars to bring the drawn cars, the ghost and the particles up
 * to it. Most other methods forward to run, whose world owns the cars; the ghost and the effects
 * live in that world too, so they have to be released before it.
 */
#include "game/RaceSim.h"

#include "car/AiController.h"
#include "car/Car.h"
#include "car/CarController.h"
#include "car/CarPhysicsData.h"
#include "car/CarSimulator.h"
#include "car/CarVisualState.h"
#include "car/ClientSimulator.h"
#include "car/PartCatalogue.h"
#include "car/RemoteController.h"
#include "car/Replay.h"
#include "core/IdCatalog.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "course/Course.h"
#include "course/CourseTrack.h"
#include "game/CarEffectSet.h"
#include "game/Dashboard.h"
#include "game/GhostCar.h"
#include "game/PartRules.h"
#include "game/RaceAssists.h"
#include "game/RaceCarViews.h"
#include "game/RaceRun.h"
#include "render/Node.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace {

// Callers name a racer by its slot, while run's world keeps its cars by index. The methods
// translate with IndexOfSlot on every call instead of storing an index.
class RaceRunSim final : public RaceSim {
public:
    bool Start(const RaceSimSetup& setup) override;
    void SetEvents(RaceProgressEvents* events) override { run.SetEvents(events); }
    void SetContactEvents(RaceModeEvents* events) override { run.SetContactEvents(events); }
    void SetRaceStart(std::int32_t ms) override { run.SetRaceStart(ms); }
    int Simulate(int frameMs) override { return run.Simulate(frameMs); }
    void UpdateCars(int frameMs) override;
    std::int32_t GetSimulatedTime() const override { return run.GetSimulatedTime(); }
    RaceProgress& Progress() override { return run.Progress(); }
    CourseTrack* GetTrack() const override { return run.World().GetTrack(); }
    int GetRacerCount() const override { return run.World().GetCarCount(); }
    int GetSlot(int index) const override { return run.World().GetSlot(index); }
    bool HasRacer(int slot) const override { return run.World().IndexOfSlot(slot) >= 0; }
    bool GetCarPose(int slot, Vector3& position, Vector3& forward, Vector3& velocity) const override;
    Car* GetCar(int slot) const override { return CarOf(slot); }
    EffectSystem* GetEffectSystem() const override { return effects.GetSystem(); }
    void FinishRace() override;
    bool SetAutopilot() override { return run.SetAutopilot(); }
    int GetDriftPoints(int slot) const override;
    float GetDurability(int slot) const override;
    float GetLifespanLeft(int slot) const override;
    void SetCarWear(int slot, float durability, float lifespanKm) override;
    bool GetGauges(int slot, RaceSimGauges& out) const override;
    void RemoveRacer(int slot) override
    {
        // The effects let go of the car first: once run has removed the racer, CarOf can no longer
        // find it by its slot.
        effects.RemoveCar(CarOf(slot));
        run.RemoveRacer(slot);
    }
    bool OnRemoteState(int slot, const CarSnapshot& state) override { return run.OnRemoteState(slot, state); }
    bool OnRemoteInputs(int slot, int count, const CarControls* inputs) override
    {
        // The interface passes the count before the inputs and RaceRun takes them the other way
        // round.
        return run.OnRemoteInputs(slot, inputs, count);
    }
    void SetRemoteClockOffset(std::int32_t offsetMs) override { run.SetRemoteClockOffset(offsetMs); }
    void OnLapUpdate(int slot, int lap, std::int32_t lapMs) override { run.OnLapUpdate(slot, lap, lapMs); }
    bool StopRecording() override { return run.StopRecording(); }
    int GetRecordedFrames() const override { return run.GetRecordedFrames(); }
    RefuelReport UpdateLocalRefuel(Refuel& refuel, int stepMs) override { return run.UpdateLocalRefuel(refuel, stepMs); }
    void SetTurbo(bool down) override { run.SetTurbo(down); }
    bool HasBooster() const override { return run.Booster().HasRecord(); }
    void SetBoosterBlur(float rocketFactor, float torqueFactor, float maxValue) override
    {
        run.SetBoosterBlur(rocketFactor, torqueFactor, maxValue);
    }
    RaceSimBooster GetBoosterDisplay() const override
    {
        RaceSimBooster out;
        out.display = run.GetBoosterDisplay();
        out.gauge = run.GetBoosterGauge();
        // Any phase other than 0 counts as burning.
        out.burning = run.Booster().GetPhase() != 0;
        out.turboHeld = run.IsTurboHeld();
        return out;
    }
    PitDisplay GetPitDisplay() const override { return run.GetPitDisplay(); }
    bool ToggleLocalLights() override { return run.ToggleLocalLights(); }
    int SwitchOnComputerLights() override { return run.SwitchOnComputerLights(); }
    void CycleGhostMode() override;
    int GetGhostMode() const override { return run.Attack().GetGhostMode(); }
    bool GetGhostPose(Vector3& position) const override;
    std::int32_t GetGhostLapMs() const override { return run.Attack().GetGhostLapMs(kGhostModeMine); }
    void FillBestRecords(std::int32_t myBestMs,
                         const std::vector<std::pair<std::u16string, std::int32_t>>& records) override
    {
        std::vector<RecordsBoard::Entry> entries;
        // The pairs are repacked as board entries so that the interface does not have to expose
        // RecordsBoard.
        for (const auto& [name, ms] : records)
            entries.push_back({name, ms});
        run.FillBestRecords(myBestMs, entries);
    }
    bool GetRecord(int place, std::u16string& name, std::int32_t& ms) const override
    {
        // The time attack check comes first, before the board is touched, and the range check
        // comes before Place is called. A time of 0 or less marks an empty place. On false, name
        // and ms keep what the caller had in them.
        if (!run.IsTimeAttack() || place < 0 || place >= kRecordsBoardPlaces || run.Attack().Board().Place(place).ms <= 0)
            return false;
        name = run.Attack().Board().Place(place).name;
        ms = run.Attack().Board().Place(place).ms;
        return true;
    }
    std::int32_t GetMyRecord() const override { return run.IsTimeAttack() ? run.Attack().Board().GetMine() : 0; }
    bool ExitTimeAttack(const std::string& lastLapPath) override
    {
        // The course and the path of the best run are the ones remembered from Start; the caller
        // supplies only the last lap's path.
        return run.ExitTimeAttack(lastLapPath, courseId, myBestPath);
    }
    const AssistReadout& GetAssistReadout() const override { return run.GetAssistReadout(); }
    bool GetNetRow(int slot, RacerNetRow& out) const override
    {
        // A slot without a racer gives a negative index, which ends here as a null controller and
        // a false result, with out left as it was.
        const CarController* controller = run.World().GetController(run.World().IndexOfSlot(slot));
        if (!controller)
            return false;
        out.present = true;
        // Ratios become whole percentages by cutting off the fraction, so 0.756 shows as 75.
        out.input = int(controller->GetInputRatio() * 100.0f);
        out.packet = int(controller->GetPacketRatio() * 100.0f);
        out.simulated = int(controller->GetSimulatedRatio() * 100.0f);
        out.interpolated = int(controller->GetInterpolatedRatio() * 100.0f);
        out.extrapolated = int(controller->GetExtrapolatedRatio() * 100.0f);
        out.packetRate = controller->GetPacketRate();
        out.inputRate = controller->GetInputRate();
        out.peakVerticalSpeed = controller->GetPeakVerticalSpeed();
        out.peakYawRate = controller->GetPeakYawRate();
        out.peakRollPitchRate = controller->GetPeakRollPitchRate();
        return true;
    }
    bool IsJumpMode() const override { return run.IsJumpMode(); }
    const JumpContest& Jumps() const override { return run.Jumps(); }
    bool TakeLocalJump(JumpOutcome& out) override { return run.TakeLocalJump(out); }
    bool ApplyJumpResult(const JumpOutcome& result) override { return run.ApplyJumpResult(result); }
    JumpTurn NextJumper(int frameMs) override { return run.NextJumper(frameMs); }
    JumpTurn OnJumperLeft(int slot) override { return run.OnJumperLeft(slot); }
    std::int32_t GetJumpTimeLeft() const override { return run.GetJumpTimeLeft(); }
    ~RaceRunSim() override;

private:
    // The index is passed on unchecked, negative when the slot has no racer, so users of the
    // result must be ready for null, as GetCarPose and GetDurability are.
    Car* CarOf(int slot) const { return run.World().GetCar(run.World().IndexOfSlot(slot)); }
    // A time attack's ghosts: the player's best run and the car's best run, when their files are
    // there, and the ghost car that shows the chosen one.
    void LoadGhosts(const RaceSimSetup& setup);
    // The ghost car: a copy of the local car in the ghost look, passing through everything.
    void MakeGhostCar(const RaceSimRacer& entry, bool pictures);
    // Moves the ghost car to the shown ghost's state at the viewed racer's time into its lap.
    void PlayGhost(int frameMs);

    // Declared first because C++ destroys members in reverse order: the effects and the ghost
    // below go while the world in run still stands. Moving this line down would break that.
    RaceRun run;
    std::map<int, std::string> dashboards;   // slot to the installed dashboard part's name
    GhostCar ghost;   // after run: it leaves the world before the world goes
    CarEffectSet effects;   // after run: the cars give their emitters back before they go
    // Copies of setup values that are needed after Start has returned, when the caller's setup may
    // be gone: PlayGhost uses viewSlot, ExitTimeAttack the other two.
    int courseId = 0;
    int viewSlot = 0;
    std::string myBestPath;
};

RaceRunSim::~RaceRunSim()
{
    // The ghost's entity belongs to the race's world: it goes before the world does.
    ghost.Destroy();
}

// Must run after run.Start, because the ghost car is built in run's world at the pose of a car
// already on the grid. A missing file is no error; that ghost is simply not loaded.
void RaceRunSim::LoadGhosts(const RaceSimSetup& setup)
{
    TimeAttack& attack = run.Attack();
    if (!setup.myBestPath.empty() && FileExists(setup.myBestPath.c_str()))
        attack.LoadGhost(kGhostModeMine, setup.myBestPath.c_str());
    if (!setup.carBestPath.empty() && FileExists(setup.carBestPath.c_str()))
        attack.LoadGhost(kGhostModeCar, setup.carBestPath.c_str());
    attack.SetGhostMode(setup.ghostMode);
    // The ghost car is made even when neither file was found, and PlayGhost decides frame by frame
    // whether it is seen. If no racer sits in the viewed slot, no ghost car exists and PlayGhost
    // does nothing.
    for (const RaceSimRacer& entry : setup.racers)
        if (entry.slot == setup.viewSlot)
            MakeGhostCar(entry, setup.pictures);
}

void RaceRunSim::MakeGhostCar(const RaceSimRacer& entry, bool pictures)
{
    // Only the position is used; the other two are here because GetCarPose fills all three.
    Vector3 position;
    Vector3 forward;
    Vector3 velocity;
    GetCarPose(entry.slot, position, forward, velocity);
    ghost.Create(run.World().GetEnv(), entry.carId, entry.parts, pictures, position);
}

void RaceRunSim::CycleGhostMode()
{
    // Outside a time attack the action does nothing.
    if (run.IsTimeAttack())
        run.Attack().CycleGhostMode();
}

bool RaceRunSim::GetGhostPose(Vector3& position) const
{
    return ghost.GetPosition(position);
}

// The ghost runs on the viewed racer's lap clock, not on the race clock, so it starts again from
// the line with each new lap of that racer.
void RaceRunSim::PlayGhost(int frameMs)
{
    if (!ghost.IsCreated())
        return;
    const RacerProgress* viewed = run.Progress().Find(viewSlot);
    CarStateRecord state;
    // The tests run left to right, so the lap start is read only when the racer was found. With a
    // simulated time of 95000 ms and a lap begun at 62000 ms, the ghost is sampled 33000 ms into
    // its lap.
    const bool shown = run.HasStarted() && viewed &&
                       run.Attack().SampleGhost(run.GetSimulatedTime() - viewed->lapStart, state);
    // Null hides the ghost: before the start, without a viewed racer, or when SampleGhost has no
    // state for this time. The uninitialised-looking state is therefore never passed on unless it
    // was sampled.
    ghost.Show(shown ? &state : nullptr, frameMs);
}

// A car that fails to load is skipped and the race goes on without it. The result is false only
// when no car at all could be loaded or when run itself refuses to start; a recording that cannot
// be opened is just logged.
bool RaceRunSim::Start(const RaceSimSetup& setup)
{
    RaceRunSetup runSetup;
    runSetup.course.course = setup.course;
    runSetup.course.fogFarDistance = setup.fogFarDistance;
    runSetup.course.env = setup.env;
    runSetup.course.animations = setup.animations;
    runSetup.lapCount = setup.lapCount;
    runSetup.localSlot = setup.localSlot;
    runSetup.viewSlot = setup.viewSlot;
    runSetup.teamCount = setup.teamCount;
    runSetup.raceMode = setup.raceMode;
    runSetup.carsCollide = setup.carsCollide;
    runSetup.teamMatesCollide = setup.teamMatesCollide;
    runSetup.localAutopilot = setup.localAutopilot;
    runSetup.localAutopilotAfterMs = setup.localAutopilotAfterMs;
    runSetup.localKeysFirst = setup.localKeysFirst;
    runSetup.aiDifficulty = setup.aiDifficulty;
    // std::copy checks no bounds, so the destination must have room for all ten abilities of the
    // setup.
    std::copy(std::begin(setup.driverAbilities), std::end(setup.driverAbilities), std::begin(runSetup.driver.base));
    runSetup.timeAttack = setup.timeAttack;
    runSetup.boostersAllowed = setup.boostersAllowed;
    runSetup.jumpMode = setup.jumpMode;
    runSetup.timeOfDay = setup.timeOfDay;
    runSetup.jumpStartGate = setup.jumpStartGate;
    runSetup.jumpGate = setup.jumpGate;
    runSetup.jumpExpireMs = setup.jumpExpireMs;
    runSetup.jumpMeasuresEveryone = setup.jumpMeasuresEveryone;
    courseId = setup.courseId;
    myBestPath = setup.myBestPath;
    viewSlot = setup.viewSlot;
    // Gets one entry per car that loaded, in the same order as runSetup.racers, and is used for
    // the recording at the end.
    std::vector<ReplayUser> users;
    CarPhysicsParams firstParams;
    bool haveParams = false;
    // A dual-mode course's sides each fill their own grid.
    const bool dual = setup.course && setup.course->IsDualMode() && !setup.jumpMode;
    // A jump contest or a missing course turns the two sides off, and every car then shares a
    // single grid.
    runSetup.course.dualMode = dual;
    // Cars placed so far on each side, the second side at index 1. Without dual mode only the
    // first counter moves.
    int places[2] = {0, 0};
    int gridSlots = 0;
    // The session's grid numbers place the cars when each racer has its own; two racers on one
    // place would start inside each other: then the racers line up in order.
    bool gridNumbers = true;
    // Every pair is compared once. Grid places 1, 2, 2 clash, so all three racers fall back to
    // list order and start slots 0, 1, 2. In dual mode the same number on opposite sides is no
    // clash, because each side has its own grid.
    for (std::size_t i = 0; i < setup.racers.size(); ++i)
        for (std::size_t k = 0; k < i; ++k)
            if (setup.racers[i].gridPlace <= 0 ||
                (setup.racers[i].gridPlace == setup.racers[k].gridPlace &&
                 (!dual || setup.racers[i].secondSide == setup.racers[k].secondSide)))
                gridNumbers = false;
    // The first racer needs its own check: the inner loop above has nothing to compare it with and
    // so never looks at its number, which matters most when it races alone.
    if (!setup.racers.empty() && setup.racers[0].gridPlace <= 0)
        gridNumbers = false;
    for (const RaceSimRacer& entry : setup.racers) {
        auto data = std::make_unique<CarPhysicsData>();
        bool anyPart = false;
        for (std::int32_t part : entry.parts)
            anyPart = anyPart || part != 0;
        // The decals the seat's car wears (bought in the part shop) come with it.
        DecalEntry decals[kDecalSlotCount] = {};
        bool anyDecal = false;
        for (int slot = 0; slot < kDecalSlotCount && slot < kDecalSlotCount; ++slot) {
            decals[slot] = DecalEntry{entry.decals[slot][0], entry.decals[slot][1]};
            // The first value is the decal's id and alone decides whether there is a decal; the
            // second is its key.
            anyDecal = anyDecal || entry.decals[slot][0] != 0;
        }
        // LoadDefault takes no decals, so a car with decals but no chosen parts has to go through
        // Load as well.
        if (anyPart || anyDecal)
            data->Load(entry.carId, entry.parts, decals);
        else
            data->LoadDefault(entry.carId);
        const bool secondSide = dual && entry.secondSide;
        // A reference, so the increment further down advances the counter of this racer's side.
        int& place = places[secondSide ? 1 : 0];
        auto car = std::make_unique<Car>();
        // The car wears its grid position as its race number.
        car->SetRaceNumber(Car::RaceNumberOfGridPlace(place));
        // With pictures off, or when loading with them fails, the car is still created for the
        // simulation alone. Only if that fails too is the racer dropped.
        const bool loaded = setup.pictures ? car->Load(data->installed, true) : false;
        if (!loaded && !car->CreateForSimulation(data->installed)) {
            LogError("RaceSim: the car could not be loaded; slot=%d carId=%d", entry.slot, entry.carId);
            continue;
        }
        // The installed dashboard part (the car's default one without parts) names the dashboard.
        if (std::string name = CarDashboardName(entry.carId, entry.parts); !name.empty())
            dashboards[entry.slot] = name;
        RacerSetup racer;
        racer.slot = entry.slot;
        racer.team = entry.team;
        // Grid numbers count from 1 and start slots from 0, so grid place 3 becomes slot 2. In
        // list order the side's counter is the slot already.
        racer.startSlot = gridNumbers ? entry.gridPlace - 1 : place;
        racer.secondSide = secondSide;
        // Advanced only for a car that loaded, so a dropped racer leaves no gap when the cars line
        // up in list order.
        ++place;
        // Keeps the highest slot in use plus one, which can exceed the number of cars when grid
        // numbers have gaps.
        gridSlots = std::max(gridSlots, racer.startSlot + 1);
        // Local is tested before remote, and a racer that is neither is driven by the computer.
        racer.control = entry.local ? kRacerLocal : entry.remote ? kRacerRemote : kRacerAi;
        // Only a remote racer brings its controller along; for the others the field stays unset
        // and the control kind tells run who drives.
        if (entry.remote) {
            // The peer drives; the computer stands in while it is silent.
            auto remote = std::make_unique<RemoteController>(entry.slot);
            remote->SetStandIn(std::make_unique<AiController>());
            racer.controller = std::move(remote);
        }
        racer.aiPlayerId = entry.aiPlayerId;
        racer.skill = entry.skill;
        // The parameters are copied out before the car is moved into the racer on the next step;
        // afterwards car is null.
        if (car->GetParams())
            racer.params = *car->GetParams();
        racer.car = std::move(car);
        // The lambda captures nothing, so it stays valid after Start's locals are gone.
        racer.makeBody = [](Entity& entity, const CarPhysicsParams& params) { AddCarBodyBox(entity, params); };
        // The first car that loads supplies the parameters from which the gate lines below are
        // worked out for the whole field.
        if (!haveParams) {
            firstParams = racer.params;
            haveParams = true;
        }
        // The racer is emptied by this move, so the replay entry below is filled from entry and
        // decals instead.
        runSetup.racers.push_back(std::move(racer));
        ReplayUser user{};
        // Bounded by both array sizes, so a longer name is cut to what the replay can hold. The
        // user starts zeroed, which fills whatever the loop does not reach.
        for (int i = 0; i < kRaceSimNameSize && i < kReplayNameLength; ++i)
            user.name[i] = entry.name[i];
        user.slot = entry.slot;
        user.carId = entry.carId;
        for (int k = 0; k < kPartTypeCount; ++k)
            user.parts[k] = entry.parts[k];
        std::copy(std::begin(decals), std::end(decals), std::begin(user.decals));
        users.push_back(user);
        // These settings come from the local player's car alone and keep their defaults when there
        // is none, as for an observer.
        if (entry.local) {
            runSetup.fatigueRate = GetCarFatigueRate(entry.carId);
            runSetup.localUser = user;
            runSetup.boosterPartId = entry.parts[kPartRocket];
        }
    }
    if (runSetup.racers.empty()) {
        LogError("RaceSim: no car to race");
        return false;
    }
    // The grid must reach the highest start slot, not just match the number of cars: two racers on
    // grid places 1 and 5 need 5 slots.
    runSetup.course.gridFromTrack = std::max(int(runSetup.racers.size()), gridSlots);
    // The AI drivers follow the gate centres (the track stands when this runs).
    runSetup.course.mainLine = [this, firstParams](SceneEnv& world) {
        const CourseTrack* track = run.World().GetTrack();
        return track ? GateCentreLine(track->GetTrackpoints(false), firstParams, world) : ReferenceLine{};
    };
    if (dual) {
        // The same for the second side, whose trackpoints are selected by passing true.
        runSetup.course.secondMainLine = [this, firstParams](SceneEnv& world) {
            const CourseTrack* track = run.World().GetTrack();
            return track ? GateCentreLine(track->GetTrackpoints(true), firstParams, world) : ReferenceLine{};
        };
    }
    // A circuit's recorded reference line, where the build made one, gives the AI drivers their
    // lines (the jump contest's drivers keep the gate centres).
    if (setup.course && !setup.jumpMode && setup.recordedLines) {
        // Looks for a single reference file and takes its presence as the sign that the course has
        // recorded lines. If it is absent, referenceFolder stays empty and the drivers use the
        // gate lines.
        const std::string recorded = AiController::ReferenceReplayPath(setup.course->GetFolder(), false, 1);
        if (FileExists(recorded.c_str()))
            runSetup.course.referenceFolder = setup.course->GetFolder();
    }
    LogInfo("RaceSim: race on %s; laps=%d racers=%zu aiLines=%s aiDifficulty=%.2f",
            setup.course ? setup.course->GetName() : "(none)", setup.lapCount, runSetup.racers.size(),
            runSetup.course.referenceFolder.empty() ? "gates" : "recorded", double(setup.aiDifficulty));
    // Effects from an earlier Start are taken down before run starts again, and new ones are made
    // only after it has succeeded, because they need its world and its cars.
    effects.Destroy();
    // The setup is moved away here, so nothing after this call may read runSetup; the log line
    // above has to stay above.
    if (!run.Start(std::move(runSetup)))
        return false;
    // The sparks of the cars' contacts and the flames of their exhausts.
    effects.Create(run.World().GetEnv());
    for (int i = 0; i < run.World().GetCarCount(); ++i)
        effects.AddCar(run.World().GetCar(i));
    if (setup.timeAttack)
        LoadGhosts(setup);
    if (!setup.replayPath.empty() && !run.StartRecording(setup.replayPath, setup.courseId, users))
        LogError("RaceSim: the race is not recorded; path=%s", setup.replayPath.c_str());
    return true;
}

// Call it after Simulate, so that the ghost and the cars are drawn for the time just reached. Each
// car is first interpolated to the world's current fraction and then updated; without an
// environment the interpolation is skipped but the update still runs.
void RaceRunSim::UpdateCars(int frameMs)
{
    PlayGhost(frameMs);
    SceneEnv* env = run.World().GetEnv();
    for (int i = 0; i < run.World().GetCarCount(); ++i) {
        if (Car* car = run.World().GetCar(i)) {
            if (env)
                car->InterpolateState(env->GetInterpolationFraction());
            car->Update(frameMs);
        }
    }
    effects.Update(frameMs);
}

// A racer may lack a car, its car an entity, or the entity an actor. Any of these gives false and
// leaves the three outputs unchanged.
bool RaceRunSim::GetCarPose(int slot, Vector3& position, Vector3& forward, Vector3& velocity) const
{
    Car* car = CarOf(slot);
    Entity* entity = car ? car->GetEntity() : nullptr;
    PhysicsActor* actor = entity ? entity->GetActor() : nullptr;
    if (!actor)
        return false;
    position = actor->GetPosition();
    // A car's forward direction is its own +Y axis, so an unrotated car faces (0, 1, 0).
    forward = actor->GetOrientation().RotateVector(Vector3(0.0f, 1.0f, 0.0f));
    velocity = actor->GetLinearVelocity();
    return true;
}

void RaceRunSim::FinishRace()
{
    // All controllers are set to finished before the autopilot is requested; the other way round,
    // this loop would overwrite any control mode the autopilot sets on the local car.
    for (int i = 0; i < run.World().GetCarCount(); ++i)
        run.World().GetController(i)->SetControlMode(kControlFinished);
    run.SetAutopilot();
    for (int i = 0; i < run.World().GetCarCount(); ++i)
        if (Car* car = run.World().GetCar(i))
            car->SetSoundEnabled(false);
}

int RaceRunSim::GetDriftPoints(int slot) const
{
    // The drifts already banked pay; the one still running has not been earned.
    Car* car = CarOf(slot);
    // The fraction is dropped, so 149.8 banked points count as 149.
    return car ? int(car->GetBankedDriftPoints()) : 0;
}

float RaceRunSim::GetDurability(int slot) const
{
    Car* car = CarOf(slot);
    // A car without a simulator reads as undamaged, the same as no car.
    return car && car->GetSimulator() ? car->GetSimulator()->GetWear().durability : 100.0f;
}

float RaceRunSim::GetLifespanLeft(int slot) const
{
    Car* car = CarOf(slot);
    // Unlike durability, the fallback is 0, so a missing car or simulator reads as having no
    // distance left.
    return car && car->GetSimulator() ? car->GetSimulator()->GetWear().lifespan : 0.0f;
}

void RaceRunSim::SetCarWear(int slot, float durability, float lifespanKm)
{
    Car* car = CarOf(slot);
    ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    if (!simulator)
        return;
    // The current wear is read, changed and written back, so whatever else CarWear holds is kept.
    CarWear wear = simulator->GetWear();
    wear.durability = durability;
    wear.lifespan = lifespanKm;
    simulator->SetWear(wear);
}

bool RaceRunSim::GetGauges(int slot, RaceSimGauges& out) const
{
    // The car may be null here; ReadCarGauges reports that by returning false, and the two fields
    // below are then not filled in.
    if (!ReadCarGauges(CarOf(slot), out))
        return false;
    const auto named = dashboards.find(slot);
    // Assigned in both cases, so an out that the caller reuses between racers does not keep the
    // previous car's dashboard. Slots whose car named no dashboard have no entry and give an empty
    // name.
    out.dashboard = named != dashboards.end() ? named->second : std::string();
    const CarController* controller = run.World().GetDriver(run.World().IndexOfSlot(slot));
    out.controlMode = controller ? controller->GetControlMode() : 0;
    return true;
}

}  // namespace

// Both counts are written even when reading fails, so check the result before using them.
bool ReadReplaySummary(const char* path, int& users, int& states)
{
    ReplayData replay;
    const bool read = ReadReplay(replay, path);
    users = int(replay.users.size());
    states = int(replay.states.size());
    return read;
}

// The one way to get a RaceRunSim, whose type is hidden in the unnamed namespace above. The new
// object holds no race until Start succeeds.
std::unique_ptr<RaceSim> RaceSim::Create()
{
    return std::make_unique<RaceRunSim>();
}
