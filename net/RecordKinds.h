#pragma once
// The kinds the game's records carry, by name: what a reward gives, which game a room plays and
// what a staff member does. The numbers are those of the wire and of the saved files.
//
//   if (reward.kind == kRewardCar) ...
//   if (room.GetGameMode() == kGameModeTimeAttack) ...

#include <cstdint>

// The kind word of a reward record.
enum RewardKind : std::int32_t {
    kRewardMoney = 1,          // an amount of money
    kRewardLicense = 2,        // a licence level
    kRewardCar = 3,            // an owned car
    kRewardPart = 4,           // an owned part
    kRewardCarUnlock = 5,      // a car the shop may sell
    kRewardPartUnlock = 6,     // a part the shop may sell
    kRewardQuest = 7,          // a quest opened; changes nothing the session keeps
    kRewardUpgradePoint = 8,   // garage extension points
};

// A room's game mode.
enum GameMode : std::uint32_t {
    kGameModeNone = 0,         // no race rules: nothing is raced or recorded
    kGameModeRace = 1,
    kGameModeTimeAttack = 2,   // laps alone against the clock and a ghost
    kGameModeQuickRace = 3,    // an offline race against the computer, with a chance of a present
};

// A room's value: the time of day its races are driven at.
enum RoomTimeOfDay : std::uint32_t {
    kRoomValueDay = 0,
    kRoomValueNight = 1,
};

// Whether a game mode races cars against each other (a race or a quick race).
constexpr bool IsRaceGameMode(std::uint32_t mode)
{
    return mode == kGameModeRace || mode == kGameModeQuickRace;
}

// What a staff member does.
enum StaffType : int {
    kStaffRaceQueen = 0,
    kStaffDriver = 1,
    kStaffEngineer = 2,
    kStaffTypeCount = 3,
};
