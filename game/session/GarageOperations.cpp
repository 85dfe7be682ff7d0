// The garage model's operations: cars, the selection, parts, items, staff and drivers, with
// their requests and the answers that change the model. Online a request is one channel message
// and the answer arrives later at the same update method an offline request calls at once.
#include "game/session/GarageModel.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "car/PartTypes.h"
#include "net/GarageMessages.h"
#include "net/Network.h"
#include "net/RecordKinds.h"
#include "car/PartCatalogue.h"
#include "game/CarStats.h"
#include "game/PartRules.h"
#include "game/session/OfflineModel.h"
#include "game/session/RoomModel.h"
#include "game/session/SessionLinks.h"
#include "game/session/SessionListeners.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

constexpr std::uint32_t kStateFitted = GarageModel::kPartFitted;
constexpr std::uint32_t kStateStored = GarageModel::kPartStored;
constexpr std::uint32_t kStateBought = GarageModel::kPartBought;
constexpr std::uint8_t kRenewed = GarageModel::kStaffRenewed;

// A decal's flag packs two numbers: the location in the low 16 bits and the target in the high 16.
// A flag of 0x00070005 is location 5 with target 7. The target is a car id for a decal on the body
// and a part id for a decal on another part (see MakeCarSetup).
std::uint32_t DecalLocation(const OwnedPart& part) { return part.flag & 0xFFFFu; }
std::uint32_t DecalTarget(const OwnedPart& part) { return part.flag >> 16; }

// The names are indexed by staffType, so their order must follow the staff type numbers, and
// kStaffTypeCount must not exceed the names listed. A type outside the range gives null before the
// table is read.
const char* StaffCatalogType(int staffType)
{
    static const char* const kNames[] = {"raceQueen", "driver", "engineer"};
    return staffType >= 0 && staffType < kStaffTypeCount ? kNames[staffType] : nullptr;
}

// The data node "staff.<name>" of a staff member, or null; name gets the catalog name.
const DataNode* StaffNode(int staffType, int staffId, const char** name = nullptr)
{
    const char* type = StaffCatalogType(staffType);
    const char* catalogName = type ? IdCatalog::NameOf(type, staffId) : nullptr;
    // The name is written even when it is null, and even when the data node is missing.
    // OnHireStaffResult needs that to tell an id unknown to the catalog from a member without
    // data.
    if (name)
        *name = catalogName;
    const DataNode* root = GetDataRoot();
    const DataNode* staff = root ? root->FindChild("staff") : nullptr;
    return staff && catalogName ? staff->FindChild(catalogName) : nullptr;
}

// A null node counts as a skill of 0, so callers can pass the result of a failed lookup straight
// in.
int SkillOf(const DataNode* node, const char* key) { return node ? node->GetInt(key, 0) : 0; }

}  // namespace

void GarageModel::Attach(RoomModel* roomModel, const OfflineModel* offlineModel, const SessionListeners* sessionListeners)
{
    // The pointers are stored and not owned: the objects must live as long as they stay attached.
    // Nothing is sent or announced here.
    room = roomModel;
    offline = offlineModel;
    listeners = sessionListeners;
}

const GarageLink& GarageModel::Link() const
{
    // The choice is made anew at each call, so a changed attachment takes effect with the next
    // request. InstallPart, UseBooster, RemoveDecal and ChangePart also call Send functions of
    // their own that do not pass through here.
    return offline ? offline->Garage() : WireGarageLink();
}

// --- Cars ------------------------------------------------------------------------------------------

void GarageModel::ComputeCarStat(std::uint32_t itemId)
{
    // Statistics are built from the same setup that a room seat receives, so both follow one set
    // of rules for which parts and decals count. The setup is then unpacked into the plain arrays
    // the statistics function takes.
    OwnedCarSetup setup;
    // A car that is not owned is passed over in silence; callers need not check first.
    if (!MakeCarSetup(true, itemId, setup))
        return;
    std::int32_t parts[kPartTypeCount];
    std::uint32_t decals[kDecalSlotCount][2];
    for (int type = 0; type < kPartTypeCount; ++type)
        parts[type] = static_cast<std::int32_t>(setup.parts[type]);
    for (int slot = 0; slot < kDecalSlotCount; ++slot) {
        decals[slot][0] = setup.decals[slot].decalId;
        // This second number is the decal's whole packed flag, with the target in its high half,
        // and not just the slot number.
        decals[slot][1] = setup.decals[slot].location;
    }
    ::ComputeOwnedCarStat(itemId, static_cast<int>(setup.carId), parts, decals);
}

void GarageModel::RecomputeAllCarStats()
{
    // Each car's setup walks all owned parts, so the cost grows with cars times parts. That is why
    // OnOwnedParts runs this once, after the last page, and not for every page.
    for (const OwnedCar& car : ownedCars)
        ComputeCarStat(car.itemId);
}

void GarageModel::SetOwnedCars(int count, const OwnedCar* cars)
{
    // The list is emptied before the input is read, so cars must not point into ownedCars.
    ownedCars.clear();
    carsFullSaid = false;
    // The statistics are stored by item id and would outlive the old cars. They are not rebuilt in
    // this method; OnOwnedParts does that when the parts have arrived.
    ClearOwnedCarStats();
    // Each car is looked up once among those taken, not among all before it; an item listed
    // again and the cars beyond what a garage holds are refused, one line each however many.
    std::unordered_set<std::uint32_t> taken;
    // n counts the records read, not the cars taken. When the loop ends with n below count, it
    // stopped because the garage was full, and that is the test for the log line after it.
    int n = 0;
    bool twiceSaid = false;
    for (; n < count && ownedCars.size() < static_cast<std::size_t>(kMaxOwnedCars); ++n) {
        // insert reports false in second when the item id was already there. The repeated record
        // is skipped, so the first one listed wins.
        if (!taken.insert(cars[n].itemId).second) {
            if (!twiceSaid)
                LogError("GameSession: car already owned; itemId=%u carId=%u", cars[n].itemId, cars[n].carId);
            twiceSaid = true;
            continue;
        }
        ownedCars.push_back(cars[n]);
        // The first car taken becomes the selection. It has to be in the list already, because
        // SelectCar looks it up there; a repeated item never reaches this test.
        if (ownedCars.size() == 1)
            SelectCar(cars[n].itemId, 0);
    }
    if (n < count)
        LogError("GameSession: more cars than a garage holds, the rest refused; cars=%d max=%d", count, kMaxOwnedCars);
    // The listener gets the accepted cars, not the input. The pointer leads into the model's own
    // list and holds only until that list changes.
    if (listeners)
        listeners->Garage().OnRecv1060(static_cast<int>(ownedCars.size()), ownedCars.data());
}

