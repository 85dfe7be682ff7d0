#pragma once
// The compound records the channel messages carry (a room, a seat, an owned car or part, a staff
// member, a mail, a reward...), as the game session keeps them, and their one encoder or decoder
// each. A record has a decoder when the server sends it and an encoder when the client sends it.
//
// Decoders fill every field of their record, clearing the parts the wire leaves out (an open
// seat carries no name, a channel reference may carry no room). A wire field narrower than its
// record field is zero-extended on reading and truncated on writing. Strings are read into their
// fixed fields: a text that does not fit fails the packet (PacketBuffer's error flag and its log
// line). Like every codec, a record that runs past its packet reads 0 and leaves the failure to
// the buffer's error flag, checked once at the end of the packet:
//
//     RoomSlot slot;
//     ReadRoomSlot(slot, buffer);
//     if (buffer.HasError()) return false;
//
// No decoder or encoder allocates except those of records holding a growable text
// (StateGroupEntry). Texts are UTF-16, narrow texts bytes; capacities include the terminator.

#include "car/PartCounts.h"
#include "net/ProtocolFields.h"

#include <cstdint>
#include <string>

class DataNode;
class PacketBuffer;

// Text capacities of the wire records, terminator included.
constexpr int kPlayerNameSize = 17;      // player names: 16 characters
constexpr int kIntroductionSize = 256;
constexpr int kClubNameSize = 21;
constexpr int kClubIntroductionSize = 81;
constexpr int kRoomTitleSize = 32;
constexpr int kRoomPasswordSize = 6;
constexpr int kStaffNameSize = 32;
constexpr int kChatMacroTextSize = 80;   // as received; the session keeps 40
constexpr int kMailTitleSize = 20;
constexpr int kMailTextSize = 200;
constexpr int kTimeStampSize = 15;       // 14 narrow digits, year to second
constexpr int kLastTenSize = 11;         // ten result letters
constexpr int kBindingNameSize = 10;     // nine characters

// Seats of a race room: 12 driver seats (0-11) and two observer seats (12, 13).
constexpr int kRoomSlotCount = 14;
constexpr int kDriverSlotCount = 12;
// Limits of the lists some records carry.
constexpr int kByteListMax = 4;
constexpr int kPlayerOptionBindings = 7;

// The driving aids of a player, as set in the options and carried with the player's seat.
struct DrivingAids {
    std::int32_t tractionControl = 0;
    std::uint8_t autoshift = 0;
    std::uint8_t abs = 0;
    std::uint8_t stabilityControl = 0;
    std::uint8_t autoReverse = 0;
    std::uint8_t fifthSwitch = 0;       // carried, never set by the client
    float steerSensitivity = 0.0f;      // 1.0 .. 2.0 on the wire
    std::int32_t steerAid = 0;
};

// The settings of a room the player creates.
struct ChannelSettings {
    std::uint8_t roomFlagA = 0;
    std::uint8_t roomFlagB = 0;
    std::uint8_t roomFlagC = 0;
    std::uint8_t privateRoom = 0;
    std::uint8_t roomFlagD = 1;                 // race items may be used; kept, not sent
    char16_t title[kRoomTitleSize] = {};
    std::uint32_t gameMode = 0;
    std::uint32_t teamCount = 0;
    std::uint32_t playerLimit = 0;
    char16_t password[kRoomPasswordSize] = {};  // sent only for a private room
    std::uint32_t courseId = 0;
    std::uint32_t laps = 0;
    std::uint32_t stage = 0;
    std::uint32_t roomValue = 0;
    std::uint32_t gradeMin = 0;
    std::uint32_t gradeMax = 0;
    std::uint8_t wideRange = 0;
    std::uint32_t furtherValue1 = 0;
    std::uint32_t furtherValue2 = 0;
    std::uint32_t roomValueG = 0;
    std::uint32_t roomValueH = 0;
    std::uint32_t lastValue = 0;
};

