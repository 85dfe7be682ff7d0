#include "game/RaceRun.h"

#include "core/OptionCatalogue.h"

#include "car/AiController.h"
#include "car/Car.h"
#include "car/CarPhysicsParams.h"
#include "car/CarStateRecord.h"
#include "car/ClientSimulator.h"
#include "car/LocalAIController.h"
#include "car/RemoteController.h"
#include "core/DataRoot.h"
#include "core/Log.h"
#include "core/Random.h"
#include "device/Sound.h"
#include "game/AiOpponents.h"
#include "game/ReplayRebuild.h"
#include "course/CourseTrack.h"
#include "course/Trackpoint.h"
#include "render/Node.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cstdio>

// The booster's changes on the local car, the scene's blur and the session.
class RaceRun::LocalBoost : public BoosterOutput {
public:
    explicit LocalBoost(RaceRun& run) : run(run) {}
    void SetBurn(std::int32_t burnMs, float thrust) override
    {
        if (ClientSimulator* simulator = Simulator())
            simulator->SetBoost(thrust, burnMs);
        if (Car* car = LocalCar())
            car->SetBoosting(burnMs > 0);
    }
    void SetSecondPhase(std::int32_t value, float thrust2) override
    {
        if (ClientSimulator* simulator = Simulator())
            simulator->SetPush(thrust2, value);
    }
    void SetGauge(float fraction) override { gauge = fraction; }
    float ExchangeBlur(float value) override
    {
        SceneEnv* env = run.world.GetEnv();
        return env ? env->SetMotionBlurStrength(value) : 0.0f;
    }
    void ConsumePart(std::int32_t partId) override
    {
        if (run.contactOwner)
            run.contactOwner->OnPartUsed(kPartRocket, partId);
    }
    void PlayDenied() override { Sound::PlayOnce("sound.gasWarning"); }
    float gauge = 1.0f;

private:
    Car* LocalCar() const { return run.world.GetCar(run.world.IndexOfSlot(run.localSlot)); }
    ClientSimulator* Simulator() const
    {
        Car* car = LocalCar();
        return car ? car->GetSimulator() : nullptr;
    }
    RaceRun& run;
};

RaceRun::RaceRun() : boostOutput(std::make_unique<LocalBoost>(*this)) {}

RaceRun::~RaceRun()
{
    Stop();
}

void RaceRun::Stop()
{
    StopRecording();
    world.SetStepHooks(nullptr);
    world.Stop();
    autopilots.clear();
    aiCourse = AiCourse{};
    progress.Setup(nullptr, 1, -1, -1, 1);
    started = false;
    raceStart = -1;
}

