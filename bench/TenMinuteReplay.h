#pragma once
// The replay the replay benchmarks play: a ten-minute race of eight sample cars on the first
// course, recorded every 100 ms, the cars round a circle of 150 m a few metres apart at 20 m/s,
// a knock now and then.

#include "car/ReplayFile.h"
#include "core/Quaternion.h"
#include "core/Vector.h"
#include "game/ReplayPlayback.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace bench_replay {

constexpr int kUsers = 8;
constexpr int kIntervalMs = 100;
constexpr int kFrames = 10 * 60 * 1000 / kIntervalMs;   // ten minutes

inline bool WriteTenMinuteRace(const char* path)
{
    ReplayInfo info{};
    info.interval = kIntervalMs;
    info.field67Value = 5000;
    info.courseId = 1;
    info.userCount = kUsers;
    info.teamCount = 1;
    info.recorderSlot = 0;
    info.lapCount = 3;
    info.roomFlagA = true;
    info.clampMethod = ClampMethodFromName("B");
    info.collisionShape = CollisionShapeFromName("mesh");
    info.carCount = kUsers;
    std::vector<ReplayUser> users(kUsers);
    for (int u = 0; u < kUsers; ++u) {
        users[std::size_t(u)] = ReplayUser{};
        users[std::size_t(u)].name[0] = char16_t(u'A' + u);
        users[std::size_t(u)].slot = u;
        users[std::size_t(u)].carId = 101;
    }
    std::vector<CarStateRecord> states;
    states.reserve(std::size_t(kFrames) * kUsers);
    for (int f = 0; f < kFrames; ++f) {
        for (int u = 0; u < kUsers; ++u) {
            CarStateRecord& r = states.emplace_back();
            r.Clear();
            // Round a circle of 150 m, a car every few metres, 20 m/s.
            const float angle = float(f) * 0.0133f + float(u) * 0.05f;
            r.position = Vector3(150.0f * std::cos(angle), 150.0f * std::sin(angle), 0.5f);
            r.orientation = Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), angle);
            r.velocity = Vector3(-20.0f * std::sin(angle), 20.0f * std::cos(angle), 0.0f);
            r.throttle = 0.8f;
            r.engineSpeed = 500.0f;
            r.gear = 3;
            r.fuel = 0.8f;
            r.durability = 90.0f;
            // A knock now and then.
            if ((f + u) % 97 == 0)
                r.flags |= 0x800u;
        }
    }
    // A copy never replaces a file: the last run's goes first.
    std::remove(path);
    return WriteReplayCopy(path, info, users, states, kFrames);
}

}  // namespace bench_replay
