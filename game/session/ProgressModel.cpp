/*
 * Keeps the player's progress for the session: state digits per group, rewards waiting to be
 * shown, the current championship race and two sets of licence times. Rewards are sorted by reason
 * when they arrive and wait until their kind is taken. Licence records of a category can be read
 * or improved only once SetLicenseRecords has filled it and cleared its refresh flag, while the
 * separate best times need no such step. Bad groups and categories are logged and refused instead
 * of being used as an index.
 */
#include "game/session/ProgressModel.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"

ProgressModel::ProgressModel()
{
    // Ids index the vector directly, so it needs one entry more than the highest id: a maximum of
    // 7 gives 8 entries, 0 to 7.
    const int groups = IdCatalog::MaxId("stateGroup") + 1;
    stateGroups.resize(static_cast<std::size_t>(groups));
    for (int g = 0; g < groups; ++g)
        stateGroups[static_cast<std::size_t>(g)].groupId = static_cast<std::uint32_t>(g);
}

int ProgressModel::GetGroupState(int group, int n) const
{
    if (group < 0 || group >= GetStateGroupCount()) {
        LogError("GameSession: no such state group; group=%d", group);
        return 0;
    }
    return stateGroups[static_cast<std::size_t>(group)].GetState(n);
}

// Only the groups named in the message change. An entry out of range is skipped and the rest are
// still applied.
void ProgressModel::SetStateGroups(const std::vector<StateGroupEntry>& groups)
{
    for (const StateGroupEntry& entry : groups) {
        if (entry.groupId >= stateGroups.size()) {
            LogError("GameSession: state group out of range; group=%u count=%d", entry.groupId, GetStateGroupCount());
            continue;
        }
        stateGroups[entry.groupId].digits = entry.digits;
    }
}

// Appends to what is already waiting, in order of arrival. A record with any other reason is not
// kept here.
void ProgressModel::AddRewards(int count, const RewardRecord* rewards)
{
    for (int n = 0; n < count; ++n) {
        if (rewards[n].reason == kPresentRewardKind)
            presentRewards.push_back(rewards[n]);
        else if (rewards[n].reason == kMissionRewardKind)
            missionRewards.push_back(rewards[n]);
        else if (rewards[n].reason == kChampionshipRewardKind)
            championshipRewards.push_back(rewards[n]);
    }
}

bool ProgressModel::HasPendingRewards(int kind) const
{
    if (kind == kPresentRewardKind)
        return !presentRewards.empty();
    if (kind == kMissionRewardKind)
        return !missionRewards.empty();
    if (kind == kChampionshipRewardKind)
        return !championshipRewards.empty();
    return false;
}

void ProgressModel::SetChampionshipRace(int id, int raceIndex)
{
    // An id of -1 only ends the championship; the last id and race index stay stored, so check
    // active before using them.
    if (id == -1) {
        championship.active = false;
        return;
    }
    championship.id = id;
    championship.raceIndex = raceIndex;
    championship.active = true;
}

std::vector<RewardRecord> ProgressModel::TakePendingRewards(int kind)
{
    // Swapping with an empty vector hands the rewards over and empties the list in one step, so
    // the same reward isn't taken twice. An unknown kind gives an empty result.
    std::vector<RewardRecord> taken;
    if (kind == kPresentRewardKind)
        taken.swap(presentRewards);
    else if (kind == kMissionRewardKind)
        taken.swap(missionRewards);
    else if (kind == kChampionshipRewardKind)
        taken.swap(championshipRewards);
    return taken;
}

// Follows the mission id to its name, the name to its data node, and the node's category to a
// licence id. A missing name, data root or node gives the default category, while a category name
// without an id gives kUnknownLicense.
int ProgressModel::GetLicenseMissionCategory() const
{
    constexpr int kDefaultCategory = 2;
    constexpr int kUnknownLicense = 6;
    const char* mission = IdCatalog::NameOf("mission", static_cast<int>(licenseMission));
    DataNode* root = GetDataRoot();
    const DataNode* node = mission && root ? root->Find(mission) : nullptr;
    if (!node)
        return kDefaultCategory;
    const int id = IdCatalog::IdOf("license", node->GetString("category", "beginner"));
    return id < 0 ? kUnknownLicense : id;
}

