/*
 * Loads a replay into a ReplayData, from a path or from memory, either whole or just its head.
 * Both ways open a ReplayFile and read the header, then the info and users; the whole read goes on
 * to count the frames, reserve the states once and read the frames in slot order. These steps
 * share one file position, so their order is fixed. A motion and a filter per slot carry over from
 * frame to frame, and each acceleration is worked out from them.
 */
#include "car/Replay.h"

#include "car/CarVisualState.h"
#include "car/SpeedFilter.h"
#include "core/HeapTrim.h"
#include "core/Log.h"
#include "core/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr int kFilterStepMs = 5;  // the controllers' physics step
constexpr int kFrameMaskField = 14;

// version and layoutsOut are left alone: layoutsOut is the caller's request, and ReadWhole still
// needs it after clearing.
void Clear(ReplayData& replay)
{
    replay.info = ReplayInfo{};
    replay.users.clear();
    replay.states.clear();
}

bool Refuse(ReplayData& replay)
{
    Clear(replay);
    return false;
}

bool IsValidInterval(int interval)
{
    return interval >= kMinReplayInterval && interval <= kMaxReplayInterval && interval % kMinReplayInterval == 0;
}

// Info and users. Strict: any bad user refuses the file. Lenient (the replay lists): a bad user
// ends the list, and info.userCount becomes the number kept.
bool ReadInfoAndUsers(ReplayFile& file, ReplayData& replay, bool lenient)
{
    file.ReadInfo(replay.info);
    const ReplayInfo& info = replay.info;
    if (!IsValidInterval(info.interval)) {
        LogError("ReplayFile: bad interval; interval=%d", info.interval);
        return false;
    }
    if (info.userCount < 1 || info.userCount > kMaxReplayUsers) {
        LogError("Bad number of users %d", info.userCount);
        return false;
    }
    // One bit per slot, so two users cannot share one: slots 0 and 3 give 0b1001, and a second
    // user in slot 3 meets its bit already set. The range check comes first in the chain below
    // because shifting by a negative or too large slot is undefined.
    std::uint32_t slotsTaken = 0;
    replay.users.reserve(std::size_t(info.userCount));
    for (int i = 0; i < info.userCount; ++i) {
        ReplayUser user;
        file.ReadUser(user);
        bool good = false;
        if (user.slot < 0 || user.slot >= kReplaySlotCount)
            LogError("Bad slot number %d", user.slot);
        else if (user.carId < 0)
            LogError("Bad car id %d", user.carId);
        else if (slotsTaken & (1u << user.slot))
            LogError("Slot already taken %d", user.slot);
        else
            good = true;
        if (!good) {
            if (!lenient)
                return false;
            break;
        }
        slotsTaken |= 1u << user.slot;
        replay.users.push_back(user);
    }
    if (lenient) {
        replay.info.userCount = int(replay.users.size());
        if (replay.users.empty())
            return false;
    }
    // Applies to the strict read too, so a replay with no bytes after its users is refused. One
    // that ends inside its first frame gets through and gives no states.
    if (file.AtEnd()) {
        LogError("Unexpected end-of-file");
        return false;
    }
    return true;
}

// The whole frames that follow, each taken as its mask says (a finish record, which ends its
// frame early, can make the real count differ); the position is kept.
std::size_t CountFrames(ReplayFile& file)
{
    const std::size_t start = file.Tell();
    std::size_t frames = 0;
    while (!file.AtEnd()) {
        std::uint32_t mask = 0;
        bool complete = file.ReadFrame(mask);
        // mask &= mask - 1 clears the lowest set bit, so one record is skipped per car: 0b1011,
        // 0b1010, 0b1000, 0 makes three skips.
        for (; complete && mask != 0; mask &= mask - 1)
            complete = file.SkipCarRecord();
        if (!complete)
            break;
        ++frames;
    }
    file.Seek(start);
    return frames;
}

bool HasFrameMask(const ChunkLayout& frame)
{
    return std::any_of(frame.fields.begin(), frame.fields.end(),
                       [](std::uint32_t descriptor) { return (descriptor & 0xFFFF) == kFrameMaskField; });
}

// What the reader keeps of each slot between frames to rebuild the acceleration.
struct SlotMotion {
    Vector3 velocity;
    Quaternion orientation = Quaternion::Identity();
    SpeedFilter filter;
};

