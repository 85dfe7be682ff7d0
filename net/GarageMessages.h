#pragma once
// The channel messages of the player's garage: the owned cars and parts, purchases and sales of
// cars and parts, parts fitted and changed, repairs, garage extensions, fees, the hired staff and
// drivers, and the shop's list of unlocked items. Purchases of cars and parts and the hiring of
// staff carry the 16-byte digest of the client's price data (game/DataDigests.h), which the
// server compares with its own.
//
// Calling convention as in net/PlayerMessages.h: encoders return Connection::EndSend's result,
// decoders Connection::EndRecv's. Lists are read into fixed arrays of their limit; a count above
// the limit logs one line naming the message, sets the receive buffer's error flag and the
// connection closes. A seat part naming seat 14 or more or part type 45 or more fails the same
// way. Only the staff list and the item list, bounded only by the packet, grow.
//
//     int count; OwnedCar cars[kMaxOwnedCars];
//     if (!DecodeOwnedCars(connection, count, cars)) return false;
//
// Requests that would not fit one packet (more than kMaxBuyParts parts, and the like) are
// refused before anything is written: logged, false, the connection untouched.

#include "net/ProtocolRecords.h"

#include <cstdint>
#include <vector>

class Connection;

enum GaragePacketType : std::uint16_t {
    P_OWNED_CARS = 1060,           // server: count u8 (<= 45), OwnedCar x count
    P_BUY_CAR = 1061,              // client: digest, car id u8, paint part id u32, flag u8
    P_BUY_CAR_RESULT = 1062,       // server: result u8, car id u8, item id, wear, paint part id, paint item id (u32)
    P_PRESENT_CAR = 1063,          // client: receiver, title, message wstr; digest; car id u8; value u32; flag u8
    P_PRESENT_RESULT = 1064,       // server: result u8, MailItem, value u8
    P_SELL_CAR = 1065,             // client: item id u32
    P_OWNED_PARTS = 1067,          // server: page u8, last u8, count u16 (<= 170), OwnedPart x count
    P_STAFF_LIST = 1068,           // server: count u8, StaffItem x count, drivers u8 (<= 5), DriverInfo x drivers
    P_STAFF_UPDATE = 1069,         // server: count u8 (<= 3), {StaffItem, DriverInfo when a driver} x count
    P_ITEM_LIST_REQUEST = 1070,    // client: empty
    P_ITEM_LIST = 1071,            // server: count u8, ItemInfo x count
    P_PART_RESULT = 1073,          // server: result u8, car id u8, type u8, part id u8, item id u32, flag u16
    P_BUY_PARTS = 1074,            // client: car id u32, digest, count u16, OwnedPart x count
    P_BUY_PARTS_RESULT = 1075,     // server: result u8, count u16 (<= 189), OwnedPart x count
    P_BUY_GARAGE_SLOT = 1076,      // client: new number of extensions u8
    P_GARAGE_RESULT = 1077,        // server: kind u8, value u8
    P_REPAIR_CAR = 1078,           // client: item id u32, class of the car u8
    P_REPAIR_RESULT = 1079,        // server: result u8, item id u32
    P_PAY_FEE = 1080,              // client: amount u32
    P_HIRE_STAFF = 1081,           // client: digest, count u8, StaffItem x count
    P_HIRE_STAFF_RESULT = 1082,    // server: result u8, count u8 (<= 3), StaffItem x count
    P_REMOVE_STAFF = 1083,         // client: StaffItem
    P_RENEW_STAFF = 1085,          // client: count u16, IdPair x count
    P_RENEW_STAFF_RESULT = 1086,   // server: result u8, count u16 (<= 256), IdPair x count
    P_INSTALL_PART = 1087,         // client: car item id u32, count u8, PartChange x count
    P_USE_BOOSTERS = 1088,         // client: count u8, IdPair x count
    P_CAR_WEAR = 1089,             // client: item id u32, wear word u32
    P_INSTALL_STAFF = 1091,        // client: staff type u8, item id u32
    P_REMOVE_ITEM = 1092,          // client: item id u32
    P_CHANGE_PART = 1150,          // client: part type u8, part id u8
    P_SEAT_PART = 1151,            // server: seat u8 (< 14), part type u8 (< 45), part id u8
};

constexpr int kDigestSize = 16;
constexpr int kMaxOwnedCars = 45;
constexpr int kMaxOwnedPartsPage = 170;
// The most parts P_OWNED_PARTS can list: 255 pages (the page is a byte) of kMaxOwnedPartsPage.
constexpr int kMaxOwnedParts = 255 * kMaxOwnedPartsPage;
// The most staff P_STAFF_LIST can list (its count is a byte).
constexpr int kMaxListedStaff = 255;
constexpr int kMaxBoughtParts = 189;
constexpr int kMaxDrivers = 5;
constexpr int kMaxStaffUpdates = 3;
constexpr int kMaxHiredStaff = 3;
constexpr int kMaxRenewals = 256;
// The most parts one P_BUY_PARTS can carry within a packet.
constexpr int kMaxBuyParts = 178;

