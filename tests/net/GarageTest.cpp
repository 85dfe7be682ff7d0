// The garage messages through the channel connection against the test server: lists at their
// limits and one past them, the staff update's driver records, the car purchase's paint, the seat
// part's bounds, and every garage request as the server reads it (online one message each;
// offline none).
#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/CarStats.h"
#include "game/DataDigests.h"
#include "game/session/GameSession.h"
#include "net/GarageMessages.h"
#include "net/Network.h"
#include "tests/net/WireTestFixture.h"
#include "tests/support/ChannelFeed.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A message body, written like the server writes it, as hexadecimal for the "send" command.
class Body : public BodyBuilder<Body> {
public:
    // A car record takes ten bytes: car id, item id, a fixed byte, then the 32-bit wear word. The
    // wear is written as given, so a caller that wants a value in its upper half shifts it first,
    // as 50u << 16 does further down.
    Body& Car(std::uint32_t carId, std::uint32_t itemId, std::uint32_t wear = 0)
    {
        return U8(carId).U32(itemId).U8(4).U32(wear);
    }
    // The same 17-byte record serves both directions: the server's parts pages and the client's
    // purchase in EachRequestSendsItsMessage. A field moved here therefore changes what both kinds
    // of test expect.
    Body& Part(std::uint32_t itemId, std::uint32_t carId, std::uint32_t type, std::uint32_t id, std::uint32_t parent,
               std::uint32_t flag, std::uint32_t state)
    {
        return U32(itemId).U8(carId).U8(type).U16(id).U32(parent).U32(flag).U8(state);
    }
    // This layout is used for the lists the server sends as well as for the hire and remove
    // requests. A record of type 1 is a driver and needs a Driver() record to go with it; type 0
    // stands alone.
    Body& Staff(const char* name, std::uint32_t type, std::uint32_t id, std::uint32_t itemId, std::uint32_t days,
                bool installed = false, bool permanent = false)
    {
        return Wide(name).U8(type).U8(id).U32(itemId).U16(days).U8(installed).U8(permanent);
    }
    // itemId ties the record to the staff entry with the same item id, which is how
    // GetStaffAttributes finds it later. The last seven bytes are filler running from 10 to 16,
    // all different so that they can be told apart.
    Body& Driver(std::uint32_t itemId, std::uint32_t level)
    {
        U32(itemId).U8(level).U32(100);
        for (int n = 0; n < 7; ++n)
            U8(static_cast<std::uint32_t>(10 + n));
        return *this;
    }
};

// The count travels in one byte. Item ids run upward from 100, so 45 cars use 100 to 144, and the
// first one is the item the tests expect to be selected.
Body OwnedCars(int count)
{
    Body body;
    body.U8(static_cast<std::uint32_t>(count));
    for (int n = 0; n < count; ++n)
        body.Car(101, static_cast<std::uint32_t>(100 + n));
    return body;
}

// One page of boosters (car id 0: always kept).
Body OwnedParts(int page, bool last, int count, std::uint32_t firstItem = 1000)
{
    // The count written always matches the records that follow, so a page that is too long is
    // still well formed and the reader has to refuse it for its count, not for missing bytes.
    Body body;
    body.U8(static_cast<std::uint32_t>(page)).U8(last).U16(static_cast<std::uint32_t>(count));
    for (int n = 0; n < count; ++n)
        body.Part(firstItem + static_cast<std::uint32_t>(n), 0, 36, 1, 0, 3, 1);
    return body;
}

// The count needs 16 bits here because the limit under test, 256, does not fit in one byte. Each
// entry pairs an item id from 500 upward with the value 30.
Body Renewals(std::uint8_t code, int count)
{
    Body body;
    body.U8(code).U16(static_cast<std::uint32_t>(count));
    for (int n = 0; n < count; ++n)
        body.U32(static_cast<std::uint32_t>(500 + n)).U32(30);
    return body;
}

