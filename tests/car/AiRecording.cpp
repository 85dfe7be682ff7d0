// The scripted driver that records the test oval's reference replays: pure pursuit of a point
// ahead on the centreline (moved over into the pit lane on the pit laps), the speed held by
// simple pedal control, on the real physics of the sample car.

#include "AiRecording.h"

#include "ReplayFixtures.h"

#include "car/AiController.h"
#include "tools/carsupport/AiOval.h"
#include "car/Car.h"
#include "car/CarVisualState.h"
#include "car/ClientSimulator.h"
#include "tools/carsupport/RoadCar.h"
#include "tools/carsupport/SampleCar.h"
#include "core/Matrix.h"
#include "world/Entity.h"
#include "world/PhysicsActor.h"
#include "world/SceneEnv.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kFrameMs = 100;
constexpr int kLastLap = 7;
constexpr float kRunOut = 60.0f;        // m of lap 8 recorded
constexpr int kJumpRunOut = 20;         // records of the next lap a jump-mode file keeps
constexpr float kBendSpeed = 19.0f;     // m/s
constexpr float kStraightSpeed = 30.0f;
constexpr float kPitSpeed = 10.0f;
constexpr float kBraking = 5.0f;        // m/s^2 the driver plans with

// The drive is measured by the distance d along the centreline from the start of the start
// straight, from box 1 on. It passes the pit lane twice: leaving box 1 and at the end of lap 2.
bool InPitPass(float d)
{
    return d < kOvalPitExit || (d >= kOvalLength + kOvalPitEntry && d < kOvalLength + kOvalPitExit);
}

// Lap 1 from box 1 to the finish line, then one lap per crossing.
int LapAt(float d) { return d < kOvalFinishLine ? 1 : 2 + int((d - kOvalFinishLine) / kOvalLength); }

Vector3 PathPoint(float d)
{
    const OvalPose pose = OvalCentreline(d);
    const Vector3 right = Vector3::Cross(pose.heading, Vector3{0.0f, 0.0f, 1.0f});
    return pose.position + right * (InPitPass(d) ? OvalPitLaneOffset(d) : 0.0f);
}

// The speed the driver wants at d: the pit lane slowly, the bends at kBendSpeed, the straights
// faster, braking in time for what comes.
float WantedSpeed(float d)
{
    auto approach = [](float target, float distance) { return std::sqrt(target * target + 2.0f * kBraking * std::max(distance, 0.0f)); };
    const float u = std::fmod(d, kOvalLength);
    if (InPitPass(d) && OvalPitLaneOffset(d) > 0.0f)
        return kPitSpeed;
    const float bend1 = kOvalStraight;
    const float bend2 = 2.0f * kOvalStraight + 3.14159265f * kOvalRadius;
    float v = kStraightSpeed;
    if ((u >= bend1 && u < kOvalStraight + 3.14159265f * kOvalRadius) || u >= bend2)
        v = kBendSpeed;
    else if (u < bend1)
        v = std::min(v, approach(kBendSpeed, bend1 - u));
    else
        v = std::min(v, approach(kBendSpeed, bend2 - u));
    if (InPitPass(d + kOvalLength - u))
        v = std::min(v, approach(kPitSpeed, kOvalLength + kOvalPitEntry - u));
    return v;
}

class ScriptedDriver : public AiController {
public:
    float along = kOvalFirstBox;  // m along the centreline since the start of the first lap
    int Lap() const { return LapAt(along); }

    void Update(std::uint32_t timeMs, int stepMs, SceneEnv* world) override
    {
        Vector3 p, v;
        Quaternion q;
        ClientSimulator* simulator = car->GetSimulator();
        if (BodyFrame(p, q, v) && simulator) {
            Track(p);
            const float speed = v.Length();
            const float look = std::clamp(speed * 0.5f, 5.0f, 15.0f);
            const Vector3 local = q.Conjugate().RotateVector(PathPoint(along + look) - p);
            const float alpha = std::atan2(-local.x, local.y);
            const float steer = std::atan(2.0f * car->GetParams()->wheelbase * std::sin(alpha) / look);
            const float error = WantedSpeed(along) - speed;
            simulator->SetSteering2(std::clamp(steer, -0.5f, 0.5f));
            simulator->SetThrottle(std::clamp(error * 0.4f, 0.0f, 1.0f));
            simulator->SetBrake(std::clamp(-error * 0.3f, 0.0f, 1.0f));
        }
        AiController::Update(timeMs, stepMs, world);  // no line: the forces only
    }

private:
    // The car's distance along the centreline, searched near the last one.
    void Track(const Vector3& p)
    {
        float best = 1e18f;
        float bestU = along;
        for (float u = along - 4.0f; u <= along + 12.0f; u += 0.1f) {
            const Vector3 c = OvalCentreline(u).position;
            const float d = (c.x - p.x) * (c.x - p.x) + (c.y - p.y) * (c.y - p.y);
            if (d < best) {
                best = d;
                bestU = u;
            }
        }
        along = bestU;
    }
};


