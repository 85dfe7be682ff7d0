#pragma once
// Widget: the base of every user-interface element (windows, labels, buttons, lists, edit fields
// and the game's own screens).
//
// A widget is made by class name from a `.g` definition node (ui/ClassFactory.h), added to its
// parent and then loaded with Eval, which reads the attributes every widget shares (the
// attribute lookup with its style fallback is GetWidgetAttribute, ui/WidgetData.h):
//
//     label
//         id title
//         bounds ( x 10  y 20  width 200  height 24 )    // in the parent's coordinates
//         fgColor "#FFFFFFFF"   background ( color "#00000080" )   border ( raised )
//         action ( buy car1 )                             // sent up when the widget fires
//
// Geometry is in UI units of the current scene's virtual screen, origin at the lower-left, y up;
// `bounds` is {x0, y0, x1, y1} in the parent's coordinates and (x0, y0) is the origin of the
// widget's own children. A widget draws its background, then its content (DrawContent, in its
// own coordinates, turned about its centre by `rotation`), then its border; a disabled widget
// without content of its own is covered by a dimmed overlay. Hit tests turn the rectangle about
// its lower-left corner instead (the game's data relies on it).
//
// Actions are data nodes: each child of an action node travels from the widget through its
// ancestors' HandleAction to the current scene (BubbleAction), so
//
//     widget->SendAction("buy car1");                     // the scene gets "buy" with child "car1"
//
// The class is abstract: every concrete widget says in OnStateChanged whether a change of its
// highlight state concerns its parent. Destroying a widget makes the toolkit's context forget it
// (update list, timed events, hover; ui/UiContext.h). The base knows the window manager only as
// WindowServices and windows only through virtual operations. Main thread only.

#include "core/Error.h"
#include "core/MathGeometry.h"
#include "render/Animatable.h"

#include <cstdint>
#include <string>
#include <vector>

class AnchorGrid;
class BorderDrawable;
class DataNode;
class Font;
class Material;
class Widget;
class WidgetDrawable;
struct InputEvent;
struct KeyMessage;

// The area in which a widget stays highlighted while the pointer leaves it, and the widget whose
// highlight it follows under keyboard navigation.
struct Hinge {
    Rect area;                // parent coordinates
    Widget* target = nullptr; // not owned
};

class Widget : public Animatable {
public:
    // Alignment codes of "align".
    static constexpr int kAlignLeft = 1;
    static constexpr int kAlignCenter = 2;
    static constexpr int kAlignRight = 4;
    // Highlight states.
    static constexpr int kStateNormal = 0;
    static constexpr int kStateOver = 1;      // over or focused
    static constexpr int kStatePushed = 2;    // pushed or selected
    // Highlight-action codes ("onSelect", "onFocus").
    static constexpr int kHighlightNone = 0;
    static constexpr int kHighlightGradation = 1;
    static constexpr int kHighlightNormal = 2;
    static constexpr int kHighlightOver = 3;
    static constexpr int kHighlightPushed = 4;
    static constexpr int kHighlightGlow = 5;
    static constexpr int kHighlightBlink = 6;
    // The longest text SendAction formats, in bytes.
    static constexpr int kMaxActionText = 1024;

    Widget();
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    void OnAnimationStart(Animation* animation) override;
    void OnAnimationEnd(Animation* animation) override;

