#include "engine/SceneManager.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "device/InputEvent.h"
#include "engine/Scene.h"
#include "render/AnimationManager.h"
#include "render/FrameProfiler.h"
#include "render/RenderDevice.h"
#include "ui/BgLoadingScreen.h"
#include "ui/WidgetAnimations.h"
#include "ui/KeyMessage.h"
#include "ui/Widget.h"
#include "ui/WidgetHooks.h"
#include "ui/WindowManager.h"

#include <optional>

namespace {

SceneManager* gSceneManager = nullptr;

constexpr int kVkZero = '0';

}  // namespace

// What the widget toolkit asks of the scene manager (ui/WidgetHooks.h).
class SceneManager::WidgetHookTable : public WidgetHooks {
public:
    explicit WidgetHookTable(SceneManager& manager) : manager(manager) {}

    DataNode* GetById(const char* kind, const char* id) override { return manager.GetById(kind, id); }
    bool DispatchAction(Widget* source, DataNode* action) override { return manager.DispatchAction(source, action); }
    void AddUpdatedWidget(Widget* widget) override { manager.AddUpdatedWidget(widget); }
    void RemoveUpdatedWidget(Widget* widget) override { manager.RemoveUpdatedWidget(widget); }
    void AddTimedEvent(Widget* widget, std::int32_t delayMs, DataNode* action) override
    {
        manager.AddTimedEvent(widget, delayMs, action);
    }
    void RemoveTimedEvent(Widget* widget) override { manager.RemoveTimedEvent(widget); }
    void ForgetWidget(Widget* widget) override { manager.ForgetWidget(widget); }
    bool GetVirtualScreen(int& left, int& top, int& right, int& bottom) override
    {
        const Scene* scene = manager.GetCurrentScene();
        if (!scene)
            return false;
        const std::int32_t* screen = scene->GetVirtualScreen();
        left = screen[0];
        top = screen[1];
        right = screen[2];
        bottom = screen[3];
        return true;
    }
    DataNode* GetTooltipDefinition() override
    {
        const Scene* scene = manager.GetCurrentScene();
        return scene ? scene->GetTooltipDefinition() : nullptr;
    }
    bool IsTabNavigation() override { return manager.IsTabNavigation(); }
    WindowManager* GetWindowManager() override { return manager.GetWindowManager(); }
    AnimationManager* GetAnimationManager() override { return manager.GetAnimationManager(); }

private:
    SceneManager& manager;
};

SceneManager* GetSceneManager()
{
    return gSceneManager;
}

void SetSceneManager(SceneManager* manager)
{
    gSceneManager = manager;
}

SceneManager::SceneManager()
    : windowManager(new WindowManager()), animationManager(new AnimationManager()), widgetHooks(new WidgetHookTable(*this))
{
    // The widgets report to the manager made last.
    SetWidgetHooks(widgetHooks);
    // A definition's "ref" names another definition of the UI data.
    animationManager->SetDefinitionLookup([this](const char* id) -> const DataNode* { return GetById("anim", id); });
    // The widget animation classes join "sequence" and "composite".
    RegisterWidgetAnimations(*animationManager);
}

SceneManager::~SceneManager()
{
    delete loadingScreen;
    loadingScreen = nullptr;
    if (currentScene) {
        Scene* scene = currentScene;
        currentScene = nullptr;
        scene->Release();
    }
    // The windows tell the manager of their destruction while they go.
    WindowManager* windows = windowManager;
    windowManager = nullptr;
    delete windows;
    delete animationManager;
    animationManager = nullptr;
    for (int i = 0; i < timedEventCount; ++i)
        delete timedEvents[i].action;
    timedEventCount = 0;
    updatedWidgetCount = 0;
    uiRoot = nullptr;
    pendingScene.clear();
    idRegistry.clear();
    sceneRegistry.clear();
    if (GetWidgetHooks() == widgetHooks)
        SetWidgetHooks(nullptr);
    delete widgetHooks;
    widgetHooks = nullptr;
    if (gSceneManager == this)
        gSceneManager = nullptr;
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
    if (currentScene) {
        Scene* old = currentScene;
        currentScene = nullptr;
        old->Release();
    }
    windowManager->Clear();
    if (gRenderDevice)
        gRenderDevice->SweepCaches();
    currentScene = next;
    currentScene->Load(definition, windowManager);
}

void SceneManager::Render()
{
    drewLastFrame = false;
    if (switchNow) {
        switchNow = false;
        PerformSwitch();
        return;
    }
    if (loadingScreen && loadingScreen->IsLoading()) {
        PerformSwitch();
        loadingScreen->EndLoading();
        if (gRenderDevice) {
            if (Window* window = gRenderDevice->GetWindow())
                window->MakeCurrent();
            const std::uint32_t now = gRenderDevice->GetTimeMs();
            lastUpdateTime = now;
            animationManager->SetLastUpdateTime(now);
        }
        return;
    }
    if (currentScene) {
        currentScene->Draw();
        if (gRenderDevice)
            gRenderDevice->EndFrame();
        drewLastFrame = true;
    }
}

