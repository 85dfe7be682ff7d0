// The game session's licence results and quest progress: quest states and marks, rewards applied
// to the garage, licence records and best times, and the reports to the channel server.
#include "net/GameSession.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "net/Network.h"
#include "net/OfflineRules.h"

namespace {

// Group 0 holds the licence missions: the item is the mission and the state is the best medal so
// far.
constexpr int kLicenseMissionGroup = 0;
// Bounds an incoming quest update and also sizes the reward array that ReportLicenseResult hands
// to the offline rules.
constexpr int kMaxQuestUpdateRewards = 10;

// The quest type's name of a state group; null for the licence missions and unknown groups.
const char* QuestTypeOfGroup(int group)
{
    if (group == kLicenseMissionGroup)
        return nullptr;
    const char* name = IdCatalog::NameOf("stateGroup", group);
    // The two catalogs are matched by name, so a state group's number need not equal the number of
    // its quest type.
    return name && IdCatalog::IdOf("questType", name) >= 0 ? name : nullptr;
}

// A quest is a sub-quest when its data holds a subQuest node, looked up with the bare name and
// then with the quoted one. An unknown item or a missing data root gives false, so OnQuestInfo
// then marks the quest like a main one.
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
        // The item goes in the upper 16 bits and the group in the lower: item 3 of group 2 gives
        // 0x00030002. Setting and clearing a mark must use the same layout, and both numbers must
        // fit 16 bits to stay distinct.
        const std::uint32_t key = static_cast<std::uint32_t>(item) << 16 | static_cast<std::uint32_t>(group);
        if (state == ProgressModel::kQuestWatchedState && !IsSubQuest(type, item))
            progress.MarkQuest(key);
        else if (state == ProgressModel::kQuestRewardsState)
            progress.ClearQuestMark(key);
    }
    // Told last, so a listener that reads the progress finds the new state and mark in place.
    listeners.Progress().OnQuestInfo(group, item, state);
}

void GameSession::OnQuestUpdate(const QuestKey& key, int count, const RewardRecord* rewards)
{
    // The update is dropped whole: no reward is applied and no listener hears of it.
    if (count < 0 || count > kMaxQuestUpdateRewards) {
        LogError("GameSession: quest update with too many rewards; count=%d", count);
        return;
    }
    ApplyRewards(count, rewards);
    // Quest rewards are announced to the listeners at once, while those of licence missions, and
    // of groups without a quest type, are collected in the progress model.
    if (QuestTypeOfGroup(static_cast<int>(key.group)))
        listeners.Progress().OnRewards(1, count, rewards);
    else
        progress.AddMissionRewards(count, rewards);
    listeners.Progress().OnQuestUpdate(key, count, rewards);
}

void GameSession::ApplyRewards(int count, const RewardRecord* rewards)
{
    for (int n = 0; n < count; ++n) {
        const RewardRecord& r = rewards[n];
        const auto word = [&r](int i) { return static_cast<std::uint32_t>(r.payload[i]); };
        switch (r.kind) {
        case 1:
            garage.AddMoney(r.payload[0]);
            break;
        case 2:
            garage.GrantLicense(word(0));
            break;
        case 3:
            garage.AddOwnedCar(OwnedCar{word(0), word(1), word(2), word(3)}, true);
            break;
        case 4: {
            // The garage takes its part list as a whole, so the new part is added to a local list
            // that is then set back.
            std::vector<OwnedPart> parts = garage.GetOwnedParts();
            parts.push_back(OwnedPart{word(0), word(1), word(2), word(3), word(4), word(5), word(6)});
            garage.SetOwnedParts(parts);
            break;
        }
        case 5: {
            ItemInfo item;
            item.SetCar(r.payload[0], r.payload[3]);
            garage.AddItem(item);
            break;
        }
        case 6: {
            ItemInfo item;
            item.SetPart(r.payload[1], r.payload[2], r.payload[3], 0);
            garage.AddItem(item);
            break;
        }
        // An unknown kind is skipped and the rewards after it are still applied.
        default:
            break;
        }
    }
}

void GameSession::ReportQuestStep(const QuestKey& key, int rewardOption)
{
    if (!IsOffline())
        SendQuestStep(key, static_cast<std::uint8_t>(rewardOption));
}

void GameSession::RequestLicenseRecords(int category)
{
    // The records already held answer the request when they need no refresh or there is no server
    // to ask. A category without a list gets no callback on this path.
    if (!progress.NeedsLicenseRefresh(category) || IsOffline()) {
        const std::vector<LicenseRecord>* own = progress.GetLicenseRecords(category);
        if (own)
            OnLicenseRecords(category, std::vector<LicenseRecord>(*own));
        return;
    }
    SendLicenseRecordsRequest(static_cast<std::uint16_t>(category));
}

bool GameSession::ReportLicenseResult(int category, int mission, int medal, std::int32_t time)
{
    // Read before the state changes, because the offline rewards depend on the step between the
    // medals. Going from 1 to 3 stores 3 and asks for the rewards of that step; a later 2 leaves
    // the 3 and earns nothing.
    const int oldMedal = progress.GetGroupState(kLicenseMissionGroup, mission);
    if (medal > oldMedal)
        progress.SetGroupState(kLicenseMissionGroup, mission, medal);
    if (!IsOffline())
        SendLicenseResult(static_cast<std::uint8_t>(mission), static_cast<std::uint8_t>(medal),
                          static_cast<std::uint32_t>(time));
    // A run without a medal leaves the best time alone, however fast it was.
    const bool updated = medal > 0 && progress.UpdateLicenseRecord(category, mission, time);
    // Offline, the quest update is produced here and sent through the same handler. It runs even
    // with count 0, so the listeners still learn that the mission ended.
    if (IsOffline()) {
        RewardRecord rewards[kMaxQuestUpdateRewards];
        int count = 0;
        OfflineRules* rules = GetOfflineRules();
        if (rules && medal > oldMedal)
            count = rules->GetLicenseRewards(mission, oldMedal, medal, rewards);
        QuestKey key;
        key.group = kLicenseMissionGroup;
        key.item = static_cast<std::uint32_t>(mission);
        OnQuestUpdate(key, count, rewards);
    }
    return updated;
}