    // The widget's type word ("button", "scrollWindow", ...); empty here.
    virtual const char* GetTypeName() const { return ""; }
    // Sets bounds and inherits the parent's style.
    virtual void Create(float x0, float y0, float x1, float y1);
    // Reads the attributes of a definition node.
    virtual void Eval(DataNode* node);
    virtual void Draw();
    // Mouse event in the parent's coordinates; true when consumed.
    virtual bool HandleMouse(const InputEvent& event);
    // The child under the event (windows); null here.
    virtual Widget* PickChild(const InputEvent& event);
    virtual bool HandleKey(const KeyMessage& message);
    // Runs an action; false lets it go on to the parent.
    virtual bool HandleAction(Widget* source, DataNode* action);
    // Whether the widget draws content of its own (no disabled overlay then).
    virtual bool HasContent() const { return false; }
    // The highlight state changed from oldState; true when the parent is to be told.
    virtual bool OnStateChanged(int oldState) = 0;
    // The content, in the widget's own coordinates.
    virtual void DrawContent() {}
    virtual void Layout() {}
    virtual void RefreshMetrics() {}
    // Per-frame update with the elapsed milliseconds, for widgets in the toolkit context's list.
    virtual void Update(std::uint32_t elapsedMs);
    virtual void OnChildFocused(Widget* child);
    virtual void AddChild(Widget* child, bool front);
    // The pointer or the keyboard enters or leaves the widget.
    virtual void OnEnter();
    virtual void OnLeave();
    // Asked by the anchor grid before it moves the keyboard anchor away; true keeps it.
    virtual bool HandleAnchorMove(int columnStep, int rowStep);
    // Keyboard or controller activation: SetState(newState), then false.
    virtual bool Activate(int newState);
    virtual int GetCursor() const;
    // This widget when the event (parent coordinates) hits it; a button-down also highlights it.
    virtual Widget* HitTest(const InputEvent& event);
    // This widget when name is not empty and equals its id; windows also search their children.
    virtual Widget* FindWidget(const std::string& name);
    virtual bool Contains(const Widget* widget) const { return widget == this; }
    virtual bool IsWindow() const { return false; }
    virtual bool HasAnchorGrid() const { return false; }
    // The widget's own keyboard grid (windows with an "anchorNode"); null for the base.
    virtual AnchorGrid* GetAnchorGrid() const { return nullptr; }
    virtual bool IsAnimationFinished() const;
    virtual bool IsPressed() const { return false; }
    virtual void SetVisible(bool shown) { visible = shown; }
    // fgColor = (r, g, b, 1).
    virtual void SetColor(const float rgb[3]);
    virtual void SetColorRGBA(const float rgba[4]);
    virtual const float* GetColor() const { return fgColor; }
    virtual void PrepareOpen() {}
    // Passed on to the parent; a window with an anchor grid takes it.
    virtual void RegisterAnchor(Widget* anchor, int row, int column, bool shared);
    virtual bool IsHingedTo(const Widget* widget) const { return hinge && hinge->target == widget; }

    // Finds a descendant by id and stores it in out; throws Error "Could not find widget '%s'"
    // when there is none or it is not of the asked class.
    template <class T>
    void RequireChild(const char* name, T*& out)
    {
        out = dynamic_cast<T*>(FindWidget(name ? name : ""));
        if (!out)
            throw Error("Could not find widget '%s'", name ? name : "");
    }

    // ---- Geometry ----

    Rect& GetBounds() { return bounds; }
    const Rect& GetBounds() const { return bounds; }
    float GetWidth() const { return bounds.Width(); }
    float GetHeight() const { return bounds.Height(); }
    // Sets bounds, then Layout.
    void SetBounds(float x0, float y0, float x1, float y1);
    // Moves the lower-left corner to (x, y), keeping the size.
    void SetPosition(float x, float y);
    // Moves the upper-left corner to (x, y).
    void SetTopLeft(float x, float y) { SetPosition(x, y - GetHeight()); }
    void Move(float dx, float dy);
    Vector2 GetCenter() const { return bounds.Center(); }
    // Adds the widget's absolute origin to (x, y): (0, 0) gives its lower-left corner on screen.
    void LocalToScreen(float& x, float& y) const;
    // (0, 0) for a top-level widget, else the parent's absolute origin.
    void GetParentOrigin(float& x, float& y) const;
    // The absolute rectangle in viewport pixels {left, top, right, bottom}.
    void GetScreenRect(int rect[4]) const;
    float GetAbsoluteRotation() const;
    void SetRotation(float radians) { rotation = radians; }
    float GetRotation() const { return rotation; }
    // Whether (x, y) in parent coordinates lies in bounds turned by the absolute rotation about
    // the lower-left corner; edges included.
    bool IsInside(float x, float y) const;
    // Visible, and every ancestor too.
    bool IsShown() const;
    bool IsSelfOrDescendantOf(const Widget* widget) const;
    // Adds to p the widget's place inside ancestor: each origin on the way up, turned by its
    // parent's rotation, and the ancestor's own origin in its parent's coordinates. A widget
    // outside ancestor adds every origin up to the top.
    void PositionInAncestor(const Widget* ancestor, Vector2& p) const;

