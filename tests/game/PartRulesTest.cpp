// Part lookups, prices, refunds and staff prices over the small data of data/rules.

#include "game/PartRules.h"

#include "RulesTestSupport.h"
#include "car/PartCatalogue.h"
#include "core/Random.h"

#include <vector>

namespace {

class PartRulesTest : public RulesDataTest {};

constexpr int kPlain = 101;
constexpr int kAlpha = 102;
constexpr int kSport = 103;
constexpr int kTire = 1;
constexpr int kSlick = 1;
constexpr int kWet = 2;
constexpr int kGiant = 65637;

TEST_F(PartRulesTest, WhereAPartsDataLivesAndWhichPartsACarTakes)
{
    EXPECT_TRUE(IsGlobalPartType(36));
    EXPECT_FALSE(IsGlobalPartType(37));
    EXPECT_EQ(PartTypeIdFromName("tire"), 1);
    EXPECT_EQ(PartTypeIdFromName("wing"), kNoPartType);
    EXPECT_EQ(DecalLocationId("nowhere"), kNoDecalLocation);
    EXPECT_STREQ(StaffTypeName(2), "engineer");
    EXPECT_EQ(StaffTypeName(3), nullptr);

    // "wet" is the car's own, and global for the sport car: its own data comes first.
    EXPECT_EQ(FindPartData(kAlpha, kTire, kWet), Node("car.alpha.tire.wet"));
    EXPECT_EQ(FindPartData(kSport, kTire, kWet), Node("part.tire.wet"));
    EXPECT_EQ(FindGlobalPartData(36, 1), Node("part.rocket.boost"));
    EXPECT_EQ(FindGlobalPartData(kTire, kWet), nullptr);   // global for one car only
    EXPECT_TRUE(PartExistsForCar(kAlpha, 38, 1));
    EXPECT_FALSE(PartExistsForCar(kSport, kTire, kSlick));

    std::vector<int> ids;
    GetAvailableParts(kAlpha, kTire, ids);
    EXPECT_EQ(ids, (std::vector<int>{kSlick, kWet, kGiant}));
    ids.clear();
    GetAvailableParts(kSport, kTire, ids);
    EXPECT_EQ(ids, (std::vector<int>{kWet}));
    ids.clear();
    GetAvailableParts(999, kTire, ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(log.Has("Invalid car id[999]"));
    GetGlobalParts(36, ids);
    EXPECT_EQ(ids, (std::vector<int>{1}));

    EXPECT_EQ(GetDefaultGlobalPart(36), 1);
    EXPECT_EQ(GetDefaultGlobalPart(kTire), 0);
    EXPECT_EQ(GetPartRepeat(36, 1), 3);
    EXPECT_EQ(GetPartRepeat(kTire, kSlick), 0);
    EXPECT_TRUE(log.Has("Cannot find item data(part.tire.slick)"));
}

TEST_F(PartRulesTest, ChildrenAreCollectedByLockAndVisibility)
{
    const DataNode* paints = Node("car.alpha.paint");
    std::vector<int> ids;
    CollectIds(paints, "paint", ids, false, false);
    EXPECT_EQ(ids, (std::vector<int>{1}));
    ids.clear();
    CollectIds(paints, "paint", ids, true, true);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    // The random paint is one of the unlocked ones (invisible ones count).
    GlobalRandom().Seed(7);
    for (int i = 0; i < 50; ++i) {
        const int paint = GetRandomCarPart(kAlpha, 21, false);
        EXPECT_TRUE(paint == 1 || paint == 3) << paint;
    }
    EXPECT_EQ(GetRandomCarPart(kPlain, 21, true), 0);
    EXPECT_EQ(GetRandomCarPart(kAlpha, kTire, true), 0);
    EXPECT_TRUE(log.Has("Unsupported part type[1] in GetRandomCarPart()"));
}

TEST_F(PartRulesTest, PartPricesAreOwnBeforeGlobalAndRelativeToTheCar)
{
    ResetRefundRatios();   // the faults said by earlier tests of this process are said again
    struct Case {
        int car, type, part;
        int money, cash;
        bool logged;
    };
    const Case cases[] = {
        {kAlpha, kTire, kWet, 10000, 5, false},     // 50% of 20,000 / 10, not the global 999
        {kAlpha, kTire, kGiant, 2500, 0, false},    // 12.5%
        {kAlpha, kTire, kSlick, 0, 0, false},       // the default part, own data without a price: free
        {kAlpha, 7, 1, 0, 0, false},                // a default part without data: free
        {kSport, kTire, kWet, 999, 1, false},       // global
        {0, kTire, kWet, 999, 1, false},            // a part of no car
        {kPlain, 38, 1, 4000, 0, false},            // data of the part type for any car
        {kSport, kTire, kSlick, 0, 0, true},        // neither data nor a default
        {kAlpha, kTire, 77, 0, 0, true},            // no such part
        {kSport, 5, 1, 0, 0, true},                 // an engine whose data names no price: not for sale
    };
    for (const Case& c : cases) {
        const std::size_t before = log.Errors().size();
        Price price;
        // A part whose price cannot be found is not for sale.
        EXPECT_EQ(GetPartPrice(c.car, c.type, c.part, price), !c.logged) << c.car << " " << c.type << " " << c.part;
        EXPECT_EQ(price.money, c.money) << c.car << " " << c.type << " " << c.part;
        EXPECT_EQ(price.cash, c.cash) << c.car << " " << c.type << " " << c.part;
        EXPECT_EQ(log.Errors().size() > before, c.logged) << c.car << " " << c.type << " " << c.part;
    }
    EXPECT_TRUE(log.Has("failed to get part price; carId=103 partType=1 partId=1"));
    // Said once: the shop asks every frame it shows the part.
    const std::size_t said = log.Errors().size();
    Price again;
    EXPECT_FALSE(GetPartPrice(kSport, kTire, kSlick, again));
    EXPECT_EQ(log.Errors().size(), said);
}

TEST_F(PartRulesTest, CarStaffAndGarageSlotPrices)
{
    Price price;
    GetCarPrice(kAlpha, price);
    EXPECT_EQ(price.money, 20000);
    EXPECT_EQ(price.cash, 10);
    EXPECT_TRUE(price.available);
    GetCarPrice(5, price);
    EXPECT_EQ(price.money, 0);
    EXPECT_TRUE(log.Has("invalid car for GetCarPrice; carId=5"));
    GetStaffPrice(0, 1, price);
    EXPECT_EQ(price.money, 8000);
    EXPECT_EQ(price.cash, 10);
    GetStaffPrice(1, 9, price);
    EXPECT_TRUE(log.Has("Cannot find staff string; staffType=1 staffId=9"));

    const struct {
        int n;
        int money, cash;
    } slots[] = {{1, 3000, 0}, {2, 9000, 0}, {14, 315000, 0}, {15, 0, 1000000}, {40, 0, 1000000}, {0, 0, 0}};
    for (const auto& s : slots) {
        GetGarageSlotPrice(s.n, price);
        EXPECT_EQ(price.money, s.money) << s.n;
        EXPECT_EQ(price.cash, s.cash) << s.n;
    }
    EXPECT_EQ(GetCarLifespan(kAlpha), 900);
    EXPECT_EQ(GetCarLifespan(kPlain), 1000);
}

TEST(PercentOfTest, SharesOfAnAmountInSixtyFourBits)
{
    EXPECT_EQ(PercentOf("12.5%", 1000), 125);
    EXPECT_EQ(PercentOf("50", 999), 499);
    EXPECT_EQ(PercentOf("150%", 20000000), 30000000);
    EXPECT_EQ(PercentOf("0.25", 400), 1);
    EXPECT_EQ(PercentOf("100000%", 2000000000), 2147483647);  // saturated
    EXPECT_EQ(PercentOf("", 500), 0);
    EXPECT_EQ(PercentOf(nullptr, 500), 0);
}

TEST_F(PartRulesTest, RefundsFollowTheRatiosReadOnce)
{
    EXPECT_EQ(GetCarRefund(kAlpha, 100), 8000);     // 40% of 20,000
    EXPECT_EQ(GetCarRefund(kAlpha, 10), 2000);      // the lower percentage
    EXPECT_EQ(GetCarRefund(kSport, 100), 0);        // "refund 0"
    EXPECT_EQ(GetPartRefund(kAlpha, kTire, kWet, 100), 3000);   // 30% of 10,000
    EXPECT_EQ(GetPartRefund(kAlpha, kTire, kGiant, 100), 0);    // "refund 0"
    EXPECT_EQ(GetPartRefund(kAlpha, 7, 1, 100), 0);             // a default part, silent
    EXPECT_TRUE(log.Errors().empty()) << log.All();
    EXPECT_EQ(GetPartRefund(0, kTire, kWet, 100), 299);
    // A later change of the ratios has no effect.
    Node("reward.refundRatio")->SetInt("car", 10);
    EXPECT_EQ(GetCarRefund(kAlpha, 100), 8000);
    ResetRefundRatios();
    EXPECT_EQ(GetCarRefund(kAlpha, 100), 2000);
    EXPECT_EQ(GetCarRefund(404, 100), 0);
    EXPECT_TRUE(log.Has("invalid car for GetCarRefund; carId=404"));
}

TEST_F(PartRulesTest, RefundRatiosHaveDefaultsWithoutData)
{
    delete GetDataRoot()->Find("reward")->RemoveChildNamed("refundRatio");
    EXPECT_EQ(GetRefundRatio("car"), 40.0);
    EXPECT_EQ(GetRefundRatio("part"), 30.0);
    EXPECT_TRUE(log.Has("no refundRatio in reward.g."));
}

TEST_F(PartRulesTest, DisplayTextIsThePartsOwnTextOrItsName)
{
    Node("car.alpha.tire.wet")->SetString("text", "Wet $ai_name_one");
    std::u16string text;
    GetPartDisplayText(kAlpha, "tire", kWet, text);
    EXPECT_EQ(text, u"Wet ai_name_one");
    GetPartDisplayText(kAlpha, "tire", kSlick, text);
    EXPECT_EQ(text, u"slick");
}

}  // namespace
