#pragma once
// WidgetHooks: what the widget toolkit needs of the scene manager, which lies above it.
//
// Widgets find definitions by id, hand actions that no window handled to the current scene, ask
// for per-frame updates and delayed actions, read the current scene's virtual screen and reach
// the window manager and the animation manager. The scene manager installs one implementation
// for its lifetime (SetWidgetHooks); without one (tools, tests of single widgets) every hook has
// a quiet answer: no definition, no scene, nothing scheduled.
//
//     if (WidgetHooks* hooks = GetWidgetHooks())
//         hooks->AddTimedEvent(this, 100, tooltipAction);
//
// Main thread only.

#include <cstdint>

class AnimationManager;
class DataNode;
class Widget;
class WindowManager;

class WidgetHooks {
public:
    virtual ~WidgetHooks() = default;

    // The top-level node of the UI definition whose "id" is id (kind plays no part: ids are
    // unique in the whole definition); null when there is none.
    virtual DataNode* GetById(const char* kind, const char* id) = 0;
    // The current scene's action handler; false without a scene.
    virtual bool DispatchAction(Widget* source, DataNode* action) = 0;
    // The per-frame update list (widget->Update each frame with the elapsed milliseconds).
    virtual void AddUpdatedWidget(Widget* widget) = 0;
    virtual void RemoveUpdatedWidget(Widget* widget) = 0;
    // Runs the children of action on widget after delayMs (the node is copied); RemoveTimedEvent
    // drops the widget's first pending event.
    virtual void AddTimedEvent(Widget* widget, std::int32_t delayMs, DataNode* action) = 0;
    virtual void RemoveTimedEvent(Widget* widget) = 0;
    // A widget is being destroyed: nothing may keep pointing at it.
    virtual void ForgetWidget(Widget* widget) = 0;
    // The current scene's virtual screen {left, top, right, bottom} (top the larger y); false
    // without a scene.
    virtual bool GetVirtualScreen(int& left, int& top, int& right, int& bottom) = 0;
    // The current scene's "tooltip" node; null without one.
    virtual DataNode* GetTooltipDefinition() = 0;
    // Whether the Tab key moves the focus between a window's children.
    virtual bool IsTabNavigation() = 0;
    virtual WindowManager* GetWindowManager() = 0;
    virtual AnimationManager* GetAnimationManager() = 0;
};

// The installed hooks; null when none are installed.
WidgetHooks* GetWidgetHooks();
// Installs hooks (null removes them); the caller keeps ownership.
void SetWidgetHooks(WidgetHooks* hooks);

// Shorthands over the installed hooks, with their quiet answers when none are installed.
DataNode* FindDefinitionById(const char* kind, const char* id);
WindowManager* GetUiWindowManager();
AnimationManager* GetUiAnimationManager();
// The virtual screen's width and height in UI units; false (and 0, 0) without a scene.
bool GetVirtualScreenSize(float& width, float& height);