bool GarageModel::AddOwnedCar(const OwnedCar& car, bool computeStats)
{
    // The duplicate test comes before the limit, so an item already held is reported as such even
    // when the garage is full, and does not use up the one line about a full garage.
    if (FindOwnedCar(car.itemId)) {
        LogError("GameSession: car already owned; itemId=%u carId=%u", car.itemId, car.carId);
        return false;
    }
    if (ownedCars.size() >= static_cast<std::size_t>(kMaxOwnedCars)) {
        // Said once until the garage has room again: a flood of gifts is not a flood of lines.
        if (!carsFullSaid)
            LogError("GameSession: the garage is full, cars refused; max=%d itemId=%u carId=%u", kMaxOwnedCars,
                     car.itemId, car.carId);
        carsFullSaid = true;
        return false;
    }
    // The order matters: ComputeCarStat and SelectCar both find the car by item id in the list,
    // and the selection then reads the statistics just built.
    ownedCars.push_back(car);
    if (computeStats)
        ComputeCarStat(car.itemId);
    if (ownedCars.size() == 1)
        SelectCar(car.itemId, 0);
    return true;
}

bool GarageModel::RemoveOwnedCar(std::uint32_t itemId)
{
    // At least one car remains after a removal. This test also guarantees that ownedCars[1] exists
    // when the selection moves below.
    if (ownedCars.size() < 2) {
        LogError("Cann't sell a last car or have no car.");
        return false;
    }
    auto car = std::find_if(ownedCars.begin(), ownedCars.end(), [&](const OwnedCar& c) { return c.itemId == itemId; });
    if (car == ownedCars.end()) {
        LogError("No car to remove; itemId=%d", static_cast<int>(itemId));
        return false;
    }
    // The selection moves while the old car is still listed, so it never points to a removed item.
    // With cars 10 and 20, removing 10 selects 20 and removing 20 selects 10. The selection flag
    // carries over.
    if (selectedCarItemId == itemId)
        SelectCar(ownedCars[0].itemId == itemId ? ownedCars[1].itemId : ownedCars[0].itemId, selectedCarFlag);
    // Parts and decals belong to a car through parentId; those fitted and those in store go alike.
    // Parts with another parent, or with none, stay.
    ownedParts.erase(std::remove_if(ownedParts.begin(), ownedParts.end(),
                                    [&](const OwnedPart& p) { return p.parentId == itemId; }),
                     ownedParts.end());
    // The car is searched for again by item id after the selection has moved and its listener has
    // run. The check above has already shown that it is there.
    ownedCars.erase(std::find_if(ownedCars.begin(), ownedCars.end(), [&](const OwnedCar& c) { return c.itemId == itemId; }));
    // There is room again, so the next refusal may be logged once more.
    carsFullSaid = false;
    RemoveOwnedCarStat(itemId);
    return true;
}

bool GarageModel::SellCar(std::uint32_t itemId)
{
    // The removal decides: when it is refused, no sale is sent. The car leaves the model at once,
    // without waiting for an answer.
    if (!RemoveOwnedCar(itemId))
        return false;
    Link().SellCar(itemId);
    Link().KeepChange();
    return true;
}

const OwnedCar* GarageModel::FindOwnedCar(std::uint32_t itemId) const
{
    // The pointer returned leads into ownedCars and is no longer valid once a car is added or
    // removed.
    for (const OwnedCar& car : ownedCars) {
        if (car.itemId == itemId)
            return &car;
    }
    return nullptr;
}

std::uint32_t GarageModel::FindOwnedCarWear(std::uint32_t itemId) const
{
    const OwnedCar* car = FindOwnedCar(itemId);
    // This is the whole packed value, damage in the high 16 bits and lifespan in the low 16, as
    // OnRepairResult splits it. An unknown car gives 0, the same as an unworn one.
    return car ? car->flag : 0;
}

void GarageModel::BuyCar(std::uint32_t carId, std::uint32_t paintPartId, std::uint32_t flag)
{
    // Offline the answer has already run when this returns, so callers must not keep pointers into
    // the car or part lists across the call.
    Link().BuyCar(*this, carId, paintPartId, flag);
}

void GarageModel::OnBuyCarResult(std::uint8_t result, std::uint32_t carId, std::uint32_t itemId, std::uint32_t wear,
                                 std::uint32_t paintPartId, std::uint32_t paintItemId)
{
    if (result == 0) {
        // This must be asked before the car is added, since afterwards the item would be found
        // either way. A repeated answer for the same item then adds no second paint.
        const bool known = FindOwnedCar(itemId) != nullptr;
        AddOwnedCar(OwnedCar{carId, itemId, kStateBought, wear}, true);
        // The paint joins as a fitted part whose parent is the new car's item. The statistics are
        // built again because AddOwnedCar made them before the paint was there.
        if (!known && paintPartId != 0 && paintItemId != 0) {
            ownedParts.push_back(OwnedPart{paintItemId, carId, kPartPaint, paintPartId, itemId, 0, kStateFitted});
            ComputeCarStat(itemId);
        }
        // AddOwnedCar selects a car only when it is the first. This covers a garage with cars but
        // no owned one selected, as after SelectBasicCar.
        if (selectedCarItemId == 0)
            SelectCar(itemId, 0);
        Link().KeepChange();
    }
    // The listener is told of failures as well, so whoever waits for the purchase hears its end.
    if (listeners)
        listeners->Garage().OnRecv1062(result, static_cast<int>(carId), itemId, paintPartId, paintItemId);
}

void GarageModel::PresentCar(const char16_t* receiver, const char16_t* title, const char16_t* message,
                             std::uint32_t carId, std::uint32_t value, std::uint32_t flag)
{
    Link().PresentCar(*this, receiver, title, message, carId, value, flag);
}

void GarageModel::RepairCar(std::uint32_t itemId)
{
    Link().RepairCar(*this, itemId);
}