// Turns the callbacks of three listener interfaces into lines of text in the order they arrive. A
// test can then look for one line with Has or compare the whole vector, which also shows that
// nothing else was called.
class RecordingScene : public SessionListener, public ConnectionListener, public GarageListener {
public:
    void OnServerLost() override { Add("OnServerLost"); }
    void OnLoginComplete() override { Add("OnLoginComplete"); }
    void OnRecv1060(int count, const OwnedCar*) override { Add("OnRecv1060 " + std::to_string(count)); }
    void OnCarPartsChanged(const std::vector<OwnedPart>& parts) override
    {
        Add("OnCarPartsChanged " + std::to_string(parts.size()));
    }
    void OnRecv1062(std::uint8_t result, int carId, std::uint32_t itemId, std::uint32_t paintPartId,
                    std::uint32_t paintItemId) override
    {
        // std::to_string promotes the 8-bit result to int, so it is recorded as a number and not
        // as a character.
        Add("OnRecv1062 " + std::to_string(result) + " " + std::to_string(carId) + " " + std::to_string(itemId) + " " +
            std::to_string(paintPartId) + " " + std::to_string(paintItemId));
    }
    void OnRecv1075(std::uint8_t result, int count, const OwnedPart*) override
    {
        Add("OnRecv1075 " + std::to_string(result) + " " + std::to_string(count));
    }
    void OnRecv1077(int kind, int value) override { Add("OnRecv1077 " + std::to_string(kind) + " " + std::to_string(value)); }
    void OnRepairResult(std::uint8_t result, std::uint32_t itemId) override
    {
        Add("OnRepairResult " + std::to_string(result) + " " + std::to_string(itemId));
    }
    // The record pointer is left unread here, as in the other list callbacks; what the records did
    // is checked on the session's model instead.
    void OnStaffData(std::uint8_t result, int count, const StaffItem*) override
    {
        Add("OnStaffData " + std::to_string(result) + " " + std::to_string(count));
    }
    void OnRecv1086(std::uint8_t result, int count, const IdPair*) override
    {
        Add("OnRecv1086 " + std::to_string(result) + " " + std::to_string(count));
    }
    void OnShopItems(const std::vector<ItemInfo>& items, const char* shop) override
    {
        // The shop name is appended as a C string, so it must not be null.
        Add("OnShopItems " + std::to_string(items.size()) + " " + shop);
    }

    void Add(const std::string& line) { events.push_back(line); }
    // Matches the whole line, not a part of it: "OnRecv1060 4" is not found when "OnRecv1060 45"
    // was recorded.
    bool Has(const std::string& line) const { return std::find(events.begin(), events.end(), line) != events.end(); }
    // Joins the lines for failure messages, so a missing event is shown next to those that did
    // come.
    std::string All() const
    {
        std::string all;
        for (const std::string& e : events)
            all += e + "; ";
        return all;
    }
    std::vector<std::string> events;
};

// Taking the array by reference fixes its size at compile time. Going through Body gives the
// digest the same hexadecimal form as the bodies it is joined with below.
std::string DigestHex(const std::uint8_t (&digest)[kDataDigestSize])
{
    Body body;
    for (std::uint8_t byte : digest)
        body.U8(byte);
    return body.Hex();
}

// The digests the game makes of the test data's prices, as the server would check them.
std::string CarDigestHex(int carId)
{
    std::uint8_t digest[kDataDigestSize] = {};
    // EXPECT is used because ASSERT cannot return from a function that has a value to give back.
    // If the digest fails, the test is marked failed and carries on with the hex of whatever the
    // buffer holds.
    EXPECT_TRUE(MakeCarDataDigest(carId, digest)) << carId;
    return DigestHex(digest);
}

std::string StaffDigestHex()
{
    std::uint8_t digest[kDataDigestSize] = {};
    EXPECT_TRUE(MakeStaffDataDigest(digest));
    return DigestHex(digest);
}

class GarageTest : public SessionWireTest<RecordingScene> {
protected:
    GarageTest() : SessionWireTest(TestSourcePath("/data/session")) {}
    // Some tests hold car statistics of their own.
    ~GarageTest() override { ClearCarStats(); }

    // This overload hides the base class's Send, so the call has to be qualified: an unqualified
    // one would find just this function, which takes a Body and not a string.
    void Send(int type, const Body& body) { SessionWireTest::Send(type, body.Hex()); }
};

// Holds the accepting side of the limits: 45 cars, 170 parts and 256 renewals. The next test sends
// one more of each, so the two have to be changed together.
TEST_F(GarageTest, ListsAtTheirLimitsArriveWhole)
{
    LogIn();
    Send(P_OWNED_CARS, OwnedCars(45));
    Send(P_OWNED_PARTS, OwnedParts(1, true, 170));
    // Result code 0 leaves the staff as they are, so the renewals need no matching entries in the
    // model; what counts is that all 256 are read and told.
    Send(P_RENEW_STAFF_RESULT, Renewals(0, 256));
    Barrier();
    EXPECT_TRUE(scene.Has("OnRecv1060 45")) << scene.All();
    EXPECT_EQ(session->GetOwnedCarCount(), 45);
    EXPECT_EQ(session->GetSelectedCarItemId(), 100u);   // the first car added to an empty garage
    EXPECT_TRUE(scene.Has("OnCarPartsChanged 170")) << scene.All();
    EXPECT_EQ(session->GetOwnedParts().size(), 170u);
    EXPECT_TRUE(scene.Has("OnRecv1086 0 256")) << scene.All();
    // An exceeded limit closes the channel connection, so its still being there shows that none of
    // the three messages was refused.
    ASSERT_NE(GetChannelConnection(), nullptr) << log.All();
}

