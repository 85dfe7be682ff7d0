/*
 * Moves game records between their structs and the bytes of a PacketBuffer, field by field. The
 * sequence of calls in a function is the wire layout, so where a record has both a reader and a
 * writer the two must change together. Larger records are built from smaller ones: ReadRoomSlot
 * goes through ReadSlotCar to ReadCarSetup and ReadDrivingAids. Reading carries on through a short
 * packet, so the caller checks the buffer's flag before using the result. Narrow wire types keep
 * only the low bits of wider struct fields.
 */
#include "net/ProtocolRecords.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/PacketBuffer.h"
#include "net/RecordKinds.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr float kSteerSensitivityLo = 1.0f;
constexpr float kSteerSensitivityHi = 2.0f;

std::uint8_t Bit(bool on, int bit)
{
    return static_cast<std::uint8_t>(on ? 1u << bit : 0u);
}

bool TestBit(std::uint32_t bits, int bit)
{
    return ((bits >> bit) & 1u) != 0;
}

bool ReadBool(PacketBuffer& buffer)
{
    return buffer.ReadUint8() != 0;
}

// Taking the array by reference deduces N, so the capacity handed on is the field's real size; a
// bare pointer would not compile.
template <std::size_t N>
void ReadWide(char16_t (&out)[N], PacketBuffer& buffer)
{
    buffer.ReadWideString(out, N);
}

template <std::size_t N>
void ReadNarrow(char (&out)[N], PacketBuffer& buffer)
{
    buffer.ReadString(out, N);
}

template <std::size_t N>
void WriteWide(const char16_t (&text)[N], PacketBuffer& buffer)
{
    WriteWideField(buffer, text, N);
}

// parts must have kPartTypeCount entries and decals kDecalSlotCount: both counts are fixed and
// neither is in the packet. Each part takes two bytes and each decal six.
void ReadCarFields(std::uint32_t& carId, std::uint8_t& ownedCar, std::uint32_t* parts, SeatDecal* decals,
                   PacketBuffer& buffer)
{
    carId = buffer.ReadUint8();
    ownedCar = ReadBool(buffer) ? 1 : 0;
    for (int i = 0; i < kPartTypeCount; ++i)
        parts[i] = buffer.ReadUint16();
    for (int i = 0; i < kDecalSlotCount; ++i) {
        decals[i].decalId = buffer.ReadUint16();
        decals[i].location = buffer.ReadUint32();
    }
}

// Resets only the car half of a seat; name, address, port, readiness and grid order are left to
// ReadRoomSlot.
void ClearSlotCar(RoomSlot& slot)
{
    slot.carId = 0;
    slot.ownedCar = 0;
    std::fill(std::begin(slot.parts), std::end(slot.parts), 0u);
    std::fill(std::begin(slot.decals), std::end(slot.decals), SeatDecal());
    slot.driverId = 0;
    slot.drivingAids = DrivingAids();
    slot.completionRate = 0;
    slot.podiumRate = 0;
}

// Used by both WriteFileRequest and ReadFileRequest, so they agree on which kinds are followed by
// a course, car and value.
bool CarriesFileTarget(std::uint32_t kind)
{
    return kind == 0 || kind == 1;
}

}  // namespace

void WriteDrivingAids(const DrivingAids& aids, PacketBuffer& buffer)
{
    buffer.WriteUint8(static_cast<std::uint8_t>(aids.tractionControl));
    // Five switches share one byte: autoshift and abs alone make 0x11. ReadDrivingAids tests the
    // same bit numbers and ignores bits 5 to 7.
    buffer.WriteUint8(Bit(aids.autoshift, 0) | Bit(aids.stabilityControl, 1) | Bit(aids.autoReverse, 2) |
                      Bit(aids.fifthSwitch, 3) | Bit(aids.abs, 4));
    buffer.WriteUint8(static_cast<std::uint8_t>(aids.steerAid));
    WriteQ254(buffer, kSteerSensitivityLo, kSteerSensitivityHi, aids.steerSensitivity);
}

