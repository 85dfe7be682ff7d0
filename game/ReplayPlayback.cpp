/*
 * Moves a play position over a recording, and checks and edits the recorded data. The position is
 * a fraction of the duration; playback and seeking set it through SetPlayPosition, where looping
 * wraps it, and Advance compares it with its last value to tell how far and which way the replay
 * moved. Frames turns it into two frame numbers and a blend fraction. The functions after the
 * clock keep no state; those that touch car states work on one flat array, frame after frame, one
 * record per user.
 */
#include "game/ReplayPlayback.h"

#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// --- The clock ---------------------------------------------------------------------------------

void ReplayClock::SetReplay(int framesPerUser, int intervalMs)
{
    frames = std::max(framesPerUser, 0);
    interval = std::max(intervalMs, 1);
    // The duration counts the gaps, not the frames: 101 frames at 100 ms last 10000 ms. One frame
    // gives 0, which still counts as loaded; none gives -1, which does not.
    duration = frames > 0 ? std::int32_t(frames - 1) * interval : -1;
    position = 0.0f;
    previous = 0.0f;
}

void ReplayClock::Clear()
{
    frames = 0;
    duration = -1;
    position = 0.0f;
    previous = 0.0f;
}

void ReplayClock::SetSpeedStep(int step)
{
    speedStep = std::clamp(step, kMinReplaySpeedStep, kMaxReplaySpeedStep);
    // 2 to the power of the step: -4 is 0.0625 and 4 is 16. The lowest step is caught first, as it
    // would otherwise creep at 1/32.
    speed = speedStep == kMinReplaySpeedStep ? 0.0f : std::ldexp(1.0f, speedStep);
}

bool ReplayClock::SetTimeFactor(float factor)
{
    if (!std::isfinite(factor))
        return false;
    speed = std::clamp(factor, -kMaxReplaySpeed, kMaxReplaySpeed);
    return true;
}

bool ReplayClock::SetPlayPosition(float value)
{
    if (!std::isfinite(value))
        return false;
    if (duration <= 0) {
        position = 0.0f;
        return true;
    }
    if (loop) {
        // fmod keeps the sign: 1.25 becomes 0.25, while -0.25 stays negative and is lifted to
        // 0.75, so rewinding past the start comes out near the end.
        float wrapped = std::fmod(value, 1.0f);
        if (wrapped < 0.0f)
            wrapped += 1.0f;
        // fmod of a tiny negative number plus 1 rounds to 1: that is the start again.
        position = wrapped >= 1.0f ? 0.0f : wrapped;
    } else {
        position = std::clamp(value, 0.0f, 1.0f);
    }
    return true;
}

bool ReplayClock::SeekSeconds(float seconds)
{
    if (!std::isfinite(seconds) || duration <= 0)
        return false;
    // 2.5 s of a 10000 ms replay is position 0.25. A time beyond the duration is left to
    // SetPlayPosition to wrap or clamp.
    const double ms = std::trunc(double(seconds) * 1000.0);
    return SetPlayPosition(float(ms / double(duration)));
}

bool ReplayClock::Stop()
{
    if (state != kReplayStopped) {
        // Step 0 is normal speed, not a halt; the halt is the state set next.
        SetSpeedStep(0);
        state = kReplayStopped;
        return false;
    }
    SetPlayPosition(0.0f);
    return true;
}

bool ReplayClock::IsAtEnd() const
{
    if (loop)
        return false;
    return speed > 0.0f ? position >= 1.0f : position <= 0.0f;
}

ReplayClockStep ReplayClock::Advance(int frameMs, bool dragging)
{
    ReplayClockStep step;
    const int dt = std::clamp(frameMs, 0, kMaxReplayFrameMs);
    int played = dt;
    if (state == kReplayStopped || dragging) {
        played = 0;
    } else if (state == kReplayStarted) {
        // The start is used up by this call, so the next one moves. While dragging, the branch
        // above wins and the start stays pending.
        played = 0;
        state = kReplayRunning;
    }
    if (duration > 0)
        SetPlayPosition(position + speed * float(played) / float(duration));
    step.atEnd = IsAtEnd();
    // Measured since the last Advance, so a seek made between two calls counts as movement and can
    // set jumped although no time was played.
    const float dp = position - previous;
    previous = position;
    step.positionChange = dp;
    step.advancedMs = dp > 0.0f ? int(std::trunc(float(played) * speed)) : 0;
    step.animationMs = duration > 0 ? int(std::trunc(dp * float(duration))) : 0;
    step.jumped = dp < 0.0f || (duration > 0 && dp * float(duration) > float(kMaxReplayCatchUpMs));
    return step;
}

ReplayFramePair ReplayClock::Frames() const
{
    ReplayFramePair pair;
    if (frames <= 1 || duration <= 0)
        return pair;
    const float t = GetTimeMs();
    // At 250 ms with 100 ms frames this gives frames 2 and 3 at fraction 0.5. On the last frame
    // both numbers name it and the fraction is 0.
    pair.first = std::clamp(int(t / float(interval)), 0, frames - 1);
    pair.next = std::min(pair.first + 1, frames - 1);
    pair.fraction = pair.first == frames - 1 ? 0.0f : std::fmod(t, float(interval)) / float(interval);
    return pair;
}

std::u16string ReplaySpeedLabel(int step)
{
    step = std::clamp(step, kMinReplaySpeedStep, kMaxReplaySpeedStep);
    char text[16];
    if (step == kMinReplaySpeedStep)
        std::snprintf(text, sizeof text, "0x");
    else if (step < 0)
        std::snprintf(text, sizeof text, "1/%dx", 1 << -step);
    else
        std::snprintf(text, sizeof text, "%dx", 1 << step);
    return std::u16string(text, text + std::strlen(text));
}

