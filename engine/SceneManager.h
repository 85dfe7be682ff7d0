#pragma once
// SceneManager: the one object that knows which scene is on screen.
//
// It owns the scene registry (scene factories by name), the current scene and the widget
// toolkit's runtime (ui/UiContext.h: the window and animation managers, the widgets updated each
// frame, the timed events and the UI definitions by id), whose questions about the scene it
// answers (WidgetHost). Each frame the main loop gives it the absolute engine time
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
// The toolkit operations below (updated widgets, timed events, the id registry, Tab navigation)
// are the context's, reached through the manager for its callers. One instance, made by engine
// start-up and reached through GetSceneManager. Main thread only.

#include "ui/ClassFactory.h"
#include "ui/UiContext.h"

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

class SceneManager : private WidgetHost {
public:
    static constexpr int MAX_UPDATED_WIDGETS = UiContext::MAX_UPDATED_WIDGETS;
    static constexpr int MAX_TIMED_EVENTS = UiContext::MAX_TIMED_EVENTS;

    using SceneRegistry = FactoryMap<Scene>;

    SceneManager();
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Requests a switch to the scene registered under name: immediate switches without the
    // loading screen. A later request before the switch replaces the name.
    void ShowScene(const std::string& name, bool immediate);
    void Update(std::uint32_t now);
    void Render();
    // Swaps in the frame the last Render drew, when it has not been shown yet.
    void PresentDueFrame();
    // True when the event was consumed.
    bool OnMouse(const InputEvent& event);
    bool OnKey(const KeyMessage& message);
    // After the device changed the UI scale.
    void OnResize();
    // An action that bubbled past every window goes to the current scene.
    bool DispatchAction(Widget* source, DataNode* action) override;

    Scene* GetCurrentScene() const { return currentScene; }
    UiContext& GetUiContext() { return ui; }
    WindowManager* GetWindowManager() const { return ui.GetWindowManager(); }
    AnimationManager* GetAnimationManager() const { return ui.GetAnimationManager(); }
    SceneRegistry& GetSceneRegistry() { return sceneRegistry; }
    BgLoadingScreen* GetLoadingScreen() const { return loadingScreen; }
    const std::string& GetPendingScene() const { return pendingScene; }

    void AddUpdatedWidget(Widget* widget) { ui.AddUpdatedWidget(widget); }
    void RemoveUpdatedWidget(Widget* widget) { ui.RemoveUpdatedWidget(widget); }
    int GetUpdatedWidgetCount() const { return ui.GetUpdatedWidgetCount(); }
    // Runs the children of action after delayMs, on widget (or, without one, the scene).
    void AddTimedEvent(Widget* widget, std::int32_t delayMs, DataNode* action) { ui.AddTimedEvent(widget, delayMs, action); }
    // Drops the first pending event of widget.
    void RemoveTimedEvent(Widget* widget) { ui.RemoveTimedEvent(widget); }
    int GetTimedEventCount() const { return ui.GetTimedEventCount(); }
    // Everything the toolkit keeps of a widget that is being destroyed.
    void ForgetWidget(Widget* widget) { ui.ForgetWidget(widget); }

    // While set, every mouse and key message is consumed unrouted.
    void SetIgnoreInput(bool ignore) { ignoreInput = ignore; }
    bool IsIgnoringInput() const { return ignoreInput; }
    void SetTabNavigation(bool on) { ui.SetTabNavigation(on); }
    bool IsTabNavigation() const { return ui.IsTabNavigation(); }

    // Indexes the children of root by their "id"; the first of a duplicate id wins.
    void BuildIdRegistry(DataNode* root) { ui.BuildIdRegistry(root); }
    // The definition registered under id (kind is what the caller expects; ids are unique
    // across kinds). Null, logged, before BuildIdRegistry.
    DataNode* GetById(const char* kind, const char* id) const { return ui.GetById(kind, id); }

    // Ctrl+=: the frame profiler's switch.
    bool IsProfilerOn() const { return profilerOn; }
    // Whether the last Render drew and presented a frame (not a switch, not nothing).
    bool DrewLastFrame() const { return drewLastFrame; }
    std::uint32_t GetLastUpdateTime() const { return lastUpdateTime; }

private:
    // What the toolkit asks of the current scene.
    bool GetVirtualScreen(int& left, int& top, int& right, int& bottom) override;
    DataNode* GetTooltipDefinition() override;

    void PerformSwitch();

    SceneRegistry sceneRegistry;
    Scene* currentScene = nullptr;           // one reference held
    UiContext ui{this};                      // installed for the widgets while this lives
    std::uint32_t lastUpdateTime = 0;
    bool switchNow = true;
    bool ignoreInput = false;
    std::string pendingScene;
    BgLoadingScreen* loadingScreen = nullptr;  // owned; made by the first request
    bool profilerOn = false;
    bool drewLastFrame = false;
    bool firstFrameDue = false;      // the scene just loaded has not been presented yet
    bool presentDue = false;         // the last frame drawn waits for the next tick's swap
    std::uint32_t switchEnd = 0;     // program milliseconds when the last switch ended
};

// The scene manager of the running program; null outside engine start-up and shut-down.
SceneManager* GetSceneManager();
void SetSceneManager(SceneManager* manager);
