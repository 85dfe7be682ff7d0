#pragma once
// The offline player profile: in offline play the player's whole state lives in one scrambled
// .g file, "save/player.g" (name, licence, money, garage slots, owned cars and parts, staff and
// drivers, unlocked shop items, progress digits, offline race settings, best laps and medals).
//
// OfflineProfile reads the file into a ProfileData (what the game session takes) and the
// ProfileTables (best laps, medals), and writes them back. It keeps the tree it loaded: a save
// rewrites the keys it owns in that tree and writes it through the safe writer, so the keys it
// does not own (name, course, channelType, eventStatus, playerInfoStat) keep what the file held,
// even when the file has gone meanwhile.
//
//     OfflineProfile profile;
//     if (!profile.Exists()) profile.Create(u"Racer", counter);
//     ProfileData data;
//     if (profile.Load(data, GetProfileTables())) ... hand data to the session ...
//     ... after a race, a purchase, at shut-down:
//     profile.Save(data, GetProfileTables());      // nothing before a load ran to its end
//
// The file opens with a check line, "check" and the MD5 of the text after it, verified on every
// load. A file that is not as it was written (cut short, a byte changed, no check and no player's
// name, larger than kMaxProfileBytes, or text that does not parse) is damaged: it is kept aside
// (core/FileSystem.h KeepDamagedFile: "<path>.bad", earlier copies moved up, never replaced),
// removed from its place with one log line, and the load says where it went (KeptAside) so that
// the player is told; a new player is never written over one that could not be kept aside.
// Values the game cannot hold are refused one by one, each with one log line: numbers outside
// their fields or ranges (money 0..2^31-1, garage slots 0..255, ...), entries beyond what the
// game holds (kMaxOwnedCars cars, kMaxOwnedParts parts, kMaxListedStaff staff and drivers,
// kMaxUnlockedItems items), lists whose count disagrees with their entries, item ids beyond the
// stored counter and out-of-range table entries; the file as it was is then kept aside before it
// is written again. A file of the older form, without the check, is read once and written back
// with one. Main thread only.

#include "net/GarageMessages.h"
#include "net/ProtocolRecords.h"
#include "net/RecordKinds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DataNode;
class ProfileTables;

// The default place of the profile.
constexpr const char kOfflineProfilePath[] = "save/player.g";
// State-group items 1..199 are saved.
constexpr int kStateGroupItems = 199;
// A staff name keeps at most 31 characters.
constexpr int kStaffNameChars = kStaffNameSize - 1;
// No profile the game writes comes near this (every list full is about 12 MB).
constexpr std::uint64_t kMaxProfileBytes = 32u * 1024 * 1024;
// Unlocked shop items kept: as many as the parts a garage holds.
constexpr int kMaxUnlockedItems = kMaxOwnedParts;

// What the profile gives the game session and takes back from it.
struct ProfileData {
    PlayerInfo info;                    // name, licence id, money, slots, event status, statistics
    std::uint32_t courseId = 1;
    std::uint32_t gameMode = kGameModeRace;   // or kGameModeTimeAttack
    std::vector<OwnedCar> cars;
    std::vector<OwnedPart> parts;
    std::vector<StaffItem> staff;
    std::vector<DriverInfo> drivers;
    std::uint32_t currentCar = 0;       // item id of the selected car
    std::uint32_t itemCounter = 1;      // the next item id to hand out
    std::vector<StateGroupEntry> stateGroups;   // group g at index g
    std::int32_t numAis = 3;
    std::int32_t difficulty = 2;
    std::int32_t aiCarLimit = 1;
    bool hasItemList = false;           // the file has "unlock"
    std::vector<ItemInfo> items;
    // The player's friends and muted players ("friends", "mutes": name and player id); offline
    // nobody on them is ever online.
    std::vector<CommunityMember> friends;
    std::vector<CommunityMember> mutes;
};

class OfflineProfile {
public:
    explicit OfflineProfile(std::string path = kOfflineProfilePath);
    ~OfflineProfile();
    OfflineProfile(const OfflineProfile&) = delete;
    OfflineProfile& operator=(const OfflineProfile&) = delete;

    const std::string& GetPath() const { return path; }
    bool Exists() const;

    // Writes a new player's file (creating its folder): the name, licence "tutorial", money 1000,
    // three garage slots and the player as the one installed driver, with the skills of
    // "staff.driver1". itemCounter becomes the next free item id.
    bool Create(const char16_t* name, std::uint32_t& itemCounter);
    // Fills data and tables from the file; false when there is none, or when it was damaged
    // and set aside (KeptAside then names the copy, or is empty when none could be made).
    bool Load(ProfileData& data, ProfileTables& tables);
    // Where the last load kept the file as it was: the damaged file it refused, or the file
    // whose values it refused before writing it again; empty when it kept nothing.
    const std::string& KeptAside() const { return keptAside; }
    // The last load found the file damaged and could not keep it aside: it stays in its place,
    // and Create refuses to write over it while it is there.
    bool IsDamagedInPlace() const { return damagedInPlace; }
    // Writes data and tables into the tree kept since the load; false before a load ran to its
    // end, or when the write failed.
    bool Save(const ProfileData& data, const ProfileTables& tables);
    bool IsLoaded() const { return loaded; }
    // Forgets the loaded tree: saves are refused until the next load.
    void Unload();

    // The steps, each on a tree (tests, tools, the benchmark). ReadTree gives the number of
    // values it refused or mended (each logged).
    static int ReadTree(const DataNode& tree, ProfileData& data, ProfileTables& tables);
    static void WriteTree(DataNode& tree, const ProfileData& data, const ProfileTables& tables);

private:
    // Keeps the damaged file aside and removes it (logged); false.
    bool SetAside(const std::string& problem);

    std::string path;
    std::unique_ptr<DataNode> tree;   // the file as loaded, rewritten by each save
    bool loaded = false;
    std::string keptAside;            // see KeptAside
    bool damagedInPlace = false;      // the last load found a damaged file it could not keep aside
};

// The process's profile (the game session's glue and the logo scene use it).
OfflineProfile& GetOfflineProfile();
