#pragma once
// WindowManager: the windows of the current scene: which are open, in which order they draw,
// which one gets the mouse and the keyboard, and which widget is highlighted.
//
// The toolkit's context (ui/UiContext.h) owns the one window manager for the whole run; the scene
// manager calls it for drawing, mouse and key events, viewport changes and scene switches, and
// widgets reach it through the context (GetUiWindowManager, or the widget base's WindowServices). A scene registers its top-level windows from its definition
// (LoadTopLevelWindow), each under its unique "id"; a window whose "popup" says so is opened at
// once, the others wait until the game opens them:
//
//     if (!windowManager.LoadTopLevelWindow(definition, window)) delete window;   // still ours
//     windowManager.ApplyHinges();                 // once every window of the scene exists
//     windowManager.OpenModalByName("confirmWin"); // shown from the next Draw on
//     windowManager.CloseTopModal();               // plays its close animation, then hides it
//
// Open windows come in four kinds, drawn in this order (later on top): genuine modeless windows
// (they get the mouse even while a modal window is open), modeless windows, the modal stack (only
// its front window gets the mouse), then the windows playing their close animation, the one
// popup, the tooltip and the overlay (the input method's candidate window). A window opened
// during a frame waits in the pending list until the next Draw, and until every close animation
// has ended. Once a shown window's open animations have ended and a frame has drawn it so, the log
// says "WindowManager: window shown; name=<id>": whoever watches the game (a play-through, a
// person reading the log) knows the window now stands where it takes clicks; "WindowManager:
// window closed; name=<id>" when a closed window's close animation has ended; child windows the
// game shows and hides are reported alike. At a scene switch
// (Clear) every window is deleted except those marked to persist, and so is every widget shared
// through "ref" children (the instance registry).
//
// Mouse events go first to the widgets that captured the mouse (a pressed button, a dragged
// window), then to the overlay, the popup and the open windows, front to back; keys go first to
// the focused text field (ui/TextFocus.h), then to the window with the keyboard focus. The focused
// text field keeps its focus and highlight while the pointer leaves it or enters another window;
// a scene switch lets it go. Positions are UI units of the current scene, y up. Main thread only.

#include "core/MathGeometry.h"
#include "device/InputEvent.h"
#include "ui/WindowServices.h"

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

class AnchorGrid;
class DataNode;
class Widget;
class WindowWidget;
struct KeyMessage;

class WindowManager : public WindowServices {
public:
    WindowManager() = default;
    virtual ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // ---- Registry and loading ----

    // False when the name is taken.
    bool RegisterWindow(const char* name, WindowWidget* window);
    WindowWidget* FindWindow(const char* name) const;
    int GetWindowCount() const { return static_cast<int>(windows.size()); }
    // Registers window under the node's "id" (or, for a node with "ref", under the id of the
    // shared definition it stands for), evaluates it and opens it as its "popup" mode says.
    // A window whose id contains "imeCandidateWin" becomes the overlay instead. False, logged,
    // when the node has no id ("top level window should have id."), the id is taken ("same
    // window '%s' exists.") or the "ref" names nothing ("'%s' reference '%s' not found"), and
    // when the window's class misses a child it requires ("Could not find widget '<child>';
    // window=<id>"); the caller then still owns the window and nothing of it stays registered.
    bool LoadTopLevelWindow(DataNode* node, WindowWidget* window);
    // The first registered window, in name order, that holds a widget of that id; else the
    // overlay's.
    Widget* FindWidget(const char* id) const;
    // The widgets shared by "ref" children, by class name and instance name (owned).
    bool RegisterInstance(const std::string& group, const std::string& name, Widget* widget);
    Widget* FindInstance(const std::string& group, const std::string& name) const;
    // Keeps a copy of a "hinge" node for widget; ApplyHinges applies them once every window of
    // the scene exists, so that targets can name the grids of any window.
    void RegisterHinge(DataNode* hinge, Widget* widget) override;
    void ApplyHinges();
    // The anchor grids by their window's id.
    void RegisterAnchorNode(AnchorGrid* grid);
    void UnregisterAnchorNode(AnchorGrid* grid);
    AnchorGrid* FindAnchorNode(const char* name) const override;

    // ---- Opening and closing ----