void ReadDrivingAids(DrivingAids& aids, PacketBuffer& buffer)
{
    aids.tractionControl = buffer.ReadUint8();
    const std::uint8_t switches = buffer.ReadUint8();
    aids.autoshift = TestBit(switches, 0);
    aids.stabilityControl = TestBit(switches, 1);
    aids.autoReverse = TestBit(switches, 2);
    aids.fifthSwitch = TestBit(switches, 3);
    aids.abs = TestBit(switches, 4);
    aids.steerAid = buffer.ReadUint8();
    aids.steerSensitivity = ReadQ254(buffer, kSteerSensitivityLo, kSteerSensitivityHi);
}

void WriteChannelSettings(const ChannelSettings& settings, PacketBuffer& buffer)
{
    // These bit numbers are not those of ReadChannelInfo: privateRoom is bit 2 here and bit 5
    // there, and wideRange has a byte of its own here but is bit 7 there.
    buffer.WriteUint8(Bit(settings.roomFlagB, 0) | Bit(settings.roomFlagC, 1) | Bit(settings.privateRoom, 2) |
                      Bit(settings.roomFlagA, 5));
    WriteWide(settings.title, buffer);
    buffer.WriteUint8(static_cast<std::uint8_t>(settings.gameMode));
    buffer.WriteUint8(static_cast<std::uint8_t>(settings.teamCount));
    buffer.WriteUint8(static_cast<std::uint8_t>(settings.playerLimit));
    // Sent only for a private room, so whoever parses this must look at bit 2 of the first byte to
    // know whether the text is present.
    if (settings.privateRoom)
        WriteWide(settings.password, buffer);
    buffer.WriteUint8(static_cast<std::uint8_t>(settings.courseId));
    buffer.WriteUint8(static_cast<std::uint8_t>(settings.laps));
    buffer.WriteUint8(static_cast<std::uint8_t>(settings.stage));
    buffer.WriteUint8(static_cast<std::uint8_t>(settings.roomValue));
    buffer.WriteUint16(static_cast<std::uint16_t>(settings.gradeMin));
    buffer.WriteUint16(static_cast<std::uint16_t>(settings.gradeMax));
    buffer.WriteUint8(settings.wideRange ? 1 : 0);
    buffer.WriteUint16(static_cast<std::uint16_t>(settings.furtherValue1));
    buffer.WriteUint16(static_cast<std::uint16_t>(settings.furtherValue2));
    buffer.WriteUint8(static_cast<std::uint8_t>(settings.roomValueG));
    buffer.WriteUint8(static_cast<std::uint8_t>(settings.roomValueH));
    buffer.WriteUint16(static_cast<std::uint16_t>(settings.lastValue));
}

void ReadChannelInfo(ChannelInfo& info, PacketBuffer& buffer)
{
    const std::uint16_t flags = buffer.ReadUint16();
    info.firstFlag = TestBit(flags, 0);
    info.roomByteE = TestBit(flags, 1);
    info.roomFlagD = TestBit(flags, 2);
    info.roomFlagB = TestBit(flags, 3);
    info.roomFlagC = TestBit(flags, 4);
    info.privateRoom = TestBit(flags, 5);
    info.seventhFlag = TestBit(flags, 6);
    info.wideRange = TestBit(flags, 7);
    info.roomFlagA = TestBit(flags, 8);
    ReadWide(info.title, buffer);
    info.gameMode = buffer.ReadUint8();
    info.roomId = buffer.ReadUint32();
    info.firstByte = buffer.ReadUint8();
    info.playerLimit = buffer.ReadUint8();
    info.courseId = buffer.ReadUint8();
    info.laps = buffer.ReadUint8();
    info.stage = buffer.ReadUint8();
    info.roomValue = buffer.ReadUint8();
    info.teamCount = buffer.ReadUint8();
    info.gradeMin = buffer.ReadUint16();
    info.gradeMax = buffer.ReadUint16();
    info.furtherValue1 = buffer.ReadUint16();
    info.furtherValue2 = buffer.ReadUint16();
    info.roomValueG = buffer.ReadUint8();
    info.roomValueH = buffer.ReadUint8();
    info.lastValue = buffer.ReadUint16();
}