void SceneManager::Update(std::uint32_t now)
{
    const std::uint32_t elapsed = now - lastUpdateTime;
    lastUpdateTime = now;

    // One profiler section per stage; emplacing the next closes the one before.
    std::optional<ProfileScope> section;
    section.emplace("Widget::Update");
    for (int i = 0; i < updatedWidgetCount; ++i)
        updatedWidgets[i]->Update(elapsed);

    section.emplace("Timed Events");
    int i = 0;
    while (i < timedEventCount) {
        TimedEvent& event = timedEvents[i];
        event.remainingMs -= static_cast<std::int32_t>(elapsed);
        if (event.remainingMs >= 0) {
            ++i;
            continue;
        }
        // The event leaves the list before its actions run: they may add, cancel or destroy.
        TimedEvent due = event;
        timedEvents[i] = timedEvents[timedEventCount - 1];
        timedEvents[timedEventCount - 1] = TimedEvent{};
        --timedEventCount;
        runningEventWidget = due.widget;
        for (DataNode* child = due.action ? due.action->FirstChild() : nullptr; child; child = child->Next()) {
            if (due.widget) {
                if (!runningEventWidget)
                    break;  // the widget was destroyed by an earlier action of the event
                due.widget->HandleAction(due.widget, child);
            } else if (currentScene) {
                currentScene->OnAction(nullptr, child);
            }
        }
        runningEventWidget = nullptr;
        delete due.action;
    }

    section.emplace("Animation::Update");
    animationManager->Update(now);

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
    if (windowManager->OnMouse(event))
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
            windowManager->ToggleDrawEnabled();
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
    if (windowManager->HandleKey(message))
        return true;
    return currentScene ? currentScene->OnKey(message) : false;
}

void SceneManager::OnResize()
{
    if (windowManager)
        windowManager->RefreshAllMetrics();
}

bool SceneManager::DispatchAction(Widget* source, DataNode* action)
{
    return currentScene ? currentScene->OnAction(source, action) : false;
}

void SceneManager::AddUpdatedWidget(Widget* widget)
{
    for (int i = 0; i < updatedWidgetCount; ++i) {
        if (updatedWidgets[i] == widget)
            return;
    }
    if (updatedWidgetCount >= MAX_UPDATED_WIDGETS) {
        LogError("MAX_UPDATED_WIDGETS exceeded.");
        return;
    }
    updatedWidgets[updatedWidgetCount++] = widget;
}

void SceneManager::RemoveUpdatedWidget(Widget* widget)
{
    for (int i = 0; i < updatedWidgetCount; ++i) {
        if (updatedWidgets[i] == widget) {
            updatedWidgets[i] = updatedWidgets[--updatedWidgetCount];
            updatedWidgets[updatedWidgetCount] = nullptr;
            return;
        }
    }
}

void SceneManager::AddTimedEvent(Widget* widget, std::int32_t delayMs, DataNode* action)
{
    if (timedEventCount >= MAX_TIMED_EVENTS) {
        LogError("MAX_TIMED_EVENTS exceeded.");
        return;
    }
    TimedEvent& event = timedEvents[timedEventCount++];
    event.widget = widget;
    event.remainingMs = delayMs;
    event.action = action ? action->Clone() : nullptr;
}

void SceneManager::RemoveTimedEventAt(int index)
{
    delete timedEvents[index].action;
    timedEvents[index] = timedEvents[timedEventCount - 1];
    timedEvents[timedEventCount - 1] = TimedEvent{};
    --timedEventCount;
}

void SceneManager::RemoveTimedEvent(Widget* widget)
{
    for (int i = 0; i < timedEventCount; ++i) {
        if (timedEvents[i].widget == widget) {
            RemoveTimedEventAt(i);
            return;
        }
    }
}

void SceneManager::ForgetWidget(Widget* widget)
{
    RemoveUpdatedWidget(widget);
    for (int i = 0; i < timedEventCount;) {
        if (timedEvents[i].widget == widget)
            RemoveTimedEventAt(i);
        else
            ++i;
    }
    if (runningEventWidget == widget)
        runningEventWidget = nullptr;
    if (windowManager)
        windowManager->ForgetHover(widget);
}

void SceneManager::BuildIdRegistry(DataNode* root)
{
    uiRoot = root;
    idRegistry.clear();
    idRegistryBuilt = true;
    if (!root) {
        LogError("SceneManager: no UI definitions to index");
        return;
    }
    for (DataNode* child = root->FirstChild(); child; child = child->Next()) {
        const char* id = child->GetString("id", nullptr);
        if (!id)
            continue;
        if (!idRegistry.emplace(id, child).second)
            LogError("Duplicate id %s", id);
    }
}

DataNode* SceneManager::GetById(const char*, const char* id) const
{
    if (!idRegistryBuilt) {
        LogError("SceneManager::GetById() called when _data is NULL");
        return nullptr;
    }
    if (!id)
        return nullptr;
    auto it = idRegistry.find(std::string_view(id));
    return it == idRegistry.end() ? nullptr : it->second;
}