void GarageModel::OnRepairResult(std::uint8_t result, std::uint32_t itemId)
{
    if (result == 0) {
        auto car = std::find_if(ownedCars.begin(), ownedCars.end(), [&](const OwnedCar& c) { return c.itemId == itemId; });
        if (car == ownedCars.end()) {
            LogError("GameSession: repaired car not owned; itemId=%u", itemId);
        } else {
            // Without statistics for the car, the cost is worked out for the class kNoCarGrade.
            int carClass = kNoCarGrade;
            CarStat summary;
            if (GetCarSummary(itemId, static_cast<int>(car->carId), summary))
                carClass = summary.carClass;
            Price cost;
            // The damage is the high half of the flag and must be read before it is cleared below.
            // A flag of 0x00050064 is charged for damage 5 and becomes 0x0064, which keeps the
            // lifespan of 100.
            ComputeRepairCost(carClass, static_cast<float>(car->flag >> 16), cost);
            SpendMoney(cost.money);
            SpendCash(cost.cash);
            car->flag &= 0xFFFFu;
            Link().KeepChange();
        }
    }
    if (listeners)
        listeners->Garage().OnRepairResult(result, itemId);
}

void GarageModel::ReportCarWear(std::uint32_t itemId, std::uint32_t wear)
{
    for (OwnedCar& car : ownedCars) {
        if (car.itemId != itemId)
            continue;
        // The report replaces the whole packed value, so wear must carry both halves, damage and
        // lifespan. A car that is not owned changes nothing and sends nothing.
        car.flag = wear;
        Link().ReportCarWear(itemId, wear);
        Link().KeepChange();
        return;
    }
}

void GarageModel::BuyGarageSlot()
{
    Link().BuyGarageSlot(*this);
}

void GarageModel::OnGarageResult(int kind, int value)
{
    // Kind 0 carries the new number of slots; other kinds leave the model as it is and just pass
    // to the listener.
    if (kind == 0)
        garageSlots = static_cast<std::uint32_t>(value);
    if (listeners)
        listeners->Garage().OnRecv1077(kind, value);
}

bool GarageModel::PayFee(std::uint32_t amount)
{
    // A balance equal to the fee is enough: with 500, a fee of 500 is sent and one of 501 is
    // refused. The comparison is made in 64 bits, so a large fee cannot turn negative.
    if (money < static_cast<std::int64_t>(amount))
        return false;
    Link().PayFee(amount);
    return true;
}

// --- The selection ---------------------------------------------------------------------------------

void GarageModel::SelectCar(std::int64_t itemId, std::uint32_t flag)
{
    // The parameter is signed and 64 bits wide so that every 32-bit item id fits beside the
    // negative values that mean no change.
    if (itemId < 0)
        return;
    // Clearing resets the values derived from the car too, so nothing of the old one is still
    // shown. A room seat is not touched here.
    if (itemId == 0) {
        selectedCarItemId = 0;
        selectedCarId = 0;
        selectedCarClass = kNoCarGrade;
        selectedCarRating = 0;
        selectedCarMass = 0.0f;
        selectedCarPower = 0.0f;
        selectedCarDriveType = 0;
        selectedCarFlag = flag;
        return;
    }
    const OwnedCar* car = FindOwnedCar(static_cast<std::uint32_t>(itemId));
    if (!car) {
        LogError("GameSession: no such car to select; itemId=%lld", static_cast<long long>(itemId));
        return;
    }
    // Both ids must be set before RefreshSelectedCar, which looks up the statistics by them.
    selectedCarItemId = car->itemId;
    selectedCarId = car->carId;
    selectedCarFlag = flag;
    RefreshSelectedCar();
    // An observer has no driver seat to put the car in, so the selection then stays in the garage
    // alone.
    if (room && room->IsInRoom() && !room->IsObserver()) {
        OwnedCarSetup setup;
        if (!MakeCarSetup(true, selectedCarItemId, setup)) {
            LogError("Cannot find a car[%d] in SelectCar()", static_cast<int>(selectedCarItemId));
            return;
        }
        PutSelectionInSeat(setup, true);
    }
}

void GarageModel::SelectBasicCar(std::uint32_t carId)
{
    selectedCarId = carId;
    // An item id of 0 beside a car id marks a selection that is not an owned car. selectedCarFlag
    // keeps its earlier value.
    selectedCarItemId = 0;
    RefreshSelectedCar();
    if (room && room->IsInRoom() && !room->IsObserver()) {
        OwnedCarSetup setup;
        // A car id of 0 has to be refused here, because MakeCarSetup answers true for id 0 with an
        // empty setup, and that would empty the seat.
        if (carId == 0 || !MakeCarSetup(false, carId, setup)) {
            LogError("Cannot find a car[%d] in SelectBasicCar()", static_cast<int>(carId));
            return;
        }
        PutSelectionInSeat(setup, false);
    }
}

void GarageModel::PutSelectionInSeat(const OwnedCarSetup& setup, bool owned)
{
    // room is used without a check: both callers have made sure that it is attached and that the
    // player is in a room.
    const int seat = room->GetMySlot();
    RoomSlot* slot = room->GetSeatForChange(seat);
    if (!slot)
        return;
    slot->carId = setup.carId;
    slot->ownedCar = owned ? 1 : 0;
    std::copy(std::begin(setup.parts), std::end(setup.parts), slot->parts);
    // A bare car's seat gets empty decals, so those of an owned car shown there before do not stay
    // on it.
    for (int n = 0; n < kDecalSlotCount; ++n)
        slot->decals[n] = owned ? setup.decals[n] : SeatDecal();
    if (listeners)
        listeners->Room().OnSlotCarChanged(seat, *slot);
}

void GarageModel::RefreshSelectedCar()
{
    // With neither an owned nor a bare car selected there is nothing to look up.
    if (selectedCarItemId == 0 && selectedCarId == 0)
        return;
    CarStat summary;
    // When no statistics are found, default values take their place. Without this the class, mass
    // and power of the car selected before would remain.
    if (!GetCarSummary(selectedCarItemId, static_cast<int>(selectedCarId), summary))
        summary = CarStat();
    // A class outside 0 to 5 becomes kNoCarGrade, so readers never meet a negative or larger class
    // number.
    selectedCarClass = summary.carClass >= 0 && summary.carClass < kNoCarGrade ? static_cast<std::uint32_t>(summary.carClass)
                                                                                : kNoCarGrade;
    // A negative rating is raised to 0 first; cast directly, -1 would become 4294967295.
    selectedCarRating = static_cast<std::uint32_t>(std::max(summary.grade, 0));
    selectedCarMass = summary.mass;
    selectedCarPower = summary.power;
    selectedCarDriveType = static_cast<std::uint32_t>(summary.drivetrain);
}

