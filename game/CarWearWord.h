#pragma once
// CarWearWord: an owned car's wear word as the garage keeps it (low 16 bits: kilometres of its
// lifespan used; high 16 bits: damage in percent) and the race car's durability and kilometres
// left that it gives at a race's start and takes back at its end.
//
//   const RaceCarWear start = WearFromWord(GetCarLifespan(carId), session->FindOwnedCarWear(itemId));
//   ... the race lowers durability and lifespan ...
//   session->ReportCarWear(itemId, WearWordAfterRace(GetCarLifespan(carId), durability, lifespanKm));

#include <cstdint>

struct RaceCarWear {
    float durability = 100.0f;   // percent
    float lifespanKm = 0.0f;     // kilometres left
};

// A car of fullLifespanKm with its wear word: durability 100 less the damage (never below 0),
// kilometres left the lifespan less those used (never below 0).
RaceCarWear WearFromWord(int fullLifespanKm, std::uint32_t word);

// The wear word after a race: the damage is 100 less the durability truncated (0..100), the
// kilometres used the lifespan less the kilometres left truncated (held to the low 16 bits).
std::uint32_t WearWordAfterRace(int fullLifespanKm, float durability, float lifespanKm);
