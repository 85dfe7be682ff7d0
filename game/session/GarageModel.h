#pragma once
// GarageModel: the player and the garage as the session knows them: the account's player (name,
// login id, introduction, licence, statistics), the selected car, the owned cars and parts, the
// staff and drivers, the shop's items, the balances, the driving aids, and the player's replay
// folder with the paths of the files in it. The game session holds one (game/session/GameSession.h) and
// attaches the room, the mode and the listeners to it.
//
// The garage's requests (game/session/GarageOperations.cpp) have one shape: the model changes
// what it can, then hands the request to its link (game/session/SessionLinks.h). Online that is
// one channel message and the answer arrives later at an update method (OnBuyCarResult,
// OnBuyPartsResult...); offline the link hands out item ids (the counter holds the next one) and
// calls that same update method at once, so the listener hears the same event either way. Only
// a result of 0 changes the model. It asks the game's rules (game/PartRules.h) and car
// statistics (game/CarStats.h) directly.
//
//     garage.SetPlayerInfo(info);               // channel packet 1059, the offline profile
//     garage.SpendMoney(price);                 // never below 0
//     garage.BuyCar(carId, paintPartId, flag);  // online P_BUY_CAR; offline bought at once
//     garage.MakeTimeAttackLastPath(path, sizeof path);
//
// Replays live in "save/<folder>": the folder is the login id, or "player" and the player id
// when the name is no single safe folder name (empty, "." or "..", or holding "/", "\", ":" or
// a control character). Nothing the server sends names a path outside "save". Main thread only.

#include "car/CarGrade.h"
#include "net/ProtocolRecords.h"
#include "game/session/SessionHelpers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class GarageLink;
class OfflineModel;
class RoomModel;
class SessionListeners;
struct StaffUpdate;

// A car as the garage has it built: the car, the owned item (0 for a bare car), the part id and
// owned item of each part type, and the decal ({part id, flag}) and decal item of each location.
struct OwnedCarSetup {
    std::uint32_t carId = 0;
    std::uint32_t itemId = 0;
    std::uint32_t parts[kPartTypeCount] = {};
    std::uint32_t partItems[kPartTypeCount] = {};
    SeatDecal decals[kDecalSlotCount] = {};
    std::uint32_t decalItems[kDecalSlotCount] = {};
};

class GarageModel {
public:
    // The login id holds a whole player name in UTF-8.
    static constexpr int kLoginIdSize = 3 * (kPlayerNameSize - 1) + 1;
    static constexpr std::uint32_t kTopLicenseLevel = 5;
    // The states of an owned part, and the answer to a renewal that renewed.
    static constexpr std::uint32_t kPartFitted = 0;
    static constexpr std::uint32_t kPartStored = 1;
    static constexpr std::uint32_t kPartBought = 4;
    static constexpr std::uint8_t kStaffRenewed = 7;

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
    // A licence reward: the level, and the new-licence flag when it is the first licence.
    void GrantLicense(std::uint32_t level)
    {
        licenseLevel = level;
        newLicense = newLicense || level == 1;
    }
    bool HasNewLicense() const { return newLicense; }
    // An unlocked shop item of a reward.
    void AddItem(const ItemInfo& item) { itemList.push_back(item); }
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
    std::uint32_t GetSelectedCarFlag() const { return selectedCarFlag; }
    std::uint32_t GetSelectedCarId() const { return selectedCarId; }
    // The selected car's class (0..5; 6 none), rating, mass (kg), power (PS) and drive type (0
    // "FF", 1 "FR", 2 "MR", 3 "4WD"), from the car's statistics.
    std::uint32_t GetSelectedCarClass() const { return selectedCarClass; }
    std::uint32_t GetSelectedCarRating() const { return selectedCarRating; }
    float GetSelectedCarMass() const { return selectedCarMass; }
    float GetSelectedCarPower() const { return selectedCarPower; }
    std::uint32_t GetSelectedCarDriveType() const { return selectedCarDriveType; }
    // A day passed: every staff contract with days left loses one (those at 0 stay listed).
    void PassDay();
    void SetTestDriveStatus(std::uint32_t status) { testDriveStatus = status; }
    std::uint32_t GetTestDriveStatus() const { return testDriveStatus; }
    // The car shop's test drive: the car driven, the maker list's index and the owned car
    // selected before; a car id of 0 clears it. The garage opens the car shop while it is set.
    void SetTestDrive(std::uint32_t carId, std::uint32_t makerIndex, std::uint32_t carItemId)
    {
        testDrive.value = carId;
        testDrive.secondValue = makerIndex;
        testDrive.carItemId = carItemId;
        testDrive.active = carId != 0;
    }
    bool IsTestDriveReturn() const { return testDrive.active; }
    std::uint32_t GetTestDriveCar() const { return testDrive.value; }
    std::uint32_t GetTestDriveMakerIndex() const { return testDrive.secondValue; }
    std::uint32_t GetTestDriveCarItem() const { return testDrive.carItemId; }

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
    // Marks a guide read and keeps the set in the setting "guideState"; an id outside the set is
    // refused (false).
    bool MarkGuideSeen(int guideId);