// Quaternion::Slerp from a to b at many fractions, with what does not depend on the fraction
// worked out once; the same arithmetic, so the same results.
class OrientationSweep {
public:
    OrientationSweep(const Quaternion& a, const Quaternion& b) : from(a), to(b)
    {
        float d = Quaternion::Dot(a, b);
        // q and -q are the same rotation; flipping one end makes the sweep take the shorter way
        // round.
        if (d < 0.0f) {
            d = -d;
            to = -b;
        }
        // Close to d = 1 the sine nears 0 and its inverse would blow up. A d rounded to just above
        // 1 lands here too, so Acos does not get it.
        still = 1.0f - d < 1e-7f;
        if (!still) {
            angle = Acos(d);
            inverseSin = 1.0f / Sin(angle);
        }
    }
    bool IsStill() const { return still; }
    Quaternion At(float t) const
    {
        if (still)
            return from;
        const float wa = Sin((1.0f - t) * angle) * inverseSin;
        const float wb = Sin(t * angle) * inverseSin;
        return {from.w * wa + to.w * wb, from.x * wa + to.x * wb, from.y * wa + to.y * wb, from.z * wa + to.z * wb};
    }

private:
    Quaternion from;
    Quaternion to;
    bool still = true;       // no turn worth interpolating: every fraction gives from
    float angle = 0.0f;
    float inverseSin = 0.0f;
};

// The record's accel: the filter fed every 5 ms of the interval with the velocity and the
// orientation between the slot's previous record and this one.
void RebuildAcceleration(CarStateRecord& record, SlotMotion& motion, int interval)
{
    // Starting from the record itself makes the velocity change zero and the sweep still, so the
    // jump from the previous record is not taken for acceleration.
    if (record.flags & kEventReset) {
        motion.velocity = record.velocity;
        motion.orientation = record.orientation;
        motion.filter.Reset();
    }
    const Vector3 velocityChange = record.velocity - motion.velocity;
    const OrientationSweep sweep(motion.orientation, record.orientation);
    const Vector3 ahead{0.0f, 1.0f, 0.0f};
    const Vector3 stillForward = sweep.At(0.0f).RotateVector(ahead);
    // t stops short of interval: at 100 ms there are 20 updates, with f from 0 to 0.95. The
    // record's own velocity is fed as f = 0 when the slot's next record comes.
    for (int t = 0; t < interval; t += kFilterStepMs) {
        const float f = float(t) / float(interval);
        const Vector3 velocity = motion.velocity + velocityChange * f;
        const Vector3 forward = sweep.IsStill() ? stillForward : sweep.At(f).RotateVector(ahead);
        motion.filter.Update(kFilterStepMs, Vector3::Dot(velocity, forward));
    }
    motion.velocity = record.velocity;
    motion.orientation = record.orientation;
    record.accel = motion.filter.GetRate();
}