// The written files, removed when the program ends.
struct WrittenFiles {
    std::vector<std::string> paths;
    ~WrittenFiles()
    {
        std::error_code ignored;
        for (const std::string& path : paths)
            std::filesystem::remove(path, ignored);
    }
};

OvalRecording Record()
{
    OvalRecording rec;
    SceneEnv* env = SceneEnv::Create(0.0f);
    if (!env)
        return rec;
    env->SetPhysicsStep(kDefaultStepMs);
    if (!BuildAiOval(*env, true)) {
        SceneEnv::Destroy(env);
        return rec;
    }
    {
        Car car;
        CarPhysicsParams params;
        BuildSampleCarParams(params);
        car.SetParams(params);
        Entity* entity = env->CreateEntity(kEntityDynamic);
        AddBodyBox(*entity, *car.GetParams());
        car.AttachToEntity(entity);
        car.PlaceAt(env, kPlaceExact, OvalPitBox(1).position, Quaternion::Identity(), Vector3{}, Vector3{});
        env->InterpolateEntities();

        ScriptedDriver driver;
        driver.SetCar(&car);
        driver.SetWorld(env);
        driver.SetActive(false);
        driver.SetControlMode(kControlRacing);
        CarController* list[] = {&driver};
        std::vector<int> lapStart(kLastLap + 2, -1);
        lapStart[1] = 0;
        for (int t = 0; t < 400000; t += kDefaultStepMs) {
            RunRaceFrame(*env, list, 1, kDefaultStepMs, nullptr);
            env->InterpolateEntities();
            const int lap = std::min(driver.Lap(), kLastLap + 1);
            if (lapStart[std::size_t(lap)] < 0)
                lapStart[std::size_t(lap)] = t;
            if ((t + kDefaultStepMs) % kFrameMs == 0) {
                CarVisualState state;
                state.Reset();
                car.GetSimulator()->GetVisualState(state);
                CarStateRecord r;
                r.Clear();
                r.SetFromVisualState(state);
                r.eventCode = driver.Lap();
                rec.records.push_back(r);
            }
            if (driver.along > kOvalFinishLine + float(kLastLap - 1) * kOvalLength + kRunOut) {
                rec.ok = true;
                break;
            }
        }
        rec.lapMs.assign(kLastLap + 1, 0);
        for (int lap = 2; lap <= kLastLap && rec.ok; ++lap)
            rec.lapMs[std::size_t(lap)] = lapStart[std::size_t(lap + 1)] - lapStart[std::size_t(lap)];
    }
    SceneEnv::Destroy(env);
    return rec;
}

}  // namespace

void WriteOvalReplay(const std::string& path, const std::vector<CarStateRecord>& records)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::unique_ptr<ReplayFile> file = ReplayFile::OpenWrite(path.c_str());
    if (!file)
        return;
    ReplayInfo info = FixtureInfo(1, kFrameMs);
    info.lapCount = kLastLap;
    file->WriteHeader();
    file->WriteInfo(info);
    file->WriteUser(FixtureUser(0, 0, "Recorder"));
    for (const CarStateRecord& r : records) {
        file->WriteFrame(1u);
        file->WriteCarState(r);
    }
    ReplayFile::Close(file);
}

const OvalRecording& OvalReplays()
{
    static OvalRecording rec = Record();
    static WrittenFiles written;
    if (!rec.records.empty()) {
        const std::string main = AiController::ReferenceReplayPath(rec.folder, false, 1);
        if (!std::filesystem::exists(main)) {
            WriteOvalReplay(main, rec.records);
            written.paths.push_back(main);
        }
        for (int n = 1; n <= 5; ++n) {
            const std::string path = AiController::ReferenceReplayPath(rec.jumpFolder, true, n);
            if (std::filesystem::exists(path))
                continue;
            std::vector<CarStateRecord> laps;
            int runOut = 0;
            for (CarStateRecord r : rec.records) {
                r.eventCode -= 1;
                if (r.eventCode > n || (r.eventCode == n && ++runOut > kJumpRunOut))
                    break;
                laps.push_back(r);
            }
            WriteOvalReplay(path, laps);
            written.paths.push_back(path);
        }
    }
    return rec;
}
