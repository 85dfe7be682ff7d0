#pragma once
// The game's rules and statistics for the garage model of the session (game/session/GarageRules.h):
// default parts and part data from the catalogue, part existence, default global parts, digests
// and staff prices from game/PartRules.h and game/DataDigests.h, and the car statistics of
// game/CarStats.h. The application installs it at start-up:
//
//     SetGarageRules(GetGameGarageRules());
//
// Main thread only.

class GarageRules;

GarageRules* GetGameGarageRules();
