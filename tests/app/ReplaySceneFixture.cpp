// The replays the replay scene's tests play: sample cars side by side on the first course for
// 3 s, written as the race's copies are.

#include "game/ReplayPlayback.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

// Cars of the sample car side by side on the first course for 3 s; the leaver (when one is
// given) is missing from the frames from leaveFrame up to backFrame, as a car whose driver's
// connection dropped.
namespace {

// The race above with each user and each record changed by the callbacks before writing.
bool WriteChangedRaceReplay(const char* path, int userCount, const std::function<void(ReplayInfo&)>& changeInfo,
                            const std::function<void(ReplayUser&, int)>& changeUser,
                            const std::function<void(CarStateRecord&, int, int)>& changeState);

}  // namespace

bool WriteRaceReplay(const char* path, int userCount, int leaver, int leaveFrame, int backFrame)
{
    return WriteChangedRaceReplay(path, userCount, nullptr, nullptr, [&](CarStateRecord& r, int f, int u) {
        if (u == leaver && f >= leaveFrame && f < backFrame) {
            r.Clear();
            r.flags = kRecordAbsent;
        }
    });
}

// The race above on another course of the catalogue.
bool WriteCourseReplay(const char* path, int courseId, int userCount)
{
    return WriteChangedRaceReplay(path, userCount, [&](ReplayInfo& info) { info.courseId = courseId; }, nullptr,
                                  nullptr);
}

// Every car's record of the frame carries the contact bits the race recorded for its knocks.
bool WriteContactReplay(const char* path, int userCount, int frame, std::uint32_t bits)
{
    return WriteChangedRaceReplay(path, userCount, nullptr, nullptr, [&](CarStateRecord& r, int f, int) {
        if (f == frame)
            r.flags |= bits;
    });
}

// Every car carries the sample toy (part type 44).
bool WriteToyReplay(const char* path, int userCount)
{
    return WriteChangedRaceReplay(path, userCount, nullptr, [](ReplayUser& user, int) { user.parts[44] = 1; },
                                  nullptr);
}

// A jump contest of two jumpers: the first jumps in frames 0..10 and its frame 10 is its result
// (distance, or a collision), the second in frames 11..29 with its result in frame 29 (expired).
bool WriteJumpReplay(const char* path, float distance, bool collision)
{
    return WriteChangedRaceReplay(
        path, 2, [](ReplayInfo& info) { info.singleCar = true; info.lapCount = 0; }, nullptr,
        [&](CarStateRecord& r, int f, int u) {
            const bool present = u == 0 ? f <= 10 : (f >= 11 && f <= 29);
            if (!present) {
                r.Clear();
                r.flags = kRecordAbsent;
                return;
            }
            if (u == 0 && f == 10) {
                r.flags |= kRecordFinish;
                r.finishTime = distance;
                r.finishA = collision ? 1 : 0;
            }
            if (u == 1 && f == 29) {
                r.flags |= kRecordFinish;
                r.finishTime = 3.0f;
                r.finishB = 1;
            }
        });
}

// The cars half way round a circle in the 3 s (user u on a radius of 30 + 4u metres, driving
// counter-clockwise), so that the end of the replay heads the other way from its start.
bool WriteTurningReplay(const char* path, int userCount)
{
    return WriteChangedRaceReplay(path, userCount, nullptr, nullptr, [](CarStateRecord& r, int f, int u) {
        const float angle = 3.14159265f * float(f) / 30.0f;
        const float radius = 30.0f + 4.0f * float(u);
        const Vector3 forward(-std::sin(angle), std::cos(angle), 0.0f);
        r.position = Vector3(radius * std::cos(angle), radius * std::sin(angle), 0.5f);
        r.orientation = Quaternion::FromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), angle);
        r.velocity = forward * (3.14159265f * radius / 3.0f);
    });
}

namespace {

bool WriteChangedRaceReplay(const char* path, int userCount, const std::function<void(ReplayInfo&)>& changeInfo,
                            const std::function<void(ReplayUser&, int)>& changeUser,
                            const std::function<void(CarStateRecord&, int, int)>& changeState)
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
    if (changeInfo)
        changeInfo(info);
    std::vector<ReplayUser> users(static_cast<std::size_t>(userCount));
    for (int u = 0; u < userCount; ++u) {
        users[std::size_t(u)] = ReplayUser{};
        users[std::size_t(u)].name[0] = char16_t(u'A' + u);
        users[std::size_t(u)].slot = u;
        users[std::size_t(u)].carId = 101;
        if (changeUser)
            changeUser(users[std::size_t(u)], u);
    }
    std::vector<CarStateRecord> states;
    for (int f = 0; f < 31; ++f)
        for (int u = 0; u < userCount; ++u) {
            CarStateRecord& r = states.emplace_back();
            r.Clear();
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
            if (changeState)
                changeState(r, f, u);
        }
    return WriteReplayCopy(path, info, users, states, 31);
}

}  // namespace

