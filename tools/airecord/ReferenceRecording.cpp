/*
 * Plans a drive of several laps over a course's gates, has a scripted car follow it in a simulated
 * race and writes the car's states to a replay file. RecordReferenceLine first starts a RaceWorld
 * without cars to read the gates and the pit box, and MakeReferenceDrive turns them into controls
 * that FillPath samples into points and speeds. In a second RaceWorld ScriptedDriver steers along
 * that drive, while Recorder counts steps, notes lap starts and writes frames. Distance along the
 * path is the shared coordinate: laps, target speeds and the end of the run are all looked up by
 * it.
 */
#include "tools/airecord/ReferenceRecording.h"

#include "car/AiController.h"
#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "car/CarVisualState.h"
#include "car/ClientSimulator.h"
#include "car/ReplayFile.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/Quaternion.h"
#include "course/CourseTrack.h"
#include "course/Trackpoint.h"
#include "game/RaceWorld.h"
#include "render/AnimationManager.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr float kLateralAccel = 7.0f;      // m/s^2 the script plans the bends with
constexpr float kBraking = 5.0f;           // m/s^2 it plans its braking with
constexpr float kTopSpeed = 42.0f;         // m/s on the straights
constexpr float kPitSpeed = 14.0f;         // m/s on the way through the pit lane
constexpr float kCurvatureSpan = 3.0f;     // m either side of a point for its radius
constexpr float kDenseStep = 0.1f;         // m between the spline's samples before resampling
constexpr float kLeftPath = 12.0f;         // m off the path: the car has left it
constexpr int kMaxDriveMs = 20 * 60 * 1000;
// Recorder counts steps against this, so the frame interval must be a whole multiple of the race
// step.
constexpr int kStepsPerFrame = kReferenceFrameMs / kRaceStepMs;

struct Control {
    Vector3 position;
    bool pit = false;        // the box or a pit gate
    bool lapStart = false;   // the start line: a lap begins here
};

// The gates from gate 0 along the first next of each back to the lap end; empty when they do not
// close into a lap.
std::vector<int> MainLoop(const TrackpointSet& gates)
{
    std::vector<int> loop;
    if (gates.GetCount() < 2 || gates.lapEnd < 0)
        return loop;
    int gate = 0;
    // The guard ends a walk that never comes back to gate 0: with 0 -> 1 -> 2 -> 1 it runs out and
    // the result is empty.
    for (int guard = 0; guard <= gates.GetCount(); ++guard) {
        loop.push_back(gate);
        const std::vector<int>& nexts = gates.GetGate(gate)->nexts;
        if (nexts.empty() || nexts.front() < 0 || nexts.front() >= gates.GetCount())
            return {};
        gate = nexts.front();
        if (gate == 0)
            return loop;
    }
    return {};
}

