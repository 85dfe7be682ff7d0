#pragma once
// A championship race from start to finish in offline play: the offline room it is driven in
// (the player and the championship's AI field on the course of that race), and what its end
// pays: the race's prize by place, the race's medal, and, when that medal changes the medal of
// the whole championship, the finish rewards of the new medal, applied at once and waiting for
// the garage (reward reason 20).
//
//     if (StartChampionshipRace(championship, race)) ...   // the race scene follows
//     ... at the race's end (EndOfflineRace):
//     reward.points = ChampionshipRacePrize(*def, position, storedMedal, race, previousMedal);
//     SettleChampionshipRace(position);
//
// Championship indices are those of the definitions (game/Championships.h); the medals live in
// the profile's tables (game/ProfileTables.h). Main thread only.

#include "net/RecordKinds.h"

#include <vector>

struct ChampionshipDef;
struct RewardRecord;

constexpr int kChampionshipRewardReason = 20;   // the garage shows them after the race
constexpr int kMaxChampionshipFinishRewards = 10;

// The medal of a championship from its stored race medals (0 none, 1 bronze .. 3 gold).
int GetChampionshipMedalOf(int championship);
// The stored medal of one race of a championship.
int GetChampionshipRaceMedalOf(int championship, int raceIndex);

// The prize of finishing at position (0 first) a race whose stored medal is storedMedal: paid
// while the position is at most 2 - storedMedal; in a series only for race 0 or when the
// previous race holds a medal (previousMedal).
int ChampionshipRacePrize(const ChampionshipDef& def, int position, int storedMedal, int raceIndex, int previousMedal);
// The medal a finishing position earns (3 - position for the first three, else 0); in a series
// nothing for a race whose previous race holds no medal.
int ChampionshipRaceMedal(const ChampionshipDef& def, int position, int raceIndex, int previousMedal);

// Enters the offline room of race raceIndex of a championship and starts its loading: title
// "test drive", game mode 3, ten players, room bytes A, B, C on and D off, the race's course and
// the championship's stage, its AI field seated; the session's championship mode names the race.
// False (logged) online, without a session, for an index or race index outside the
// definitions; -1 for either does nothing.
bool StartChampionshipRace(int championship, int raceIndex);

// The prize of the current championship race for the player's finishing position (0 first).
int CurrentChampionshipPrize(int position);
// The medal of the current championship race for the player's finishing position: stored when
// better than the race's; when the championship's medal changes by it, its finish rewards (at
// most 10, a car bringing its random paint fitted) get item ids and are applied, waiting for the
// garage as reason 20. Returns the medal stored, 0 when nothing changed.
int SettleChampionshipRace(int position);

// The finish rewards of a medal (3 gold .. 1 bronze) with item ids from the session's counter,
// a car's random paint added after it; at most kMaxChampionshipFinishRewards (logged beyond).
std::vector<RewardRecord> MakeChampionshipFinishRewards(const ChampionshipDef& def, int medal);