TEST_F(GarageTest, OneRecordPastALimitClosesTheConnection)
{
    // One case: the message to send and a piece of the log text that must give the reason for the
    // closing.
    struct Row {
        const char* what;
        int type;
        Body body;
        const char* logged;
    };
    Body tooManyDrivers;
    // No staff and six drivers, so the driver count is the one value out of range.
    tooManyDrivers.U8(0).U8(6);
    for (int n = 0; n < 6; ++n)
        tooManyDrivers.Driver(static_cast<std::uint32_t>(n + 1), 1);
    Body fourUpdates;
    // Type 0 staff carry no driver record, so the count of four is the sole thing wrong with this
    // message and the next.
    fourUpdates.U8(4);
    for (int n = 0; n < 4; ++n)
        fourUpdates.Staff("q", 0, 1, static_cast<std::uint32_t>(n + 1), 3);
    Body fourHired;
    fourHired.U8(0).U8(4);
    for (int n = 0; n < 4; ++n)
        fourHired.Staff("q", 0, 1, static_cast<std::uint32_t>(n + 1), 3);
    // A driver announced without its DriverInfo: the packet is short.
    Body driverWithoutInfo;
    driverWithoutInfo.U8(1).Staff("d", 1, 2, 9, 3);
    // In the two seat part rows one value is out of range and the other is within it (seat 14 with
    // type 36, then seat 0 with type 45), so each bound is tried by itself.
    const Row rows[] = {
        {"46 cars", P_OWNED_CARS, OwnedCars(46), "too many cars for P_OWNED_CARS; num=46"},
        {"171 parts", P_OWNED_PARTS, OwnedParts(1, true, 171), "too many parts for P_OWNED_PARTS; num=171"},
        {"257 renewals", P_RENEW_STAFF_RESULT, Renewals(7, 257), "too many renewals"},
        {"6 drivers", P_STAFF_LIST, tooManyDrivers, "too many drivers for P_STAFF_LIST"},
        {"4 staff updates", P_STAFF_UPDATE, fourUpdates, "too many staff for P_STAFF_UPDATE"},
        {"4 hired", P_HIRE_STAFF_RESULT, fourHired, "too many staff for P_HIRE_STAFF_RESULT"},
        {"a driver without its record", P_STAFF_UPDATE, driverWithoutInfo, "connection error"},
        {"seat 14", P_SEAT_PART, Body().U8(14).U8(36).U8(1), "bad seat part"},
        {"part type 45", P_SEAT_PART, Body().U8(0).U8(45).U8(1), "bad seat part"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The row before has lost its connection, so each row starts over with a new login.
        DestroyNetwork();
        scene.events.clear();
        LogIn();
        // Cleared again after the login, so that the exact comparison below sees just what the bad
        // message caused.
        scene.events.clear();
        // The counts are taken before the message and compared afterwards, since the model need
        // not be empty at this point.
        const std::size_t cars = session->GetOwnedCars().size();
        const std::size_t parts = session->GetOwnedParts().size();
        Send(row.type, row.body);
        ASSERT_TRUE(PumpUntil([] { return GetChannelConnection() == nullptr; })) << log.All();
        EXPECT_TRUE(log.Contains(row.logged)) << log.All();
        // Comparing the whole vector also proves that no list callback ran before the connection
        // closed.
        EXPECT_EQ(scene.events, std::vector<std::string>{"OnServerLost"});
        // Nothing of a failed message reaches the model.
        EXPECT_EQ(session->GetOwnedCars().size(), cars);
        EXPECT_EQ(session->GetOwnedParts().size(), parts);
    }
}

// The two messages place driver records differently. P_STAFF_LIST sends all the staff first and
// then a counted list of drivers; P_STAFF_UPDATE puts a driver's record directly after his staff
// entry, with no count of its own.
TEST_F(GarageTest, StaffUpdateCarriesADriversRecordAndKeepsTheOtherDrivers)
{
    LogIn();
    Body list;
    list.U8(2).Staff("driver1", 1, 1, 11, 0, true, true).Staff("driver2", 1, 2, 12, 5);
    list.U8(2).Driver(11, 3).Driver(12, 4);
    Send(P_STAFF_LIST, list);
    // A race queen (no record after it), then driver2 again with its new level.
    Body update;
    // The leading 2 counts staff entries and not the driver record. If the reader expected a
    // record after queen1 as well, it would take driver2's bytes for it.
    update.U8(2).Staff("queen1", 0, 1, 13, 9).Staff("driver2", 1, 2, 12, 4).Driver(12, 6);
    Send(P_STAFF_UPDATE, update);
    Barrier();
    ASSERT_NE(GetChannelConnection(), nullptr) << log.All();
    // Three and not four: driver2 matches an entry already held and replaces it, while queen1 is
    // new.
    EXPECT_EQ(session->GetStaffList().size(), 3u);
    ASSERT_EQ(session->GetDrivers().size(), 2u);
    ASSERT_NE(session->GetStaffAttributes(11), nullptr);   // driver1 keeps his record
    EXPECT_EQ(session->GetStaffAttributes(11)->level, 3);
    EXPECT_EQ(session->GetStaffAttributes(12)->level, 6);
    // FindStaff goes by type and id, GetStaffAttributes by item id. The 5 from the list has become
    // the update's 4, so the staff entry was replaced along with the record.
    EXPECT_EQ(session->FindStaff(1, 2)->expirations, 4);
    EXPECT_EQ(session->GetStaffAttributes(13), nullptr);
}

TEST_F(GarageTest, BoughtCarsAddAPaintOnlyWithBothPaintValues)
{
    LogIn();
    Send(P_OWNED_CARS, OwnedCars(1));
    // An empty last page clears the parts that came with the login, so any part found at the end
    // comes from a purchase.
    Send(P_OWNED_PARTS, OwnedParts(1, true, 0));
    // A zero paint item, a zero paint part, both given, and the same item again.
    Send(P_BUY_CAR_RESULT, Body().U8(0).U8(101).U32(201).U32(7).U32(2).U32(0));
    // The fields are result, car id, item id, wear, paint part and paint item. This purchase names
    // paint item 301 without a part, so the car is added and the paint is not.
    Send(P_BUY_CAR_RESULT, Body().U8(0).U8(101).U32(202).U32(0).U32(0).U32(301));
    Send(P_BUY_CAR_RESULT, Body().U8(0).U8(101).U32(203).U32(0).U32(3).U32(302));
    Send(P_BUY_CAR_RESULT, Body().U8(0).U8(101).U32(203).U32(0).U32(3).U32(302));
    // A refused purchase changes nothing and is still told.
    Send(P_BUY_CAR_RESULT, Body().U8(2).U8(101).U32(204).U32(0).U32(0).U32(0));
    Barrier();
    // Car 100 from the list plus 201, 202 and 203. The repeated 203 and the refused 204 add
    // nothing.
    EXPECT_EQ(session->GetOwnedCarCount(), 4);
    ASSERT_EQ(session->GetOwnedParts().size(), 1u);
    const OwnedPart& paint = session->GetOwnedParts()[0];
    EXPECT_EQ(paint.itemId, 302u);
    // The paint hangs on the car through the car's item id, 203, and not through its car id, 101.
    EXPECT_EQ(paint.parentId, 203u);
    EXPECT_EQ(paint.partType, 21u);
    EXPECT_EQ(paint.partState, 0u);
    EXPECT_EQ(session->FindOwnedCarWear(201), 7u);   // the server's wear word is kept
    EXPECT_TRUE(log.Contains("car already owned; itemId=203")) << log.All();
    EXPECT_TRUE(scene.Has("OnRecv1062 2 101 204 0 0")) << scene.All();
    // Buying a car does not select it; the first car of the list stays selected.
    EXPECT_EQ(session->GetSelectedCarItemId(), 100u);
}

// Every garage request online: the message the server reads, byte for byte.
TEST_F(GarageTest, EachRequestSendsItsMessage)
{
    // The repair is priced by the class the garage holds for the car (no device builds it here).
    CarStat coupe;
    // Item 100 is a car 101, so this class is the 2 expected as the last byte of the repair
    // request.
    coupe.carClass = 2;
    SetCarStat(101, coupe);
    LogIn();
    Send(P_OWNED_CARS, Body().U8(2).Car(101, 100, 50u << 16).Car(102, 200));
    Body parts;
    parts.U8(1).U8(1).U16(3);
    parts.Part(300, 0, 36, 1, 0, 1, 1);                 // a booster, one left
    parts.Part(301, 0, 36, 2, 0, 3, 1);                 // a booster, three left
    // The flag's meaning depends on the part. For a booster it is how many are left; for a decal
    // the upper half is the car id, 101, and the lower half the place, 4, which RemoveDecal(100,
    // 4) looks for.
    parts.Part(302, 101, 37, 1, 100, (101u << 16) | 4, 0);  // a decal on the body's roof
    Send(P_OWNED_PARTS, parts);
    Barrier();
    ASSERT_EQ(session->GetOwnedParts().size(), 3u);

    // The item id stays unset, and the expected bodies for hiring and removing carry 0 in its
    // place.
    StaffItem hire;
    hire.name[0] = u'q';
    hire.staffType = 0;
    hire.staffId = 1;
    hire.expirations = 7;
    OwnedPart bought;
    bought.carId = 101;
    bought.partType = 14;
    bought.partId = 2;
    bought.parentId = 100;
    bought.partState = 1;
    IdPair renewal{301, 30};
    DrivingAids aids;
    aids.abs = 1;
    // An empty body means that just the packet's type is checked, as for the item list and the
    // driving aids.
    struct Row {
        const char* what;
        std::function<void()> request;
        int type;
        std::string body;
    };
    // The booster rows rely on the parts sent above. Item 300 has one left, so using it removes
    // the item; item 301 has three, so the message reports it with 2. A parts purchase for car 0
    // carries the digest of car 1.
    const Row rows[] = {
        {"buy a car", [&] { session->BuyCar(102, 3, 9); }, P_BUY_CAR,
         CarDigestHex(102) + Body().U8(102).U32(3).U8(9).Hex()},
        {"buy parts", [&] { session->BuyParts(101, 1, &bought); }, P_BUY_PARTS,
         Body().U32(101).Hex() + CarDigestHex(101) + Body().U16(1).Part(0, 101, 14, 2, 100, 0, 1).Hex()},
        {"buy parts for no car", [&] { session->BuyParts(0, 0, nullptr); }, P_BUY_PARTS,
         Body().U32(0).Hex() + CarDigestHex(1) + Body().U16(0).Hex()},
        {"sell", [&] { EXPECT_TRUE(session->SellCar(200)); }, P_SELL_CAR, Body().U32(200).Hex()},
        {"item list", [&] { session->RequestItemList("partShop"); }, P_ITEM_LIST_REQUEST, ""},
        {"garage slot", [&] { session->BuyGarageSlot(); }, P_BUY_GARAGE_SLOT, Body().U8(1).Hex()},
        {"repair", [&] { session->RepairCar(100); }, P_REPAIR_CAR, Body().U32(100).U8(2).Hex()},
        {"fee", [&] { EXPECT_TRUE(session->PayFee(0)); }, P_PAY_FEE, Body().U32(0).Hex()},
        {"hire", [&] { session->HireStaff(1, &hire); }, P_HIRE_STAFF,
         StaffDigestHex() + Body().U8(1).Staff("q", 0, 1, 0, 7).Hex()},
        {"renew", [&] { session->RenewStaff(1, &renewal); }, P_RENEW_STAFF, Body().U16(1).U32(301).U32(30).Hex()},
        {"remove staff", [&] { session->RemoveStaff(hire); }, P_REMOVE_STAFF, Body().Staff("q", 0, 1, 0, 7).Hex()},
        {"booster of one", [&] { session->UseBooster(36, 1); }, P_REMOVE_ITEM, Body().U32(300).Hex()},
        {"booster of three", [&] { session->UseBooster(36, 2); }, P_USE_BOOSTERS,
         Body().U8(1).U32(301).U32(2).Hex()},
        {"decal", [&] { session->RemoveDecal(100, 4); }, P_REMOVE_ITEM, Body().U32(302).Hex()},
        {"wear", [&] { session->ReportCarWear(100, 0x00050006); }, P_CAR_WEAR, Body().U32(100).U32(0x00050006).Hex()},
        {"seat part", [&] { session->ChangePart(38, 2); }, P_CHANGE_PART, Body().U8(38).U8(2).Hex()},
        {"aids", [&] { session->SetDrivingAids(aids); }, 1118, ""},
    };
    // Every request is awaited before the next is made, which keeps apart rows that share a type,
    // such as the two that end in P_REMOVE_ITEM.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.request();
        const std::string line =
            server.Await("packet port=channel type=" + std::to_string(row.type), pump);
        ASSERT_FALSE(line.empty()) << log.All() << server.All();
        if (!row.body.empty()) {
            EXPECT_NE(line.find("body=" + row.body), std::string::npos) << line;
        }
    }
    // The repair's class is the repaired car's; the fee checks the money first.
    EXPECT_FALSE(session->PayFee(1));
    // A digest that cannot be made sends nothing.
    session->BuyCar(0, 0, 0);
    EXPECT_TRUE(log.Contains("Cannot make checksum[car=0].")) << log.All();
    // A driver the catalogue names and the data does not price leaves the staff without a digest.
    ASSERT_TRUE(IdCatalog::Load(TestSourcePath("/data/unpricedDriver.g")));
    // The same hire went through in the table above; the catalogue is all that differs, and
    // without a digest no message leaves.
    session->HireStaff(1, &hire);
    EXPECT_TRUE(log.Contains("Cannot make checksum.")) << log.All();
    // More parts than one packet holds: refused here, the connection stays.
    std::vector<OwnedPart> many(179, bought);
    session->BuyParts(101, 179, many.data());
    EXPECT_TRUE(log.Contains("too many parts for one purchase; count=179")) << log.All();
    std::vector<IdPair> renewals(257, renewal);
    session->RenewStaff(257, renewals.data());
    EXPECT_TRUE(log.Contains("too many records for P_RENEW_STAFF; num=257")) << log.All();
    // The usual catalogue has to be back before the next hire, or that would fail at its digest
    // and not at its size. The path is relative, so it depends on the working directory.
    IdCatalog::Clear();
    ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
    // The names are filled up to the last character, which is left for the terminator, so the 42
    // records are as long as names can make them.
    std::vector<StaffItem> crowd(42, hire);
    for (StaffItem& member : crowd)
        std::fill(member.name, member.name + kStaffNameSize - 1, u'x');
    session->HireStaff(42, crowd.data());
    EXPECT_TRUE(log.Contains("too many records for P_HIRE_STAFF; num=42")) << log.All();
    Barrier();
    // The server's counts match what the table sent: one car purchase, one hire, one renewal and
    // two parts purchases. The refused calls since then added none.
    EXPECT_EQ(server.Reports("packet port=channel type=1061").size(), 1u);
    EXPECT_EQ(server.Reports("packet port=channel type=1081").size(), 1u);
    EXPECT_EQ(server.Reports("packet port=channel type=1085").size(), 1u);
    EXPECT_EQ(server.Reports("packet port=channel type=1074").size(), 2u);
    ASSERT_NE(GetChannelConnection(), nullptr) << log.All();
}