    // ---- Look ----

    // Takes a reference (null clears).
    void SetBackground(WidgetDrawable* drawable);
    void ClearBackground() { SetBackground(nullptr); }
    WidgetDrawable* GetBackground() const { return background; }
    // bgColor and a colour background of it.
    void SetBackgroundColor(const float rgba[4]);
    // Only the colour background.
    void SetBackgroundColorDrawable(const float rgba[4]);
    void SetBackgroundImage(const char* path);
    void SetBackgroundMaterial(Material* material);
    void SetBgColor(const float rgba[4]);
    const float* GetBgColor() const { return bgColor; }
    // Replaces the border when border is not null (takes a reference).
    void SetBorder(BorderDrawable* newBorder);
    BorderDrawable* GetBorder() const { return border; }
    void SetBorderStyle(const char* style);
    void SetFont(const char* name);
    // Takes a reference (null clears).
    void SetFontObject(Font* newFont);
    Font* GetFont() const { return font; }
    void SetAlign(int code) { align = code; }
    int GetAlign() const { return align; }
    // With a parent: its colours, alignment and font; without: left and the font "default".
    void InheritStyle();
    void SetName(const std::string& name) { id = name; }
    const std::string& GetId() const { return id; }
    // The id as a C string.
    const char* GetName() const { return id.c_str(); }
    const std::string& GetDescription() const { return description; }
    // enabled stores the name too; a disabled sound keeps the name it had.
    void SetSound(bool enabled, const char* name);
    void PlaySound();
    const std::string& GetSound() const { return sound; }
    bool IsSoundEnabled() const { return soundEnabled; }

    // ---- State and focus ----

