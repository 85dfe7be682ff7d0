#pragma once
// UiContext: the widget toolkit's runtime. It owns what the widgets of one program share while it
// runs: the window manager, the animation manager, the widgets updated every frame, the actions
// waiting for their time, and the registry of UI definitions by "id". The scene manager makes one
// and runs it each frame; tools and tests make their own.
//
// What only a scene can answer (where an action no window took goes, the virtual screen, the
// scene's tooltip definition) the context asks of its WidgetHost; without a host every such
// question has a quiet answer: not handled, no screen, no tooltip.
//
//     UiContext ui(&host);                  // installed as the current context while it lives
//     ui.BuildIdRegistry(definitions);      // the children of "ui.client", by "id"
//     ... each frame:
//     ui.UpdateWidgets(elapsedMs);          // Widget::Update of every registered widget
//     ui.RunTimedEvents(elapsedMs);         // the actions that fell due
//     ui.GetAnimationManager()->Update(now);
//
// Widgets reach the current context through GetUiContext (and the shorthands below). A widget
// being destroyed tells it (ForgetWidget), so no list keeps a pointer to it. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AnimationManager;
class DataNode;
class Widget;
class WindowManager;
class WindowServices;

// What the toolkit asks of the scene it serves.
class WidgetHost {
public:
    virtual ~WidgetHost() = default;
    // An action that bubbled past every window; true when handled.
    virtual bool DispatchAction(Widget* source, DataNode* action) = 0;
    // The scene's virtual screen {left, top, right, bottom} (top the larger y); false without one.
    virtual bool GetVirtualScreen(int& left, int& top, int& right, int& bottom) = 0;
    // The scene's "tooltip" node; null without one.
    virtual DataNode* GetTooltipDefinition() = 0;
};

class UiContext {
public:
    static constexpr int MAX_UPDATED_WIDGETS = 256;
    static constexpr int MAX_TIMED_EVENTS = 256;

    struct TimedEvent {
        Widget* widget = nullptr;        // may be null: the host handles it
        std::int32_t remainingMs = 0;
        DataNode* action = nullptr;      // owned copy
    };

    // Makes the managers and installs the context as the current one (the last made wins).
    explicit UiContext(WidgetHost* host = nullptr);
    // Deletes every window (they report their destruction while the context still answers),
    // the animation manager and the pending actions; uninstalls the context when it is current.
    ~UiContext();
    UiContext(const UiContext&) = delete;
    UiContext& operator=(const UiContext&) = delete;

    WindowManager* GetWindowManager() const { return windowManager; }
    AnimationManager* GetAnimationManager() const { return animationManager; }
    WidgetHost* GetHost() const { return host; }
    void SetHost(WidgetHost* newHost) { host = newHost; }

    // --- What the host answers (quiet without one) ---
    bool DispatchAction(Widget* source, DataNode* action);
    bool GetVirtualScreen(int& left, int& top, int& right, int& bottom);
    DataNode* GetTooltipDefinition();

    // --- Per-frame updates: at most MAX_UPDATED_WIDGETS, each once ---
    void AddUpdatedWidget(Widget* widget);
    void RemoveUpdatedWidget(Widget* widget);
    int GetUpdatedWidgetCount() const { return static_cast<int>(updatedWidgets.size()); }
    const std::vector<Widget*>& GetUpdatedWidgets() const { return updatedWidgets; }
    // Widget::Update of every registered widget with the elapsed milliseconds.
    void UpdateWidgets(std::uint32_t elapsedMs);

    // --- Timed events: at most MAX_TIMED_EVENTS ---
    // Runs the children of action (copied now) on widget, or without one on the host, once more
    // than delayMs have passed.
    void AddTimedEvent(Widget* widget, std::int32_t delayMs, DataNode* action);
    // Drops the first pending event of widget.
    void RemoveTimedEvent(Widget* widget);
    int GetTimedEventCount() const { return static_cast<int>(timedEvents.size()); }
    const std::vector<TimedEvent>& GetTimedEvents() const { return timedEvents; }
    // Lets elapsedMs pass: every event whose time fell below 0 leaves the list and runs its
    // actions (which may add, cancel or destroy).
    void RunTimedEvents(std::uint32_t elapsedMs);

    // Everything the context keeps of a widget that is being destroyed.
    void ForgetWidget(Widget* widget);

    // --- UI definitions by id ---
    // Indexes the children of root by their "id"; the first of a duplicate id wins ("Duplicate
    // id %s"). Null root: logged, nothing indexed.
    void BuildIdRegistry(DataNode* root);
    // The definition registered under id (kind is what the caller expects; ids are unique across
    // kinds). Null, logged, before BuildIdRegistry.
    DataNode* GetById(const char* kind, const char* id) const;

    // Whether the Tab key moves the focus between a window's children.
    void SetTabNavigation(bool on) { tabNavigation = on; }
    bool IsTabNavigation() const { return tabNavigation; }

private:
    void RemoveTimedEventAt(std::size_t index);

    WidgetHost* host = nullptr;                    // not owned
    WindowManager* windowManager = nullptr;        // owned
    AnimationManager* animationManager = nullptr;  // owned
    std::vector<Widget*> updatedWidgets;
    std::vector<TimedEvent> timedEvents;
    std::map<std::string, DataNode*, std::less<>> idRegistry;  // definitions, not owned
    bool idRegistryBuilt = false;
    bool tabNavigation = true;
    Widget* runningEventWidget = nullptr;  // the widget of the timed event being run; null once
                                           // it is destroyed
};

// The current context; null when none is installed.
UiContext* GetUiContext();
// Installs a context (null removes it); the caller keeps ownership.
void SetUiContext(UiContext* context);

// Shorthands over the current context, with their quiet answers without one.
DataNode* FindDefinitionById(const char* kind, const char* id);
WindowManager* GetUiWindowManager();
// The window manager as the widget base sees it (ui/WindowServices.h).
WindowServices* GetUiWindowServices();
AnimationManager* GetUiAnimationManager();
// The virtual screen's width and height in UI units; false (and 0, 0) without a scene.
bool GetVirtualScreenSize(float& width, float& height);
// A fraction of the width (RelativeX) or height (RelativeY) of the widget's rectangle, or of the
// current scene's virtual screen without a widget (0 without a scene either).
float RelativeX(const Widget* widget, float fraction);
float RelativeY(const Widget* widget, float fraction);