bool ReadWhole(ReplayData& replay, std::unique_ptr<ReplayFile> file)
{
    // Cleared before the null check, so a file that failed to open leaves no old states behind
    // either.
    Clear(replay);
    if (!file)
        return false;
    if (!file->ReadHeader(replay.layoutsOut))
        return Refuse(replay);
    replay.version = file->GetVersion();
    if (!ReadInfoAndUsers(*file, replay, false))
        return Refuse(replay);
    if (!HasFrameMask(file->GetLayouts()[kChunkFrame])) {
        LogError("ReplayFile: frame chunk without a slot mask");
        return Refuse(replay);
    }

    std::uint32_t userMask = 0;
    for (const ReplayUser& user : replay.users)
        userMask |= 1u << user.slot;
    const int interval = replay.info.interval;
    const std::size_t userCount = replay.users.size();
    SlotMotion motion[kReplaySlotCount];
    std::vector<CarStateRecord>& states = replay.states;
    // The states are counted before any is made: what the file holds is allocated once.
    const std::size_t frames = CountFrames(*file);
    // Divided rather than multiplied, so a huge count cannot overflow. With 31 users the limit is
    // 1048576 / 31 = 33825 frames. userCount is at least 1, because the strict read refuses less.
    if (frames > kMaxReplayStates / userCount) {
        LogError("ReplayFile: too many states; limit=%zu", kMaxReplayStates);
        return Refuse(replay);
    }
    states.reserve(frames * userCount);
    PrepareBlockForFilling(states.data(), states.capacity() * sizeof(CarStateRecord));

    while (!file->AtEnd()) {
        const std::size_t frameStart = states.size();
        // Checked again per frame, because frames cut short by a finish record can outnumber those
        // counted.
        if (frameStart + userCount > kMaxReplayStates) {
            LogError("ReplayFile: too many states; limit=%zu", kMaxReplayStates);
            return Refuse(replay);
        }
        std::uint32_t mask = 0;
        bool complete = file->ReadFrame(mask);
        for (int slot = 0; complete && slot < kReplaySlotCount; ++slot) {
            const std::uint32_t bit = 1u << slot;
            if (!(userMask & bit)) {
                // A car nobody drove: read past it, so that the next chunk is read in step.
                if (mask & bit)
                    complete = file->SkipCarRecord();
                continue;
            }
            if (!(mask & bit)) {
                // A placeholder keeps the places in step: with users in slots 0, 2 and 5, a frame
                // mask of 0b100001 gives a record, an absent one and a record. The slot's motion
                // is untouched, so its next record is blended from the last one read.
                CarStateRecord& absent = states.emplace_back();
                absent.Clear();
                absent.flags = kRecordAbsent;
                continue;
            }
            CarStateRecord record;
            complete = file->ReadCarRecord(record);
            if (!complete)
                break;
            if (file->HasError())
                return Refuse(replay);
            // Stored as read, with no acceleration rebuilt. The later slots get nothing, not even
            // an absent record, and complete stays true, so the frame is kept.
            if (record.flags & kRecordFinish) {
                states.push_back(record);
                break;
            }
            RebuildAcceleration(record, motion[slot], interval);
            states.push_back(record);
        }
        if (!complete) {
            // The file ended inside this frame: it is dropped whole.
            states.resize(frameStart);
            break;
        }
    }

    // Finding a state by frame and user needs full frames; 401 states for 4 users leave a
    // remainder of 1 and are refused.
    if (!replay.info.singleCar && states.size() % userCount != 0) {
        LogError("Number of states %d not divisible by number of users %d", int(states.size()), int(userCount));
        return Refuse(replay);
    }
    return true;
}

// The frames are not looked at, so a file accepted here can still be refused by ReadWhole.
bool ReadHeadOnly(ReplayData& replay, std::unique_ptr<ReplayFile> file)
{
    Clear(replay);
    if (!file)
        return false;
    if (!file->ReadHeader(nullptr))
        return Refuse(replay);
    replay.version = file->GetVersion();
    if (!ReadInfoAndUsers(*file, replay, true))
        return Refuse(replay);
    return true;
}

}  // namespace

bool ReadReplay(ReplayData& replay, const char* path)
{
    std::unique_ptr<ReplayFile> file = ReplayFile::OpenRead(path);
    if (!file)
        LogError("ReplayFile: cannot open replay; path=%s", path ? path : "");
    return ReadWhole(replay, std::move(file));
}

bool ReadReplayFromMemory(ReplayData& replay, const void* data, std::size_t size)
{
    return ReadWhole(replay, ReplayFile::OpenMemory(data, size));
}

bool ReadReplayInfo(ReplayData& replay, const char* path)
{
    return ReadHeadOnly(replay, ReplayFile::OpenRead(path));
}

bool ReadReplayInfoFromMemory(ReplayData& replay, const void* data, std::size_t size)
{
    return ReadHeadOnly(replay, ReplayFile::OpenMemory(data, size));
}

bool IsSoundCarState(const CarStateRecord& state)
{
    const float values[] = {state.position.x,    state.position.y,    state.position.z,    state.orientation.w,
                            state.orientation.x, state.orientation.y, state.orientation.z, state.velocity.x,
                            state.velocity.y,    state.velocity.z,    state.engineSpeed,   state.finishTime};
    for (float value : values) {
        // Written as a negated <= so that NaN, for which <= is false, is rejected like infinity;
        // exactly 1.0e6 passes.
        if (!(std::fabs(value) <= kMaxRecordedValue))
            return false;
    }
    return true;
}