bool RaceRun::Start(RaceRunSetup setup)
{
    Stop();
    tables = AssistTables::Read(GetDataRoot());
    driver = setup.driver;
    fatigueRate = setup.fatigueRate;
    boosterRefill = BoosterRefill{};
    boosterAmount = 0;
    boosterRate = 0;
    // The day's mood of the local player's driver.
    if (setup.localSlot >= 0)
        driver.RollDriverMood(GlobalRandom());
    localSlot = setup.localSlot;
    viewSlot = setup.viewSlot;
    autopilotAfterMs = setup.localAutopilot ? -1 : setup.localAutopilotAfterMs;
    keysFirst = autopilotAfterMs >= 0 && setup.localKeysFirst;
    raceMode = setup.raceMode;
    timeAttack = setup.timeAttack;
    booster = RaceBooster();
    turboDown = false;
    pitDisplay = PitDisplay{};
    contacts.Clear();
    localUser = setup.localUser;
    attack = TimeAttack();
    recordLap = 0;
    jumpMode = setup.jumpMode;
    timeOfDay = setup.timeOfDay;
    jumpGate = setup.jumpGate;
    localJumps.clear();
    jumpTimeLeft = setup.jumpExpireMs;
    if (jumpMode)
        setup.course.startGate = setup.jumpStartGate;
    std::vector<int> slots;
    std::vector<int> teams;
    std::vector<float> torque;
    std::vector<int> aiPlayers;
    std::vector<float> skills;
    std::vector<bool> sides;
    for (std::size_t i = 0; i < setup.racers.size(); ++i) {
        RacerSetup& racer = setup.racers[i];
        if (racer.slot < 0)
            racer.slot = int(i);
        if (racer.slot == localSlot && (setup.localAutopilot || (autopilotAfterMs >= 0 && !keysFirst)))
            racer.control = kRacerLocalAi;
        slots.push_back(racer.slot);
        teams.push_back(setup.teamCount > 1 ? std::max(racer.team, 0) : -1);
        torque.push_back(racer.torqueFactor);
        aiPlayers.push_back(racer.aiPlayerId);
        skills.push_back(racer.skill);
        sides.push_back(setup.course.dualMode && racer.secondSide);
    }
    if (!world.Start(setup.course, std::move(setup.racers)))
        return false;
    const TrackpointSet* gates = nullptr;
    if (CourseTrack* track = world.GetTrack()) {
        FillTrackRoutes(*track, routes);
        FillAiCourse(*track, setup.course.reverse, jumpMode, aiCourse);
        gates = &track->GetTrackpoints(setup.course.reverse);
        // The marker of the player's own pit waits there, hidden until the car enters the lane.
        if (localSlot >= 0 && raceMode && !timeAttack)
            track->PlacePitStop(localSlot + 1);
        track->SetPitStopVisible(false);
    }
    progress.Setup(gates, setup.lapCount, localSlot, viewSlot, setup.teamCount);
    if (setup.course.dualMode && world.GetTrack())
        progress.SetSecondSide(&world.GetTrack()->GetTrackpoints(!setup.course.reverse));
    progress.SetEvents(this);
    autopilots.clear();
    autopilots.resize(std::size_t(world.GetCarCount()));
    torqueBase.assign(std::size_t(world.GetCarCount()), 1.0f);
    frictionBase.assign(std::size_t(world.GetCarCount()), 1.0f);
    for (int i = 0; i < world.GetCarCount(); ++i) {
        CarController* controller = world.GetController(i);
        AiController* ai = ComputerDriver(controller);
        // The second side of a dual-mode course drives the course the other way round.
        const bool secondSide = sides[std::size_t(i)];
        const bool reverse = setup.course.reverse != secondSide;
        if (world.GetTrack()) {
            controller->SetReverse(reverse);
            controller->SetTrack(&routes);
            if (ai && ai != controller) {
                ai->SetReverse(reverse);
                ai->SetTrack(&routes);
            }
            if (ai)
                ai->SetCourse(&aiCourse);
        }
        controller->SetControlMode(kControlHeld);
        if (ai) {
            ai->SetCarNumber(slots[std::size_t(i)] + 1);
            // The seat's driver, then its skill on the driver's own.
            const int aiPlayer = aiPlayers[std::size_t(i)];
            if (aiPlayer >= 0)
                ApplyAiPlayerSetup(aiPlayer, *ai, skills[std::size_t(i)], setup.aiDifficulty);
            ai->SetSkillFactor(ai->GetSkillFactor() * skills[std::size_t(i)]);
        }
        const ClientSimulator* simulator = world.GetCar(i) ? world.GetCar(i)->GetSimulator() : nullptr;
        torqueBase[std::size_t(i)] = simulator ? simulator->GetRaceRules().ruleTorqueFactor : 1.0f;
        frictionBase[std::size_t(i)] = simulator ? simulator->GetRaceRules().ruleGripFactor : 1.0f;
        progress.AddRacer(slots[std::size_t(i)], teams[std::size_t(i)], secondSide);
        if (slots[std::size_t(i)] == localSlot) {
            auto autopilot = std::make_unique<LocalAIController>();
            autopilot->SetCar(world.GetCar(i));
            autopilot->SetWorld(world.GetEnv());
            // The course's recorded line, as the computer drivers have it: with its drive through
            // the pit lane, the autopilot stops for fuel and tyres as they do.
            world.GiveLines(*autopilot, secondSide);
            autopilot->SetCarNumber(localSlot + 1);
            if (world.GetTrack()) {
                autopilot->SetReverse(reverse);
                autopilot->SetTrack(&routes);
                autopilot->SetCourse(&aiCourse);
            }
            for (int k = 0; k < world.GetCarCount(); ++k)
                autopilot->OtherCars().push_back(world.GetCar(k));
            autopilots[std::size_t(i)] = std::move(autopilot);
        }
    }
    // Team games: every car in its team's group; then the rules between the groups.
    world.SetCollisionGroups(setup.carsCollide, setup.teamMatesCollide);
    // The local player's booster from the car's rocket block.
    if (Car* local = world.GetCar(world.IndexOfSlot(localSlot)))
        booster.SetupBooster(setup.boostersAllowed, setup.boosterPartId, &local->GetRocket());
    world.SetStepHooks(this);
    pits.assign(std::size_t(world.GetCarCount()), PitRecord{});
    slip.assign(std::size_t(world.GetCarCount()), 0.0f);
    catchUp.assign(std::size_t(world.GetCarCount()), 1.0f);
    positions.assign(std::size_t(world.GetCarCount()), Vector3{});
    velocities.assign(std::size_t(world.GetCarCount()), Vector3{});
    (void)torque;
    if (jumpMode) {
        // Every car waits on the start gate as a ghost; the first in racer order jumps first.
        std::vector<Jumper> jumpers;
        JumpPlane plane;
        const TrackpointSet* set = world.GetTrack() ? &world.GetTrack()->GetTrackpoints(false) : nullptr;
        if (set && jumpGate >= 0 && jumpGate < set->GetCount()) {
            const Trackpoint* gate = set->GetGate(jumpGate);
            plane.point = gate->position;
            plane.normal = gate->direction;
        } else {
            LogError("RaceRun: the jump gate is not a gate of the course; gate=%d", jumpGate);
        }
        for (int i = 0; i < world.GetCarCount(); ++i) {
            Jumper jumper;
            jumper.slot = world.GetSlot(i);
            if (Car* car = world.GetCar(i)) {
                if (car->GetParams())
                    jumper.maxPower = car->GetParams()->GetMaxPower(nullptr);
                if (Entity* entity = car->GetEntity())
                    entity->SetCollisionGroup(kGhostCollisionGroup);
            }
            jumpers.push_back(jumper);
            ShowJumper(jumper.slot, i == 0);
        }
        jumps.Setup(std::move(jumpers), localSlot, setup.jumpExpireMs, plane);
        jumps.SetMeasuresEveryone(setup.jumpMeasuresEveryone);
        RankJumpers();
    }
    return true;
}

std::int32_t RaceRun::GetSimulatedTime() const
{
    return world.GetEnv() ? world.GetEnv()->GetSimulatedTime() : 0;
}

void RaceRun::StartRacers(std::int32_t t)
{
    started = true;
    progress.SetRaceStart(t);
    // The booster is ready at the start.
    booster.OnCountdownEnd();
    if (timeAttack)
        attack.StartLap();
    if (jumpMode) {
        StartJumpers();
        return;
    }
    for (int i = 0; i < world.GetCarCount(); ++i) {
        // A local car the computer takes later stands until then, unless the keys drive it.
        const bool waits = autopilotAfterMs >= 0 && !keysFirst && world.GetSlot(i) == localSlot;
        world.GetController(i)->SetControlMode(waits ? kControlHeld : kControlRacing);
    }
}

