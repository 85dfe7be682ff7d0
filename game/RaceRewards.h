#pragma once
// Race rewards and points: the numbers of the data file "reward" (base points by finishing
// position, percentage bonuses by course difficulty, race stage, car class and full distance,
// the drift bonus, experience ratios, team points, the jackpot) loaded into process-wide tables,
// and the offline computation of one racer's RaceReward from them. Online, the channel server
// sends the same records.
//
//     LoadRewardTables();                        // each offline profile load
//     RaceReward reward;
//     CalcRacePoints(reward, courseId, stage, laps, racers, rank, lapsDone, carClass, owned,
//                    driftScore, basePrice, roomFlagA);
//
// Each section of "reward" loads on its own: a bad one is logged once and leaves only its own
// table empty (its lookups give 0, or 100 where stated). Tables are filled by insertion, so a
// key already present keeps its value; the jackpot list is replaced by each load. Amounts are
// computed in double precision and truncated toward zero into the 32-bit range. Main thread only.

#include "game/GameDataHelpers.h"
#include "net/ProtocolRecords.h"

#include <cstdint>
#include <map>
#include <vector>

// The highest finishing-position key of the point tables (0 stands for an unfinished race).
constexpr int kRewardRankMax = 12;
// Team points are given for these many ranks.
constexpr int kTeamPointEntries = 12;
// The reason word of a jackpot reward.
constexpr std::int32_t kJackpotRewardReason = 19;
// The driver levels end here.
constexpr int kMaxDriverLevel = 25;
// The jackpot's rewards: money, cars and parts, in the garage's layout.
inline constexpr RewardRowOwner kJackpotRewardRows{"jack", kJackpotRewardReason,
                                                   RewardKindBits({kRewardMoney, kRewardCar, kRewardPart}), false};

// One bonus of the jackpot: a draw between min and max (inclusive) pays its rewards.
struct JackpotBonus {
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::vector<RewardRecord> rewards;
};

// The tables of "reward".
struct RewardTables {
    std::map<int, int> basePoint;      // rank key -> points
    std::map<int, int> jumpPoint;
    std::map<int, int> expPoint;
    std::map<int, int> teamPoint;
    std::map<int, int> carClassBonus;  // car class 0..5 -> percent
    std::map<int, int> lapBonus;       // race stage -> percent
    std::map<int, int> courseBonus;    // course id -> percent
    std::map<int, std::vector<int>> teamBonus;  // team size n -> n percentages
    std::int32_t finishBonus = 0;      // percent
    double driftMultiply = 0.001;
    std::int32_t driftMax = 0;         // 0: the race's points bound the drift bonus
    double driverExpRatio = 0.1;
    double carExpRatio = 0.1;
    std::int32_t jackpotSeed = 0;
    std::vector<JackpotBonus> jackpot;
};

// The process's tables, empty until the first load.
RewardTables& GetRewardTables();

// Loads every section of the data root's "reward" ("no reward.g" without it); true when all
// loaded.
bool LoadRewardTables();
// Loads "reward.teamPoint" alone (the session's creation, for online team races).
bool LoadTeamPointTable();

// One racer's reward of an offline race. rank is 0-based, carClass 0..5; roomFlagA set gives
// the rate 90. An owned car doubles the class bonus and costs nothing; otherwise the price is
// basePrice with its money lowered to half the points.
void CalcRacePoints(RaceReward& reward, int courseId, int stage, int laps, int racers, int rank, int lapsDone,
                    int carClass, bool ownedCar, int driftScore, const Price& basePrice, int roomFlagA);
// The points of a reward from its base points and percentages.
std::int32_t RaceRewardTotal(const RaceReward& reward);
// Draws from the jackpot with the global generator; out receives the first matching bonus's
// rewards (reason 19, money times moneyMultiplier; a car's random paint follows it as a part).
// Nothing when no bonus matches.
void DrawJackpot(std::vector<RewardRecord>& out, double moneyMultiplier);
// The team points of a rank (1-based), with 5 more when the gap is at most 5000 ms.
std::int32_t TeamPoint(int rank, std::int32_t gapMs);
// The experience a driver needs in all for level: v (2 + 3 + ... + level), v from
// "reward.driverExpValue"; 0 for level 1 and below.
std::int32_t DriverExpForLevel(int level);
