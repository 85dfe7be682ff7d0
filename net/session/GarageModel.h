#pragma once
// GarageModel: the player and the garage as the session knows them: the account's player (name,
// login id, introduction, licence, statistics), the selected car, the owned cars and parts, the
// staff and drivers, the shop's items, the balances, the driving aids, and the player's replay
// folder with the paths of the files in it. The game session holds one (net/GameSession.h),
// tells it what the servers send and tells the garage listeners after.
//
//     garage.SetPlayerInfo(info);               // channel packet 1059, the offline profile
//     garage.SpendMoney(price);                 // never below 0
//     garage.MakeTimeAttackLastPath(path, sizeof path);
//
// Replays live in "save/<folder>": the folder is the login id, or "player" and the player id
// when the name is no single safe folder name (empty, "." or "..", or holding "/", "\", ":" or
// a control character). Nothing the server sends names a path outside "save". Main thread only.

#include "car/CarGrade.h"
#include "net/ProtocolRecords.h"
#include "net/SessionHelpers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GarageModel {
public:
    // The login id holds a whole player name in UTF-8.
    static constexpr int kLoginIdSize = 3 * (kPlayerNameSize - 1) + 1;
    static constexpr std::uint32_t kTopLicenseLevel = 5;

    // The account data: name, login id (the whole name as UTF-8), the replay folder,
    // introduction, balances, licence, statistics. The club is the community's.
    void SetPlayerInfo(const PlayerInfo& info);
    // An accepted new player's name.
    void SetPlayerName(const char16_t* name);
    const char16_t* GetPlayerName() const { return playerName; }
    const char* GetLoginId() const { return loginId; }
    // The account name a login uses, cut to kLoginIdChars characters.
    void SetLoginId(const char* id);
    static constexpr int kLoginIdChars = 16;
    std::uint32_t GetPlayerId() const { return playerId; }
    std::uint32_t GetLicenseLevel() const { return licenseLevel; }
    // One level up, but 5 stays 5.
    std::uint32_t GetNextLicenseLevel() const;
    const PlayerInfoStat& GetPlayerStats() const { return playerStats; }
    // The statistics as they stand after a race.
    void SetPlayerStats(const PlayerInfoStat& stats) { playerStats = stats; }

    // The garage.
    std::uint32_t GetExtraGarageSlots() const { return garageSlots; }
    const std::vector<OwnedCar>& GetOwnedCars() const { return ownedCars; }
    const std::vector<OwnedPart>& GetOwnedParts() const { return ownedParts; }
    const std::vector<StaffItem>& GetStaffList() const { return staff; }
    const std::vector<DriverInfo>& GetDrivers() const { return drivers; }
    const std::vector<ItemInfo>& GetShopItems() const { return itemList; }
    bool IsItemListLoaded() const { return itemListLoaded; }
    std::uint32_t GetSelectedCarItemId() const { return selectedCarItemId; }
    std::uint32_t GetSelectedCarId() const { return selectedCarId; }
    std::uint32_t GetSelectedCarGrade() const { return selectedCarGrade; }
    // A day passed: every staff contract with days left loses one (those at 0 stay listed).
    void PassDay();
    void SetTestDriveStatus(std::uint32_t status) { testDriveStatus = status; }
    std::uint32_t GetTestDriveStatus() const { return testDriveStatus; }

    // Balances are kept in 64 bits; the wire carries 32.
    std::int64_t GetMoney() const { return money; }
    std::int64_t GetCash() const { return cash; }
    void AddMoney(std::int64_t amount);
    // Spending more than the balance leaves 0 (logged).
    void SpendMoney(std::int64_t amount);
    void SpendCash(std::int64_t amount);

    // The driving aids and the guide state from the settings.
    void LoadDrivingAids();
    const DrivingAids& GetDrivingAids() const { return drivingAids; }
    const GuideState& GetGuideState() const { return guideState; }

    // The replay folder and the paths in it, written into out (size bytes).
    const char* GetReplayFolderName() const { return replayFolder; }
    // Creates "save" and the replay folder (existing ones count); whether the second is there.
    bool MakeSaveFolder() const;
    void MakeTimeAttackLastPath(char* out, std::size_t size) const;
    void MakeMyBestReplayPath(char* out, std::size_t size, int courseId, int carId) const;
    void MakeCarBestReplayPath(char* out, std::size_t size, int courseId, int carId) const;
    // "Transfer.tmp": a download is written there and renamed to its name only when complete.
    void MakeTransferPath(char* out, std::size_t size) const;

    // The offline profile's state.
    void SetOwnedCars(const std::vector<OwnedCar>& cars) { ownedCars = cars; }
    void SetOwnedParts(const std::vector<OwnedPart>& parts) { ownedParts = parts; }
    void SetStaffAndDrivers(const std::vector<StaffItem>& members, const std::vector<DriverInfo>& driverList);
    // Selects the owned car of that item id with its car grade (0..5); an item id the garage
    // does not hold selects none.
    void SelectCar(std::uint32_t itemId, std::uint32_t carGrade);
    // The unlocked shop items; the list counts as loaded.
    void SetItemList(const std::vector<ItemInfo>& items);
    // The offline item-id counter: the next item id to hand out.
    std::uint32_t GetItemCounter() const { return itemCounter; }
    void SetItemCounter(std::uint32_t next) { itemCounter = next; }

private:
    void MakeReplayPath(char* out, std::size_t size, const char* name) const;

    char loginId[kLoginIdSize] = {};
    char replayFolder[kLoginIdSize] = {};
    char16_t playerName[kPlayerNameSize] = {};
    char16_t introduction[kIntroductionSize] = {};
    std::uint32_t playerId = 0;
    std::uint32_t selectedCarItemId = 0;   // 0: no owned car
    std::uint32_t selectedCarId = 0;       // 0: no car
    std::uint32_t selectedCarGrade = kNoCarGrade;
    std::vector<OwnedCar> ownedCars;
    std::vector<OwnedPart> ownedParts;
    std::vector<StaffItem> staff;
    std::vector<ItemInfo> itemList;
    bool itemListLoaded = false;
    std::string shopName;
    std::uint32_t garageSlots = 0;
    std::uint32_t itemCounter = 1;         // the next item id handed out offline
    std::vector<DriverInfo> drivers;
    std::uint32_t licenseLevel = 0;
    std::int64_t money = 0;
    std::int64_t cash = 0;
    std::uint32_t eventStatus = 0;
    DrivingAids drivingAids;
    GuideState guideState;
    PlayerInfoStat playerStats;
    std::uint32_t testDriveStatus = 0;
    struct {
        std::uint32_t value = 0;
        std::uint32_t secondValue = 0;
        std::uint32_t carItemId = 0;
        bool active = false;
    } testDrive;
};