// Here the test server builds the messages from its own commands, where the other tests mostly
// send bodies written by hand.
TEST_F(GarageTest, TheServersGarageVerbsReachTheModel)
{
    LogIn();
    // Alice's garage arrived with her player info.
    ASSERT_TRUE(PumpUntil([&] { return session->GetStaffList().size() == 2; })) << log.All() << server.All();
    EXPECT_EQ(session->GetOwnedParts().size(), 5u);
    // Page 1 replaces the five parts held so far. Three records with 4 left in each make the 12
    // that CountOwnedParts returns, so it adds up the flags and does not count records.
    ASSERT_TRUE(server.Command("ownedparts page=1 last=1 count=3 type=36 id=2 flag=4 item=700"));
    // The entries read type:id:item:days, so this adds a driver with item 12 and a type 0 member
    // with item 13. With the two from the login that makes four.
    ASSERT_TRUE(server.Command("staffupdate list=1:2:12:5,0:1:13:9"));
    Barrier();
    EXPECT_EQ(session->GetOwnedParts().size(), 3u);
    EXPECT_EQ(session->CountOwnedParts(36, 2), 12u);
    EXPECT_EQ(session->GetStaffList().size(), 4u);
    ASSERT_NE(session->GetStaffAttributes(12), nullptr);
    EXPECT_EQ(session->GetStaffAttributes(12)->level, 2);
    EXPECT_NE(session->GetStaffAttributes(110), nullptr);   // driver1 keeps his record
    ASSERT_TRUE(server.Command("ownedparts count=171"));
    ASSERT_TRUE(PumpUntil([] { return GetChannelConnection() == nullptr; })) << log.All();
    EXPECT_TRUE(log.Contains("too many parts for P_OWNED_PARTS; num=171")) << log.All();
    // The oversized page has closed the connection, so the seat part needs a new login.
    DestroyNetwork();
    scene.events.clear();
    LogIn();
    ASSERT_TRUE(server.Command("seatpart seat=14 type=36 id=1")) << server.All();
    ASSERT_TRUE(PumpUntil([] { return GetChannelConnection() == nullptr; })) << log.All();
    EXPECT_TRUE(log.Contains("bad seat part for P_SEAT_PART; seat=14")) << log.All();
}