    // Changes the highlight state; false when OnStateChanged says the change stays local.
    bool SetState(int newState);
    int GetState() const { return state; }
    // Writes the state without telling anyone (hover and anchor handling).
    void SetStateDirect(int newState) { state = newState; }
    bool IsVisible() const { return visible; }
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool on) { enabled = on; }
    bool IsPassthruMouseEvent() const { return passthruMouseEvent; }
    void SetPassthruMouseEvent(bool on) { passthruMouseEvent = on; }
    bool IsEvaluated() const { return evaluated; }
    int GetAnchorIndex() const { return anchorIndex; }
    void SetAnchorIndex(int key) { anchorIndex = key; }
    bool IsDoubleHighlight() const { return doubleHighlight; }
    int GetOnSelectAction() const { return onSelectAction; }
    int GetOnFocusAction() const { return onFocusAction; }
    void SetHighlightActions(int onSelect, int onFocus)
    {
        onSelectAction = onSelect;
        onFocusAction = onFocus;
    }
    // The widget's own grid when it is a window with one, else the nearest ancestor's.
    AnchorGrid* FindAnchorGrid() const;
    // The grid of the nearest ancestor that has one (not the widget's own).
    AnchorGrid* FindOwningGrid() const;
    // The window owning FindOwningGrid makes this widget its focus child.
    void FocusInOwningGrid();
    // Applies a "hinge" node: the area and the target (an anchor of a registered grid, or the
    // grid's window).
    void SetHinge(DataNode* node);
    const Hinge* GetHinge() const { return hinge; }
    Animation* GetAnimation() const { return animation; }
    void StopAnimation();

    // ---- Actions ----

    // Takes ownership of node (the old one is deleted).
    void SetAction(DataNode* node);
    DataNode* GetAction() const { return action; }
    DataNode* GetEnteredAction() const { return enteredAction; }
    DataNode* GetLeavedAction() const { return leavedAction; }
    void FireAction() { DispatchAction(action); }
    // Each child of a copy of node goes up through BubbleAction; null sends one empty action.
    void DispatchAction(DataNode* node);
    // Parses the formatted text (at most 1,024 bytes); each top-level node is one action.
    void SendAction(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The ancestors' HandleAction from the parent up, then the current scene; true when handled.
    bool BubbleAction(Widget* source, DataNode* action);
    void AddListener(Widget* listener) { listeners.push_back(listener); }
    const std::vector<Widget*>& GetListeners() const { return listeners; }
    // Every listener's HandleAction with each child of a copy of node.
    void NotifyListeners(DataNode* node);
    // The action word and up to three arguments; strings whose nodes do not exist stay untouched.
    static void SplitActionArgs(DataNode* action, std::string& a0, std::string& a1, std::string& a2,
                                std::string& a3);

    // ---- Mouse capture and clipping ----

    void CaptureMouse();
    void ReleaseMouse();
    // Clips drawing to the widget's absolute rectangle less the border's insets and the margins;
    // false (nothing pushed) when nothing of it is visible.
    bool PushClip(float left, float bottom, float right, float top);
    void PopClip();

    // ---- Drawing helpers for subclasses (current modelview space) ----

    // Untextured, in fgColor's red, green and blue with alpha 1.
    void DrawTriangle(const Vector2& p1, const Vector2& p2, const Vector2& p3) const;
    // n outlines, the i-th inset by i units.
    void DrawFrames(const Vector2& p1, const Vector2& p2, int n) const;
    static void DrawRect(float x, float y, float w, float h, const float rgba[4]);
    // The device's gradation texture over r, v = 1 at the lower edge.
    static void DrawGradation(const Rect& r);
    // A standard material with the texture as its diffuse map (one reference for the caller).
    static Material* CreateTextureMaterial(const char* texture);
    // f times the parent's (or the virtual screen's) width or height.
    static float ScaleToParentWidth(const Widget* parent, float f);
    static float ScaleToParentHeight(const Widget* parent, float f);
    // A number, or a percentage of the parent's (or the virtual screen's) height; 0 for null.
    static float ParseHeightValue(const Widget* parent, const char* text);

    Widget* GetParent() const { return parent; }
    void SetParent(Widget* widget) { parent = widget; }

protected:
    // The highlight code of the current state: onSelectAction in state 1, onFocusAction in 2.
    int CurrentHighlightAction() const;

    Widget* parent = nullptr;              // not owned; null for a top-level window
    std::string id;                        // "id"
    std::string description;               // "description"
    float fgColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float bgColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    BorderDrawable* border = nullptr;      // one reference; never null
    WidgetDrawable* background = nullptr;  // one reference; may be null
    Font* font = nullptr;                  // one reference; may be null
    int align = kAlignLeft;
    float rotation = 0.0f;                 // radians, about the centre when drawn
    int state = kStateNormal;
    bool visible = true;
    bool enabled = true;
    bool passthruMouseEvent = false;       // a window lets consumed events go on below too
    bool doubleHighlight = false;
    int onSelectAction = kHighlightNone;   // highlight code in state 1
    int onFocusAction = kHighlightNone;    // highlight code in state 2
    int anchorIndex = -1;                  // cell key in an anchor grid; -1 none
    DataNode* action = nullptr;            // owned copies; may be null
    DataNode* enteredAction = nullptr;
    DataNode* leavedAction = nullptr;
    std::vector<Widget*> listeners;        // not owned
    Animation* animation = nullptr;        // owned; may be null
    std::string sound;                     // played on a click
    bool soundEnabled = false;
    Rect bounds;                           // parent coordinates
    bool evaluated = false;
    Hinge* hinge = nullptr;                // owned; may be null
};

// "left" 1, "center" 2, "right" 4; anything else 1.
int ParseAlign(const char* text);
// The inverse: "left" for 1 and for anything unknown.
const char* AlignName(int code);
// "none" 0, "gradation" 1, "normal" 2, "over" 3, "pushed" 4, "glow" 5, "blink" 6; an unknown
// word logs "unknown highlight action %s" and gives 0.
int ParseHighlightAction(const char* text);
