#pragma once
// Small helpers beside the protocol code that the game session, the garage screens and the race
// scene share: the repair price of a damaged car, the part type a decal location belongs to, the
// result letters of a player's last ten races, and the tutorial guide state (a 128-bit set kept
// as base64 text in the setting "guideState"). The digits of the state groups are
// StateGroupEntry's (net/ProtocolRecords.h); the car grade names are car/CarGrade.h.
//
//     Price price;
//     ComputeRepairCost(grade, damagePercent, price);     // money set, cash 0, flags kept
//     GuideState guide;
//     guide.SetFromText(GetOption(kOptionGuideState));
//
// Prices come from the data root's "reward.repairPrice" when it is there. Main thread only.

#include "core/BitSet.h"
#include "net/ProtocolFields.h"

#include <cstdint>
#include <string>

struct PlayerInfoStat;

// The repair price of a car of grade at full damage: "reward.repairPrice.<grade name>", or the
// built-in table when the data has no such node (3,000 / 5,000 / 8,000 / 10,000 / 20,000 /
// 20,000, none 0). Grades without a price give 0.
int GetRepairPrice(int grade);
// money = the repair price x damage / 100, truncated toward zero; cash 0; the flags are kept. A
// damage that is not a finite number costs nothing.
void ComputeRepairCost(int grade, float damagePercent, Price& price);

// The part type name that carries the decal location ("body" or a name of the ID catalog type
// "partType" found in the location's name), or null.
const char* GetDecalLocationPartType(int decalLocationId);

// The string key of a lobby location the session names in its chat lines: 0 "lobby_garage", 1
// "lobby_race_room", any other location "" (the caller shows no lobby name).
const char* LocationStringKey(std::uint32_t location);

// How often the letters 'c', 'd', 'e' and 'b' stand among the ten result letters.
void CountLastTenResults(const PlayerInfoStat& stat, int& c, int& d, int& e, int& b);

// The tutorial guide state: 128 bits, one per guide.
class GuideState {
public:
    static constexpr int kBits = 128;
    // The decoded text is read into this many bytes at most.
    static constexpr int kDecodeBytes = 128;

    GuideState() : bits(kBits) {}

    // Copies the whole 32-bit words the base64 text decodes to into the first words of the set
    // (the others keep their bits); words beyond the fourth are dropped with the information
    // "guideState(<text>) contains more bits (<decoded bits> / 128), additional bits are
    // truncated". A text of any length is safe.
    void SetFromText(const char* text);

    // The set as base64 text (RFC 4648, padded) of its four words, lowest byte first: what
    // SetFromText reads back.
    std::string ToText() const;

    BitSet& Bits() { return bits; }
    const BitSet& Bits() const { return bits; }

private:
    BitSet bits;
};