// One race room of the lobby's list, and the room a join result describes.
struct ChannelInfo {
    std::uint8_t firstFlag = 0;
    std::uint8_t roomByteE = 0;
    std::uint8_t roomFlagD = 0;
    std::uint8_t roomFlagB = 0;
    std::uint8_t roomFlagC = 0;
    std::uint8_t privateRoom = 0;
    std::uint8_t seventhFlag = 0;
    std::uint8_t wideRange = 0;
    std::uint8_t roomFlagA = 0;
    char16_t title[kRoomTitleSize] = {};
    std::uint32_t gameMode = 0;
    std::uint32_t roomId = 0;           // the entry's id
    std::uint32_t firstByte = 0;
    std::uint32_t playerLimit = 0;
    std::uint32_t courseId = 0;
    std::uint32_t laps = 0;
    std::uint32_t stage = 0;
    std::uint32_t roomValue = 0;
    std::uint32_t teamCount = 0;
    std::uint32_t gradeMin = 0;
    std::uint32_t gradeMax = 0;
    std::uint32_t furtherValue1 = 0;
    std::uint32_t furtherValue2 = 0;
    std::uint32_t roomValueG = 0;
    std::uint32_t roomValueH = 0;
    std::uint32_t lastValue = 0;
};

// A room a player may be invited to or followed into; present 1 when a room is given.
struct ChannelRef {
    std::uint8_t present = 0;
    ChannelInfo channel;
};

// The car a player brings into a room. Without a selected car: {false, 0, 6, 0}.
struct CarSummary {
    bool owned = false;
    std::uint32_t id = 0;              // item id when owned, else car id
    std::uint32_t grade = 6;           // car grade index, 6 none
    std::uint32_t performance = 0;
};

// A player's statistics: race counters, the jackpot points and the last ten results.
struct PlayerInfoStat {
    std::int32_t totalPrizes = 0;
    std::int32_t totalRacesI = 0;
    std::int32_t totalRacesT = 0;
    std::int32_t effRacesI = 0;
    std::int32_t effRacesT = 0;
    std::int32_t compRaces = 0;
    std::int32_t retRaces = 0;
    std::int32_t remRaces = 0;
    std::int32_t numGold = 0;
    std::int32_t numSilver = 0;
    std::int32_t numBronze = 0;
    std::int32_t numWinT = 0;
    std::int32_t numGoldT = 0;
    std::int32_t numOut = 0;
    std::int32_t jackpotPoint = 0;
    char last10[kLastTenSize] = {};    // one letter per race; "zzzzzzzzzz" without history
};

// The player's own account data.
struct PlayerInfo {
    char16_t name[kPlayerNameSize] = {};
    std::uint32_t playerId = 0;
    char16_t introduction[kIntroductionSize] = {};
    char16_t clubName[kClubNameSize] = {};  // replaced only when hasClub is non-zero
    std::uint32_t hasClub = 0;
    std::uint32_t clubGrade = 0;           // replaced only when hasClub is non-zero
    std::uint32_t garageSlots = 0;
    std::uint32_t licenseLevel = 0;
    std::uint32_t money = 0;
    std::uint32_t cash = 0;
    std::uint32_t eventStatus = 0;
    PlayerInfoStat stats;
};

// Another player's profile.
struct PlayerProfile {
    char16_t name[kPlayerNameSize] = {};
    char16_t introduction[kIntroductionSize] = {};
    char16_t clubName[kClubNameSize] = {};
    char16_t furtherText[kRoomTitleSize] = {};  // offline: the player's name
    std::uint32_t ownedCarCount = 0;
    std::uint32_t licenseLevel = 0;
    PlayerInfoStat stats;
};

// A friend, a muted player or a club member.
struct CommunityMember {
    char16_t name[kPlayerNameSize] = {};
    std::uint32_t playerId = 0;
    std::uint32_t grade = 0;
    std::uint32_t online = 0;
};

// A player of a lobby location.
struct LobbyUser {
    char16_t name[kPlayerNameSize] = {};
    std::uint32_t value = 0;
};

// A car of the player's garage. flag is the wear word: low 16 bits lifespan used, high 16 bits
// damage.
struct OwnedCar {
    std::uint32_t carId = 0;
    std::uint32_t itemId = 0;
    std::uint32_t partState = 0;
    std::uint32_t flag = 0;
};

// A part the player owns: fitted to an owned car (parentId) or stored.
struct OwnedPart {
    std::uint32_t itemId = 0;
    std::uint32_t carId = 0;     // the car model it fits
    std::uint32_t partType = 0;  // 37 decal, 21 paint
    std::uint32_t partId = 0;
    std::uint32_t parentId = 0;  // item id of the owned car; 0 none
    std::uint32_t flag = 0;      // decals: location and part id; consumables: the count left
    std::uint32_t partState = 0; // 0 fitted, 1 stored
};

