// The player's garage in the offline session over the game's own data, with the game's rules and
// car statistics installed and cars built on the shared GL test device: car purchases and sales,
// the selection's statistics, parts and decals, locks, the owned-parts pages, repairs and staff.
#include "core/ConfigValue.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/CarStats.h"
#include "game/session/GameSession.h"
#include "render/MaterialCache.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/ChannelFeed.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSampleCar = 101;
constexpr std::uint32_t kPaint = 21;
constexpr std::uint32_t kBonnet = 14;
constexpr std::uint32_t kRocket = 36;
constexpr std::uint32_t kDecal = 37;
constexpr std::uint32_t kBodyRoof = 4;       // decal location "bodyRoof"
constexpr std::uint32_t kBonnetCenter = 5;   // decal location "bonnetCenter"

class GarageEvents : public SessionListener, public GarageListener {
public:
    void OnCarPartsChanged(const std::vector<OwnedPart>& parts) override { partsChanged.push_back(parts.size()); }
    void OnRecv1062(std::uint8_t result, int, std::uint32_t itemId, std::uint32_t, std::uint32_t) override
    {
        bought.push_back(result == 0 ? itemId : 0);
    }
    void OnStaffData(std::uint8_t, int count, const StaffItem*) override { hired += count; }
    void OnRecv1077(int kind, int value) override { slots.push_back(kind * 100 + value); }
    void OnPurchaseResult(std::uint8_t result, const MailItem& gift, int carId) override
    {
        gifts.push_back(std::to_string(result) + " " + std::to_string(carId));
        giftTitle = gift.title[0];
        giftReceiver = gift.secondName[0];
    }
    void OnShopItems(const std::vector<ItemInfo>& items, const char* shop) override
    {
        shops.push_back(std::string(shop) + " " + std::to_string(items.size()));
    }
    std::vector<int> slots;
    std::vector<std::string> gifts;
    char16_t giftTitle = 0;
    char16_t giftReceiver = 0;
    std::vector<std::string> shops;
    std::vector<std::size_t> partsChanged;
    std::vector<std::uint32_t> bought;
    int hired = 0;
};

class GarageSessionTest : public render_test::GlTest {
protected:
    static void SetUpTestSuite()
    {
        GlTest::SetUpTestSuite();
        RegisterStandardMaterialClass();
        CreateResourceManager(GameRunPath("/Resource"));
        IdCatalog::Clear();
        ASSERT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot(GameRunPath("/Resource/Data"));
    }
    static void TearDownTestSuite()
    {
        ClearCarStats();
        ClearOwnedCarStats();
        DestroyDataRoot();
        IdCatalog::Clear();
        ClearMaterialClasses();
        GlTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        GlTest::SetUp();
        CreateGameSession(nullptr, 0);
        session = GetGameSession();
        session->SetListener(&events);
        session->StartOfflineRace();
    }
    void TearDown() override
    {
        DestroyGameSession();
        ClearOwnedCarStats();
        ClearConfigValues();
        GlTest::TearDown();
    }

    // Cars bought offline, the next item id first.
    std::uint32_t Buy(std::uint32_t carId = kSampleCar)
    {
        session->BuyCar(carId, 0, 0);
        return events.bought.empty() ? 0 : events.bought.back();
    }

    const OwnedPart* Part(std::uint32_t itemId) const
    {
        for (const OwnedPart& part : session->GetOwnedParts())
            if (part.itemId == itemId)
                return &part;
        return nullptr;
    }

    LogCapture log;
    GarageEvents events;
    GameSession* session = nullptr;
};