// Centripetal Catmull-Rom from b to c (a before, d after), at u in [0, 1].
Vector3 CatmullRom(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, float u)
{
    // The square root of the distance makes the spline centripetal: points 4 m apart are 2 apart
    // in knots. The floor of 1e-3 keeps the knots increasing when points coincide, as their
    // differences are divisors below.
    const auto knot = [](float t, const Vector3& p, const Vector3& q) {
        return t + std::max(std::sqrt(Vector3::Distance(p, q)), 1e-3f);
    };
    const float t0 = 0.0f;
    const float t1 = knot(t0, a, b);
    const float t2 = knot(t1, b, c);
    const float t3 = knot(t2, c, d);
    // u is spread over the middle knot interval, so u = 0 gives b and u = 1 gives c; a and d only
    // shape the tangents.
    const float t = t1 + (t2 - t1) * u;
    const Vector3 a1 = a * ((t1 - t) / (t1 - t0)) + b * ((t - t0) / (t1 - t0));
    const Vector3 a2 = b * ((t2 - t) / (t2 - t1)) + c * ((t - t1) / (t2 - t1));
    const Vector3 a3 = c * ((t3 - t) / (t3 - t2)) + d * ((t - t2) / (t3 - t2));
    const Vector3 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
    const Vector3 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
    return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

// The radius of the circle through three points in the ground plane (a straight: very large).
float Radius(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const float ab = std::hypot(b.x - a.x, b.y - a.y);
    const float bc = std::hypot(c.x - b.x, c.y - b.y);
    const float ca = std::hypot(a.x - c.x, a.y - c.y);
    // Twice the triangle's area, so the radius is the product of the sides over 2 * cross. For
    // (-1,0), (0,1), (1,0) the product is 4 and cross is 2, which gives 1. Coincident points have
    // no area either and count as straight.
    const float cross = std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    return cross < 1e-6f ? 1e6f : ab * bc * ca / (2.0f * cross);
}

// Samples the spline through the controls every kDriveStep metres into drive.
void FillPath(const std::vector<Control>& controls, ReferenceDrive& drive)
{
    std::vector<Vector3> dense;
    std::vector<float> denseAt;     // m along the path
    std::vector<bool> densePit;
    float along = 0.0f;
    const std::size_t n = controls.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Vector3& b = controls[i].position;
        const Vector3& c = controls[i + 1].position;
        // At either end the missing neighbour is the mirror image of the other one, so the path
        // starts and ends without a bend.
        const Vector3 a = i > 0 ? controls[i - 1].position : b * 2.0f - c;
        const Vector3 d = i + 2 < n ? controls[i + 2].position : c * 2.0f - b;
        // Only a control that begins a segment gets here, so a lap start that came last would be
        // lost. The gates MakeReferenceDrive adds after the final start line prevent that.
        if (controls[i].lapStart)
            drive.lapStarts.push_back(along);
        // One pit end is enough, so the stretches into and out of the pit lane are slow too.
        const bool pit = controls[i].pit || controls[i + 1].pit;
        // c is left out because the next segment begins with it; including it would double the
        // sample.
        const int count = std::max(4, int(std::ceil(Vector3::Distance(b, c) / kDenseStep)));
        for (int k = 0; k < count; ++k) {
            const Vector3 p = CatmullRom(a, b, c, d, float(k) / float(count));
            if (!dense.empty())
                along += Vector3::Distance(dense.back(), p);
            dense.push_back(p);
            denseAt.push_back(along);
            densePit.push_back(pit);
        }
    }
    // Evenly spaced points along the dense samples.
    std::size_t j = 0;
    // s only grows, so j moves forward and is never reset. The bound j + 2 < size keeps j + 1
    // valid, given at least two dense samples; a single segment supplies four or more.
    for (float s = 0.0f; s <= along; s += kDriveStep) {
        while (j + 2 < denseAt.size() && denseAt[j + 1] < s)
            ++j;
        const float span = std::max(denseAt[j + 1] - denseAt[j], 1e-6f);
        const float f = std::clamp((s - denseAt[j]) / span, 0.0f, 1.0f);
        drive.points.push_back(dense[j] + (dense[j + 1] - dense[j]) * f);
        drive.pitLane.push_back(densePit[j]);
    }
    // The speed: what the bend allows, the pit lane slower, braking in time for what comes.
    const std::size_t count = drive.points.size();
    // The span counted in points. The first and last span points lack a neighbour on one side and
    // keep kTopSpeed until the braking pass.
    const std::size_t span = std::size_t(kCurvatureSpan / kDriveStep);
    drive.speeds.assign(count, kTopSpeed);
    for (std::size_t i = span; i + span < count; ++i) {
        const float r = Radius(drive.points[i - span], drive.points[i], drive.points[i + span]);
        // From v * v / r = a: a radius of 28 m allows 14 m/s, and from 252 m upwards kTopSpeed is
        // the limit.
        drive.speeds[i] = std::min(kTopSpeed, std::sqrt(kLateralAccel * r));
        if (drive.pitLane[i])
            drive.speeds[i] = std::min(drive.speeds[i], kPitSpeed);
    }
    // Runs from the end backwards so that each point sees its successor's final speed, by v^2 =
    // next^2 + 2 * a * step. Slowing from 42 to 14 m/s therefore starts (1764 - 196) / 10 = 156.8
    // m ahead.
    for (std::size_t i = count - 1; i-- > 0;)
        drive.speeds[i] = std::min(drive.speeds[i], std::sqrt(drive.speeds[i + 1] * drive.speeds[i + 1] +
                                                              2.0f * kBraking * kDriveStep));
}