    // The replay folder and the paths in it, written into out (size bytes).
    const char* GetReplayFolderName() const { return ReplayFolder(); }
    // Creates "save" and the replay folder (existing ones count); whether the second is there.
    bool MakeSaveFolder() const;
    void MakeTimeAttackLastPath(char* out, std::size_t size) const;
    void MakeMyBestReplayPath(char* out, std::size_t size, int courseId, int carId) const;
    void MakeCarBestReplayPath(char* out, std::size_t size, int courseId, int carId) const;
    // The race's recording "Temp.qvr", the last race "LastReplay.qvr", a licence test's best run
    // "License-%03d.qvr" and the dated name "RZ YYYY-MM-DD HHhMMm.qvr" of the local time now.
    void MakeTempReplayPath(char* out, std::size_t size) const;
    void MakeLastReplayPath(char* out, std::size_t size) const;
    void MakeLicenseReplayPath(char* out, std::size_t size, int missionId) const;
    void MakeReplayFileName(char* out, std::size_t size) const;
    // "<name>.qvr" in the replay folder. False (out empty, logged) when name is not one safe file
    // name (empty, "." or "..", a separator, a colon or a control character) or the path does
    // not fit in size bytes: a path is never cut.
    bool MakeNamedReplayPath(char* out, std::size_t size, const char* name) const;
    // The paths of the replay folder's ".qvr" files, sorted by name (appended to paths).
    void ListReplayFiles(std::vector<std::string>& paths) const;

    // The offline profile's state.
    void SetOwnedCars(const std::vector<OwnedCar>& cars) { SetOwnedCars(static_cast<int>(cars.size()), cars.data()); }
    void SetOwnedParts(const std::vector<OwnedPart>& parts);
    void SetStaffAndDrivers(const std::vector<StaffItem>& members, const std::vector<DriverInfo>& driverList);
    // The unlocked shop items; the list counts as loaded; the listener hears it with the shop
    // that asked last.
    void SetItemList(const std::vector<ItemInfo>& items);

    // What the model works with: the room (the own seat's car), the mode and the listeners. Any
    // may be null (a model on its own: online, no room, nobody listening).
    void Attach(RoomModel* roomModel, const OfflineModel* offlineModel, const SessionListeners* sessionListeners);

