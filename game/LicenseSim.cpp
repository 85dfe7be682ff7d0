/*
 * Runs a licence test for the scene by putting the run and a scripted pilot behind one interface.
 * Many calls pass straight to the run; the code's own work is switching between the player and the
 * pilot. While the pilot drives, it stands in as the shared driver input and also supplies the
 * axes the objectives read, so both see the same hands. Its route, stop gate and stop point come
 * from the run's car, gate, track and mission, so they are taken afresh when it is switched on and
 * after each restart.
 */
#include "game/LicenseSim.h"

#include "car/Car.h"
#include "car/CarController.h"
#include "car/ClientSimulator.h"
#include "car/DriverInput.h"
#include "car/PartCatalogue.h"
#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "course/CourseTrack.h"
#include "course/Trackpoint.h"
#include "game/ClientConditions.h"
#include "game/LicensePilot.h"
#include "game/LicenseRun.h"
#include "game/RaceCarViews.h"
#include "game/RaceSim.h"
#include "render/Locator.h"
#include "render/Node.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"

namespace {

// A pit stop's test.
bool PitsIn(const LicenseMission& mission)
{
    // A mission without objectives counts as having no pit stop. The answer decides both where the
    // pilot stops and whether it takes the pit lane.
    return mission.objectives && mission.objectives->Find("pitin");
}

// A test that must see a speed held a while (a keep-speed condition among those to do).
bool KeepsSpeed(const LicenseMission& mission)
{
    // Only the conditions that must be done are looked at. The id has to match a known condition
    // whose type is keep-speed; an id that matches nothing is passed over.
    for (int id : mission.mustDo)
        for (const auto& condition : GetClientConditions())
            if (condition->id == id && condition->type == kConditionKeepSpeed)
                return true;
    return false;
}

// Where the pilot stands the car: in a stopping test the middle of the box between the stop
// objective's start and end locators, in a pit stop's test the pit-stop object. False for a
// mission with neither.
bool StopPointOf(const LicenseMission& mission, const CourseTrack& track, Vector3& point)
{
    // The pit stop is tested first, so a mission that also has a stop objective still stops at the
    // pit. Without a pit entity the result is false and point is left as it was.
    if (PitsIn(mission)) {
        const Entity* pit = track.GetPitStopEntity();
        if (pit)
            point = pit->GetPosition();
        return pit != nullptr;
    }
    Node* courseNode = track.GetCourseNode();
    const DataNode* stop = mission.objectives ? mission.objectives->Find("stop") : nullptr;
    const Locator* in = stop && courseNode ? courseNode->FindLocator(stop->GetString("start", "")) : nullptr;
    const Locator* out = stop && courseNode ? courseNode->FindLocator(stop->GetString("end", "")) : nullptr;
    // Both ends are needed for a middle; with one missing, point stays untouched.
    if (!in || !out)
        return false;
    // With the start at y = 10 and the end at y = 20, the car is stood at y = 15.
    point = (in->transform.GetTranslation() + out->transform.GetTranslation()) * 0.5f;
    return true;
}

class LicenseRunSim final : public LicenseSim {
public:
    // The shared driver input must stop pointing at the pilot before the pilot member is
    // destroyed, so the earlier input is put back here.
    ~LicenseRunSim() override { SetPilot(false, -1); }

