#include "game/CarReflectionMaps.h"

#include "core/Log.h"
#include "core/Quaternion.h"
#include "course/Course.h"
#include "game/RaceCarViews.h"
#include "render/Node.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "world/EnvironmentMap.h"

#include <string>
#include <utility>

namespace {

// The static map between a race and its replay. Held by a pointer that is never destroyed at
// exit: a map still kept then would release its GL target after the context is gone.
struct KeptReflection {
    std::unique_ptr<EnvironmentMap> map;
    std::string course;
    bool reverse = false;
};

KeptReflection& Kept()
{
    static auto* kept = new KeptReflection;
    return *kept;
}

}  // namespace

std::unique_ptr<EnvironmentMap> RenderStaticReflection(SceneEnv* env, const Vector3& position,
                                                       const std::vector<Node*>& hidden, RefPtr<Texture>& previous)
{
    if (!env || !gRenderDevice)
        return nullptr;
    auto map = std::make_unique<EnvironmentMap>();
    if (!map->Create(kCarReflectionSize, kCarReflectionSize, kCarReflectionFar))
        return nullptr;
    std::vector<std::pair<Node*, bool>> shown;
    for (Node* node : hidden) {
        if (!node)
            continue;
        shown.emplace_back(node, node->IsVisible());
        node->SetVisible(false);
    }
    map->SetEnvironment(env);
    map->SetUpdateLevel(2);
    map->SetPosition(position);
    map->Update();
    for (const auto& entry : shown)
        entry.first->SetVisible(entry.second);
    previous = gRenderDevice->GetEnvironmentCubeMap();
    gRenderDevice->SetEnvironmentCubeMap(map->GetTexture());
    return map;
}

void RestoreStaticReflection(const EnvironmentMap* staticMap, RefPtr<Texture>& previous)
{
    if (staticMap && gRenderDevice && gRenderDevice->GetEnvironmentCubeMap() == staticMap->GetTexture())
        gRenderDevice->SetEnvironmentCubeMap(previous.Get());
    previous = RefPtr<Texture>();
}

void KeepStaticReflection(std::unique_ptr<EnvironmentMap> map, const Course* course, bool reverse)
{
    if (!map || !course)
        return;
    // Nothing renders it again; the scene it showed goes before the next one loads.
    map->SetEnvironment(nullptr);
    KeptReflection& kept = Kept();
    kept.map = std::move(map);
    kept.course = course->GetName();
    kept.reverse = reverse;
}

std::unique_ptr<EnvironmentMap> TakeStaticReflection(const Course* course, bool reverse, RefPtr<Texture>& previous)
{
    KeptReflection& kept = Kept();
    std::unique_ptr<EnvironmentMap> map = std::move(kept.map);
    const bool same = map && course && kept.course == course->GetName() && kept.reverse == reverse;
    kept.course.clear();
    if (!same || !gRenderDevice || !map->GetTexture())
        return nullptr;
    previous = gRenderDevice->GetEnvironmentCubeMap();
    gRenderDevice->SetEnvironmentCubeMap(map->GetTexture());
    return map;
}

std::unique_ptr<EnvironmentMap> CreateCarReflection(SceneEnv* env, int level)
{
    if (level == 0 || !env || !gRenderDevice)
        return nullptr;
    if (level < 1 || level > 3) {
        LogError("Unknown reflection level; value=%d", level);
        return nullptr;
    }
    auto map = std::make_unique<EnvironmentMap>();
    if (!map->Create(kCarReflectionSize, kCarReflectionSize, kCarReflectionFar))
        return nullptr;
    map->SetEnvironment(env);
    map->SetUpdateLevel(level - 1);
    return map;
}

void UpdateCarReflection(EnvironmentMap* map, const Car* car)
{
    Vector3 position, velocity;
    Quaternion orientation;
    if (!map || !GetCarFrame(car, position, orientation, velocity))
        return;
    map->SetPosition(position + orientation.RotateVector(Vector3(0.0f, 0.0f, kCarReflectionRaise)));
    map->Update();
}