// Drives the car along the path: pure pursuit of a point ahead, the speed held by the pedals. It
// keeps the car's distance along the path, searched near the last one.
class ScriptedDriver : public AiController {
public:
    explicit ScriptedDriver(const ReferenceDrive& path) : drive(path) {}

    float along = 0.0f;        // m along the path
    float offPath = 0.0f;      // m between the car and the path at along

    int Lap() const { return drive.LapAt(along); }

    void Update(std::uint32_t timeMs, int stepMs, SceneEnv* world) override
    {
        Vector3 p, v;
        Quaternion q;
        ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
        // Without a simulator or a body frame the controls are left alone, but the base update
        // below still runs.
        if (simulator && BodyFrame(p, q, v)) {
            Track(p);
            const float speed = v.Length();
            // Half a second ahead within limits: 14 m/s looks 7 m ahead, anything under 12 m/s
            // looks 6 m and anything over 36 m/s looks 18 m. The lower limit also keeps the
            // divisor in steer away from zero.
            const float look = std::clamp(speed * 0.5f, 6.0f, 18.0f);
            // The target in the car's own frame, where y points forward. A point to the left has
            // negative x, so alpha is positive for a left turn and 0 straight ahead.
            const Vector3 local = q.Conjugate().RotateVector(drive.PointAt(along + look) - p);
            const float alpha = std::atan2(-local.x, local.y);
            // The steering angle whose arc leads through the target. With a wheelbase of 2.5 m, a
            // look of 10 m and alpha of 30 degrees it is atan(0.25), about 0.245 rad.
            const float steer = std::atan(2.0f * car->GetParams()->wheelbase * std::sin(alpha) / look);
            const float error = drive.SpeedAt(along + 2.0f) - speed;
            simulator->SetSteering2(std::clamp(steer, -0.5f, 0.5f));
            // The sign of error decides which pedal works; the other is clamped to 0. Being 2.5
            // m/s too slow gives full throttle, about 3.3 m/s too fast gives full brake.
            simulator->SetThrottle(std::clamp(error * 0.4f, 0.0f, 1.0f));
            simulator->SetBrake(std::clamp(-error * 0.3f, 0.0f, 1.0f));
        }
        AiController::Update(timeMs, stepMs, world);  // without a line: the forces only
    }

private:
    void Track(const Vector3& p)
    {
        float best = 1e18f;
        float bestAlong = along;
        // The laps cover the same ground, so a search of the whole path could land on another lap.
        // The window from 4 m behind to 12 m ahead keeps the car on its own; if it strays, offPath
        // grows instead.
        for (float s = std::max(along - 4.0f, 0.0f); s <= along + 12.0f; s += kDriveStep) {
            const Vector3 c = drive.PointAt(s);
            // Height is ignored, so the car's body position may lie above the path.
            const float d = (c.x - p.x) * (c.x - p.x) + (c.y - p.y) * (c.y - p.y);
            if (d < best) {
                best = d;
                bestAlong = s;
            }
        }
        along = bestAlong;
        offPath = std::sqrt(best);
    }

    // Held by reference: the drive must outlive the driver, and so the race that owns the driver.
    const ReferenceDrive& drive;
};

// Writes a frame of the car every kReferenceFrameMs of steps and keeps the lap times.
class Recorder : public RaceRecorder {
public:
    Recorder(ScriptedDriver& driver, ReplayFile& file, ReferenceRecording& result)
        : driver(driver), file(file), result(result)
    {
        // Indexed by lap, from 1 to kReferenceLaps + 1; entry 0 is unused. The extra lap's start
        // is the finish of the last timed one.
        lapStartMs.assign(kReferenceLaps + 2, -1);
        lapStartMs[1] = 0;
    }

