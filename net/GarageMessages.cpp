/*
 * Translates garage requests into packets and received packets into garage records. An encoder
 * opens a packet with BeginSend, writes its fields in wire order and closes it with EndSend; a
 * decoder does the same with BeginRecv and EndRecv. The order and width of the reads and writes
 * are the wire format itself, so a change must be matched by the other side. Read errors are
 * gathered in the buffer's error flag and surface in the decoder's return value, so the outputs
 * count only when it is true. Nothing is kept here between calls.
 */
#include "net/GarageMessages.h"

#include "core/Log.h"
#include "core/PacketBuffer.h"
#include "net/Connection.h"
#include "net/RecordKinds.h"

#include <cstddef>

namespace {

// Header of a packet: what the body may take of kMaxPacketSize.
constexpr std::uint32_t kHeaderSize = 8;
// The size limits below are all measured against this, so a change of the packet size is checked
// by the asserts at compile time.
constexpr std::uint32_t kMaxBody = Connection::kMaxPacketSize - kHeaderSize;
// Wire sizes of the records the requests repeat.
constexpr std::uint32_t kOwnedPartSize = 17;
// Must equal the bytes WriteIdPair puts out, because the P_RENEW_STAFF and P_USE_BOOSTERS asserts
// are computed from it.
constexpr std::uint32_t kIdPairSize = 8;
// Must equal the bytes WritePartChange puts out, for the P_INSTALL_PART assert.
constexpr std::uint32_t kPartChangeSize = 6;

// Reads a count and checks it against its limit: above it, logs and fails the buffer (count 0).
int ReadCount(PacketBuffer& in, std::uint32_t count, int limit, const char* what, const char* message)
{
    // The limit itself passes: with a limit of 45, a count of 45 is read, while 46 becomes 0. The
    // caller's loop then does not run, so nothing is written past its fixed array, and the error
    // flag makes the decoder fail.
    if (count > static_cast<std::uint32_t>(limit)) {
        LogError("too many %s for %s; num=%u", what, message, count);
        in.SetError();
        return 0;
    }
    return static_cast<int>(count);
}

// Taking the array by reference lets the compiler insist on exactly kDigestSize bytes, which a
// plain pointer would not.
void WriteDigest(PacketBuffer& out, const std::uint8_t (&digest)[kDigestSize])
{
    out.WriteBytes(digest, kDigestSize);
}

// The bytes a staff item takes on the wire.
std::uint32_t StaffItemSize(const StaffItem& staff)
{
    std::uint32_t units = 0;
    // Stops at the terminator or at the full field, so a name that fills the array without a zero
    // is still counted correctly.
    while (units < static_cast<std::uint32_t>(kStaffNameSize) && staff.name[units] != 0)
        ++units;
    // Twelve fixed bytes plus two for each name unit: a name of five units gives 22. This must
    // stay in step with WriteStaffItem, since EncodeHireStaff decides from it whether the request
    // fits.
    return 2 + 2 * units + 10;
}

// Returns false so that an encoder can log and leave in one statement, which it must do before
// BeginSend.
bool RefuseOversized(const char* message, int count)
{
    LogError("too many records for %s; num=%d", message, count);
    return false;
}

}  // namespace

bool DecodeOwnedCars(Connection& connection, int& count, OwnedCar (&cars)[kMaxOwnedCars])
{
    PacketBuffer& in = connection.BeginRecv(P_OWNED_CARS);
    count = ReadCount(in, in.ReadUint8(), kMaxOwnedCars, "cars", "P_OWNED_CARS");
    for (int n = 0; n < count; ++n)
        ReadOwnedCar(cars[n], in);
    return connection.EndRecv();
}

bool EncodeBuyCar(Connection& connection, const std::uint8_t (&digest)[kDigestSize], std::uint8_t carId,
                  std::uint32_t paintPartId, std::uint8_t flag)
{
    PacketBuffer& out = connection.BeginSend(P_BUY_CAR);
    WriteDigest(out, digest);
    out.WriteUint8(carId);
    out.WriteUint32(paintPartId);
    out.WriteUint8(flag);
    return connection.EndSend();
}