TEST_F(GarageSessionTest, BuyingTheFirstCarWithAPaintSelectsItWithItsStatistics)
{
    // The counter holds the next id to hand out: 11 and 12 follow a last item of 10.
    session->Garage().SetItemCounter(11);
    session->BuyCar(kSampleCar, 2, 1000);
    ASSERT_EQ(session->GetOwnedCarCount(), 1);
    const OwnedCar& car = session->GetOwnedCars()[0];
    EXPECT_EQ(car.itemId, 12u);
    EXPECT_EQ(car.partState, 4u);
    // The lifespan passed by the shop is not a wear word: the new car is unworn.
    EXPECT_EQ(car.flag, 0u);
    ASSERT_EQ(session->GetOwnedParts().size(), 1u);
    const OwnedPart& paint = session->GetOwnedParts()[0];
    EXPECT_EQ(paint.itemId, 11u);
    EXPECT_EQ(paint.carId, kSampleCar);
    EXPECT_EQ(paint.partType, kPaint);
    EXPECT_EQ(paint.partId, 2u);
    EXPECT_EQ(paint.parentId, 12u);
    EXPECT_EQ(paint.flag, 0u);
    EXPECT_EQ(paint.partState, 0u);
    EXPECT_EQ(session->Garage().GetItemCounter(), 13u);

    EXPECT_EQ(session->GetSelectedCarItemId(), 12u);
    EXPECT_EQ(session->GetSelectedCarId(), kSampleCar);
    EXPECT_EQ(session->Garage().GetSelectedCarClass(), 3u);   // "L4"
    EXPECT_EQ(session->Garage().GetSelectedCarRating(), 228u);
    EXPECT_NEAR(session->Garage().GetSelectedCarPower(), 237.7f, 0.05f);
    EXPECT_EQ(session->Garage().GetSelectedCarDriveType(), 1u);   // "FR"
    const CarStat* stat = FindOwnedCarStat(12);
    ASSERT_NE(stat, nullptr);
    EXPECT_EQ(stat->carClass, 3);
    EXPECT_EQ(stat->itemId, 12u);

    // The owned car's CarSpec is the garage's setup of it; one part replaced previews a change.
    const CarSpec owned(12, true);
    ASSERT_TRUE(owned.Loaded());
    EXPECT_EQ(owned.carId, static_cast<int>(kSampleCar));
    EXPECT_EQ(owned.itemId, 12u);
    EXPECT_EQ(owned.grade, 228);
    const CarSpec bare(kSampleCar, false);
    ASSERT_TRUE(bare.Loaded());
    EXPECT_EQ(bare.minGrade, static_cast<int>(228 - 228 * 350.0 / 1000.0));
    EXPECT_EQ(bare.maxGrade, static_cast<int>(228 + 228 * 75.0 / 1000.0));
    EXPECT_EQ(bare.engine, 1);
    EXPECT_EQ(bare.baseInch, 16);
    EXPECT_FALSE(bare.locked);
    EXPECT_EQ(bare.torqueInt, static_cast<int>(bare.torque + 0.5f));
    EXPECT_FALSE(CarSpec(999, true).Loaded());
    EXPECT_TRUE(log.Contains("CarSpec: no such owned car; itemId=999")) << log.All();
    EXPECT_FALSE(CarSpec(0, false).Loaded());
}

TEST_F(GarageSessionTest, RemovingTheSelectedFirstCarSelectsTheSecondAndTheLastStays)
{
    const std::uint32_t first = Buy();
    const std::uint32_t second = Buy(102);
    const std::uint32_t third = Buy(103);
    ASSERT_EQ(session->GetSelectedCarItemId(), first);
    const OwnedPart bonnet{0, kSampleCar, kBonnet, 1, first, 0, 1};
    session->BuyParts(kSampleCar, 1, &bonnet);
    ASSERT_EQ(session->GetOwnedParts().size(), 1u);

    ASSERT_TRUE(session->SellCar(first));
    EXPECT_EQ(session->GetSelectedCarItemId(), second);
    EXPECT_EQ(session->GetSelectedCarId(), 102u);
    EXPECT_TRUE(session->GetOwnedParts().empty());   // the car's parts went with it
    EXPECT_EQ(FindOwnedCarStat(first), nullptr);
    ASSERT_TRUE(session->SellCar(third));
    EXPECT_FALSE(session->SellCar(second));
    EXPECT_TRUE(log.Contains("Cann't sell a last car or have no car.")) << log.All();
    EXPECT_FALSE(session->SellCar(999));
    EXPECT_EQ(session->GetOwnedCarCount(), 1);
    // An item not owned is not selected.
    session->SelectCar(999, 0);
    EXPECT_TRUE(log.Contains("no such car to select; itemId=999")) << log.All();
    EXPECT_EQ(session->GetSelectedCarItemId(), second);
}