    void OnRaceStep(const RaceWorld& race, std::uint32_t) override
    {
        ++steps;
        // Capped so that the run-out cannot index past lapStartMs.
        const int lap = std::min(driver.Lap(), kReferenceLaps + 1);
        if (lapStartMs[std::size_t(lap)] < 0)
            lapStartMs[std::size_t(lap)] = steps * kRaceStepMs;
        // Lap starts are noted above this return, so they are accurate to one step although frames
        // are written less often.
        if (steps % kStepsPerFrame != 0)
            return;
        Car* car = race.GetCar(0);
        ClientSimulator* simulator = car ? car->GetSimulator() : nullptr;
        if (!simulator)
            return;
        CarVisualState state;
        state.Reset();
        simulator->GetVisualState(state);
        CarStateRecord record;
        record.Clear();
        record.SetFromVisualState(state);
        record.eventCode = driver.Lap();
        file.WriteFrame(1u);
        file.WriteCarState(record);
        ++result.frames;
    }

    void FinishLapTimes()
    {
        // Entries 0 and 1 stay 0: lap 1 starts at the pit box and is not a full lap. A lap without
        // both of its start times stays 0 as well.
        result.lapMs.assign(kReferenceLaps + 1, 0);
        for (int lap = 2; lap <= kReferenceLaps; ++lap) {
            const int from = lapStartMs[std::size_t(lap)];
            const int to = lapStartMs[std::size_t(lap + 1)];
            if (from >= 0 && to > from)
                result.lapMs[std::size_t(lap)] = to - from;
        }
    }

    int steps = 0;

private:
    ScriptedDriver& driver;
    ReplayFile& file;
    ReferenceRecording& result;
    std::vector<int> lapStartMs;   // by lap: ms at its start line, -1 not yet
};

}  // namespace

int ReferenceDrive::LapAt(float along) const
{
    // A position exactly on a start line belongs to the new lap. With starts at 300 and 1300, 299
    // is lap 1, 300 is lap 2 and 1500 is lap 3.
    return 1 + int(std::upper_bound(lapStarts.begin(), lapStarts.end(), along) - lapStarts.begin());
}

Vector3 ReferenceDrive::PointAt(float along) const
{
    if (points.empty())
        return Vector3{};
    // Clamping holds the first and last point, so the driver may look beyond either end.
    const float at = std::clamp(along / kDriveStep, 0.0f, float(points.size() - 1));
    const std::size_t i = std::min(std::size_t(at), points.size() - 1);
    const std::size_t j = std::min(i + 1, points.size() - 1);
    return points[i] + (points[j] - points[i]) * (at - float(i));
}

float ReferenceDrive::SpeedAt(float along) const
{
    if (speeds.empty())
        return 0.0f;
    const float at = std::clamp(along / kDriveStep, 0.0f, float(speeds.size() - 1));
    // Takes the point at or before the position, without interpolating as PointAt does.
    return speeds[std::min(std::size_t(at), speeds.size() - 1)];
}