// An unlocked shop item. A car unlock is group 0, type carId x 100, code carId; a part unlock is
// group 0, type carId x 100 + partType, code partId. In a saved profile it is the keys group,
// type, code and flag.
struct ItemInfo {
    std::int32_t group = 0;
    std::int32_t type = 0;
    std::int32_t code = 0;
    std::int32_t flag = 0;

    void SetCar(int carId, int unlockFlag);
    void SetPart(int carId, int partType, int partId, int unlockFlag);
    bool IsCar(int carId) const;
    bool IsPart(int carId, int partType, int partId) const;
    // Writes the four keys under node.
    void Save(DataNode* node) const;
    // Reads them; a missing group gives -1 and logs "Invalid ItemInfo data".
    void Load(const DataNode* node);
};

// A hired staff member: 0 race queen, 1 driver, 2 engineer; a fresh record has no type (3).
struct StaffItem {
    char16_t name[kStaffNameSize] = {};
    std::int32_t staffType = 3;
    std::int32_t staffId = 0;
    std::int32_t itemId = 0;
    std::int32_t expirations = 0;  // days or races left; a negative count is sent as 0
    std::uint8_t permanence = 0;
    std::uint8_t isInstalled = 0;
};

// A driver's level and skills; driverId is the item id of its StaffItem.
struct DriverInfo {
    std::int32_t driverId = 0;
    std::int32_t level = 0;
    std::int32_t experience = 0;
    std::int32_t strength = 0;
    std::int32_t concentration = 0;
    std::int32_t stamina = 0;
    std::int32_t condition = 0;
    std::int32_t spirit = 0;
    std::int32_t intelligence = 0;
    std::int32_t attraction = 0;
};

// One chat macro as the wire carries it: its number and its text.
struct ChatMacroRecord {
    std::uint32_t index = 0;
    char16_t text[kChatMacroTextSize] = {};
};

// The digits of one state group (quest and licence progress): item n's state is the n-th digit.
struct StateGroupEntry {
    std::uint32_t groupId = 0;
    std::string digits;

    // The digit of item n (1-based); 0 past the end of the digits or for n below 1.
    int GetState(int n) const;
    // Stores digit (0..9) as item n's state; true when the digits changed. A non-zero digit past
    // the end pads with '0'. An item below 1 or a digit outside 0..9 is refused (logged, false).
    bool SetState(int n, int digit);
};

// A mail of the mailbox.
struct MailItem {
    std::uint32_t mailId = 0;
    char timeStamp[kTimeStampSize] = {};
    char16_t senderName[kPlayerNameSize] = {};
    char16_t secondName[kPlayerNameSize] = {};
    char16_t title[kMailTitleSize] = {};
    char16_t text[kMailTextSize] = {};
    std::uint8_t read = 0;
};

// One line of the club list.
struct ClubEntry {
    char16_t clubName[kClubNameSize] = {};
    char16_t description[kClubIntroductionSize] = {};
    char16_t masterName[kPlayerNameSize] = {};
    char timeStamp[kTimeStampSize] = {};
    std::uint32_t memberCount = 0;
};

// A decal on the body: its id and its packed location word.
struct SeatDecal {
    std::uint32_t decalId = 0;
    std::uint32_t location = 0;
};

// A car as a seat of a race room shows it.
struct CarSetup {
    std::uint32_t carId = 0;
    std::uint8_t ownedCar = 0;
    std::uint32_t parts[kPartTypeCount] = {};     // part id by part type
    SeatDecal decals[kDecalSlotCount] = {};       // by decal location
};

// A seat's car with its driver and the player's driving aids.
struct SlotCar {
    CarSetup setup;
    std::uint32_t driverId = 0;
    std::uint32_t completionRate = 0;
    std::uint32_t podiumRate = 0;
    DrivingAids drivingAids;
};

// Seat states.
constexpr std::uint32_t kSlotClosed = 0;
constexpr std::uint32_t kSlotOpen = 1;
constexpr std::uint32_t kSlotTaken = 2;          // a player with a car
constexpr std::uint32_t kSlotTakenQuiet = 3;     // taken but not announced: no car yet

