// The replay the replay scene's tests play: two sample cars side by side on the first course for
// 3 s, written as the race's copies are.

#include "game/ReplayPlayback.h"

#include <vector>

// Two cars of the sample car side by side on the first course for 3 s.
bool WriteRaceReplay(const char* path)
{
    ReplayInfo info{};
    info.interval = 100;
    info.field67Value = 5000;
    info.courseId = 1;
    info.userCount = 2;
    info.teamCount = 1;
    info.recorderSlot = 1;
    info.lapCount = 3;
    info.roomFlagA = true;
    info.clampMethod = ClampMethodFromName("B");
    info.collisionShape = CollisionShapeFromName("mesh");
    info.carCount = 2;
    std::vector<ReplayUser> users(2);
    for (int u = 0; u < 2; ++u) {
        users[std::size_t(u)] = ReplayUser{};
        users[std::size_t(u)].name[0] = char16_t(u'A' + u);
        users[std::size_t(u)].slot = u;
        users[std::size_t(u)].carId = 101;
    }
    std::vector<CarStateRecord> states;
    for (int f = 0; f < 31; ++f)
        for (int u = 0; u < 2; ++u) {
            CarStateRecord& r = states.emplace_back();
            r.Clear();
            r.orientation = Quaternion::Identity();
            r.position = Vector3(float(f), 4.0f * float(u), 0.5f);
            r.eventCode = 1;
        }
    return WriteReplayCopy(path, info, users, states, 31);
}

