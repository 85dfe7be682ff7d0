#pragma once
// WindowWidget: the container every screen, dialog, panel and popup of the game derives from.
//
// A window owns the child widgets made from its definition, draws them in order (the last on
// top), gives mouse events to them topmost first, keeps a focus child for the keyboard (Tab moves
// it among the children that accept it) and may own an anchor grid for keyboard navigation.
// Children are made from the definition's children whose names are registered widget classes
// (the others are the window's own attributes and are passed over); a child with "inst" is a new
// widget made from a shared definition, a child with "ref" is the one shared widget of that
// definition, owned by the window manager and drawn in every window that names it:
//
//     window
//         id garageWin
//         focus buyButton
//         popup modal
//         label ( id title  text "Garage" )
//         button ( inst shopButton )           // a copy of the definition "shopButton"
//         list ( ref friends )                 // shared with other windows
//
// A new window is hidden: the window manager opens it (from a scene's definition with "popup",
// or by the game) and closes it, playing the open and close animations of the window and its
// children; a child window shows only when its definition says "visible" or the game shows it.
// The game's window classes override Eval (their layout from data), HandleAction (their actions),
// Show (what to do when shown) and Update. Main thread only.

#include "ui/Widget.h"

#include <vector>

class AnchorGrid;

class WindowWidget : public Widget {
public:
    // Popup modes ("popup").
    static constexpr int kPopupNone = 0;
    static constexpr int kPopupModal = 1;
    static constexpr int kPopupModeless = 2;
    static constexpr int kPopupModelessGenuine = 3;
    static constexpr int kPopupPopup = 4;
    // How deeply definitions may make windows inside windows; deeper children are refused.
    static constexpr int kMaxNesting = 64;
    // How many widgets one window's definition may make, its windows' children included; the
    // rest are refused.
    static constexpr int kMaxWidgetsMade = 20000;

    WindowWidget();
    ~WindowWidget() override;

    void OnAnimationStart(Animation* animation) override;
    void OnAnimationEnd(Animation* animation) override;
    // The widget attributes, "anchorNode", the children, "focus", "popup", "onOpen", "onClose",
    // "alwaysTop", "movable", "frontable".
    void Eval(DataNode* node) override;
    bool HandleMouse(const InputEvent& event) override;
    Widget* PickChild(const InputEvent& event) override;
    bool HandleKey(const KeyMessage& message) override;
    bool OnStateChanged(int oldState) override;
    // Every child in drawing order except modal child windows (the window manager draws those).
    void DrawContent() override;
    void Layout() override;
    void RefreshMetrics() override;
    void OnChildFocused(Widget* child) override;
    // Takes ownership; front puts the child first in drawing order (below the others). A null
    // child logs "invalid widget is added to window %s.".
    void AddChild(Widget* child, bool front) override;
    int GetCursor() const override;
    Widget* FindWidget(const std::string& name) override;
    bool Contains(const Widget* widget) const override;
    bool IsWindow() const override { return true; }
    bool HasAnchorGrid() const override { return anchorGrid != nullptr; }
    bool IsAnimationFinished() const override;
    // A child window the game shows or hides is reported to the window manager like a top-level
    // window that opens or closes.
    void SetVisible(bool shown) override;
    void PrepareOpen() override;
    void RegisterAnchor(Widget* anchor, int row, int column, bool shared) override;
    bool IsHingedTo(const Widget* widget) const override;

