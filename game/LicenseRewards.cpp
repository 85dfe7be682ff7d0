/*
 * Turns a rise of a licence mission's medal into a list of reward records. Loading fills one set
 * of file-wide tables from the data tree: rewards per mission, rewards per licence, and which
 * missions belong to which licence. GetLicenseRewards then walks the medals gained, first through
 * the mission's own list and then through its licence's, and Append copies each match out, drawing
 * item ids through the caller's context. A load must have succeeded first: with empty tables a
 * mission has licence 0 and earns nothing.
 */
#include "game/LicenseRewards.h"

#include "core/DataCheck.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "game/GameDataHelpers.h"
#include "game/PartRules.h"
#include "game/session/GarageModel.h"
#include "game/session/ProgressModel.h"
#include "game/session/SessionModels.h"
#include "net/RecordKinds.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct LicenseReward {
    int medal = 0;
    RewardRecord words;
};

struct LicenseTable {
    std::vector<int> missions;                 // file order
    std::vector<LicenseReward> rewards;        // head first: the reverse of file order
};

// Mission arrays are indexed by mission id, licence arrays by licence id. A 0 in missionLicense
// also marks an id that no mission claimed, since the array starts zeroed.
struct Tables {
    std::vector<LicenseReward> missionRewards[kLicenseMissionCapacity];   // head first
    int missionLicense[kLicenseMissionCapacity] = {};
    bool hasLicense[kLicenseCount] = {};
    LicenseTable licenses[kLicenseCount];
    bool loaded = false;
};

Tables gLicenseTables;
// The last load failed: the licence centre is closed for the run.
bool gCentreClosed = false;


// Each accepted row goes to the front, so rows A, B, C are kept, and later handed out, as C, B, A.
// A row that ReadRewardRow refuses is left out without failing the load.
void ReadMedals(const DataNode& owner, std::vector<LicenseReward>& list, int licenseId, bool mission)
{
    for (const DataNode* medalNode = owner.FirstChild(); medalNode; medalNode = medalNode->Next()) {
        const int medal = MedalFromName(medalNode->Name());
        RewardRowOwner owner = kLicenseRewardRows;
        owner.reason = mission ? kMissionRewardReason : LicenseRewardIndex(licenseId, medal);
        for (const DataNode* reward = medalNode->FirstChild(); reward; reward = reward->Next()) {
            LicenseReward entry{medal, RewardRecord()};
            if (ReadRewardRow(reward, owner, entry.words))
                list.insert(list.begin(), entry);
        }
    }
}

// Appends one reward (two for a car with a paint to draw); false when the list is full.
bool Append(const LicenseReward& reward, RewardRecord* out, int& count, int missionId, const char* phase,
            const LicenseRewardContext& context)
{
    // A car needs two free slots because a paint part may follow it: with 9 of 10 filled a part
    // still fits, but a car is refused even if no paint would be drawn.
    const bool car = reward.words.kind == kRewardCar;
    if (count >= kMaxLicenseRewards || (car && count >= kMaxLicenseRewards - 1)) {
        LogError("Too many rewards (during %s rewards); questId=%d", phase, missionId);
        return false;
    }
    RewardRecord r = reward.words;
    const auto next = [&context]() { return context.nextItemId ? std::int32_t(context.nextItemId()) : 0; };
    if (r.kind == kRewardPart)
        r.payload[0] = next();
    out[count++] = r;
    if (car) {
        // The car takes its item id before the paint does, so that the paint can name its car in
        // payload[4]. If the next id is 41, the car gets 41 and the paint 42; when no paint is
        // drawn, 42 stays unused.
        r.payload[1] = next();
        out[count - 1] = r;
        const int paint = GetRandomCarPart(r.payload[0], kPartPaint, false);
        if (paint > 0) {
            RewardRecord part;
            part.kind = kRewardPart;
            part.reason = r.reason;
            part.payload[0] = next();
            part.payload[1] = r.payload[0];
            part.payload[2] = kPartPaint;
            part.payload[3] = paint;
            part.payload[4] = r.payload[1];
            out[count++] = part;
        }
    }
    return true;
}

}  // namespace

int LicenseRewardIndex(int licenseId, int medal)
{
    // Medals 1..3 give 3..5 for licence 1 and 15..17 for licence 5, so licences 1..5 never share
    // an index.
    return licenseId >= 1 && licenseId <= 5 ? 3 * licenseId + medal - 1 : medal - 1;
}

int GetMissionLicense(int missionId)
{
    // The range check also protects GetLicenseRewards, which indexes missionRewards by the same id
    // once this has returned a licence other than 0.
    return missionId >= 0 && missionId < kLicenseMissionCapacity ? gLicenseTables.missionLicense[missionId] : 0;
}

