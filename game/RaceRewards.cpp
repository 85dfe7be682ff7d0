/*
 * Turns the "reward" data into lookup tables and computes offline race pay, jackpot draws, team
 * points and driver experience. The section loaders each take the same "reward" node and write
 * into one shared table object, which the calculating functions then read, so a load has to come
 * before them. CalcRacePoints gathers the percentages, lets RaceRewardTotal combine them into
 * points, and derives drift bonus, price and experience from that result. DriverExpForLevel is the
 * exception: it reads the data root directly and needs no loaded table.
 */
#include "game/RaceRewards.h"

#include "car/CarGrade.h"
#include "car/PartTypes.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/Random.h"
#include "game/GameDataHelpers.h"
#include "game/PartRules.h"
#include "net/RecordKinds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The single instance behind GetRewardTables. Loading again merges into it rather than starting
// from an empty object, so values from an earlier load can remain.
RewardTables gRewardTables;

// The part type of a car's paint (car/PartCatalogue.h).

std::int32_t TruncateReward(double value)
{
    // NaN and both infinities become 0. The test has to come before the clamp, because NaN would
    // pass through it and converting NaN to an integer is undefined.
    if (!std::isfinite(value))
        return 0;
    // Both 32-bit limits are exact in a double, so the cast below can't overflow. Truncation goes
    // toward zero: 2.7 gives 2 and -2.7 gives -2.
    const double clamped = std::clamp(value, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                      static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int32_t>(std::trunc(clamped));
}

// A whole decimal number (an optional "-", then digits only).
bool ParseDecimal(const char* text, int& value)
{
    // An empty text needs its own test: strtol would stop at once on the terminator and the text
    // would pass as 0.
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    // Anything left after the digits, as in "3a", fails the parse. value is written only on
    // success, so callers keep their initial value otherwise.
    if (*end != 0 || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(n);
    return true;
}

// Merges a finished section into its table. Loaders that can fail halfway collect into a local map
// first and call this last, so a rejected section adds nothing.
template <typename Map>
void Insert(Map& table, const Map& entries)
{
    for (const auto& entry : entries)
        table.insert(entry);
}

// A rank table: children "0".."12" -> points. exactCount > 0 asks for that many entries, else
// all 13 ranks.
bool LoadRankTable(const DataNode* reward, const char* key, const char* missingMessage, std::map<int, int>& table,
                   int exactCount = 0)
{
    const DataNode* node = reward->FindChild(key);
    if (!node) {
        LogError("%s", missingMessage);
        return false;
    }
    std::map<int, int> entries;
    for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
        int rank = 0;
        if (!ParseDecimal(child->Name(), rank) || rank < 0 || rank > kRewardRankMax) {
            LogError("invalid entry in reward.%s; rank=%s", key, child->Name());
            return false;
        }
        // emplace ignores a rank that is already there; the count check after the loop is what
        // catches the duplicate.
        entries.emplace(rank, child->GetInt("", 0));
    }
    const int wanted = exactCount > 0 ? exactCount : kRewardRankMax + 1;
    // The map counts distinct ranks and ChildCount counts children, so both must match. With "3"
    // and "03" among 13 children the map holds only 12 entries and the table is refused.
    if (static_cast<int>(entries.size()) != wanted || node->ChildCount() != wanted) {
        LogError("missing entry for reward.%s", key);
        return false;
    }
    Insert(table, entries);
    return true;
}

bool LoadFinishBonus(const DataNode* reward, RewardTables& tables)
{
    // 0 doubles as the mark for a missing value, so a bonus written as 0 is refused too and the
    // previous finishBonus stays.
    const int bonus = reward->GetInt("finishBonus", 0);
    if (bonus == 0) {
        LogError("no finishBonus in reward.g");
        return false;
    }
    tables.finishBonus = bonus;
    return true;
}

bool LoadCarClassBonus(const DataNode* reward, RewardTables& tables)
{
    const DataNode* node = reward->FindChild("carClassBonus");
    if (!node) {
        LogError("no carClassBonus in reward.g");
        return false;
    }
    // One unknown class name rejects the whole section. Unlike the rank tables, the number of
    // classes is not checked, and a class left out later looks up as 0 percent.
    std::map<int, int> entries;
    for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
        const int grade = CarGradeFromName(child->Name());
        if (grade == kNoCarGrade) {
            LogError("Invaild car class bonus. Check reward.g");
            return false;
        }
        entries.emplace(grade, child->GetInt("", 0));
    }
    Insert(tables.carClassBonus, entries);
    return true;
}