void RaceRun::StartJumpers()
{
    const int current = jumps.CurrentSlot();
    for (int i = 0; i < world.GetCarCount(); ++i) {
        const Jumper* jumper = jumps.Find(world.GetSlot(i));
        const bool done = jumper && jumper->hasResult;
        world.GetController(i)->SetControlMode(world.GetSlot(i) == current ? kControlRacing
                                               : done ? kControlFinished : kControlHeld);
    }
}

void RaceRun::HoldNextJumper()
{
    for (int i = 0; i < world.GetCarCount(); ++i) {
        if (world.GetSlot(i) != jumps.CurrentSlot())
            continue;
        CarController* controller = world.GetController(i);
        controller->SetControlMode(kControlHeld);
        // A computer's driver finds its place on its line afresh: it waited on the start gate,
        // where the line also comes back.
        if (auto* ai = dynamic_cast<AiController*>(controller))
            ai->SetActive(true);
    }
}

void RaceRun::ShowJumper(int slot, bool on)
{
    Car* car = world.GetCar(world.IndexOfSlot(slot));
    if (!car)
        return;
    car->SetSoundEnabled(on);
    if (Node* node = car->GetEntityNode())
        node->SetVisible(on);
    else if (Node* root = car->GetRootNode())
        root->SetVisible(on);
}

void RaceRun::OnGatePassed(int slot, int gate)
{
    if (jumpMode && gate == jumpGate)
        jumps.OnJumpGate(slot);
}

void RaceRun::MeasureJump(Car& car)
{
    const ClientSimulator* simulator = car.GetSimulator();
    if (!simulator)
        return;
    Vector3 wheels[4];
    bool touching[4] = {};
    for (int w = 0; w < 4; ++w) {
        const WheelState& wheel = simulator->GetWheelState(w);
        wheels[w] = wheel.contactPoint;
        touching[w] = wheel.inContact != 0;
    }
    JumpOutcome outcome;
    if (jumps.MeasureLanding(wheels, touching, 4, outcome))
        localJumps.push_back(outcome);
}

void RaceRun::OnCarContact(int slot, const Vector3& at)
{
    JumpOutcome outcome;
    if (jumpMode && jumps.CheckJumpContact(slot, at, outcome))
        localJumps.push_back(outcome);
    if (contactOwner)
        contactOwner->OnCarContact(slot, at);
}

bool RaceRun::TakeLocalJump(JumpOutcome& out)
{
    if (localJumps.empty())
        return false;
    out = localJumps.front();
    localJumps.erase(localJumps.begin());
    return true;
}

bool RaceRun::ApplyJumpResult(const JumpOutcome& result)
{
    if (!jumpMode)
        return false;
    if (!jumps.OnResult(result))
        return false;
    // The jumper stops where it is.
    if (CarController* controller = world.GetController(world.IndexOfSlot(result.slot)))
        controller->SetControlMode(kControlFinished);
    RankJumpers();
    return true;
}

void RaceRun::RankJumpers()
{
    // The standings show the jump ranking.
    for (const Jumper& jumper : jumps.Jumpers()) {
        if (RacerProgress* racer = progress.Find(jumper.slot))
            racer->rank = jumper.rank;
        if (owner)
            owner->OnRank(jumper.slot, jumper.rank, jumper.improved);
    }
}

JumpTurn RaceRun::NextJumper(std::int32_t frameMs)
{
    const int before = jumps.CurrentSlot();
    const JumpTurn turn = jumps.NextJumper(frameMs);
    if (turn == JumpTurn::Next) {
        ShowJumper(before, false);
        ShowJumper(jumps.CurrentSlot(), true);
        // The next jumper waits for its own start signal.
        started = false;
        raceStart = -1;
        jumpTimeLeft = 0;
        StartJumpers();
        HoldNextJumper();
    } else if (turn == JumpTurn::Finished) {
        if (CarController* local = world.GetController(world.IndexOfSlot(localSlot)))
            local->SetControlMode(kControlFinished);
    }
    return turn;
}

JumpTurn RaceRun::OnJumperLeft(int slot)
{
    const int before = jumps.CurrentSlot();
    const JumpTurn turn = jumps.OnJumperLeft(slot);
    RankJumpers();
    if (turn == JumpTurn::Next) {
        ShowJumper(jumps.CurrentSlot(), true);
        started = false;
        raceStart = -1;
        StartJumpers();
        HoldNextJumper();
    } else if (turn == JumpTurn::Finished) {
        if (CarController* local = world.GetController(world.IndexOfSlot(localSlot)))
            local->SetControlMode(kControlFinished);
    }
    (void)before;
    return turn;
}

int RaceRun::Simulate(int frameMs)
{
    SceneEnv* env = world.GetEnv();
    if (!env || world.GetCarCount() == 0)
        return 0;
    if (!started && raceStart >= 0 && raceStart < env->GetSimulatedTime() + env->GetPhysicsStep())
        StartRacers(env->GetSimulatedTime());
    const int steps = world.RunFrame(frameMs);
    EndGhosts();
    if (autopilotAfterMs >= 0 && started && raceStart >= 0 && GetSimulatedTime() >= raceStart + autopilotAfterMs) {
        autopilotAfterMs = -1;
        bool taken = false;
        if (keysFirst) {
            taken = SetAutopilot();
        } else if (CarController* local = world.GetController(world.IndexOfSlot(localSlot))) {
            local->SetControlMode(kControlRacing);
            taken = true;
        }
        if (taken)
            LogInfo("RaceRun: the computer takes the local car; raceMs=%d", GetSimulatedTime());
    }
    if (autopilotDue) {
        autopilotDue = false;
        SetAutopilot();
    }
    if (jumpMode) {
        // The current jump's expiry (only the local jumper reports it).
        if (started && raceStart >= 0) {
            JumpOutcome outcome;
            bool expiredNow = false;
            jumpTimeLeft = jumps.CheckExpiry(GetSimulatedTime() - raceStart, outcome, expiredNow);
            if (expiredNow)
                localJumps.push_back(outcome);
        }
        UpdateAssists(frameMs);
        return steps;
    }
    progress.UpdateRanking();
    UpdateAssists(frameMs);
    boosterDisplay = booster.Update(*boostOutput, frameMs, started, localSlot < 0, GetSimulatedTime(),
                                    boosterRefill.lastIndication);
    return steps;
}

