/*
 * Keeps the player's account values, driving aids and guide marks, and builds the paths under the
 * save folder where his replays are stored. SetPlayerInfo chooses the replay folder from the
 * player's name, and the path builders reach it through ReplayFolder, which gives a fixed folder
 * until then. Building a path touches no disk: MakeSaveFolder creates the folder and
 * ListReplayFiles reads it. The player's name and the name given to MakeNamedReplayPath must pass
 * IsSafeFolderName before they become part of a path.
 */
#include "game/session/GarageModel.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/OptionCatalogue.h"
#include "core/Text.h"
#include "game/session/WideCopy.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr const char* kSaveFolder = "save";
constexpr const char* kReplayExtension = "qvr";
// The requested file that the server may ask for, whatever kind 0 or 1 it names.
constexpr const char* kTimeAttackLastName = "TimeAttack-Last.qvr";

// Whether a name can be one folder under "save" as it is: not empty, not "." or "..", and without
// a separator, a drive colon or a control character.
bool IsSafeFolderName(const char* name)
{
    if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    for (const char* c = name; *c; ++c) {
        // Taken as unsigned so that bytes of UTF-8 letters, 0x80 and up, do not compare as
        // negative and get refused as control characters.
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\' || byte == ':')
            return false;
    }
    return true;
}

}  // namespace

void GarageModel::SetPlayerInfo(const PlayerInfo& info)
{
    CopyWide(playerName, info.name);
    // The whole name: the buffer holds 16 units of any kind in UTF-8, so nothing is cut.
    const bool converted = WideToUtf8(loginId, sizeof loginId, playerName);
    CopyWide(introduction, info.introduction);
    playerId = info.playerId;
    licenseLevel = info.licenseLevel;
    money = info.money;
    cash = info.cash;
    eventStatus = info.eventStatus;
    // New account data leaves no owned car selected; the selection has to be made again
    // afterwards.
    selectedCarItemId = 0;
    garageSlots = info.garageSlots;
    playerStats = info.stats;
    // The name comes from the server and names a folder on the disk: only as one plain folder.
    if (converted && IsSafeFolderName(loginId)) {
        // Copies as many bytes as replayFolder holds, so loginId must never be made the smaller of
        // the two buffers.
        std::memcpy(replayFolder, loginId, sizeof replayFolder);
    } else {
        // The id makes a plain name in any case: player 42 gets the folder player42.
        SafeSnprintf(replayFolder, sizeof replayFolder, "player%u", playerId);
        LogWarning("GameSession: player name is no folder name; replay folder=%s", replayFolder);
    }
}

void GarageModel::SetPlayerName(const char16_t* name)
{
    // Changes the shown name only; the login id and the replay folder stay as they were.
    CopyWide(playerName, name);
}

