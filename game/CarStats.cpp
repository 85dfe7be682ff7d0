/*
 * Works out the figures by which cars are shown and compared, and holds them in two maps: bare
 * cars by car id, owned cars by item id. CarSpec::Load builds a car and measures it, and
 * MakeCarStat copies the shared figures into a CarStat. GetCarStat fills the bare-car map on
 * demand, whereas FindCarStat reads what is there and never builds. GetCarSummary prefers an owned
 * car's entry and falls back on the bare car. Owned entries are not refreshed by themselves:
 * ComputeOwnedCarStat has to run after a setup changes, or the old figures stay.
 */
#include "game/CarStats.h"

#include "car/Car.h"
#include "car/CarDataNames.h"
#include "car/CarPhysicsData.h"
#include "car/CarPhysicsParams.h"
#include "car/PartCatalogue.h"
#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/IdCatalog.h"
#include "core/Log.h"

#include <algorithm>
#include <map>
#include <memory>

static_assert(kPartTypeCount == kPartTypeCount && kDecalSlotCount == kDecalSlotCount, "car setup sizes");

namespace {

// Metric horsepower per watt.
constexpr float kPsPerWatt = 0.0013596f;

// A car id with no statistics has an entry too (found false), so it is built only once.
struct CachedStat {
    bool found = false;
    CarStat stat;
};
// The Find functions hand out pointers into these maps. A std::map does not move its entries, so
// they last until that entry is erased or its map cleared, and a later set shows through them.
std::map<int, CachedStat> gStats;
std::map<std::uint32_t, CarStat> gOwnedStats;

int Truncate(float v) { return static_cast<int>(v); }

// The car's "wheelDiameter" of the front of its default tyre... of part type 1; 0 when missing.
int BaseInchOf(int carId, const std::int32_t (&defaults)[kPartTypeCount])
{
    // Looks at the default tyre passed in, not at the one fitted.
    const DataNode* part = FindPartData(carId, kPartTire, defaults[kPartTire]);
    const DataNode* front = part ? part->FindChild("front") : nullptr;
    return front ? front->GetInt("wheelDiameter", 0) : 0;
}

bool LockedOf(int carId)
{
    const char* name = IdCatalog::NameOf("car", carId);
    const DataNode* root = GetDataRoot();
    if (!name || !root)
        return false;
    const DataNode* car = root->Find(name);
    return car && car->GetBool("locked", false);
}

}  // namespace

CarStat MakeCarStat(const CarSpec& spec)
{
    CarStat stat;
    stat.carId = spec.carId;
    stat.itemId = spec.itemId;
    stat.carClass = spec.carClass;
    stat.grade = spec.grade;
    stat.power = spec.power;
    stat.mass = spec.mass;
    stat.rpm = spec.maxRpm;
    stat.minGrade = spec.minGrade;
    stat.maxGrade = spec.maxGrade;
    stat.engine = spec.engine;
    stat.baseInch = spec.baseInch;
    stat.locked = spec.locked;
    stat.drivetrain = spec.drivetrain;
    stat.turbo = spec.turbo;
    stat.manufacturer = spec.manufacturer;
    stat.displacement = spec.displacement;
    stat.nation = spec.nation;
    return stat;
}

CarSpec::CarSpec(std::uint32_t id, bool isItem, int partType, int partId)
{
    std::int32_t parts[kPartTypeCount] = {};
    if (!isItem) {
        if (id == 0)
            return;
        GetDefaultParts(static_cast<int>(id), parts);
        // Swaps one part to try it out on the car. Type 0 and types out of range change nothing,
        // so they serve as "no swap".
        if (partType > 0 && partType < kPartTypeCount)
            parts[partType] = partId;
        Load(static_cast<int>(id), parts, nullptr, true);
        return;
    }
    int ownedCarId = 0;
    std::uint32_t decals[kDecalSlotCount][2] = {};
    if (!GetOwnedCarSetup(id, ownedCarId, parts, decals) || ownedCarId == 0) {
        LogError("CarSpec: no such owned car; itemId=%u", id);
        return;
    }
    if (partType > 0 && partType < kPartTypeCount)
        parts[partType] = partId;
    // Not a bare car: the grade range, engine, base inch and locked flag are not worked out and
    // keep their initial values.
    Load(ownedCarId, parts, decals, false);
    // Set after Load, which does not touch it. It is set even if the car could not be built, so
    // callers have to ask Loaded().
    itemId = id;
}