TEST_F(GarageSessionTest, PartsAndDecals)
{
    const std::uint32_t car = Buy();
    // Bought offline: a stored plain bonnet (state 1 arrives as 4), the carbon one fitted, a
    // booster of one and one of three, a body decal for this car and one for another car, a
    // bonnet decal for the carbon bonnet and one for the plain one.
    const OwnedPart bought[] = {
        {0, kSampleCar, kBonnet, 1, car, 0, 1},
        {0, kSampleCar, kBonnet, 2, car, 0, 0},
        {0, 0, kRocket, 1, 0, 1, 1},
        {0, 0, kRocket, 1, 0, 3, 1},
        {0, kSampleCar, kDecal, 1, car, (kSampleCar << 16) | kBodyRoof, 0},
        {0, kSampleCar, kDecal, 1, car, (102u << 16) | 3, 0},
        {0, kSampleCar, kDecal, 2, car, (2u << 16) | kBonnetCenter, 0},
        {0, kSampleCar, kDecal, 2, car, (1u << 16) | 6, 0},
    };
    const std::uint32_t first = session->Garage().GetItemCounter();
    session->BuyParts(kSampleCar, 8, bought);
    ASSERT_EQ(session->GetOwnedParts().size(), 8u);
    EXPECT_EQ(Part(first)->partState, 4u);
    EXPECT_EQ(Part(first + 1)->partState, 0u);

    OwnedCarSetup setup;
    ASSERT_TRUE(session->MakeCarSetup(true, car, setup));
    EXPECT_EQ(setup.parts[kBonnet], 2u);
    EXPECT_EQ(setup.partItems[kBonnet], first + 1);
    EXPECT_EQ(setup.decalItems[kBodyRoof], first + 4);   // the body decal made for this car
    EXPECT_EQ(setup.decalItems[3], 0u);                  // made for car 102
    EXPECT_EQ(setup.decalItems[kBonnetCenter], first + 6);   // on the fitted carbon bonnet
    EXPECT_EQ(setup.decalItems[6], 0u);                  // made for the plain bonnet
    EXPECT_EQ(setup.decals[kBodyRoof].decalId, 1u);

    // Installing the fitted bonnet changes nothing; the stored one swaps them.
    session->InstallPart(car, kBonnet, 2);
    EXPECT_EQ(Part(first + 1)->partState, 0u);
    session->InstallPart(car, kBonnet, 1);
    EXPECT_EQ(Part(first)->partState, 0u);
    EXPECT_EQ(Part(first + 1)->partState, 1u);
    ASSERT_TRUE(session->MakeCarSetup(true, car, setup));
    EXPECT_EQ(setup.decalItems[kBonnetCenter], 0u);
    EXPECT_EQ(setup.decalItems[6], first + 7);

    // A bought fitted part stores the fitted one of its type; a bought decal replaces the one
    // at its location.
    const OwnedPart more[] = {
        {0, kSampleCar, kBonnet, 2, car, 0, 0},
        {0, kSampleCar, kDecal, 2, car, (kSampleCar << 16) | kBodyRoof, 0},
    };
    const std::uint32_t next = session->Garage().GetItemCounter();
    session->BuyParts(kSampleCar, 2, more);
    EXPECT_EQ(Part(first)->partState, 1u);
    EXPECT_EQ(Part(next)->partState, 0u);
    EXPECT_EQ(Part(first + 4), nullptr);
    EXPECT_EQ(session->FindDecalItem(car, kBodyRoof), next + 1);

    // Boosters: one of one is used up, one of three goes to two.
    session->UseBooster(kRocket, 1);
    EXPECT_EQ(Part(first + 2), nullptr);
    EXPECT_EQ(session->CountOwnedParts(kRocket, 1), 3u);
    session->UseBooster(kRocket, 1);
    EXPECT_EQ(Part(first + 3)->flag, 2u);
    session->RemoveDecal(car, kBodyRoof);
    EXPECT_EQ(session->FindDecalItem(car, kBodyRoof), 0u);
    session->UseBooster(kRocket, 9);
    EXPECT_TRUE(log.Contains("Failed to find booster; partId=9")) << log.All();
}