void ReadChannelRef(ChannelRef& ref, PacketBuffer& buffer)
{
    ref.present = buffer.ReadUint8();
    // Only the value 1 is followed by a channel. For any other, including the 0 of an exhausted
    // buffer, the channel is reset so that an earlier one does not linger in a reused ref.
    if (ref.present == 1)
        ReadChannelInfo(ref.channel, buffer);
    else
        ref.channel = ChannelInfo();
}

void WriteCarSummary(const CarSummary& car, PacketBuffer& buffer)
{
    buffer.WriteUint8(car.owned ? 1 : 0);
    buffer.WriteUint32(car.id);
    buffer.WriteUint8(static_cast<std::uint8_t>(car.grade));
    buffer.WriteUint32(car.performance);
}

void ReadPlayerInfo(PlayerInfo& info, PacketBuffer& buffer)
{
    ReadWide(info.name, buffer);
    info.playerId = buffer.ReadUint32();
    ReadWide(info.introduction, buffer);
    // The club's name comes before the value that tells whether there is a club, so it waits in a
    // local. With hasClub 0 the name and grade are still consumed, to keep the position right, but
    // info.clubName and info.clubGrade are not written.
    char16_t clubName[kClubNameSize];
    ReadWide(clubName, buffer);
    info.hasClub = buffer.ReadUint32();
    const std::uint32_t clubGrade = buffer.ReadUint8();
    if (info.hasClub != 0) {
        std::memcpy(info.clubName, clubName, sizeof clubName);
        info.clubGrade = clubGrade;
    }
    info.garageSlots = buffer.ReadUint8();
    info.licenseLevel = buffer.ReadUint8();
    info.money = buffer.ReadUint32();
    info.cash = buffer.ReadUint32();
    info.eventStatus = buffer.ReadUint32();
    ReadPlayerInfoStat(info.stats, buffer);
}

void ReadPlayerInfoStat(PlayerInfoStat& stat, PacketBuffer& buffer)
{
    // The array's order is the packet's order, four bytes each, whatever the order in the struct;
    // a new counter must go in where the packet carries it.
    std::int32_t* counters[] = {&stat.totalPrizes, &stat.totalRacesI, &stat.totalRacesT, &stat.effRacesI,
                                &stat.effRacesT,   &stat.compRaces,   &stat.retRaces,    &stat.remRaces,
                                &stat.numGold,     &stat.numSilver,   &stat.numBronze,   &stat.numWinT,
                                &stat.numGoldT,    &stat.numOut};
    for (std::int32_t* counter : counters)
        *counter = static_cast<std::int32_t>(buffer.ReadUint32());
    stat.jackpotPoint = buffer.ReadUint8();
    ReadNarrow(stat.last10, buffer);
}

void ReadPlayerProfile(PlayerProfile& profile, PacketBuffer& buffer)
{
    ReadWide(profile.name, buffer);
    ReadWide(profile.introduction, buffer);
    ReadWide(profile.clubName, buffer);
    ReadWide(profile.furtherText, buffer);
    profile.ownedCarCount = buffer.ReadUint8();
    profile.licenseLevel = buffer.ReadUint8();
    ReadPlayerInfoStat(profile.stats, buffer);
}

void ReadCommunityMember(CommunityMember& member, PacketBuffer& buffer)
{
    ReadWide(member.name, buffer);
    member.playerId = buffer.ReadUint32();
    member.grade = buffer.ReadUint8();
    member.online = buffer.ReadUint8();
}