CarSpec CarSpec::FromSetup(int carId, const std::int32_t (&parts)[kPartTypeCount], const std::uint32_t (*decals)[2],
                           std::uint32_t item)
{
    CarSpec spec;
    if (carId == 0)
        return spec;
    // Item 0 means the setup belongs to no owned car, which makes Load work out the bare-car
    // figures too.
    spec.Load(carId, parts, decals, item == 0);
    spec.itemId = item;
    return spec;
}

void CarSpec::Load(int id, const std::int32_t (&parts)[kPartTypeCount], const std::uint32_t (*decals)[2], bool bare)
{
    DecalEntry entries[kDecalSlotCount] = {};
    if (decals) {
        for (int slot = 0; slot < kDecalSlotCount; ++slot)
            entries[slot] = DecalEntry{decals[slot][0], decals[slot][1]};
    }
    auto data = std::make_unique<CarPhysicsData>();
    data->Load(id, parts, entries);
    Car car;
    // Both checks come before the first field is written, so a failed build leaves the spec as it
    // was, with loaded unset.
    if (data->installed.carId != id || !car.CreateForSimulation(data->installed)) {
        LogError("CarSpec: the car cannot be built; carId=%d", id);
        return;
    }
    const CarPhysicsParams& params = *car.GetParams();
    carId = id;
    // From watts to metric horsepower: 100000 W gives 135.96, which powerInt below cuts to 135.
    power = params.GetMaxPower(nullptr) * kPsPerWatt;
    mass = params.GetMass();
    torque = params.GetMaxNetTorque(nullptr);
    maxRpm = params.GetMaxRpm();
    accelTime = params.EstimateAccelTime();
    // From metres per second to km/h: 50 becomes 180.
    topSpeed = params.EstimateTopSpeed() * 3.6f;
    turbo = params.isTurbocharged != 0;
    manufacturer = params.manufacturerId;
    displacement = params.displacement;
    nation = params.nationId;
    powerInt = Truncate(power);
    massInt = Truncate(mass);
    maxRpmInt = Truncate(maxRpm);
    torqueInt = RoundTorque(torque);
    displacementInt = displacement;
    lengthMm = Truncate(1000.0f * params.bodySize.x);
    widthMm = Truncate(1000.0f * params.bodySize.y);
    heightMm = Truncate(1000.0f * params.bodySize.z);
    fourthDimMm = Truncate(1000.0f * params.clearanceScale);
    wheelbaseMm = Truncate(1000.0f * params.wheelbase);
    trackMm = Truncate(1000.0f * params.GetDrivenAxleTrack());
    // The names cross over here: the car's rating becomes the grade, and the car's grade becomes
    // the class. Swapping them would upset the grade range and the engine choice.
    grade = car.rating;
    carClass = car.grade;
    speedGauge = topSpeed;
    // Negated so that a quicker car has the larger value: 5 s gives -5, which is above the -8 of a
    // car taking 8 s.
    accelGauge = -accelTime;
    gripGauge = GripGauge(params.GetGripRating());
    drivetrain = DriveTypeIndexOf(data->installed);
    if (bare) {
        ComputeGradeRange(grade, minGrade, maxGrade);
        // The engine is the one in the setup passed in, so a swapped engine shows here, while the
        // base inch below comes from the default tyre whatever is fitted.
        engine = parts[kPartEngine];
        std::int32_t defaults[kPartTypeCount];
        GetDefaultParts(id, defaults);
        baseInch = BaseInchOf(id, defaults);
        locked = LockedOf(id);
    }
    loaded = true;
}

