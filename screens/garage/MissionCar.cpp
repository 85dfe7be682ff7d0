/*
 * Finds which car and course belong to a licence mission and hands the car to a widget when one is
 * given. A mission with a carData child takes its setup and course from a recorded replay;
 * otherwise the car attribute is looked up in the ID catalogue and loaded with default parts. Both
 * paths fill one CarPhysicsData, so the steps after them are shared.
 */
#include "screens/garage/MissionCar.h"

#include "car/CarDataNames.h"
#include "car/CarPhysicsData.h"
#include "car/ReplayFile.h"
#include "core/DataNode.h"
#include "core/IdCatalog.h"
#include "core/Log.h"
#include "core/ResourceManager.h"
#include "screens/CarWidget.h"

#include <memory>

bool LoadMissionCar(const DataNode& mission, CarWidget* widget, MissionCar& car)
{
    const std::string path = mission.PathName();
    auto data = std::make_unique<CarPhysicsData>();
    if (const DataNode* carData = mission.FindChild("carData")) {
        const char* name = carData->GetString("replayFile", "");
        if (!name[0]) {
            LogError("No 'replayFile' attribute; test=%s", path.c_str());
            return false;
        }
        // The demonstration lies under the resource folder, as the licence scene reads it.
        const ResourceManager* resources = GetResourceManager();
        const std::string full = std::string(resources ? resources->Prefix() : "Resource") + "/" + name;
        const char* file = full.c_str();
        std::unique_ptr<ReplayFile> replay = ReplayFile::OpenRead(file);
        ReplayInfo info{};
        auto user = std::make_unique<ReplayUser>();
        // The || chain stops at the first failure, so user->carId is tested only after the header,
        // the info and the user record were read in that order.
        if (!replay || !replay->ReadHeader() || !replay->ReadInfo(info) || !replay->ReadUser(*user) ||
            user->carId <= 0) {
            LogError("Failed to load license replay data; filename=%s", file);
            return false;
        }
        data->Load(user->carId, user->parts, user->decals);
        const char* courseName = IdCatalog::NameOf("course", info.courseId);
        car.course = courseName ? courseName : "";
    } else {
        const char* carName = mission.GetString("car", "");
        const int carId = carName[0] ? IdCatalog::IdOf("car", carName) : -1;
        if (carId > 0)
            data->LoadDefault(carId);
        car.course = mission.GetString("course", "");
    }
    // Catalogue ids of 0 or below skip LoadDefault and leave it to this check to refuse the
    // mission. car.course may already be filled by then, so callers must go by the result.
    if (data->installed.carId <= 0) {
        LogError("No car description data; test=%s", path.c_str());
        return false;
    }
    car.carId = data->installed.carId;
    const char* drive = DriveTypeName(DriveTypeIndexOf(data->installed));
    car.driveType = drive ? drive : "";
    if (widget)
        widget->SetCar(*data);
    return true;
}
