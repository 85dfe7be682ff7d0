// The game session's licence results and quest progress: quest states and marks, rewards applied
// to the garage, licence records and best times, and the reports to the channel server.
#include "game/session/GameSession.h"
#include "game/session/SessionLinks.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "core/Text.h"
#include "net/Network.h"
#include "net/RecordKinds.h"
#include "game/LicenseRewards.h"

namespace {

constexpr int kLicenseMissionGroup = ProgressModel::kLicenseMissionGroup;
constexpr int kMaxQuestUpdateRewards = ProgressModel::kMaxQuestUpdateRewards;

// The quest type's name of a state group; null for the licence missions and unknown groups.
const char* QuestTypeOfGroup(int group)
{
    // Licence missions are kept out of quest handling here, so OnQuestInfo sets no mark for them
    // and OnQuestUpdate sends their rewards to progress.
    if (group == kLicenseMissionGroup)
        return nullptr;
    const char* name = IdCatalog::NameOf("stateGroup", group);
    // A group counts as a quest type only if its name is also catalogued under questType; a
    // negative id means it is not.
    return name && IdCatalog::IdOf("questType", name) >= 0 ? name : nullptr;
}

// An item without a catalogue name, or a missing data root, gives false, so the caller treats the
// quest as a main quest. The quoted path is tried only when the plain one finds nothing.
bool IsSubQuest(const char* type, int item)
{
    const char* quest = IdCatalog::NameOf(type, item);
    DataNode* root = GetDataRoot();
    return quest && root &&
           (root->FindPathf("quest.%s.subQuest", quest) || root->FindPathf("quest.'%s'.subQuest", quest));
}

}  // namespace

void GameSession::OnQuestInfo(int group, int item, int state)
{
    progress.SetGroupState(group, item, state);
    if (const char* type = QuestTypeOfGroup(group)) {
        // The item fills the high 16 bits and the group the low 16: item 5 in group 2 gives
        // 0x00050002. Marking and clearing must use the same packing, and a group must fit in 16
        // bits or it would run into the item.
        const std::uint32_t key = static_cast<std::uint32_t>(item) << 16 | static_cast<std::uint32_t>(group);
        // Sub-quests are never marked here, but the rewards state clears the key for either sort.
        // Other states leave an existing mark alone.
        if (state == ProgressModel::kQuestWatchedState && !IsSubQuest(type, item))
            progress.MarkQuest(key);
        else if (state == ProgressModel::kQuestRewardsState)
            progress.ClearQuestMark(key);
    }
    // Listeners are told last, so they find the new state and mark already stored.
    listeners.Progress().OnQuestInfo(group, item, state);
}

void GameSession::OnQuestUpdate(const QuestKey& key, int count, const RewardRecord* rewards)
{
    // A count out of range drops the whole update before anything is applied or announced. Zero is
    // valid and still reaches the listeners.
    if (count < 0 || count > kMaxQuestUpdateRewards) {
        LogError("GameSession: quest update with too many rewards; count=%d", count);
        return;
    }
    ApplyRewards(count, rewards);
    // Quest rewards are announced at once; those of licence missions and unknown groups are
    // collected in progress instead.
    if (QuestTypeOfGroup(static_cast<int>(key.group)))
        listeners.Progress().OnRewards(1, count, rewards);
    else
        progress.AddMissionRewards(count, rewards);
    listeners.Progress().OnQuestUpdate(key, count, rewards);
}

// Reads count records without checking them, so the caller must have validated the count. Kinds
// without a case leave the garage unchanged.
void GameSession::ApplyRewards(int count, const RewardRecord* rewards)
{
    for (int n = 0; n < count; ++n) {
        const RewardRecord& r = rewards[n];
        const auto word = [&r](int i) { return static_cast<std::uint32_t>(r.payload[i]); };
        switch (r.kind) {
        case kRewardMoney:
            garage.AddMoney(r.payload[0]);
            break;
        case kRewardLicense:
            garage.GrantLicense(word(0));
            break;
        case kRewardCar:
            // The record carries the car's lifespan for the screens; a won car has used none of it.
            garage.AddOwnedCar(OwnedCar{word(0), word(1), word(2), 0}, true);
            break;
        case kRewardPart: {
            // The list is replaced as a whole, so the new part is appended to a copy of the
            // current one to keep the parts already owned.
            std::vector<OwnedPart> parts = garage.GetOwnedParts();
            parts.push_back(OwnedPart{word(0), word(1), word(2), word(3), word(4), word(5), word(6)});
            garage.SetOwnedParts(parts);
            break;
        }
        case kRewardCarUnlock: {
            ItemInfo item;
            item.SetCar(r.payload[0], r.payload[3]);
            garage.AddItem(item);
            break;
        }
        case kRewardPartUnlock: {
            ItemInfo item;
            item.SetPart(r.payload[1], r.payload[2], r.payload[3], 0);
            garage.AddItem(item);
            break;
        }
        default:
            break;
        }
    }
}