void RaceRun::AfterPhysics(std::uint32_t timeMs)
{
    if (SceneEnv* env = world.GetEnv())
        contacts.HandleContacts(env->GetContactPairs(), world, localSlot, localSlot < 0, this, viewSlot);
    if (replay && (raceMode || jumpMode) && timeMs % kReplayIntervalMs == 0) {
        // A jump contest records the car on the course, the jumper.
        std::uint32_t mask = 0;
        for (int i = 0; i < world.GetCarCount(); ++i)
            if (!jumpMode || world.GetSlot(i) == jumps.CurrentSlot())
                mask |= 1u << (unsigned(world.GetSlot(i)) & 31u);
        replay->WriteFrame(mask);
        ++recordedFrames;
    }
}

void RaceRun::AfterStep(CarController& controller, std::uint32_t timeMs)
{
    const int count = world.GetCarCount();
    int index = -1;
    for (int i = 0; i < count && index < 0; ++i)
        if (world.GetController(i) == &controller || autopilots[std::size_t(i)].get() == &controller)
            index = i;
    if (index < 0)
        return;
    Car* car = world.GetCar(index);
    Entity* entity = car ? car->GetEntity() : nullptr;
    PhysicsActor* actor = entity ? entity->GetActor() : nullptr;
    RacerProgress* racer = progress.Find(world.GetSlot(index));
    if (actor && racer) {
        racer->position = actor->GetPosition();
        racer->velocity = actor->GetLinearVelocity();
        positions[std::size_t(index)] = racer->position;
        velocities[std::size_t(index)] = racer->velocity;
        if (jumpMode) {
            // The gates only tell when the jump gate is passed; the local jumper is measured.
            TrackRacer(index, *racer, timeMs);
            if (racer->slot == jumps.Measured() && car)
                MeasureJump(*car);
        } else if (raceMode || timeAttack) {
            TrackRacer(index, *racer, timeMs);
            // A car put back onto the course (its driver stuck, the computer standing in) goes
            // back at the gate it has reached, not at the start.
            if (racer->resetTrackpoint >= 0) {
                CarController* own = world.GetController(index);
                own->SetResetTrackpoint(racer->resetTrackpoint);
                if (AiController* driver = ComputerDriver(own))
                    driver->SetResetTrackpoint(racer->resetTrackpoint);
                if (CarController* autopilot = autopilots[std::size_t(index)].get())
                    autopilot->SetResetTrackpoint(racer->resetTrackpoint);
            }
            racer->ghost = car->GetLook() == kLookGhost;
            if (racer->slot == viewSlot && started)
                progress.CheckWrongWay(*racer, std::int32_t(timeMs));
            UpdatePit(index, *car, *racer, timeMs);
            // The other cars pass through everything while in the pit lane.
            if (racer->slot != viewSlot) {
                const int change = progress.PitGhostChange(*racer);
                if (change > 0)
                    car->SetGhostMode(true, kPitGhostMs);
                else if (change < 0)
                    car->SetGhostMode(false, 0);
            }
        }
    }
    // A time attack records the local car's laps into its lap buffers.
    if (timeAttack && started && timeMs % kReplayIntervalMs == 0 && car && racer && racer->slot == localSlot) {
        CarStateRecord record;
        MakeCarStateRecord(record, *car);
        attack.Record(record);
    }
    if (replay && (raceMode || (jumpMode && racer && racer->slot == jumps.CurrentSlot())) &&
        timeMs % kReplayIntervalMs == 0 && car && racer) {
        CarStateRecord record;
        MakeCarStateRecord(record, *car);
        record.eventCode = racer->lap;
        // The race's own time of the laps completed, to the millisecond (a lap's start is the
        // step that crossed its line): the replay takes its lap and finish times from it.
        if (!jumpMode)
            record.finishTime = float(std::max<std::int32_t>(0, racer->lapStart - progress.GetRaceStart()));
        // A jump whose result arrived: marked with the result, its user field 0, the car held.
        if (const Jumper* jumper = jumpMode ? jumps.Find(racer->slot) : nullptr; jumper && jumper->hasResult) {
            record.flags |= kRecordFinish;
            record.eventCode = 0;
            record.finishTime = jumper->distance;
            record.finishA = jumper->collision ? 1 : 0;
            record.finishB = jumper->expired ? 1 : 0;
            controller.SetControlMode(kControlFinished);
        }
        // The contacts since the last recorded state, once.
        record.flags |= contacts.TakeFlags(index);
        replay->WriteCarState(record);
    }
    if (index != count - 1)
        return;
    // The end of the step: the slip stream and the start signal for the next one.
    ComputeSlipStream(positions.data(), velocities.data(), count, slip.data());
    for (int i = 0; i < count; ++i)
        if (Car* each = world.GetCar(i); each && each->GetSimulator())
            each->GetSimulator()->SetSlipstreamShare(slip[std::size_t(i)]);
    SceneEnv* env = world.GetEnv();
    const std::int32_t next = std::int32_t(timeMs) + (env ? env->GetPhysicsStep() : kRaceStepMs);
    if (!started && raceStart >= 0 && raceStart < next + (env ? env->GetPhysicsStep() : kRaceStepMs))
        StartRacers(next);
}