    // Null: no preference when the anchor grid looks for an entry widget.
    virtual Widget* GetDefaultAnchor() { return nullptr; }
    // An anchor whose Activate gave false was pressed; true by default.
    virtual bool OnAnchorActivated(Widget*) { return true; }
    // A menu command (one of the driving controls' UI actions) that no keyboard anchor took,
    // offered to the front modal window before the scene gives it a meaning: a window with keys
    // of its own (cancel, confirm) takes them here. True when taken; false by default.
    virtual bool OnMenuCommand(int /*command*/) { return false; }
    // Called when the window is opened (and for its shown child windows): visible, the open
    // animations of the window and its children, the child windows, the grid's entry anchor.
    virtual void Show();
    // Called when the window is closed: the close animations play backward; without any the
    // window is hidden at once, else when its own animation ends.
    virtual void Hide();
    // Deletes every owned child and clears the focus and the anchor grid.
    virtual void DeleteChildren();
    // The child gets state 1 (2 when it already has it) and becomes the focus child.
    virtual void SetFocusChild(Widget* child);

    // Like AddChild without ownership (shared "ref" widgets).
    void AttachChild(Widget* child, bool front);
    // Creates the children of node that name registered widget classes and evaluates them. An
    // "inst" of a definition whose children are being made further out is refused (it would
    // make itself without end), and so is nesting deeper than kMaxNesting and a definition that
    // makes more than kMaxWidgetsMade widgets.
    void EvalChildren(DataNode* node);
    // Shows or hides the window; shown, it resets its anchors and its grid's entry becomes the
    // active anchor.
    void SetShown(bool shown);
    // The anchors of the window and of its shown child windows are set up again.
    void ResetAnchors();
    // The "onOpen" / "onClose" actions, when the definition has them.
    void FireOnOpen() { if (onOpen) DispatchAction(onOpen); }
    void FireOnClose() { if (onClose) DispatchAction(onClose); }
    // Shrinks or grows the window around its shown children (popup menus, drop-down lists).
    void FitToChildren();
    void SetChildrenVisible(bool shown);
    // Starts the open animations of the children and, through child windows, of theirs.
    void PlayChildOpenAnimations();
    // Takes a widget this window does not own out of its drawing order (and its child
    // windows'), and forgets it as focus child.
    void DetachWidget(const Widget* widget);
    // Tab navigation: the next child (direction +1 or -1, wrapping) that accepts the focus.
    void MoveFocus(int direction);
    // The window itself or its nearest ancestor of that type word; null when none.
    Widget* FindAncestorOfType(const char* type);
    bool HasShownChild() const;

    const std::vector<Widget*>& GetChildren() const { return drawList; }
    Widget* GetFocusChild() const { return focusChild; }
    Widget* GetDefaultFocusChild() const { return defaultFocusChild; }
    AnchorGrid* GetAnchorGrid() const override { return anchorGrid; }
    int GetPopupMode() const { return popupMode; }
    void SetPopupMode(int mode) { popupMode = mode; }
    DataNode* GetOnOpen() const { return onOpen; }
    DataNode* GetOnClose() const { return onClose; }
    bool IsAlwaysTop() const { return alwaysTop; }
    bool IsFrontable() const { return frontable; }
    bool IsMovable() const { return movable; }
    // A window marked to persist survives the window manager's clearing at a scene switch.
    bool IsPersistent() const { return persistent; }
    void SetPersistent(bool keep) { persistent = keep; }

private:
    // Adds a shared "ref" widget to this window; false when it would end up inside itself.
    bool AttachShared(Widget* widget, const char* className, const char* ref);

    Widget* focusChild = nullptr;          // not owned
    Widget* defaultFocusChild = nullptr;   // "focus"; not owned
    bool persistent = false;
    int popupMode = kPopupNone;
    std::vector<Widget*> drawList;         // children in drawing order; not owning
    std::vector<Widget*> ownedChildren;    // the children this window deletes
    DataNode* onOpen = nullptr;            // owned copies; may be null
    DataNode* onClose = nullptr;
    bool alwaysTop = false;
    bool frontable = false;
    bool movable = false;
    bool dragging = false;
    float dragOffsetX = 0.0f;              // pointer position relative to the lower-left corner
    float dragOffsetY = 0.0f;
    AnchorGrid* anchorGrid = nullptr;      // owned; may be null
};
