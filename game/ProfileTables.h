#pragma once
// The two tables the offline profile keeps beside the game session: the three best laps of every
// car class on every course, and the medals won in each championship race. The profile fills them
// when it loads and writes them back when it saves; the session records offline laps and medals
// into them as races end.
//
//     ProfileTables& tables = GetProfileTables();
//     tables.RecordClassBestLap(carClass, courseId, {carId, lapMs});   // kept in rank order
//     tables.SetChampionshipRaceMedal(championshipId, raceIndex, 3);
//     int medal = tables.GetChampionshipMedal(championshipId, raceCount);
//
// Car classes are 0..5, course ids 1..34, race indices 0..63; anything else is refused with one
// log line and never reaches past a table. Main thread only.

#include <cstdint>
#include <vector>

constexpr int kCarClassCount = 6;
constexpr int kMaxBestLapCourseId = 34;
constexpr int kBestLapRanks = 3;
// Championships have at most 64 races (indices 0..63).
constexpr int kMaxChampionshipRaceIndex = 63;

// One best lap: which car drove it and its time in milliseconds (0: none).
struct ClassBestLap {
    std::int32_t carId = 0;
    std::int32_t lapTime = 0;
};

// The medals of one championship's races: 3 gold, 2 silver, 1 bronze, 0 none.
struct ChampionshipResult {
    std::int32_t championshipId = 0;
    std::vector<std::int32_t> raceMedals;
};

class ProfileTables {
public:
    static bool IsBestLapSlot(int carClass, int courseId);

    // Copies the three entries of the class and course (zeros for an invalid one, logged).
    bool GetClassBestLaps(int carClass, int courseId, ClassBestLap out[kBestLapRanks]) const;
    // Puts the lap in rank order before the first entry that is empty or slower, moving the rest
    // down one (the last falls out). False when it is not faster than all three, or refused.
    bool RecordClassBestLap(int carClass, int courseId, const ClassBestLap& lap);
    // Sets one entry as a saved profile holds it.
    bool SetClassBestLap(int carClass, int courseId, int rank, const ClassBestLap& lap);

    // 0 when the championship has no record or the index lies beyond its races.
    int GetChampionshipRaceMedal(int championshipId, int raceIndex) const;
    // Stores the medal (better or worse), the record made or lengthened with zeros as needed.
    bool SetChampionshipRaceMedal(int championshipId, int raceIndex, int medal);
    // The medal of the whole championship of raceCount races: the lowest of its races; 0 unless
    // every race has a stored medal.
    int GetChampionshipMedal(int championshipId, int raceCount) const;
    const std::vector<ChampionshipResult>& GetChampionshipResults() const { return championships; }

    void Clear();

private:
    static int Index(int carClass, int courseId) { return kMaxBestLapCourseId * carClass + courseId; }

    ClassBestLap bestLaps[kMaxBestLapCourseId * kCarClassCount + 1][kBestLapRanks] = {};
    std::vector<ChampionshipResult> championships;   // in the order they first got a medal
};

// The process's tables, empty until a profile loads.
ProfileTables& GetProfileTables();
