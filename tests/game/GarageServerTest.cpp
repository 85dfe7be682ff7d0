// Alice's garage against the protocol test server (a real process, with its sample accounts):
// the garage arrives after her player info, and each purchase, repair, hire and renewal goes to
// the server, which reads the digests of the game's own price data, and comes back changing the
// model as the offline answers do.
#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/CarStats.h"
#include "game/DataDigests.h"
#include "game/PartRules.h"
#include "game/session/GameSession.h"
#include "net/Network.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace {

std::string HexOf(const std::uint8_t* bytes, int count)
{
    std::string out;
    char two[3];
    for (int n = 0; n < count; ++n) {
        std::snprintf(two, sizeof two, "%02X", bytes[n]);
        out += two;
    }
    return out;
}

class GarageEvents : public SessionListener, public ConnectionListener, public GarageListener {
public:
    void OnLoginComplete() override { loggedIn = true; }
    void OnCarPartsChanged(const std::vector<OwnedPart>&) override { ++partsChanged; }
    void OnRecv1062(std::uint8_t result, int, std::uint32_t itemId, std::uint32_t, std::uint32_t) override
    {
        carResults.push_back(result);
        lastCar = itemId;
    }
    void OnRecv1075(std::uint8_t result, int count, const OwnedPart*) override { partResults.push_back(result * 1000 + count); }
    void OnRecv1077(int kind, int value) override { slotResults.push_back(kind * 1000 + value); }
    void OnRepairResult(std::uint8_t result, std::uint32_t) override { repairs.push_back(result); }
    void OnStaffData(std::uint8_t result, int count, const StaffItem*) override { hires.push_back(result * 1000 + count); }
    void OnRecv1086(std::uint8_t result, int count, const IdPair*) override { renewals.push_back(result * 1000 + count); }

    bool loggedIn = false;
    int partsChanged = 0;
    std::uint32_t lastCar = 0;
    std::vector<int> carResults, partResults, slotResults, repairs, hires, renewals;
};

class GarageServerTest : public ::testing::Test {
protected:
    GarageServerTest()
    {
        CreateResourceManager(GameRunPath("/Resource"));
        IdCatalog::Clear();
        IdCatalog::Load("Data/id.g");
        CreateDataRoot(GameRunPath("/Resource/Data"));
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->SetNullScene(&events);
    }
    ~GarageServerTest() override
    {
        DestroyNetwork();
        SetNetEvents(nullptr);
        ClearCarStats();
        DestroyGameSession();
        DestroyDataRoot();
        DestroyResourceManager();
        IdCatalog::Clear();
        ClearConfigValues();
    }

    bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        return PumpUntilDone(done, [&] { UpdateNetwork(now); }, ms, std::chrono::microseconds(200));
    }

    LogCapture log;
    TestServer server;
    GarageEvents events;
    GameSession* session = nullptr;
    std::uint32_t now = 1000;
    TestServer::Pump pump = [this] { UpdateNetwork(now); };
};

