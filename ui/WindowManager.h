#pragma once
// WindowManager: the open windows of the current scene, the keyboard focus and the mouse.
//
// The scene manager owns the one window manager for the whole run. A scene registers its
// top-level windows from its definition (LoadTopLevelWindow), each under its unique "id"; the
// manager draws them, routes mouse and key messages to them (the focused widget first, then
// the windows, topmost first) and deletes them at the next scene switch (Reset), except windows
// marked to persist.
//
//     if (!windowManager.LoadTopLevelWindow(definition, window)) delete window;   // still ours
//     ...
//     windowManager.FinishSceneLoad();
//
// Main thread only.

#include <vector>

class DataNode;
class Widget;
class WindowWidget;
struct InputEvent;
struct KeyMessage;

class WindowManager {
public:
    WindowManager() = default;
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Ctrl+0: the debug overlay that Draw adds while it is on.
    void ToggleDebugOverlay() { debugOverlay = !debugOverlay; }
    bool IsDebugOverlayOn() const { return debugOverlay; }

    // At every scene switch: forgets focus, captures and hovered widgets and deletes the windows
    // of the finished scene except those marked to persist.
    void Reset();
    // The mouse: a move to the position of the previous event is dropped; true when a window
    // consumed the event.
    bool OnMouse(const InputEvent& event);
    // Keys and the input method: the focused widget, then the windows, topmost first.
    bool OnKey(const KeyMessage& message);
    // Lays the windows out again after the UI scale changed.
    void Relayout();
    // Clears every pointer the manager keeps to widget (focus, hover, capture).
    void ForgetWidget(Widget* widget);
    // Evaluates window from definition and registers it under its "id". False, logged, when the
    // definition has no id ("top level window should have id.") or the id is taken
    // ("same window '%s' exists."); the caller then still owns the window.
    bool LoadTopLevelWindow(DataNode* definition, WindowWidget* window);
    // After the last window of a scene's definition was loaded.
    void FinishSceneLoad();
    void Draw();

    WindowWidget* FindWindow(const char* id) const;
    int GetWindowCount() const { return static_cast<int>(windows.size()); }
    void SetFocus(Widget* widget) { focus = widget; }
    Widget* GetFocus() const { return focus; }
    Widget* GetHovered() const { return hovered; }
    void SetHovered(Widget* widget) { hovered = widget; }

private:
    std::vector<WindowWidget*> windows;   // registered top-level windows, bottom first; owned
    Widget* focus = nullptr;              // the widget keys go to first
    Widget* hovered = nullptr;            // the widget under the pointer
    std::vector<Widget*> captures;        // widgets that take every mouse event
    bool debugOverlay = false;
    bool hasLastMouse = false;
    float lastMouseX = 0;                 // virtual-screen position of the previous event
    float lastMouseY = 0;
    int lastMouseType = -1;
};
