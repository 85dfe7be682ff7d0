// The garage window's rules over the game's own data: one more garage slot, what a car sells
// for, and the colours of a figure against the racing car.

#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/ResourceManager.h"
#include "game/GarageWindowRules.h"
#include "game/PartRules.h"
#include "game/session/GameSession.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

class GarageRulesTest : public ::testing::Test {
protected:
    GarageRulesTest()
    {
        CreateResourceManager(GameRunPath("/Resource"));
        IdCatalog::Clear();
        EXPECT_TRUE(IdCatalog::Load("Data/id.g"));
        CreateDataRoot(GameRunPath("/Resource/Data"));
        ResetRefundRatios();
    }
    ~GarageRulesTest() override
    {
        DestroyDataRoot();
        IdCatalog::Clear();
        DestroyResourceManager();
        ResetRefundRatios();
    }
    LogCapture log;
};

TEST_F(GarageRulesTest, TheNextSlotIsPricedAndRefusedInTheGaragesOrder)
{
    const struct {
        std::uint32_t extensions;
        std::int64_t money, cash;
        SlotPurchase result;
        std::int32_t priceMoney, priceCash;
    } cases[] = {
        {0, 3000, 0, SlotPurchase::kOk, 3000, 0},
        {2, 17999, 0, SlotPurchase::kNeedMoney, 18000, 0},
        {2, 18000, 0, SlotPurchase::kOk, 18000, 0},
        // The fifteenth costs no money but cash: the limit speaks before the cash.
        {14, 0, 0, SlotPurchase::kNoMoreSlots, 0, 1000000},
        {14, 0, 5000000, SlotPurchase::kNoMoreSlots, 0, 1000000},
        {13, 0, 0, SlotPurchase::kNeedMoney, 315000, 0},
    };
    for (const auto& c : cases) {
        Price price;
        EXPECT_EQ(CheckGarageSlotPurchase(c.extensions, c.money, c.cash, price), c.result) << c.extensions;
        EXPECT_EQ(price.money, c.priceMoney) << c.extensions;
        EXPECT_EQ(price.cash, c.priceCash) << c.extensions;
    }
}

TEST_F(GarageRulesTest, AFigureIsColouredAgainstTheRacingCar)
{
    const struct {
        int shown, current;
        bool moreIsBetter;
        float rgba[4];
    } cases[] = {
        {240, 200, true, {0.6f, 0.6f, 1.0f, 1.0f}},    // stronger
        {180, 200, true, {1.0f, 0.6f, 0.6f, 1.0f}},    // weaker
        {1400, 1300, false, {1.0f, 0.6f, 0.6f, 1.0f}}, // heavier
        {1200, 1300, false, {0.6f, 0.6f, 1.0f, 1.0f}}, // lighter
        {200, 200, true, {1.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        float rgba[4] = {};
        CompareColour(c.shown, c.current, c.moreIsBetter, rgba);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(rgba[i], c.rgba[i]) << c.shown << " vs " << c.current;
    }
}

TEST_F(GarageRulesTest, ACarSellsForItsRefundAtTwentyPercentAndItsPartsAtItsWear)
{
    CreateGameSession(nullptr, 0);
    GameSession* session = GetGameSession();
    session->Offline().Start();
    session->AddOwnedCar(OwnedCar{101, 5, 0, 0}, false);
    // 50 km of a 1000 km lifespan: 5 % worn.
    ASSERT_EQ(GetCarLifespan(101), 1000);
    session->ReportCarWear(5, 50);
    std::vector<int> tires;
    GetAvailableParts(101, 1, tires);
    ASSERT_FALSE(tires.empty());
    OwnedPart part;
    part.itemId = 6;
    part.carId = 101;
    part.partType = 1;
    part.partId = static_cast<std::uint32_t>(tires.back());
    part.parentId = 5;
    session->SetOwnedParts(std::vector<OwnedPart>{part});
    const std::int32_t expected = GetCarRefund(101, 20.0) + GetPartRefund(101, 1, tires.back(), 5.0);
    EXPECT_GT(GetCarRefund(101, 20.0), GetCarRefund(101, 5.0));
    EXPECT_EQ(ComputeSellPrice(session->Garage(), 5), expected);
    EXPECT_EQ(ComputeSellPrice(session->Garage(), 99), 0);
    DestroyGameSession();
}

}  // namespace
