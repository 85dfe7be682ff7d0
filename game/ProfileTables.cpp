/*
 * Keeps one process-wide set of best laps and championship medals in memory. Best laps sit in a
 * fixed array reached through a class and course check, while medals sit in a list searched by
 * championship id, which grows on the first medal stored. Reads of something absent give zeros, so
 * callers need no separate test for a missing record.
 */
#include "game/ProfileTables.h"

#include "core/Log.h"

#include <algorithm>

namespace {

ProfileTables gTables;

}  // namespace

ProfileTables& GetProfileTables()
{
    return gTables;
}

bool ProfileTables::IsBestLapSlot(int carClass, int courseId)
{
    return carClass >= 0 && carClass < kCarClassCount && courseId >= 1 && courseId <= kMaxBestLapCourseId;
}

bool ProfileTables::GetClassBestLaps(int carClass, int courseId, ClassBestLap out[kBestLapRanks]) const
{
    if (!IsBestLapSlot(carClass, courseId)) {
        LogError("ProfileTables: no best laps; class=%d course=%d", carClass, courseId);
        std::fill(out, out + kBestLapRanks, ClassBestLap());
        return false;
    }
    // Rows are 34 x class + course, so class 2 on course 5 is row 73. Valid pairs fill rows 1 to
    // 204, and the check above keeps the index inside the array.
    std::copy(bestLaps[Index(carClass, courseId)], bestLaps[Index(carClass, courseId)] + kBestLapRanks, out);
    return true;
}

bool ProfileTables::RecordClassBestLap(int carClass, int courseId, const ClassBestLap& lap)
{
    if (!IsBestLapSlot(carClass, courseId)) {
        LogError("ProfileTables: best lap refused; class=%d course=%d", carClass, courseId);
        return false;
    }
    if (lap.lapTime <= 0)
        return false;
    ClassBestLap* entries = bestLaps[Index(carClass, courseId)];
    for (int rank = 0; rank < kBestLapRanks; ++rank) {
        // An equal time counts as not slower, so the earlier lap keeps its rank. With 61000, 62000
        // and an empty entry, a lap of 61500 skips rank 0, takes rank 1 and pushes 62000 to rank
        // 2.
        if (entries[rank].lapTime != 0 && entries[rank].lapTime <= lap.lapTime)
            continue;
        for (int k = kBestLapRanks - 1; k > rank; --k)
            entries[k] = entries[k - 1];
        entries[rank] = lap;
        return true;
    }
    return false;
}

bool ProfileTables::SetClassBestLap(int carClass, int courseId, int rank, const ClassBestLap& lap)
{
    if (!IsBestLapSlot(carClass, courseId) || rank < 0 || rank >= kBestLapRanks) {
        LogError("ProfileTables: best lap refused; class=%d course=%d rank=%d", carClass, courseId, rank);
        return false;
    }
    // Nothing is sorted here, so the caller must supply ranks fastest first; RecordClassBestLap
    // relies on that order.
    bestLaps[Index(carClass, courseId)][rank] = lap;
    return true;
}

int ProfileTables::GetChampionshipRaceMedal(int championshipId, int raceIndex) const
{
    for (const ChampionshipResult& result : championships) {
        if (result.championshipId != championshipId)
            continue;
        if (raceIndex < 0 || raceIndex >= static_cast<int>(result.raceMedals.size()))
            return 0;
        return result.raceMedals[static_cast<std::size_t>(raceIndex)];
    }
    return 0;
}

bool ProfileTables::SetChampionshipRaceMedal(int championshipId, int raceIndex, int medal)
{
    // Checked before the search, so a refused index neither creates a record nor grows one.
    if (raceIndex < 0 || raceIndex > kMaxChampionshipRaceIndex) {
        LogError("ProfileTables: championship race refused; championship=%d race=%d", championshipId, raceIndex);
        return false;
    }
    auto it = std::find_if(championships.begin(), championships.end(),
                           [championshipId](const ChampionshipResult& r) { return r.championshipId == championshipId; });
    if (it == championships.end()) {
        championships.push_back(ChampionshipResult{championshipId, {}});
        // The iterator is taken again because push_back may have reallocated the vector.
        it = championships.end() - 1;
    }
    if (static_cast<int>(it->raceMedals.size()) < raceIndex + 1)
        it->raceMedals.resize(static_cast<std::size_t>(raceIndex + 1), 0);
    it->raceMedals[static_cast<std::size_t>(raceIndex)] = medal;
    return true;
}

int ProfileTables::GetChampionshipMedal(int championshipId, int raceCount) const
{
    if (raceCount <= 0)
        return 0;
    for (const ChampionshipResult& result : championships) {
        if (result.championshipId != championshipId)
            continue;
        // The stored length must match exactly, which also guarantees min_element a non-empty
        // range. Medals 3, 2, 3 give 2, and a race skipped over holds 0 and pulls the result to 0.
        if (static_cast<int>(result.raceMedals.size()) != raceCount)
            return 0;
        return *std::min_element(result.raceMedals.begin(), result.raceMedals.end());
    }
    return 0;
}

void ProfileTables::Clear()
{
    for (auto& slot : bestLaps)
        std::fill(slot, slot + kBestLapRanks, ClassBestLap());
    championships.clear();
}
