#include "game/CarReflectionMaps.h"

#include "core/Log.h"
#include "core/Quaternion.h"
#include "course/Course.h"
#include "game/RaceCarViews.h"
#include "render/Node.h"
#include "render/NodeFileLoad.h"
#include "render/RenderDevice.h"
#include "render/SkyElem.h"
#include "render/Texture.h"
#include "world/Entity.h"
#include "world/EnvironmentMap.h"
#include "world/SceneEnv.h"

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

SceneEnv* CreateReflectionScene(const Course& course, Light* light)
{
    if (!gRenderDevice)
        return nullptr;
    SceneEnv* scene = SceneEnv::Create(0.0f);
    if (!scene)
        return nullptr;
    scene->SetLight(light);
    const auto add = [scene](Node* node) {
        if (Entity* entity = scene->CreateEntity(kEntityGroupZero))
            entity->SetNode(node);
        node->Release();
    };
    for (const SkyElement& element : course.GetSkyElements()) {
        auto* sky = new SkyElem();
        if (!sky->AttachFile(element.mesh.c_str())) {
            LogError("Reflection: a sky element does not load; path=%s", element.mesh.c_str());
            sky->Release();
            continue;
        }
        add(sky);
    }
    Node* scenery = LoadNode(course.GetFarScenery().c_str());
    if (scenery && scenery->IsPlaceholder()) {
        scenery->Release();
        scenery = nullptr;
    }
    if (scenery)
        add(scenery);
    return scene;
}

std::unique_ptr<EnvironmentMap> RenderStaticReflection(const Course& course, Light* light, const Vector3& position,
                                                       RefPtr<Texture>& previous)
{
    if (!gRenderDevice)
        return nullptr;
    auto map = std::make_unique<EnvironmentMap>();
    if (!map->Create(kCarReflectionSize, kCarReflectionSize, kStaticReflectionFar))
        return nullptr;
    SceneEnv* scene = CreateReflectionScene(course, light);
    if (!scene)
        return nullptr;
    map->SetEnvironment(scene);
    map->SetClearColour(kStaticReflectionGround);
    map->SetUpdateLevel(2);
    map->SetPosition(position);
    map->Update();
    // Rendered once: the scene is not needed again.
    map->SetEnvironment(nullptr);
    scene->RemoveAllEntities();
    SceneEnv::Destroy(scene);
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
