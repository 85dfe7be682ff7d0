/*
 * Turns the names written in the game's data into ids, packed keys and reward records, and turns
 * ids back into names and display texts. A reward row enters through ReadRewardRow, which clears
 * the record, finds the kind from the node's name, tests it against the owner's mask and passes
 * the row to the quest reader or the garage reader. Those two fill the payload words in place, and
 * the meaning of a word depends on the kind. The quest key functions build on each other: key to
 * name, name to data node, data node to the answer. The file keeps no changing state between
 * calls.
 */
#include "game/GameDataHelpers.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/PartRules.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Null gives -1 without a lookup. The reward readers count only ids above 0 as a car, so null, an
// unknown name and id 0 end the same way there.
int CarIdOf(const char* name)
{
    return name ? IdCatalog::IdOf("car", name) : -1;
}

// The part of a quest's reward: type (a part type name), car (a car's item name; none gives 0)
// and id (a part of that type; none gives 0). payload takes the OwnedPart words.
bool ReadQuestRewardPart(const DataNode* node, RewardRecord& reward)
{
    const char* typeName = node->GetString("type", "");
    const int type = PartTypeIdFromName(typeName);
    if (type < 1 || type >= kNoPartType) {
        LogError("unknown part type %s", typeName);
        return false;
    }
    const int car = CarIdOf(node->GetString("car", nullptr));
    const char* partName = node->GetString("id", nullptr);
    // Stays 0 when the row has no id, so a row naming only a type is accepted; an id that is given
    // but unknown refuses the row.
    int part = 0;
    if (partName) {
        part = IdCatalog::IdOf(typeName, partName);
        if (part < 0) {
            LogError("unknown part id %s for partType %s", partName, typeName);
            return false;
        }
    }
    // Written only after both checks, so a refused row leaves these three words as they were.
    reward.payload[1] = car > 0 ? car : 0;
    reward.payload[2] = type;
    reward.payload[3] = part;
    return true;
}

// The part of a reward the garage takes unchanged: the keys type and id, and for an unlock the
// car it is unlocked for. A won consumable comes with its count. False (logged) when the part
// is unknown.
bool ReadGaragePart(const DataNode* node, const RewardRowOwner& owner, bool unlock, RewardRecord& reward)
{
    const char* typeName = node->GetString("type", "");
    const char* partName = node->GetString("id", "");
    const int type = PartTypeIdFromName(typeName);
    // A type at or past kNoPartType skips the lookup and counts as an unknown part.
    const int part = type < kNoPartType ? IdCatalog::IdOf(typeName, partName) : -1;
    // Filled before the part is judged, because an unlock with an unknown part is kept and then
    // carries its negative id in payload[3].
    reward.payload[2] = type;
    reward.payload[3] = part;
    reward.payload[6] = kRewardPartState;
    if (unlock) {
        const int car = CarIdOf(node->GetString("car", ""));
        reward.payload[1] = car > 0 ? car : 0;
        if (part < 0)
            LogWarning("%s has invalid unlockPart : '%s'", owner.name, partName);
        // An unlock of nothing sells nothing: kept, as the data asks.
        return true;
    }
    if (part < 0) {
        LogError("%s reward refused: unknown part; type=%s id=%s", owner.name, typeName, partName);
        return false;
    }
    // Reached only with a known part, so the count is never asked for a negative id. Part types
    // that are not global get 0.
    reward.payload[5] = IsGlobalPartType(type) ? GetPartRepeat(type, part) : 0;
    return true;
}

// A whole amount of money or points.
bool ReadAmount(const DataNode* node, std::int32_t& amount)
{
    const char* text = node->Value("");
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // An empty text or one without a number leaves end at text, and "500x" leaves it at the x, so
    // both are refused, as is "-5". "0" passes: a caller that needs at least 1 must test for it.
    // The amount is left unchanged on failure.
    if (end == text || *end != 0 || value < 0 || value > std::numeric_limits<std::int32_t>::max())
        return false;
    amount = static_cast<std::int32_t>(value);
    return true;
}