bool GetCarStat(int carId, CarStat& stat)
{
    auto it = gStats.find(carId);
    if (it == gStats.end()) {
        CachedStat cached;
        const CarSpec spec(static_cast<std::uint32_t>(carId), false);
        cached.found = spec.Loaded();
        if (cached.found)
            cached.stat = MakeCarStat(spec);
        else
            LogError("CarStats: no statistics of the car; carId=%d", carId);
        // A failure is stored as well, so a car that cannot be built is tried and logged once,
        // until the map is cleared or the entry set.
        it = gStats.emplace(carId, cached).first;
    }
    // On false the caller's stat is left as it was.
    if (it->second.found)
        stat = it->second.stat;
    return it->second.found;
}

void SetCarStat(int carId, const CarStat& stat)
{
    gStats[carId] = CachedStat{true, stat};
}

void SetNoCarStat(int carId)
{
    // The entry says "known to have none", which stops GetCarStat from building the car; erasing
    // it would let the next call try again.
    gStats[carId] = CachedStat();
}

void ClearCarStats()
{
    gStats.clear();
}

const CarStat* FindCarStat(int carId)
{
    auto it = gStats.find(carId);
    // Null both for a car not asked about yet and for one known to have no figures.
    return it != gStats.end() && it->second.found ? &it->second.stat : nullptr;
}

const CarStat* FindOwnedCarStat(std::uint32_t itemId)
{
    auto it = gOwnedStats.find(itemId);
    return it != gOwnedStats.end() ? &it->second : nullptr;
}

const CarStat& ComputeOwnedCarStat(const CarSpec& spec)
{
    CarStat stat;
    // Copies fewer fields than MakeCarStat: rpm, turbo, engine, grade range and the rest keep
    // CarStat's initial values in an owned car's entry.
    stat.carId = spec.carId;
    stat.itemId = spec.itemId;
    stat.carClass = spec.carClass;
    stat.grade = spec.grade;
    stat.power = spec.power;
    stat.mass = spec.mass;
    stat.drivetrain = spec.drivetrain;
    // Replaces an earlier entry of the same item in place. The returned reference points into the
    // map and lasts until the item is removed or the map cleared.
    return gOwnedStats[spec.itemId] = stat;
}

void RemoveOwnedCarStat(std::uint32_t itemId)
{
    gOwnedStats.erase(itemId);
}

void ClearOwnedCarStats()
{
    gOwnedStats.clear();
}

namespace {

// Without the cars' data (the session's rules tested alone) no car can be built: only the
// statistics already held answer, and an owned car simply has none; nothing to log.
bool CarTablesLoaded()
{
    const DataNode* root = GetDataRoot();
    return root && root->Find("car");
}

// The statistics of a bare car: those held, else built on the first asking.
bool HeldOrBuiltCarStat(int carId, CarStat& stat)
{
    if (carId == 0)
        return false;
    // With the data loaded this may build the car, which is slow the first time; without it a
    // lookup is as far as it goes.
    if (CarTablesLoaded())
        return GetCarStat(carId, stat);
    const CarStat* held = FindCarStat(carId);
    if (held)
        stat = *held;
    return held != nullptr;
}

}  // namespace

void ComputeOwnedCarStat(std::uint32_t itemId, int carId, const std::int32_t (&parts)[kPartTypeCount],
                         const std::uint32_t (&decals)[kDecalSlotCount][2])
{
    if (!CarTablesLoaded()) {
        // A setup that cannot be worked out drops the old entry, so figures of an earlier setup
        // are not shown for the new one. The failed build below does the same.
        RemoveOwnedCarStat(itemId);
        return;
    }
    const CarSpec spec = CarSpec::FromSetup(carId, parts, decals, itemId);
    if (spec.Loaded())
        ComputeOwnedCarStat(spec);
    else
        RemoveOwnedCarStat(itemId);
}

bool GetCarSummary(std::uint32_t itemId, int carId, CarStat& stat)
{
    const CarStat* owned = itemId != 0 ? FindOwnedCarStat(itemId) : nullptr;
    if (owned) {
        stat = *owned;
        return true;
    }
    // Also reached for an owned item that has no entry: the bare car's figures are given then,
    // with an item id of 0 in them where they were built here.
    return HeldOrBuiltCarStat(carId, stat);
}