bool ProgressModel::IsCategory(int category)
{
    if (category >= 0 && category < kLicenseCategoryCount)
        return true;
    LogError("GameSession: no such licence category; category=%d", category);
    return false;
}

bool ProgressModel::NeedsLicenseRefresh(int category) const
{
    return IsCategory(category) && licenseRecords[category].refreshNeeded;
}

// True means the category exists, not that the records were stored. Without a pending refresh the
// list is left alone, so times improved since the last fill aren't overwritten.
bool ProgressModel::SetLicenseRecords(int category, const std::vector<LicenseRecord>& records)
{
    if (!IsCategory(category))
        return false;
    LicenseRecordList& list = licenseRecords[category];
    if (list.refreshNeeded) {
        list.records = records;
        list.refreshNeeded = false;
    }
    return true;
}

// The pointer leads into this model's own list, so later updates show through it; it is null for a
// bad category.
const std::vector<LicenseRecord>* ProgressModel::GetLicenseRecords(int category) const
{
    return IsCategory(category) ? &licenseRecords[category].records : nullptr;
}

// Positions count from 1. Returns whether the state changed, so a caller can tell a real change
// from a repeat.
bool ProgressModel::SetGroupState(int group, int n, int digit)
{
    if (group < 0 || group >= GetStateGroupCount()) {
        LogError("GameSession: no such state group; group=%d", group);
        return false;
    }
    StateGroupEntry& entry = stateGroups[static_cast<std::size_t>(group)];
    if (digit <= 9 || digit > kMaxQuestState || n < 1)
        return entry.SetState(n, digit);
    // Quest states past 9 are the letters ('A' is 17).
    const std::size_t at = static_cast<std::size_t>(n) - 1;
    // Positions not yet held are filled with '0'. With digits "1", n 3 and digit 17, the string
    // grows to "100" and ends as "10A".
    if (entry.digits.size() <= at)
        entry.digits.resize(at + 1, '0');
    const char wanted = static_cast<char>('0' + digit);
    if (entry.digits[at] == wanted)
        return false;
    entry.digits[at] = wanted;
    return true;
}

namespace {

// Gives 0 when the mission has no entry, which can't be mistaken for a time added by OfferTime, as
// that takes only positive ones.
std::int32_t FindTime(const std::vector<LicenseRecord>& list, int mission)
{
    for (const LicenseRecord& record : list)
        if (record.missionId == static_cast<std::uint32_t>(mission))
            return record.time;
    return 0;
}

// Medal 0 runs and times of 0 or below are no records.
bool OfferTime(std::vector<LicenseRecord>& list, int mission, std::int32_t time)
{
    if (time <= 0)
        return false;
    for (LicenseRecord& record : list) {
        if (record.missionId != static_cast<std::uint32_t>(mission))
            continue;
        // Only a strictly faster time counts: against 61500, another 61500 is refused and 61200
        // replaces it.
        if (time >= record.time)
            return false;
        record.time = time;
        return true;
    }
    list.push_back(LicenseRecord{static_cast<std::uint32_t>(mission), time});
    return true;
}

}  // namespace

std::int32_t ProgressModel::GetLicenseRecord(int category, int mission) const
{
    if (!IsCategory(category))
        return 0;
    // Until the category is filled, its list can't tell a missing record from one not yet
    // received, so the read is logged and answers 0.
    if (licenseRecords[category].refreshNeeded) {
        LogError("First, do update best license test record");
        return 0;
    }
    return FindTime(licenseRecords[category].records, mission);
}

std::int32_t ProgressModel::GetLicenseBest(int category, int mission) const
{
    return IsCategory(category) ? FindTime(licenseBest[category], mission) : 0;
}

// Refused before the refresh, since SetLicenseRecords would then replace the whole list and lose
// the new time. True only if the time was added or beat the old one.
bool ProgressModel::UpdateLicenseRecord(int category, int mission, std::int32_t time)
{
    if (!IsCategory(category))
        return false;
    if (licenseRecords[category].refreshNeeded) {
        LogError("First, do update best license test record");
        return false;
    }
    return OfferTime(licenseRecords[category].records, mission, time);
}

// Works on the separate best list, which no refresh replaces, so it can be called at any time.
bool ProgressModel::UpdateLicenseBest(int category, int mission, std::int32_t time)
{
    return IsCategory(category) && OfferTime(licenseBest[category], mission, time);
}
