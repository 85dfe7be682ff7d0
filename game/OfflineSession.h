#pragma once
// The offline profile and the AI seating joined to the game session: what the logo scene, the
// race room and the application call in offline play. The rules themselves are the classes of
// game/ (OfflineProfile, ProfileTables, RaceRewards, AiOpponents, AiSeating); this is only the
// hand-over between them and GetGameSession().
//
//     if (!LoadOfflinePlayer()) { ... ask for a name ...; CreateOfflinePlayer(name); LoadOfflinePlayer(); }
//     ... after each offline race end and purchase, and at shut-down:
//     SaveOfflinePlayer();
//
// Each does nothing (false) without a session. Main thread only.

#include "net/ProtocolFields.h"

#include <cstdint>
#include <vector>

struct RaceRecord;
struct RewardRecord;

// Writes a new player's profile ("save/player.g") and sets the session's item counter.
bool CreateOfflinePlayer(const char16_t* name);
// Puts the session offline, reloads the reward tables and hands it the profile, the best laps
// and medals, the unlocked items and the AI players; false when there is no profile.
bool LoadOfflinePlayer();
// Writes the session's state back; false before a load ran to its end in this run.
bool SaveOfflinePlayer();
// Saves the profile when one is loaded and forgets it, so no later save writes to it until the
// next load (the session goes online). False when the save failed.
bool CloseOfflinePlayer();
// Seats the quick race's AI opponents in the offline room (seats 1..13 emptied first).
void SeatAiOpponents();

// The difficulty factor the race gives its AI cars (ApplyAiPlayerSetup): the quick race's factor
// of the session's AI difficulty in game mode 3, else 1.0.
float SessionAiDifficultyFactor();

// Gives the player offline rewards (a jackpot): money, a car or a part, each car and part with
// the next item id (written into the record), then queues them as presents (reason 19) for the
// garage to show.
void GiveOfflineRewards(std::vector<RewardRecord>& rewards);

// The local player's lap of an offline race: entered into the best laps of the selected car's
// class on the room's course.
void RecordOfflineLap(std::int32_t lapMs);
// The three best laps of the selected car's class on the room's course into records (size of
// them): lap time, car id and the car's display name; how many hold a lap.
int OfflineBestRecords(RaceRecord* records, int size);
// The end of an offline race: seats holds the room's seats in finishing order (count of them).
// The player's result comes from the reward rules, the installed driver may go up a level, the
// session's OnRaceEnding tells the listener, a quick race (mode 3) now and then draws a jackpot
// present, and the profile is saved. In a championship race the player's result is the race's
// prize and medal (game/ChampionshipRace.h).
void EndOfflineRace(int count, const int* seats, int driftScore, const Price& basePrice);

// An offline purchase, sale, fitting, repair or staff change marks the profile as due a save; the
// application takes the mark once the frame that made the change is over (the money paid with
// it included) and saves.
void MarkOfflineGarageChange();
bool TakeOfflineGarageChange();