void ReadLobbyUser(LobbyUser& user, PacketBuffer& buffer)
{
    ReadWide(user.name, buffer);
    user.value = buffer.ReadUint8();
}

void ReadOwnedCar(OwnedCar& car, PacketBuffer& buffer)
{
    car.carId = buffer.ReadUint8();
    car.itemId = buffer.ReadUint32();
    car.partState = buffer.ReadUint8();
    car.flag = buffer.ReadUint32();
}

// Seventeen bytes in the order ReadOwnedPart takes them. carId, partType and partState must fit
// one byte and partId two.
void WriteOwnedPart(const OwnedPart& part, PacketBuffer& buffer)
{
    buffer.WriteUint32(part.itemId);
    buffer.WriteUint8(static_cast<std::uint8_t>(part.carId));
    buffer.WriteUint8(static_cast<std::uint8_t>(part.partType));
    buffer.WriteUint16(static_cast<std::uint16_t>(part.partId));
    buffer.WriteUint32(part.parentId);
    buffer.WriteUint32(part.flag);
    buffer.WriteUint8(static_cast<std::uint8_t>(part.partState));
}

void ReadOwnedPart(OwnedPart& part, PacketBuffer& buffer)
{
    part.itemId = buffer.ReadUint32();
    part.carId = buffer.ReadUint8();
    part.partType = buffer.ReadUint8();
    part.partId = buffer.ReadUint16();
    part.parentId = buffer.ReadUint32();
    part.flag = buffer.ReadUint32();
    part.partState = buffer.ReadUint8();
}

// A car and its parts share a numbering: type is the car id times 100, plus the part type for a
// part. Car 12 gives type 1200 and code 12; its part 345 of part type 7 gives type 1207 and code
// 345.
void ItemInfo::SetCar(int carId, int unlockFlag)
{
    group = 0;
    type = carId * 100;
    code = carId;
    flag = unlockFlag;
}

// A partType of 100 or more would run into the next car's types, car 12 giving 1300 like car 13.
// With partType 0, a part whose id equals the car id also satisfies IsCar.
void ItemInfo::SetPart(int carId, int partType, int partId, int unlockFlag)
{
    group = 0;
    type = carId * 100 + partType;
    code = partId;
    flag = unlockFlag;
}

bool ItemInfo::IsCar(int carId) const
{
    // flag is left out of the comparison, so an item matches whatever its unlock flag.
    return group == 0 && type == carId * 100 && code == carId;
}

bool ItemInfo::IsPart(int carId, int partType, int partId) const
{
    return group == 0 && type == carId * 100 + partType && code == partId;
}

void ItemInfo::Save(DataNode* node) const
{
    node->SetInt("group", group);
    node->SetInt("type", type);
    node->SetInt("code", code);
    node->SetInt("flag", flag);
}

void ItemInfo::Load(const DataNode* node)
{
    // The default of -1 marks a missing group. Loading continues and the failure is only logged,
    // so the caller gets an item with group -1, which neither IsCar nor IsPart can match.
    group = node->GetInt("group", -1);
    type = node->GetInt("type", 0);
    code = node->GetInt("code", 0);
    flag = node->GetInt("flag", 0);
    if (group == -1)
        LogError("Invalid ItemInfo data");
}

void ReadItemInfo(ItemInfo& item, PacketBuffer& buffer)
{
    item.group = buffer.ReadUint8();
    item.type = buffer.ReadUint16();
    item.code = buffer.ReadUint16();
    item.flag = static_cast<std::int32_t>(buffer.ReadUint32());
}

void WriteStaffItem(const StaffItem& staff, PacketBuffer& buffer)
{
    WriteWide(staff.name, buffer);
    buffer.WriteUint8(static_cast<std::uint8_t>(staff.staffType));
    buffer.WriteUint8(static_cast<std::uint8_t>(staff.staffId));
    buffer.WriteUint32(static_cast<std::uint32_t>(staff.itemId));
    // Negative counts are sent as 0; without this, -1 would wrap and read back as 65535.
    buffer.WriteUint16(static_cast<std::uint16_t>(staff.expirations < 0 ? 0 : staff.expirations));
    buffer.WriteUint8(staff.isInstalled ? 1 : 0);
    buffer.WriteUint8(staff.permanence ? 1 : 0);
}

