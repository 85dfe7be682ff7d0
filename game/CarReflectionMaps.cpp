#include "game/CarReflectionMaps.h"

#include "core/Log.h"
#include "core/Quaternion.h"
#include "game/RaceCarViews.h"
#include "render/Node.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "world/EnvironmentMap.h"

#include <utility>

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