bool GarageModel::MakeCarSetup(bool fromOwnedCar, std::uint32_t id, OwnedCarSetup& setup) const
{
    // The caller's setup is cleared first, so one used before leaves no parts or decals behind,
    // even when the car is not found.
    setup = OwnedCarSetup();
    // Id 0 is no error: it gives an empty setup and true. Callers that need a real car must rule
    // it out themselves, as SelectBasicCar does.
    if (id == 0)
        return true;
    std::int32_t defaults[kPartTypeCount] = {};
    const OwnedCar* car = nullptr;
    if (fromOwnedCar) {
        car = FindOwnedCar(id);
        if (!car)
            return false;
        setup.carId = car->carId;
        setup.itemId = car->itemId;
    } else {
        setup.carId = id;
    }
    // The defaults go in first and the fitted parts overwrite them, so a type with nothing fitted
    // keeps the car's default part and an item id of 0.
    GetDefaultParts(static_cast<int>(setup.carId), defaults);
    for (int type = 0; type < kPartTypeCount; ++type)
        setup.parts[type] = static_cast<std::uint32_t>(defaults[type]);
    if (!car)
        return true;
    // The fitted parts are placed in a pass of their own, because the decals below are compared
    // with the part that ends up in each type. In a single pass the result would depend on the
    // order of the list.
    for (const OwnedPart& part : ownedParts) {
        if (part.parentId != id || part.partState != kStateFitted || part.partType == kPartDecal ||
            part.partType >= static_cast<std::uint32_t>(kPartTypeCount))
            continue;
        setup.parts[part.partType] = part.partId;
        setup.partItems[part.partType] = part.itemId;
    }
    // For decals the part state is not looked at; what counts is the location and whether the
    // target matches.
    for (const OwnedPart& part : ownedParts) {
        if (part.parentId != id || part.partType != kPartDecal)
            continue;
        const std::uint32_t location = DecalLocation(part);
        // The location comes from the flag and indexes the arrays below, so it is checked before
        // use.
        if (location >= kDecalSlotCount)
            continue;
        const char* typeName = GetDecalLocationPartType(static_cast<int>(location));
        if (!typeName)
            continue;
        bool applies;
        // A body decal applies when its target is the car it was made for. On another part it
        // applies only while that very part is fitted: a decal with target 7 shows with part 7 and
        // is left out when part 8 takes its place, though it stays owned.
        if (std::strcmp(typeName, "body") == 0) {
            applies = DecalTarget(part) == part.carId;
        } else {
            const int type = IdCatalog::IdOf("partType", typeName);
            applies = type >= 0 && type < kPartTypeCount && DecalTarget(part) == setup.parts[type];
        }
        if (!applies)
            continue;
        // The decal keeps its whole flag, target included. If two decals share a location, the
        // later one in the list wins.
        setup.decals[location] = SeatDecal{part.partId, part.flag};
        setup.decalItems[location] = part.itemId;
    }
    return true;
}

// --- Parts --------------------------------------------------------------------------------------------

bool GarageModel::HasRoomForPart(const OwnedPart& part)
{
    if (ownedParts.size() < static_cast<std::size_t>(kMaxOwnedParts))
        return true;
    if (!partsFullSaid)
        LogError("GameSession: more parts than a garage holds, parts refused; max=%d itemId=%u", kMaxOwnedParts,
                 part.itemId);
    partsFullSaid = true;
    return false;
}

void GarageModel::AddOwnedPart(const OwnedPart& part)
{
    // The record is checked before the room is. An invalid one is thus reported for what is wrong
    // with it and does not use up the single line about full parts.
    if (!AcceptPart(part) || !HasRoomForPart(part))
        return;
    ownedParts.push_back(part);
    // Statistics exist for owned cars; a part without an owned parent joins the list and changes
    // no car.
    if (FindOwnedCar(part.parentId))
        ComputeCarStat(part.parentId);
    RefreshSelectedCar();
    if (listeners)
        listeners->Garage().OnCarPartsChanged(ownedParts);
}

bool GarageModel::AcceptPart(const OwnedPart& part) const
{
    // The type is checked before anything else, since other methods use it as an array index.
    if (part.partType >= static_cast<std::uint32_t>(kPartTypeCount)) {
        LogWarning("ignore part of no part type; partType=%u partId=%u itemId=%u", part.partType, part.partId,
                   part.itemId);
        return false;
    }
    // Just decals are held to this limit. For other types the flag means something else, such as
    // the remaining uses of a booster.
    if (part.partType == kPartDecal && DecalLocation(part) >= kDecalSlotCount) {
        LogWarning("ignore decal of no location; location=%u partId=%u itemId=%u", DecalLocation(part), part.partId,
                   part.itemId);
        return false;
    }
    // A part with no car id is tied to no car, so neither the catalogue nor a parent is asked for.
    if (part.carId == 0)
        return true;
    if (!PartExistsForCar(static_cast<int>(part.carId), static_cast<int>(part.partType), static_cast<int>(part.partId))) {
        LogWarning("ignore invalid part; carId=%d partType=%d partId=%d", static_cast<int>(part.carId),
                   static_cast<int>(part.partType), static_cast<int>(part.partId));
        return false;
    }
    // A part made for a car needs a parent item. Whether that parent is an owned car is not
    // checked here.
    if (part.parentId == 0) {
        LogWarning("ignore part not belonged to a car; carId=%d partType=%d partId=%d itemId=%d",
                   static_cast<int>(part.carId), static_cast<int>(part.partType), static_cast<int>(part.partId),
                   static_cast<int>(part.itemId));
        return false;
    }
    return true;
}

void GarageModel::SetOwnedParts(const std::vector<OwnedPart>& parts)
{
    // Sent as page 1 and last page at once, the list replaces the old parts and is finished in one
    // call. parts must not be the model's own list, which page 1 empties before reading.
    OnOwnedParts(1, true, static_cast<int>(parts.size()), parts.data());
}