void ReadStaffItem(StaffItem& staff, PacketBuffer& buffer)
{
    ReadWide(staff.name, buffer);
    staff.staffType = buffer.ReadUint8();
    staff.staffId = buffer.ReadUint8();
    staff.itemId = static_cast<std::int32_t>(buffer.ReadUint32());
    staff.expirations = buffer.ReadUint16();
    staff.isInstalled = ReadBool(buffer) ? 1 : 0;
    staff.permanence = ReadBool(buffer) ? 1 : 0;
}

void ReadDriverInfo(DriverInfo& driver, PacketBuffer& buffer)
{
    driver.driverId = static_cast<std::int32_t>(buffer.ReadUint32());
    driver.level = buffer.ReadUint8();
    driver.experience = static_cast<std::int32_t>(buffer.ReadUint32());
    std::int32_t* skills[] = {&driver.strength, &driver.concentration, &driver.stamina,     &driver.condition,
                              &driver.spirit,   &driver.intelligence,  &driver.attraction};
    for (std::int32_t* skill : skills)
        *skill = buffer.ReadUint8();
}

void WriteChatMacro(std::uint32_t index, const char16_t* text, PacketBuffer& buffer)
{
    // Only the low byte of index travels. text comes as a pointer without a size, so
    // WriteWideString is used here and not the bounded WriteWide.
    buffer.WriteUint8(static_cast<std::uint8_t>(index));
    buffer.WriteWideString(text);
}

void ReadChatMacro(ChatMacroRecord& macro, PacketBuffer& buffer)
{
    macro.index = buffer.ReadUint8();
    ReadWide(macro.text, buffer);
}

void ReadStateGroupEntry(StateGroupEntry& entry, PacketBuffer& buffer)
{
    entry.groupId = buffer.ReadUint8();
    // A failed read leaves an empty string, never part of one or the digits of an earlier use.
    if (!buffer.ReadStdString(&entry.digits))
        entry.digits.clear();
}

void ReadMailItem(MailItem& mail, PacketBuffer& buffer)
{
    mail.mailId = buffer.ReadUint32();
    ReadNarrow(mail.timeStamp, buffer);
    ReadWide(mail.senderName, buffer);
    ReadWide(mail.secondName, buffer);
    ReadWide(mail.title, buffer);
    ReadWide(mail.text, buffer);
    mail.read = ReadBool(buffer) ? 1 : 0;
}

void ReadClubEntry(ClubEntry& club, PacketBuffer& buffer)
{
    ReadWide(club.clubName, buffer);
    ReadWide(club.description, buffer);
    ReadWide(club.masterName, buffer);
    ReadNarrow(club.timeStamp, buffer);
    club.memberCount = buffer.ReadUint32();
}

void ReadCarSetup(CarSetup& setup, PacketBuffer& buffer)
{
    ReadCarFields(setup.carId, setup.ownedCar, setup.parts, setup.decals, buffer);
}

void ReadSlotCar(SlotCar& car, PacketBuffer& buffer)
{
    ReadCarSetup(car.setup, buffer);
    car.driverId = buffer.ReadUint8();
    car.completionRate = buffer.ReadUint8();
    car.podiumRate = buffer.ReadUint8();
    ReadDrivingAids(car.drivingAids, buffer);
}

int ReadSeat(PacketBuffer& buffer, const char* message)
{
    const int seat = buffer.ReadUint8();
    // A bad seat is logged and flags the buffer, but is still returned, so the caller must check
    // HasError before using the result as an index. The HasError test here keeps a packet that has
    // already failed from being logged as a bad seat.
    if (seat >= kRoomSlotCount && !buffer.HasError()) {
        LogError("bad seat in %s; slotNum=%d", message, seat);
        buffer.SetError();
    }
    return seat;
}

