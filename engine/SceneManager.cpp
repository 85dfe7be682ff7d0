#include "engine/SceneManager.h"

#include "core/Clock.h"
#include "core/DataNode.h"
#include "core/HeapTrim.h"
#include "core/Log.h"
#include "device/InputEvent.h"
#include "engine/Scene.h"
#include "platform/Gl.h"
#include "render/AnimationManager.h"
#include "render/FrameProfiler.h"
#include "render/RenderDevice.h"
#include "ui/BgLoadingScreen.h"
#include "ui/KeyMessage.h"
#include "ui/Widget.h"
#include "ui/WindowManager.h"

#include <optional>

namespace {

SceneManager* gSceneManager = nullptr;

constexpr int kVkZero = '0';

}  // namespace

SceneManager* GetSceneManager()
{
    return gSceneManager;
}

void SetSceneManager(SceneManager* manager)
{
    gSceneManager = manager;
}

SceneManager::SceneManager() = default;

SceneManager::~SceneManager()
{
    delete loadingScreen;
    loadingScreen = nullptr;
    if (currentScene) {
        Scene* scene = currentScene;
        currentScene = nullptr;
        scene->Release();
    }
    pendingScene.clear();
    sceneRegistry.clear();
    if (gSceneManager == this)
        gSceneManager = nullptr;
}

bool SceneManager::GetVirtualScreen(int& left, int& top, int& right, int& bottom)
{
    if (!currentScene)
        return false;
    const std::int32_t* screen = currentScene->GetVirtualScreen();
    left = screen[0];
    top = screen[1];
    right = screen[2];
    bottom = screen[3];
    return true;
}

DataNode* SceneManager::GetTooltipDefinition()
{
    return currentScene ? currentScene->GetTooltipDefinition() : nullptr;
}

void SceneManager::ShowScene(const std::string& name, bool immediate)
{
    if (!loadingScreen) {
        loadingScreen = new BgLoadingScreen();
    } else if (loadingScreen->IsPendingScene(name)) {
        LogError("show scene called twice; second scene=%s", name.c_str());
        return;
    }
    pendingScene = name;
    switchNow = immediate;
    if (!immediate) {
        loadingScreen->BeginLoading(currentScene ? currentScene->GetId() : std::string(), name);
        ignoreInput = false;
    }
}

void SceneManager::PerformSwitch()
{
    if (pendingScene.empty())
        return;
    const std::string name = pendingScene;
    pendingScene.clear();
    // The next scene and its definition are made sure of before the current one is given up:
    // a name nobody registered, or a scene without a definition, leaves the game where it is.
    Scene* next = ClassFactory::Create(sceneRegistry, name);
    if (!next) {
        LogError("SceneManager: no scene registered; name=%s", name.c_str());
        return;
    }
    DataNode* definition = GetById("scene", name.c_str());
    if (!definition) {
        LogError("SceneManager: scene has no definition; name=%s", name.c_str());
        next->Release();
        return;
    }
    // The switch's time in its steps, for the loading times a player waits through.
    LapTimer timer;
    if (currentScene) {
        Scene* old = currentScene;
        currentScene = nullptr;
        old->Release();
    }
    GetWindowManager()->Clear();
    const std::uint32_t releaseMs = timer.Lap();
    if (gRenderDevice)
        gRenderDevice->SweepCaches();
    const std::uint32_t sweepMs = timer.Lap();
    currentScene = next;
    currentScene->Load(definition, GetWindowManager());
    LogInfo("SceneManager: scene loaded; name=%s", name.c_str());
    const std::uint32_t loadMs = timer.Lap();
    LogInfo("SceneManager: scene switch times; name=%s release_ms=%u sweep_ms=%u load_ms=%u at_ms=%u", name.c_str(),
            releaseMs, sweepMs, loadMs, timer.LastMark());
    firstFrameDue = true;
    // What the load built and threw away goes back to the system (the scene runs on far less).
    TrimHeap();
    switchEnd = timer.LastMark();
}

void SceneManager::Render()
{
    drewLastFrame = false;
    // The frame drawn last tick is shown now, after this tick's update: the GL finished drawing
    // it while the update ran.
    PresentDueFrame();
    if (switchNow) {
        switchNow = false;
        PerformSwitch();
        return;
    }
    if (loadingScreen && loadingScreen->IsLoading()) {
        PerformSwitch();
        loadingScreen->EndLoading();
        TrimHeap();   // and so does the loading screen's context
        if (gRenderDevice) {
            if (Window* window = gRenderDevice->GetWindow())
                window->MakeCurrent();
            const std::uint32_t now = gRenderDevice->GetTimeMs();
            lastUpdateTime = now;
            GetAnimationManager()->SetLastUpdateTime(now);
        }
        return;
    }
    if (currentScene) {
        {
            ProfileScope section("Scene::Draw");
            currentScene->Draw();
        }
        drewLastFrame = true;
        if (!firstFrameDue) {
            if (gl.Flush)
                gl.Flush();
            presentDue = true;
        } else {
            // A scene's first frame is shown at once: what it shows is what its load led to.
            if (gRenderDevice)
                gRenderDevice->EndFrame();
            firstFrameDue = false;
            const std::uint32_t now = GetMilliseconds();
            LogInfo("SceneManager: first frame of scene; name=%s ms=%u at_ms=%u", currentScene->GetId().c_str(),
                    now - switchEnd, now);
        }
    }
}

void SceneManager::PresentDueFrame()
{
    if (!presentDue)
        return;
    presentDue = false;
    if (gRenderDevice)
        gRenderDevice->EndFrame();
}

void SceneManager::Update(std::uint32_t now)
{
    const std::uint32_t elapsed = now - lastUpdateTime;
    lastUpdateTime = now;

    // One profiler section per stage; emplacing the next closes the one before.
    std::optional<ProfileScope> section;
    section.emplace("Widget::Update");
    ui.UpdateWidgets(elapsed);

    section.emplace("Timed Events");
    ui.RunTimedEvents(elapsed);

    section.emplace("Animation::Update");
    GetAnimationManager()->Update(now);

    section.emplace("Scene::Update");
    if (currentScene) {
        currentScene->Update(now);
        currentScene->UpdateInput();
    }
}

bool SceneManager::OnMouse(const InputEvent& event)
{
    if (ignoreInput || event.type == InputEvent::kOther)
        return true;
    if (GetWindowManager()->OnMouse(event))
        return true;
    return currentScene ? currentScene->OnMouse(event) : false;
}

bool SceneManager::OnKey(const KeyMessage& message)
{
    if (ignoreInput)
        return true;
    if (message.message == kWmKeyDown && IsVirtualKeyDown(kVkControl)) {
        switch (message.wParam) {
        case kVkZero:
            GetWindowManager()->ToggleDrawEnabled();
            return true;
        case kVkOemPlus:
            profilerOn = !profilerOn;
            if (gFrameProfiler)
                gFrameProfiler->SetEnabled(profilerOn);
            return true;
        case kVkOemMinus:
            if (gRenderDevice)
                gRenderDevice->ToggleUntexturedMode();
            return true;
        default:
            break;
        }
    }
    if (GetWindowManager()->HandleKey(message))
        return true;
    return currentScene ? currentScene->OnKey(message) : false;
}

void SceneManager::OnResize()
{
    GetWindowManager()->RefreshAllMetrics();
}

bool SceneManager::DispatchAction(Widget* source, DataNode* action)
{
    return currentScene ? currentScene->OnAction(source, action) : false;
}