// The fields after the result are read whatever the result says, so the packet has the same length
// on success and on refusal. The car id is a single byte on the wire, widened to the struct's 32
// bits.
bool DecodeBuyCarResult(Connection& connection, BuyCarResult& result)
{
    PacketBuffer& in = connection.BeginRecv(P_BUY_CAR_RESULT);
    result.result = in.ReadUint8();
    result.carId = in.ReadUint8();
    result.itemId = in.ReadUint32();
    result.wear = in.ReadUint32();
    result.paintPartId = in.ReadUint32();
    result.paintItemId = in.ReadUint32();
    return connection.EndRecv();
}

bool EncodePresentCar(Connection& connection, const char16_t* receiver, const char16_t* title, const char16_t* message,
                      const std::uint8_t (&digest)[kDigestSize], std::uint8_t carId, std::uint32_t value,
                      std::uint8_t flag)
{
    PacketBuffer& out = connection.BeginSend(P_PRESENT_CAR);
    // The three texts come ahead of the digest here, whereas EncodeBuyCar starts with the digest.
    WriteWideField(out, receiver, kPlayerNameSize);
    WriteWideField(out, title, kMailTitleSize);
    WriteWideField(out, message, kMailTextSize);
    WriteDigest(out, digest);
    out.WriteUint8(carId);
    out.WriteUint32(value);
    out.WriteUint8(flag);
    return connection.EndSend();
}

bool DecodePresentResult(Connection& connection, std::uint8_t& result, MailItem& gift, std::uint32_t& value)
{
    PacketBuffer& in = connection.BeginRecv(P_PRESENT_RESULT);
    result = in.ReadUint8();
    ReadMailItem(gift, in);
    // One byte on the wire, widened for the caller; the value sent in P_PRESENT_CAR takes four.
    value = in.ReadUint8();
    return connection.EndRecv();
}

bool EncodeSellCar(Connection& connection, std::uint32_t itemId)
{
    connection.BeginSend(P_SELL_CAR).WriteUint32(itemId);
    return connection.EndSend();
}

// Decodes a single page. Joining the pages, until one arrives with lastPage set, is left to the
// caller.
bool DecodeOwnedParts(Connection& connection, int& page, bool& lastPage, int& count,
                      OwnedPart (&parts)[kMaxOwnedPartsPage])
{
    PacketBuffer& in = connection.BeginRecv(P_OWNED_PARTS);
    page = in.ReadUint8();
    lastPage = in.ReadUint8() != 0;
    count = ReadCount(in, in.ReadUint16(), kMaxOwnedPartsPage, "parts", "P_OWNED_PARTS");
    for (int n = 0; n < count; ++n)
        ReadOwnedPart(parts[n], in);
    return connection.EndRecv();
}

bool DecodeStaffList(Connection& connection, std::vector<StaffItem>& staff, int& driverCount,
                     DriverInfo (&drivers)[kMaxDrivers])
{
    PacketBuffer& in = connection.BeginRecv(P_STAFF_LIST);
    const int count = in.ReadUint8();
    staff.clear();
    // The count is a byte and has no lower limit to check, so the error test is what ends the loop
    // early on a packet that is too short. The entry being read at that moment stays in the list,
    // so the list must not be used when the function returns false.
    for (int n = 0; n < count && !in.HasError(); ++n) {
        staff.emplace_back();
        ReadStaffItem(staff.back(), in);
    }
    driverCount = ReadCount(in, in.ReadUint8(), kMaxDrivers, "drivers", "P_STAFF_LIST");
    for (int n = 0; n < driverCount; ++n)
        ReadDriverInfo(drivers[n], in);
    return connection.EndRecv();
}