void GameSession::ReportQuestStep(const QuestKey& key, int rewardOption)
{
    offline.Progress().ReportQuestStep(key, rewardOption);
}

// Stored records answer the call when no refresh is needed or the request could not be made. If
// there are none either, nothing is delivered.
void GameSession::RequestLicenseRecords(int category)
{
    if (progress.NeedsLicenseRefresh(category) && offline.Progress().RequestLicenseRecords(category))
        return;
    const std::vector<LicenseRecord>* own = progress.GetLicenseRecords(category);
    // Passing a copy keeps the argument independent of the stored vector that own points to.
    if (own)
        OnLicenseRecords(category, std::vector<LicenseRecord>(*own));
}

bool GameSession::ReportLicenseResult(int category, int mission, int medal, std::int32_t time)
{
    // Read before the state is overwritten, because the report below needs the earlier medal. The
    // stored medal only rises: with 2 stored, a result of 1 leaves it at 2 and a 3 replaces it.
    const int oldMedal = progress.GetGroupState(kLicenseMissionGroup, mission);
    if (medal > oldMedal)
        progress.SetGroupState(kLicenseMissionGroup, mission, medal);
    // Without a medal the time is not offered as a record and the result is false. The report is
    // sent either way.
    const bool updated = medal > 0 && progress.UpdateLicenseRecord(category, mission, time);
    offline.Progress().ReportLicenseResult(*this, mission, oldMedal, medal, time);
    return updated;
}

namespace {

constexpr std::size_t kRewardTextSize = 256;

// Never returns null, so the result can be used directly as a format string.
const char16_t* RewardText(const char* key)
{
    const char16_t* text = LookupString(key);
    return text ? text : u"";
}

// The display name of a catalogued item: the string-table text of its name, else the name.
std::u16string CatalogDisplay(const char* type, int id)
{
    const char* name = IdCatalog::NameOf(type, id);
    if (!name)
        return u"?";
    if (HasStringTableEntry(name))
        return RewardText(name);
    char16_t wide[kRewardTextSize] = {};
    Utf8ToWide(wide, kRewardTextSize, name);
    return wide;
}

// "part_<type>": the display text of a part type.
std::u16string PartTypeDisplay(int partType)
{
    const char* type = IdCatalog::NameOf("partType", partType);
    if (!type || !HasStringTableEntryf("part_%s", type))
        return u"?";
    return LookupStringf("part_%s", type);
}

}  // namespace

// Each format text must take the arguments passed for its kind, in the same order: type before
// part, for instance.
std::u16string GameSession::DescribeReward(const RewardRecord& reward) const
{
    char16_t text[kRewardTextSize] = {};
    const std::int32_t* p = reward.payload;
    switch (reward.kind) {
    case kRewardMoney:
        SafeSwprintf(text, kRewardTextSize, RewardText("str_reward_money"), p[0]);
        break;
    case kRewardLicense: {
        const char* name = IdCatalog::NameOf("license", p[0]);
        const std::u16string licence =
            name && HasStringTableEntryf("license_%s", name) ? LookupStringf("license_%s", name) : u"?";
        SafeSwprintf(text, kRewardTextSize, RewardText("str_reward_license"), licence.c_str());
        break;
    }
    case kRewardCar:
    case kRewardCarUnlock: {
        const std::u16string car = CatalogDisplay("car", p[0]);
        const char* key = reward.kind == kRewardCar ? "str_reward_car" : "str_reward_unlock_car";
        SafeSwprintf(text, kRewardTextSize, RewardText(key), car.c_str());
        break;
    }
    case kRewardPart:
    case kRewardPartUnlock: {
        // Both carry the part type in the third payload word and the part id in the fourth. The
        // part goes by its name (the string table's text of its catalogue name), as the shops
        // show it: a player knows no part by its number.
        const std::u16string type = PartTypeDisplay(p[2]);
        // A granted part with id 0 is described by its type alone. An unlock with id 0 still goes
        // through the catalogue lookup.
        if (reward.kind == kRewardPart && p[3] == 0) {
            SafeSwprintf(text, kRewardTextSize, RewardText("str_reward_part_random"), type.c_str());
        } else {
            // The part type's name serves as the catalogue in which the part id is looked up, so
            // an unknown type makes the part "?" too.
            const char* typeName = IdCatalog::NameOf("partType", p[2]);
            const std::u16string part = typeName ? CatalogDisplay(typeName, p[3]) : std::u16string(u"?");
            const char* key = reward.kind == kRewardPart ? "str_reward_part" : "str_reward_unlock_part";
            SafeSwprintf(text, kRewardTextSize, RewardText(key), type.c_str(), part.c_str());
        }
        break;
    }
    case kRewardUpgradePoint:
        SafeSwprintf(text, kRewardTextSize, RewardText("str_reward_extpoint"), p[0]);
        break;
    default:
        return RewardText("str_reward_unknown");
    }
    return text;
}