    bool LoadDemonstration(const std::string& path) override { return run.LoadDemonstration(path); }
    bool HasDemonstration() const override { return run.GetDemonstration() != nullptr; }
    int GetDemonstrationCourseId() const override
    {
        return run.GetDemonstration() ? run.GetDemonstration()->info.courseId : 0;
    }
    int GetDemonstrationLapCount() const override
    {
        return run.GetDemonstration() ? run.GetDemonstration()->info.lapCount : 0;
    }
    // The run's own first restart does not pass through RestartMission below, so a pilot switched
    // on before this keeps the route it took then.
    bool Start(const LicenseRunSetup& setup) override { return run.Start(setup); }
    bool RestartMission() override
    {
        // The run restarts first, because the pilot's new route begins from the gate the car
        // stands at afterwards.
        const bool ok = run.RestartMission();
        if (piloting)
            FollowFromStart();
        return ok;
    }
    int Advance(int frameMs) override
    {
        // The pilot waits out the test's messages as the player does.
        if (piloting) {
            // Read once before the frame's steps, so a message that ends during them releases the
            // pilot on the next frame. With no current objective the pilot does not wait.
            const LicenseObjective* current = run.Judge().Current();
            pilot.SetWaiting(current && current->kind == "message");
        }
        return run.Advance(frameMs);
    }
    void SetEvents(LicenseRunEvents* events) override { run.SetEvents(events); }
    // The reader is kept as well as routed: one set while the pilot drives takes effect when the
    // player gets the car back.
    void SetInput(std::function<float(int, int)> reader) override { input = std::move(reader); Route(); }
    void SetWindows(std::function<bool(const std::string&)> isOpen,
                    std::function<void(const std::string&)> open) override
    {
        run.SetWindows(std::move(isOpen), std::move(open));
    }
    void SetPilot(bool on, int stopAfterGate) override
    {
        // The input is swapped only on a real change. A second switch-on would otherwise save the
        // pilot itself as the previous input, and the player's could not be restored.
        if (on && !piloting) {
            previous = &GetDriverInput();
            SetDriverInput(&pilot);
        } else if (!on && piloting) {
            SetDriverInput(previous);
        }
        // Both fields are set before the calls below, since FollowFromStart reads stopGate and
        // Route reads piloting.
        piloting = on;
        stopGate = stopAfterGate;
        if (on)
            FollowFromStart();
        Route();
    }
    const LicenseJudge& Judge() const override { return run.Judge(); }
    CourseTrack* GetTrack() const override { return run.World().GetTrack(); }
    bool GetCarPose(Vector3& position, Vector3& forward, Vector3& velocity) const override
    {
        Car* car = run.GetCar();
        Entity* entity = car ? car->GetEntity() : nullptr;
        PhysicsActor* actor = entity ? entity->GetActor() : nullptr;
        if (!actor)
            return false;
        position = actor->GetPosition();
        // The car's forward direction is the +Y axis of its own space, turned into the world.
        forward = actor->GetOrientation().RotateVector(Vector3(0.0f, 1.0f, 0.0f));
        velocity = actor->GetLinearVelocity();
        return true;
    }
    Car* GetCar() const override { return run.GetCar(); }
    bool GetGauges(RaceSimGauges& out) const override
    {
        if (!ReadCarGauges(run.GetCar(), out))
            return false;
        // The test car carries its default parts: the default dashboard part names the dashboard.
        std::int32_t defaults[kPartTypeCount] = {};
        GetDefaultParts(run.GetCarId(), defaults);
        const char* name = IdCatalog::NameOf("dashboard", defaults[kPartDashboard]);
        out.dashboard = name ? name : "";
        return true;
    }
    void SetGhostVisibility(bool player, bool demo) override { run.SetGhostVisibility(player, demo); }
    bool HasGhost(LicenseGhostKind kind) const override
    {
        return (kind == kLicensePlayerGhost ? run.PlayerGhost() : run.DemoGhost()).IsCreated();
    }
    bool GetGhostPose(LicenseGhostKind kind, Vector3& position) const override
    {
        return (kind == kLicensePlayerGhost ? run.PlayerGhost() : run.DemoGhost()).GetPosition(position);
    }
    void SetNewBest() override { run.SetNewBest(); }
    void SetAids(const LicenseAids& aids) override { run.SetAids(aids); }
    const LicenseAids& GetAids() const override { return run.GetAids(); }
    bool GetControls(float& steering, float& throttle, float& brake) const override
    {
        const ClientSimulator* sim = run.GetCar() ? run.GetCar()->GetSimulator() : nullptr;
        if (!sim)
            return false;
        steering = sim->GetSteering();
        throttle = sim->GetThrottle();
        brake = sim->GetBrake();
        return true;
    }
    int GetControlMode() const override
    {
        return run.GetController() ? run.GetController()->GetControlMode() : 0;
    }
    bool IsDemonstrationMode() const override { return run.IsDemonstrationMode(); }
    void SetSoundEnabled(bool on) override
    {
        // Nothing is remembered here: without a car the call has no effect on one made later.
        if (Car* car = run.GetCar())
            car->SetSoundEnabled(on);
    }
    std::int32_t GetSimulatedTime() const override { return run.GetSimulatedTime(); }
    std::int32_t GetStartTime() const override { return run.GetStartTime(); }
    bool HasStarted() const override { return run.HasStarted(); }
    int GetLap() const override { return run.GetLap(); }
    int GetLapCount() const override { return run.GetLapCount(); }
    std::int32_t GetLapStart() const override { return run.GetLapStart(); }
    std::int32_t GetFinishTime() const override { return run.GetFinishTime(); }
    int GetRacePosition() const override { return run.GetRacePosition(); }
    bool StopRecording() override { return run.StopRecording(); }

private:
    void FollowFromStart()
    {
        CourseTrack* track = run.World().GetTrack();
        // From the gate after the car's own: a test may start anywhere along the course.
        int first = 1;
        // A gate index outside the forward set leaves the route starting at gate 1.
        if (track && run.GetGate() >= 0 && run.GetGate() < track->GetTrackpoints(false).GetCount()) {
            const Trackpoint* gate = track->GetTrackpoints(false).GetGate(run.GetGate());
            // Where the course branches, the first successor is taken: a gate with successors 5
            // and 6 gives 5.
            if (!gate->nexts.empty())
                first = gate->nexts.front();
        }
        // The pilot gets pointers to the run's car and the track's gates, so it depends on the run
        // keeping them alive.
        pilot.Follow(run.GetCar(), track ? &track->GetTrackpoints(false) : nullptr, first);
        pilot.StopAfterGate(stopGate);
        pilot.SetTakePitLane(run.GetMission() && PitsIn(*run.GetMission()));
        pilot.SetStraightSpeed(run.GetMission() && KeepsSpeed(*run.GetMission()) ? kPilotStraightSpeed : 0.0f);
        Vector3 point;
        if (run.GetMission() && track && StopPointOf(*run.GetMission(), *track, point))
            pilot.StopAt(point);
    }
    // The objectives read the pilot's axes while it drives, else the player's.
    void Route()
    {
        // The button argument is ignored, so an objective asking for a button gets the value of
        // the axis passed with it.
        if (piloting)
            run.SetInput([this](int axis, int) { return pilot.Axis(axis); });
        else
            run.SetInput(input);
    }

    // Declared before the pilot, so the run is destroyed after it and outlives the pilot's
    // pointers into it.
    LicenseRun run;
    LicensePilot pilot;
    DriverInput* previous = nullptr;
    std::function<float(int, int)> input;
    bool piloting = false;
    int stopGate = -1;
};

}  // namespace

std::unique_ptr<LicenseSim> LicenseSim::Create()
{
    return std::make_unique<LicenseRunSim>();
}