bool DecodeStaffUpdate(Connection& connection, StaffUpdate& update)
{
    PacketBuffer& in = connection.BeginRecv(P_STAFF_UPDATE);
    update.count = ReadCount(in, in.ReadUint8(), kMaxStaffUpdates, "staff", "P_STAFF_UPDATE");
    for (int n = 0; n < update.count; ++n) {
        ReadStaffItem(update.staff[n], in);
        // The staff type just read decides whether a DriverInfo follows on the wire. Reading one
        // for other staff, or leaving one out for a driver, would shift every later field.
        update.hasDriver[n] = update.staff[n].staffType == kStaffDriver;
        // Cleared first so that a reused StaffUpdate does not show the driver of an earlier
        // message.
        update.drivers[n] = DriverInfo();
        if (update.hasDriver[n])
            ReadDriverInfo(update.drivers[n], in);
    }
    return connection.EndRecv();
}

bool EncodeItemListRequest(Connection& connection)
{
    // The packet has no body, but the begin and end pair is still what sends it.
    connection.BeginSend(P_ITEM_LIST_REQUEST);
    return connection.EndSend();
}

bool DecodeItemList(Connection& connection, std::vector<ItemInfo>& items)
{
    PacketBuffer& in = connection.BeginRecv(P_ITEM_LIST);
    const int count = in.ReadUint8();
    // The received list replaces the old one. As in DecodeStaffList, the loop stops at the first
    // read error and may leave a partly read last item.
    items.clear();
    for (int n = 0; n < count && !in.HasError(); ++n) {
        items.emplace_back();
        ReadItemInfo(items.back(), in);
    }
    return connection.EndRecv();
}

bool DecodePartResult(Connection& connection, PartResult& result)
{
    PacketBuffer& in = connection.BeginRecv(P_PART_RESULT);
    result.result = in.ReadUint8();
    result.carId = in.ReadUint8();
    result.partType = in.ReadUint8();
    result.partId = in.ReadUint8();
    result.itemId = in.ReadUint32();
    result.flag = in.ReadUint16();
    return connection.EndRecv();
}

bool EncodeBuyParts(Connection& connection, std::uint32_t carId, const std::uint8_t (&digest)[kDigestSize], int count,
                    const OwnedPart* parts)
{
    // 4 + 16 + 2 + 178 * 17 = 3048 bytes must fit the body.
    static_assert(4 + kDigestSize + 2 + kMaxBuyParts * kOwnedPartSize <= kMaxBody, "P_BUY_PARTS limit");
    // One part more, 3065 bytes, must not fit. Together the two asserts hold kMaxBuyParts at the
    // exact maximum, so changing the packet or record size stops the build until the constant is
    // adjusted.
    static_assert(4 + kDigestSize + 2 + (kMaxBuyParts + 1) * kOwnedPartSize > kMaxBody, "P_BUY_PARTS limit");
    if (count < 0 || count > kMaxBuyParts)
        return RefuseOversized("P_BUY_PARTS", count);
    PacketBuffer& out = connection.BeginSend(P_BUY_PARTS);
    out.WriteUint32(carId);
    WriteDigest(out, digest);
    out.WriteUint16(static_cast<std::uint16_t>(count));
    for (int n = 0; n < count; ++n)
        WriteOwnedPart(parts[n], out);
    return connection.EndSend();
}

bool DecodeBuyPartsResult(Connection& connection, std::uint8_t& result, int& count,
                          OwnedPart (&parts)[kMaxBoughtParts])
{
    PacketBuffer& in = connection.BeginRecv(P_BUY_PARTS_RESULT);
    result = in.ReadUint8();
    count = ReadCount(in, in.ReadUint16(), kMaxBoughtParts, "parts", "P_BUY_PARTS_RESULT");
    for (int n = 0; n < count; ++n)
        ReadOwnedPart(parts[n], in);
    return connection.EndRecv();
}

bool EncodeBuyGarageSlot(Connection& connection, std::uint8_t extensions)
{
    connection.BeginSend(P_BUY_GARAGE_SLOT).WriteUint8(extensions);
    return connection.EndSend();
}