    // Cars (channel packets 1060 to 1065, 1077 to 1080, 1089) --------------------------------------
    // Replaces the owned cars (and their statistics) and tells the listener. A garage holds
    // kMaxOwnedCars: the rest is refused with one line, as is an item listed twice.
    void SetOwnedCars(int count, const OwnedCar* cars);
    // Appends a car (an item already held is logged and not added twice); with computeStats its
    // statistics are built. The only car is selected. A full garage refuses it (one line until it
    // has room again). Whether it was added.
    bool AddOwnedCar(const OwnedCar& car, bool computeStats);
    // Refuses the last car ("Cann't sell a last car or have no car.") and unknown ones; the
    // selection moves to another car; the car's parts and statistics go with it.
    bool RemoveOwnedCar(std::uint32_t itemId);
    // Whether the car was sold (removed and the sale sent).
    bool SellCar(std::uint32_t itemId);
    const OwnedCar* FindOwnedCar(std::uint32_t itemId) const;
    std::uint32_t FindOwnedCarWear(std::uint32_t itemId) const;
    int GetOwnedCarCount() const { return static_cast<int>(ownedCars.size()); }
    // Online: the car's digest and P_BUY_CAR ("Cannot make checksum[car=%d]." and nothing sent
    // when no digest can be made); offline the purchase is made here. flag goes on the wire; an
    // offline car starts unworn.
    void BuyCar(std::uint32_t carId, std::uint32_t paintPartId, std::uint32_t flag);
    void OnBuyCarResult(std::uint8_t result, std::uint32_t carId, std::uint32_t itemId, std::uint32_t wear,
                        std::uint32_t paintPartId, std::uint32_t paintItemId);
    void PresentCar(const char16_t* receiver, const char16_t* title, const char16_t* message, std::uint32_t carId,
                    std::uint32_t value, std::uint32_t flag);
    // The repair request carries the class of the car repaired.
    void RepairCar(std::uint32_t itemId);
    // Result 0: the damage is paid (by the repaired car's class) and cleared, the lifespan kept.
    void OnRepairResult(std::uint8_t result, std::uint32_t itemId);
    void ReportCarWear(std::uint32_t itemId, std::uint32_t wear);
    void BuyGarageSlot();
    void OnGarageResult(int kind, int value);
    // False when the money does not cover it; the balance changes with the server's next info.
    bool PayFee(std::uint32_t amount);

    // The selection ---------------------------------------------------------------------------------
    // An owned item id selects that car (one not owned is logged and changes nothing), 0 clears
    // the selection, a negative one does nothing. In a room on a driver seat the seat takes the
    // car. flag is kept as given.
    void SelectCar(std::int64_t itemId, std::uint32_t flag);
    void SelectBasicCar(std::uint32_t carId);
    // The selection's class, rating, mass, power and drive type from the statistics.
    void RefreshSelectedCar();
    // The setup of an owned car (fromOwnedCar; false when not owned) or of a bare car's defaults.
    // Parts of type 45 or more and decals at location 144 or more are never placed.
    bool MakeCarSetup(bool fromOwnedCar, std::uint32_t id, OwnedCarSetup& setup) const;

    // Parts (channel packets 1067, 1073 to 1075, 1087, 1088, 1092, 1150, 1151) ----------------------
    // The offline profile's list replaces the parts; a page of P_OWNED_PARTS adds to them (page 1
    // empties them first). Records of unknown parts, parts of a car without a parent, part types of
    // 45 or more and decals at locations of 144 or more are skipped with a warning. After the
    // last page: the statistics, the selection, and the listener's OnCarPartsChanged. Beyond
    // kMaxOwnedParts parts the rest is refused (one line until there is room again).
    void OnOwnedParts(int page, bool lastPage, int count, const OwnedPart* parts);
    // One part joins (a gift): checked and capped as above; its car's statistics, the selection and
    // the listener's OnCarPartsChanged follow.
    void AddOwnedPart(const OwnedPart& part);
    // More than one packet holds (178) is refused with a log line and nothing sent.
    void BuyParts(std::uint32_t carId, int count, const OwnedPart* parts);
    void OnBuyPartsResult(std::uint8_t result, int count, const OwnedPart* parts);
    void OnPartResult(std::uint8_t result, std::uint32_t carId, std::uint32_t partType, std::uint32_t partId,
                      std::uint32_t itemId, std::uint32_t flag);
    void InstallPart(std::uint32_t carItemId, std::uint32_t partType, std::uint32_t partId);
    void UseBooster(std::uint32_t partType, std::uint32_t partId);
    void RemoveDecal(std::uint32_t carItemId, std::uint32_t location);
    // The own seat's part of a global type (36, 38, 39).
    void ChangePart(std::uint32_t partType, std::uint32_t partId);
    void OnSeatPart(int seat, int partType, int partId);
    void GetPartsOfType(std::uint32_t partType, std::vector<OwnedPart>& list) const;
    bool OwnsPart(std::uint32_t partType, std::uint32_t partId) const { return FindPartItem(partType, partId) != 0; }
    std::uint32_t CountOwnedParts(std::uint32_t partType, std::uint32_t partId) const;
    std::uint32_t FindDecalItem(std::uint32_t carItemId, std::uint32_t location) const;
    std::uint32_t FindPartItem(std::uint32_t partType, std::uint32_t partId) const;