TEST_F(GarageTest, DriversInstalledAndUsedUp)
{
    LogIn();
    Body list;
    // driver1 is permanent and not installed; driver2 and the queen are installed with one race
    // left, so a single ConsumeStaffRaces uses both up.
    list.U8(3).Staff("driver1", 1, 1, 11, 0, false, true).Staff("driver2", 1, 2, 12, 1, true, false);
    list.Staff("queen1", 0, 1, 13, 1, true, false);
    list.U8(2).Driver(11, 3).Driver(12, 4);
    Send(P_STAFF_LIST, list);
    Barrier();
    // Installing the installed driver sends nothing; the other one is one P_INSTALL_STAFF.
    session->InstallStaff(1, 2);
    session->InstallStaff(1, 1);
    // The body is a 01 byte and then the item id with its low byte first: 0B000000 is item 11,
    // driver1. Further down 0C000000 is item 12, driver2.
    EXPECT_FALSE(server.Await("packet port=channel type=1091 body=010B000000", pump).empty()) << server.All();
    session->InstallStaff(1, 2);
    EXPECT_FALSE(server.Await("packet port=channel type=1091 body=010C000000", pump).empty()) << server.All();
    Barrier();
    // Three calls and two packets: the first call named the driver who was already installed.
    // driver2 is installed again at this point, which the next step depends on.
    EXPECT_EQ(server.Reports("packet port=channel type=1091").size(), 2u);

    // driver2's and the queen's last race: both leave (each a P_REMOVE_STAFF) and driver1, the
    // permanent one, is installed again.
    session->ConsumeStaffRaces();
    EXPECT_EQ(session->GetInstalledDriverId(), 1);
    EXPECT_EQ(session->GetStaffList().size(), 1u);
    EXPECT_EQ(session->GetStaffAttributes(12), nullptr);
    EXPECT_FALSE(server.Await("packet port=channel type=1091 body=010B000000", pump).empty()) << server.All();
    EXPECT_FALSE(server.Await("packet port=channel type=1083", pump).empty()) << server.All();
    // The wait stands twice because two members leave, and each wait takes one report.
    EXPECT_FALSE(server.Await("packet port=channel type=1083", pump).empty()) << server.All();
    // A permanent driver's contract ending keeps him.
    session->ConsumeStaffRaces();
    EXPECT_EQ(session->GetInstalledDriverId(), 1);
    EXPECT_EQ(session->GetStaffList().size(), 1u);

    // A renewal answered with another code changes nothing and is still told.
    const IdPair entry{11, 30};
    // Feeds the answer straight into the session without the server. With code 0 the 30 must not
    // reach driver1, whose count stays at 0, yet the listener is told.
    ChannelFeed(*session).RenewStaffResult(0, 1, &entry);
    EXPECT_EQ(session->FindStaff(1, 1)->expirations, 0);
    EXPECT_TRUE(scene.Has("OnRecv1086 0 1")) << scene.All();
}