// Both values are single bytes on the wire, widened to 32 bits for the caller.
bool DecodeGarageResult(Connection& connection, std::uint32_t& kind, std::uint32_t& value)
{
    PacketBuffer& in = connection.BeginRecv(P_GARAGE_RESULT);
    kind = in.ReadUint8();
    value = in.ReadUint8();
    return connection.EndRecv();
}

bool EncodeRepairCar(Connection& connection, std::uint32_t itemId, std::uint8_t carClass)
{
    PacketBuffer& out = connection.BeginSend(P_REPAIR_CAR);
    out.WriteUint32(itemId);
    out.WriteUint8(carClass);
    return connection.EndSend();
}

bool DecodeRepairResult(Connection& connection, std::uint8_t& result, std::uint32_t& itemId)
{
    PacketBuffer& in = connection.BeginRecv(P_REPAIR_RESULT);
    result = in.ReadUint8();
    itemId = in.ReadUint32();
    return connection.EndRecv();
}

bool EncodePayFee(Connection& connection, std::uint32_t amount)
{
    connection.BeginSend(P_PAY_FEE).WriteUint32(amount);
    return connection.EndSend();
}

bool EncodeHireStaff(Connection& connection, const std::uint8_t (&digest)[kDigestSize], int count,
                     const StaffItem* staff)
{
    // Names vary in length, so the size is summed at run time instead of asserted. It starts with
    // the digest and the count byte, 17 bytes; ten staff with names of five units add 220, giving
    // 237.
    std::uint32_t size = kDigestSize + 1;
    // The cap at 256 keeps a huge count from running the sum on, since such a count is refused
    // below anyway. A negative count skips the loop and is refused as well.
    for (int n = 0; n < count && n < 256; ++n)
        size += StaffItemSize(staff[n]);
    // The count must fit its byte, but the size is the tighter bound: 255 staff with empty names
    // already need 17 + 255 * 12 = 3077 bytes, while the P_BUY_PARTS asserts keep the body below
    // 3065.
    if (count < 0 || count > 255 || size > kMaxBody)
        return RefuseOversized("P_HIRE_STAFF", count);
    PacketBuffer& out = connection.BeginSend(P_HIRE_STAFF);
    WriteDigest(out, digest);
    out.WriteUint8(static_cast<std::uint8_t>(count));
    for (int n = 0; n < count; ++n)
        WriteStaffItem(staff[n], out);
    return connection.EndSend();
}

bool DecodeHireStaffResult(Connection& connection, std::uint8_t& result, int& count,
                           StaffItem (&staff)[kMaxHiredStaff])
{
    PacketBuffer& in = connection.BeginRecv(P_HIRE_STAFF_RESULT);
    result = in.ReadUint8();
    count = ReadCount(in, in.ReadUint8(), kMaxHiredStaff, "staff", "P_HIRE_STAFF_RESULT");
    for (int n = 0; n < count; ++n)
        ReadStaffItem(staff[n], in);
    return connection.EndRecv();
}

bool EncodeRemoveStaff(Connection& connection, const StaffItem& staff)
{
    // The packet is opened while the arguments are evaluated, so it is ready before WriteStaffItem
    // runs. The whole record is sent, not just an id.
    WriteStaffItem(staff, connection.BeginSend(P_REMOVE_STAFF));
    return connection.EndSend();
}

bool EncodeRenewStaff(Connection& connection, int count, const IdPair* entries)
{
    // 2 + 256 * 8 = 2050 bytes, so a full request fits one packet. The count takes two bytes
    // because 256 is one more than a byte can hold.
    static_assert(2 + kMaxRenewals * kIdPairSize <= kMaxBody, "P_RENEW_STAFF limit");
    if (count < 0 || count > kMaxRenewals)
        return RefuseOversized("P_RENEW_STAFF", count);
    PacketBuffer& out = connection.BeginSend(P_RENEW_STAFF);
    out.WriteUint16(static_cast<std::uint16_t>(count));
    for (int n = 0; n < count; ++n)
        WriteIdPair(entries[n], out);
    return connection.EndSend();
}