void GarageModel::SetLoginId(const char* id)
{
    // Whole UTF-8 characters only: a continuation byte never starts a character.
    std::size_t length = 0;
    int characters = 0;
    // Counts characters, not bytes: a two-byte letter adds 2 to length but 1 to characters. The
    // loop stops at the byte that would begin one character too many, or when only the
    // terminator's place is left.
    for (const char* p = id ? id : ""; *p && length + 1 < sizeof loginId; ++p) {
        const bool starts = (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
        if (starts && characters++ == kLoginIdChars)
            break;
        ++length;
    }
    std::memcpy(loginId, id ? id : "", length);
    loginId[length] = '\0';
}

std::uint32_t GarageModel::GetNextLicenseLevel() const
{
    return licenseLevel >= kTopLicenseLevel ? kTopLicenseLevel : licenseLevel + 1;
}

void GarageModel::PassDay()
{
    for (StaffItem& member : staff) {
        // A contract already at 0 stays there, and the member remains in the list.
        if (member.expirations > 0)
            --member.expirations;
    }
}

void GarageModel::AddMoney(std::int64_t amount)
{
    money += amount;
}

void GarageModel::SpendMoney(std::int64_t amount)
{
    // Spending more than is held empties the purse instead of going below zero: 700 from 500
    // leaves 0. The caller gets no result, so it must check the price beforehand.
    if (amount > money) {
        LogError("GameSession: spending more money than held; money=%lld amount=%lld", static_cast<long long>(money),
                 static_cast<long long>(amount));
        money = 0;
        return;
    }
    money -= amount;
}

void GarageModel::SpendCash(std::int64_t amount)
{
    if (amount > cash) {
        LogError("GameSession: spending more cash than held; cash=%lld amount=%lld", static_cast<long long>(cash),
                 static_cast<long long>(amount));
        cash = 0;
        return;
    }
    cash -= amount;
}

void GarageModel::LoadDrivingAids()
{
    // Switches are reduced to 0 or 1, while traction control, steering sensitivity and steering
    // aid keep the option's value as it stands.
    drivingAids.autoshift = GetOption(kOptionAutoshift) ? 1 : 0;
    drivingAids.abs = GetOption(kOptionAbs) ? 1 : 0;
    drivingAids.tractionControl = GetOption(kOptionTractionControl);
    drivingAids.stabilityControl = GetOption(kOptionStabilityControl) ? 1 : 0;
    drivingAids.autoReverse = GetOption(kOptionAutoReverse) ? 1 : 0;
    drivingAids.steerSensitivity = GetOption(kOptionSteerSensitivity);
    drivingAids.steerAid = GetOption(kOptionSteerAid);
    guideState.SetFromText(GetOption(kOptionGuideState));
}

bool GarageModel::MarkGuideSeen(int guideId)
{
    // Ids outside the stored bits are refused before anything is set or saved.
    if (guideId < 0 || guideId >= GuideState::kBits)
        return false;
    guideState.Bits().Set(static_cast<std::uint32_t>(guideId));
    // Written to the options at once, in the text form that LoadDrivingAids reads back.
    SetOption(kOptionGuideState, guideState.ToText().c_str());
    return true;
}

void GarageModel::MakeReplayPath(char* out, std::size_t size, const char* name) const
{
    // The name must bring its own extension: folder player42 and Temp.qvr give
    // save/player42/Temp.qvr.
    SafeSnprintf(out, size, "%s/%s/%s", kSaveFolder, ReplayFolder(), name);
}

const char* GarageModel::ReplayFolder() const
{
    // No player yet (an offline run before its profile): the files still stay in one folder.
    return replayFolder[0] ? replayFolder : "offline";
}

void GarageModel::MakeTempReplayPath(char* out, std::size_t size) const
{
    MakeReplayPath(out, size, "Temp.qvr");
}

void GarageModel::MakeLastReplayPath(char* out, std::size_t size) const
{
    MakeReplayPath(out, size, "LastReplay.qvr");
}

void GarageModel::MakeLicenseReplayPath(char* out, std::size_t size, int missionId) const
{
    // The mission number is padded to three digits, so mission 7 gives License-007.qvr.
    SafeSnprintf(out, size, "%s/%s/%s-%03d.%s", kSaveFolder, ReplayFolder(), "License", missionId, kReplayExtension);
}

void GarageModel::MakeReplayFileName(char* out, std::size_t size) const
{
    if (!out || size == 0)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The time is local and goes down to the minute. tm_year counts from 1900 and tm_mon from 0,
    // hence the two additions.
    SafeSnprintf(out, size, "%s/%s/RZ %d-%02d-%02d %02dh%02dm.%s", kSaveFolder, ReplayFolder(), local.tm_year + 1900,
                 local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, kReplayExtension);
}

bool GarageModel::MakeNamedReplayPath(char* out, std::size_t size, const char* name) const
{
    if (!out || size == 0)
        return false;
    // Emptied first, so that after a refusal the caller holds an empty path and not an old one.
    out[0] = '\0';
    if (!name || !IsSafeFolderName(name)) {
        LogError("GameSession: not a replay name; name=%s", name ? name : "");
        return false;
    }
    const int length = std::snprintf(out, size, "%s/%s/%s.%s", kSaveFolder, ReplayFolder(), name, kReplayExtension);
    // snprintf returns the length without the terminator, so a length equal to size is already
    // cut: with 20 bytes, 19 characters fit and 20 do not. A cut path could name another file, so
    // it is cleared.
    if (length < 0 || std::size_t(length) >= size) {
        out[0] = '\0';
        LogError("GameSession: replay name too long; name=%s", name);
        return false;
    }
    return true;
}

void GarageModel::ListReplayFiles(std::vector<std::string>& paths) const
{
    char folder[kMaxPath];
    SafeSnprintf(folder, sizeof folder, "%s/%s", kSaveFolder, ReplayFolder());
    std::vector<std::string> names;
    ListFiles(folder, kReplayExtension, names);
    // Paths are added after whatever the caller's list already holds.
    for (const std::string& name : names)
        paths.push_back(std::string(folder) + "/" + name);
}

bool GarageModel::MakeSaveFolder() const
{
    // The parent must exist before the player's folder can be made. Its own result is not needed,
    // since the second call decides the outcome.
    MakeDirectory(kSaveFolder);
    char folder[kMaxPath];
    SafeSnprintf(folder, sizeof folder, "%s/%s", kSaveFolder, ReplayFolder());
    return MakeDirectory(folder);
}

void GarageModel::MakeTimeAttackLastPath(char* out, std::size_t size) const
{
    MakeReplayPath(out, size, kTimeAttackLastName);
}

void GarageModel::MakeMyBestReplayPath(char* out, std::size_t size, int bestCourseId, int carId) const
{
    // Course 3 and car 42 give TimeAttack-MyBest-03-042.qvr, so there is one file for each pair of
    // course and car.
    SafeSnprintf(out, size, "%s/%s/%s-%02d-%03d.%s", kSaveFolder, ReplayFolder(), "TimeAttack-MyBest", bestCourseId,
                 carId, kReplayExtension);
}

void GarageModel::MakeCarBestReplayPath(char* out, std::size_t size, int bestCourseId, int carId) const
{
    SafeSnprintf(out, size, "%s/%s/%s-%02d-%03d.%s", kSaveFolder, ReplayFolder(), "TimeAttack-CarBest", bestCourseId,
                 carId, kReplayExtension);
}

void GarageModel::SetStaffAndDrivers(const std::vector<StaffItem>& members, const std::vector<DriverInfo>& driverList)
{
    // Passes on to the overload that takes counts and pointers. For an empty list the count is 0
    // and the pointer may be null, so the count must decide.
    SetStaffAndDrivers(static_cast<int>(members.size()), members.data(), static_cast<int>(driverList.size()),
                       driverList.data());
}
