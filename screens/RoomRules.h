#pragma once
// The race room's rules as its windows apply them, apart from any window: who may start, where a
// seat's card goes, which licences a room admits, what a new room's inputs must hold and the room
// request they make, and the consumable item choices of a seat.

#include "net/RecordKinds.h"

#include <cstdint>
#include <string>

class AbuseFilter;
class GameSession;
struct ChannelInfo;
struct ChannelSettings;

// The room as the start rule sees it.
struct RoomStartState {
    bool offline = false;
    std::uint32_t gameMode = kGameModeRace;  // or kGameModeTimeAttack
    int players = 0;             // driver seats in state 2, the owner's included
    bool othersReady = true;     // every player but the owner is ready
};

// The owner's start: always offline; online not while a player is not ready, nor alone in a
// race of players (alone in time attack is a run of its own).
bool CanStartRace(const RoomStartState& room);

// The seat cards: a room of 2 to 12 players shows one card a seat, in rows of two from the
// bottom, card 0 at the lower right; an odd room's last card stands alone at the right of the top
// row; a room of one player shows none. False when the card is not shown; else its column
// (0 left, 1 right) and row (0 the bottom).
bool SeatCardPlace(int playerLimit, int card, int& column, int& row);
constexpr int kMaxSeatCards = 12;   // one a driver seat

// The licences a listed room admits, both ends included; a room whose upper licence is 0 takes
// every licence (the server's rule too).
bool LicenceAdmits(const ChannelInfo& room, std::uint32_t licenseLevel);
// How many licences a new room may start from: the player's level + 1, at most 5.
int LicenseLimitCount(int licenseLevel);

// What the creation window holds.
struct RoomCreation {
    int raceType = 1;
    bool privateRoom = false;
    std::u16string password;
    std::u16string title;
    bool booster = true;
    bool exercise = false;
    bool individual = true;
    bool unlimited = false;
    int players = 0;            // an individual room's seats
    int entranceLicense = 0;
};
constexpr int kMinRoomPlayers = 2;
constexpr int kMaxRoomPlayers = 8;

// The first refusal of a room's inputs as its message key, in this order: a private room
// without a password, an empty title, a title of blanks only, a forbidden word in the title;
// null when the inputs may make a room.
const char* CheckRoomCreation(const RoomCreation& input, const AbuseFilter& filter);
// The room request of checked inputs with the selected car's figures (grade range, mass, power)
// and the first course of the session's list; false (logged) for a race type that makes no room
// here (the quick race makes its own).
bool MakeRoomSettings(GameSession& session, const RoomCreation& input, ChannelSettings& settings);

// The car grade (0..5, 6 none) of a performance rating by the grade thresholds of the data
// ("channel.carGrade"): the first grade whose threshold is not above the rating.
int CarGradeOfRating(int rating);
