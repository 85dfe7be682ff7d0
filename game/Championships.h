#pragma once
// Championships: series of offline races on fixed courses against AI opponents, open only to
// the cars their restrictions admit, paying a prize per race and finish rewards for the medal of
// the whole championship. The definitions come from the data node "championship" ("Data/
// championship.g"), one child per item of the ID catalog type "championship", and are loaded
// once beside the game session:
//
//   championship
//       NonTunePart ( 1401 )                 # parts that make a car count as tuned
//       harbourCup
//           title str_champ_harbour_cup
//           series true
//           course ( harbourLoop, harbourLoop )
//           ai ( count 3, skill ( min .8, max 1 ), carGrade ( min .5, max 1.5 ) )
//           reward ( gold 3000, silver 2000, bronze 1000 )
//           finishReward ( gold ( money 5000 ), silver ( money 2000 ) )
//           limited ( license none, drivetrain ( FR ), turbo, weight ( 1000 ( over ), 1400 ), ... )
//
//   LoadChampionships();
//   if (IsCarAllowedInChampionship(index, carId)) ...
//
// A numeric bound (weight, horsepower, displacement) is the lower one when it has a child
// "over"; 0 means none. Admitted cars are kept as a set of ids; more than kMaxListed makers,
// nations or finish rewards per medal, and championship ids of kMaxChampionships or more, are
// logged and dropped. Main thread only; the table lives for the whole run.

#include "game/GameDataHelpers.h"
#include "game/ProfileTables.h"   // kCarClassCount: L1 .. L5, F
#include "net/ProtocolRecords.h"

#include <set>
#include <string>
#include <vector>

class DataNode;

constexpr int kMaxChampionships = 100;  // ids 0 .. 99
constexpr int kMaxListed = 10;          // makers, nations, finish rewards per medal
constexpr int kChampionshipMedals = 3;  // gold, silver, bronze
// A championship's finish rewards: reason 0, the garage's layout.
inline constexpr RewardRowOwner kChampionshipRewardRows{
    "championship", 0,
    RewardKindBits({kRewardMoney, kRewardLicense, kRewardCar, kRewardPart, kRewardCarUnlock, kRewardPartUnlock}), false};

// A finish reward of a championship: a reward record with reason 0 (its payload is an owned
// car's or an owned part's words, as the session adds them).
struct ChampionshipReward {
    RewardRecord record;
    // Fills the record from an entry named by its kind ("money 500", "car car.sample", "part"
    // with "type" and "id", "license", "unlockCar", "unlockPart" with "car"); any other kind
    // logs "Unhandled championship reward type; type=%s" and pays no money. False (logged) for
    // a row that would give an unknown car or part, or a bad amount: not a reward.
    bool Parse(const DataNode* node);
};

struct ChampionshipDef {
    int id = 0;                     // 0: an empty record
    std::u16string title;
    int laps = 0;                   // race stage index of every race
    bool series = false;            // races count only in order
    bool driveTypeAllowed[4] = {true, true, true, true};  // FF, FR, MR, 4WD
    bool admitsNa = true;
    bool admitsTurbo = true;
    float weightMin = 0.0f;         // kg; 0 none
    float weightMax = 0.0f;
    bool classAllowed[kCarClassCount] = {true, true, true, true, true, true};
    int licenseLevel = 7;           // 0 none, 1..6 L1..F, 7 an unknown text
    bool anyCar = true;             // no car list: every car
    std::set<int> cars;             // the listed car ids otherwise
    std::vector<int> makers;        // manufacturer ids; empty: any
    std::vector<int> nations;       // nation ids; empty: any
    float horsepowerMin = 0.0f;
    float horsepowerMax = 0.0f;
    float displacementMin = 0.0f;   // cc
    float displacementMax = 0.0f;
    bool admitsUntuned = true;
    bool admitsTuned = true;
    int aiCount = 11;
    float skillMin = 1.0f;
    float skillMax = 1.0f;
    float aggressiveMin = 1.0f;
    float aggressiveMax = 1.0f;
    float carGradeMin = 0.0f;       // factors of the player's car grade
    float carGradeMax = 2.0f;
    int prizeGold = 0;
    int prizeSilver = 0;
    int prizeBronze = 0;
    std::vector<ChampionshipReward> finishRewards[kChampionshipMedals];  // gold, silver, bronze
    std::vector<int> courses;       // course ids, one race each
};

// Fills the table; false when the data has no "championship" node (no championship then).
bool LoadChampionships();
// Empties the table and the tuned-part list (tests, shut-down).
void ClearChampionships();
// The largest championship id loaded + 1 (ids 0 .. count - 1).
int GetChampionshipCount();
// The definition of an index; null outside the table or for an empty record.
const ChampionshipDef* GetChampionship(int index);
// Whether the car meets the championship's restrictions (drive type, turbo, weight, class, car,
// maker, nation, power, displacement); false for an invalid index or a car without statistics.
// The licence and the tuned state are the list window's tests.
bool IsCarAllowedInChampionship(int index, int carId);
// Whether a part makes a car count as tuned.
bool IsNonTunePart(int partId);
// The championship list's class switches (class 0..5); all on after loading.
void SetClassFilter(int carClass, bool on);
bool GetClassFilter(int carClass);

// The seats of a championship race's AI opponents, for slots 1, 2, ...: each a copy of the
// player's seat (parts and decals kept) with a distinct AI player's name, driver and id, ready,
// a car the championship admits whose grade lies within carGradeMin..carGradeMax times the
// player's car's (the catalogue's first car, logged, when none does), skill and aggressiveness
// drawn within their ranges and a random paint. At most aiCount and never more than there are
// AI players (logged). Draws come from the global generator in that order.
std::vector<RoomSlot> ChooseChampionshipAiCar(const RoomSlot& playerSeat, int aiCount, int championship);