// Entries go straight into the table here: a bad stage name is logged and skipped, the other
// stages still load, and the result stays true.
bool LoadLapBonus(const DataNode* reward, RewardTables& tables)
{
    const DataNode* node = reward->FindChild("lapBonus");
    if (!node) {
        LogError("no lapBonus in reward.g");
        return false;
    }
    for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
        int stage = 0;
        if (ParseDecimal(child->Name(), stage))
            tables.lapBonus.emplace(stage, child->GetInt("", 0));
        else
            LogError("invalid entry in reward.lapBonus; stage=%s", child->Name());
    }
    return true;
}

// Every catalogued course gets the percentage of its "difficulty" level; a course with "random"
// is skipped. A course that fails is logged and the others still load.
bool LoadCourseBonus(const DataNode* reward, RewardTables& tables)
{
    const DataNode* node = reward->FindChild("courseBonus");
    if (!node) {
        LogError("no courseBonus in reward.g");
        return false;
    }
    // Level -> percentage, used only while loading. Names that are not numbers are passed over
    // silently; a course that needs such a level is reported in the loop below.
    std::map<int, int> levels;
    for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
        int level = 0;
        if (ParseDecimal(child->Name(), level))
            levels.emplace(level, child->GetInt("", 0));
    }
    const DataNode* root = GetDataRoot();
    std::vector<int> courses;
    IdCatalog::GetIds("course", courses);
    bool ok = true;
    for (int id : courses) {
        const char* name = IdCatalog::NameOf("course", id);
        const DataNode* course = name && root ? root->Find(name) : nullptr;
        if (!course) {
            LogError("no course with id=%d", id);
            ok = false;
            continue;
        }
        // Skipping such a course does not count as a failure. It gets no entry, so CalcRacePoints
        // would log its id as invalid.
        if (course->FindChild("random"))
            continue;
        const int difficulty = course->GetInt("difficulty", 0);
        if (difficulty == 0) {
            LogError("no difficulty in %s", name);
            ok = false;
            continue;
        }
        const auto level = levels.find(difficulty);
        if (level == levels.end()) {
            LogError("no difficulty level=%d in reward.courseBonus", difficulty);
            ok = false;
            continue;
        }
        // The level is resolved here so that races look up by course id alone: a course of
        // difficulty 2, with level "2" worth 120, is stored as id -> 120.
        tables.courseBonus.emplace(id, level->second);
    }
    return ok;
}

bool LoadTeamBonus(const DataNode* reward, RewardTables& tables)
{
    const DataNode* node = reward->FindChild("teamBonus");
    if (!node) {
        LogError("no teamBonus in reward.g");
        return false;
    }
    for (const DataNode* child = node->FirstChild(); child; child = child->Next()) {
        int size = 0;
        if (!ParseDecimal(child->Name(), size) || size < 1 || size > kDriverSlotCount) {
            LogError("invalid entry in reward.teamBonus; size=%s", child->Name());
            continue;
        }
        // Every share starts at 100, so a short list leaves the remaining places neutral and
        // values beyond the team size are ignored. Size 3 with the values 120 and 110 gives 120,
        // 110, 100. The percentages are read from the children's names, not their values.
        std::vector<int> shares(static_cast<std::size_t>(size), 100);
        std::size_t i = 0;
        for (const DataNode* value = child->FirstChild(); value && i < shares.size(); value = value->Next(), ++i)
            shares[i] = std::atoi(value->Name());
        tables.teamBonus.emplace(size, shares);
    }
    return true;
}

// Has no result because a missing section is not a failure: the defaults take over. Both fields
// are assigned on each call, so unlike the maps they follow the latest load.
void LoadDriftPoint(const DataNode* reward, RewardTables& tables)
{
    const DataNode* node = reward->FindChild("driftPoint");
    if (!node) {
        LogError("no drift point bouns in reward.g");
        tables.driftMultiply = 0.001;
        tables.driftMax = 0;
        return;
    }
    tables.driftMultiply = node->GetFloat("multiply", 0.001f);
    tables.driftMax = node->GetInt("max", 0);
}


// The old list is cleared only once the section is found, so a missing "jackpot" keeps the
// previous bonuses. File order is kept, and it matters because DrawJackpot pays the first bonus
// that matches.
bool LoadJackpot(const DataNode* reward, RewardTables& tables)
{
    const DataNode* node = reward->FindChild("jackpot");
    if (!node) {
        LogError("no jackpot in reward.g");
        return false;
    }
    tables.jackpotSeed = node->GetInt("seed", 0);
    tables.jackpot.clear();
    for (const DataNode* bonus = node->FindChild("bonus"); bonus; bonus = bonus->FindNextSibling("bonus")) {
        JackpotBonus entry;
        entry.min = bonus->GetInt("min", 0);
        entry.max = bonus->GetInt("max", 0);
        const DataNode* rewards = bonus->FindChild("reward");
        for (const DataNode* item = rewards ? rewards->FirstChild() : nullptr; item; item = item->Next()) {
            RewardRecord record;
            if (ReadRewardRow(item, kJackpotRewardRows, record))
                entry.rewards.push_back(record);
        }
        // A bonus without one usable row is dropped, but the load still succeeds. A draw in its
        // range can then match a later bonus or none.
        if (entry.rewards.empty()) {
            LogError("No jackpot reward data");
            continue;
        }
        tables.jackpot.push_back(std::move(entry));
    }
    return true;
}

