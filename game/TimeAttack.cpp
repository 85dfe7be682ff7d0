/*
 * Ranks lap times on a board, and records laps and plays ghosts for time attack. While a lap is
 * driven, Record appends states to one of two buffers; at its end OnTimeAttackLap decides whether
 * that buffer is kept and whether the lap becomes the player's own ghost. SampleGhost reads the
 * ghost chosen by the mode, whether it was driven here or came through SetGhost from a replay.
 * StartLap comes before the first Record, since it reserves the buffers and empties the one in
 * use.
 */
#include "game/TimeAttack.h"

#include "core/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

void RecordsBoard::Clear()
{
    for (Entry& entry : places)
        entry = Entry{};
    mine = 0;
}

// Keeps the places sorted by rising time, with empty ones (ms 0) at the end and one entry a name.
// The work goes in two passes: take out the name's slower entry, then insert the new time.
void RecordsBoard::Enter(const std::u16string& name, std::int32_t ms, bool isMine)
{
    // Zero marks an empty place and an unset own time, so it can't be entered as a time.
    if (ms <= 0)
        return;
    // Done before the board is searched, so the player's own best is kept even when it is too slow
    // for a place.
    if (isMine && (mine == 0 || ms <= mine))
        mine = ms;
    // A listed name keeps one entry: its better time takes the entry out to be placed again.
    for (int i = 0; i < kRecordsBoardPlaces; ++i) {
        if (places[i].ms == 0 || places[i].name != name)
            continue;
        if (places[i].ms <= ms)
            return;
        // Closes the gap from below; the last place must then be emptied, or its entry would stand
        // twice.
        for (int k = i; k + 1 < kRecordsBoardPlaces; ++k)
            places[k] = places[k + 1];
        places[kRecordsBoardPlaces - 1] = Entry{};
        break;
    }
    for (int i = 0; i < kRecordsBoardPlaces; ++i) {
        // Equal times keep their order of arrival: entering 200 under a new name on a board of
        // 100, 200, 300 puts it third and moves 300 to fourth. A time slower than every entry of a
        // full board finds no place.
        if (places[i].ms != 0 && places[i].ms <= ms)
            continue;
        // Runs from the bottom up so no entry is overwritten before it is moved; on a full board
        // the last one drops off.
        for (int k = kRecordsBoardPlaces - 1; k > i; --k)
            places[k] = places[k - 1];
        places[i] = Entry{name, ms};
        return;
    }
}

TimeAttack::TimeAttack() = default;

bool TimeAttack::HasGhost(int slot) const
{
    // Slot 0 holds no ghost, so ghost mode 0 shows none.
    return slot > 0 && slot < kGhostSlots && ghosts[slot].loaded && !ghosts[slot].states.empty();
}

bool TimeAttack::SetGhost(int slot, ReplayData&& replay)
{
    if (slot <= 0 || slot >= kGhostSlots)
        return false;
    GhostLap& ghost = ghosts[slot];
    // Emptied before the checks, so a refused replay leaves the slot without a ghost rather than
    // with the earlier one.
    ghost = GhostLap{};
    if (replay.info.userCount != 1) {
        LogError("Invalid numUsers; numUsers=%d", replay.info.userCount);
        return false;
    }
    if (replay.states.empty()) {
        LogError("No states in ghost car replay");
        return false;
    }
    // The ghost is drawn where its states say, and between them: a state that is no number, or
    // no place on a course, has no place.
    const auto bad = std::find_if(replay.states.begin(), replay.states.end(),
                                  [](const CarStateRecord& state) { return !IsSoundCarState(state); });
    if (bad != replay.states.end()) {
        LogError("Ghost car replay refused: a state is no car's; state=%d",
                 static_cast<int>(bad - replay.states.begin()));
        return false;
    }
    // SampleGhost holds the last state once the lap has run out; without this the standing ghost
    // would still carry its speed.
    replay.states.back().velocity = Vector3{};
    ghost.info = replay.info;
    ghost.users = std::move(replay.users);
    ghost.states = std::move(replay.states);
    ghost.loaded = true;
    // The stored best is what a lap must beat: its length, to the recording's interval, unless
    // the session's records gave the time.
    if (slot == kGhostModeMine && bestLap == 0) {
        const int interval = ghost.info.interval > 0 ? ghost.info.interval : kLapRecordIntervalMs;
        // With an interval of 50 ms, 1200 states make 60000 ms. The product is taken in 64 bits
        // and capped, because a long recording with a large interval could overflow 32.
        const std::int64_t length = std::int64_t(ghost.states.size()) * interval;
        bestLap = std::int32_t(std::min<std::int64_t>(length, std::numeric_limits<std::int32_t>::max()));
    }
    return true;
}

std::int32_t TimeAttack::GetGhostLapMs(int slot) const
{
    if (slot <= 0 || slot >= kGhostSlots || !ghosts[slot].loaded)
        return 0;
    const GhostLap& ghost = ghosts[slot];
    // The measured time of a lap driven here wins; the count of states only gives the length in
    // whole intervals.
    if (ghost.lapMs > 0)
        return ghost.lapMs;
    const int interval = ghost.info.interval > 0 ? ghost.info.interval : kLapRecordIntervalMs;
    const std::int64_t length = std::int64_t(ghost.states.size()) * interval;
    return std::int32_t(std::min<std::int64_t>(length, std::numeric_limits<std::int32_t>::max()));
}

bool TimeAttack::LoadGhost(int slot, const char* path)
{
    ReplayData replay;
    if (!ReadReplay(replay, path))
        return false;
    return SetGhost(slot, std::move(replay));
}