bool Accepts(const RewardRowOwner& owner, int kind)
{
    // The range test must come before the shift, since shifting by a negative count or by 32 and
    // more is undefined. Kind 0 means an unknown name, so bit 0 of a mask has no effect.
    return kind > 0 && kind < 32 && (owner.kinds & (1u << kind)) != 0;
}

int KindOfName(const char* name)
{
    // The position in this table is the kind's number, "money" 1 up to "upgradePoint" 8, so the
    // order must follow RewardKind. Slot 0 is null and the loop starts at 1, because strcmp must
    // not be given null.
    static const char* const kNames[] = {nullptr, "money", "license", "car", "part", "unlockCar", "unlockPart",
                                         "quest", "upgradePoint"};
    for (int kind = 1; kind < static_cast<int>(sizeof kNames / sizeof kNames[0]); ++kind)
        if (std::strcmp(name, kNames[kind]) == 0)
            return kind;
    return 0;
}

// The quest's words: no lifespan or repeat; a part may name the car it is for.
bool ReadQuestRow(const DataNode* node, int kind, RewardRecord& reward)
{
    const char* value = node->Value("");
    switch (kind) {
    case kRewardMoney:
    case kRewardUpgradePoint:
        // Zero is refused here although ReadAmount accepts it; the garage's money row takes it.
        if (!ReadAmount(node, reward.payload[0]) || reward.payload[0] < 1) {
            LogError("quest reward refused: bad amount; kind=%s value=%s", node->Name(), value);
            return false;
        }
        return true;
    case kRewardCar:
    case kRewardCarUnlock:
        reward.payload[0] = CarIdOf(value);
        if (kind == kRewardCar)
            reward.payload[2] = kRewardPartState;
        if (reward.payload[0] < 1) {
            LogError("quest reward refused: unknown car; kind=%s car=%s", node->Name(), value);
            return false;
        }
        return true;
    case kRewardPart:
        reward.payload[6] = kRewardPartState;
        return ReadQuestRewardPart(node, reward);
    case kRewardPartUnlock:
        return ReadQuestRewardPart(node, reward);
    case kRewardQuest: {
        const std::uint32_t key = QuestKeyFromName(value);
        reward.payload[0] = static_cast<std::int32_t>(key);
        // A failed lookup leaves a negative id in its half of the key: -1 is stored as 0xFFFF, and
        // the cast to 16 signed bits makes it -1 again. A name without a dot gives key 0, so both
        // halves fail. The test therefore needs both the quest and its type to be known.
        if (static_cast<std::int16_t>(ItemKeyHigh(key)) < 1 || static_cast<std::int16_t>(ItemKeyLow(key)) < 1) {
            LogError("quest reward refused: unknown quest; quest=%s", value);
            return false;
        }
        return true;
    }
    default:
        return false;
    }
}

// The words the garage takes unchanged: a car with its lifespan, a part with its count.
bool ReadGarageRow(const DataNode* node, const RewardRowOwner& owner, int kind, RewardRecord& reward)
{
    const char* value = node->Value("");
    switch (kind) {
    case kRewardMoney:
        if (!ReadAmount(node, reward.payload[0])) {
            LogError("%s reward refused: bad amount; money=%s", owner.name, value);
            return false;
        }
        return true;
    case kRewardLicense:
        // An unknown licence does not refuse the row; it is recorded as kUnknownLicenseId.
        reward.payload[0] = LicenseIdFromName(value);
        return true;
    case kRewardCar:
    case kRewardCarUnlock: {
        const int car = CarIdOf(value);
        reward.payload[0] = car;
        reward.payload[2] = kRewardPartState;
        // The lifespan is looked up only for a real car. An unlock of an unknown car is kept with
        // 0 here and the failed id in payload[0].
        reward.payload[3] = car > 0 ? GetCarLifespan(car) : 0;
        if (car > 0)
            return true;
        if (kind == kRewardCarUnlock) {
            // An unlock of nothing sells nothing: kept, as the data asks.
            LogWarning("%s has invalid unlockCar : '%s'", owner.name, value);
            return true;
        }
        LogError("%s reward refused: unknown car; car=%s", owner.name, value);
        return false;
    }
    case kRewardPart:
    case kRewardPartUnlock:
        return ReadGaragePart(node, owner, kind == kRewardPartUnlock, reward);
    default:
        return false;
    }
}

}  // namespace