TEST_F(GarageTest, InARoomTheOwnSeatTakesTheSelectedCarAndTheSeatsTheirParts)
{
    LogIn();
    ASSERT_TRUE(PumpUntil([&] { return session->GetStaffList().size() == 2; })) << log.All();
    Send(P_OWNED_CARS, Body().U8(2).Car(101, 100).Car(102, 200));
    Body parts;
    parts.U8(1).U8(1).U16(2);
    parts.Part(300, 101, 21, 2, 100, 0, 0);                      // a paint on car 100
    // The lower half of the flag, 1, is the decal's place, so it must turn up as decals[1] of the
    // seat once the car is selected.
    parts.Part(301, 101, 37, 1, 100, (101u << 16) | 1, 0);        // a decal on its "bodyLeft"
    Send(P_OWNED_PARTS, parts);
    ASSERT_TRUE(server.Command("seat seat=2 room=7"));
    ASSERT_TRUE(PumpUntil([&] { return session->Room().IsInRoom(); })) << log.All() << server.All();
    Barrier();
    // Car 100 is selected from the start as the first of the list, so going to 200 and back makes
    // the second call a real change.
    session->SelectCar(200, 0);
    session->SelectCar(100, 0);
    // A reference and not a copy, so the checks after SelectBasicCar read the seat as it is by
    // then.
    const RoomSlot& own = session->GetRoomSlots()[2];
    EXPECT_EQ(own.carId, 101u);
    EXPECT_EQ(own.ownedCar, 1u);
    EXPECT_EQ(own.parts[21], 2u);
    EXPECT_EQ(own.decals[1].decalId, 1u);
    // Takes a car id where SelectCar takes an item id. The car is not an owned one, so the seat
    // loses the owned mark and the decal, and no item stays selected.
    session->SelectBasicCar(102);
    EXPECT_EQ(own.carId, 102u);
    EXPECT_EQ(own.ownedCar, 0u);
    EXPECT_EQ(own.decals[1].decalId, 0u);
    EXPECT_EQ(session->GetSelectedCarItemId(), 0u);

    // Another seat's part, by the server.
    ASSERT_TRUE(server.Command("seatpart seat=5 type=38 id=3"));
    Barrier();
    EXPECT_EQ(session->GetRoomSlots()[5].parts[38], 3u);
    // Only the global types are changed per seat.
    session->ChangePart(14, 2);
    EXPECT_TRUE(log.Contains("Cannot change part")) << log.All();
    // The session refuses the change before touching the seat; type 38, by contrast, is accepted
    // in the request test.
    EXPECT_EQ(own.parts[14], 0u);
}