void TimeAttack::SetGhostMode(int mode)
{
    ghostMode = mode;
    if (mode < 0 || mode > 2)
        LogError("Bad ghost mode");
}

void TimeAttack::StartLap()
{
    // Room for a whole lap is made when a time attack starts, not by every race (some 8 MB):
    // a lap's recording then never moves its states while it is driven.
    for (std::vector<CarStateRecord>& buffer : buffers)
        buffer.reserve(kLapBufferStates);
    // The own ghost's states get the same room, since a new best lap is copied into them while the
    // player drives on.
    ghosts[kGhostModeMine].states.reserve(kLapBufferStates);
    buffers[recordIndex].clear();
}

void TimeAttack::Record(const CarStateRecord& state)
{
    buffers[recordIndex].push_back(state);
}

// Called once a lap is complete. A new best or second time keeps its buffer and turns recording to
// the other; any other lap is dropped and its buffer used again. With a best of 60000 and no
// second time, a lap of 61000 becomes second and switches buffers, and a following 62000 changes
// neither time and is cleared. Returns true only when the own ghost was replaced.
bool TimeAttack::OnTimeAttackLap(std::int32_t lapMs, const ReplayUser& carUser)
{
    bool replaced = false;
    std::vector<CarStateRecord>& lap = buffers[recordIndex];
    if ((bestLap == 0 || lapMs < bestLap) && !lap.empty()) {
        // The ghost takes a copy of its own: the buffer goes on being recorded into.
        GhostLap& ghost = ghosts[kGhostModeMine];
        if (!ghost.loaded) {
            ghost.info = ReplayInfo{};
            ghost.info.interval = kLapRecordIntervalMs;
            ghost.info.userCount = 1;
            ghost.info.carCount = 1;
        }
        ghost.users.assign(1, carUser);
        ghost.states.assign(lap.begin(), lap.end());
        ghost.lapMs = lapMs;
        ghost.loaded = true;
        bestLap = lapMs;
        recordIndex = 1 - recordIndex;
        replaced = true;
    } else if (secondLap == 0 || lapMs < secondLap) {
        secondLap = lapMs;
        recordIndex = 1 - recordIndex;
    }
    // The index has already been switched for a kept lap, so this empties the buffer about to be
    // recorded into, not the one just kept.
    buffers[recordIndex].clear();
    return replaced;
}

bool TimeAttack::SampleGhost(std::int32_t msIntoLap, CarStateRecord& out) const
{
    if (!HasGhost(ghostMode))
        return false;
    const GhostLap& ghost = ghosts[ghostMode];
    const int interval = ghost.info.interval > 0 ? ghost.info.interval : kLapRecordIntervalMs;
    // HasGhost has made sure of at least one state, so n - 1 cannot wrap.
    const std::size_t n = ghost.states.size();
    const std::int32_t t = std::max(msIntoLap, 0);
    // With an interval of 50, 130 ms gives i = 2, j = 3 and f = 30 / 50 = 0.6, a little past
    // halfway between the two states. Beyond the end both indices stop at the last state, and the
    // fraction is forced to 0.
    const std::size_t i = std::min(std::size_t(t / interval), n - 1);
    const std::size_t j = std::min(i + 1, n - 1);
    const float f = std::fmod(float(t), float(interval)) / float(interval);
    CarStateRecord::Interpolate(out, ghost.states[i], ghost.states[j], i == j ? 0.0f : f);
    return true;
}

bool TimeAttack::SaveLastLap(const std::string& path, ReplayInfo info, const ReplayUser& user) const
{
    std::unique_ptr<ReplayFile> file = ReplayFile::OpenWrite(path.c_str());
    if (!file) {
        LogError("TimeAttack: the last lap is not saved; path=%s", path.c_str());
        return false;
    }
    // info is a copy, so the caller's stays as it was; these three fields must describe what is
    // written below: one car, one user, one state an interval.
    info.interval = kLapRecordIntervalMs;
    info.userCount = 1;
    info.carCount = 1;
    file->WriteHeader();
    file->WriteInfo(info);
    file->WriteUser(user);
    for (const CarStateRecord& state : KeptLap()) {
        file->WriteFrame(1);
        file->WriteCarState(state);
    }
    return ReplayFile::Close(file);
}

bool TimeAttack::SaveBestLap(const std::string& path, ReplayInfo info) const
{
    const GhostLap& best = ghosts[kGhostModeMine];
    // A ghost that has no measured lap time is not written out as the player's best.
    if (best.lapMs <= 0 || best.states.empty() || best.users.empty())
        return false;
    std::unique_ptr<ReplayFile> file = ReplayFile::OpenWrite(path.c_str());
    if (!file) {
        LogError("TimeAttack: the best lap is not saved; path=%s", path.c_str());
        return false;
    }
    info.interval = kLapRecordIntervalMs;
    info.userCount = 1;
    info.carCount = 1;
    file->WriteHeader();
    file->WriteInfo(info);
    // Changes a copy: the file's only user goes in slot 0, while the ghost keeps the slot it was
    // driven with.
    ReplayUser user = best.users.front();
    user.slot = 0;
    file->WriteUser(user);
    for (const CarStateRecord& state : best.states) {
        file->WriteFrame(1);
        file->WriteCarState(state);
    }
    return ReplayFile::Close(file);
}

// Writes frames and states only; the header, info and user are left to whoever opened the replay.
void TimeAttack::AppendLap(ReplayFile& replay) const
{
    for (const CarStateRecord& state : Recording()) {
        replay.WriteFrame(1);
        replay.WriteCarState(state);
    }
}