std::uint32_t QuestKeyFromName(const char* name)
{
    if (!name)
        return 0;
    const char* dot = std::strchr(name, '.');
    if (!dot)
        return 0;
    // For "tutorialQuest.firstRace" the part before the first dot, "tutorialQuest", is looked up
    // in "questType" and also names the catalog type in which the whole name is looked up. With
    // type id 2 and quest id 5 the key is 0x00050002.
    const std::string typeName(name, static_cast<std::size_t>(dot - name));
    const int type = IdCatalog::IdOf("questType", typeName.c_str());
    const int quest = IdCatalog::IdOf(typeName.c_str(), name);
    return ItemKeyMake(static_cast<std::uint32_t>(quest), static_cast<std::uint32_t>(type));
}

const char* QuestNameFromKey(std::uint32_t key)
{
    // The casts restore the sign of each half, so a failed id is looked up as -1 and not as 65535.
    // The type's name is needed first, because it selects the catalog type for the quest's id.
    const char* type = IdCatalog::NameOf("questType", static_cast<std::int16_t>(ItemKeyLow(key)));
    return type ? IdCatalog::NameOf(type, static_cast<std::int16_t>(ItemKeyHigh(key))) : nullptr;
}

const DataNode* FindQuestData(const char* name)
{
    const DataNode* root = GetDataRoot();
    if (!name || !root)
        return nullptr;
    // Unquoted, the dot in the quest's name separates two levels, type and then quest. The quoted
    // form below takes the whole name as one node.
    if (const DataNode* node = root->FindPathf("quest.%s", name))
        return node;
    return root->FindPathf("quest.'%s'", name);
}

bool QuestHasSubQuest(std::uint32_t key)
{
    // A key without a name passes null on, which FindQuestData answers with null, so the result is
    // false.
    const DataNode* quest = FindQuestData(QuestNameFromKey(key));
    return quest && quest->Find("subQuest");
}

int QuestRewardCar(std::uint32_t key)
{
    const DataNode* quest = FindQuestData(QuestNameFromKey(key));
    const DataNode* car = quest ? quest->Find("rewardCondition.car") : nullptr;
    return car ? CarIdOf(car->Value()) : -1;
}

bool ReadRewardRow(const DataNode* node, const RewardRowOwner& owner, RewardRecord& reward)
{
    // Cleared before the null check, so values from an earlier row never survive a failed read.
    reward = RewardRecord();
    if (!node)
        return false;
    reward.reason = owner.reason;
    const int kind = KindOfName(node->Name());
    // A known kind that the owner does not hand out is treated like an unknown one: "license" is
    // kind 2, which the quests' mask lacks, so a quest refuses it.
    if (!Accepts(owner, kind)) {
        if (owner.questLayout) {
            LogError("quest reward refused: unknown kind; kind=%s", node->Name());
            return false;
        }
        // The owners of the garage's rewards pay an unknown kind as no money.
        LogWarning("Unhandled %s reward type; type=%s", owner.name, node->Name());
        reward.kind = kRewardMoney;
        return true;
    }
    reward.kind = kind;
    return owner.questLayout ? ReadQuestRow(node, kind, reward) : ReadGarageRow(node, owner, kind, reward);
}

bool ParseQuestReward(const DataNode* node, RewardRecord& reward)
{
    return ReadRewardRow(node, kQuestRewardRows, reward);
}

int LicenseIdFromName(const char* name)
{
    const int id = name ? IdCatalog::IdOf("license", name) : -1;
    return id < 0 ? kUnknownLicenseId : id;
}

const char* LicenseName(int id)
{
    const char* name = IdCatalog::NameOf("license", id);
    return name ? name : "unknown";
}