    // Items (channel packets 1070, 1071) ---------------------------------------------------------------
    void RequestItemList(const char* shop);
    // Unknown part data counts as locked (logged); a locked part is free once an item unlocks it.
    bool IsPartLocked(std::uint32_t carId, std::uint32_t partType, std::uint32_t partId) const;
    void SetDrivingAids(const DrivingAids& aids);

    // Staff and drivers (channel packets 1068, 1069, 1081 to 1086, 1091) ------------------------------
    void SetStaffAndDrivers(int staffCount, const StaffItem* members, int driverCount, const DriverInfo* driverList);
    // Updates or adds the staff it carries (and their drivers' DriverInfo) by item id; the rest stay.
    void OnStaffUpdate(const StaffUpdate& update);
    const StaffItem* FindStaff(int staffType, int staffId) const;
    bool HasStaff(int staffType, int staffId) const { return FindStaff(staffType, staffId) != nullptr; }
    bool IsStaffInstalled(int staffType, int staffId) const;
    int GetInstalledDriverId() const;
    int GetDefaultDriverId() const;
    const StaffItem* GetInstalledDriver() const;
    const DriverInfo* GetStaffAttributes(int itemId) const;
    const DriverInfo* GetInstalledDriverInfo() const;
    void InstallStaff(int staffType, int staffId);
    void HireStaff(int count, const StaffItem* members);
    void OnHireStaffResult(std::uint8_t result, int count, const StaffItem* members);
    void RenewStaff(int count, const IdPair* entries);
    void OnRenewStaffResult(std::uint8_t code, int count, const IdPair* entries);
    void RemoveStaff(const StaffItem& member);
    void ConsumeStaffRaces();
    void GetEffectiveDriverStats(DriverInfo& out) const;
    int GetTotalAttraction() const;
    void UpdateInstalledDriver(const DriverInfo& record);
    // The offline item-id counter: the next item id to hand out.
    std::uint32_t GetItemCounter() const { return itemCounter; }
    void SetItemCounter(std::uint32_t next) { itemCounter = next; }

private:
    // The offline answers hand out item ids and answer through the listeners.
    friend class OfflineGarage;
    void MakeReplayPath(char* out, std::size_t size, const char* name) const;
    // The replay folder's name, "offline" before any player is known.
    const char* ReplayFolder() const;
    // Where the requests go: the wire, or the offline answers (online when no mode is attached).
    const GarageLink& Link() const;
    std::uint32_t NextItemId() { return itemCounter++; }
    void ComputeCarStat(std::uint32_t itemId);
    void RecomputeAllCarStats();
    // Whether a record may join the owned parts (logged when not).
    bool AcceptPart(const OwnedPart& part) const;
    // Whether the parts are below kMaxOwnedParts (said once when not).
    bool HasRoomForPart(const OwnedPart& part);
    void PutSelectionInSeat(const OwnedCarSetup& setup, bool owned);

    RoomModel* room = nullptr;
    const OfflineModel* offline = nullptr;
    const SessionListeners* listeners = nullptr;

    char loginId[kLoginIdSize] = {};
    char replayFolder[kLoginIdSize] = {};
    char16_t playerName[kPlayerNameSize] = {};
    char16_t introduction[kIntroductionSize] = {};
    std::uint32_t playerId = 0;
    std::uint32_t selectedCarItemId = 0;   // 0: no owned car
    std::uint32_t selectedCarId = 0;       // 0: no car
    std::uint32_t selectedCarClass = kNoCarGrade;
    std::uint32_t selectedCarRating = 0;
    float selectedCarMass = 0.0f;
    float selectedCarPower = 0.0f;
    std::uint32_t selectedCarDriveType = 0;
    std::uint32_t selectedCarFlag = 0;
    std::vector<OwnedCar> ownedCars;        // at most kMaxOwnedCars
    std::vector<OwnedPart> ownedParts;      // at most kMaxOwnedParts
    bool carsFullSaid = false;              // a refused car was logged since the garage was full
    bool partsFullSaid = false;
    std::vector<StaffItem> staff;
    std::vector<ItemInfo> itemList;
    bool itemListLoaded = false;
    std::string shopName;
    std::uint32_t garageSlots = 0;
    std::uint32_t itemCounter = 1;         // the next item id handed out offline
    std::vector<DriverInfo> drivers;
    std::uint32_t licenseLevel = 0;
    bool newLicense = false;                // a reward granted licence level 1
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
