// The protocol records: each decoder against a wire fixture written out field by field here,
// each encoder against the bytes it must produce, and every fixture cut short.

#include "core/PacketBuffer.h"
#include "net/ProtocolRecords.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Wire bytes, appended field by field.
class Wire {
public:
    // Keeps only the low eight bits, and U16 and U32 lean on that: they hand over the shifted
    // value uncut. U16(0x1A5) appends A5 and then 01, so numbers go out low byte first. Returning
    // the object lets a record be written as one chain in wire order.
    Wire& U8(std::uint32_t v)
    {
        bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Wire& U16(std::uint32_t v) { return U8(v).U8(v >> 8); }
    Wire& U32(std::uint32_t v) { return U16(v).U16(v >> 16); }
    // A 16-bit count of char16_t units, then the units, with no terminator. "Kim" takes 2 + 3 * 2
    // = 8 bytes, and an empty text is the two zero bytes of its count.
    Wire& WStr(const std::u16string& text)
    {
        U16(static_cast<std::uint32_t>(text.size()));
        for (char16_t c : text)
            U16(c);
        return *this;
    }
    Wire& Str(const std::string& text)
    {
        U16(static_cast<std::uint32_t>(text.size()));
        for (char c : text)
            U8(static_cast<std::uint8_t>(c));
        return *this;
    }

    std::vector<std::uint8_t> bytes;
};

// A buffer holding exactly the bytes, so that any read beyond them is the buffer's to catch.
struct Holder {
    // Takes the first size bytes and gives the buffer that same capacity, so size must not exceed
    // bytes.size(), or the copy would run past the vector. Size 0 gives an empty buffer, the
    // shortest cut in the cut-short test.
    explicit Holder(const std::vector<std::uint8_t>& bytes, std::size_t size)
        : buffer(static_cast<std::uint32_t>(size))
    {
        buffer.WriteBytes(bytes.data(), static_cast<std::uint32_t>(size));
    }
    explicit Holder(const std::vector<std::uint8_t>& bytes) : Holder(bytes, bytes.size()) {}
    PacketBuffer buffer;
};

// Copies the unread bytes without moving the read position, so that a test can compare an encoding
// and then decode it from the same buffer.
std::vector<std::uint8_t> Written(PacketBuffer& buffer)
{
    return std::vector<std::uint8_t>(buffer.ReadPointer(), buffer.ReadPointer() + buffer.UnreadSize());
}

// Stops at the first zero unit, so a decoded field must be terminated, and leftovers behind the
// terminator do not count.
std::u16string Text(const char16_t* text)
{
    return std::u16string(text);
}

// The car part of a seat: setup, driver, rates and driving aids. Part ids 100 + type, decal n
// with id n + 1 at location 0x10000 + n.
Wire& AppendSlotCar(Wire& wire)
{
    wire.U8(42).U8(1);
    for (int type = 0; type < kPartTypeCount; ++type)
        wire.U16(100 + type);
    // The id and the location differ in each slot, so a decoder that skipped or repeated an entry
    // would show at index 143, which must read back as id 144 at 0x1008F.
    for (int n = 0; n < kDecalSlotCount; ++n)
        wire.U16(n + 1).U32(0x10000 + n);
    wire.U8(7).U8(85).U8(40);
    // Driving aids: traction 2, autoshift and abs, steer aid 1, sensitivity 1.5.
    return wire.U8(2).U8(0x11).U8(1).U16(127);
}

// The state byte decides how much follows. State 1 is that byte alone; state 3 adds name, ready
// byte, address, port and grid order, 1 + 8 + 1 + 4 + 2 + 1 = 17 bytes in all; state 2 adds the
// same and then the car.
Wire RoomSlotFixture(int state)
{
    Wire wire;
    wire.U8(state);
    if (state == 2 || state == 3)
        wire.WStr(u"Kim").U8(1).U32(0x0A000001).U16(8080).U8(2);
    if (state == 2)
        AppendSlotCar(wire);
    return wire;
}

// A seat full of values that a decoder must overwrite or clear.
RoomSlot DirtySlot()
{
    RoomSlot slot;
    std::memcpy(slot.name, u"Old", sizeof u"Old");
    slot.ready = 1;
    slot.carId = 9;
    slot.ownedCar = 1;
    // Entries far into the arrays rather than the first ones, so that a clear covering just the
    // start leaves them standing.
    slot.parts[44] = 5;
    slot.decals[143].decalId = 5;
    slot.driverId = 3;
    slot.drivingAids.steerAid = 4;
    slot.completionRate = 9;
    slot.gridOrder = 11;
    slot.address = 1;
    slot.port = 2;
    return slot;
}

TEST(RoomSlotTest, AnOpenSeatIsOneByteAndClearsEverything)
{
    Holder wire(RoomSlotFixture(1).bytes);
    ASSERT_EQ(wire.buffer.UnreadSize(), 1u);
    RoomSlot slot = DirtySlot();
    // Nothing after the state byte is on the wire, so the zeros below can come only from the
    // decoder clearing what DirtySlot left.
    ReadRoomSlot(slot, wire.buffer);
    EXPECT_FALSE(wire.buffer.HasError());
    EXPECT_EQ(wire.buffer.UnreadSize(), 0u);
    EXPECT_EQ(slot.state, kSlotOpen);
    EXPECT_EQ(slot.name[0], 0);
    EXPECT_EQ(slot.ready, 0);
    EXPECT_EQ(slot.carId, 0u);
    EXPECT_EQ(slot.parts[44], 0u);
    EXPECT_EQ(slot.decals[143].decalId, 0u);
    EXPECT_EQ(slot.driverId, 0u);
    EXPECT_EQ(slot.drivingAids.steerAid, 0);
    EXPECT_EQ(slot.gridOrder, 0);
    EXPECT_EQ(slot.address, 0u);
    EXPECT_EQ(slot.port, 0u);
}

TEST(RoomSlotTest, AQuietSeatCarriesItsPlayerButNoCar)
{
    Holder wire(RoomSlotFixture(3).bytes);
    ASSERT_EQ(wire.buffer.UnreadSize(), 17u);
    RoomSlot slot = DirtySlot();
    ReadRoomSlot(slot, wire.buffer);
    EXPECT_FALSE(wire.buffer.HasError());
    EXPECT_EQ(wire.buffer.UnreadSize(), 0u);
    EXPECT_EQ(slot.state, kSlotTakenQuiet);
    EXPECT_EQ(Text(slot.name), u"Kim");
    EXPECT_EQ(slot.ready, 1);
    EXPECT_EQ(slot.address, 0x0A000001u);
    EXPECT_EQ(slot.port, 8080u);
    EXPECT_EQ(slot.gridOrder, 2);
    // From here on the wire says nothing: these values must be cleared, or the seat would keep the
    // car and driver it held before.
    EXPECT_EQ(slot.carId, 0u);
    EXPECT_EQ(slot.ownedCar, 0);
    EXPECT_EQ(slot.parts[44], 0u);
    EXPECT_EQ(slot.driverId, 0u);
}

TEST(RoomSlotTest, ATakenSeatCarriesItsCarAndWritesBackToTheSameBytes)
{
    const Wire fixture = RoomSlotFixture(2);
    Holder wire(fixture.bytes);
    RoomSlot slot = DirtySlot();
    ReadRoomSlot(slot, wire.buffer);
    EXPECT_FALSE(wire.buffer.HasError());
    EXPECT_EQ(wire.buffer.UnreadSize(), 0u);
    EXPECT_EQ(slot.state, kSlotTaken);
    EXPECT_EQ(Text(slot.name), u"Kim");
    EXPECT_EQ(slot.carId, 42u);
    EXPECT_EQ(slot.ownedCar, 1);
    EXPECT_EQ(slot.parts[0], 100u);
    EXPECT_EQ(slot.parts[44], 144u);
    EXPECT_EQ(slot.decals[0].decalId, 1u);
    EXPECT_EQ(slot.decals[143].decalId, 144u);
    EXPECT_EQ(slot.decals[143].location, 0x10000u + 143);
    EXPECT_EQ(slot.driverId, 7u);
    EXPECT_EQ(slot.completionRate, 85u);
    EXPECT_EQ(slot.podiumRate, 40u);
    EXPECT_EQ(slot.drivingAids.tractionControl, 2);
    EXPECT_EQ(slot.drivingAids.autoshift, 1);
    EXPECT_EQ(slot.drivingAids.abs, 1);
    EXPECT_EQ(slot.drivingAids.stabilityControl, 0);
    EXPECT_EQ(slot.drivingAids.steerAid, 1);
    // The word 127 reads as 1.5, and the driving aids test further down sends 2.0 as 254; both fit
    // 1 + word / 254.
    EXPECT_FLOAT_EQ(slot.drivingAids.steerSensitivity, 1.5f);

    PacketBuffer out(2048);
    WriteRoomSlot(slot, out);
    // The byte comparison covers the whole record, including parts and decals that no line above
    // looks at, and needs 1.5 to go back to exactly 127.
    EXPECT_EQ(Written(out), fixture.bytes);
}

TEST(ChannelRefTest, WithoutARoomIsOneByteAndWithOneCarriesIt)
{
    Holder none(Wire().U8(0).bytes);
    ChannelRef ref;
    ref.channel.roomId = 77;
    ReadChannelRef(ref, none.buffer);
    EXPECT_FALSE(none.buffer.HasError());
    EXPECT_EQ(ref.present, 0);
    EXPECT_EQ(ref.channel.roomId, 0u);

    Wire room;
    // Neighbouring fields hold different values, so two of them swapped in the decoder cannot
    // pass. After the presence byte the flags come as one 16-bit word, ahead of the title.
    room.U8(1).U16(0x1A5).WStr(u"Fast laps").U8(3).U32(901).U8(4).U8(8).U8(12).U8(5).U8(1).U8(6).U8(2);
    room.U16(800).U16(1200).U16(11).U16(12).U8(13).U8(14).U16(15);
    Holder wire(room.bytes);
    ReadChannelRef(ref, wire.buffer);
    EXPECT_FALSE(wire.buffer.HasError());
    EXPECT_EQ(wire.buffer.UnreadSize(), 0u);
    const ChannelInfo& info = ref.channel;
    EXPECT_EQ(ref.present, 1);
    // 0x1A5: bits 0, 2, 5, 7, 8.
    EXPECT_EQ(info.firstFlag, 1);
    EXPECT_EQ(info.roomByteE, 0);
    EXPECT_EQ(info.roomFlagD, 1);
    EXPECT_EQ(info.roomFlagB, 0);
    EXPECT_EQ(info.roomFlagC, 0);
    EXPECT_EQ(info.privateRoom, 1);
    EXPECT_EQ(info.seventhFlag, 0);
    EXPECT_EQ(info.wideRange, 1);
    EXPECT_EQ(info.roomFlagA, 1);
    EXPECT_EQ(Text(info.title), u"Fast laps");
    EXPECT_EQ(info.gameMode, 3u);
    EXPECT_EQ(info.roomId, 901u);
    EXPECT_EQ(info.firstByte, 4u);
    EXPECT_EQ(info.playerLimit, 8u);
    EXPECT_EQ(info.courseId, 12u);
    EXPECT_EQ(info.laps, 5u);
    EXPECT_EQ(info.stage, 1u);
    EXPECT_EQ(info.roomValue, 6u);
    EXPECT_EQ(info.teamCount, 2u);
    EXPECT_EQ(info.gradeMin, 800u);
    EXPECT_EQ(info.gradeMax, 1200u);
    EXPECT_EQ(info.furtherValue1, 11u);
    EXPECT_EQ(info.furtherValue2, 12u);
    EXPECT_EQ(info.roomValueG, 13u);
    EXPECT_EQ(info.roomValueH, 14u);
    EXPECT_EQ(info.lastValue, 15u);
}

struct RewardCase {
    int kind;
    std::vector<std::uint8_t> payload;
    std::vector<std::int32_t> words;   // the payload words decoded
};

TEST(RewardRecordTest, EveryKindReadsItsPayloadAndOthersAreThreeBytes)
{
    // Kinds 3 and 5 share the car layout, 1 + 4 + 1 + 4 = 10 bytes for four words; kinds 4 and 6
    // share the part layout, 4 + 1 + 1 + 2 + 4 + 4 + 1 = 17 bytes for seven.
    const Wire car = Wire().U8(42).U32(0x01020304).U8(1).U32(0x00050010);
    const Wire part = Wire().U32(77).U8(42).U8(21).U16(300).U32(0x01020304).U32(9).U8(1);
    const RewardCase cases[] = {
        {1, Wire().U32(150000).bytes, {150000}},
        {2, {3}, {3}},
        {8, {250}, {250}},
        {3, car.bytes, {42, 0x01020304, 1, 0x00050010}},
        {5, car.bytes, {42, 0x01020304, 1, 0x00050010}},
        {4, part.bytes, {77, 42, 21, 300, 0x01020304, 9, 1}},
        {6, part.bytes, {77, 42, 21, 300, 0x01020304, 9, 1}},
        {7, {5, 6}, {5, 6}},
        {9, {}, {}},
        {0, {}, {}},
        {255, {}, {}},
    };
    for (const RewardCase& c : cases) {
        SCOPED_TRACE(c.kind);
        Wire wire;
        // The header is reason, kind and value, one byte each; the kind alone decides how many
        // bytes follow.
        wire.U8(19).U8(c.kind).U8(4);
        wire.bytes.insert(wire.bytes.end(), c.payload.begin(), c.payload.end());
        wire.U8(0xEE);  // the next field of the message
        Holder holder(wire.bytes);
        RewardRecord reward;
        // Only the part layout fills the seventh word, so for the other kinds this 99 must be
        // cleared.
        reward.payload[6] = 99;
        ReadRewardRecord(reward, holder.buffer);
        EXPECT_FALSE(holder.buffer.HasError());
        EXPECT_EQ(reward.reason, 19);
        EXPECT_EQ(reward.kind, c.kind);
        EXPECT_EQ(reward.value, 4);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(reward.payload[i], i < static_cast<int>(c.words.size()) ? c.words[i] : 0) << i;
        // The marker comes out next only if the decoder took exactly the payload, no byte more or
        // less. For kind 9 that is straight after the three header bytes.
        EXPECT_EQ(holder.buffer.ReadUint8(), 0xEE);
    }
}

TEST(ByteListTest, FourValuesReadAndFiveFailTheMessage)
{
    Holder four(Wire().U8(4).U8(1).U8(2).U8(3).U8(4).bytes);
    ByteList list;
    ReadByteList(list, four.buffer);
    EXPECT_FALSE(four.buffer.HasError());
    EXPECT_EQ(list.count, 4u);
    EXPECT_EQ(list.values[3], 4);

    Holder five(Wire().U8(5).U8(1).U8(2).U8(3).U8(4).U8(5).bytes);
    // The list still holds the four values read before, so the count of 0 below shows that a
    // refused list does not keep its old count.
    ReadByteList(list, five.buffer);
    EXPECT_TRUE(five.buffer.HasError());
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(five.buffer.UnreadSize(), 5u);  // no value was read
}

TEST(StaffItemTest, ANegativeExpirationIsSentAsZero)
{
    StaffItem staff;
    std::memcpy(staff.name, u"Ann", sizeof u"Ann");
    staff.staffType = 1;
    staff.staffId = 2;
    staff.itemId = 0x01020304;
    // Cut to the 16-bit wire field, -1 would arrive as 65535; the encoder has to send 0 instead.
    staff.expirations = -1;
    staff.isInstalled = 1;
    staff.permanence = 0;
    PacketBuffer out(64);
    WriteStaffItem(staff, out);
    const Wire expected = Wire().WStr(u"Ann").U8(1).U8(2).U32(0x01020304).U16(0).U8(1).U8(0);
    EXPECT_EQ(Written(out), expected.bytes);

    StaffItem read;
    ReadStaffItem(read, out);
    EXPECT_FALSE(out.HasError());
    EXPECT_EQ(Text(read.name), u"Ann");
    EXPECT_EQ(read.staffType, 1);
    EXPECT_EQ(read.itemId, 0x01020304);
    EXPECT_EQ(read.expirations, 0);
    EXPECT_EQ(read.isInstalled, 1);
    EXPECT_EQ(read.permanence, 0);
}

TEST(JumpResultTest, TheDistanceTravelsInMillimetres)
{
    JumpResult jump;
    jump.seat = 3;
    jump.expired = 1;
    jump.collision = 1;
    // 87.6549 * 1000 is 87654.9, and the wire value is 87654: the fraction is dropped, not
    // rounded, so the value read back is 87.654.
    jump.distance = 87.6549f;
    PacketBuffer out(16);
    WriteJumpResult(jump, out);
    EXPECT_EQ(Written(out), Wire().U8(3).U8(3).U32(87654).bytes);
    JumpResult read;
    ReadJumpResult(read, out);
    EXPECT_EQ(read.seat, 3u);
    EXPECT_EQ(read.expired, 1);
    EXPECT_EQ(read.collision, 1);
    EXPECT_FLOAT_EQ(read.distance, 87.654f);
}

TEST(PlayerInfoTest, TheClubIsReplacedOnlyWhenThePlayerHasOne)
{
    // The club name and grade are on the wire whatever hasClub says, so the decoder has to read
    // past them even when it keeps the old club.
    auto fixture = [](std::uint32_t hasClub) {
        Wire wire;
        wire.WStr(u"Lee").U32(1234).WStr(u"Hello").WStr(u"Speedsters").U32(hasClub).U8(3);
        wire.U8(2).U8(4).U32(50000).U32(700).U32(9);
        // The fourteen statistics are numbered by position, so totalPrizes as 1 and numOut as 14
        // pin the first and the last word.
        for (std::uint32_t n = 1; n <= 14; ++n)
            wire.U32(n);
        return wire.U8(12).Str("cdebzzzzzz");
    };
    PlayerInfo info;
    std::memcpy(info.clubName, u"Old club", sizeof u"Old club");
    info.clubGrade = 1;
    Holder without(fixture(0).bytes);
    ReadPlayerInfo(info, without.buffer);
    EXPECT_FALSE(without.buffer.HasError());
    EXPECT_EQ(without.buffer.UnreadSize(), 0u);
    EXPECT_EQ(Text(info.name), u"Lee");
    EXPECT_EQ(info.playerId, 1234u);
    EXPECT_EQ(Text(info.introduction), u"Hello");
    EXPECT_EQ(Text(info.clubName), u"Old club");
    EXPECT_EQ(info.clubGrade, 1u);
    EXPECT_EQ(info.garageSlots, 2u);
    EXPECT_EQ(info.licenseLevel, 4u);
    EXPECT_EQ(info.money, 50000u);
    EXPECT_EQ(info.cash, 700u);
    EXPECT_EQ(info.eventStatus, 9u);
    EXPECT_EQ(info.stats.totalPrizes, 1);
    EXPECT_EQ(info.stats.numOut, 14);
    EXPECT_EQ(info.stats.jackpotPoint, 12);
    EXPECT_STREQ(info.stats.last10, "cdebzzzzzz");

    Holder with(fixture(1).bytes);
    // The same record is decoded again from a fixture that differs just in hasClub, so the change
    // of club is owed to that value.
    ReadPlayerInfo(info, with.buffer);
    EXPECT_FALSE(with.buffer.HasError());
    EXPECT_EQ(Text(info.clubName), u"Speedsters");
    EXPECT_EQ(info.clubGrade, 3u);
}

TEST(TextFieldTest, ATextThatFillsItsWholeFieldFailsThePacket)
{
    LogCapture log;
    LobbyUser user;
    // Sixteen letters are the longest name that fits and still leaves room for the terminator; the
    // text with seventeen must set the error flag rather than be stored short.
    Holder sixteen(Wire().WStr(std::u16string(16, u'n')).U8(1).bytes);
    ReadLobbyUser(user, sixteen.buffer);
    EXPECT_FALSE(sixteen.buffer.HasError());
    EXPECT_EQ(Text(user.name), std::u16string(16, u'n'));

    Holder seventeen(Wire().WStr(std::u16string(17, u'n')).U8(1).bytes);
    ReadLobbyUser(user, seventeen.buffer);
    EXPECT_TRUE(seventeen.buffer.HasError());
    // The user held sixteen letters from the read before, so an empty name here means the failed
    // read cleared it.
    EXPECT_EQ(user.name[0], 0);
    EXPECT_TRUE(log.Has("not enough space to read wide string from buffer")) << log.All();

    // The ten result letters, and eleven.
    PlayerInfoStat stat;
    Wire ten;
    for (int n = 0; n < 14; ++n)
        ten.U32(0);
    // Copied before the next line appends to ten: the chained calls change ten itself, so a later
    // copy would carry the ten letters too.
    Wire eleven = ten;
    Holder tenLetters(ten.U8(0).Str("zzzzzzzzzz").bytes);
    ReadPlayerInfoStat(stat, tenLetters.buffer);
    EXPECT_FALSE(tenLetters.buffer.HasError());
    Holder elevenLetters(eleven.U8(0).Str("zzzzzzzzzzz").bytes);
    ReadPlayerInfoStat(stat, elevenLetters.buffer);
    EXPECT_TRUE(elevenLetters.buffer.HasError());
    EXPECT_TRUE(log.Has("not enough space to read string from buffer")) << log.All();
}

TEST(EncoderTest, ChannelSettingsDrivingAidsFileRequestsAndOptions)
{
    ChannelSettings settings;
    settings.roomFlagA = 1;
    // These three flags share the first byte, 0x26. Clearing privateRoom further down gives 0x22,
    // so that flag is 0x04. wideRange is not among them: it has a byte of its own after the grade
    // limits.
    settings.roomFlagC = 1;
    settings.privateRoom = 1;
    std::memcpy(settings.title, u"Race", sizeof u"Race");
    std::memcpy(settings.password, u"pw", sizeof u"pw");
    settings.gameMode = 2;
    settings.teamCount = 1;
    settings.playerLimit = 8;
    settings.courseId = 12;
    settings.laps = 3;
    settings.stage = 1;
    settings.roomValue = 4;
    settings.gradeMin = 900;
    settings.gradeMax = 0x12345;  // narrower on the wire: truncated
    settings.wideRange = 1;
    settings.furtherValue1 = 5;
    settings.furtherValue2 = 6;
    settings.roomValueG = 7;
    settings.roomValueH = 8;
    settings.lastValue = 9;
    PacketBuffer out(128);
    WriteChannelSettings(settings, out);
    Wire expected;
    expected.U8(0x26).WStr(u"Race").U8(2).U8(1).U8(8).WStr(u"pw").U8(12).U8(3).U8(1).U8(4);
    expected.U16(900).U16(0x2345).U8(1).U16(5).U16(6).U8(7).U8(8).U16(9);
    EXPECT_EQ(Written(out), expected.bytes);

    // A public room sends no password.
    settings.privateRoom = 0;
    PacketBuffer open(128);
    WriteChannelSettings(settings, open);
    // The six bytes are the password's count and its two letters, 2 + 2 * 2. Not even an empty
    // count is sent, so a decoder has to look at the private flag before it reads on.
    EXPECT_EQ(Written(open).size(), expected.bytes.size() - 6);
    EXPECT_EQ(Written(open)[0], 0x22);

    DrivingAids aids;
    aids.tractionControl = 2;
    aids.stabilityControl = 1;
    aids.autoReverse = 1;
    aids.fifthSwitch = 1;
    aids.steerAid = 3;
    aids.steerSensitivity = 2.0f;
    PacketBuffer aidsOut(8);
    WriteDrivingAids(aids, aidsOut);
    // Three switches set bits 1, 2 and 3 of the second byte, 0x0E; autoshift and abs stay clear
    // and must read back as 0.
    EXPECT_EQ(Written(aidsOut), Wire().U8(2).U8(0x0E).U8(3).U16(254).bytes);
    DrivingAids read;
    ReadDrivingAids(read, aidsOut);
    EXPECT_EQ(read.autoshift, 0);
    EXPECT_EQ(read.stabilityControl, 1);
    EXPECT_EQ(read.autoReverse, 1);
    EXPECT_EQ(read.fifthSwitch, 1);
    EXPECT_EQ(read.abs, 0);
    EXPECT_FLOAT_EQ(read.steerSensitivity, 2.0f);

    // A file request names course and car only for kinds 0 and 1.
    FileRequestEx answer;
    answer.request = {1, 12, 42, 0xFFFFFFFFu};
    answer.error = 0;
    answer.fileSize = 4096;
    PacketBuffer files(32);
    WriteFileRequestEx(answer, files);
    // Appended to the same buffer: the first record takes 1 + 1 + 1 + 4 + 1 + 4 = 12 bytes, this
    // one just its kind byte. The course, car and value given here do not reach the wire, which is
    // why courseId reads back as 0.
    WriteFileRequest(FileRequest{2, 12, 42, 5}, files);
    EXPECT_EQ(Written(files), Wire().U8(1).U8(12).U8(42).U32(0xFFFFFFFFu).U8(0).U32(4096).U8(2).bytes);
    FileRequestEx readAnswer;
    ReadFileRequestEx(readAnswer, files);
    EXPECT_EQ(readAnswer.request.value, 0xFFFFFFFFu);
    EXPECT_EQ(readAnswer.fileSize, 4096u);
    FileRequest other;
    ReadFileRequest(other, files);
    EXPECT_EQ(other.kind, 2u);
    EXPECT_EQ(other.courseId, 0u);
    EXPECT_FALSE(files.HasError());

    PlayerOptions options;
    options.autoshift = 1;
    options.fullscreen = 1;
    options.windowWidth = 1024;
    options.windowHeight = 768;
    options.reflectionLevel = 1;
    options.shadowLevel = 2;
    options.controllerKind = 'K';
    std::strcpy(options.bindings[0], "keyboard1");
    std::memcpy(options.bindings[1], "toolongname", kBindingNameSize);  // no terminator
    PacketBuffer optionsOut(128);
    WritePlayerOptions(options, optionsOut);
    Wire optionsWire;
    // The leading 3 is autoshift and fullscreen as two bits. The second binding goes out as nine
    // characters, the encoder stopping at its limit instead of searching on for a terminator.
    optionsWire.U8(3).U16(1024).U16(768).U8(1).U8(2).U8('K').Str("keyboard1").Str("toolongna");
    // No count of bindings is sent, so the unused ones must still go out, as empty texts of two
    // bytes.
    for (int n = 2; n < kPlayerOptionBindings; ++n)
        optionsWire.Str("");
    EXPECT_EQ(Written(optionsOut), optionsWire.bytes);
}

TEST(RaceRecordTest, ANameFollowsOnlyWhenBothValuesAreSet)
{
    // The first record ends after its two numbers because the second of them is 0. A decoder that
    // looked for a name there would take the low half of the next 61234 for a text length.
    Holder wire(Wire().U32(61234).U32(0).U32(61234).U32(7).WStr(u"Ace").bytes);
    RaceRecord record;
    std::memcpy(record.name, u"Old", sizeof u"Old");
    ReadRaceRecord(record, wire.buffer);
    EXPECT_EQ(record.first, 61234u);
    EXPECT_EQ(record.name[0], 0);
    ReadRaceRecord(record, wire.buffer);
    EXPECT_EQ(record.second, 7u);
    EXPECT_EQ(Text(record.name), u"Ace");
    EXPECT_FALSE(wire.buffer.HasError());
    EXPECT_EQ(wire.buffer.UnreadSize(), 0u);
}

// Every decoder fixture, decoded from each of its prefixes in a buffer of exactly that size:
// the decoder completes, the error flag is set, nothing is read outside the block.
TEST(RecordFixtureTest, EveryFixtureCutShortFailsCleanly)
{
    struct Fixture {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::function<void(PacketBuffer&)> decode;
    };
    const Wire mail = Wire().U32(5).Str("20240314235900").WStr(u"Kim").WStr(u"Lee").WStr(u"Hi").WStr(u"Text").U8(1);
    const Wire club = Wire().WStr(u"Speedsters").WStr(u"We race").WStr(u"Kim").Str("20240314235900").U32(12);
    Wire profile = Wire().WStr(u"Kim").WStr(u"Hello").WStr(u"Club").WStr(u"Kim").U8(3).U8(2);
    for (int n = 0; n < 14; ++n)
        profile.U32(n);
    profile.U8(1).Str("zz");
    Wire setup;
    AppendSlotCar(setup);
    // A row has to be read to its last byte, or its longest prefixes would decode without an
    // error. That decides some values: RaceRecord sets both numbers so that the name is read,
    // ChannelRef is marked present, and the rewards use kinds with a payload.
    const std::vector<Fixture> fixtures = {
        {"RoomSlot 2", RoomSlotFixture(2).bytes, [](PacketBuffer& b) { RoomSlot s; ReadRoomSlot(s, b); }},
        {"RoomSlot 3", RoomSlotFixture(3).bytes, [](PacketBuffer& b) { RoomSlot s; ReadRoomSlot(s, b); }},
        {"SlotCar", setup.bytes, [](PacketBuffer& b) { SlotCar c; ReadSlotCar(c, b); }},
        {"ChannelRef", Wire().U8(1).U16(0).WStr(u"t").U8(1).U32(2).U8(3).U8(4).U8(5).U8(6).U8(7).U8(8).U8(9)
                           .U16(1).U16(2).U16(3).U16(4).U8(5).U8(6).U16(7).bytes,
         [](PacketBuffer& b) { ChannelRef r; ReadChannelRef(r, b); }},
        {"RewardRecord part", Wire().U8(1).U8(4).U8(0).U32(1).U8(2).U8(3).U16(4).U32(5).U32(6).U8(7).bytes,
         [](PacketBuffer& b) { RewardRecord r; ReadRewardRecord(r, b); }},
        {"RewardRecord car", Wire().U8(1).U8(3).U8(0).U8(2).U32(3).U8(4).U32(5).bytes,
         [](PacketBuffer& b) { RewardRecord r; ReadRewardRecord(r, b); }},
        {"ByteList", Wire().U8(2).U8(1).U8(2).bytes, [](PacketBuffer& b) { ByteList l; ReadByteList(l, b); }},
        {"PlayerProfile", profile.bytes, [](PacketBuffer& b) { PlayerProfile p; ReadPlayerProfile(p, b); }},
        {"MailItem", mail.bytes, [](PacketBuffer& b) { MailItem m; ReadMailItem(m, b); }},
        {"ClubEntry", club.bytes, [](PacketBuffer& b) { ClubEntry c; ReadClubEntry(c, b); }},
        {"CommunityMember", Wire().WStr(u"Kim").U32(1).U8(2).U8(1).bytes,
         [](PacketBuffer& b) { CommunityMember m; ReadCommunityMember(m, b); }},
        {"OwnedPart", Wire().U32(1).U8(2).U8(3).U16(4).U32(5).U32(6).U8(7).bytes,
         [](PacketBuffer& b) { OwnedPart p; ReadOwnedPart(p, b); }},
        {"ItemInfo", Wire().U8(0).U16(4200).U16(42).U32(0).bytes, [](PacketBuffer& b) { ItemInfo i; ReadItemInfo(i, b); }},
        {"StaffItem", Wire().WStr(u"Ann").U8(1).U8(2).U32(3).U16(4).U8(1).U8(1).bytes,
         [](PacketBuffer& b) { StaffItem s; ReadStaffItem(s, b); }},
        {"DriverInfo", Wire().U32(1).U8(2).U32(3).U8(4).U8(5).U8(6).U8(7).U8(8).U8(9).U8(10).bytes,
         [](PacketBuffer& b) { DriverInfo d; ReadDriverInfo(d, b); }},
        {"ChatMacro", Wire().U8(3).WStr(u"gg").bytes, [](PacketBuffer& b) { ChatMacroRecord m; ReadChatMacro(m, b); }},
        {"StateGroupEntry", Wire().U8(1).Str("0123").bytes,
         [](PacketBuffer& b) { StateGroupEntry e; ReadStateGroupEntry(e, b); }},
        {"FileRequestEx", Wire().U8(0).U8(1).U8(2).U32(3).U8(0).U32(9).bytes,
         [](PacketBuffer& b) { FileRequestEx f; ReadFileRequestEx(f, b); }},
        {"RaceRecord", Wire().U32(1).U32(2).WStr(u"Ace").bytes, [](PacketBuffer& b) { RaceRecord r; ReadRaceRecord(r, b); }},
        {"JumpResult", Wire().U8(1).U8(3).U32(1000).bytes, [](PacketBuffer& b) { JumpResult j; ReadJumpResult(j, b); }},
        {"IdValue", Wire().U16(1).U32(2).bytes, [](PacketBuffer& b) { IdValue v; ReadIdValue(v, b); }},
        {"IdPair", Wire().U32(1).U32(2).bytes, [](PacketBuffer& b) { IdPair p; ReadIdPair(p, b); }},
        {"ValuePair", Wire().U8(1).U8(2).bytes, [](PacketBuffer& b) { ValuePair p; ReadValuePair(p, b); }},
        {"OwnedCar", Wire().U8(1).U32(2).U8(3).U32(4).bytes, [](PacketBuffer& b) { OwnedCar c; ReadOwnedCar(c, b); }},
        {"LobbyUser", Wire().WStr(u"Kim").U8(1).bytes, [](PacketBuffer& b) { LobbyUser u; ReadLobbyUser(u, b); }},
    };
    LogCapture log;
    for (const Fixture& fixture : fixtures) {
        {
            // The whole fixture comes first: no error and nothing unread shows that the decoder
            // needs all of its bytes, which is what lets the loop below demand an error for every
            // shorter size.
            Holder whole(fixture.bytes);
            fixture.decode(whole.buffer);
            EXPECT_FALSE(whole.buffer.HasError()) << fixture.name;
            EXPECT_EQ(whole.buffer.UnreadSize(), 0u) << fixture.name;
        }
        for (std::size_t size = 0; size < fixture.bytes.size(); ++size) {
            Holder cut(fixture.bytes, size);
            fixture.decode(cut.buffer);
            // The flag is looked at only after the decoder returns, so it has to stay set through
            // any reads that follow the first failed one.
            EXPECT_TRUE(cut.buffer.HasError()) << fixture.name << " cut to " << size;
        }
    }
}

// Every fixed-size text field an encoder sends, in a buffer of each size up to the exact one: the
// exact size takes the whole record; any smaller one sets the flag and never holds a count without
// all of its text (a cut falls between fields, never inside a text field).
TEST(EncoderTest, ATextFieldIsWrittenWholeOrNotAtAllInEveryBufferSize)
{
    // Where a text field lies in the encoding. The length takes in the two bytes of the count, so
    // u"abcde" at the start of the staff item is {0, 12}.
    struct Span {
        std::size_t start;
        std::size_t length;
    };
    // expected may be empty: then the loop compares the size and the bindings alone, against
    // optionsWire. The writers capture the records below by reference, so these must stay
    // unchanged while the loop runs.
    struct Case {
        const char* what;
        std::function<void(PacketBuffer&)> write;
        std::vector<std::uint8_t> expected;
        std::vector<Span> texts;
    };
    StaffItem staff;
    std::memcpy(staff.name, u"abcde", sizeof u"abcde");
    staff.staffType = 1;
    staff.staffId = 2;
    staff.itemId = 3;
    staff.expirations = 4;

    ChannelSettings settings;
    settings.privateRoom = 1;
    settings.roomFlagA = 1;
    std::memcpy(settings.title, u"Room", sizeof u"Room");
    std::memcpy(settings.password, u"pw", sizeof u"pw");
    Wire channel;
    // One flag byte, the title's 2 + 4 * 2 = 10 bytes, three single bytes, then the password at
    // offset 14 with 2 + 2 * 2 = 6: these are the spans {1, 10} and {14, 6}. The zeros stand for
    // fields that settings leaves at their defaults.
    channel.U8(0x24).WStr(u"Room").U8(0).U8(0).U8(0).WStr(u"pw").U8(0).U8(0).U8(0).U8(0);
    channel.U16(0).U16(0).U8(0).U16(0).U16(0).U8(0).U8(0).U16(0);

    RoomSlot slot;
    slot.state = kSlotTakenQuiet;
    std::memcpy(slot.name, u"Kim", sizeof u"Kim");
    slot.address = 0x0100007F;
    slot.port = 7000;
    slot.gridOrder = 2;

    PlayerOptions options;
    std::strcpy(options.bindings[0], "keyboard1");
    std::strcpy(options.bindings[1], "pad");
    Wire optionsWire;
    // These eight bytes serve only to put the bindings at the right offset; their values are not
    // compared.
    optionsWire.U8(0).U16(0).U16(0).U8(0).U8(0).U8(0);
    const std::size_t bindingsAt = optionsWire.bytes.size();
    optionsWire.Str("keyboard1").Str("pad");
    std::vector<Span> bindingSpans = {{bindingsAt, 11}, {bindingsAt + 11, 5}};
    for (int n = 2; n < kPlayerOptionBindings; ++n) {
        // The start is the size before the text is appended, so this line has to come before the
        // next. An empty text is its count alone, two bytes.
        bindingSpans.push_back({optionsWire.bytes.size(), 2});
        optionsWire.Str("");
    }
    // The option values are whatever a fresh record holds: take them from its own encoding.
    const auto fresh = [&](PacketBuffer& out) { WritePlayerOptions(options, out); };

    const Case cases[] = {
        {"staff item", [&](PacketBuffer& out) { WriteStaffItem(staff, out); },
         Wire().WStr(u"abcde").U8(1).U8(2).U32(3).U16(4).U8(0).U8(0).bytes, {{0, 12}}},
        {"channel settings", [&](PacketBuffer& out) { WriteChannelSettings(settings, out); }, channel.bytes,
         {{1, 10}, {14, 6}}},
        {"room slot", [&](PacketBuffer& out) { WriteRoomSlot(slot, out); },
         Wire().U8(kSlotTakenQuiet).WStr(u"Kim").U8(0).U32(0x0100007F).U16(7000).U8(2).bytes, {{1, 8}}},
        {"player options", fresh, {}, bindingSpans},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PacketBuffer roomy(4096);
        c.write(roomy);
        ASSERT_FALSE(roomy.HasError());
        const std::vector<std::uint8_t> whole = Written(roomy);
        if (!c.expected.empty()) {
            ASSERT_EQ(whole.size(), c.expected.size());
            EXPECT_EQ(whole, c.expected);
        } else {
            // The sizes must agree before std::equal, which walks the second range as far as the
            // first without knowing its end.
            ASSERT_EQ(whole.size(), optionsWire.bytes.size());
            const auto from = static_cast<std::ptrdiff_t>(bindingsAt);
            EXPECT_TRUE(std::equal(whole.begin() + from, whole.end(), optionsWire.bytes.begin() + from));
        }
        PacketBuffer exact(static_cast<std::uint32_t>(whole.size()));
        c.write(exact);
        EXPECT_FALSE(exact.HasError());
        EXPECT_EQ(Written(exact), whole);
        for (std::size_t size = 0; size < whole.size(); ++size) {
            SCOPED_TRACE("buffer of " + std::to_string(size) + " bytes");
            PacketBuffer small(static_cast<std::uint32_t>(size));
            c.write(small);
            EXPECT_TRUE(small.HasError());
            const std::vector<std::uint8_t> got = Written(small);
            ASSERT_LE(got.size(), size);
            // What did get written must be the start of the full encoding, so after one refused
            // field nothing later may slip in. In a 5-byte buffer the staff item's name needs 12
            // bytes and is refused; the type byte 1 would fit, but the encoding starts with the
            // count 5.
            EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.begin()));
            // Stopping at either edge of a text is allowed: the password starts at 14 and takes 6
            // bytes, so the buffer may hold 14 or 20 bytes but not 15 to 19.
            for (const Span& text : c.texts)
                EXPECT_FALSE(got.size() > text.start && got.size() < text.start + text.length)
                    << "a text field at " << text.start << " cut after " << got.size() - text.start << " bytes";
        }
    }
}

}  // namespace