TEST_F(GarageServerTest, AlicesGarageArrivesAndEachAnswerChangesIt)
{
    ASSERT_TRUE(server.IsRunning());
    StartNetwork();
    SetNetEvents(session);
    ASSERT_NE(ConnectLoginServer(server.LoginAddress(), "alice", "wonderland"), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return events.loggedIn && events.partsChanged == 1; })) << log.All() << server.All();

    // The garage: one car, selected; five parts over two pages; driver1 and a race queen.
    ASSERT_EQ(session->GetOwnedCarCount(), 1);
    EXPECT_EQ(session->GetSelectedCarItemId(), 100u);
    EXPECT_EQ(session->GetOwnedParts().size(), 5u);
    EXPECT_EQ(session->CountOwnedParts(36, 1), 6u);
    EXPECT_EQ(session->GetStaffList().size(), 2u);
    EXPECT_EQ(session->GetInstalledDriverId(), 1);
    EXPECT_EQ(session->GetDefaultDriverId(), 1);
    EXPECT_EQ(session->GetMoney(), 100000);
    std::uint8_t digest[kDataDigestSize];

    // A car: the server reads the digest of the game's price data for it.
    ASSERT_TRUE(MakeCarDataDigest(102, digest));
    session->BuyCar(102, 1, 1000);
    EXPECT_FALSE(server.Await("packet port=channel type=1061 digest=" + HexOf(digest, 16) + " car=102 paint=1 flag=232",
                              pump)
                     .empty())
        << server.All();
    ASSERT_TRUE(PumpUntil([&] { return events.carResults.size() == 1; }));
    EXPECT_EQ(session->GetOwnedCarCount(), 2);
    EXPECT_EQ(session->FindPartItem(21, 1), events.lastCar - 1);   // its paint, fitted
    EXPECT_EQ(session->GetSelectedCarItemId(), 100u);

    // A part.
    ASSERT_TRUE(MakeCarDataDigest(101, digest));
    const OwnedPart bonnet{0, 101, 14, 1, 100, 0, 1};
    session->BuyParts(101, 1, &bonnet);
    EXPECT_FALSE(server.Await("packet port=channel type=1074 car=101 digest=" + HexOf(digest, 16) + " count=1", pump)
                     .empty());
    ASSERT_TRUE(PumpUntil([&] { return events.partResults.size() == 1; }));
    EXPECT_NE(session->FindPartItem(14, 1), 0u);

    // A garage slot.
    session->BuyGarageSlot();
    ASSERT_TRUE(PumpUntil([&] { return events.slotResults.size() == 1; }));
    EXPECT_EQ(session->GetExtraGarageSlots(), 1u);

    // A repair of 50 % damage on an "L1" car while an "L4" car is selected (their statistics as
    // the cache would give them): half the repaired car's class price; the lifespan used stays,
    // the damage goes.
    CarStat l1, l4;
    l1.carClass = 0;
    l1.grade = 300;
    l4.carClass = 3;
    l4.grade = 228;
    SetCarStat(101, l1);
    SetCarStat(102, l4);
    // The owned cars' statistics, measured from the test data when they came, make way for them.
    ClearOwnedCarStats();
    session->SelectCar(events.lastCar, 0);
    ASSERT_EQ(session->Garage().GetSelectedCarClass(), 3u);
    session->ReportCarWear(100, (50u << 16) | 7u);
    EXPECT_FALSE(server.Await("packet port=channel type=1089", pump).empty());
    session->RepairCar(100);
    EXPECT_FALSE(server.Await("packet port=channel type=1078 item=100 class=0", pump).empty()) << server.All();
    ASSERT_TRUE(PumpUntil([&] { return events.repairs.size() == 1; }));
    EXPECT_EQ(session->FindOwnedCarWear(100), 7u);
    EXPECT_EQ(GetRepairPrice(0), 3000);
    EXPECT_EQ(session->GetMoney(), 100000 - 1500);

    // A hire, with the staff digest.
    ASSERT_TRUE(MakeStaffDataDigest(digest));
    StaffItem driver2;
    driver2.staffType = 1;
    driver2.staffId = 2;
    driver2.expirations = 10;
    session->HireStaff(1, &driver2);
    EXPECT_FALSE(server.Await("packet port=channel type=1081 digest=" + HexOf(digest, 16) + " count=1", pump).empty());
    ASSERT_TRUE(PumpUntil([&] { return events.hires.size() == 1; }));
    ASSERT_EQ(session->GetStaffList().size(), 3u);
    const StaffItem* hired = session->FindStaff(1, 2);
    ASSERT_NE(hired, nullptr);
    ASSERT_NE(session->GetStaffAttributes(hired->itemId), nullptr);
    EXPECT_EQ(session->GetStaffAttributes(hired->itemId)->strength, 14);

    // A renewal of the race queen (30 races left): her price for the period is paid, and the
    // server adds the period to what was left.
    const std::int64_t money = session->GetMoney();
    const IdPair renewal{111, 45};
    session->RenewStaff(1, &renewal);
    ASSERT_TRUE(PumpUntil([&] { return events.renewals.size() == 1; }));
    EXPECT_EQ(events.renewals[0], 7001);
    EXPECT_EQ(session->FindStaff(0, 1)->expirations, 30 + 45);
    Price queen;
    GetStaffPrice(0, 1, queen);
    ASSERT_GT(queen.money, 0);
    EXPECT_EQ(session->GetMoney(), money - queen.money);

    // A refused purchase changes nothing.
    ASSERT_TRUE(server.Command("garage result=3"));
    session->BuyCar(103, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return events.carResults.size() == 2; }));
    EXPECT_EQ(events.carResults[1], 3);
    EXPECT_EQ(session->GetOwnedCarCount(), 2);
    ASSERT_NE(GetChannelConnection(), nullptr) << log.All();
}

