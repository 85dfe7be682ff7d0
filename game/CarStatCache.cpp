/*
 * Writes the figures of the catalogued cars to a data file and reads that file back into the
 * car-stat map. BuildCarStatCache builds each car afresh and puts the results in the file alone,
 * without touching the map, so LoadCarStatCache has to follow before lookups see them. Both walk
 * the same list of keys, and a key added to one must be added to the other. They agree on the
 * file's place through CarStatCachePath.
 */
#include "game/CarStatCache.h"

#include "car/CarDataNames.h"
#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/ResourceManager.h"

#include <map>
#include <vector>

namespace {

constexpr const char* kCacheFile = "/Data/carStatCache.g";
constexpr const char* kRootName = "__none__";

std::string gCachePath;   // empty: under the resource prefix

// The statistics of a car with its default parts (its CarSpec); false (logged) when it cannot be
// built.
bool ComputeBareCarStat(int carId, CarStat& stat)
{
    // The false marks the id as a car id and not an owned item's, so the car is built with its
    // default parts.
    const CarSpec spec(static_cast<std::uint32_t>(carId), false);
    if (!spec.Loaded()) {
        LogError("CarStatCache: the car cannot be built; carId=%d", carId);
        return false;
    }
    stat = MakeCarStat(spec);
    stat.carId = carId;
    stat.itemId = 0;
    return true;
}

}  // namespace

void SetCarStatCachePath(const char* path)
{
    // Null and an empty path both bring back the usual place, since an empty gCachePath counts as
    // not set.
    gCachePath = path ? path : "";
}

std::string CarStatCachePath()
{
    if (!gCachePath.empty())
        return gCachePath;
    const ResourceManager* resources = GetResourceManager();
    return std::string(resources ? resources->Prefix() : "Resource") + kCacheFile;
}

bool BuildCarStatCache(const char* path)
{
    const std::string file = path ? path : CarStatCachePath();
    DataNode root(kRootName);
    std::vector<int> ids;
    IdCatalog::GetIds("car", ids);
    for (int id : ids) {
        CarStat stat;
        const char* name = IdCatalog::NameOf("car", id);
        // The name is the car's key in the file and is turned back into an id on loading, so a car
        // without one could not be found again and is left out.
        if (!name || !ComputeBareCarStat(id, stat))
            continue;
        auto* car = new DataNode(name);
        car->SetInt("class", stat.carClass);
        car->SetInt("grade", stat.grade);
        car->SetFloat("power", stat.power);
        car->SetFloat("mass", stat.mass);
        car->SetFloat("rpm", stat.rpm);
        // Stored as a name, unlike the numbers around it; loading turns it back through
        // DriveTypeFromName, so both must know the same names.
        car->SetString("edt", DriveTypeName(stat.drivetrain));
        car->SetInt("minGrade", stat.minGrade);
        car->SetInt("maxGrade", stat.maxGrade);
        car->SetInt("engine", stat.engine);
        car->SetInt("baseInch", stat.baseInch);
        car->SetBool("locked", stat.locked);
        car->SetBool("turbo", stat.turbo);
        car->SetInt("manufacturer", stat.manufacturer);
        car->SetInt("displacement", stat.displacement);
        car->SetInt("nation", stat.nation);
        root.AppendChild(car);
    }
    return root.SaveFile(file.c_str(), false);
}

bool LoadCarStatCache(const char* path)
{
    // Emptied before the file is opened, so a failed load leaves no old figures behind. Pointers
    // obtained earlier from FindCarStat are invalid from here on.
    ClearCarStats();
    const std::string file = path ? path : CarStatCachePath();
    DataNode root(kRootName);
    if (!root.LoadFile(file.c_str())) {
        // A cache of no cars is an empty file, read as an empty list.
        LogError("Can't find carStatCache.g");
        return false;
    }
    for (const DataNode* car = root.FirstChild(); car; car = car->Next()) {
        CarStat stat;
        stat.carId = IdCatalog::IdOf("car", car->Name());
        stat.itemId = 0;
        // A missing key reads as the default given here, so a file without some of the keys still
        // loads, with zeros or false in their place.
        stat.carClass = car->GetInt("class", 0);
        stat.grade = car->GetInt("grade", 0);
        stat.power = car->GetFloat("power", 0.0f);
        stat.mass = car->GetFloat("mass", 0.0f);
        stat.rpm = car->GetFloat("rpm", 0.0f);
        stat.drivetrain = DriveTypeFromName(car->GetString("edt", ""));
        stat.minGrade = car->GetInt("minGrade", 0);
        stat.maxGrade = car->GetInt("maxGrade", 0);
        stat.engine = car->GetInt("engine", 0);
        stat.baseInch = car->GetInt("baseInch", 0);
        stat.locked = car->GetBool("locked", false);
        stat.turbo = car->GetBool("turbo", false);
        stat.manufacturer = car->GetInt("manufacturer", 0);
        stat.displacement = car->GetInt("displacement", 0);
        stat.nation = car->GetInt("nation", 0);
        // Marks the car as found, so GetCarStat answers from this entry without building the car.
        // Two nodes with the same id leave the later one's figures.
        SetCarStat(stat.carId, stat);
    }
    return true;
}
