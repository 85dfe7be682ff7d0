#pragma once
// WindowManager: the windows of the current scene, the widgets shared between them, the mouse
// captures and clipping, the keyboard focus and the keyboard-navigation anchors.
//
// The scene manager owns the one window manager for the whole run and reaches it for drawing,
// mouse and key events, viewport changes and scene switches; widgets reach it through the
// widget hooks (GetUiWindowManager). A scene registers its top-level windows from its definition
// (LoadTopLevelWindow), each under its unique "id" (or, for a "ref" window, under the id of the
// shared definition it stands for); the manager draws them and routes mouse and key messages to
// them, and at the next scene switch (Clear) deletes them, except windows marked to persist, and
// every widget shared through "ref" children (the instance registry).
//
//     if (!windowManager.LoadTopLevelWindow(definition, window)) delete window;   // still ours
//     ...
//     windowManager.FinishSceneLoad();       // hinges are applied once every window exists
//
// Windows are drawn and given input in the order they were loaded (the last on top); opening and
// closing windows, the modal stack and the popup come with the window manager's own behaviour.
// Main thread only.

#include "core/MathGeometry.h"
#include "device/InputEvent.h"

#include <map>
#include <string>
#include <vector>

class AnchorGrid;
class DataNode;
class Widget;
class WindowWidget;
struct KeyMessage;

class WindowManager {
public:
    WindowManager() = default;
    virtual ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Ctrl+0: the debug overlay that Draw adds while it is on.
    void ToggleDebugOverlay() { debugOverlay = !debugOverlay; }
    bool IsDebugOverlayOn() const { return debugOverlay; }

    // ---- Registry and loading ----

    // False when the name is taken.
    bool RegisterWindow(const char* name, WindowWidget* window);
    WindowWidget* FindWindow(const char* name) const;
    int GetWindowCount() const { return static_cast<int>(windows.size()); }
    // Registers window and evaluates it from node (or, for a node with "ref", from the shared
    // definition of that id). False, logged, when the node has no id ("top level window should
    // have id."), the id is taken ("same window '%s' exists.") or the "ref" names nothing; the
    // caller then still owns the window and nothing of it stays registered.
    bool LoadTopLevelWindow(DataNode* node, WindowWidget* window);
    // After the last window of a scene's definition was loaded: the hinges are applied.
    void FinishSceneLoad();
    // The first registered window, in name order, that holds a widget of that id.
    Widget* FindWidget(const char* id) const;
    // The widgets shared by "ref" children, by class name and instance name (owned).
    bool RegisterInstance(const std::string& group, const std::string& name, Widget* widget);
    Widget* FindInstance(const std::string& group, const std::string& name) const;
    // Keeps a copy of a "hinge" node for widget, applied by ApplyHinges.
    void RegisterHinge(DataNode* hinge, Widget* widget);
    void ApplyHinges();
    // The anchor grids by their window's id.
    void RegisterAnchorNode(AnchorGrid* grid);
    void UnregisterAnchorNode(AnchorGrid* grid);
    AnchorGrid* FindAnchorNode(const char* name) const;

    // At every scene switch: forgets focus, captures, hover and anchors, deletes the windows of
    // the finished scene except those marked to persist, and the shared widgets.
    void Clear();

    // ---- Input ----

    // The mouse: a move to the position of the previous event is dropped; captured widgets get
    // every event first (in their parent's coordinates); true when something consumed it.
    bool OnMouse(const InputEvent& event);
    // Keys and the input method: the focused widget, then the windows, topmost first.
    bool HandleKey(const KeyMessage& message);
    const InputEvent& GetLastMouse() const { return lastMouse; }
    // The top-level window with the keyboard focus; the old one gets state 0.
    void SetFocus(Widget* widget);
    Widget* GetFocus() const { return focus; }
    Widget* GetHovered() const { return hoveredWidget; }
    void SetHovered(Widget* widget) { hoveredWidget = widget; }
    Widget* GetHoveredWindow() const { return hoveredWindow; }
    // Clears the hovered window and widget when they are widget.
    void ForgetHover(Widget* widget);
    // Clears every pointer the manager keeps to widget (a widget being destroyed).
    void ForgetWidget(Widget* widget);
    // Widgets that take every mouse event first (not added twice).
    void AddCapture(Widget* widget);
    void RemoveCapture(Widget* widget);
    void ClearCaptures() { captureList.clear(); }
    const std::vector<Widget*>& GetCaptures() const { return captureList; }
    // Whether windows opened this frame wait to be shown (none wait yet: windows show at load).
    bool IsPending(const WindowWidget*) const { return false; }

    // ---- Keyboard anchors ----

    void SetAnchorGrid(AnchorGrid* grid);
    // Makes widget the active anchor (its grid, or the one given) and the focus of its window.
    void SetActiveAnchor(Widget* widget, AnchorGrid* grid);
    Widget* GetActiveAnchor() const { return activeAnchor; }
    AnchorGrid* GetActiveGrid() const { return activeGrid; }
    // What SetAnchorGrid and SetActiveAnchor are making active while they run (null otherwise).
    AnchorGrid* GetActivatingGrid() const { return activatingGrid; }
    Widget* GetActivatingAnchor() const { return activatingAnchor; }

    // ---- Drawing ----

    // Draws the registered windows that are visible.
    virtual void Draw();
    // Lays the windows out again after the UI scale changed.
    void RefreshAllMetrics();
    // Clips drawing to r (UI units) within the current clip; false (nothing pushed) when nothing
    // of it would be visible.
    bool PushClipRect(const Rect& r);
    void PopClipRect();
    int GetClipDepth() const { return static_cast<int>(clipStack.size()); }

private:
    void SetScissor(const Rect& r) const;
    bool IsRegistered(const WindowWidget* window) const;

    std::map<std::string, WindowWidget*> windows;          // registered top-level windows; owned
    std::vector<WindowWidget*> loadOrder;                  // the same, in the order they were loaded
    std::map<std::string, std::map<std::string, Widget*>> instances;  // "ref" widgets; owned
    std::vector<std::pair<DataNode*, Widget*>> pendingHinges;         // owned copies of the nodes
    std::map<std::string, AnchorGrid*> anchorNodes;        // grids by their window's id
    std::vector<Widget*> captureList;
    std::vector<Rect> clipStack;                           // scissor rectangles, UI units
    Widget* focus = nullptr;                               // the window keys go to first
    Widget* hoveredWindow = nullptr;
    Widget* hoveredWidget = nullptr;
    AnchorGrid* activeGrid = nullptr;
    Widget* activeAnchor = nullptr;
    AnchorGrid* activatingGrid = nullptr;
    Widget* activatingAnchor = nullptr;
    std::vector<AnchorGrid*> gridStack;                    // grids that were active before, newest last
    InputEvent lastMouse;
    bool hasLastMouse = false;
    bool debugOverlay = false;
};
