// Reading a car from the data: its own section, its parts in two passes and its decals.

#include "car/CarDataNames.h"
#include "car/CarPhysicsData.h"
#include "car/PartCatalogue.h"

#include "core/DataNode.h"
#include "core/DataRoot.h"
#include "core/FileSystem.h"
#include "core/IdCatalog.h"
#include "core/Log.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr float kPercent = 0.01f;
constexpr float kDefaultLifespan = 1000.0f;
constexpr float kDefaultFuelConsumption = 1.0f;
constexpr Vector3 kDefaultInertia{1800.0f, 400.0f, 2000.0f};  // kg m^2
constexpr int kTuningStageCount = 3;
constexpr const char kScreenImageFile[] = "screen.tex";

// Cuts text to size - 1 characters and always ends it with a zero. The size must be at least 1,
// since size - 1 would wrap round at 0.
void CopyText(char* out, std::size_t size, const std::string& text)
{
    const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), length);
    out[length] = 0;
}

// The path joined the way file keys are: the folder, a '/', the name; "./" at the front dropped.
std::string JoinToFolder(const char* folder, const char* name)
{
    std::string joined = JoinPath(folder, name);
    if (joined.compare(0, 2, "./") == 0)
        joined.erase(0, 2);
    return joined;
}

// Sets every tuning entry to factors of 1, which change nothing, so entries the data does not
// mention stay neutral.
void FillTuning(CarDataSet& d)
{
    for (int i = 0; i < kTuningEntryCount; ++i) {
        d.tuningPower[i] = TuningPowerEntry{1.0f, 1.0f, 1.0f, 1.0f};
        d.tuningAccel[i] = TuningAccelEntry{1.0f, 1.0f, 1.0f, 1.0f};
        d.tuningGrip[i] = TuningGripEntry{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    }
    d.tuningValid = 1;
}

}  // namespace

// Climbs from the node itself towards the root and takes the first "folder" child that has a
// value, so a folder set close to a file entry overrides one set higher up. Null when no level has
// one.
const char* FindFolderKey(const DataNode* node)
{
    for (const DataNode* n = node; n; n = n->Parent()) {
        const DataNode* folder = n->FindChild("folder");
        if (folder && folder->Value())
            return folder->Value();
    }
    return nullptr;
}

// The file name is the node's own name, not its value. With no node or an empty name the field
// keeps what it held, which lets ReadCar try an optional entry over an earlier choice.
void ResolveFilePath(const DataNode* value, FixedPath& field)
{
    if (!value || !value->Name()[0])
        return;
    field.Set(JoinToFolder(FindFolderKey(value), value->Name()).c_str());
}

// Fills the installed record from the car's own section; parts and decals come later, from Load.
// Numbers absent from the data take the default given at each call.
void CarPhysicsData::ReadCar(const DataNode* car)
{
    if (!car)
        return;
    CarDataSet& d = installed;
    const std::string path = car->PathName();
    const std::size_t dot = path.rfind('.');
    // Keeps what follows the last dot: a path "car.abc" gives "abc". A path with no dot, or with
    // one at its end, is kept whole.
    CopyText(d.name, sizeof d.name, dot == std::string::npos || dot + 1 == path.size() ? path : path.substr(dot + 1));
    // The id belongs to the full path, not to the shortened name above.
    d.carId = IdCatalog::IdOf("car", path.c_str());

    const char* manufacturer = car->GetString("manufacturer", "");
    d.manufacturerId = IdCatalog::IdOf("manufacturer", manufacturer);
    // An unknown manufacturer is logged but does not stop the load; the negative id stays in the
    // record. The nation below works the same way.
    if (d.manufacturerId < 0)
        LogError("manufacturer %s of car %s has not been defined", manufacturer, car->Name());
    const char* nation = car->GetString("nation", "");
    d.nationId = IdCatalog::IdOf("nation", nation);
    if (d.nationId < 0)
        LogError("nation %s of car %s has not been defined", nation, car->Name());

    if (const DataNode* icon = car->FindChild("icon")) {
        const DataNode* value = icon->FirstChild();
        ResolveFilePath(value, d.icon);
        // The screen image is looked for in the icon's folder. When the icon has no child, the
        // search for the folder starts at the icon node itself.
        d.screenImage.Set(JoinToFolder(FindFolderKey(value ? value : icon), kScreenImageFile).c_str());
    }
    // Must follow the icon, because a poster replaces the screen image set there; a poster without
    // a child leaves that image in place.
    if (car->FindChild("poster"))
        ResolveFilePath(car->FindFirstChildAt("poster"), d.screenImage);
    ResolveFilePath(car->FindFirstChildAt("dynamicTexture"), d.dynamicTexture);
    d.textureLayoutPath.Set((path + ".textureLayout").c_str());

    d.lifespan = car->GetFloat("lifespan", kDefaultLifespan);
    d.fuelConsumption = car->GetFloat("fuelConsumption", kDefaultFuelConsumption);
    ResolveFilePath(car->FindFirstChildAt("body.mesh"), d.bodyMesh);
    d.bodyMass = car->GetFloat("body.mass", 0.0f);
    // The data gives a percentage: 55 is stored as 0.55.
    d.frontLoadRatio = car->GetFloat("body.frontLoadRatio", 0.0f) * kPercent;
    d.cgHeight = car->GetFloat("body.cgHeight", 0.0f);
    d.aeroCd = car->GetFloat("body.aeroCd", 0.0f);
    d.downforceCd = car->GetFloat("body.downforceCd", 0.0f);
    d.aeroHeight = car->GetFloat("body.aeroHeight", 0.0f);
    d.frontalArea = car->GetFloat("body.frontalArea", 0.0f);
    d.rollCenterBack = car->GetFloat("body.rollCenterBack", 0.0f);
    d.inertia = Vector3{car->GetFloat("body.inertia.x", kDefaultInertia.x), car->GetFloat("body.inertia.y", kDefaultInertia.y),
                        car->GetFloat("body.inertia.z", kDefaultInertia.z)};
    // A misspelt layout would quietly make a front-engined, rear-driven car of it: said once.
    const char* engineLocation = car->GetString("body.engineLocation", "");
    d.engineLocation = EngineLocationFromName(engineLocation);
    // Only a name that is given but unknown is logged; an absent one takes the default silently.
    if (engineLocation[0] && !IsEngineLocationName(engineLocation))
        LogError("engineLocation %s of car %s has not been defined", engineLocation, car->Name());
    const char* driveType = car->GetString("body.driveType", "");
    d.driveType = DriveTrainFromName(driveType);
    if (driveType[0] && !IsDriveTrainName(driveType))
        LogError("driveType %s of car %s has not been defined", driveType, car->Name());
    d.camberFront = car->GetFloat("body.camber.front", 0.0f);
    d.camberBack = car->GetFloat("body.camber.back", 0.0f);

    // Has to run before ReadTuning, which overwrites only the stages the data holds.
    FillTuning(d);
    if (const DataNode* tuning = car->FindChild("tuning"))
        ReadTuning(tuning);
}

