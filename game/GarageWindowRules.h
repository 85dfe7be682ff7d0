#pragma once
// The garage window's local checks, apart from the window so they read on their own: the price
// and the refusals of one more garage slot, what selling an owned car gives back, and the colour
// a figure takes against the car chosen for racing.
//
//     Price price;
//     switch (CheckGarageSlotPurchase(session->GetExtraGarageSlots(), money, cash, price)) { ... }
//     const std::int32_t back = ComputeSellPrice(*GetGarageModel(), itemId);
//
// Main thread only.

#include "net/ProtocolFields.h"

#include <cstdint>

class GarageModel;

// The garage holds 3 cars and 3 more per extension; at most this many extensions.
constexpr int kGarageCarsPerSlot = 3;
constexpr int kMaxGarageExtensions = 14;

// The cars a garage holds after `extensions` bought, and back: the offline profile keeps the
// places ("garageSlots", 3 for a new player), the session and the server count extensions.
constexpr std::uint32_t GaragePlaces(std::uint32_t extensions)
{
    return kGarageCarsPerSlot * (extensions + 1);
}
constexpr std::uint32_t GarageExtensions(std::uint32_t places)
{
    return places / kGarageCarsPerSlot > 0 ? places / kGarageCarsPerSlot - 1 : 0;
}

enum class SlotPurchase { kOk, kNeedMoney, kNoMoreSlots, kNeedCash };

// The next extension after `extensions` bought: its price, and the first check that fails in the
// garage's order (money, then the limit, then cash).
SlotPurchase CheckGarageSlotPurchase(std::uint32_t extensions, std::int64_t money, std::int64_t cash, Price& price);

// The car's refund at the larger of 20 % and its wear (the used share of its lifespan), plus
// every part fitted to it at the wear itself; 0 when the garage has no such car.
std::int32_t ComputeSellPrice(const GarageModel& garage, std::uint32_t itemId);

// The colour of a figure against the racing car's: better (0.6, 0.6, 1, 1), worse (1, 0.6, 0.6,
// 1), equal white. moreIsBetter: power; less is better for mass.
void CompareColour(int shown, int current, bool moreIsBetter, float rgba[4]);