void ReadRoomSlot(RoomSlot& slot, PacketBuffer& buffer)
{
    slot.state = buffer.ReadUint8();
    // The state byte decides how much follows: kSlotTaken carries the seat and its car,
    // kSlotTakenQuiet the seat alone, and any other state nothing more.
    if (slot.state == kSlotTaken || slot.state == kSlotTakenQuiet) {
        ReadWide(slot.name, buffer);
        slot.ready = ReadBool(buffer) ? 1 : 0;
        slot.address = buffer.ReadUint32();
        slot.port = buffer.ReadUint16();
        slot.gridOrder = buffer.ReadUint8();
    } else {
        // Fields the packet leaves out are cleared, because a reused slot would otherwise keep its
        // previous occupant. Emptying the name needs only its first unit.
        slot.name[0] = 0;
        slot.ready = 0;
        slot.address = 0;
        slot.port = 0;
        slot.gridOrder = 0;
    }
    if (slot.state == kSlotTaken) {
        // The nested record is read into a local and copied across, since RoomSlot holds the same
        // fields flat. Each destination array must be at least as long as its source.
        SlotCar car;
        ReadSlotCar(car, buffer);
        slot.carId = car.setup.carId;
        slot.ownedCar = car.setup.ownedCar;
        std::copy(std::begin(car.setup.parts), std::end(car.setup.parts), std::begin(slot.parts));
        std::copy(std::begin(car.setup.decals), std::end(car.setup.decals), std::begin(slot.decals));
        slot.driverId = car.driverId;
        slot.completionRate = car.completionRate;
        slot.podiumRate = car.podiumRate;
        slot.drivingAids = car.drivingAids;
    } else {
        ClearSlotCar(slot);
    }
}

void WriteRoomSlot(const RoomSlot& slot, PacketBuffer& buffer)
{
    buffer.WriteUint8(static_cast<std::uint8_t>(slot.state));
    if (slot.state == kSlotTaken || slot.state == kSlotTakenQuiet) {
        WriteWide(slot.name, buffer);
        buffer.WriteUint8(slot.ready ? 1 : 0);
        buffer.WriteUint32(slot.address);
        buffer.WriteUint16(static_cast<std::uint16_t>(slot.port));
        buffer.WriteUint8(static_cast<std::uint8_t>(slot.gridOrder));
    }
    if (slot.state == kSlotTaken) {
        // Writes out by hand what ReadSlotCar reads: car id, ownership, parts, decals, driver, two
        // rates, aids. A change to ReadCarFields or ReadSlotCar has to be repeated here.
        buffer.WriteUint8(static_cast<std::uint8_t>(slot.carId));
        buffer.WriteUint8(slot.ownedCar ? 1 : 0);
        for (std::uint32_t part : slot.parts)
            buffer.WriteUint16(static_cast<std::uint16_t>(part));
        for (const SeatDecal& decal : slot.decals) {
            buffer.WriteUint16(static_cast<std::uint16_t>(decal.decalId));
            buffer.WriteUint32(decal.location);
        }
        buffer.WriteUint8(static_cast<std::uint8_t>(slot.driverId));
        buffer.WriteUint8(static_cast<std::uint8_t>(slot.completionRate));
        buffer.WriteUint8(static_cast<std::uint8_t>(slot.podiumRate));
        WriteDrivingAids(slot.drivingAids, buffer);
    }
}

