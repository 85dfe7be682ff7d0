#pragma once
// The race room's rules as its windows show them, apart from any window: whether the owner may
// start and where a seat's card goes.

#include <cstdint>

// The room as the start rule sees it.
struct RoomStartState {
    bool offline = false;
    std::uint32_t gameMode = 1;  // 1 a race of players, 2 time attack
    int players = 0;             // driver seats in state 2, the owner's included
    bool othersReady = true;     // every player but the owner is ready
};

// The owner's start: always offline; online not while a player is not ready, nor alone in a
// race of players (alone in time attack is a run of its own).
bool CanStartRace(const RoomStartState& room);

// The seat cards: a room of 2 to 8 players shows one card a seat, in rows of two from the
// bottom, card 0 at the lower right; a room of one player shows none. False when the card is not
// shown; else its column (0 left, 1 right) and row (0 the bottom).
bool SeatCardPlace(int playerLimit, int card, int& column, int& row);
constexpr int kMaxSeatCards = 8;
