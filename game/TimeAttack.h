#pragma once
// TimeAttack: the laps of a time attack and its ghosts, without windows or cars. It records the
// local car's state every 100 ms into a lap buffer, keeps three ghost slots (0 none, 1 the
// player's best, 2 the car's best by anyone), replaces the player's ghost when a lap beats it,
// gives the ghost's interpolated state at a time into the lap, keeps the records board and
// writes the last lap and the lap being driven into replay files. The race scene makes and moves
// the ghost cars from what it gives.
//
//   TimeAttack attack;
//   attack.LoadGhost(1, myBestPath); attack.LoadGhost(2, carBestPath); attack.SetGhostMode(mode);
//   attack.StartLap();                                  // at the start signal
//   every 100 ms: attack.Record(localCarState);
//   a lap done: attack.OnTimeAttackLap(lapMs, name);
//   each frame: if (attack.SampleGhost(msIntoLap, state)) ... move the shown ghost car
//   at the exit: attack.SaveLastLap(path, info, user); attack.AppendLap(raceReplay);
//
// Main thread only.

#include "car/CarStateRecord.h"
#include "car/Replay.h"
#include "car/ReplayFile.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kGhostSlots = 3;
constexpr int kGhostModeNone = 0;
constexpr int kGhostModeMine = 1;
constexpr int kGhostModeCar = 2;
constexpr std::size_t kLapBufferStates = 6000;   // room reserved per lap: 10 minutes at 100 ms
constexpr int kLapRecordIntervalMs = 100;
constexpr int kRecordsBoardPlaces = 3;

// A ghost: the replay of one lap of one car.
struct GhostLap {
    ReplayInfo info{};
    std::vector<ReplayUser> users;
    std::vector<CarStateRecord> states;   // the ghost's own; never a buffer still being recorded
    std::int32_t lapMs = 0;               // the lap's time when known (0: not known)
    bool loaded = false;
};

// The best laps of the course and car shown during a time attack: three places and the
// player's own time. A name stands on the board once: a better time of a listed name replaces
// its entry and moves it up.
class RecordsBoard {
public:
    struct Entry {
        std::u16string name;
        std::int32_t ms = 0;   // 0: empty
    };
    void Clear();
    // A time of name; mine: the player's own, which also sets the own time when it is empty or
    // not better.
    void Enter(const std::u16string& name, std::int32_t ms, bool mine);
    const Entry& Place(int i) const { return places[std::size_t(i)]; }
    std::int32_t GetMine() const { return mine; }

private:
    Entry places[kRecordsBoardPlaces];
    std::int32_t mine = 0;
};

class TimeAttack {
public:
    TimeAttack();

    // Slot 1 or 2 from a replay file: one user and at least one state, every one sound
    // (IsSoundCarState), else refused with one log line ("Invalid numUsers; numUsers=%d", "No
    // states in ghost car replay", "Ghost car replay refused: a state is no car's; state=%d") and
    // the slot stays empty. The last state's velocity is set to zero. The player's stored best (slot 1) sets the
    // best lap to its length when no time is known yet. False when refused or unreadable.
    bool LoadGhost(int slot, const char* path);
    // The same from a read replay (taken over).
    bool SetGhost(int slot, ReplayData&& replay);
    // The ghost shown: 0, 1 or 2; another value is stored and logged ("Bad ghost mode").
    void SetGhostMode(int mode);
    // "cycleGhostCar": the next mode, from 2 back to 0.
    void CycleGhostMode() { SetGhostMode(ghostMode + 1 > 2 ? 0 : ghostMode + 1); }
    int GetGhostMode() const { return ghostMode; }
    const GhostLap& Ghost(int slot) const { return ghosts[std::size_t(slot)]; }
    // How long the ghost's lap is: its time when known (a lap driven here), else the length of
    // its stored states at the recording's interval; 0 without a ghost.
    std::int32_t GetGhostLapMs(int slot) const;
    bool HasGhost(int slot) const;

    // The best lap the ghost of slot 1 beats against (from the stored best, or 0 for none).
    void SetBestLap(std::int32_t ms) { bestLap = ms; }
    std::int32_t GetBestLap() const { return bestLap; }
    std::int32_t GetSecondLap() const { return secondLap; }

    // The race starts: the lap being recorded starts empty, with room made for a whole lap.
    void StartLap();
    // The local car's state on a 100 ms boundary.
    void Record(const CarStateRecord& state);
    // The local player completed a lap of lapMs. Judged against the best lap as it stood before
    // this lap was reported anywhere: a new best becomes the player's ghost (slot 1, with one
    // user named name and the car of carUser); else a lap better than the second best is kept
    // as the last lap. The next lap records from empty. True when the ghost was replaced.
    bool OnTimeAttackLap(std::int32_t lapMs, const ReplayUser& carUser);

    // The state of the shown ghost msIntoLap into its lap: between the recorded states, held on
    // the last one past its end. False without a shown ghost or without states.
    bool SampleGhost(std::int32_t msIntoLap, CarStateRecord& out) const;

    // The lap being recorded, and the lap kept from before (the last lap a save writes).
    const std::vector<CarStateRecord>& Recording() const { return buffers[std::size_t(recordIndex)]; }
    const std::vector<CarStateRecord>& KeptLap() const { return buffers[std::size_t(1 - recordIndex)]; }
    // "TimeAttack-Last": header, info (interval 100, one user), the user, then the kept lap as
    // frames of mask 1. False (logged) when the file cannot be written.
    bool SaveLastLap(const std::string& path, ReplayInfo info, const ReplayUser& user) const;
    // The player's best lap of this session (slot 1 replaced by a lap driven here) written as a
    // replay of one car, to be the stored best next time. False when there is none or the file
    // cannot be written (logged).
    bool SaveBestLap(const std::string& path, ReplayInfo info) const;
    // The lap being driven appended to the race's replay as frames of mask 1.
    void AppendLap(ReplayFile& replay) const;

    RecordsBoard& Board() { return board; }
    const RecordsBoard& Board() const { return board; }

private:
    GhostLap ghosts[kGhostSlots];
    std::vector<CarStateRecord> buffers[2];
    int recordIndex = 0;
    int ghostMode = 0;
    std::int32_t bestLap = 0;
    std::int32_t secondLap = 0;
    RecordsBoard board;
};