    // Each does nothing when the window is already open in its list or pending.
    void OpenModal(WindowWidget* window);
    WindowWidget* OpenModalByName(const char* name);
    void OpenWindow(WindowWidget* window);
    WindowWidget* OpenWindowByName(const char* name);
    void OpenGenuine(WindowWidget* window);
    // Makes the window visible in that popup mode and puts it in the pending list.
    void Open(WindowWidget* window, int mode);
    // Closes the front modal window; without one, cancels a modal opened in this frame.
    void CloseTopModal();
    // Closes a modeless window (genuine windows close only at Clear); a pending one is dropped.
    void CloseWindow(WindowWidget* window);
    void CloseWindowByName(const char* name);
    // The one popup; an open one is closed first.
    void OpenPopup(WindowWidget* window);
    void ClosePopup();
    WindowWidget* GetPopup() const { return popup; }
    // The popup the button-down being handled has just closed (null outside that event).
    WindowWidget* GetPopupClosedByClick() const { return popupClosedByClick; }
    bool IsModalOpen(const WindowWidget* window) const;
    bool IsModalOpenByName(const char* name) const;
    // Open in the modeless list.
    bool IsWindowOpen(const WindowWidget* window) const;
    bool IsGenuineOpen(const WindowWidget* window) const;
    bool IsPending(const Widget* window) const override;
    bool IsClosing(const WindowWidget* window) const;
    bool HasModal() const { return !modalWindows.empty(); }
    // A child window was shown (reported once settled, as an opened window is) or hidden.
    void NoteChildWindow(WindowWidget* window, bool shown);
    // The lists, front (topmost, or for pending the newest) first.
    const std::vector<WindowWidget*>& GetModalWindows() const { return modalWindows; }
    const std::vector<WindowWidget*>& GetModelessWindows() const { return modelessWindows; }
    const std::vector<WindowWidget*>& GetGenuineWindows() const { return genuineWindows; }
    const std::vector<WindowWidget*>& GetPendingWindows() const { return pendingWindows; }
    const std::vector<WindowWidget*>& GetClosingWindows() const { return closingWindows; }
    void ShowTooltip(Widget* list) { tooltip = list; }
    // Stops showing t (null: whatever is shown).
    void HideTooltip(Widget* t);
    Widget* GetTooltip() const { return tooltip; }
    WindowWidget* GetOverlay() const { return overlay; }

    // ---- Input, focus and keyboard anchors ----

    // A move or press at the position (and of the type) of the previous event is dropped;
    // otherwise the hover is tracked and the event handed on; true when something consumed it.
    bool OnMouse(const InputEvent& event);
    // The overlay when shown, then the window with the focus.
    bool HandleKey(const KeyMessage& message);
    // The player's way back out: presses, as a click would, the close button of the top window.
    // With a modal window open that is the front modal's shown, enabled button sending
    // "closeModal"; otherwise the first shown modeless window, front first, with a shown, enabled
    // button sending "closeModeless" naming that window. False when there is no such button.
    bool PressCloseButton();
    // The hover and the widgets again with the last mouse event (the screen changed under a
    // still pointer).
    void RefreshMouse();
    // Only the hover again, as if the pointer moved where it last was (widgets moved under it).
    void RefreshHover();
    const InputEvent& GetLastMouse() const override { return lastMouse; }
    // The top-level window with the keyboard focus; the old one gets state 0.
    void SetFocus(WindowWidget* window);
    WindowWidget* GetFocus() const { return focusWindow; }
    Widget* GetHovered() const { return hoveredWidget; }
    void SetHovered(Widget* widget) { hoveredWidget = widget; }
    Widget* GetHoveredWindow() const { return hoveredWindow; }
    // A widget is going away: every pointer the manager keeps to it is cleared (hover, focus,
    // captures, popup, tooltip, overlay, anchors, registrations, list membership).
    void ForgetHover(Widget* widget);
    // Widgets that take every mouse event first (not added twice).
    void AddCapture(Widget* widget) override;
    void RemoveCapture(Widget* widget) override;
    void ClearCaptures() { captureList.clear(); }
    const std::vector<Widget*>& GetCaptures() const { return captureList; }
    // No keyboard or controller navigation under way and no active anchor in state 2.
    bool IsHoverAllowed() const;
    // While on, the pointer is hidden after each frame and hovering changes no cursor.
    void SetCursorControl(bool on);
    bool IsCursorControl() const { return cursorControl; }

