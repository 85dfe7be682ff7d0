#pragma once
// Small rules and tables that the game session, the screens and the other game rules share:
// packed item keys, quest keys and the quest rewards the data names, licence, medal, channel-type
// and location names, the status and name-error texts, case-insensitive player names and the
// compact time stamp "YYYYMMDDhhmmss". The unlock record ItemInfo keeps its own rules
// (net/ProtocolRecords.h); the character classes of the name checks are net/ProtocolFields.h's.
//
//     const int license = LicenseIdFromName("beginner");        // 1; 6 when unknown
//     RewardRecord reward;
//     if (ParseQuestReward(node, reward)) ...                    // "money 500" -> kind 1, 500
//     char stamp[kTimeStampSize];
//     MakeTimestamp(stamp);                                      // "20090307080509"
//
// Everything reads the ID catalog, the string table and the data root as they are at the call.
// Main thread only.

#include "net/ProtocolRecords.h"

#include <cstdint>
#include <ctime>

class DataNode;

// The reason word every quest reward carries.
constexpr std::int32_t kQuestRewardReason = 1;
// The licence id of a name the catalogue does not know.
constexpr int kUnknownLicenseId = 6;

// Item keys: two 16-bit halves in one word.
constexpr std::uint32_t ItemKeyMake(std::uint32_t high, std::uint32_t low) { return (high << 16) | (low & 0xFFFFu); }
constexpr std::uint32_t ItemKeyHigh(std::uint32_t key) { return (key >> 16) & 0xFFFFu; }
constexpr std::uint32_t ItemKeyLow(std::uint32_t key) { return key & 0xFFFFu; }

// The quest key of a quest's item name ("tutorialQuest.firstRace"): the quest's id within its
// type in the high half, the type's id of "questType" in the low half. 0 for a name without "."
// or null.
std::uint32_t QuestKeyFromName(const char* name);
// The quest's item name of a key (the high half in the type the low half names); null if none.
const char* QuestNameFromKey(std::uint32_t key);
// A quest's data: "quest.<type>.<quest>" as a quest type's file lays it out, or a node named by
// the whole quest name under "quest"; null when neither exists.
const DataNode* FindQuestData(const char* name);
// Whether the quest's data has "subQuest".
bool QuestHasSubQuest(std::uint32_t key);
// The car id of "quest.<name>.rewardCondition.car"; -1 when absent.
int QuestRewardCar(std::uint32_t key);
// A quest reward entry of the data ("money 500", "car car.sample", "part" with type, car, id,
// "unlockCar", "unlockPart", "quest", "upgradePoint") as a reward record with reason 1; false
// for any other kind or an invalid value (the record then holds what was read).
bool ParseQuestReward(const DataNode* node, RewardRecord& reward);

// Licences of the ID catalog type "license".
int LicenseIdFromName(const char* name);
// "unknown" when the id has no name.
const char* LicenseName(int id);
// "gold" 3, "silver" 2, "bronze" 1, anything else 0.
int MedalFromName(const char* name);
// "race" 1, "timeAttack" 2, anything else 1 (exact letter case).
int ChannelTypeFromName(const char* name);
// The display text of a player status: 0 offline, 1 online, 2 racing; "unknown" otherwise.
const char16_t* StatusText(int status);
// The display text of a name check's result (1..5; net/ProtocolFields.h); empty for 0 and
// unknown codes.
const char16_t* UserNameErrorText(int code);
const char16_t* ClubNameErrorText(int code);

// A player name kept lower-cased (letters A-Z) for matching, at most 16 characters.
class PlayerName {
public:
    explicit PlayerName(const char16_t* name);
    const char16_t* Get() const { return text; }
    // Whether name, lowered the same way, equals this one.
    bool Matches(const char16_t* name) const;
    // A record whose name follows a 4-byte word, as the community lists keep them.
    bool Matches(const CommunityMember& member) const { return Matches(member.name); }

private:
    char16_t text[kPlayerNameSize] = {};
};

// The local time t as 14 digits "%d%02d%02d%02d%02d%02d" into out (kTimeStampSize bytes).
void MakeTimestamp(char out[kTimeStampSize], std::time_t t);
void MakeTimestamp(char out[kTimeStampSize]);
// The seconds since 1970 of such a text read as local time without daylight saving. A text of
// fewer than 14 digits (or null) gives 0, logged; at most 14 characters are read.
std::time_t ParseTimestamp(const char* text);