// --- Checks ---------------------------------------------------------------------------------------

bool CheckReplayForPlayback(const ReplayData& replay, const char* path)
{
    const ReplayInfo& info = replay.info;
    const int users = int(replay.users.size());
    bool good = std::strcmp(ClampMethodName(info.clampMethod), "unknown") != 0 &&
                std::strcmp(CollisionShapeName(info.collisionShape), "unknown") != 0 &&
                IdCatalog::NameOf("course", info.courseId) != nullptr && !(info.singleCar && info.dualMode) &&
                !(info.reverseRoute && !info.dualMode) && users >= 1 && users <= kMaxReplayViewUsers &&
                info.carCount >= 1 && info.carCount <= users && info.teamCount >= 0 &&
                info.teamCount <= kMaxReplayTeams && replay.states.size() >= std::size_t(users);
    // The slot limit also keeps the shift by slot in WriteReplayCopy inside its 32-bit mask.
    for (const ReplayUser& user : replay.users)
        good = good && user.slot >= 0 && user.slot <= kMaxReplayViewSlot;
    // A car state that is no number, or no place, would be drawn, followed and ranked nowhere.
    for (std::size_t n = 0; good && n < replay.states.size(); ++n)
        good = (replay.states[n].flags & kRecordAbsent) || IsSoundCarState(replay.states[n]);
    if (!good)
        LogError("invalid replay file: %s", path ? path : "");
    return good;
}

void SortReplayUsersBySlot(ReplayData& replay)
{
    std::stable_sort(replay.users.begin(), replay.users.end(),
                     [](const ReplayUser& a, const ReplayUser& b) { return a.slot < b.slot; });
}

int FirstFollowedUser(const ReplayData& replay)
{
    if (replay.info.singleCar || replay.info.recorderSlot < 0)
        return 0;
    for (std::size_t u = 0; u < replay.users.size(); ++u)
        if (replay.users[u].slot == replay.info.recorderSlot)
            return int(u);
    return 0;
}

int ReplayUserTeam(const ReplayInfo& info, int user)
{
    if (info.teamCount <= 0)
        return 0;
    // 8 cars in 2 teams make 4 per team: users 0 to 3 are team 0, 4 to 7 team 1. With fewer cars
    // than teams the quotient is 0, which must not be divided by.
    const int perTeam = info.carCount / info.teamCount;
    return perTeam != 0 ? user / perTeam : 0;
}

// --- Saving and cropping --------------------------------------------------------------------------

bool WriteReplayCopy(const char* path, const ReplayInfo& info, const std::vector<ReplayUser>& users,
                     const std::vector<CarStateRecord>& states, int framesPerUser)
{
    const std::size_t userCount = users.size();
    if (!path || framesPerUser <= 0 || userCount == 0 || states.size() < std::size_t(framesPerUser) * userCount) {
        LogError("No replay in memory to save");
        return false;
    }
    if (FileExists(path)) {
        LogError("ReplayScene: a replay is already there; path=%s", path);
        return false;
    }
    // The reader puts each frame's records in slot order: so are they written.
    std::vector<std::size_t> order(userCount);
    for (std::size_t u = 0; u < userCount; ++u)
        order[u] = u;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return users[a].slot < users[b].slot; });
    std::unique_ptr<ReplayFile> file = ReplayFile::OpenWrite(path);
    if (!file)
        return false;
    file->WriteHeader();
    file->WriteInfo(info);
    for (std::size_t u : order)
        file->WriteUser(users[u]);
    for (int f = 0; f < framesPerUser; ++f) {
        const CarStateRecord* frame = &states[std::size_t(f) * userCount];
        // Users present in slots 0, 2 and 5 give 1 + 4 + 32 = 37. Mask and records are both chosen
        // by the absent flag, so with distinct slots each set bit has its record.
        std::uint32_t mask = 0;
        for (std::size_t u = 0; u < userCount; ++u)
            if (!(frame[u].flags & kRecordAbsent))
                mask |= 1u << (unsigned(users[u].slot) & 31u);
        file->WriteFrame(mask);
        for (std::size_t u : order)
            if (!(frame[u].flags & kRecordAbsent))
                file->WriteCarState(frame[u]);
    }
    return ReplayFile::Close(file);
}

bool CropReplayFrames(std::vector<CarStateRecord>& states, int users, int& framesPerUser, float from, float to,
                      std::int32_t& raceStart, int intervalMs)
{
    // The comparisons are negated so that a NaN bound, for which each of them is false, is refused
    // too.
    if (users <= 0 || !(from >= 0.0f) || !(to <= 1.0f) || !(from <= to)) {
        LogError("ReplayScene: no crop; window=%f..%f", double(from), double(to));
        return false;
    }
    // With 100 frames, 0.25 and 0.75 give 25 and 75: frames 25 to 74 stay, as last is exclusive.
    const int first = int(float(framesPerUser) * from);
    const int last = std::min(int(float(framesPerUser) * to), framesPerUser);
    if (last - first < 2) {
        LogError("ReplayScene: a crop keeps fewer than 2 frames; first=%d last=%d", first, last);
        return false;
    }
    const std::size_t u = std::size_t(users);
    // The tail goes first: erasing the front would shift the records and make the offset of last
    // wrong.
    states.erase(states.begin() + std::ptrdiff_t(std::size_t(last) * u), states.end());
    states.erase(states.begin(), states.begin() + std::ptrdiff_t(std::size_t(first) * u));
    framesPerUser = last - first;
    // 25 frames of 100 ms cut from the front turn a start at 3000 into 500.
    raceStart = std::max<std::int32_t>(0, raceStart - std::int32_t(intervalMs) * first);
    return true;
}
