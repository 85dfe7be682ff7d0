#pragma once
// ProgressModel: the player's progress as the session knows it: the state groups (quest and
// event states, one digit per item), quest marks, the rewards waiting for the garage, the
// licence mission being driven and the licence test records by category. The game session holds
// one (game/session/GameSession.h), tells it what the servers send and tells the progress listeners after.
//
//     progress.SetStateGroups(groups);          // channel packet 1134, the offline profile
//     int state = progress.GetGroupState(3, 2);
//
// The state groups are sized from the ID catalog's "stateGroup" at creation. Main thread only.

#include "net/ProtocolRecords.h"

#include <cstdint>
#include <set>
#include <vector>

// A licence category's test times.
struct LicenseRecordList {
    bool refreshNeeded = true;
    std::vector<LicenseRecord> records;
};

class ProgressModel {
public:
    static constexpr int kLicenseCategoryCount = 6;
    // The state group of the licence missions, and the rewards one quest update carries at most.
    static constexpr int kLicenseMissionGroup = 0;
    static constexpr int kMaxQuestUpdateRewards = 10;
    // Reward kinds.
    static constexpr int kMissionRewardKind = 2;
    static constexpr int kPresentRewardKind = 19;
    // Quest states: 2 rewards waiting, 3 finished, 17..41 ('A'..'Y') under way.
    static constexpr int kQuestRewardsState = 2;
    static constexpr int kQuestWatchedState = 17;
    static constexpr int kMaxQuestState = 41;
    static constexpr int kChampionshipRewardKind = 20;

    // One state group per id of the catalog's "stateGroup".
    ProgressModel();

    // Digit n (1-based) of state group g; 0 past its end and (logged) for a group that is none.
    int GetGroupState(int group, int n) const;
    int GetStateGroupCount() const { return static_cast<int>(stateGroups.size()); }
    // Each entry's digits replace those of its group; an entry of a group beyond the table is
    // logged and dropped.
    void SetStateGroups(const std::vector<StateGroupEntry>& groups);
    bool HasQuestMarks() const { return !questMarks.empty(); }
    // Item n (1-based) of state group g takes state digit (0..41: '0'..'Y'); false when it
    // already had it or (logged) the group or item is none.
    bool SetGroupState(int group, int n, int digit);
    void MarkQuest(std::uint32_t key) { questMarks.insert(key); }
    bool IsQuestUnmarked(std::uint32_t key) const { return questMarks.count(key) != 0; }
    void ClearQuestMark(std::uint32_t key) { questMarks.erase(key); }
    void AddMissionRewards(int count, const RewardRecord* rewards)
    {
        missionRewards.insert(missionRewards.end(), rewards, rewards + count);
    }
    const std::vector<RewardRecord>& GetMissionRewards() const { return missionRewards; }

    // The presents (reason 19), mission rewards (2) and championship rewards (20) among the
    // rewards wait for the garage.
    void AddRewards(int count, const RewardRecord* rewards);
    // 19 presents waiting, 2 mission rewards waiting; false for other kinds.
    bool HasPendingRewards(int kind) const;
    // The waiting rewards of a kind (2, 19, 20), handed over and forgotten; empty for others.
    std::vector<RewardRecord> TakePendingRewards(int kind);

    void SetLicenseMission(std::uint32_t mission) { licenseMission = mission; }
    std::uint32_t GetLicenseMission() const { return licenseMission; }
    void SetLicenseViewDemo(bool on) { licenseViewDemo = on; }
    bool GetLicenseViewDemo() const { return licenseViewDemo; }
    // The championship race being driven: id -1 ends championship mode, any other id starts it
    // with that race.
    void SetChampionshipRace(int id, int raceIndex);
    bool IsChampionshipActive() const { return championship.active; }
    int GetChampionshipId() const { return championship.id; }
    int GetChampionshipRaceIndex() const { return championship.raceIndex; }

    // The licence id of the category of the licence mission's data; 2 without mission or data.
    int GetLicenseMissionCategory() const;
    // Whether a category still waits for its records; false (logged) beyond the six.
    bool NeedsLicenseRefresh(int category) const;
    // A category waiting for its records takes these. False (logged) for a category beyond the
    // six.
    bool SetLicenseRecords(int category, const std::vector<LicenseRecord>& records);
    // The records of a category; null (logged) for a category beyond the six.
    const std::vector<LicenseRecord>* GetLicenseRecords(int category) const;
    // A mission's recorded time; 0 when none, and 0 (logged) while the category waits for its
    // records.
    std::int32_t GetLicenseRecord(int category, int mission) const;
    std::int32_t GetLicenseBest(int category, int mission) const;
    // A time above 0 enters a mission's record when it has none or a longer one (true); refused
    // (logged, false) while the category waits for its records.
    bool UpdateLicenseRecord(int category, int mission, std::int32_t time);
    // The same for the best times, which never wait.
    bool UpdateLicenseBest(int category, int mission, std::int32_t time);

private:
    static bool IsCategory(int category);

    std::vector<StateGroupEntry> stateGroups;   // group g at index g
    std::set<std::uint32_t> questMarks;         // item << 16 | group
    std::vector<RewardRecord> presentRewards;
    std::vector<RewardRecord> missionRewards;
    std::vector<RewardRecord> championshipRewards;
    std::uint32_t licenseMission = 0;
    bool licenseViewDemo = false;
    LicenseRecordList licenseRecords[kLicenseCategoryCount];
    std::vector<LicenseRecord> licenseBest[kLicenseCategoryCount];
    struct {
        int id = -1;
        int raceIndex = 0;
        bool active = false;
    } championship;
};