void ReadRewardRecord(RewardRecord& reward, PacketBuffer& buffer)
{
    // Payload words that the kind does not fill keep their defaults from this reset, not values of
    // an earlier reward.
    reward = RewardRecord();
    reward.reason = buffer.ReadUint8();
    reward.kind = buffer.ReadUint8();
    reward.value = buffer.ReadUint8();
    std::int32_t* payload = reward.payload;
    // kind alone sets how many bytes follow: four for money, one for a license or upgrade point,
    // ten for a car, seventeen for a part, two for a quest and none for an unknown kind.
    switch (reward.kind) {
    case kRewardMoney:
        payload[0] = static_cast<std::int32_t>(buffer.ReadUint32());
        break;
    case kRewardLicense:
    case kRewardUpgradePoint:
        payload[0] = buffer.ReadUint8();
        break;
    case kRewardCar:
    case kRewardCarUnlock: {
        OwnedCar car;
        ReadOwnedCar(car, buffer);
        // The payload follows the packet order, so code using it finds the item id in word 1 for a
        // car but in word 0 for a part.
        const std::uint32_t words[] = {car.carId, car.itemId, car.partState, car.flag};
        for (int i = 0; i < 4; ++i)
            payload[i] = static_cast<std::int32_t>(words[i]);
        break;
    }
    case kRewardPart:
    case kRewardPartUnlock: {
        OwnedPart part;
        ReadOwnedPart(part, buffer);
        const std::uint32_t words[] = {part.itemId, part.carId, part.partType, part.partId,
                                       part.parentId, part.flag, part.partState};
        for (int i = 0; i < 7; ++i)
            payload[i] = static_cast<std::int32_t>(words[i]);
        break;
    }
    case kRewardQuest:
        payload[0] = buffer.ReadUint8();
        payload[1] = buffer.ReadUint8();
        break;
    default:
        break;
    }
}

void ReadByteList(ByteList& list, PacketBuffer& buffer)
{
    list = ByteList();
    const std::uint8_t count = buffer.ReadUint8();
    // A count above kByteListMax is refused before any value is stored; the list stays at its
    // defaults and the announced bytes remain unread.
    if (count > kByteListMax) {
        buffer.SetError();
        return;
    }
    // Set before the values arrive: if they run short, count keeps the announced number and the
    // missing values are 0.
    list.count = count;
    for (std::uint8_t i = 0; i < count; ++i)
        list.values[i] = buffer.ReadUint8();
}

void WriteIdPair(const IdPair& pair, PacketBuffer& buffer)
{
    buffer.WriteUint32(pair.first);
    buffer.WriteUint32(pair.second);
}

void ReadIdPair(IdPair& pair, PacketBuffer& buffer)
{
    pair.first = buffer.ReadUint32();
    pair.second = buffer.ReadUint32();
}

void ReadIdValue(IdValue& value, PacketBuffer& buffer)
{
    value.id = buffer.ReadUint16();
    value.value = buffer.ReadUint32();
}

void WriteValuePair(const ValuePair& pair, PacketBuffer& buffer)
{
    // Both members are cut to one byte, so a value above 255 comes back reduced, 300 as 44.
    buffer.WriteUint8(static_cast<std::uint8_t>(pair.first));
    buffer.WriteUint8(static_cast<std::uint8_t>(pair.second));
}

void ReadValuePair(ValuePair& pair, PacketBuffer& buffer)
{
    pair.first = buffer.ReadUint8();
    pair.second = buffer.ReadUint8();
}

void WritePartChange(const PartChange& change, PacketBuffer& buffer)
{
    buffer.WriteUint8(static_cast<std::uint8_t>(change.partType));
    buffer.WriteUint8(static_cast<std::uint8_t>(change.value));
    buffer.WriteUint32(change.newItemId);
}

void WriteFileRequest(const FileRequest& request, PacketBuffer& buffer)
{
    buffer.WriteUint8(static_cast<std::uint8_t>(request.kind));
    // Masked because only the low byte of kind was sent. A kind of 256 reaches the reader as 0,
    // which expects a target, so the choice must rest on the same byte.
    if (CarriesFileTarget(request.kind & 0xFFu)) {
        buffer.WriteUint8(static_cast<std::uint8_t>(request.courseId));
        buffer.WriteUint8(static_cast<std::uint8_t>(request.carId));
        buffer.WriteUint32(request.value);
    }
}