namespace {

// Licences are read before missions because the second pass looks at hasLicense. A false return
// can leave the tables half filled, so the caller has to empty them.
bool ReadTables()
{
    DataNode* root = GetDataRoot();
    const DataNode* rewards = root ? root->Find("licenseReward") : nullptr;
    if (!rewards) {
        LogError("Failed to find 'licenseReward' in the resourceStore");
        return false;
    }
    for (const DataNode* license = rewards->FirstChild(); license; license = license->Next()) {
        const int id = LicenseIdFromName(license->Name());
        if (id < 0 || id >= kLicenseCount) {
            LogError("Invalid mission category; category=%s", license->Name());
            return false;
        }
        gLicenseTables.hasLicense[id] = true;
        ReadMedals(*license, gLicenseTables.licenses[id].rewards, id, false);
    }
    const DataNode* missions = root->Find("license");
    if (!missions) {
        LogError("Failed to find 'license' in the resourceStore");
        return false;
    }
    for (const DataNode* mission = missions->FirstChild(); mission; mission = mission->Next()) {
        const std::string name = std::string("license.") + mission->Name();
        const int id = IdCatalog::IdOf("mission", name.c_str());
        if (id < 0) {
            LogError("Mission has no id in id.g; mission=%s", name.c_str());
            return false;
        }
        if (id >= kLicenseMissionCapacity) {
            LogError("Mission id out of range; mission=%s id=%d", name.c_str(), id);
            return false;
        }
        const char* category = mission->GetString("category", "beginner");
        const int license = LicenseIdFromName(category);
        if (license < 0 || license >= kLicenseCount) {
            LogError("Invalid mission category; category=%s", category);
            return false;
        }
        // A licence without a node in licenseReward has nothing to hand out, so its missions need
        // no listing; they still keep their licence and their own rewards.
        if (gLicenseTables.hasLicense[license])
            gLicenseTables.licenses[license].missions.push_back(id);
        gLicenseTables.missionLicense[id] = license;
        if (const DataNode* reward = mission->Find("reward"))
            ReadMedals(*reward, gLicenseTables.missionRewards[id], license, true);
    }
    return true;
}

}  // namespace

bool LoadLicenseData()
{
    ClearLicenseRewards();
    gLicenseTables = Tables{};
    // Closed until the load reaches its end, so that each early return leaves it closed.
    gCentreClosed = true;
    // Half a table would hand out some medals' rewards and not others: all or nothing.
    for (const char* file : kLicenseDataFiles) {
        if (IsDataFileDamaged(file)) {
            LogError("LicenseRewards: licence data damaged, not used; file=Data/%s", file);
            return false;
        }
    }
    if (!ReadTables()) {
        gLicenseTables = Tables{};
        return false;
    }
    gLicenseTables.loaded = true;
    gCentreClosed = false;
    return true;
}

bool IsLicenseCentreOpen()
{
    // Also true before the first load, as the flag starts out false.
    return !gCentreClosed;
}

// Empties just the per-mission lists; the licence lists, the mission to licence map and the loaded
// flag stay.
void ClearLicenseRewards()
{
    if (!gLicenseTables.loaded)
        return;
    for (auto& list : gLicenseTables.missionRewards)
        list.clear();
}

// Both functions look their model up when called, so the context holds no pointer to either.
// Without the model they give 0.
LicenseRewardContext SessionLicenseRewardContext()
{
    LicenseRewardContext context;
    context.missionMedal = [](int mission) {
        const ProgressModel* progress = GetProgressModel();
        return progress ? progress->GetGroupState(0, mission) : 0;
    };
    context.nextItemId = []() -> std::uint32_t {
        GarageModel* garage = GetGarageModel();
        if (!garage)
            return 0;
        const std::uint32_t id = garage->GetItemCounter();
        garage->SetItemCounter(id + 1);
        return id;
    };
    return context;
}

int GetLicenseRewards(int missionId, int oldMedal, int newMedal, RewardRecord* rewards,
                      const LicenseRewardContext& context)
{
    const int license = GetMissionLicense(missionId);
    if (license == 0) {
        LogError("Invalid license mission/quest (no category); questId=%d", missionId);
        return 0;
    }
    int count = 0;
    // Medals already held are not paid again: from 1 to 3 this pays 2 and 3, and an equal or lower
    // new medal pays nothing.
    for (int m = oldMedal + 1; m <= newMedal; ++m)
        for (const LicenseReward& reward : gLicenseTables.missionRewards[missionId])
            if (reward.medal == m && !Append(reward, rewards, count, missionId, "mission", context))
                return count;
    if (!gLicenseTables.hasLicense[license])
        return count;
    const LicenseTable& table = gLicenseTables.licenses[license];
    for (int m = oldMedal + 1; m <= newMedal; ++m) {
        bool all = true;
        // The mission itself is skipped, as its stored medal may still be the old one. If it rises
        // to 3 while the others hold 2 and 3, the licence pays for medal 2 but not for 3.
        for (int other : table.missions)
            if (other != missionId && (!context.missionMedal || context.missionMedal(other) < m))
                all = false;
        if (!all)
            continue;
        for (const LicenseReward& reward : table.rewards)
            if (reward.medal == m && !Append(reward, rewards, count, missionId, "category", context))
                return count;
    }
    return count;
}