bool GetSetupRating(int carId, const std::int32_t (&parts)[kPartTypeCount], int& rating)
{
    if (!CarTablesLoaded()) {
        CarStat stat;
        // Without the car data the parts cannot be weighed, so the bare car's held grade stands in
        // for the setup's rating.
        if (!HeldOrBuiltCarStat(carId, stat))
            return false;
        rating = stat.grade;
        return true;
    }
    // Built anew on each call and not stored, since the maps have no place for a setup that
    // belongs to no item.
    const CarSpec spec = CarSpec::FromSetup(carId, parts);
    if (!spec.Loaded())
        return false;
    rating = MakeCarStat(spec).grade;
    return true;
}

void ComputeGradeRange(int grade, int& minGrade, int& maxGrade)
{
    // From 35% below to 7.5% above the grade, both cut to whole numbers: grade 400 gives 260 to
    // 430, and 333 gives 216 to 357 (from 216.45 and 357.975).
    minGrade = static_cast<int>(grade - grade * 350.0 / 1000.0);
    maxGrade = static_cast<int>(grade + grade * 75.0 / 1000.0);
}

int RoundTorque(float torque)
{
    // Adding a half before cutting rounds to the nearest for torques of zero or more: 250.4 gives
    // 250 and 250.5 gives 251.
    return Truncate(torque + 0.5f);
}

float GripGauge(float gripRating)
{
    // Maps ratings from 0.1 to 0.8 onto 0 to 100, so 0.45 gives 50; ratings outside that range
    // stop at the ends.
    return std::clamp((gripRating - 0.1f) / 0.7f * 100.0f, 0.0f, 100.0f);
}

void CollectCompatibleEngines(int carId, std::vector<int>& ids)
{
    // Works from the held figures alone and builds nothing, so the map must have been filled
    // beforehand. If the car itself has no entry, ids is left as it was.
    const CarStat* own = FindCarStat(carId);
    if (!own)
        return;
    const int minGrade = own->minGrade;
    const int maxGrade = own->maxGrade;
    for (const auto& [id, cached] : gStats) {
        // Both ends of the range count as inside. Cars recorded as having no figures are skipped,
        // as their zeros mean nothing.
        if (!cached.found || cached.stat.grade < minGrade || cached.stat.grade > maxGrade)
            continue;
        // Ids already in the caller's list count as duplicates too, and new ones are appended in
        // the order of their cars' ids.
        if (std::find(ids.begin(), ids.end(), cached.stat.engine) == ids.end())
            ids.push_back(cached.stat.engine);
    }
}

std::unique_ptr<CarPhysicsData> MakeShownCarData(std::uint32_t itemId, int carId)
{
    auto data = std::make_unique<CarPhysicsData>();
    // An item id takes precedence over carId. If the owned car cannot be loaded the result is
    // null, with no fallback to the bare car, so its default look is not passed off as the
    // player's.
    if (itemId != 0) {
        int ownedCarId = 0;
        std::int32_t parts[kPartTypeCount] = {};
        std::uint32_t decals[kDecalSlotCount][2] = {};
        if (GetOwnedCarSetup(itemId, ownedCarId, parts, decals) && ownedCarId != 0) {
            DecalEntry entries[kDecalSlotCount] = {};
            for (int slot = 0; slot < kDecalSlotCount; ++slot)
                entries[slot] = DecalEntry{decals[slot][0], decals[slot][1]};
            data->Load(ownedCarId, parts, entries);
            if (data->installed.carId == ownedCarId)
                return data;
        }
        LogError("CarStats: the owned car cannot be shown; itemId=%u", itemId);
        return nullptr;
    }
    // Neither an item nor a car was asked for: null without a log line, unlike the failures around
    // it.
    if (carId == 0)
        return nullptr;
    data->LoadDefault(carId);
    if (data->installed.carId != carId) {
        LogError("CarStats: the car cannot be shown; carId=%d", carId);
        return nullptr;
    }
    return data;
}
