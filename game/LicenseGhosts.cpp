/*
 * Turns a recorded run into poses for a car. A replay is loaded into memory, a time is mapped to
 * two neighbouring records and blended between them, and the result goes to the car's entity,
 * drawn state and simulator. Ghost creation checks the replay, builds the car from its user entry
 * and then uses the same placement for the starting pose.
 */
#include "game/LicenseGhosts.h"

#include "car/Car.h"
#include "car/CarVisualState.h"
#include "car/ClientSimulator.h"
#include "car/Replay.h"
#include "core/Log.h"
#include "game/GhostCar.h"
#include "world/Entity.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<LicenseReplay> LoadGhostReplay(const char* path)
{
    ReplayData data;
    if (!path || !*path || !ReadReplay(data, path))
        return nullptr;
    auto replay = std::make_unique<LicenseReplay>();
    replay->info = data.info;
    replay->users = std::move(data.users);
    replay->states = std::move(data.states);
    if (!replay->states.empty())
        replay->states.back().velocity = Vector3{};
    return replay;
}

bool ReplayStateAt(const LicenseReplay& replay, std::int32_t timeMs, CarStateRecord& out)
{
    const std::size_t count = replay.states.size();
    if (count == 0)
        return false;
    // The reader refuses a replay without an interval; a record made in memory may still lack one.
    const std::int32_t interval = replay.info.interval > 0 ? replay.info.interval : kLicenseReplayIntervalMs;
    const std::int32_t t = std::max(timeMs, 0);
    // At 620 ms with a 250 ms interval, i is 2, j is 3 and the fraction is 120 / 250 = 0.48; with
    // just three records both indexes are 2 and the fraction is forced to 0.
    const std::size_t i = std::min(std::size_t(t / interval), count - 1);
    const std::size_t j = std::min(i + 1, count - 1);
    const float fraction = float(std::fmod(double(t), double(interval)) / double(interval));
    out = replay.states[i];
    CarStateRecord::Interpolate(out, replay.states[i], replay.states[j], i == j ? 0.0f : fraction);
    return true;
}

void PlaceCarAtReplayTime(Car* car, const LicenseReplay* replay, std::int32_t timeMs)
{
    CarStateRecord record;
    if (!car || !replay || !ReplayStateAt(*replay, timeMs, record))
        return;
    if (Entity* entity = car->GetEntity()) {
        entity->SetPosition(record.position);
        entity->SetOrientation(record.orientation);
    }
    CarVisualState state;
    state.Reset();
    record.ToVisualState(state);
    // A recorded skid comes back as a running skid; the placed car starts none of its own.
    for (int w = 0; w < kCarStateWheelCount; ++w)
        state.effects.skidLevels[w] = 0;
    // The skid levels must be cleared before this point, as the car and its simulator all take
    // this one state.
    car->SetVisualState(state);
    car->PushState(state);
    car->SetDriftValue1(record.driftPoints);
    car->SetDriftValue2(record.bankedDriftPoints);
    if (ClientSimulator* simulator = car->GetSimulator())
        simulator->ApplyVisualState(state);
}

bool CreateGhostCar(GhostCar& ghost, SceneEnv* env, const LicenseReplay& replay, std::int32_t startMs, bool pictures)
{
    // Both counts are tested because the info's number and the list are separate fields, and
    // front() below needs an entry.
    if (replay.info.userCount != 1 || replay.users.size() != 1) {
        LogError("Invalid numUsers; numUsers=%d", replay.info.userCount);
        return false;
    }
    if (replay.states.empty()) {
        LogError("No states in ghost car replay");
        return false;
    }
    // This is the same fallback as in ReplayStateAt, so the check and the later lookup agree on
    // the record index. At 250 ms, a start of 1000 is index 4 and needs at least five states.
    const std::int32_t interval = replay.info.interval > 0 ? replay.info.interval : kLicenseReplayIntervalMs;
    if (startMs < 0 || std::size_t(startMs / interval) >= replay.states.size()) {
        LogError("Invalid startTime; startTime=%d", startMs);
        return false;
    }
    const ReplayUser& user = replay.users.front();
    // The recorded run's driver (its installed driver part) weighs in the ghost as in the run.
    if (!ghost.Create(env, user.carId, user.parts, pictures, replay.states.front().position, true))
        return false;
    // GetCar() is null until Create succeeds, and a null car would be skipped silently, so placing
    // comes last.
    PlaceCarAtReplayTime(ghost.GetCar(), &replay, startMs);
    return true;
}