void ReadFileRequest(FileRequest& request, PacketBuffer& buffer)
{
    request = FileRequest();
    request.kind = buffer.ReadUint8();
    if (CarriesFileTarget(request.kind)) {
        request.courseId = buffer.ReadUint8();
        request.carId = buffer.ReadUint8();
        request.value = buffer.ReadUint32();
    }
}

void WriteFileRequestEx(const FileRequestEx& answer, PacketBuffer& buffer)
{
    // The request part is one or seven bytes long, so error and fileSize have no fixed offset and
    // can be found only by parsing the request first.
    WriteFileRequest(answer.request, buffer);
    buffer.WriteUint8(static_cast<std::uint8_t>(answer.error));
    buffer.WriteUint32(answer.fileSize);
}

void ReadFileRequestEx(FileRequestEx& answer, PacketBuffer& buffer)
{
    ReadFileRequest(answer.request, buffer);
    answer.error = buffer.ReadUint8();
    answer.fileSize = buffer.ReadUint32();
}

void ReadRaceRecord(RaceRecord& record, PacketBuffer& buffer)
{
    record.first = buffer.ReadUint32();
    record.second = buffer.ReadUint32();
    // The name is in the packet only when both values are non-zero; reading it otherwise would eat
    // the bytes of the next field.
    if (record.first != 0 && record.second != 0)
        ReadWide(record.name, buffer);
    else
        record.name[0] = 0;
}

void RaceReward::Read(PacketBuffer& buffer)
{
    *this = RaceReward();
    slot = buffer.ReadUint8();
    // A slot out of range fails the packet, yet reading goes on and slot keeps the bad number;
    // check the flag before indexing with it.
    if (slot >= kDriverSlotCount)
        buffer.SetError();
    std::int32_t* words[] = {&rate, &basePoint, &finishBonus, &carClassBonus, &courseBonus, &lapBonus, &sharePercent,
                             &driftBonus};
    for (std::int32_t* word : words)
        *word = buffer.ReadUint16();
    ReadPriceRecord(price, buffer);
    driverExp = buffer.ReadUint16();
    extra = buffer.ReadUint8();
    points = buffer.ReadUint16();
}

void WriteJumpResult(const JumpResult& jump, PacketBuffer& buffer)
{
    buffer.WriteUint8(static_cast<std::uint8_t>(jump.seat));
    buffer.WriteUint8(Bit(jump.expired, 0) | Bit(jump.collision, 1));
    WriteFix1000(buffer, jump.distance);
}

void ReadJumpResult(JumpResult& jump, PacketBuffer& buffer)
{
    jump.seat = buffer.ReadUint8();
    const std::uint8_t flags = buffer.ReadUint8();
    jump.expired = TestBit(flags, 0);
    jump.collision = TestBit(flags, 1);
    jump.distance = ReadFix1000(buffer);
}

void WritePlayerOptions(const PlayerOptions& options, PacketBuffer& buffer)
{
    buffer.WriteUint8(Bit(options.autoshift, 0) | Bit(options.fullscreen, 1));
    buffer.WriteUint16(static_cast<std::uint16_t>(options.windowWidth));
    buffer.WriteUint16(static_cast<std::uint16_t>(options.windowHeight));
    buffer.WriteUint8(static_cast<std::uint8_t>(options.reflectionLevel));
    buffer.WriteUint8(static_cast<std::uint8_t>(options.shadowLevel));
    buffer.WriteUint8(static_cast<std::uint8_t>(options.controllerKind));
    // The strings follow one another with no count before them, so the receiver must know how many
    // there are. Each is cut to kBindingNameSize - 1 characters, which leaves room for a
    // terminator in a field of kBindingNameSize.
    for (const char* binding : options.bindings)
        WriteNarrowField(buffer, binding, kBindingNameSize - 1);
}