bool MakeReferenceDrive(const TrackpointSet& gates, const Vector3& pitBox, ReferenceDrive& drive)
{
    drive = ReferenceDrive{};
    const std::vector<int> loop = MainLoop(gates);
    if (loop.empty()) {
        LogError("ReferenceDrive: the gates do not close into a lap; gates=%d", gates.GetCount());
        return false;
    }
    // The pit lane: the first gate of the loop with a next in the pit lane, the pit gates from
    // there, and the gate of the loop where they rejoin it.
    std::size_t split = loop.size();
    std::vector<int> pitGates;
    std::size_t rejoin = 0;
    for (std::size_t k = 0; k < loop.size() && pitGates.empty(); ++k) {
        for (int next : gates.GetGate(loop[k])->nexts) {
            if (next < 0 || next >= gates.GetCount() || !gates.GetGate(next)->pit)
                continue;
            int gate = next;
            // Follows the first next until a gate outside the pit lane; the guard stops a ring of
            // pit gates.
            for (int guard = 0; guard < gates.GetCount() && gates.GetGate(gate)->pit; ++guard) {
                pitGates.push_back(gate);
                const std::vector<int>& nexts = gates.GetGate(gate)->nexts;
                gate = nexts.empty() ? -1 : nexts.front();
                if (gate < 0 || gate >= gates.GetCount())
                    break;
            }
            const auto found = std::find(loop.begin(), loop.end(), gate);
            // The lane counts only if it came out on a gate of the loop that is not a pit gate.
            // Otherwise it is dropped and the next branch is tried.
            if (gate < 0 || gate >= gates.GetCount() || found == loop.end() || gates.GetGate(gate)->pit) {
                pitGates.clear();
                continue;
            }
            // Gate 0 is both ends of the lap. Rejoining there counts as loop.size(), since index 0
            // would look as if it lay before the split.
            rejoin = gate == 0 ? loop.size() : std::size_t(found - loop.begin());
            split = k;
            break;
        }
    }
    if (pitGates.empty() || rejoin <= split) {
        LogError("ReferenceDrive: no pit lane leaves and rejoins the lap; gates=%d", gates.GetCount());
        return false;
    }
    const auto centre = [&gates](int gate) { return gates.GetGate(gate)->centre; };
    std::vector<Control> controls;
    const auto add = [&controls](const Vector3& p, bool pit, bool lapStart) {
        // Controls closer than 1 m are dropped, flags included. A lost start line leaves lapStarts
        // too short, which the check after FillPath catches.
        if (!controls.empty() && Vector3::Distance(controls.back().position, p) < 1.0f)
            return;
        controls.push_back({p, pit, lapStart});
    };
    const auto restOfLap = [&](std::size_t from) {
        for (std::size_t k = from; k < loop.size(); ++k)
            add(centre(loop[k]), false, false);
        add(centre(0), false, true);
    };
    // Lap 1: out of the box along the pit gates ahead of it, to the start line.
    add(Vector3(pitBox.x, pitBox.y, centre(pitGates.front()).z), true, false);
    // Pit gates behind the box, or less than 2 m ahead of it, are left out so that the car does
    // not turn back for them.
    for (int gate : pitGates) {
        const Trackpoint* g = gates.GetGate(gate);
        if (Vector3::Dot(g->centre - pitBox, g->direction) > 2.0f)
            add(g->centre, true, false);
    }
    restOfLap(rejoin);
    // Lap 2 through the pit lane.
    for (std::size_t k = 1; k <= split; ++k)
        add(centre(loop[k]), false, false);
    for (int gate : pitGates)
        add(centre(gate), true, false);
    restOfLap(rejoin);
    // Laps 3 .. 7 on the main path, and lap 8 for the run-out and what the driver looks ahead to.
    for (int lap = 3; lap <= kReferenceLaps + 1; ++lap)
        restOfLap(1);
    for (std::size_t k = 1; k < std::min<std::size_t>(loop.size(), 4); ++k)
        add(centre(loop[k]), false, false);
    FillPath(controls, drive);
    if (int(drive.lapStarts.size()) < kReferenceLaps + 1 || drive.points.size() < 2) {
        LogError("ReferenceDrive: the path could not be made; points=%zu", drive.points.size());
        return false;
    }
    // lapStarts[i] is the start of lap i + 2, as lap 1 has no entry. This is therefore the length
    // of lap 4, on the main path throughout, and the end below lies a run-out past the finish of
    // lap kReferenceLaps.
    drive.lapLength = drive.lapStarts[3] - drive.lapStarts[2];
    drive.end = drive.lapStarts[std::size_t(kReferenceLaps - 1)] + kReferenceRunOut;
    return true;
}