// Stage s of the data goes to entry s + 1, so "stage0" fills entry 1 and "stage2" entry 3, while
// entry 0 keeps its neutral factors. The tables therefore need at least kTuningStageCount + 1
// entries. Each of the three branches may be missing without affecting the others.
void CarPhysicsData::ReadTuning(const DataNode* tuning)
{
    CarDataSet& d = installed;
    if (!tuning)
        return;
    const DataNode* power = tuning->FindChild("power");
    const DataNode* accel = tuning->FindChild("accel");
    const DataNode* grip = tuning->FindChild("grip");
    for (int s = 0; s < kTuningStageCount; ++s) {
        // Room for "stage", up to two digits and the closing zero.
        char stage[8];
        std::snprintf(stage, sizeof stage, "stage%d", s);
        if (const DataNode* n = power ? power->FindChild(stage) : nullptr) {
            d.tuningPower[s + 1] = TuningPowerEntry{n->GetFloat("torqueBoost", 1.0f), n->GetFloat("diffRatio", 1.0f),
                                                    n->GetFloat("weight", 1.0f), n->GetFloat("fuelConsumption", 1.0f)};
        }
        if (const DataNode* n = accel ? accel->FindChild(stage) : nullptr) {
            d.tuningAccel[s + 1] = TuningAccelEntry{n->GetFloat("flyWheel", 1.0f), n->GetFloat("shiftingTime", 1.0f),
                                                    n->GetFloat("weight", 1.0f), n->GetFloat("suspension", 1.0f)};
        }
        if (const DataNode* n = grip ? grip->FindChild(stage) : nullptr) {
            d.tuningGrip[s + 1] = TuningGripEntry{n->GetFloat("latFriction", 1.0f), n->GetFloat("longFriction", 1.0f),
                                                  n->GetFloat("downForce", 1.0f), n->GetFloat("clearance", 1.0f),
                                                  n->GetFloat("suspension", 1.0f)};
        }
    }
    d.tuningValid = 1;
}

// Nothing is written unless the decal's part data exists and the slot is in range. The placement
// comes from the car's data, the texture from the decal part.
void CarPhysicsData::ReadDecal(int carId, const DataNode* placementValue, int slot, const DecalEntry& entry)
{
    const DataNode* decal = FindPartData(carId, kPartDecal, int(entry.partId));
    if (!decal || slot < 0 || slot >= kDecalSlotCount)
        return;
    DecalSlot& target = installed.decals[slot];
    ResolveFilePath(placementValue, target.placement);
    target.texture.Set(decal->GetString("texture", ""));
    target.valid = 1;
}

