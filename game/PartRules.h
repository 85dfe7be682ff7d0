#pragma once
// The rules of parts, prices, refunds and staff over the game's data: which parts a car can take
// (its own, those marked global for it or for every car), a random paint, the display text of a
// part, the price of a car, part, staff member or garage-slot extension, what selling gives back
// and a car's lifespan. Where a part's data lives and a car's default parts are the catalogue's
// (car/PartCatalogue.h, which this header leaves out: its car records clash with the
// session's wire records of the same names).
//
// Prices are read fresh from the data on every call; a part's money or cash may be written as a
// share of its car's price ("50%", "12.5%"). Only the two refund ratios ("reward.refundRatio")
// are read once, on the first refund of each kind, and kept.
//
//     Price price;
//     GetPartPrice(carId, kPartTire, tireId, price);      // a default part: free
//     const int back = GetPartRefund(carId, kPartTire, tireId, 100);
//
// Every lookup that misses logs one line and answers with the neutral value (null, 0, a fresh
// price), so that a screen can still show the item. Main thread only.

#include "car/PartTypes.h"
#include "net/ProtocolFields.h"
#include "net/RecordKinds.h"

#include <cstdint>
#include <string>
#include <vector>

class DataNode;

// This decal location stands for none.
constexpr int kNoDecalLocation = kDecalSlotCount;
// The garage offers extensions below this number only.
constexpr int kGarageSlotExtensionLimit = 15;

// "raceQueen", "driver", "engineer"; null otherwise.
const char* StaffTypeName(int staffType);

// The id of a part type name; kNoPartType when unknown.
int PartTypeIdFromName(const char* name);
// The id of a decal location name; kNoDecalLocation when unknown.
int DecalLocationId(const char* name);

// Whether the car's own data, its global markers or the global markers of every car name it.
// With no car or part data loaded at all every part passes (nothing to check against); the lock
// state is then 0 and the default global part 0.
bool PartExistsForCar(int carId, int partType, int partId);
// "part.TYPE.PART" when "globalParts.TYPE.PART" marks it; else null.
const DataNode* FindGlobalPartData(int partType, int partId);
// Whether the shop keeps a part locked: 1 locked, 0 free, -1 when neither the car's nor the
// global part data holds it.
int GetPartLockState(int carId, int partType, int partId);
// The default part of global types 36, 38, 39 ("part.TYPE.default_TYPE"); 0 for other types.
int GetDefaultGlobalPart(int partType);
// "repeat" of the part's global data (a consumable's count); 0 when none.
int GetPartRepeat(int partType, int partId);
// Appends, ascending, every part id of the type the car can take.
void GetAvailableParts(int carId, int partType, std::vector<int>& ids);
// Appends, ascending, every part id of the type marked global for every car.
void GetGlobalParts(int partType, std::vector<int>& ids);
// The ids of node's children in the catalogue type, in the children's order, skipping locked
// ("locked true") and invisible ("visible false") ones unless asked to keep them.
void CollectIds(const DataNode* node, const char* catalogType, std::vector<int>& ids, bool includeLocked,
                bool includeInvisible);
// A random part of the car's own parts of the type, drawn from the global generator; only the
// paint (21) is supported. 0 when none.
int GetRandomCarPart(int carId, int partType, bool includeLocked);
// The part's "text" with its string-table variables, else the display text of its name.
void GetPartDisplayText(int carId, const char* partTypeName, int partId, std::u16string& text);

// Prices.
void GetCarPrice(int carId, Price& price);
// False (an empty price, logged once per part) when the data names no price for a part that is
// not the car's default: such a part is not for sale.
bool GetPartPrice(int carId, int partType, int partId, Price& price);
void GetStaffPrice(int staffType, int staffId, Price& price);
// The n-th extension of the garage: 1500 n (n + 1) money; from the 15th on, 1,000,000 cash
// (the garage offers no more).
void GetGarageSlotPrice(int n, Price& price);
// A price at node (money, cash, locked); false when there is no node.
bool ReadPrice(const DataNode* node, Price& price);
// The same with money and cash that may be a share ("50%") of base's.
bool ReadPriceRelative(const DataNode* node, const Price& base, Price& price);
// text (a decimal "I" or "I.F", a trailing "%" ignored) percent of amount, truncated toward
// zero; computed in 64 bits and saturated to the 32-bit range.
std::int32_t PercentOf(const char* text, std::int32_t amount);

// Refunds.
// "reward.refundRatio.KIND"; 40 for "car" and 30 for anything else when the data has none.
double GetRefundRatio(const char* kind);
// What selling gives back at percentage (never above the kind's refund ratio).
std::int32_t GetCarRefund(int carId, double percentage);
std::int32_t GetPartRefund(int carId, int partType, int partId, double percentage);
// Forgets the kept refund ratios and the part price faults already said (a data reload, tests).
void ResetRefundRatios();

// The car's "lifespan" (1000 when absent).
int GetCarLifespan(int carId);
// The car's "fatigueRate": the strength its driver loses every race frame (0 when absent, held to
// 0..100).
int GetCarFatigueRate(int carId);
