#include "game/CarStats.h"

#include "car/Car.h"
#include "car/CarPhysicsData.h"
#include "core/Log.h"
#include "render/RenderDevice.h"

#include <map>
#include <memory>

namespace {

// A car id with no statistics has an entry too (found false), so it is built only once.
struct CachedStat {
    bool found = false;
    CarStat stat;
};
std::map<int, CachedStat> gStats;

// The car with its default parts, built for its numbers.
bool BuildCarStat(int carId, CarStat& stat)
{
    // Building a car makes its nodes and materials, which need the render device.
    if (!gRenderDevice) {
        LogError("CarStats: no render device to build the car; carId=%d", carId);
        return false;
    }
    auto data = std::make_unique<CarPhysicsData>();
    data->LoadDefault(carId);
    Car car;
    if (data->installed.carId != carId || !car.CreateForSimulation(data->installed)) {
        LogError("CarStats: no statistics of the car; carId=%d", carId);
        return false;
    }
    stat.carClass = car.grade;
    stat.grade = car.rating;
    return true;
}

}  // namespace

bool GetCarStat(int carId, CarStat& stat)
{
    auto it = gStats.find(carId);
    if (it == gStats.end()) {
        CachedStat cached;
        cached.found = BuildCarStat(carId, cached.stat);
        it = gStats.emplace(carId, cached).first;
    }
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
    gStats[carId] = CachedStat();
}

void ClearCarStats()
{
    gStats.clear();
}