    void SetAnchorGrid(AnchorGrid* grid);
    // Makes widget the active anchor (its grid, or the one given) and the focus of its window.
    void SetActiveAnchor(Widget* widget, AnchorGrid* grid) override;
    Widget* GetActiveAnchor() const { return activeAnchor; }
    AnchorGrid* GetActiveGrid() const { return activeGrid; }
    // What SetAnchorGrid and SetActiveAnchor are making active while they run (null otherwise).
    AnchorGrid* GetActivatingGrid() const override { return activatingGrid; }
    Widget* GetActivatingAnchor() const override { return activatingAnchor; }
    // True when the active grid can still be used, or an older one could be made active again.
    bool RestoreAnchor();
    // The anchor "anchor" ( r, c ) of the grid named by "anchorNode" (or of the active grid)
    // becomes the active anchor.
    void ActivateAnchorFromNode(DataNode* node);

    // ---- Drawing ----

    // Finishes close animations, shows the windows opened since the last frame and draws the
    // open windows, the popup, the tooltip and the overlay.
    virtual void Draw();
    // Ctrl+0: while off, no window is drawn.
    void ToggleDrawEnabled() { drawEnabled = !drawEnabled; }
    bool IsDrawEnabled() const { return drawEnabled; }
    // Lays the open windows out again after the UI scale changed.
    void RefreshAllMetrics();
    // Clips drawing to r (UI units) within the current clip; false (nothing pushed) when nothing
    // of it would be visible, and the caller must then not pop.
    bool PushClipRect(const Rect& r) override;
    void PopClipRect() override;
    int GetClipDepth() const { return static_cast<int>(clipStack.size()); }

    // At every scene switch: forgets focus, captures, hover and anchors, deletes the windows of
    // the finished scene except those marked to persist (they stay registered but open in no
    // list), the overlay and the shared widgets.
    void Clear();

private:
    void SetScissor(const Rect& r) const;
    // Puts an opened window into its list by its popup mode.
    void PlaceInList(WindowWidget* window);
    static void InsertBehindAlwaysTop(std::vector<WindowWidget*>& list, WindowWidget* window);
    void DrawWindow(WindowWidget* window) const;
    void TrackHover(const InputEvent& event);
    bool UpdateHover(WindowWidget* window, const InputEvent* event);
    bool DispatchMouse(const InputEvent& event);
    // The cursor of the hovered widget, else of the hovered window (unless cursor control).
    void ApplyHoverCursor();
    // Whether a grid's window is shown or being opened.
    bool IsGridUsable(const AnchorGrid* grid) const;
    void Unlist(const Widget* widget);
    // Logs the windows whose open animations ended before the last frame drew them.
    void ReportSettledWindows();
    // Starts (or starts again) watching a window shown until it has settled.
    void WatchSettling(WindowWidget* window);

    std::map<std::string, WindowWidget*> windows;          // registered top-level windows; owned
    std::map<std::string, std::map<std::string, Widget*>> instances;  // "ref" widgets; owned
    Widget* tooltip = nullptr;                             // not owned
    WindowWidget* popup = nullptr;                         // not owned
    WindowWidget* popupClosedByClick = nullptr;
    std::vector<WindowWidget*> genuineWindows;             // front first
    std::vector<WindowWidget*> modelessWindows;
    std::vector<WindowWidget*> modalWindows;
    std::vector<WindowWidget*> closingWindows;
    std::vector<WindowWidget*> pendingWindows;             // newest first
    // Windows shown whose settling is not logged yet.
    struct Settling {
        bool settled = false;   // a frame has drawn it with its open animations ended
        int frames = 0;         // frames drawn since it was shown
    };
    static constexpr int kSettleFrameCap = 90;
    std::vector<std::pair<WindowWidget*, Settling>> settlingWindows;
    std::vector<Widget*> captureList;
    WindowWidget* focusWindow = nullptr;
    Widget* hoveredWindow = nullptr;
    Widget* hoveredWidget = nullptr;
    WindowWidget* overlay = nullptr;                       // owned
    std::vector<Rect> clipStack;                           // scissor rectangles, UI units
    bool drawEnabled = true;
    bool cursorControl = false;
    InputEvent lastMouse;
    bool hasLastMouse = false;
    AnchorGrid* activeGrid = nullptr;
    Widget* activeAnchor = nullptr;
    AnchorGrid* activatingGrid = nullptr;
    Widget* activatingAnchor = nullptr;
    std::deque<AnchorGrid*> gridStack;                     // grids that were active before, newest last
    std::map<std::string, AnchorGrid*> anchorNodes;        // grids by their window's id
    std::vector<std::pair<DataNode*, Widget*>> pendingHinges;  // owned copies of the nodes
    // Reused so that an unchanged screen allocates nothing per frame or event.
    std::vector<WindowWidget*> openingScratch;
    std::vector<Widget*> captureScratch;
};