void GarageModel::OnOwnedParts(int page, bool lastPage, int count, const OwnedPart* parts)
{
    // Later pages add to what is there, so page 1 must come first; the order of pages is not
    // checked.
    if (page == 1) {
        ownedParts.clear();
        partsFullSaid = false;
    }
    for (int n = 0; n < count; ++n) {
        if (AcceptPart(parts[n]) && HasRoomForPart(parts[n]))
            ownedParts.push_back(parts[n]);
    }
    // Until the last page the list is incomplete, and statistics built from it would be wrong for
    // cars whose parts are still to come.
    if (!lastPage)
        return;
    // The statistics come first, since RefreshSelectedCar reads what they produce; the listener
    // then finds both up to date.
    RecomputeAllCarStats();
    RefreshSelectedCar();
    if (listeners)
        listeners->Garage().OnCarPartsChanged(ownedParts);
}

void GarageModel::BuyParts(std::uint32_t carId, int count, const OwnedPart* parts)
{
    // The count is tested here, before the link is handed the array, and a negative one is refused
    // as well.
    if (count < 0 || count > kMaxBuyParts) {
        LogError("GameSession: too many parts for one purchase; count=%d", count);
        return;
    }
    Link().BuyParts(*this, carId, count, parts);
}

void GarageModel::OnBuyPartsResult(std::uint8_t result, int count, const OwnedPart* parts)
{
    if (result == 0) {
        // The cars whose fitted parts changed are gathered here and computed after the loop, when
        // all bought parts are in place. A car may be listed more than once, which repeats the
        // work but gives the same result.
        std::vector<std::uint32_t> changedCars;
        for (int n = 0; n < count; ++n) {
            const OwnedPart& bought = parts[n];
            if (!AcceptPart(bought))
                continue;
            // A part that does not arrive fitted simply joins the list and displaces nothing.
            if (bought.partState == kStateFitted) {
                // The part it replaces: the fitted one of that type (for decals, the one at that
                // location) goes to the store; a replaced decal is gone.
                auto old = std::find_if(ownedParts.begin(), ownedParts.end(), [&](const OwnedPart& p) {
                    return p.parentId == bought.parentId && p.partType == bought.partType &&
                           DecalLocation(p) == DecalLocation(bought) &&
                           (bought.partType == kPartDecal || p.partState == kStateFitted);
                });
                // The old part must be dealt with before the new one is added: the new one would
                // match the same search, and adding it can invalidate the iterator. If item A is
                // fitted and item B of that type is bought for the same car, A goes to the store
                // and B is fitted.
                if (old != ownedParts.end()) {
                    if (old->partType == kPartDecal)
                        ownedParts.erase(old);
                    else
                        old->partState = kStateStored;
                }
                changedCars.push_back(bought.parentId);
            }
            ownedParts.push_back(bought);
        }
        for (std::uint32_t itemId : changedCars) {
            if (FindOwnedCar(itemId))
                ComputeCarStat(itemId);
        }
        RefreshSelectedCar();
        Link().KeepChange();
    }
    // The listener receives the list as it was answered, including records that AcceptPart
    // refused.
    if (listeners)
        listeners->Garage().OnRecv1075(result, count, parts);
}

void GarageModel::OnPartResult(std::uint8_t result, std::uint32_t carId, std::uint32_t partType, std::uint32_t partId,
                               std::uint32_t itemId, std::uint32_t flag)
{
    if (result == 0) {
        // The answer names no parent, so the part goes to the car selected when the answer
        // arrives, in store and not fitted. With no owned car selected, AcceptPart refuses a part
        // that has a car id.
        const OwnedPart part{itemId, carId, partType, partId, selectedCarItemId, flag, kStateStored};
        if (AcceptPart(part))
            ownedParts.push_back(part);
        RefreshSelectedCar();
    }
    if (listeners)
        listeners->Garage().OnRecv1073(result, static_cast<int>(carId), static_cast<int>(partType),
                                       static_cast<int>(partId), itemId);
}

void GarageModel::InstallPart(std::uint32_t carItemId, std::uint32_t partType, std::uint32_t partId)
{
    bool changed = false;
    std::uint32_t fittedItem = 0;
    // One pass does both halves of the change: it fits the wanted part and stores the other fitted
    // ones of that type. With part 5 fitted and part 8 in store, installing 8 swaps them. If the
    // wanted part is not owned, the fitted one is stored all the same, fittedItem stays 0 and the
    // car falls back to its default part.
    for (OwnedPart& part : ownedParts) {
        if (part.parentId != carItemId || part.partType != partType)
            continue;
        // The test on fittedItem lets one stored copy be fitted when several copies of the part
        // are owned.
        if (part.partId == partId && part.partState != kStateFitted && fittedItem == 0) {
            part.partState = kStateFitted;
            fittedItem = part.itemId;
            changed = true;
        } else if (part.partState == kStateFitted && part.partId != partId) {
            part.partState = kStateStored;
            changed = true;
        }
    }
    // Without a change of state nothing is sent and the statistics stand.
    if (!changed)
        return;
    // kDecalSlotCount is one past the last decal location, so it names none: this change is not
    // about a decal.
    const PartChange change{partType, kDecalSlotCount, fittedItem};
    SendInstallPart(carItemId, 1, &change);
    Link().KeepChange();
    // The statistics must be rebuilt before the selection is refreshed, since the refresh reads
    // them.
    ComputeCarStat(carItemId);
    if (carItemId == selectedCarItemId)
        RefreshSelectedCar();
}

void GarageModel::UseBooster(std::uint32_t partType, std::uint32_t partId)
{
    // The default part of the type is not consumed, so using it needs no owned record and sends
    // nothing.
    if (static_cast<int>(partId) == GetDefaultGlobalPart(static_cast<int>(partType)))
        return;
    auto part = std::find_if(ownedParts.begin(), ownedParts.end(),
                             [&](const OwnedPart& p) { return p.partType == partType && p.partId == partId; });
    if (part == ownedParts.end()) {
        LogError("Failed to find booster; partId=%d", static_cast<int>(partId));
        return;
    }
    // The item id is copied because erasing the record makes the iterator invalid, and the message
    // still needs the id.
    const std::uint32_t itemId = part->itemId;
    // For a booster the flag is the number of uses left. A flag of 3 becomes 2 and is reported; at
    // 1 the last use removes the item. Testing for less than 2 also catches 0, which would wrap
    // round if it were lowered.
    if (part->flag < 2) {
        ownedParts.erase(part);
        SendRemoveItem(itemId);
        return;
    }
    --part->flag;
    const IdPair entry{itemId, part->flag};
    SendUseBoosters(1, &entry);
}

