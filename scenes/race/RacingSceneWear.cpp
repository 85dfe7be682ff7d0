// The race scene and the selected owned car's wear: the local car starts with the durability and
// the kilometres its wear word leaves, and the race's damage and distance go back to the garage.

#include "scenes/race/RacingScene.h"

#include "core/Log.h"
#include "game/CarWearWord.h"
#include "game/PartRules.h"
#include "game/RaceSim.h"
#include "game/session/GarageModel.h"
#include "game/session/SessionModels.h"

namespace {

// Whether the player races an owned car of this race.
bool RacesOwnedCar(const GarageModel* garage, const RaceSim& race, int slot, bool observer)
{
    return garage && !observer && garage->GetSelectedCarItemId() != 0 && race.HasRacer(slot);
}

}  // namespace

void RacingScene::LoadCarWear()
{
    const GarageModel* garage = GetGarageModel();
    if (!RacesOwnedCar(garage, *race, mySlot, observer))
        return;
    const std::uint32_t itemId = garage->GetSelectedCarItemId();
    const RaceCarWear start = WearFromWord(GetCarLifespan(int(garage->GetSelectedCarId())), garage->FindOwnedCarWear(itemId));
    race->SetCarWear(mySlot, start.durability, start.lifespanKm);
}

void RacingScene::ReportCarWear()
{
    GarageModel* garage = GetGarageModel();
    if (!RacesOwnedCar(garage, *race, mySlot, observer))
        return;
    const float durability = race->GetDurability(mySlot);
    const float kilometres = race->GetLifespanLeft(mySlot);
    const std::uint32_t itemId = garage->GetSelectedCarItemId();
    LogInfo("RacingScene: car wear reported; item=%u durability=%.1f km_left=%.1f", itemId, durability, kilometres);
    garage->ReportCarWear(itemId, WearWordAfterRace(GetCarLifespan(int(garage->GetSelectedCarId())), durability, kilometres));
}