void RaceRun::TrackRacer(int index, RacerProgress& racer, std::uint32_t timeMs)
{
    // A car placed from another player's states passes its gates where and when its driver did:
    // along the driver's path as the states give it, at the driver's race times.
    auto* remote = dynamic_cast<RemoteController*>(world.GetController(index));
    if (!remote || remote->IsStandInDriving()) {
        progress.TrackProgress(racer, std::int32_t(timeMs));
        return;
    }
    const Vector3 drawn = racer.position;
    std::int32_t when = 0;
    Vector3 where;
    while (remote->TakePathSample(when, where)) {
        racer.position = where;
        progress.TrackProgress(racer, when);
    }
    racer.position = drawn;
}

void RaceRun::ApplyCatchUp(int index, const RacerProgress& local, float localToGo)
{
    const RacerProgress* racer = progress.Find(world.GetSlot(index));
    Car* car = world.GetCar(index);
    if (!racer || racer == &local || !car || !car->GetSimulator() || tables.catchUpCurve.empty())
        return;
    const float factor = tables.CatchUp(progress.DistanceToGo(*racer) - localToGo);
    catchUp[std::size_t(index)] = factor;
    world.GetController(index)->SetSkillFactor(factor);
    car->GetSimulator()->SetRuleTorqueFactor(std::clamp(factor * torqueBase[std::size_t(index)], 0.0f, 100.0f));
    car->GetSimulator()->SetRuleGripFactor(std::clamp(frictionBase[std::size_t(index)] * factor, 0.1f, 10.0f));
}

namespace {

// The developer's readout of the local car's assists. refillRate is -1 when the booster did not
// refill this frame. The simulator keeps no steer bias, so that row stays empty.
void FillAssistReadout(AssistReadout& out, const LocalAssists& assists, const Car& car, float leaderGap,
                       int refillRate, float myDistance, float leaderDifference)
{
    auto row = [&out](int i) -> char* { return out.rows[i]; };
    constexpr std::size_t n = sizeof out.rows[0];
    std::snprintf(row(0), n, "Distance to leader : %5.3f", leaderGap);
    std::snprintf(row(1), n, "Frontal Area Adjust by Rank : %5.3f", assists.rankAdjust);
    std::snprintf(row(2), n, "%s", assists.rankIgnored ? "Frontal Area Adjust by Rank is ignored" : "");
    if (refillRate >= 0)
        std::snprintf(row(3), n, "Booster refill rate : %d (msec/sec)", refillRate);
    std::snprintf(row(4), n, "Frontal Area Adjust by Spirit : %5.3f", assists.spiritAdjust);
    std::snprintf(row(5), n, "Torque Multiply by stamina : %4.3f", 1.0f);
    std::snprintf(row(6), n, "Drift Point : %d", int(car.GetDriftPoints()));
    row(7)[0] = '\0';
    const CarPhysicsParams* params = car.GetParams();
    std::snprintf(row(8), n, "Perf. Friciton : %0.3f, Handling : %0.3f", params ? params->GetGripRating() : 0.0f,
                  params ? params->GetBalance() : 0.0f);
    const ClientSimulator* simulator = car.GetSimulator();
    std::snprintf(row(9), n, "Slip Stream : %0.3f", simulator ? simulator->GetSlipstreamShare() : 0.0f);
    std::snprintf(out.total, sizeof out.total, "Total: %.1f, Prev Diff: %.1f", myDistance, leaderDifference);
}

}  // namespace

void RaceRun::UpdateAssists(int frameMs)
{
    const RacerProgress* local = progress.Find(localSlot);
    if (!local || !started)
        return;
    if (!progress.HasDistances()) {
        // Without distances no handicap is known, but the mode's own rules still hold.
        Car* car = world.GetCar(world.IndexOfSlot(localSlot));
        if (car && car->GetSimulator())
            ApplyModeRules(*car->GetSimulator());
        return;
    }
    const float localToGo = progress.DistanceToGo(*local);
    for (int i = 0; i < world.GetCarCount(); ++i)
        ApplyCatchUp(i, *local, localToGo);
    const int localIndex = world.IndexOfSlot(localSlot);
    Car* car = world.GetCar(localIndex);
    if (!car || !car->GetSimulator())
        return;
    const RacerProgress* leader = nullptr;
    const RacerProgress* previous = nullptr;
    for (const RacerProgress& racer : progress.Racers()) {
        if (racer.rank == 0)
            leader = &racer;
        if (racer.rank == local->rank - 1)
            previous = &racer;
    }
    if (local->rank > 0) {
        if (!previous)
            LogError("Cannot find previous car.");
        if (!leader)
            LogError("Cannot find leader car.");
    }
    const bool leaderFound = local->rank > 0 && leader && leader != local;
    const float leaderGap = leaderFound ? localToGo - progress.DistanceToGo(*leader) : 0.0f;
    // The booster refills by the distance to the leader.
    boosterRate = tables.RefillRate(leaderGap);
    bool refilled = false;
    if (!tables.boosterRefill.empty() && booster.HasRecord()) {
        // Only a booster that neither burns nor waits for its delay refills.
        if (booster.CanRefill()) {
            refilled = true;
            int charge = booster.GetCharge();
            boosterRefill.Run(frameMs, boosterRate, tables.MinRefillRate(), charge, booster.GetRecord().capacity,
                              GetSimulatedTime());
            booster.AddCharge(*boostOutput, charge - booster.GetCharge());
        }
    } else if (!tables.boosterRefill.empty()) {
        boosterRefill.Run(frameMs, boosterRate, tables.MinRefillRate(), boosterAmount, kBoosterStandInCapacity,
                          GetSimulatedTime());
    }
    // The tyre wear and the spirit of this frame are read before the fatigue of this frame.
    const LocalAssists assists =
        ComputeLocalAssists(tables, int(progress.Racers().size()), local->rank, leaderGap, leaderFound, driver);
    if (fatigueRate > 0)
        driver.ApplyFatigue(local->rank == 0 ? 2 * fatigueRate : fatigueRate);
    car->GetSimulator()->SetExtraArea(assists.frontalArea);
    car->GetSimulator()->SetRuleTireWearFactor(assists.tyreWear);
    car->GetSimulator()->SetRuleTorqueFactor(1.0f);
    ApplyModeRules(*car->GetSimulator());
    FillAssistReadout(assistReadout, assists, *car, leaderGap, refilled ? boosterRate : -1, localToGo,
                      leaderFound ? localToGo - progress.DistanceToGo(*leader) : 0.0f);
}