void GarageModel::RemoveDecal(std::uint32_t carItemId, std::uint32_t location)
{
    auto decal = std::find_if(ownedParts.begin(), ownedParts.end(), [&](const OwnedPart& p) {
        return p.partType == kPartDecal && p.parentId == carItemId && DecalLocation(p) == location;
    });
    if (decal == ownedParts.end())
        return;
    // The id is kept for the message, since the record is gone by the time it is sent.
    const std::uint32_t itemId = decal->itemId;
    ownedParts.erase(decal);
    SendRemoveItem(itemId);
    Link().KeepChange();
    if (carItemId == selectedCarItemId)
        RefreshSelectedCar();
}

void GarageModel::ChangePart(std::uint32_t partType, std::uint32_t partId)
{
    // Only global part types may be changed straight on the seat; others belong to the car's setup
    // and go through InstallPart.
    if (!IsGlobalPartType(partType)) {
        const char* name = PartTypeName(static_cast<int>(partType));
        LogError("Cannot change part '%s'", name ? name : "?");
        return;
    }
    RoomSlot* slot = room ? room->GetSeatForChange(room->GetMySlot()) : nullptr;
    // Choosing the part the seat already has sends no message.
    if (!slot || slot->parts[partType] == partId)
        return;
    slot->parts[partType] = partId;
    // The message carries the type and the part id in one byte each, so larger ids do not fit.
    SendChangePart(static_cast<std::uint8_t>(partType), static_cast<std::uint8_t>(partId));
}

void GarageModel::OnSeatPart(int seat, int partType, int partId)
{
    // Both numbers come from outside the model, so the type is checked before it indexes the
    // seat's parts. The seat is changed without telling the listener.
    if (!room || !room->IsInRoom() || partType < 0 || partType >= kPartTypeCount)
        return;
    if (RoomSlot* slot = room->GetSeatForChange(seat))
        slot->parts[partType] = static_cast<std::uint32_t>(partId);
}

void GarageModel::GetPartsOfType(std::uint32_t partType, std::vector<OwnedPart>& list) const
{
    // The list is added to and not cleared, and each part id of the type appears once: two copies
    // of part 7 give one entry, the first found. Entries the caller already had count as listed.
    for (const OwnedPart& part : ownedParts) {
        if (part.partType != partType)
            continue;
        const bool listed = std::any_of(list.begin(), list.end(), [&](const OwnedPart& p) {
            return p.partType == partType && p.partId == part.partId;
        });
        if (!listed)
            list.push_back(part);
    }
}

std::uint32_t GarageModel::CountOwnedParts(std::uint32_t partType, std::uint32_t partId) const
{
    std::uint32_t count = 0;
    for (const OwnedPart& part : ownedParts) {
        // The flags are added up, not the records: records with flags 3 and 2 give 5. This makes
        // sense for types whose flag is a quantity, such as boosters, and not for decals, where it
        // is a packed location.
        if (part.partType == partType && part.partId == partId)
            count += part.flag;
    }
    return count;
}

std::uint32_t GarageModel::FindDecalItem(std::uint32_t carItemId, std::uint32_t location) const
{
    for (const OwnedPart& part : ownedParts) {
        if (part.partType == kPartDecal && part.parentId == carItemId && DecalLocation(part) == location)
            return part.itemId;
    }
    return 0;
}

std::uint32_t GarageModel::FindPartItem(std::uint32_t partType, std::uint32_t partId) const
{
    // The first record of the part is taken, whichever car it belongs to and whether it is fitted
    // or stored. 0 means none, and OwnsPart relies on that.
    for (const OwnedPart& part : ownedParts) {
        if (part.partType == partType && part.partId == partId)
            return part.itemId;
    }
    return 0;
}

// --- Items ------------------------------------------------------------------------------------------

void GarageModel::SetItemList(const std::vector<ItemInfo>& items)
{
    itemList = items;
    // An empty list counts as loaded too, so readers can tell no unlocked items from no answer
    // yet.
    itemListLoaded = true;
    if (listeners)
        listeners->Garage().OnShopItems(itemList, shopName.c_str());
}

void GarageModel::RequestItemList(const char* shop)
{
    // The shop is stored before the request goes out, because an offline answer arrives within the
    // call and SetItemList passes this name on. Null becomes an empty name, since a std::string
    // cannot be made from null.
    shopName = shop ? shop : "";
    Link().RequestItemList(*this);
}

bool GarageModel::IsPartLocked(std::uint32_t carId, std::uint32_t partType, std::uint32_t partId) const
{
    // A negative state means the part is unknown, 0 that it is open to all, and a positive one
    // that it needs an unlocking item from the list.
    const int state = GetPartLockState(static_cast<int>(carId), static_cast<int>(partType), static_cast<int>(partId));
    if (state < 0) {
        LogError("Unknown part data (Id= %d, PartType=%d, PartId=%d)", static_cast<int>(carId),
                 static_cast<int>(partType), static_cast<int>(partId));
        return true;
    }
    if (state == 0)
        return false;
    for (const ItemInfo& item : itemList) {
        if (item.IsPart(static_cast<int>(carId), static_cast<int>(partType), static_cast<int>(partId)))
            return false;
    }
    return true;
}

void GarageModel::SetDrivingAids(const DrivingAids& aids)
{
    Link().ReportDrivingAids(aids);
    drivingAids = aids;
    // The own seat gets the same aids as the model, if there is a room with such a seat.
    if (RoomSlot* slot = room ? room->GetSeatForChange(room->GetMySlot()) : nullptr)
        slot->drivingAids = aids;
}

// --- Staff and drivers ---------------------------------------------------------------------------------