// Logs once for a missing root or a missing "reward" alike, so callers only have to test for null.
const DataNode* RewardNode()
{
    const DataNode* root = GetDataRoot();
    const DataNode* reward = root ? root->Find("reward") : nullptr;
    if (!reward)
        LogError("no reward.g");
    return reward;
}

// Shared by the full load and LoadTeamPointTable, so both apply the same entry count and message.
bool LoadTeamPoints(const DataNode* reward, RewardTables& tables)
{
    return LoadRankTable(reward, "teamPoint", "no teamRankingPoint in reward.g", tables.teamPoint, kTeamPointEntries);
}

}  // namespace

RewardTables& GetRewardTables()
{
    return gRewardTables;
}

bool LoadRewardTables()
{
    const DataNode* reward = RewardNode();
    if (!reward)
        return false;
    RewardTables& t = gRewardTables;
    bool ok = true;
    // &= evaluates its right side whatever ok holds, so one failed section doesn't stop the later
    // ones from loading. Replacing it with && would.
    ok &= LoadRankTable(reward, "basePoint", "no basePoint in reward.g", t.basePoint);
    ok &= LoadRankTable(reward, "jumpPoint", "no jumpPoint in reward.g", t.jumpPoint);
    ok &= LoadFinishBonus(reward, t);
    ok &= LoadCarClassBonus(reward, t);
    ok &= LoadLapBonus(reward, t);
    ok &= LoadCourseBonus(reward, t);
    ok &= LoadTeamBonus(reward, t);
    LoadDriftPoint(reward, t);
    ok &= LoadRankTable(reward, "expPoint", "no expPoint in reward.g", t.expPoint);
    ok &= LoadJackpot(reward, t);
    // The ratios fall back to 0.1 and never affect the result.
    t.carExpRatio = reward->GetFloat("carExpRatio", 0.1f);
    t.driverExpRatio = reward->GetFloat("driverExpRatio", 0.1f);
    ok &= LoadTeamPoints(reward, t);
    return ok;
}

bool LoadTeamPointTable()
{
    const DataNode* reward = RewardNode();
    return reward && LoadTeamPoints(reward, gRewardTables);
}

namespace {

// A missing key gives the fallback without adding an entry, which operator[] would do.
int Lookup(const std::map<int, int>& table, int key, int fallback = 0)
{
    const auto it = table.find(key);
    return it == table.end() ? fallback : it->second;
}

}  // namespace

// The order of steps matters: all percentages, including the doubled class bonus, must be set
// before RaceRewardTotal runs, and drift bonus, price and experience are taken from its result.
// The drift bonus is stored beside the points and not added to them.
void CalcRacePoints(RaceReward& reward, int courseId, int stage, int laps, int racers, int rank, int lapsDone,
                    int carClass, bool ownedCar, int driftScore, const Price& basePrice, int roomFlagA)
{
    const RewardTables& t = gRewardTables;
    reward = RaceReward();
    reward.rate = roomFlagA ? 90 : 100;
    // The share of laps needed for a placed result, rounded down: 5 laps need 3, and a single lap
    // needs 0.
    const int needed = static_cast<int>(static_cast<float>(laps) * 0.7f);
    // Ranks are counted from the end of the table, so last place has key 12 in a field of any size
    // and winning a larger field gives a lower key. With 8 racers the winner gets 0 + 13 - 8 = 5
    // and the last 7 + 13 - 8 = 12. Too few laps give key 0.
    const int key = lapsDone < needed ? 0 : rank + kRewardRankMax + 1 - racers;
    reward.basePoint = Lookup(t.basePoint, key);
    const bool finished = lapsDone == laps;
    // 100 is not "no bonus" but one plain share of the base points, since this percentage has its
    // own term in the total.
    reward.finishBonus = finished ? t.finishBonus : 100;
    reward.carClassBonus = Lookup(t.carClassBonus, carClass);
    if (ownedCar) {
        reward.carClassBonus *= 2;
        reward.price = Price();
    }
    reward.sharePercent = 100;
    const auto course = t.courseBonus.find(courseId);
    if (course == t.courseBonus.end())
        LogError("invalid course=%d for race point calculation", courseId);
    else
        reward.courseBonus = course->second;
    reward.lapBonus = Lookup(t.lapBonus, stage);
    reward.points = RaceRewardTotal(reward);
    if (finished) {
        // With driftMax 0, a score of 2000 at 0.001 on 1000 points comes to 2000 and is lowered to
        // 1000.
        const double limit = t.driftMax != 0 ? t.driftMax : reward.points;
        reward.driftBonus = TruncateReward(std::min(static_cast<double>(driftScore) * t.driftMultiply * reward.points, limit));
    }
    if (!ownedCar) {
        reward.price = basePrice;
        // Only the money is lowered; the other fields stay as in basePrice. With 1001 points half
        // is 500, so a price of 800 becomes 500 and one of 300 stays.
        reward.price.money = std::min(basePrice.money, TruncateReward(reward.points * 0.5));
    }
    reward.driverExp = TruncateReward(reward.points * t.driverExpRatio);
}