void RaceRun::ApplyModeRules(ClientSimulator& simulator)
{
    // A time attack is against the clock alone: no handicap, no wear, no fuel, no damage.
    if (timeAttack) {
        simulator.SetExtraArea(0.0f);
        simulator.SetRuleTireWearFactor(0.0f);
        simulator.SetRuleFuelFactor(0.0f);
        simulator.SetRuleDamageFactor(0.0f);
    }
    // A jump ends at its first contact; the landing costs the car nothing.
    if (jumpMode)
        simulator.SetRuleDamageFactor(0.0f);
}

void RaceRun::RemoveRacer(int slot)
{
    const int index = world.IndexOfSlot(slot);
    if (index < 0)
        return;
    // The local autopilot watches every car too.
    Car* leaving = world.GetCar(index);
    for (std::unique_ptr<CarController>& autopilot : autopilots)
        if (AiController* ai = ComputerDriver(autopilot.get())) {
            std::vector<Car*>& others = ai->OtherCars();
            others.erase(std::remove(others.begin(), others.end(), leaving), others.end());
        }
    world.RemoveRacer(index);
    contacts.RemoveRacer(index);
    pits.erase(pits.begin() + index);
    autopilots.erase(autopilots.begin() + index);
    progress.RemoveRacer(slot);
    slip.resize(std::size_t(world.GetCarCount()));
    catchUp.resize(std::size_t(world.GetCarCount()));
    torqueBase.erase(torqueBase.begin() + index);
    frictionBase.erase(frictionBase.begin() + index);
    positions.resize(std::size_t(world.GetCarCount()));
    velocities.resize(std::size_t(world.GetCarCount()));
}

bool RaceRun::SetAutopilot()
{
    const int index = world.IndexOfSlot(localSlot);
    if (index < 0 || !autopilots[std::size_t(index)])
        return false;
    auto* autopilot = static_cast<AiController*>(autopilots[std::size_t(index)].get());
    if (autopilot->GetMainLine().empty())
        return false;
    autopilot->SetControlMode(kControlRacing);
    autopilot->SetActive(true);
    world.SetDriver(index, autopilot);
    return true;
}

bool RaceRun::OnRemoteState(int slot, const CarSnapshot& state)
{
    CarController* controller = world.GetController(world.IndexOfSlot(slot));
    if (!controller)
        return false;
    controller->OnNetworkState(state, GetSimulatedTime());
    return true;
}

bool RaceRun::OnRemoteInputs(int slot, const CarControls* inputs, int count)
{
    CarController* controller = world.GetController(world.IndexOfSlot(slot));
    if (!controller)
        return false;
    controller->OnNetworkInput(inputs, count, GetSimulatedTime());
    return true;
}

void RaceRun::SetRemoteClockOffset(std::int32_t offsetMs)
{
    for (int i = 0; i < world.GetCarCount(); ++i)
        if (CarController* controller = world.GetController(i))
            controller->SetNetworkClockOffset(offsetMs);
}

bool RaceRun::StartRecording(const std::string& path, int courseId, const std::vector<ReplayUser>& users)
{
    StopRecording();
    replay = ReplayFile::OpenWrite(path.c_str());
    if (!replay)
        return false;
    ReplayInfo info{};
    info.interval = kReplayIntervalMs;
    info.field67Value = 5000;
    info.courseId = courseId;
    info.userCount = int(users.size());
    info.teamCount = 1;
    info.recorderSlot = localSlot;
    info.lapCount = progress.GetLapCount();
    info.roomFlagA = true;
    // The physics options the race ran with, as the replay names them (a replay without them is
    // refused by the replay scene).
    info.clampMethod = ClampMethodFromName(GetOption(kOptionClampMethod));
    info.collisionShape = CollisionShapeFromName(GetOption(kOptionCollisionShape));
    info.carCount = int(users.size());
    // A jump contest's frames hold the one car on the course (the replay plays it as a contest).
    info.singleCar = jumpMode;
    // The replay plays at the time of day the race ran at.
    info.timeOfDay = timeOfDay;
    // A course raced both ways round: the replay follows each car on its own side's gates, which
    // it tells by the seat; the recorder's own side is the reverse route.
    if (progress.IsDualMode() && !jumpMode) {
        info.dualMode = true;
        const RacerProgress* own = progress.Find(localSlot);
        info.reverseRoute = own && own->secondSide;
        for (const RacerProgress& racer : progress.Racers()) {
            ReplayUser seat{};
            seat.slot = racer.slot;
            if (IsSecondSideUser(info, seat) != racer.secondSide)
                LogWarning("RaceRun: the replay will put a car on the other side; slot=%d", racer.slot);
        }
    }
    if (timeOfDay != 0) {
        // A night race's replay names its time of day in one more info field.
        ReplayLayouts layouts = *BuiltInReplayLayouts(kReplayWriteVersion);
        layouts[kChunkInfo].fields.push_back(ReplayFieldDescriptor(kReplayTimeOfDayField));
        ComputeChunkSizes(layouts);
        replay->WriteHeader(&layouts);
    } else {
        replay->WriteHeader();
    }
    replay->WriteInfo(info);
    for (const ReplayUser& user : users)
        replay->WriteUser(user);
    recordedFrames = 0;
    return true;
}