void GarageModel::SetStaffAndDrivers(int staffCount, const StaffItem* members, int driverCount,
                                     const DriverInfo* driverList)
{
    // Both lists are replaced whole and no listener is told. The arrays must not be the model's
    // own lists, which assign does not allow.
    staff.assign(members, members + staffCount);
    drivers.assign(driverList, driverList + driverCount);
}

void GarageModel::OnStaffUpdate(const StaffUpdate& update)
{
    for (int n = 0; n < update.count; ++n) {
        const StaffItem& member = update.staff[n];
        auto known = std::find_if(staff.begin(), staff.end(), [&](const StaffItem& s) { return s.itemId == member.itemId; });
        if (known != staff.end())
            *known = member;
        else
            staff.push_back(member);
        // Without a driver record the member's existing attributes stay as they are.
        if (!update.hasDriver[n])
            continue;
        DriverInfo info = update.drivers[n];
        // Driver records are found by the staff member's item id, not by staffId, so the id is set
        // here whatever the update carried. The copy leaves the update itself unchanged.
        info.driverId = member.itemId;
        auto driver = std::find_if(drivers.begin(), drivers.end(),
                                   [&](const DriverInfo& d) { return d.driverId == member.itemId; });
        if (driver != drivers.end())
            *driver = info;
        else
            drivers.push_back(info);
    }
}

const StaffItem* GarageModel::FindStaff(int staffType, int staffId) const
{
    for (const StaffItem& member : staff) {
        if (member.staffType == staffType && member.staffId == staffId)
            return &member;
    }
    return nullptr;
}

bool GarageModel::IsStaffInstalled(int staffType, int staffId) const
{
    const StaffItem* member = FindStaff(staffType, staffId);
    return member && member->isInstalled;
}

int GarageModel::GetInstalledDriverId() const
{
    // This gives the staffId, the catalog's number for the driver, not the item id. Having none
    // installed gives 0 without a log line, unlike GetInstalledDriver.
    for (const StaffItem& member : staff) {
        if (member.staffType == kStaffDriver && member.isInstalled)
            return member.staffId;
    }
    return 0;
}

int GarageModel::GetDefaultDriverId() const
{
    for (const StaffItem& member : staff) {
        // The default driver is the one marked permanent, whose contract ConsumeStaffRaces never
        // ends. That makes it the one to fall back on.
        if (member.staffType == kStaffDriver && member.permanence)
            return member.staffId;
    }
    LogError("Cannot find default driver.");
    return 0;
}

const StaffItem* GarageModel::GetInstalledDriver() const
{
    for (const StaffItem& member : staff) {
        if (member.staffType == kStaffDriver && member.isInstalled)
            return &member;
    }
    LogError("Cannot find the installed driver.");
    return nullptr;
}

const DriverInfo* GarageModel::GetStaffAttributes(int itemId) const
{
    for (const DriverInfo& driver : drivers) {
        if (driver.driverId == itemId)
            return &driver;
    }
    return nullptr;
}

const DriverInfo* GarageModel::GetInstalledDriverInfo() const
{
    for (const StaffItem& member : staff) {
        // The result can be null even with a driver installed, when no attributes are held for
        // that item.
        if (member.staffType == kStaffDriver && member.isInstalled)
            return GetStaffAttributes(member.itemId);
    }
    return nullptr;
}

void GarageModel::InstallStaff(int staffType, int staffId)
{
    if (staffType != kStaffDriver)
        return;
    // The driver is looked up before anything changes, so an unknown id leaves the present one
    // installed.
    const StaffItem* target = FindStaff(kStaffDriver, staffId);
    if (!target) {
        LogError("GameSession: no such driver to install; staffId=%d", staffId);
        return;
    }
    // Both values are read before the loop, which sets isInstalled on this same element;
    // afterwards it would look installed in any case.
    const bool wasInstalled = target->isInstalled != 0;
    const std::int32_t itemId = target->itemId;
    for (StaffItem& member : staff) {
        if (member.staffType == kStaffDriver)
            member.isInstalled = member.staffId == staffId ? 1 : 0;
    }
    // Choosing the driver who is already installed sends nothing.
    if (!wasInstalled) {
        Link().InstallDriver(static_cast<std::uint32_t>(itemId));
        Link().KeepChange();
    }
}

void GarageModel::HireStaff(int count, const StaffItem* members)
{
    Link().HireStaff(*this, count, members);
}

void GarageModel::OnHireStaffResult(std::uint8_t result, int count, const StaffItem* members)
{
    if (result == 0) {
        for (int n = 0; n < count; ++n) {
            const StaffItem& member = members[n];
            if (member.staffType == kStaffDriver) {
                // One driver is installed at a time, so a new one who arrives installed takes the
                // others off first.
                if (member.isInstalled) {
                    for (StaffItem& other : staff) {
                        if (other.staffType == kStaffDriver)
                            other.isInstalled = 0;
                    }
                }
                const char* name = nullptr;
                const DataNode* node = StaffNode(kStaffDriver, member.staffId, &name);
                // A null name means the catalog does not know the id, while a null node means the
                // name is known but has no data. Either way the driver is not added, because the
                // attributes could not be filled in.
                if (!name) {
                    LogError("Cannot find driver's string id[%d]", member.staffId);
                    continue;
                }
                if (!node) {
                    LogError("Cannot find staff's data[%s]", name);
                    continue;
                }
                // A new driver starts at level 1 without experience, with the skills from the
                // data; a skill missing there is 0. The record is stored under the item id, as
                // GetStaffAttributes expects.
                DriverInfo info;
                info.driverId = member.itemId;
                info.level = 1;
                info.experience = 0;
                const DataNode* skills = node->FindChild("skills");
                info.strength = SkillOf(skills, "strength");
                info.concentration = SkillOf(skills, "concentration");
                info.stamina = SkillOf(skills, "stamina");
                info.condition = SkillOf(skills, "condition");
                info.spirit = SkillOf(skills, "spirit");
                info.intelligence = SkillOf(skills, "intelligence");
                info.attraction = SkillOf(skills, "attraction");
                drivers.push_back(info);
            }
            staff.push_back(member);
        }
        Link().KeepChange();
    }
    if (listeners)
        listeners->Garage().OnStaffData(result, count, members);
}

void GarageModel::RenewStaff(int count, const IdPair* entries)
{
    Link().RenewStaff(*this, count, entries);
}