int MedalFromName(const char* name)
{
    if (!name)
        return 0;
    if (std::strcmp(name, "gold") == 0)
        return 3;
    if (std::strcmp(name, "silver") == 0)
        return 2;
    if (std::strcmp(name, "bronze") == 0)
        return 1;
    return 0;
}

int ChannelTypeFromName(const char* name)
{
    return name && std::strcmp(name, "timeAttack") == 0 ? 2 : 1;
}

const char16_t* StatusText(int status)
{
    static const char* const kKeys[] = {"str_status_offline", "str_status_online", "str_status_racing"};
    // The range is tested before the table is indexed, so a negative status is also "unknown".
    return status >= 0 && status < 3 ? LookupString(kKeys[status]) : u"unknown";
}

const char16_t* UserNameErrorText(int code)
{
    static const char* const kKeys[] = {"str_uname_too_short", "str_uname_too_long", "str_uname_unsupported_lang",
                                        "str_uname_mixup", "str_uname_abuse"};
    // Codes start at 1 and the table at 0, so code 1 reads entry 0.
    return code >= 1 && code <= 5 ? LookupString(kKeys[code - 1]) : u"";
}

const char16_t* ClubNameErrorText(int code)
{
    static const char* const kKeys[] = {"str_clubname_too_short", "str_clubname_too_long",
                                        "str_clubname_unsupported_lang", "str_clubname_mixup", "str_clubname_abuse"};
    return code >= 1 && code <= 5 ? LookupString(kKeys[code - 1]) : u"";
}

PlayerName::PlayerName(const char16_t* name)
{
    SafeWcscpyLower(text, kPlayerNameSize, name ? name : u"");
}

bool PlayerName::Matches(const char16_t* name) const
{
    char16_t lowered[kPlayerNameSize];
    // The other name gets the same lowering and the same size limit as the stored one, so a plain
    // comparison is enough. Null counts as an empty name on both sides.
    SafeWcscpyLower(lowered, kPlayerNameSize, name ? name : u"");
    return WcsEqual(lowered, text);
}

void MakeTimestamp(char out[kTimeStampSize], std::time_t t)
{
    std::tm local = {};
    localtime_r(&t, &local);
    // tm_year counts from 1900 and tm_mon from 0: March 2009 is held as 109 and 2 and printed as
    // "200903".
    SafeSnprintf(out, kTimeStampSize, "%d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                 local.tm_hour, local.tm_min, local.tm_sec);
}

void MakeTimestamp(char out[kTimeStampSize])
{
    MakeTimestamp(out, std::time(nullptr));
}

std::time_t ParseTimestamp(const char* text)
{
    constexpr int kDigits = kTimeStampSize - 1;
    int value[kDigits];
    for (int i = 0; i < kDigits; ++i) {
        // The terminating zero is not a digit, so a short text stops the loop there and is not
        // read past its end.
        if (!text || text[i] < '0' || text[i] > '9') {
            LogError("invalid time stamp; text=%.14s", text ? text : "(null)");
            return 0;
        }
        value[i] = text[i] - '0';
    }
    // Joins width digits starting at position at: in "20090307080509", field(4, 2) reads 0 and 3
    // and gives 3, which becomes tm_mon 2.
    auto field = [&value](int at, int width) {
        int n = 0;
        for (int i = at; i < at + width; ++i)
            n = n * 10 + value[i];
        return n;
    };
    std::tm local = {};
    local.tm_year = field(0, 4) - 1900;
    local.tm_mon = field(4, 2) - 1;
    local.tm_mday = field(6, 2);
    local.tm_hour = field(8, 2);
    local.tm_min = field(10, 2);
    local.tm_sec = field(12, 2);
    // Zero makes mktime take the fields as standard time whatever the date; a negative value would
    // leave that choice to the time zone's rules. Only digits were checked above, and mktime
    // carries fields out of range over, so month 13 becomes January of the next year.
    local.tm_isdst = 0;
    return std::mktime(&local);
}