// One of the 14 seats of a race room.
struct RoomSlot {
    std::uint32_t state = kSlotClosed;
    char16_t name[kPlayerNameSize] = {};
    std::uint8_t ready = 0;          // the owner's seat is always ready
    std::uint32_t carId = 0;
    std::uint8_t ownedCar = 0;
    std::uint32_t parts[kPartTypeCount] = {};
    SeatDecal decals[kDecalSlotCount] = {};
    std::uint32_t driverId = 0;
    DrivingAids drivingAids;
    std::uint32_t completionRate = 0;
    std::uint32_t podiumRate = 0;
    std::int32_t gridOrder = 0;      // starting place; after a race the finishing position
    std::uint32_t address = 0;       // the peer's IPv4 address, host-order value
    std::uint32_t port = 0;          // the peer's UDP port
    // An offline AI opponent's seat (not on the wire).
    std::int32_t aiPlayerId = -1;    // the catalog id of its AI player; -1 a player's seat
    float skill = 1.0f;
    float aggressiveness = 1.0f;
    std::uint32_t carItemId = 0;     // the owned car's item id; 0 for an AI's car

    // The player's name up to its first zero (the whole field when it fills it), and its length.
    std::u16string Name() const { return std::u16string(name, NameLength()); }
    std::size_t NameLength() const
    {
        std::size_t length = 0;
        while (length < kPlayerNameSize && name[length])
            ++length;
        return length;
    }
};

// A reward: kind, reason and one word, then seven payload words (an amount, a level, an
// OwnedCar's four words, an OwnedPart's seven...).
struct RewardRecord {
    std::int32_t kind = 0;
    std::int32_t reason = 0;
    std::int32_t value = 0;
    std::int32_t payload[7] = {};
};

// Up to four bytes.
struct ByteList {
    std::uint32_t count = 0;
    std::uint8_t values[kByteListMax] = {};
};

struct IdPair {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

struct IdValue {
    std::uint32_t id = 0;     // u16 on the wire
    std::uint32_t value = 0;
};

struct ValuePair {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

// One part of an install request.
struct PartChange {
    std::uint32_t partType = 0;
    std::uint32_t value = 0;
    std::uint32_t newItemId = 0;
};

// A file asked for or offered: kinds 0 and 1 name a course and a car.
struct FileRequest {
    std::uint32_t kind = 0;
    std::uint32_t courseId = 0;
    std::uint32_t carId = 0;
    std::uint32_t value = 0;   // a size, -1 none; or a value the answer echoes
};

// The answer to a FileRequest.
struct FileRequestEx {
    FileRequest request;
    std::uint32_t error = 0;   // non-zero: no file will be sent
    std::uint32_t fileSize = 0;
};

// A best run: two values and, when both are non-zero, the holder's name.
struct RaceRecord {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    char16_t name[kPlayerNameSize] = {};
};

// A jump of jump mode.
struct JumpResult {
    std::uint32_t seat = 0;
    std::uint8_t expired = 0;
    std::uint8_t collision = 0;
    float distance = 0.0f;    // metres; millimetres on the wire
};

// The player's settings reported before logging out.
struct PlayerOptions {
    std::uint8_t autoshift = 0;
    std::uint8_t fullscreen = 0;
    std::uint32_t windowWidth = 0;
    std::uint32_t windowHeight = 0;
    std::uint32_t reflectionLevel = 0;
    std::uint32_t shadowLevel = 0;
    std::uint32_t controllerKind = 0;
    char bindings[kPlayerOptionBindings][kBindingNameSize] = {};
};

// A quest's key in messages: its group and item.
struct QuestKey {
    std::uint32_t group = 0;
    std::uint32_t item = 0;
};

// One racer's result of a race.
struct RaceReward {
    std::int32_t slot = 0;
    std::int32_t rate = 0;
    std::int32_t basePoint = 0;
    std::int32_t finishBonus = 0;
    std::int32_t carClassBonus = 0;
    std::int32_t courseBonus = 0;
    std::int32_t lapBonus = 0;
    std::int32_t extra = 0;
    std::int32_t sharePercent = 0;
    std::int32_t driftBonus = 0;
    Price price;
    std::int32_t points = 0;
    std::int32_t driverExp = 0;

    // What the race pays: the drift bonus and the points less the repair charge.
    std::int64_t TotalPrize() const
    {
        return static_cast<std::int64_t>(driftBonus) - price.money + points;
    }