void GarageModel::OnRenewStaffResult(std::uint8_t code, int count, const IdPair* entries)
{
    // Success is code 7 here, not 0 as in the other answers.
    if (code == kRenewed) {
        for (int n = 0; n < count; ++n) {
            // In each entry the first number is the member's item id and the second is the new
            // value of expirations.
            auto member = std::find_if(staff.begin(), staff.end(), [&](const StaffItem& s) {
                return static_cast<std::uint32_t>(s.itemId) == entries[n].first;
            });
            // A member fired while the answer travelled is neither paid for nor brought back.
            if (member == staff.end()) {
                LogError("GameSession: renewal for a staff member no longer hired; itemId=%u", entries[n].first);
                continue;
            }
            // Each member found is paid for separately, with the price of its own type and id.
            Price price;
            GetStaffPrice(member->staffType, member->staffId, price);
            SpendMoney(price.money);
            SpendCash(price.cash);
            // The value arrives unsigned and is stored signed, so it is capped: 4294967295 becomes
            // 2147483647. Cast directly it would be -1, and ConsumeStaffRaces would then end the
            // contract.
            member->expirations = static_cast<std::int32_t>(std::min<std::uint32_t>(entries[n].second, 0x7FFFFFFF));
        }
        Link().KeepChange();
    }
    if (listeners)
        listeners->Garage().OnRecv1086(code, count, entries);
}

void GarageModel::RemoveStaff(const StaffItem& member)
{
    const StaffItem record = member;   // member may be an element of the list
    Link().RemoveStaff(record);
    staff.erase(std::remove_if(staff.begin(), staff.end(), [&](const StaffItem& s) { return s.itemId == record.itemId; }),
                staff.end());
    // The attributes go with the member, since they are stored under the same item id. Installing
    // another driver in place of a removed one is left to the caller.
    drivers.erase(std::remove_if(drivers.begin(), drivers.end(),
                                 [&](const DriverInfo& d) { return d.driverId == record.itemId; }),
                  drivers.end());
    Link().KeepChange();
}

void GarageModel::ConsumeStaffRaces()
{
    // Members whose contract ends are copied here and removed after the loop, because RemoveStaff
    // erases from the list being walked.
    std::vector<StaffItem> leaving;
    for (StaffItem& member : staff) {
        if (!member.isInstalled)
            continue;
        // The count stops at 0. A member at 1 drops to 0 and leaves, unless permanent: those stay
        // at 0 and go on.
        member.expirations = std::max(member.expirations - 1, 0);
        if (member.expirations == 0 && !member.permanence)
            leaving.push_back(member);
        Link().KeepChange();
    }
    for (const StaffItem& member : leaving) {
        // The default driver takes over before the old one is removed, so there is no moment
        // without an installed driver when a default exists.
        if (member.staffType == kStaffDriver)
            InstallStaff(kStaffDriver, GetDefaultDriverId());
        RemoveStaff(member);
    }
}

void GarageModel::GetEffectiveDriverStats(DriverInfo& out) const
{
    // With no driver installed, or none with attributes, the caller gets default values and not
    // what out held before.
    out = DriverInfo();
    const DriverInfo* driver = nullptr;
    for (const StaffItem& member : staff) {
        if (member.staffType == kStaffDriver && member.isInstalled)
            driver = GetStaffAttributes(member.itemId);
    }
    if (!driver) {
        LogError("There isn't any active driver");
        return;
    }
    // The bonuses are added to a copy, so the driver's stored attributes do not grow with each
    // call.
    out = *driver;
    for (const StaffItem& member : staff) {
        if (member.staffType == kStaffDriver)
            continue;
        const DataNode* node = StaffNode(member.staffType, member.staffId);
        const DataNode* skills = node ? node->FindChild("skills") : nullptr;
        if (!skills)
            continue;
        // For the other staff the bonuses are read one level deeper than a driver's own skills:
        // from every child of "skills", and all of them are added.
        for (const DataNode* child = skills->FirstChild(); child; child = child->Next()) {
            out.strength += SkillOf(child, "strength");
            out.concentration += SkillOf(child, "concentration");
            out.condition += SkillOf(child, "condition");
            out.stamina += SkillOf(child, "stamina");
            out.spirit += SkillOf(child, "spirit");
            out.intelligence += SkillOf(child, "intelligence");
            out.attraction += SkillOf(child, "attraction");
        }
    }
    // The doubling comes last and so covers the bonuses too: strength 10 with a bonus of 3 gives
    // 26.
    out.strength *= 2;
}

int GarageModel::GetTotalAttraction() const
{
    const DriverInfo* driver = nullptr;
    for (const StaffItem& member : staff) {
        if (member.staffType == kStaffDriver && member.isInstalled)
            driver = GetStaffAttributes(member.itemId);
    }
    if (!driver) {
        LogError("There is no current driver");
        return 0;
    }
    int total = driver->attraction;
    for (const StaffItem& member : staff) {
        // Race queens count while their contract runs or when they are permanent; they need not be
        // installed. A driver with attraction 5, a queen with 2 and another with 3 whose contract
        // is over give 7.
        if (member.staffType != kStaffRaceQueen || (member.expirations < 1 && !member.permanence))
            continue;
        const DataNode* node = StaffNode(member.staffType, member.staffId);
        total += SkillOf(node ? node->FindChild("skills") : nullptr, "attraction");
    }
    return total;
}

void GarageModel::UpdateInstalledDriver(const DriverInfo& record)
{
    DriverInfo* driver = nullptr;
    for (const StaffItem& member : staff) {
        if (member.staffType != kStaffDriver || !member.isInstalled)
            continue;
        // The record is changed in place, so this needs a pointer that can be written through,
        // which GetStaffAttributes does not give. The pointer holds because the list is not
        // resized here.
        for (DriverInfo& info : drivers) {
            if (info.driverId == member.itemId)
                driver = &info;
        }
    }
    // A level of 0 marks a record without valid data, since new drivers begin at level 1; it must
    // not overwrite the attributes held.
    if (!driver || record.level == 0) {
        LogError("Cannot find current driver or the receved driver level is 0");
        return;
    }
    // The incoming record may carry a different id. The old one is put back after the copy,
    // because the attributes are found by the staff member's item id and would otherwise be lost
    // to it.
    const std::int32_t id = driver->driverId;
    *driver = record;
    driver->driverId = id;
}
