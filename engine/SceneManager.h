#pragma once
// SceneManager: the one object that knows which scene is on screen.
//
// It owns the scene registry (scene factories by name), the current scene, the window manager
// and the animation manager. Each frame the main loop gives it the absolute engine time
// (Update) and, while the window is not minimised, lets it switch scenes or draw (Render):
//
//     sceneManager->ShowScene("newGarage", false);   // switched by the next Render, behind the
//                                                    // loading screen
//     sceneManager->Update(now);                     // widgets, timed events, animations, scene
//     sceneManager->Render();                        // a pending switch, or draw and present
//
// Input comes from the window procedure: the windows first, then the scene; Ctrl+0, Ctrl+= and
// Ctrl+- are the manager's own debug keys. The UI definitions are indexed by their "id"
// (BuildIdRegistry) so that any part of the program can fetch a definition (GetById).
//
// Widgets ask for per-frame updates (AddUpdatedWidget) and delayed actions (AddTimedEvent), at
// most 256 of each; they reach the manager through the widget hooks it installs for its lifetime
// (ui/WidgetHooks.h), and a widget that is destroyed makes it forget every update, timed event and
// window-manager pointer of it (ForgetWidget). One instance, made by engine start-up and reached
// through GetSceneManager. Main thread only.

#include "ui/ClassFactory.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class AnimationManager;
class BgLoadingScreen;
class DataNode;
class Scene;
class Widget;
class WindowManager;
struct InputEvent;
struct KeyMessage;

class SceneManager {
public:
    static constexpr int MAX_UPDATED_WIDGETS = 256;
    static constexpr int MAX_TIMED_EVENTS = 256;

    using SceneRegistry = FactoryMap<Scene>;

    SceneManager();
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Requests a switch to the scene registered under name: immediate switches without the
    // loading screen. A later request before the switch replaces the name.
    void ShowScene(const std::string& name, bool immediate);
    void Update(std::uint32_t now);
    void Render();
    // True when the event was consumed.
    bool OnMouse(const InputEvent& event);
    bool OnKey(const KeyMessage& message);
    // After the device changed the UI scale.
    void OnResize();
    // An action that bubbled past every window goes to the current scene.
    bool DispatchAction(Widget* source, DataNode* action);

    Scene* GetCurrentScene() const { return currentScene; }
    WindowManager* GetWindowManager() const { return windowManager; }
    AnimationManager* GetAnimationManager() const { return animationManager; }
    SceneRegistry& GetSceneRegistry() { return sceneRegistry; }
    BgLoadingScreen* GetLoadingScreen() const { return loadingScreen; }
    const std::string& GetPendingScene() const { return pendingScene; }

    void AddUpdatedWidget(Widget* widget);
    void RemoveUpdatedWidget(Widget* widget);
    int GetUpdatedWidgetCount() const { return updatedWidgetCount; }
    // Runs the children of action after delayMs, on widget (or, without one, the scene).
    void AddTimedEvent(Widget* widget, std::int32_t delayMs, DataNode* action);
    // Drops the first pending event of widget.
    void RemoveTimedEvent(Widget* widget);
    int GetTimedEventCount() const { return timedEventCount; }
    // Everything the manager keeps of a widget that is being destroyed.
    void ForgetWidget(Widget* widget);

    // While set, every mouse and key message is consumed unrouted.
    void SetIgnoreInput(bool ignore) { ignoreInput = ignore; }
    bool IsIgnoringInput() const { return ignoreInput; }
    void SetTabNavigation(bool on) { tabNavigation = on; }
    bool IsTabNavigation() const { return tabNavigation; }

    // Indexes the children of root by their "id"; the first of a duplicate id wins.
    void BuildIdRegistry(DataNode* root);
    // The definition registered under id (kind is what the caller expects; ids are unique
    // across kinds). Null, logged, before BuildIdRegistry.
    DataNode* GetById(const char* kind, const char* id) const;

    // Ctrl+=: the frame profiler's switch.
    bool IsProfilerOn() const { return profilerOn; }
    // Whether the last Render drew and presented a frame (not a switch, not nothing).
    bool DrewLastFrame() const { return drewLastFrame; }
    std::uint32_t GetLastUpdateTime() const { return lastUpdateTime; }

private:
    class WidgetHookTable;

    struct TimedEvent {
        Widget* widget = nullptr;        // may be null: the scene handles it
        std::int32_t remainingMs = 0;
        DataNode* action = nullptr;      // owned copy
    };

    void PerformSwitch();
    void RemoveTimedEventAt(int index);

    SceneRegistry sceneRegistry;
    Scene* currentScene = nullptr;           // one reference held
    WindowManager* windowManager = nullptr;  // owned
    AnimationManager* animationManager = nullptr;  // owned
    DataNode* uiRoot = nullptr;              // not owned
    std::map<std::string, DataNode*, std::less<>> idRegistry;  // definitions, not owned
    std::uint32_t lastUpdateTime = 0;
    bool switchNow = true;
    int updatedWidgetCount = 0;
    Widget* updatedWidgets[MAX_UPDATED_WIDGETS] = {};
    int timedEventCount = 0;
    TimedEvent timedEvents[MAX_TIMED_EVENTS];
    bool ignoreInput = false;
    bool tabNavigation = true;
    std::string pendingScene;
    BgLoadingScreen* loadingScreen = nullptr;  // owned; made by the first request
    bool profilerOn = false;
    bool idRegistryBuilt = false;
    bool drewLastFrame = false;
    Widget* runningEventWidget = nullptr;    // the widget of the timed event being run; null
                                             // once it is destroyed
    WidgetHookTable* widgetHooks = nullptr;  // owned; installed for the widgets while this lives
};

// The scene manager of the running program; null outside engine start-up and shut-down.
SceneManager* GetSceneManager();
void SetSceneManager(SceneManager* manager);
