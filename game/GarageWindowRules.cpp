/*
 * Works out garage window answers from the arguments, the part rules and the garage model, keeping
 * no state between calls. A purchase is checked by pricing the next slot against the player's
 * balances, and a sale adds up refunds over the car and its parts.
 */
#include "game/GarageWindowRules.h"

#include "game/PartRules.h"
#include "game/session/GarageModel.h"

#include <algorithm>

namespace {

// A car never sells below this share of its price, per cent.
constexpr double kMinimumCarRefundPercent = 20.0;

}  // namespace

SlotPurchase CheckGarageSlotPurchase(std::uint32_t extensions, std::int64_t money, std::int64_t cash, Price& price)
{
    // Capping before the cast keeps a huge count from turning negative or overflowing at the + 1;
    // 1000 is still far above the limit, so it is refused all the same.
    const int next = static_cast<int>(std::min<std::uint32_t>(extensions, 1000u)) + 1;
    GetGarageSlotPrice(next, price);
    if (price.money > money)
        return SlotPurchase::kNeedMoney;
    if (next > kMaxGarageExtensions)
        return SlotPurchase::kNoMoreSlots;
    if (price.cash > cash)
        return SlotPurchase::kNeedCash;
    return SlotPurchase::kOk;
}

std::int32_t ComputeSellPrice(const GarageModel& garage, std::uint32_t itemId)
{
    const OwnedCar* car = garage.FindOwnedCar(itemId);
    if (!car)
        return 0;
    const int carId = static_cast<int>(car->carId);
    const std::uint32_t used = garage.FindOwnedCarWear(itemId) & 0xFFFFu;
    const int lifespan = GetCarLifespan(carId);
    const double wear = lifespan > 0 ? used * 100.0 / lifespan : 0.0;
    // With 30 used of a lifespan of 300 the wear is 10 %, so the car refunds at 20 % while its
    // parts refund at 10 %.
    std::int64_t total = GetCarRefund(carId, std::max(kMinimumCarRefundPercent, wear));
    for (const OwnedPart& part : garage.GetOwnedParts()) {
        if (part.parentId == itemId)
            total += GetPartRefund(carId, static_cast<int>(part.partType), static_cast<int>(part.partId), wear);
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(total, 0, INT32_MAX));
}

void CompareColour(int shown, int current, bool moreIsBetter, float rgba[4])
{
    static constexpr float kBetter[4] = {0.6f, 0.6f, 1.0f, 1.0f};
    static constexpr float kWorse[4] = {1.0f, 0.6f, 0.6f, 1.0f};
    static constexpr float kEqual[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float* colour = kEqual;
    // For mass, 900 against 1000 with moreIsBetter false compares false == false and takes
    // kBetter.
    if (shown != current)
        colour = (shown > current) == moreIsBetter ? kBetter : kWorse;
    std::copy(colour, colour + 4, rgba);
}
