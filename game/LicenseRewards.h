#pragma once
// The licence tests' rewards: what raising a mission's medal earns, for the mission itself and,
// once every mission of its licence holds that medal, for the licence. The tables are read once
// from "licenseReward" and "license" of the data root when the game session is made; offline the
// session computes the rewards of a result with GetLicenseRewards (online the server decides).
//
//     if (!LoadLicenseData()) ...                  // one log line says what is wrong
//     if (IsLicenseCentreOpen()) ChangeScene("license");
//     RewardRecord rewards[kMaxLicenseRewards];
//     int count = GetLicenseRewards(mission, oldMedal, newMedal, rewards, context);
//
// Main thread only.

#include "game/GameDataHelpers.h"
#include "net/ProtocolRecords.h"

#include <cstdint>
#include <functional>

constexpr int kMaxLicenseRewards = 10;
constexpr int kLicenseMissionCapacity = 200;   // mission ids 0..199
constexpr int kLicenseCount = 6;
constexpr std::int32_t kMissionRewardReason = 2;
// Licence and mission rewards: the garage's layout; the reason word is set per list.
inline constexpr RewardRowOwner kLicenseRewardRows{
    "license", 0,
    RewardKindBits({kRewardMoney, kRewardLicense, kRewardCar, kRewardPart, kRewardCarUnlock, kRewardPartUnlock}), false};

// The data files the tables are read from, under "Data/".
constexpr const char* kLicenseDataFiles[] = {"licenseReward.g", "license.g"};

// Builds every table; false (logged) when a file is missing or damaged since the build, a
// licence name is unknown or a mission has no id: then no table holds anything.
bool LoadLicenseData();
// False once a load failed: the licence centre is then closed (the licence scene, the garage's
// licence tests and the first start's way through them) and the game goes on without it.
bool IsLicenseCentreOpen();
void ClearLicenseRewards();
// 3 x licence + medal - 1 for licences 1..5; medal - 1 otherwise.
int LicenseRewardIndex(int licenseId, int medal);
// The licence of a mission (0 when none).
int GetMissionLicense(int missionId);

// What the reward computation asks of the session.
struct LicenseRewardContext {
    std::function<int(int missionId)> missionMedal;   // the mission's digit of state group 0
    std::function<std::uint32_t()> nextItemId;        // hands out the next item id
};
// The session's (state group 0 and its item counter).
LicenseRewardContext SessionLicenseRewardContext();

// The rewards of a mission whose medal rises from oldMedal to newMedal, at most 10, into rewards;
// their count. A mission of no licence (or of licence 0) earns nothing (logged).
int GetLicenseRewards(int missionId, int oldMedal, int newMedal, RewardRecord* rewards,
                      const LicenseRewardContext& context);
