#pragma once
// The replay fixture writer: replays of any version and layout made at test time with the game's
// own writer, from records whose every recorded value lies inside its field's range.
//
//   std::vector<ReplayFrame> frames = FixtureFrames(3, {0, 2});   // 3 frames, slots 0 and 2
//   std::vector<std::uint8_t> bytes = WriteReplayBytes(FixtureInfo(2), users, frames);
//
// The benchmark of the replay reader builds its ten-minute race with it as well.

#include "car/CarVisualState.h"
#include "car/Replay.h"
#include "car/ReplayFile.h"
#include "core/MathUtil.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct ReplayFrame {
    std::uint32_t mask = 0;
    std::vector<CarStateRecord> cars;  // one per set bit, in slot order
};

inline ReplayInfo FixtureInfo(int userCount, int interval = 100)
{
    ReplayInfo info{};
    info.interval = interval;
    info.field67Value = 5000;
    info.courseId = 2;
    info.userCount = userCount;
    info.teamCount = 1;
    info.recorderSlot = 0;
    info.lapCount = 3;
    info.roomFlagA = true;
    info.clampMethod = 2;
    info.collisionShape = 2;
    info.carCount = userCount;
    return info;
}

inline ReplayUser FixtureUser(int slot, int carId, const char* name = "Driver")
{
    ReplayUser user{};
    for (int i = 0; name[i] && i < kReplayNameLength - 1; ++i)
        user.name[i] = char16_t(name[i]);
    user.slot = slot;
    user.carId = carId;
    for (int i = 0; i < kPartTypeCount; ++i)
        user.parts[i] = 100 + i;
    user.decals[0] = DecalEntry{7, 0x12345678u};
    user.decals[kDecalSlotCount - 1] = DecalEntry{9, 1};
    return user;
}

// A car of slot at frame: moving up the road (and back to its start after 3600 frames) with its
// values changing from frame to frame.
inline CarStateRecord FixtureState(int frame, int slot)
{
    CarStateRecord r;
    r.Clear();
    const float t = float(frame);
    r.position = Vector3{float(slot) * 4.0f + 0.01f * float(frame % 1000), Fmod(2.5f * t, 9000.0f) - 4500.0f,
                         0.3f + 0.001f * float(frame % 17)};
    r.orientation = Quaternion::FromAxisAngle(Vector3{0.0f, 0.0f, 1.0f}, 0.013f * t + 0.4f * float(slot));
    r.velocity = Vector3{0.5f * float(slot) - 1.0f, 25.0f + 0.02f * t, 0.01f * float(frame % 5)};
    r.steering = Sin(0.05f * t) * 0.3f;
    r.throttle = float((frame + slot) % 11) / 10.0f;
    r.brake = float(frame % 3) / 4.0f;
    r.aligningTorque = 0.1f;
    r.feedbackExtra = -0.2f;
    r.engineSpeed = 300.0f + float((frame * 7 + slot) % 400);
    r.speed = 25.0f;
    r.forceInputValue = 0.05f;
    r.gear = 1 + (frame / 20 + slot) % 5;
    r.flags = (frame % 4 == 0 ? kRecordLightsOn : 0u) | (frame % 9 == 0 ? kRecordSkidSound : 0u) |
              (frame % 25 == 0 ? kEventHandbrake : 0u);
    r.contactOffset = Vector3{0.5f, -1.5f, 0.4f};
    r.contactHeading = 0.7f;
    r.effectValues[0] = 1.5f;
    r.effectValues[2] = float(frame);
    r.effectValue = 0.25f;
    for (int i = 0; i < 4; ++i) {
        WheelStateRecord& w = r.wheels[i];
        w.surface = (slot + i) % 10;
        w.compression = 0.05f + 0.01f * float(i);
        w.wheelAngle = Fmod(3.7f * t + float(i), kRecordedWheelAngleRange);
        w.wheelSpeed = 80.0f + float(i);
        w.slipRatio = 0.02f;
        w.travelAngle = 0.1f;
        w.contactLoad = 3000.0f + 10.0f * float(i);
        w.currentLoad = 3100.0f;
        w.flags = std::uint32_t((frame + i) % 8);
        r.tyreWear[i] = 0.1f * float(i);
        r.tyreStage[i] = i % 4;
        r.brakeHeat[i] = 0.05f * float(i + frame % 3);
    }
    r.fuel = 0.9f;
    r.durability = 95.0f;
    r.lifespan = 800.0f;
    r.driftPoints = float(frame);
    r.bankedDriftPoints = 3.0f;
    return r;
}

// frameCount frames with every given slot present.
inline std::vector<ReplayFrame> FixtureFrames(int frameCount, const std::vector<int>& slots)
{
    std::vector<ReplayFrame> frames(static_cast<std::size_t>(frameCount));
    for (int f = 0; f < frameCount; ++f) {
        for (int slot : slots) {
            frames[std::size_t(f)].mask |= 1u << slot;
            frames[std::size_t(f)].cars.push_back(FixtureState(f, slot));
        }
    }
    return frames;
}

// The bytes of a replay as the writer makes them (the file itself is not written).
inline std::vector<std::uint8_t> WriteReplayBytes(const ReplayInfo& info, const std::vector<ReplayUser>& users,
                                                  const std::vector<ReplayFrame>& frames, int version = 5,
                                                  const ReplayLayouts* layouts = nullptr)
{
    std::unique_ptr<ReplayFile> file = ReplayFile::OpenMemoryWrite();
    file->WriteHeader(layouts, version);
    file->WriteInfo(info);
    for (const ReplayUser& user : users)
        file->WriteUser(user);
    for (const ReplayFrame& frame : frames) {
        file->WriteFrame(frame.mask);
        for (const CarStateRecord& car : frame.cars)
            file->WriteCarState(car);
    }
    return file->WrittenBytes();
}

// The frames a read replay holds, as a writer would be given them again: per frame of
// userCount states (in slot order), the slots whose car was present.
inline std::vector<ReplayFrame> FramesOf(const ReplayData& replay)
{
    std::vector<int> slots;
    for (int slot = 0; slot < kReplaySlotCount; ++slot) {
        for (const ReplayUser& user : replay.users)
            if (user.slot == slot)
                slots.push_back(slot);
    }
    std::vector<ReplayFrame> frames;
    const std::size_t users = slots.size();
    for (std::size_t at = 0; users > 0 && at + users <= replay.states.size(); at += users) {
        ReplayFrame frame;
        for (std::size_t u = 0; u < users; ++u) {
            const CarStateRecord& state = replay.states[at + u];
            if (state.flags & kRecordAbsent)
                continue;
            frame.mask |= 1u << slots[u];
            frame.cars.push_back(state);
        }
        frames.push_back(frame);
    }
    return frames;
}