TEST_F(GarageSessionTest, LockedPartsAndTheItemsThatUnlockThem)
{
    struct Case {
        const char* what;
        std::uint32_t partType, partId;
        bool unlocked;
        bool locked;
    };
    const Case cases[] = {
        {"a free part", kBonnet, 1, false, false},
        {"a locked part", kBonnet, 2, false, true},
        {"unlocked by an item", kBonnet, 2, true, false},
        {"no data", kBonnet, 9, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ItemInfo> items(1);
        items[0].SetCar(102, 0);
        if (c.unlocked) {
            items.emplace_back();
            items.back().SetPart(kSampleCar, static_cast<int>(c.partType), static_cast<int>(c.partId), 0);
        }
        ChannelFeed(*session).ItemList(items);
        EXPECT_EQ(session->IsPartLocked(kSampleCar, c.partType, c.partId), c.locked);
    }
    EXPECT_TRUE(log.Contains("Unknown part data (Id= 101, PartType=14, PartId=9)")) << log.All();
}

TEST_F(GarageSessionTest, OwnedPartsOverThreePages)
{
    const std::uint32_t car = Buy();
    const OwnedPart bonnet{0, kSampleCar, kBonnet, 1, car, 0, 1};
    session->BuyParts(kSampleCar, 1, &bonnet);
    events.partsChanged.clear();
    const OwnedPart page1[] = {{500, kSampleCar, kBonnet, 2, car, 0, 0}, {501, 0, kRocket, 1, 0, 2, 1}};
    const OwnedPart page2[] = {
        {502, kSampleCar, kBonnet, 7, car, 0, 1},    // no such bonnet
        {503, kSampleCar, kBonnet, 1, 0, 0, 1},      // no car to belong to
        {504, 0, 45, 1, 0, 0, 1},                    // no such part type
        {505, kSampleCar, kDecal, 1, car, 144, 0},   // no such decal location
    };
    const OwnedPart page3[] = {{506, kSampleCar, kPaint, 3, car, 0, 0}};
    ClearOwnedCarStats();
    ChannelFeed(*session).OwnedParts(1, false, 2, page1);
    ChannelFeed(*session).OwnedParts(2, false, 4, page2);
    EXPECT_TRUE(events.partsChanged.empty());
    EXPECT_EQ(FindOwnedCarStat(car), nullptr);   // the statistics wait for the last page
    ChannelFeed(*session).OwnedParts(3, true, 1, page3);
    ASSERT_EQ(events.partsChanged, std::vector<std::size_t>{3});
    EXPECT_EQ(Part(500)->partType, kBonnet);   // page 1 emptied the list first
    EXPECT_NE(Part(506), nullptr);
    EXPECT_TRUE(log.Contains("ignore invalid part; carId=101 partType=14 partId=7")) << log.All();
    EXPECT_TRUE(log.Contains("ignore part not belonged to a car; carId=101 partType=14 partId=1 itemId=503"))
        << log.All();
    EXPECT_TRUE(log.Contains("partType=45")) << log.All();
    EXPECT_TRUE(log.Contains("location=144")) << log.All();
    // The statistics follow the parts: the carbon bonnet is fitted now.
    ASSERT_NE(FindOwnedCarStat(car), nullptr);
    OwnedCarSetup setup;
    ASSERT_TRUE(session->MakeCarSetup(true, car, setup));
    EXPECT_EQ(setup.parts[kBonnet], 2u);
}

TEST_F(GarageSessionTest, StaffHiredOfflineWithSkillsFromTheData)
{
    session->Garage().SetItemCounter(6);
    StaffItem hires[2];
    hires[0].staffType = 1;
    hires[0].staffId = 1;
    hires[0].permanence = 1;
    hires[0].isInstalled = 1;
    hires[1].staffType = 2;
    hires[1].staffId = 1;
    session->HireStaff(2, hires);
    EXPECT_EQ(events.hired, 2);
    ASSERT_EQ(session->GetStaffList().size(), 2u);
    EXPECT_EQ(session->GetStaffList()[0].itemId, 6);
    EXPECT_EQ(session->GetStaffList()[1].itemId, 7);
    ASSERT_NE(session->GetStaffAttributes(6), nullptr);
    EXPECT_EQ(session->GetStaffAttributes(6)->level, 1);
    EXPECT_EQ(session->GetStaffAttributes(6)->strength, 10);

    // driver1's skills, the engineer's two groups added, strength doubled.
    DriverInfo stats;
    session->GetEffectiveDriverStats(stats);
    EXPECT_EQ(stats.strength, 2 * (10 + 2));
    EXPECT_EQ(stats.stamina, 10 + 3);
    EXPECT_EQ(stats.concentration, 12 + 1);
    EXPECT_EQ(stats.spirit, 8);

    // A race queen with days left adds her attraction.
    StaffItem queen;
    queen.staffType = 0;
    queen.staffId = 1;
    queen.expirations = 2;
    session->HireStaff(1, &queen);
    EXPECT_EQ(session->GetTotalAttraction(), 5 + 4);

    // The race's result for the installed driver: a level of 0 is refused.
    DriverInfo grown = *session->GetStaffAttributes(6);
    grown.level = 2;
    grown.experience = 250;
    session->UpdateInstalledDriver(grown);
    EXPECT_EQ(session->GetInstalledDriverInfo()->level, 2);
    EXPECT_EQ(session->GetInstalledDriverInfo()->driverId, 6);
    grown.level = 0;
    session->UpdateInstalledDriver(grown);
    EXPECT_EQ(session->GetInstalledDriverInfo()->level, 2);
    EXPECT_TRUE(log.Contains("Cannot find current driver or the receved driver level is 0")) << log.All();
}

TEST_F(GarageSessionTest, OtherOfflineRequestsAnswerAtOnce)
{
    session->BuyGarageSlot();
    session->BuyGarageSlot();
    EXPECT_EQ(events.slots, (std::vector<int>{1, 2}));
    EXPECT_EQ(session->GetExtraGarageSlots(), 2u);

    session->PresentCar(u"Bob", u"Hi", u"A car for you", 102, 0, 0);
    ASSERT_EQ(events.gifts.size(), 1u);
    EXPECT_EQ(events.gifts[0].rfind("0 102", 0), 0u);
    EXPECT_EQ(events.giftReceiver, u'B');
    EXPECT_EQ(events.giftTitle, u'H');

    // The shops get the list the profile loaded; asking does not empty it.
    std::vector<ItemInfo> items(2);
    items[0].SetCar(102, 0);
    items[1].SetPart(kSampleCar, static_cast<int>(kBonnet), 2, 0);
    ChannelFeed(*session).ItemList(items);
    session->RequestItemList("partShop");
    EXPECT_EQ(events.shops.back(), "partShop 2");
    EXPECT_EQ(session->GetShopItems().size(), 2u);
    EXPECT_FALSE(session->IsPartLocked(kSampleCar, kBonnet, 2));

    // A fee is paid only from money that covers it.
    session->AddMoney(100);
    EXPECT_TRUE(session->PayFee(100));
    EXPECT_FALSE(session->PayFee(101));
    EXPECT_EQ(session->GetMoney(), 100);
}

}  // namespace