// The contracts at the server: a renewal is priced by the server against the account's money and
// lengthens the contract by its period; a member the account does not have, or cannot pay for,
// is refused whole. A dismissed member is gone from the account at the next login, a member
// hired and renewed online is kept with the days the renewal gave.
TEST_F(GarageServerTest, ContractsAreRenewedAtTheServersPriceAndDismissalsLeaveTheAccount)
{
    ASSERT_TRUE(server.IsRunning());
    StartNetwork();
    SetNetEvents(session);
    const auto logIn = [&] {
        events.loggedIn = false;
        events.partsChanged = 0;
        return ConnectLoginServer(server.LoginAddress(), "alice", "wonderland") != nullptr &&
               PumpUntil([&] { return events.loggedIn && events.partsChanged == 1; });
    };
    ASSERT_TRUE(logIn()) << log.All() << server.All();
    ASSERT_EQ(session->GetMoney(), 100000);
    Price queen;
    GetStaffPrice(0, 1, queen);
    ASSERT_EQ(queen.money, 1500);   // the game's price; the sample accounts price her the same

    const IdPair fiveRaces{111, 5};
    session->RenewStaff(1, &fiveRaces);
    EXPECT_FALSE(server.Await("packet port=channel type=1085 count=1 result=7 money=98500", pump).empty())
        << server.All();
    ASSERT_TRUE(PumpUntil([&] { return events.renewals.size() == 1; }));
    EXPECT_EQ(events.renewals[0], 7001);
    EXPECT_EQ(session->FindStaff(0, 1)->expirations, 35);
    EXPECT_EQ(session->GetMoney(), 98500);

    const struct {
        const char* what;
        IdPair entry;
        const char* command;
    } refused[] = {
        {"a member never hired", {999, 5}, nullptr},
        {"more than the money", {111, 5}, "staffprice type=0 id=1 money=1000000"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        if (r.command) {
            ASSERT_TRUE(server.Command(r.command));
        }
        const std::size_t answers = events.renewals.size();
        session->RenewStaff(1, &r.entry);
        EXPECT_FALSE(server.Await("packet port=channel type=1085 count=1 result=1 money=98500", pump).empty())
            << server.All();
        ASSERT_TRUE(PumpUntil([&] { return events.renewals.size() == answers + 1; }));
        EXPECT_EQ(events.renewals.back(), 1000);
        EXPECT_EQ(session->FindStaff(0, 1)->expirations, 35);
        EXPECT_EQ(session->GetMoney(), 98500);
    }

    // A driver hired online is the account's: his renewal is taken.
    StaffItem driver2;
    driver2.staffType = 1;
    driver2.staffId = 2;
    driver2.expirations = 7;
    session->HireStaff(1, &driver2);
    ASSERT_TRUE(PumpUntil([&] { return events.hires.size() == 1; }));
    const StaffItem* hired = session->FindStaff(1, 2);
    ASSERT_NE(hired, nullptr);
    const IdPair sevenRaces{static_cast<std::uint32_t>(hired->itemId), 7};
    session->RenewStaff(1, &sevenRaces);
    ASSERT_TRUE(PumpUntil([&] { return events.renewals.size() == 4; }));
    EXPECT_EQ(events.renewals.back(), 7001);
    EXPECT_EQ(session->FindStaff(1, 2)->expirations, 14);

    // The race queen dismissed: the server takes her from the account.
    session->FireStaff(*session->FindStaff(0, 1));
    EXPECT_FALSE(server.Await("packet port=channel type=1083 item=111 removed=yes", pump).empty()) << server.All();
    EXPECT_EQ(session->FindStaff(0, 1), nullptr);

    // Logged in again with the list emptied here: what arrives is the account's.
    DestroyNetwork();
    session->SetStaffAndDrivers({}, {});
    StartNetwork();
    SetNetEvents(session);
    ASSERT_TRUE(logIn()) << log.All() << server.All();
    ASSERT_TRUE(PumpUntil([&] { return !session->GetStaffList().empty(); })) << log.All();
    EXPECT_EQ(session->GetStaffList().size(), 2u);
    EXPECT_EQ(session->FindStaff(0, 1), nullptr);
    ASSERT_NE(session->FindStaff(1, 2), nullptr);
    EXPECT_EQ(session->FindStaff(1, 2)->expirations, 14);
}

}  // namespace