// Offline every garage request with an offline answer of its own answers here: even with a
// channel connection open, nothing reaches the server.
TEST_F(GarageTest, OfflineRequestsLeaveTheConnectionUntouched)
{
    LogIn();
    ASSERT_TRUE(PumpUntil([&] { return session->GetStaffList().size() == 2; })) << log.All();
    session->StartOfflineRace();
    // The next item made offline gets id 500. The car is bought first and so takes it, which is
    // how SellCar(500) at the end of the list can name it.
    session->Garage().SetItemCounter(500);
    StaffItem hire;
    hire.staffType = 0;
    hire.staffId = 1;
    const OwnedPart part{0, 101, 14, 1, 100, 0, 1};
    const IdPair renewal{111, 30};
    DrivingAids aids;
    // The order matters at both ends: the sale needs the car from the first call. The locals are
    // captured by reference and must outlive the loop that runs the requests.
    const std::function<void()> requests[] = {
        [&] { session->BuyCar(102, 0, 0); },
        [&] { session->PresentCar(u"bob", u"t", u"m", 102, 0, 0); },
        [&] { session->BuyParts(101, 1, &part); },
        [&] { session->RepairCar(100); },
        [&] { session->ReportCarWear(100, 5); },
        [&] { session->BuyGarageSlot(); },
        [&] { session->PayFee(0); },
        [&] { session->RequestItemList("shop"); },
        [&] { session->SetDrivingAids(aids); },
        [&] { session->HireStaff(1, &hire); },
        [&] { session->RenewStaff(1, &renewal); },
        [&] { session->InstallStaff(1, 1); },
        [&] { session->RemoveStaff(hire); },
        [&] { session->SellCar(500); },
    };
    // The driving aids the login sent have reached the server.
    ASSERT_FALSE(server.Await("packet port=channel type=1118", pump).empty());
    // The login has sent this type already, so it is compared with an earlier count and not with
    // none. Waiting for that packet first keeps it from arriving late and being taken for one of
    // the requests'.
    const std::size_t aidsBefore = server.Reports("packet port=channel type=1118").size();
    for (const auto& request : requests)
        request();
    // Has to come before the counts, or a packet still on its way to the server would be missed.
    Barrier();
    for (int type : {1061, 1063, 1065, 1070, 1074, 1076, 1078, 1080, 1081, 1083, 1085, 1089, 1091}) {
        EXPECT_TRUE(server.Reports("packet port=channel type=" + std::to_string(type)).empty()) << type;
    }
    EXPECT_EQ(server.Reports("packet port=channel type=1118").size(), aidsBefore);
    EXPECT_EQ(session->GetOwnedCarCount(), 1);   // bought, then sold
    EXPECT_EQ(session->GetExtraGarageSlots(), 1u);
    // The part went in with item id 0; a result other than 0 shows that the offline purchase gave
    // it an id of its own.
    EXPECT_NE(session->FindPartItem(14, 1), 0u);
    // The offline answers arrive through the same listener calls as the server's, so a scene need
    // not know which of the two replied.
    EXPECT_TRUE(scene.Has("OnRecv1086 7 1")) << scene.All();
    EXPECT_TRUE(scene.Has("OnStaffData 0 1")) << scene.All();
    EXPECT_TRUE(scene.Has("OnShopItems 0 shop")) << scene.All();
    EXPECT_TRUE(scene.Has("OnRepairResult 0 100")) << scene.All();
}

}  // namespace