// P_BUY_CAR_RESULT.
struct BuyCarResult {
    std::uint8_t result = 0;
    std::uint32_t carId = 0;
    std::uint32_t itemId = 0;
    std::uint32_t wear = 0;
    std::uint32_t paintPartId = 0;
    std::uint32_t paintItemId = 0;
};

// P_PART_RESULT.
struct PartResult {
    std::uint8_t result = 0;
    std::uint32_t carId = 0;
    std::uint32_t partType = 0;
    std::uint32_t partId = 0;
    std::uint32_t itemId = 0;
    std::uint32_t flag = 0;
};

// P_STAFF_UPDATE: up to three staff items, each driver with its DriverInfo.
struct StaffUpdate {
    int count = 0;
    StaffItem staff[kMaxStaffUpdates];
    DriverInfo drivers[kMaxStaffUpdates];   // valid where hasDriver
    bool hasDriver[kMaxStaffUpdates] = {};
};

bool DecodeOwnedCars(Connection& connection, int& count, OwnedCar (&cars)[kMaxOwnedCars]);
bool EncodeBuyCar(Connection& connection, const std::uint8_t (&digest)[kDigestSize], std::uint8_t carId,
                  std::uint32_t paintPartId, std::uint8_t flag);
bool DecodeBuyCarResult(Connection& connection, BuyCarResult& result);
bool EncodePresentCar(Connection& connection, const char16_t* receiver, const char16_t* title, const char16_t* message,
                      const std::uint8_t (&digest)[kDigestSize], std::uint8_t carId, std::uint32_t value,
                      std::uint8_t flag);
bool DecodePresentResult(Connection& connection, std::uint8_t& result, MailItem& gift, std::uint32_t& value);
bool EncodeSellCar(Connection& connection, std::uint32_t itemId);
bool DecodeOwnedParts(Connection& connection, int& page, bool& lastPage, int& count,
                      OwnedPart (&parts)[kMaxOwnedPartsPage]);
bool DecodeStaffList(Connection& connection, std::vector<StaffItem>& staff, int& driverCount,
                     DriverInfo (&drivers)[kMaxDrivers]);
bool DecodeStaffUpdate(Connection& connection, StaffUpdate& update);
bool EncodeItemListRequest(Connection& connection);
bool DecodeItemList(Connection& connection, std::vector<ItemInfo>& items);
bool DecodePartResult(Connection& connection, PartResult& result);
// More than kMaxBuyParts records: refused (logged), nothing written.
bool EncodeBuyParts(Connection& connection, std::uint32_t carId, const std::uint8_t (&digest)[kDigestSize], int count,
                    const OwnedPart* parts);
bool DecodeBuyPartsResult(Connection& connection, std::uint8_t& result, int& count,
                          OwnedPart (&parts)[kMaxBoughtParts]);
bool EncodeBuyGarageSlot(Connection& connection, std::uint8_t extensions);
bool DecodeGarageResult(Connection& connection, std::uint32_t& kind, std::uint32_t& value);
bool EncodeRepairCar(Connection& connection, std::uint32_t itemId, std::uint8_t carClass);
bool DecodeRepairResult(Connection& connection, std::uint8_t& result, std::uint32_t& itemId);
bool EncodePayFee(Connection& connection, std::uint32_t amount);
// More staff than one packet holds: refused (logged), nothing written.
bool EncodeHireStaff(Connection& connection, const std::uint8_t (&digest)[kDigestSize], int count,
                     const StaffItem* staff);
bool DecodeHireStaffResult(Connection& connection, std::uint8_t& result, int& count,
                           StaffItem (&staff)[kMaxHiredStaff]);
bool EncodeRemoveStaff(Connection& connection, const StaffItem& staff);
// More than kMaxRenewals entries: refused (logged), nothing written.
bool EncodeRenewStaff(Connection& connection, int count, const IdPair* entries);
bool DecodeRenewStaffResult(Connection& connection, std::uint8_t& result, int& count,
                            IdPair (&entries)[kMaxRenewals]);
// count 0..255 changes.
bool EncodeInstallPart(Connection& connection, std::uint32_t carItemId, int count, const PartChange* changes);
bool EncodeUseBoosters(Connection& connection, int count, const IdPair* entries);
bool EncodeCarWear(Connection& connection, std::uint32_t itemId, std::uint32_t wear);
bool EncodeInstallStaff(Connection& connection, std::uint8_t staffType, std::uint32_t itemId);
bool EncodeRemoveItem(Connection& connection, std::uint32_t itemId);
bool EncodeChangePart(Connection& connection, std::uint8_t partType, std::uint8_t partId);
bool DecodeSeatPart(Connection& connection, int& seat, int& partType, int& partId);
