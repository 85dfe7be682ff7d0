#pragma once
// The test oval's reference replays, recorded at test time by a scripted driver (path following
// on the centreline) in the sample car, 100 ms a frame, the lap number kept at byte 348 of each
// record as the race scene keeps it:
//   - "<resources>/aioval/ai01.qvr": the car leaves pit box 1 in lap 1, drives through the pit
//     lane in lap 2, laps 1 to 7 whole and the first metres of lap 8;
//   - "<resources>/aiovaljump/ai01.qvr" .. "ai05.qvr", a jump-mode set: the same drive with the
//     laps counted from 0; file n holds n whole laps (0 .. n - 1) and the first metres of lap n.
// The drive is simulated once per test program, on first use, and needs the data root and the
// physics SDK (CarDataTest); the files are written under the resource prefix of the moment
// (again when missing) and removed when the program ends.
//
//   const OvalRecording& rec = OvalReplays();
//   ASSERT_TRUE(rec.ok);
//   ai.LoadReferenceLine(rec.folder, env, false);

#include "car/CarStateRecord.h"

#include <string>
#include <vector>

struct OvalRecording {
    bool ok = false;                       // the drive finished and the files are in place
    const char* folder = "aioval";
    const char* jumpFolder = "aiovaljump";
    std::vector<CarStateRecord> records;   // the main recording, one record a frame
    std::vector<int> lapMs;                // by lap number: ms the lap took, 0 for a lap not whole
};

const OvalRecording& OvalReplays();

// Writes records as the oval's replays are written (one car, 100 ms frames, seven laps).
void WriteOvalReplay(const std::string& path, const std::vector<CarStateRecord>& records);
