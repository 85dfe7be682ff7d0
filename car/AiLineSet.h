#pragma once
// AiLineSet: the reference lines one recorded replay of a course gives its computer drivers,
// prepared once and shared, read-only, by every driver of the race (AiController holds it).
//
// Each lap of the recording becomes an alternative line, the start of the recording up to lap 2
// (with the pit lane) the base line. The preparation that does not depend on the car (joining
// the loop, the ground, the side clearances) is done once here; the speed profile in the set is
// that of the car it was made with, and each driver refits the one line it drives to its own car
// (ProfileReferenceLine on its copy).
//
//   std::shared_ptr<const AiLineSet> lines = ShareAiLineSet(path, limits, env, jumpMode);
//   if (lines && lines->altLineCount > 0) ... lines->altLines[0] ...
//
// The set of a replay stays shared while a driver holds it; once the last one lets go it is freed,
// and the next request reads the replay again. A replay file written anew (another size or time)
// is another set. Main thread only.

#include "car/ReferenceLine.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

class SceneEnv;

constexpr int kAiAltLineSlots = 5;
constexpr int kAiLastExtractedLap = 100;  // extraction never goes past this lap

struct AiLineSet {
    std::array<ReferenceLine, kAiAltLineSlots> altLines;
    int altLineCount = 0;
    ReferenceLine baseLine;
    std::size_t pitLapIndex = 0;  // the base line's first point of lap 2
    int firstLap = -1;            // the lap the first alternative line was taken from

    // The lines of replay: laps from the first racing lap (3, or 1 for a recording of fewer than
    // 4 laps, 0 in jump mode) into the alternative slots while they give a line, and the base
    // line. Nothing is prepared.
    void Extract(const ReplayData& replay, bool jumpMode);
    // Prepares every line for limits in env (see PrepareReferenceLine).
    void Prepare(const LineLimits& limits, SceneEnv* env, bool jumpMode);
};

// The set of the replay at path in env, read and prepared now unless a driver already holds the
// one made from the same file; null when the replay cannot be read (the reader has logged why).
// Limits without car parameters give a set of unprepared lines, which is not shared.
std::shared_ptr<const AiLineSet> ShareAiLineSet(const std::string& path, const LineLimits& limits, SceneEnv* env,
                                                bool jumpMode);
