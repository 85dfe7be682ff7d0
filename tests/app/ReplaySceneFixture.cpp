// The replays the replay scene's tests play: sample cars side by side on the first course for
// 3 s, written as the race's copies are.

#include "game/ReplayPlayback.h"

#include <vector>

// Cars of the sample car side by side on the first course for 3 s; the leaver (when one is
// given) is missing from the frames from leaveFrame up to backFrame, as a car whose driver's
// connection dropped.
bool WriteRaceReplay(const char* path, int userCount, int leaver, int leaveFrame, int backFrame)
{
    ReplayInfo info{};
    info.interval = 100;
    info.field67Value = 5000;
    info.courseId = 1;
    info.userCount = userCount;
    info.teamCount = 1;
    info.recorderSlot = 1;
    info.lapCount = 3;
    info.roomFlagA = true;
    info.clampMethod = ClampMethodFromName("B");
    info.collisionShape = CollisionShapeFromName("mesh");
    info.carCount = userCount;
    std::vector<ReplayUser> users(static_cast<std::size_t>(userCount));
    for (int u = 0; u < userCount; ++u) {
        users[std::size_t(u)] = ReplayUser{};
        users[std::size_t(u)].name[0] = char16_t(u'A' + u);
        users[std::size_t(u)].slot = u;
        users[std::size_t(u)].carId = 101;
    }
    std::vector<CarStateRecord> states;
    for (int f = 0; f < 31; ++f)
        for (int u = 0; u < userCount; ++u) {
            CarStateRecord& r = states.emplace_back();
            r.Clear();
            if (u == leaver && f >= leaveFrame && f < backFrame) {
                r.flags = kRecordAbsent;
                continue;
            }
            r.orientation = Quaternion::Identity();
            r.position = Vector3(float(f), 4.0f * float(u), 0.5f);
            r.velocity = Vector3(0.0f, 10.0f, 0.0f);
            r.eventCode = 1;
            // Each car's instruments read apart: user u at a quarter of the throttle per user.
            r.throttle = 0.25f * float(u + 1);
            r.brake = 0.5f;
            r.engineSpeed = 300.0f;
            r.gear = 3;
            r.fuel = 0.8f - 0.1f * float(u);
            r.durability = 90.0f - 10.0f * float(u);
            for (int w = 0; w < 4; ++w) {
                r.tyreStage[w] = 1;
                r.tyreWear[w] = 0.5f;
            }
            // The first car drifts from 0.5 s to 1.5 s (10 points a frame) and banks 100.
            if (u == 0 && f >= 5 && f < 15)
                r.driftPoints = 10.0f * float(f - 4);
            if (u == 0 && f >= 15)
                r.bankedDriftPoints = 100.0f;
        }
    return WriteReplayCopy(path, info, users, states, 31);
}