bool RaceRun::StopRecording()
{
    if (!replay)
        return false;
    return ReplayFile::Close(replay);
}

void RaceRun::OnRacerFinished(int slot)
{
    // A finished car takes no more damage and scores no more drift under its autopilot.
    if (Car* car = world.GetCar(world.IndexOfSlot(slot))) {
        if (ClientSimulator* simulator = car->GetSimulator())
            simulator->SetRuleDamageFactor(0.0f);
        car->SetDriftEnabled(false);
    }
    // Not inside the step that is running: from the next frame on.
    if (slot == localSlot)
        autopilotDue = true;
    // Another player's car that finished has finished here too: its controller closes its
    // statistics, and its stand-in (should the states stop) drives it as a finished car.
    if (auto* remote = dynamic_cast<RemoteController*>(world.GetController(world.IndexOfSlot(slot))))
        remote->SetControlMode(kControlFinished);
    if (owner)
        owner->OnRacerFinished(slot);
}

void RaceRun::OnResetCar(int slot, int gate)
{
    const int index = world.IndexOfSlot(slot);
    if (CarController* controller = world.GetController(index)) {
        controller->SetResetTrackpoint(gate);
        controller->ResetToTrackpoint(world.GetEnv());
    }
    if (owner)
        owner->OnResetCar(slot, gate);
}

void RaceRun::EndGhosts()
{
    const int count = world.GetCarCount();
    for (int i = 0; i < count; ++i) {
        Car* car = world.GetCar(i);
        if (!car || !car->IsGhostTimeOver())
            continue;
        const Vector3 at = positions[std::size_t(i)];
        bool near = false;
        for (int k = 0; k < count && !near; ++k)
            near = k != i && Vector3::DistanceSquared(at, positions[std::size_t(k)]) < kGhostEndDistance * kGhostEndDistance;
        if (!near)
            car->SetGhostMode(false, kGhostFadeMs);
    }
}

void RaceRun::OnReportLap(int lap, std::int32_t lapMs)
{
    // The ghost judges the lap before the session hears of it (offline it answers at once).
    if (timeAttack)
        attack.OnTimeAttackLap(lapMs, localUser);
    if (owner)
        owner->OnReportLap(lap, lapMs);
}

bool RaceRun::ExitTimeAttack(const std::string& lastLapPath, int courseId, const std::string& myBestPath)
{
    if (!timeAttack)
        return false;
    ReplayInfo info{};
    info.interval = kReplayIntervalMs;
    info.field67Value = 5000;
    info.courseId = courseId;
    info.teamCount = 1;
    info.recorderSlot = 0;
    info.lapCount = progress.GetLapCount();
    ReplayUser user = localUser;
    user.slot = 0;
    const bool saved = attack.SaveLastLap(lastLapPath, info, user);
    if (!myBestPath.empty() && attack.SaveBestLap(myBestPath, info))
        LogInfo("TimeAttack: best lap kept; time=%d path=%s", attack.Ghost(kGhostModeMine).lapMs, myBestPath.c_str());
    if (replay)
        attack.AppendLap(*replay);
    return saved;
}

float RaceRun::GetBoosterGauge() const
{
    if (!booster.HasRecord())
        return 0.0f;
    return booster.GetPhase() != 0 && boostOutput ? boostOutput->gauge : booster.GetGauge();
}

bool RaceRun::ToggleLocalLights()
{
    Car* car = localSlot < 0 ? nullptr : world.GetCar(world.IndexOfSlot(localSlot));
    ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    if (!simulator)
        return false;
    simulator->ToggleLights();
    LogInfo("RaceRun: the player's lights %s", simulator->GetPresentation().lightsOn ? "on" : "off");
    return true;
}

int RaceRun::SwitchOnComputerLights()
{
    int switched = 0;
    const int own = localSlot < 0 ? -1 : world.IndexOfSlot(localSlot);
    for (int i = 0; i < world.GetCarCount(); ++i) {
        if (i == own)
            continue;  // the player switches his own
        Car* car = world.GetCar(i);
        ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
        if (!simulator || !dynamic_cast<AiController*>(world.GetController(i)))
            continue;
        if (!simulator->GetPresentation().lightsOn) {
            simulator->ToggleLights();
            ++switched;
        }
    }
    return switched;
}

void RaceRun::SetTurbo(bool down)
{
    const bool pressed = down && !turboDown;
    const bool released = !down && turboDown;
    turboDown = down;
    if (pressed)
        booster.FireBooster(*boostOutput, started);
    else if (released)
        booster.EndBooster(*boostOutput);
}

RefuelReport RaceRun::UpdateLocalRefuel(Refuel& refuel, std::int32_t stepMs)
{
    const int index = localSlot < 0 ? -1 : world.IndexOfSlot(localSlot);
    Car* car = index < 0 ? nullptr : world.GetCar(index);
    CarController* controller = index < 0 ? nullptr : world.GetController(index);
    ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
    const RacerProgress* racer = progress.Find(localSlot);
    if (!refuel.active || !controller || !simulator || !racer) {
        refuel.active = false;
        return RefuelReport{};
    }
    CarWear wear = simulator->GetWear();
    int mode = controller->GetControlMode();
    const RefuelReport report = UpdateRefuel(refuel, racer->velocity.Length(), wear.fuel, mode, stepMs);
    simulator->SetWear(wear);
    if (mode != controller->GetControlMode())
        controller->SetControlMode(mode);
    return report;
}

