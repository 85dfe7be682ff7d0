#pragma once
// Reading replays: a whole replay for the replay scene and the AI's reference lines, or only
// its header, information and drivers for the replay lists.
//
//   ReplayData replay;
//   if (ReadReplay(replay, "save/last.qvr")) {
//       // replay.states: replay.info.userCount records per recorded frame, in slot order, one
//       // frame every replay.info.interval ms (one record per frame for a single-car replay)
//   }
//
// The reader checks everything it reads (the format's checks in ReplayFile, plus the interval,
// the user count, slots and car ids) and refuses a bad file with one log line, leaving info,
// users and states empty. A car missing from a frame gets an empty record (flags
// kRecordAbsent), and each record's longitudinal acceleration is rebuilt the way the car's
// controller filters it, over 5 ms steps between the recorded frames. A file that ends inside
// a frame keeps the frames before it.

#include "car/ReplayFile.h"

#include <cstddef>
#include <vector>

// Most states one replay may hold (about 470 MB): more than an hour of 31 cars at 100 ms.
constexpr std::size_t kMaxReplayStates = std::size_t(1) << 20;

struct ReplayData {
    int version = 0;
    ReplayLayouts* layoutsOut = nullptr;   // receives the file's layouts when set
    ReplayInfo info{};
    std::vector<ReplayUser> users;
    std::vector<CarStateRecord> states;
};

// The whole file. False (logged) on any refusal; info, users and states are then empty.
bool ReadReplay(ReplayData& replay, const char* path);
bool ReadReplayFromMemory(ReplayData& replay, const void* data, std::size_t size);

// Header, information and users only. A bad user ends the list with its log line and keeps the
// users before it; info.userCount becomes the number kept. False when no user is kept, when the
// file ends right after them, and quietly when the file cannot be opened.
bool ReadReplayInfo(ReplayData& replay, const char* path);
bool ReadReplayInfoFromMemory(ReplayData& replay, const void* data, std::size_t size);

// Courses lie within a few kilometres of their origin and no car moves at a thousand kilometres a
// second: a recorded number beyond this is no car's, and arithmetic on it (a distance, a blend of
// two states) would overflow.
constexpr float kMaxRecordedValue = 1.0e6f;
// Whether the numbers that place and move the car (position, orientation, velocity, engine speed,
// jump distance) are all finite and within kMaxRecordedValue: a replay's record may hold anything.
bool IsSoundCarState(const CarStateRecord& state);