// Builds the record in layers, each written over the one before: the car's section, its default
// parts, the installed parts, then the decals. An unknown id or a car missing from the data is
// logged and returns before anything is written.
void CarPhysicsData::Load(int carId, const std::int32_t installedParts[kPartTypeCount],
                          const DecalEntry decals[kDecalSlotCount])
{
    const char* carPath = IdCatalog::NameOf("car", carId);
    if (!carPath) {
        LogError("Unknown car id=%d", carId);
        return;
    }
    DataNode* root = GetDataRoot();
    const DataNode* car = root ? root->Find(carPath) : nullptr;
    if (!car) {
        LogError("Could not find car path: '%s'", carPath);
        return;
    }
    if (DataNode::IsDataReloadEnabled()) {
        char file[kMaxPath];
        std::snprintf(file, sizeof file, "car/%s.g", car->Name());
        root->ReloadFile(file);
        if (const DataNode* parts = root->FindChild("part")) {
            for (const DataNode* part = parts->FirstChild(); part; part = part->Next()) {
                std::snprintf(file, sizeof file, "part/%s.g", part->Name());
                root->ReloadFile(file);
            }
        }
        // Found again so that nothing below uses the pointer taken before the reload; a car no
        // longer in the data ends the load here.
        car = root->Find(carPath);
        if (!car)
            return;
    }

    ReadCar(car);

    std::int32_t defaultParts[kPartTypeCount];
    GetDefaultParts(carId, defaultParts);
    for (int type = 0; type < kPartTypeCount; ++type) {
        // A 0 means this car has no default part of the type. Decals go by slot, not by type, and
        // have their own pass below.
        if (type == kPartDecal || defaultParts[type] == 0)
            continue;
        // A -1 marks a default that could not be found; it is logged and the other types are still
        // read.
        if (defaultParts[type] == -1) {
            const char* typeName = PartTypeName(type);
            LogError("can't find default part : car(%s), part(%s)", installed.name, typeName ? typeName : "");
            continue;
        }
        ReadPart(type, FindPartData(carId, type, defaultParts[type]));
    }
    // Taken between the two passes so that defaults holds the car with its default parts only.
    // Moved below the next loop, it would include the installed parts too.
    defaults = installed;

    for (int type = 0; type < kPartTypeCount; ++type) {
        // An entry of 0 leaves the default part's values in place.
        if (type != kPartDecal && installedParts[type] != 0)
            ReadPart(type, FindPartData(carId, type, installedParts[type]));
    }

    for (int slot = 0; slot < kDecalSlotCount; ++slot) {
        if (decals[slot].partId == 0)
            continue;
        const char* location = DecalLocationName(slot);
        const char* typeName = FindPartTypeInName(location);
        if (!typeName) {
            LogError("Unknown part type");
            continue;
        }
        // The location's name is its part type's name and the rest, first letter in lower case.
        std::string suffix = std::strstr(location, typeName) + std::strlen(typeName);
        // The cast matters because tolower is undefined for negative char values other than EOF.
        if (!suffix.empty())
            suffix[0] = char(std::tolower(static_cast<unsigned char>(suffix[0])));
        std::string placementPath = "decal.";
        // The body is not looked up as a part, so its placements have the fixed path "decal.body";
        // for other types the installed part's name completes the path.
        if (std::strcmp(typeName, "body") == 0) {
            placementPath += "body";
        } else {
            const int type = IdCatalog::IdOf("partType", typeName);
            // The type indexes installedParts next, so anything outside 1 to kPartTypeCount - 1
            // has to be turned away first.
            if (type <= 0 || type >= kPartTypeCount) {
                LogError("Unknown part type");
                continue;
            }
            // Only the caller's list counts here: with a 0 entry the decal is skipped, even if a
            // default part of that type was read above.
            if (installedParts[type] == 0)
                continue;
            const char* partName = IdCatalog::NameOf(typeName, installedParts[type]);
            if (!partName)
                continue;
            placementPath += partName;
        }
        if (const DataNode* placement = car->FindPath(placementPath.c_str()))
            ReadDecal(carId, placement->FindFirstChildAt(suffix.c_str()), slot, decals[slot]);
    }
}

// Passes the default parts as the installed ones. The zeroed decal entries have partId 0, so Load
// skips every slot.
void CarPhysicsData::LoadDefault(int carId)
{
    std::int32_t parts[kPartTypeCount];
    GetDefaultParts(carId, parts);
    DecalEntry decals[kDecalSlotCount] = {};
    Load(carId, parts, decals);
}

void CarPhysicsData::LoadWithDriver(int carId, int driverId, const std::int32_t installedParts[kPartTypeCount],
                                    const DecalEntry decals[kDecalSlotCount])
{
    // Load comes first because the driver's weight is written into the record it fills. The weight
    // goes to installed alone, not to defaults, and stays as Load left it when driverId is 0 or
    // the driver is not found.
    Load(carId, installedParts, decals);
    if (driverId == 0)
        return;
    const char* driver = IdCatalog::NameOf("driver", driverId);
    const DataNode* root = GetDataRoot();
    if (const DataNode* staff = driver && root ? root->FindPathf("staff.%s", driver) : nullptr)
        installed.driver.driverWeight = staff->GetFloat("weight", 0.0f);
}

// Reads a single part without Load's passes: the car's section, tuning and decals are not read
// again, and defaults is not copied afresh.
void CarPhysicsData::ReadPartById(int carId, int partType, int partId)
{
    ReadPart(partType, FindPartData(carId, partType, partId));
}