void RaceRun::UpdatePit(int index, Car& car, RacerProgress& racer, std::uint32_t timeMs)
{
    // The pit lane's modes go to whoever drives the car: an autopilot that has taken it stops in
    // the box as the car's own driver would.
    CarController* controller = world.GetDriver(index);
    ClientSimulator* simulator = car.GetSimulator();
    CourseTrack* track = world.GetTrack();
    const TrackpointSet* gates = progress.GatesOf(racer);
    if (!controller || !simulator || !track || !gates || racer.trackpoint < 0 || racer.trackpoint >= gates->GetCount())
        return;
    const bool local = racer.slot == localSlot;
    PitCar pitCar;
    pitCar.mode = controller->GetControlMode();
    pitCar.speed = racer.velocity.Length();
    pitCar.nearOwnPit = track->IsNearPit(racer.slot + 1, racer.position);
    const CarWear& wear = simulator->GetWear();
    pitCar.fuel = wear.fuel;
    for (int w = 0; w < 4; ++w) {
        pitCar.wear[w] = wear.progress[w];
        pitCar.wearFlag[w] = wear.stage[w];
    }
    if (local && booster.HasRecord()) {
        pitCar.hasBooster = true;
        pitCar.boosterCharge = booster.GetCharge();
        pitCar.boosterCapacity = booster.GetRecord().capacity;
    }
    const int intelligence = local ? driver.effective[DriverAbilities::kIntelligence] : 0;
    static const PitDraw draw = [](int low, int high) { return GlobalRandom().RandomInt(low, high); };
    const int modeBefore = pitCar.mode;
    const PitReport report = UpdatePitStop(pits[std::size_t(index)], pitCar, true, timeAttack, intelligence,
                                           std::int32_t(timeMs), kRaceStepMs, draw);
    if (report.stopped)
        LogInfo("Car[%d]: pit stop; duration=%d", racer.slot, pits[std::size_t(index)].pitDuration);
    if (local) {
        if (report.stopped) {
            pitDisplay.stopped = true;
            ++pitDisplay.stops;
            pitDisplay.extraShown = false;
            pitDisplay.elapsedSeconds = 0.0f;
        }
        if (modeBefore == kPitModeStopped) {
            pitDisplay.extraShown = report.extraShown;
            pitDisplay.extraSeconds = report.extraSeconds;
            pitDisplay.elapsedSeconds = report.elapsedSeconds;
        }
        if (report.left) {
            pitDisplay.stopped = false;
            ++pitDisplay.leaves;
        }
    }
    // The crew jacks the car up once the stop is under way and lets it down as it leaves: held
    // where it stands, it neither rolls nor creeps off the jack.
    if (modeBefore == kPitModeStopped)
        simulator->SetHoldInPlace(pitCar.jacked);
    if (modeBefore == kPitModeStopped) {
        CarWear serviced = wear;
        SetFuelLevel(serviced, pitCar.fuel);
        for (int w = 0; w < 4; ++w) {
            serviced.progress[w] = pitCar.wear[w];
            serviced.stage[w] = pitCar.wearFlag[w];
        }
        simulator->SetWear(serviced);
        if (pitCar.hasBooster)
            booster.AddCharge(*boostOutput, pitCar.boosterCharge - booster.GetCharge());
    }
    // The pit lane's modes by the gate the car is at.
    const int laneBefore = pitCar.mode;
    pitCar.mode = PitLaneMode(pitCar.mode, gates->GetGate(racer.trackpoint)->pit);
    // The player's own pit is marked while the car drives down the lane (a time attack has no stops).
    if (local && pitCar.mode != laneBefore) {
        const bool marker = pitCar.mode == kPitModeLane && !timeAttack;
        if (marker != pitDisplay.markerShown) {
            track->SetPitStopVisible(marker);
            pitDisplay.markerShown = marker;
        }
    }
    if (pitCar.mode != controller->GetControlMode() && controller->GetControlMode() != kControlHeld &&
        controller->GetControlMode() != kControlFinished)
        controller->SetControlMode(pitCar.mode);
}

void RaceRun::OnLapUpdate(int slot, int lap, std::int32_t lapMs)
{
    if (timeAttack)
        OnTimeAttackLapUpdate(slot, lapMs);
    else
        progress.OnLapUpdate(slot, lap, lapMs);
}

bool RaceRun::OnTimeAttackLapUpdate(int slot, std::int32_t lapMs)
{
    LogInfo("OnTimeAttackLapUpdate(%d, %d)", slot, lapMs);
    RacerProgress* racer = progress.Find(slot);
    if (!racer)
        return false;
    racer->totalTime += lapMs;
    racer->lapStart = progress.GetRaceStart() + racer->totalTime;
    if (racer->bestLap == 0 || lapMs < racer->bestLap)
        racer->bestLap = lapMs;
    const bool record = recordLap == 0 || lapMs < recordLap;
    if (record) {
        recordLap = lapMs;
        std::u16string name(localUser.name, kReplayNameLength);
        name.resize(std::min(name.find(u'\0'), name.size()));
        attack.Board().Enter(name, lapMs, true);
    }
    OnTimeAttackResult(lapMs, record);
    return record;
}

void RaceRun::FillBestRecords(std::int32_t myBestMs, const std::vector<RecordsBoard::Entry>& records)
{
    // Offline no record comes with the begin: the stored best lap of the player's ghost is the one.
    recordLap = myBestMs > 0 ? myBestMs : attack.GetBestLap();
    for (const RecordsBoard::Entry& entry : records)
        if (entry.ms > 0)
            attack.Board().Enter(entry.name, entry.ms, false);
}

void RaceRun::SetBoosterBlur(float rocketFactor, float torqueFactor, float maxValue)
{
    BoosterBlur blur = booster.GetBlur();
    blur.rocketFactor = rocketFactor;
    blur.torqueFactor = torqueFactor;
    blur.maxValue = maxValue;
    booster.SetBlur(blur);
}