bool RecordReferenceLine(Course& course, int courseId, const std::string& path, ReferenceRecording& result)
{
    result = ReferenceRecording{};
    const int carId = IdCatalog::IdOf("car", "car.sample");
    CarPhysicsData data;
    data.LoadDefault(carId);
    AnimationManager animations;
    // The first start only reads the track: its gates and pit box 1 make the path.
    ReferenceDrive drive;
    GridSlot box;
    {
        // The block destroys this world before the real race is built; only drive and box are kept
        // from it.
        RaceWorld reader;
        RaceCourse setup;
        setup.course = &course;
        setup.animations = &animations;
        if (!reader.Start(setup, {}) || !reader.GetTrack()) {
            LogError("ReferenceRecording: the course could not be built; course=%d", courseId);
            return false;
        }
        const CourseTrack& track = *reader.GetTrack();
        if (track.GetPitCount() < 1) {
            LogError("ReferenceRecording: the course has no pit; course=%d", courseId);
            return false;
        }
        if (!MakeReferenceDrive(track.GetTrackpoints(false), track.GetPitPosition(1), drive))
            return false;
        box.position = track.GetPitPosition(1);
        const Vector3 ahead = drive.PointAt(6.0f) - drive.PointAt(0.0f);
        // The yaw that turns the car's forward y axis onto the path's first 6 m: 0 along +y, -90
        // degrees along +x.
        box.orientation = Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), std::atan2(-ahead.x, ahead.y));
    }
    result.lapLength = drive.lapLength;

    auto car = std::make_unique<Car>();
    if (!car->CreateForSimulation(data.installed)) {
        LogError("ReferenceRecording: the sample car could not be made; car=%d", carId);
        return false;
    }
    auto owned = std::make_unique<ScriptedDriver>(drive);
    // Taken before owned is moved into the racer, since the loop below still reads the driver's
    // progress.
    ScriptedDriver& driver = *owned;
    std::vector<RacerSetup> racers(1);
    racers[0].control = kRacerRemote;
    racers[0].controller = std::move(owned);
    // Must come before the move of car on the next line, which leaves the pointer null.
    racers[0].params = *car->GetParams();
    racers[0].car = std::move(car);
    racers[0].makeBody = [](Entity& entity, const CarPhysicsParams& params) { AddCarBodyBox(entity, params); };
    RaceCourse setup;
    setup.course = &course;
    setup.animations = &animations;
    setup.grid = {box};
    RaceWorld race;
    if (!race.Start(setup, std::move(racers))) {
        LogError("ReferenceRecording: the race could not start; course=%d", courseId);
        return false;
    }
    driver.SetWorld(race.GetEnv());
    driver.SetActive(false);

    // Opened only once the race has started, so the failures above never touch the file at path.
    std::unique_ptr<ReplayFile> file = ReplayFile::OpenWrite(path.c_str());
    if (!file) {
        LogError("ReferenceRecording: the replay cannot be written; path=%s", path.c_str());
        return false;
    }
    ReplayInfo info{};
    info.interval = kReferenceFrameMs;
    info.field67Value = 5000;
    info.courseId = courseId;
    info.userCount = 1;
    info.teamCount = 1;
    info.recorderSlot = 0;
    info.lapCount = kReferenceLaps;
    info.roomFlagA = true;
    info.clampMethod = ClampMethodFromName(GetOption(kOptionClampMethod));
    info.collisionShape = CollisionShapeFromName(GetOption(kOptionCollisionShape));
    info.carCount = 1;
    ReplayUser user{};
    const char16_t name[] = u"Recorder";
    // std::end includes the terminating zero, so nine characters are copied.
    std::copy(std::begin(name), std::end(name), user.name);
    user.slot = 0;
    user.carId = carId;
    file->WriteHeader();
    file->WriteInfo(info);
    file->WriteUser(user);

    Recorder recorder(driver, *file, result);
    race.SetRecorder(&recorder);
    // A stuck car stops gaining distance and would keep the loop going, so the time limit ends it.
    // Both limits are checked once per frame, not per step.
    while (driver.along < drive.end) {
        race.Advance(kReferenceFrameMs);
        if (driver.offPath > kLeftPath || recorder.steps * kRaceStepMs > kMaxDriveMs) {
            LogError("ReferenceRecording: the car did not get round; course=%d along=%.1f off=%.1f ms=%d", courseId,
                     driver.along, driver.offPath, recorder.steps * kRaceStepMs);
            race.SetRecorder(nullptr);
            return false;
        }
    }
    // The recorder is a local that dies before race does, so it is detached on both ways out of
    // the loop.
    race.SetRecorder(nullptr);
    recorder.FinishLapTimes();
    if (!ReplayFile::Close(file)) {
        LogError("ReferenceRecording: the replay could not be finished; path=%s", path.c_str());
        return false;
    }
    return true;
}
