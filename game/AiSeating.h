#pragma once
// Seating the AI opponents of an offline quick race: for each opponent a copy of the player's
// seat with a distinct AI player's name, driver and id, and a car chosen by the room's car limit:
//   1  the player's car with the player's parts and decals;
//   2  a car whose grade lies within 0.9..1.1 of the player's car's;
//   3  a car of the player's car class;
//   4  any car.
// Every opponent gets a random paint of its car. Draws come from the global generator in a
// fixed order, so a seed gives the same field. The game session puts the seats in the room.
//
//     std::vector<RoomSlot> seats = ChooseAiCar(playerSeat, aiCount, carLimit);
//
// Car classes and grades come from game/CarStats.h. Main thread only.

#include "net/ProtocolRecords.h"

#include <vector>

// An AI player's table index not drawn yet (appended to drawn): the first draw covers the table,
// a repeated one the opponents.
int DrawDistinctPlayer(std::vector<int>& drawn, int tableCount, int opponents);

// The seats of the opponents, for slots 1, 2, ...: at most aiCount and never more than there are
// AI players (the spare seats stay empty, one log line).
std::vector<RoomSlot> ChooseAiCar(const RoomSlot& playerSeat, int aiCount, int carLimit);
