#pragma once
// The licence test's replays and ghosts. A mission may name a demonstration ("carData"
// "replayFile"): it gives the mission its car and course, drives the player's car through the
// lead-in before the start (and the whole run in the demonstration mode) and can drive beside it
// as a ghost. The player's best run of the mission drives beside the car as the player's ghost.
// Both are replays of one car (car/Replay.h) whose time t is the run's simulated time, plus the
// mission's replay start for the demonstration.
//
//     std::unique_ptr<LicenseReplay> demo = LoadGhostReplay("Resource/Replay/license_none01.qvr");
//     ... each step while it drives: PlaceCarAtReplayTime(car, demo.get(), replayStart + t);
//     GhostCar ghost;
//     if (CreateGhostCar(ghost, env, *demo, replayStart, pictures)) ...   // hidden until shown
//
// Main thread only.

#include "car/CarStateRecord.h"
#include "car/ReplayFile.h"

#include <cstdint>
#include <memory>
#include <vector>

class Car;
class GhostCar;
class SceneEnv;

constexpr int kLicenseReplayIntervalMs = 250;   // the run's recording: a state every 250 ms

// A replay of one car in memory: its information, its users and the first user's states, one
// every info.interval ms from time 0.
struct LicenseReplay {
    ReplayInfo info{};
    std::vector<ReplayUser> users;
    std::vector<CarStateRecord> states;
};

// The replay at path; null when it cannot be read (the reader logs why, a missing file quietly).
// The last state is at rest: the ghost stands there after the replay's end.
std::unique_ptr<LicenseReplay> LoadGhostReplay(const char* path);
// The state at timeMs: between the record of timeMs / interval and the next, held on the last
// past the end (a negative time is the start). False without states.
bool ReplayStateAt(const LicenseReplay& replay, std::int32_t timeMs, CarStateRecord& out);
// Puts the car at the replay's state at timeMs: its entity's pose, its drawn state (without the
// skid marks a recorded skid would restart), its drift values and its simulator (pose,
// velocities, controls, wheels). Nothing for a null car or replay, or a replay without states.
void PlaceCarAtReplayTime(Car* car, const LicenseReplay* replay, std::int32_t timeMs);
// A ghost of the replay's car (its first user's car and parts, with its driver's weight) in env, at the replay's state at
// startMs, hidden. False, after one log line, for a replay of other than one user, without states
// or shorter than startMs, or a car that cannot be made.
bool CreateGhostCar(GhostCar& ghost, SceneEnv* env, const LicenseReplay& replay, std::int32_t startMs, bool pictures);
