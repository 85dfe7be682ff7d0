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
#include "net/RecordKinds.h"

#include <cstdint>
#include <ctime>
#include <initializer_list>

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
// Who reads reward rows of the data ("money 500", "car car.sample", "part ( type rocket, id
// nitroShot )", "license beginner", "unlockCar", "unlockPart", "quest", "upgradePoint"): the
// name its log lines carry, the reason word of its records, the kinds it hands out (bit k for
// kind k) and its layout. The garage's layout is what the session adds to the garage unchanged:
// a car with its lifespan, a part in the stored state with a consumable's count; an unknown kind
// there is paid as no money. The quest layout leaves lifespan and count to the session, lets a
// part name the car it is for, and refuses an unknown kind.
struct RewardRowOwner {
    const char* name;
    std::int32_t reason;
    std::uint32_t kinds;
    bool questLayout;
};
// The part state of a won part or car: stored, not yet fitted.
constexpr std::int32_t kRewardPartState = 2;
constexpr std::uint32_t RewardKindBits(std::initializer_list<RewardKind> kinds)
{
    std::uint32_t bits = 0;
    for (RewardKind kind : kinds)
        bits |= 1u << kind;
    return bits;
}
// The quests' rows: money, car, part, unlockCar, unlockPart, quest and upgradePoint.
inline constexpr RewardRowOwner kQuestRewardRows{"quest", kQuestRewardReason, RewardKindBits({kRewardMoney, kRewardCar, kRewardPart, kRewardCarUnlock, kRewardPartUnlock,
                                                                 kRewardQuest, kRewardUpgradePoint}),
                                                 true};

// One reward row as its owner's record. False, with one line naming the owner, for a row that
// would hand out what does not exist (an unknown car or part, a quest that is not there), a bad
// amount, or a kind a quest does not know; the record then holds what was read.
bool ReadRewardRow(const DataNode* node, const RewardRowOwner& owner, RewardRecord& reward);
// A quest's reward row (ReadRewardRow with the quests' rules).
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
