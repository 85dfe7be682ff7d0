#include "render/AnimationRegistry.h"

#include "core/Error.h"
#include "core/Log.h"
#include "core/MappedFile.h"
#include "core/ResourceManager.h"
#include "render/BoneAnimScenario.h"
#include "render/TextReader.h"
#include "render/TransAnimScenario.h"

#include <cstring>
#include <exception>

namespace {

AnimationRegistry* gAnimationRegistry = nullptr;

}  // namespace

AnimationType AnimationTypeFromString(const char* text)
{
    if (text != nullptr) {
        if (std::strcmp(text, "none") == 0)
            return kAnimationNone;
        if (std::strcmp(text, "bone") == 0)
            return kAnimationBone;
        if (std::strcmp(text, "trans") == 0)
            return kAnimationTrans;
    }
    LogError("Unknown animation type string %s.", text != nullptr ? text : "(null)");
    return kAnimationNone;
}

AnimationRegistry::~AnimationRegistry()
{
    for (auto& entry : scenarios)
        entry.second->Release();
}

NodeAnimScenario* AnimationRegistry::Parse(const void* data, std::size_t size, const char* fileName)
{
    NodeAnimScenario* scenario = nullptr;
    try {
        TextReader reader(data, size);
        const int version = reader.ReadInt();
        if (version < 0)
            return nullptr;
        int type = kAnimationBone;
        if (version >= 1) {
            type = reader.ReadInt();
            if (type != kAnimationBone && type != kAnimationTrans) {
                LogError("Unknown animation type %d.", type);
                return nullptr;
            }
        }
        if (type == kAnimationBone)
            scenario = new BoneAnimScenario();
        else
            scenario = new TransAnimScenario();
        scenario->Load(version, reader);
        return scenario;
    } catch (const Error& error) {
        // A broken file is refused; what was built of it goes.
        LogError("Animation file %s: %s", fileName, error.Message());
    } catch (const std::exception& error) {
        // Counts no memory can hold.
        LogError("Animation file %s: %s", fileName, error.what());
    }
    if (scenario != nullptr)
        scenario->Release();
    return nullptr;
}

NodeAnimScenario* AnimationRegistry::GetScenario(const char* fileName)
{
    if (fileName == nullptr)
        return nullptr;
    auto found = scenarios.find(std::string_view(fileName));
    if (found != scenarios.end())
        return found->second;
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
        return nullptr;
    MappedView* view = resources->OpenMapped(fileName);
    if (view == nullptr)
        return nullptr;
    NodeAnimScenario* scenario = Parse(view->data, view->size, fileName);
    resources->ReleaseMapped(view);
    if (scenario == nullptr)
        return nullptr;
    scenarios.emplace(fileName, scenario);
    return scenario;
}

AnimationRegistry* CreateAnimationRegistry()
{
    if (gAnimationRegistry == nullptr)
        gAnimationRegistry = new AnimationRegistry();
    return gAnimationRegistry;
}

void DestroyAnimationRegistry()
{
    delete gAnimationRegistry;
    gAnimationRegistry = nullptr;
}

AnimationRegistry* GetAnimationRegistry()
{
    return gAnimationRegistry;
}