// Course and lap percentages multiply each other in one term, while share, class and finish each
// add a term of their own. Base 100 at rate 100 with course 150, lap 120, share 100, class 50 and
// finish 125 gives 180 + 100 + 50 + 125 = 455.
std::int32_t RaceRewardTotal(const RaceReward& reward)
{
    const double r = reward.rate / 100.0;
    const double b = reward.basePoint;
    const double c = reward.courseBonus / 100.0;
    const double l = reward.lapBonus / 100.0;
    const double s = reward.sharePercent / 100.0;
    const double k = reward.carClassBonus / 100.0;
    const double f = reward.finishBonus / 100.0;
    // Each term is truncated before the sum, so fractions are never carried between terms. The
    // 64-bit sum holds four terms at the 32-bit limit, and the clamp brings it back into range.
    const long long sum = static_cast<long long>(TruncateReward(((c * b) * l) * r)) + TruncateReward((s * b) * r) +
                          TruncateReward((k * b) * r) + TruncateReward((b * f) * r);
    return static_cast<std::int32_t>(std::clamp<long long>(sum, std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::max()));
}

void DrawJackpot(std::vector<RewardRecord>& out, double moneyMultiplier)
{
    const RewardTables& t = gRewardTables;
    out.clear();
    // RandomInt(1, seed) of a seed of 0 or 1 gives 1 (or 0 on a float draw of 1.0): always 1.
    const int draw = std::max(1, GlobalRandom().RandomIntBelow(1, t.jackpotSeed));
    for (const JackpotBonus& bonus : t.jackpot) {
        if (bonus.min > draw || draw > bonus.max)
            continue;
        // A copy, because the reason and the money are changed for this draw and the table must
        // keep its own values.
        for (RewardRecord reward : bonus.rewards) {
            reward.reason = kJackpotRewardReason;
            if (reward.kind == kRewardMoney)
                reward.payload[0] = TruncateReward(reward.payload[0] * moneyMultiplier);
            out.push_back(reward);
            if (reward.kind != kRewardCar)
                continue;
            // For a car payload[0] identifies the car whose paint is drawn. A result of 0 means no
            // paint, and the car is then given without a part.
            const int paint = GetRandomCarPart(reward.payload[0], kPartPaint, false);
            if (paint == 0)
                continue;
            RewardRecord part;
            part.kind = kRewardPart;
            part.reason = kJackpotRewardReason;
            // A part record names its car in payload[1], its part type in [2] and the part in [3].
            part.payload[1] = reward.payload[0];
            part.payload[2] = kPartPaint;
            part.payload[3] = paint;
            out.push_back(part);
        }
        // Stops at the first match, so overlapping ranges never pay twice: with 1..10 before
        // 5..20, a draw of 7 pays only the first.
        return;
    }
}

// The bonus doesn't depend on the rank being found: an unknown rank with a gap of 5000 still gives
// 5, and with 5001 gives 0.
std::int32_t TeamPoint(int rank, std::int32_t gapMs)
{
    return Lookup(gRewardTables.teamPoint, rank) + (gapMs <= 5000 ? 5 : 0);
}

std::int32_t DriverExpForLevel(int level)
{
    const DataNode* root = GetDataRoot();
    const DataNode* reward = root ? root->Find("reward") : nullptr;
    if (!reward) {
        LogError("Cannot find driver experience value in reward.g");
        return 0;
    }
    if (level <= 1)
        return 0;
    const long long value = reward->GetInt("driverExpValue", 0);
    const long long top = std::min(level, 100000);
    // The sum 1 + ... + level less its first term. Level 4 gives 4 * 5 / 2 - 1 = 9, so a value of
    // 100 asks for 900.
    const long long steps = top * (top + 1) / 2 - 1;   // 2 + 3 + ... + level
    return static_cast<std::int32_t>(std::clamp<long long>(value * steps, std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::max()));
}