    // The 30 bytes of the race-ending message: slot u8, rate, basePoint, finishBonus,
    // carClassBonus, courseBonus, lapBonus, sharePercent, driftBonus u16 each, the price,
    // driverExp u16, extra u8, points u16. A slot of 12 or more sets the buffer's error flag.
    void Read(PacketBuffer& buffer);
};

// A licence test time of one mission.
struct LicenseRecord {
    std::uint32_t missionId = 0;
    std::int32_t time = 0;
};

void WriteDrivingAids(const DrivingAids& aids, PacketBuffer& buffer);
void ReadDrivingAids(DrivingAids& aids, PacketBuffer& buffer);
void WriteChannelSettings(const ChannelSettings& settings, PacketBuffer& buffer);
void ReadChannelInfo(ChannelInfo& info, PacketBuffer& buffer);
void ReadChannelRef(ChannelRef& ref, PacketBuffer& buffer);
void WriteCarSummary(const CarSummary& car, PacketBuffer& buffer);
// The club name is always read (it precedes hasClub) but replaces info's only when hasClub is
// non-zero, like the club grade.
void ReadPlayerInfo(PlayerInfo& info, PacketBuffer& buffer);
void ReadPlayerInfoStat(PlayerInfoStat& stat, PacketBuffer& buffer);
void ReadPlayerProfile(PlayerProfile& profile, PacketBuffer& buffer);
void ReadCommunityMember(CommunityMember& member, PacketBuffer& buffer);
void ReadLobbyUser(LobbyUser& user, PacketBuffer& buffer);
void ReadOwnedCar(OwnedCar& car, PacketBuffer& buffer);
void WriteOwnedPart(const OwnedPart& part, PacketBuffer& buffer);
void ReadOwnedPart(OwnedPart& part, PacketBuffer& buffer);
void ReadItemInfo(ItemInfo& item, PacketBuffer& buffer);
void WriteStaffItem(const StaffItem& staff, PacketBuffer& buffer);
void ReadStaffItem(StaffItem& staff, PacketBuffer& buffer);
void ReadDriverInfo(DriverInfo& driver, PacketBuffer& buffer);
void WriteChatMacro(std::uint32_t index, const char16_t* text, PacketBuffer& buffer);
void ReadChatMacro(ChatMacroRecord& macro, PacketBuffer& buffer);
void ReadStateGroupEntry(StateGroupEntry& entry, PacketBuffer& buffer);
void ReadMailItem(MailItem& mail, PacketBuffer& buffer);
void ReadClubEntry(ClubEntry& club, PacketBuffer& buffer);
void ReadCarSetup(CarSetup& setup, PacketBuffer& buffer);
void ReadSlotCar(SlotCar& car, PacketBuffer& buffer);
// A seat of a room, u8: one of the 14; any other value is logged with message and fails the buffer.
int ReadSeat(PacketBuffer& buffer, const char* message);
// Name, ready, address, port and gridOrder only for states 2 and 3, the car only for state 2;
// what is not read is cleared.
void ReadRoomSlot(RoomSlot& slot, PacketBuffer& buffer);
// The server's side of ReadRoomSlot, for the protocol test server and the tests.
void WriteRoomSlot(const RoomSlot& slot, PacketBuffer& buffer);
void ReadRewardRecord(RewardRecord& reward, PacketBuffer& buffer);
// A count above four reads no values and fails the packet.
void ReadByteList(ByteList& list, PacketBuffer& buffer);
void WriteIdPair(const IdPair& pair, PacketBuffer& buffer);
void ReadIdPair(IdPair& pair, PacketBuffer& buffer);
void ReadIdValue(IdValue& value, PacketBuffer& buffer);
void WriteValuePair(const ValuePair& pair, PacketBuffer& buffer);
void ReadValuePair(ValuePair& pair, PacketBuffer& buffer);
void WritePartChange(const PartChange& change, PacketBuffer& buffer);
void WriteFileRequest(const FileRequest& request, PacketBuffer& buffer);
void ReadFileRequest(FileRequest& request, PacketBuffer& buffer);
void WriteFileRequestEx(const FileRequestEx& answer, PacketBuffer& buffer);
void ReadFileRequestEx(FileRequestEx& answer, PacketBuffer& buffer);
void ReadRaceRecord(RaceRecord& record, PacketBuffer& buffer);
void WriteJumpResult(const JumpResult& jump, PacketBuffer& buffer);
void ReadJumpResult(JumpResult& jump, PacketBuffer& buffer);
void WritePlayerOptions(const PlayerOptions& options, PacketBuffer& buffer);
