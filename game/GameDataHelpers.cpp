#include "game/GameDataHelpers.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "game/PartRules.h"

#include <cstring>
#include <string>

namespace {

int CarIdOf(const char* name)
{
    return name ? IdCatalog::IdOf("car", name) : -1;
}

// The part of a reward: type (a part type name), car (a car's item name; none gives 0) and id
// (a part of that type; none gives 0). payload takes the OwnedPart words.
bool ReadRewardPart(const DataNode* node, RewardRecord& reward)
{
    const char* typeName = node->GetString("type", "");
    const int type = PartTypeIdFromName(typeName);
    if (type < 1 || type >= kNoPartType) {
        LogError("unknown part type %s", typeName);
        return false;
    }
    const int car = CarIdOf(node->GetString("car", nullptr));
    const char* partName = node->GetString("id", nullptr);
    int part = 0;
    if (partName) {
        part = IdCatalog::IdOf(typeName, partName);
        if (part < 0) {
            LogError("unknown part id %s for partType %s", partName, typeName);
            return false;
        }
    }
    reward.payload[1] = car > 0 ? car : 0;
    reward.payload[2] = type;
    reward.payload[3] = part;
    return true;
}

}  // namespace

std::uint32_t QuestKeyFromName(const char* name)
{
    if (!name)
        return 0;
    const char* dot = std::strchr(name, '.');
    if (!dot)
        return 0;
    const std::string typeName(name, static_cast<std::size_t>(dot - name));
    const int type = IdCatalog::IdOf("questType", typeName.c_str());
    const int quest = IdCatalog::IdOf(typeName.c_str(), name);
    return ItemKeyMake(static_cast<std::uint32_t>(quest), static_cast<std::uint32_t>(type));
}

const char* QuestNameFromKey(std::uint32_t key)
{
    const char* type = IdCatalog::NameOf("questType", static_cast<std::int16_t>(ItemKeyLow(key)));
    return type ? IdCatalog::NameOf(type, static_cast<std::int16_t>(ItemKeyHigh(key))) : nullptr;
}

const DataNode* FindQuestData(const char* name)
{
    const DataNode* root = GetDataRoot();
    if (!name || !root)
        return nullptr;
    if (const DataNode* node = root->FindPathf("quest.%s", name))
        return node;
    return root->FindPathf("quest.'%s'", name);
}

bool QuestHasSubQuest(std::uint32_t key)
{
    const DataNode* quest = FindQuestData(QuestNameFromKey(key));
    return quest && quest->Find("subQuest");
}

int QuestRewardCar(std::uint32_t key)
{
    const DataNode* quest = FindQuestData(QuestNameFromKey(key));
    const DataNode* car = quest ? quest->Find("rewardCondition.car") : nullptr;
    return car ? CarIdOf(car->Value()) : -1;
}

bool ParseQuestReward(const DataNode* node, RewardRecord& reward)
{
    reward = RewardRecord();
    if (!node)
        return false;
    reward.reason = kQuestRewardReason;
    const char* kind = node->Name();
    const char* value = node->Value("");
    if (std::strcmp(kind, "money") == 0) {
        reward.kind = 1;
        reward.payload[0] = std::atoi(value);
        return reward.payload[0] >= 1;
    }
    if (std::strcmp(kind, "car") == 0) {
        reward.kind = 3;
        reward.payload[0] = CarIdOf(value);
        reward.payload[2] = 2;
        return reward.payload[0] >= 1;
    }
    if (std::strcmp(kind, "part") == 0) {
        reward.kind = 4;
        reward.payload[6] = 2;
        return ReadRewardPart(node, reward);
    }
    if (std::strcmp(kind, "unlockCar") == 0) {
        reward.kind = 5;
        reward.payload[0] = CarIdOf(value);
        return reward.payload[0] >= 1;
    }
    if (std::strcmp(kind, "unlockPart") == 0) {
        reward.kind = 6;
        return ReadRewardPart(node, reward);
    }
    if (std::strcmp(kind, "quest") == 0) {
        reward.kind = 7;
        const std::uint32_t key = QuestKeyFromName(value);
        reward.payload[0] = static_cast<std::int32_t>(key);
        return static_cast<std::int16_t>(ItemKeyHigh(key)) >= 1 && static_cast<std::int16_t>(ItemKeyLow(key)) >= 1;
    }
    if (std::strcmp(kind, "upgradePoint") == 0) {
        reward.kind = 8;
        reward.payload[0] = std::atoi(value);
        return reward.payload[0] >= 1;
    }
    return false;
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
    return status >= 0 && status < 3 ? LookupString(kKeys[status]) : u"unknown";
}

const char16_t* UserNameErrorText(int code)
{
    static const char* const kKeys[] = {"str_uname_too_short", "str_uname_too_long", "str_uname_unsupported_lang",
                                        "str_uname_mixup", "str_uname_abuse"};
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
    SafeWcscpyLower(lowered, kPlayerNameSize, name ? name : u"");
    return WcsEqual(lowered, text);
}

void MakeTimestamp(char out[kTimeStampSize], std::time_t t)
{
    std::tm local = {};
    localtime_r(&t, &local);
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
        if (!text || text[i] < '0' || text[i] > '9') {
            LogError("invalid time stamp; text=%.14s", text ? text : "(null)");
            return 0;
        }
        value[i] = text[i] - '0';
    }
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
    local.tm_isdst = 0;
    return std::mktime(&local);
}