bool DecodeRenewStaffResult(Connection& connection, std::uint8_t& result, int& count,
                            IdPair (&entries)[kMaxRenewals])
{
    PacketBuffer& in = connection.BeginRecv(P_RENEW_STAFF_RESULT);
    result = in.ReadUint8();
    // The answer has the same limit as the request, so a full request can be answered entry for
    // entry.
    count = ReadCount(in, in.ReadUint16(), kMaxRenewals, "renewals", "P_RENEW_STAFF_RESULT");
    for (int n = 0; n < count; ++n)
        ReadIdPair(entries[n], in);
    return connection.EndRecv();
}

bool EncodeInstallPart(Connection& connection, std::uint32_t carItemId, int count, const PartChange* changes)
{
    // 4 + 1 + 255 * 6 = 1535 bytes: here the count byte sets the limit, not the packet size.
    // Widening the count would call for a new limit.
    static_assert(4 + 1 + 255 * kPartChangeSize <= kMaxBody, "P_INSTALL_PART limit");
    if (count < 0 || count > 255)
        return RefuseOversized("P_INSTALL_PART", count);
    PacketBuffer& out = connection.BeginSend(P_INSTALL_PART);
    out.WriteUint32(carItemId);
    out.WriteUint8(static_cast<std::uint8_t>(count));
    for (int n = 0; n < count; ++n)
        WritePartChange(changes[n], out);
    return connection.EndSend();
}

bool EncodeUseBoosters(Connection& connection, int count, const IdPair* entries)
{
    // 1 + 255 * 8 = 2041 bytes, so again the count byte is the bound.
    static_assert(1 + 255 * kIdPairSize <= kMaxBody, "P_USE_BOOSTERS limit");
    if (count < 0 || count > 255)
        return RefuseOversized("P_USE_BOOSTERS", count);
    PacketBuffer& out = connection.BeginSend(P_USE_BOOSTERS);
    out.WriteUint8(static_cast<std::uint8_t>(count));
    for (int n = 0; n < count; ++n)
        WriteIdPair(entries[n], out);
    return connection.EndSend();
}

bool EncodeCarWear(Connection& connection, std::uint32_t itemId, std::uint32_t wear)
{
    PacketBuffer& out = connection.BeginSend(P_CAR_WEAR);
    out.WriteUint32(itemId);
    out.WriteUint32(wear);
    return connection.EndSend();
}

bool EncodeInstallStaff(Connection& connection, std::uint8_t staffType, std::uint32_t itemId)
{
    PacketBuffer& out = connection.BeginSend(P_INSTALL_STAFF);
    out.WriteUint8(staffType);
    out.WriteUint32(itemId);
    return connection.EndSend();
}

bool EncodeRemoveItem(Connection& connection, std::uint32_t itemId)
{
    connection.BeginSend(P_REMOVE_ITEM).WriteUint32(itemId);
    return connection.EndSend();
}

bool EncodeChangePart(Connection& connection, std::uint8_t partType, std::uint8_t partId)
{
    PacketBuffer& out = connection.BeginSend(P_CHANGE_PART);
    out.WriteUint8(partType);
    out.WriteUint8(partId);
    return connection.EndSend();
}

bool DecodeSeatPart(Connection& connection, int& seat, int& partType, int& partId)
{
    PacketBuffer& in = connection.BeginRecv(P_SEAT_PART);
    seat = in.ReadUint8();
    partType = in.ReadUint8();
    partId = in.ReadUint8();
    // The values come from unsigned bytes, so only the upper bounds need a test. The part id is
    // passed on unchecked.
    if (seat >= kRoomSlotCount || partType >= kPartTypeCount) {
        LogError("bad seat part for P_SEAT_PART; seat=%d partType=%d", seat, partType);
        // Must come before EndRecv, which turns the flag into the return value. The outputs keep
        // the rejected numbers, so a caller must not index with them after false.
        in.SetError();
    }
    return connection.EndRecv();
}
