/*
 * Gives widgets their common behaviour: reading a definition, drawing, hit testing, focus states
 * and sending actions up the parent chain. Bounds are relative to the parent, so screen position,
 * total rotation and visibility are worked out by walking the parent pointers, and Eval expects
 * the parent to be set already. Border, background and font are reference-counted, while action
 * nodes, hinge and animation are owned outright. The window services, animation manager and
 * context are looked up at each use and may be missing, in which case the step that needs them is
 * skipped.
 */
#include "ui/Widget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/Units.h"
#include "device/InputEvent.h"
#include "device/InputSystem.h"
#include "device/Sound.h"
#include "platform/Gl.h"
#include "render/Animation.h"
#include "render/AnimationManager.h"
#include "render/Font.h"
#include "render/RenderDevice.h"
#include "render/StandardMaterial.h"
#include "render/Texture.h"
#include "ui/AnchorGrid.h"
#include "ui/BorderDrawable.h"
#include "ui/ImageDrawable.h"
#include "ui/UiContext.h"
#include "ui/UiDrawing.h"
#include "ui/WidgetData.h"
#include "ui/WidgetDrawable.h"
#include "ui/WindowServices.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kWidgetCursorArrow = 4;

struct NamedCode {
    const char* name;
    int code;
};

// ParseHighlightAction looks words up here by exact match; a word without an entry is logged and
// becomes none.
const NamedCode kHighlightActions[] = {
    {"none", Widget::kHighlightNone},     {"gradation", Widget::kHighlightGradation},
    {"normal", Widget::kHighlightNormal}, {"over", Widget::kHighlightOver},
    {"pushed", Widget::kHighlightPushed}, {"glow", Widget::kHighlightGlow},
    {"blink", Widget::kHighlightBlink},
};

// Whether (x, y) lies in the triangle a, b, c (edges included), whatever its winding.
bool InTriangle(float x, float y, const Vector2& a, const Vector2& b, const Vector2& c)
{
    // Each value tells by its sign on which side of one edge the point lies. For (0, 0), (4, 0),
    // (0, 4) the point (1, 1) gives 4, 8, 4 and is inside, while (5, 5) gives 20 and -24 for the
    // first two and is outside. Zero means on the edge's line and counts for neither sign.
    const float d1 = (x - b.x) * (a.y - b.y) - (a.x - b.x) * (y - b.y);
    const float d2 = (x - c.x) * (b.y - c.y) - (b.x - c.x) * (y - c.y);
    const float d3 = (x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y);
    const bool negative = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
    const bool positive = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
    return !(negative && positive);
}

// Whether (x, y) lies in r turned by angle (radians) about its lower-left corner; edges included.
bool InsideTurnedRect(const Rect& r, float angle, float x, float y)
{
    if (angle == 0.0f)
        return x >= r.min.x && x <= r.max.x && y >= r.min.y && y <= r.max.y;
    const float c = std::cos(angle), s = std::sin(angle);
    const float w = r.Width(), h = r.Height();
    const Vector2 p0 = r.min;
    // The width runs along (c, s) and the height along (-s, c), with p0 fixed. A 10 by 4 rectangle
    // at the origin after a quarter turn has p1 (0, 10), p2 (-4, 10) and p3 (-4, 0).
    const Vector2 p1(p0.x + c * w, p0.y + s * w);
    const Vector2 p2(p0.x + c * w - s * h, p0.y + s * w + c * h);
    const Vector2 p3(p0.x - s * h, p0.y + c * h);
    // The diagonal from p0 to p2 splits the rectangle into two triangles that cover it.
    return InTriangle(x, y, p0, p1, p2) || InTriangle(x, y, p0, p2, p3);
}

DataNode* CloneOrNull(DataNode* node)
{
    return node ? node->Clone() : nullptr;
}

}  // namespace

// Null and unknown words fall back to left without an error, unlike highlight actions.
int ParseAlign(const char* text)
{
    if (text && std::strcmp(text, "center") == 0)
        return Widget::kAlignCenter;
    if (text && std::strcmp(text, "right") == 0)
        return Widget::kAlignRight;
    return Widget::kAlignLeft;
}

const char* AlignName(int code)
{
    switch (code) {
    case Widget::kAlignCenter: return "center";
    case Widget::kAlignRight: return "right";
    default: return "left";
    }
}

int ParseHighlightAction(const char* text)
{
    for (const NamedCode& entry : kHighlightActions) {
        if (text && std::strcmp(text, entry.name) == 0)
            return entry.code;
    }
    LogError("unknown highlight action %s", text ? text : "");
    return Widget::kHighlightNone;
}

// The border exists from the start and is never null afterwards: Draw, PushClip and SetBorderStyle
// use it unchecked, and SetBorder ignores null.
Widget::Widget() : border(new BorderDrawable())
{
    border->SetWidget(this);
}

Widget::~Widget()
{
    // The context is told first, while the widget's members still exist.
    if (UiContext* hooks = GetUiContext())
        hooks->ForgetWidget(this);
    delete action;
    delete enteredAction;
    delete leavedAction;
    delete hinge;
    // An animation still running leaves its manager as it goes.
    delete animation;
    SafeRelease(border);
    SafeRelease(background);
    SafeRelease(font);
}

void Widget::OnAnimationStart(Animation*)
{
}

void Widget::OnAnimationEnd(Animation*)
{
}

// ---- Virtual operations ----

void Widget::Create(float x0, float y0, float x1, float y1)
{
    // Assigned directly, so Layout does not run here as it does in SetBounds.
    bounds = Rect(x0, y0, x1, y1);
    InheritStyle();
}

// Fills the widget from its definition; a null node changes nothing. The inherited style is laid
// down first, so that the attributes read after it override what came from the parent. Links and
// anchors need the parent too, and are logged and skipped without one.
void Widget::Eval(DataNode* node)
{
    if (!node)
        return;
    // 1. Names, from the node itself.
    id = node->GetString("id", "");
    description = node->GetString("description", "");

    // 2. Place and inherited style.
    if (DataNode* box = GetWidgetAttribute(node, "bounds")) {
        const float x = box->GetFloat("x", 0.0f);
        const float y = box->GetFloat("y", 0.0f);
        // Turns origin and size into two corners: x 10 with width 300 spans 10 to 310. Absent
        // numbers count as 0.
        Create(x, y, x + box->GetFloat("width", 0.0f), y + box->GetFloat("height", 0.0f));
    } else {
        InheritStyle();
    }

    // 3. A hinge is applied once every window of the scene exists.
    if (DataNode* hingeNode = GetWidgetAttribute(node, "hinge")) {
        if (WindowServices* manager = GetUiWindowServices())
            manager->RegisterHinge(hingeNode, this);
    }

    // 4-7. Look.
    if (const char* fontName = GetWidgetAttributeText(node, "font", nullptr)) {
        Font* named = ::GetFont(fontName);
        SafeRelease(font);
        font = named;
    }
    if (const char* alignText = GetWidgetAttributeText(node, "align", nullptr))
        align = ParseAlign(alignText);
    if (const char* color = GetWidgetAttributeText(node, "fgColor", nullptr))
        ParseColor(color, fgColor);
    if (const char* color = GetWidgetAttributeText(node, "bgColor", nullptr))
        ParseColor(color, bgColor);
    // Degrees in the definition, radians in the field. A missing attribute resets the angle to 0,
    // whereas missing colours, font and align keep the inherited values.
    rotation = static_cast<float>(std::atof(GetWidgetAttributeText(node, "rotate", "0"))) * kDegreesToRadians;

    // 8-9. Background and border.
    if (DataNode* backgroundNode = GetWidgetAttribute(node, "background")) {
        SafeRelease(background);
        // The widget keeps the returned reference as its own, so there is no AddRef.
        background = CreateDrawable(backgroundNode);
    }
    if (DataNode* borderNode = GetWidgetAttribute(node, "border")) {
        auto* newBorder = new BorderDrawable();
        newBorder->SetWidget(this);
        // The new border is complete before it replaces the old one, which leaves no moment
        // without a border.
        newBorder->Eval(borderNode);
        SafeRelease(border);
        border = newBorder;
    }

    // 10. Actions.
    if (DataNode* actionNode = GetWidgetAttribute(node, "action"))
        SetAction(actionNode->Clone());
    // These two become null when the definition lacks them; action above keeps its earlier value
    // in that case.
    delete enteredAction;
    enteredAction = CloneOrNull(GetWidgetAttribute(node, "enteredAction"));
    delete leavedAction;
    leavedAction = CloneOrNull(GetWidgetAttribute(node, "leavedAction"));

    // 11. Sound.
    if (GetWidgetAttribute(node, "noSound")) {
        soundEnabled = false;
    } else {
        soundEnabled = true;
        // A widget that names no sound still gets the standard click; silence has to be asked for
        // with noSound.
        sound = GetWidgetAttributeText(node, "sound", "sound.click");
    }

    // 12. Listeners: widgets defined earlier under the same parent.
    for (DataNode* link = node->FindChild("link"); link; link = link->FindNextSibling("link")) {
        const char* name = link->Value("");
        if (!parent) {
            LogError("Widget: link without a parent is skipped; id=%s link=%s", id.c_str(), name);
            continue;
        }
        // Siblings are searched as they stand now, hence the need to define targets earlier. A
        // name linked twice is stored twice and notified twice.
        if (Widget* target = parent->FindWidget(name))
            listeners.push_back(target);
        else
            LogError("Could not find link '%s' referenced by '%s' (Make sure referenced Widget appears before "
                     "reference in .g file.)",
                     name, id.c_str());
    }

    // 13-15. Visibility, mouse pass-through, enabled.
    if (GetWidgetAttribute(node, "invisible"))
        visible = false;
    else if (GetWidgetAttribute(node, "visible"))
        visible = true;
    passthruMouseEvent = GetWidgetAttribute(node, "passthruMouseEvent") != nullptr;
    // Just the exact word true enables the widget, so enable 1 disables it; a missing attribute
    // counts as true.
    enabled = std::strcmp(GetWidgetAttributeText(node, "enable", "true"), "true") == 0;

    // 16. Animation.
    if (DataNode* animNode = GetWidgetAttribute(node, "anim")) {
        if (AnimationManager* manager = GetUiAnimationManager()) {
            if (Animation* made = manager->CreateAnimation(*animNode)) {
                // The old animation goes once a new one has been made, so a failed creation leaves
                // it running.
                delete animation;
                animation = made;
                animation->SetTarget(this);
            }
        }
    }

    // 17.
    evaluated = true;

    // 18. Keyboard anchor.
    if (DataNode* anchor = GetWidgetAttribute(node, "anchor")) {
        const int row = anchor->GetInt("r", -1);
        const int column = anchor->GetInt("c", -1);
        const bool shared = anchor->FindChild("shared") != nullptr;
        if (parent)
            parent->RegisterAnchor(this, row, column, shared);
        else
            LogError("Widget: anchor without a parent is skipped; id=%s", id.c_str());
        doubleHighlight = GetWidgetAttribute(node, "doubleHighlight") != nullptr;
        onSelectAction = ParseHighlightAction(GetWidgetAttributeText(node, "onSelect", "none"));
        // Without doubleHighlight both states share the onSelect effect: onSelect glow gives glow
        // for over and pushed. With it, a missing onFocus means none for pushed.
        onFocusAction = doubleHighlight ? ParseHighlightAction(GetWidgetAttributeText(node, "onFocus", "none"))
                                        : onSelectAction;
    }
}

// Draws in layers: background, then content and border under the widget's own matrix, then the
// dimming of a disabled widget on top. Nothing is drawn if the widget or an ancestor is hidden.
void Widget::Draw()
{
    if (!IsShown())
        return;
    // The background takes bounds in the parent's space, so it comes before the matrix moves to
    // the widget's corner.
    if (background)
        background->Draw(bounds);
    gl.PushMatrix();
    gl.Translatef(bounds.min.x, bounds.min.y, 0.0f);
    if (rotation != 0.0f) {
        const float halfWidth = GetWidth() * 0.5f;
        const float halfHeight = GetHeight() * 0.5f;
        // GL applies the last transform to the vertices first: the centre moves to the origin, the
        // turn happens there, and the centre moves back. For a 100 by 40 widget the point (50, 20)
        // therefore stays in place.
        gl.Translatef(halfWidth, halfHeight, 0.0f);
        gl.Rotatef(rotation * kRadiansToDegrees, 0.0f, 0.0f, 1.0f);
        gl.Translatef(-halfWidth, -halfHeight, 0.0f);
    }
    // Content that sets no colour of its own must not pick up one left by the background.
    gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawContent();
    border->Draw(bounds);
    gl.PopMatrix();
    // Dimming is for disabled widgets without content; the others are finished here.
    if (enabled || HasContent())
        return;
    // A background that can dim itself takes the place of the flat overlay below.
    if (background && background->DrawDimmed(bounds))
        return;
    const float insetX = border->GetInsetX();
    const float insetY = border->GetInsetY();
    // The overlay keeps the widget's own opacity.
    const float dimmed[4] = {bgColor[0] * 0.5f, bgColor[1] * 0.5f, bgColor[2] * 0.5f, bgColor[3]};
    // The overlay stops short of the border on both sides: width 100 with inset 3 leaves 94.
    DrawRect(bounds.min.x + insetX, bounds.min.y + insetY, GetWidth() - 2.0f * insetX, GetHeight() - 2.0f * insetY,
             dimmed);
}

bool Widget::HandleMouse(const InputEvent&)
{
    return false;
}

Widget* Widget::PickChild(const InputEvent&)
{
    return nullptr;
}

bool Widget::HandleKey(const KeyMessage&)
{
    return false;
}

// False means not handled, so BubbleAction goes on to the next ancestor.
bool Widget::HandleAction(Widget*, DataNode*)
{
    return false;
}

void Widget::Update(std::uint32_t)
{
}

void Widget::OnChildFocused(Widget*)
{
}

void Widget::AddChild(Widget*, bool)
{
}

void Widget::OnEnter()
{
    // With the pointer, an anchored widget gets its highlight by becoming the active anchor, so
    // pointer and keyboard share one focus. In the other cases the state is written directly, and
    // OnStateChanged and OnChildFocused are not called.
    if (!IsControllerNavigation() && anchorIndex != -1) {
        if (WindowServices* manager = GetUiWindowServices())
            manager->SetActiveAnchor(this, nullptr);
    } else {
        state = kStateOver;
    }
    if (enteredAction)
        DispatchAction(enteredAction);
}

// Decides first whether the highlight should outlast the leave. Each early return keeps the state
// and sends no leavedAction. With the pointer the hinge area decides, under controller navigation
// the hinge's target does, and a window waits while the manager has it pending.
void Widget::OnLeave()
{
    WindowServices* manager = GetUiWindowServices();
    const bool navigating = IsControllerNavigation();
    if (hinge && !navigating) {
        // The widget stays highlighted while the pointer is over its hinge area.
        if (manager) {
            const InputEvent& mouse = manager->GetLastMouse();
            float ox = 0.0f, oy = 0.0f;
            GetParentOrigin(ox, oy);
            // The hinge area is in the parent's space, so the parent's screen origin is taken off
            // the pointer position.
            const float x = mouse.x - ox;
            const float y = mouse.y - oy;
            if (InsideTurnedRect(hinge->area, GetAbsoluteRotation(), x, y))
                return;
        }
    } else if (hinge && hinge->target) {
        // The highlight stays while the target is over or pushed, or while the manager is just
        // activating the target, its grid, this widget or the grid this widget sits in.
        Widget* target = hinge->target;
        if (target->GetState() != kStateNormal)
            return;
        if (manager) {
            AnchorGrid* activating = manager->GetActivatingGrid();
            if (target == manager->GetActivatingAnchor() || (activating && activating->GetOwnerWidget() == target) ||
                manager->GetActivatingAnchor() == this || activating == FindOwningGrid())
                return;
        }
    } else if (IsWindow() && manager && manager->IsPending(this)) {
        return;
    }
    if (leavedAction)
        DispatchAction(leavedAction);
    // An anchored widget keeps its state here, so the leave alone does not end its highlight.
    if (anchorIndex == -1)
        state = kStateNormal;
}

bool Widget::HandleAnchorMove(int, int)
{
    return false;
}

bool Widget::Activate(int newState)
{
    SetState(newState);
    return false;
}

int Widget::GetCursor() const
{
    return kWidgetCursorArrow;
}

// More than a query: a button press that hits makes an anchored widget the active anchor and sets
// any other to pushed. The visible flag tested is the widget's own, without the ancestors that
// IsShown checks.
Widget* Widget::HitTest(const InputEvent& event)
{
    if (!enabled || !visible)
        return nullptr;
    if (!IsInside(event.x, event.y))
        return nullptr;
    if (event.type == InputEvent::kButtonDown) {
        if (anchorIndex != -1) {
            if (WindowServices* manager = GetUiWindowServices())
                manager->SetActiveAnchor(this, nullptr);
        } else {
            SetState(kStatePushed);
        }
    }
    return this;
}

Widget* Widget::FindWidget(const std::string& name)
{
    // An empty name matches nothing, so widgets without an id are not found by accident.
    return !name.empty() && name == id ? this : nullptr;
}

bool Widget::IsAnimationFinished() const
{
    return !animation || animation->IsFinished();
}

void Widget::SetColor(const float rgb[3])
{
    fgColor[0] = rgb[0];
    fgColor[1] = rgb[1];
    fgColor[2] = rgb[2];
    // The three-component form makes the colour opaque; SetColorRGBA takes the alpha as given.
    fgColor[3] = 1.0f;
}

void Widget::SetColorRGBA(const float rgba[4])
{
    std::memcpy(fgColor, rgba, sizeof(fgColor));
}

// Passes the request up until an override takes it; at a root that has none it is dropped
// silently.
void Widget::RegisterAnchor(Widget* anchor, int row, int column, bool shared)
{
    if (parent)
        parent->RegisterAnchor(anchor, row, column, shared);
}

// ---- Geometry ----

void Widget::SetBounds(float x0, float y0, float x1, float y1)
{
    bounds = Rect(x0, y0, x1, y1);
    // A new size may move the contents. SetPosition and Move keep the size and do not lay out
    // again.
    Layout();
}

void Widget::SetPosition(float x, float y)
{
    const float width = GetWidth();
    const float height = GetHeight();
    bounds = Rect(x, y, x + width, y + height);
}

void Widget::Move(float dx, float dy)
{
    bounds.min.x += dx;
    bounds.min.y += dy;
    bounds.max.x += dx;
    bounds.max.y += dy;
}

// Adds the screen position of this widget's corner to x and y, so callers start from 0, 0. It
// recurses to the root first and then adds each offset turned by its parent's rotation: under a
// root at (100, 50) turned a quarter, a child at (10, 0) lands at (100, 60).
void Widget::LocalToScreen(float& x, float& y) const
{
    if (!parent) {
        x += bounds.min.x;
        y += bounds.min.y;
        return;
    }
    parent->LocalToScreen(x, y);
    const float r = parent->rotation;
    const float c = std::cos(r), s = std::sin(r);
    x += c * bounds.min.x - s * bounds.min.y;
    y += s * bounds.min.x + c * bounds.min.y;
}

void Widget::GetParentOrigin(float& x, float& y) const
{
    x = 0.0f;
    y = 0.0f;
    if (parent)
        parent->LocalToScreen(x, y);
}

void Widget::GetScreenRect(int rect[4]) const
{
    float ax = 0.0f, ay = 0.0f;
    LocalToScreen(ax, ay);
    float sx = 1.0f, sy = 1.0f;
    int left = 0, top = 0, right = 0, bottom = 0;
    UiContext* hooks = GetUiContext();
    // Without a device, a context or a virtual screen of non-zero size the scale stays 1, which
    // also prevents a division by zero.
    if (gRenderDevice && hooks && hooks->GetVirtualScreen(left, top, right, bottom) && right != left && top != bottom) {
        const std::int32_t* viewport = gRenderDevice->GetViewport();
        // Virtual units to viewport pixels: 1600 pixels over 800 units give 2, so a widget at x 10
        // with width 100 covers 20 to 220.
        sx = static_cast<float>(viewport[2] - viewport[0]) / static_cast<float>(right - left);
        sy = static_cast<float>(viewport[1] - viewport[3]) / static_cast<float>(top - bottom);
    }
    rect[0] = static_cast<int>(sx * ax);
    rect[3] = static_cast<int>(sy * ay);
    // The order is left, top, right, bottom, with the top above the bottom in value. Position and
    // size are cut to integers separately: at scale 1, left 10.6 and width 10.6 give 10 and 20,
    // not 21.
    rect[1] = static_cast<int>(sy * GetHeight()) + rect[3];
    rect[2] = static_cast<int>(sx * GetWidth()) + rect[0];
}

float Widget::GetAbsoluteRotation() const
{
    float sum = 0.0f;
    for (const Widget* w = this; w; w = w->parent)
        sum += w->rotation;
    return sum;
}

// Takes the point in the parent's space, where bounds are given.
bool Widget::IsInside(float x, float y) const
{
    return InsideTurnedRect(bounds, GetAbsoluteRotation(), x, y);
}

bool Widget::IsShown() const
{
    for (const Widget* w = this; w; w = w->parent) {
        if (!w->visible)
            return false;
    }
    return true;
}

bool Widget::IsSelfOrDescendantOf(const Widget* widget) const
{
    for (const Widget* w = this; w; w = w->parent) {
        if (w == widget)
            return true;
    }
    return false;
}

// ---- Look ----

void Widget::SetBackground(WidgetDrawable* drawable)
{
    // The new reference is taken before the old one goes; setting the same drawable again could
    // otherwise destroy it.
    if (drawable)
        drawable->AddRef();
    SafeRelease(background);
    background = drawable;
}

void Widget::SetBackgroundColor(const float rgba[4])
{
    // The drawable paints the colour, while bgColor is what GetBgColor reports, children inherit
    // and Draw dims.
    SetBgColor(rgba);
    SetBackgroundColorDrawable(rgba);
}

void Widget::SetBackgroundColorDrawable(const float rgba[4])
{
    auto* drawable = new ColorDrawable(rgba);
    SetBackground(drawable);
    // SetBackground took its own reference, so the creator's is given back and the widget remains
    // the holder.
    drawable->Release();
}

void Widget::SetBackgroundImage(const char* path)
{
    auto* drawable = new ImageDrawable(path, nullptr, 0, 1.0f);
    SetBackground(drawable);
    drawable->Release();
}

void Widget::SetBackgroundMaterial(Material* material)
{
    auto* drawable = new MaterialDrawable(material);
    SetBackground(drawable);
    drawable->Release();
}

void Widget::SetBgColor(const float rgba[4])
{
    std::memcpy(bgColor, rgba, sizeof(bgColor));
}

void Widget::SetBorder(BorderDrawable* newBorder)
{
    // Refusing null keeps the rule that a widget has a border.
    if (!newBorder)
        return;
    newBorder->AddRef();
    SafeRelease(border);
    border = newBorder;
}

void Widget::SetBorderStyle(const char* style)
{
    border->SetStyle(style);
}

void Widget::SetFont(const char* name)
{
    // GetFont hands over a reference, so none is added; SetFontObject adds one because its caller
    // keeps its own.
    Font* named = ::GetFont(name);
    SafeRelease(font);
    font = named;
}

void Widget::SetFontObject(Font* newFont)
{
    if (newFont)
        newFont->AddRef();
    SafeRelease(font);
    font = newFont;
}

// Copies the parent's style as it is now; later changes to the parent do not follow. A root takes
// left alignment and the default font but keeps its colours. The evaluated flag drops until Eval
// sets it again.
void Widget::InheritStyle()
{
    if (parent) {
        std::memcpy(fgColor, parent->GetColor(), sizeof(fgColor));
        std::memcpy(bgColor, parent->bgColor, sizeof(bgColor));
        align = parent->align;
        SetFontObject(parent->font);
    } else {
        align = kAlignLeft;
        SetFont("default");
    }
    evaluated = false;
}

void Widget::SetSound(bool enabledSound, const char* name)
{
    soundEnabled = enabledSound;
    // Switching the sound off keeps the stored name.
    if (enabledSound)
        sound = name ? name : "";
}

void Widget::PlaySound()
{
    if (soundEnabled && !sound.empty())
        Sound::PlayOnce(sound.c_str());
}

// ---- State and focus ----

bool Widget::SetState(int newState)
{
    // An unchanged state succeeds without notifying anyone.
    if (newState == state)
        return true;
    const int oldState = state;
    state = newState;
    // The new state is already stored when OnStateChanged runs and stays even if that returns
    // false; the refusal just keeps the parent from being told.
    if (!OnStateChanged(oldState))
        return false;
    if (parent && newState != kStateNormal)
        parent->OnChildFocused(this);
    return true;
}

AnchorGrid* Widget::FindAnchorGrid() const
{
    for (const Widget* w = this; w; w = w->parent) {
        if (AnchorGrid* grid = w->GetAnchorGrid())
            return grid;
    }
    return nullptr;
}

// Starts at the parent, so a widget with a grid of its own gets the grid it is placed in.
AnchorGrid* Widget::FindOwningGrid() const
{
    return parent ? parent->FindAnchorGrid() : nullptr;
}

void Widget::FocusInOwningGrid()
{
    if (AnchorGrid* grid = FindOwningGrid())
        grid->FocusOwnerOn(this);
}

void Widget::SetHinge(DataNode* node)
{
    if (!node || std::strcmp(node->Name(), "hinge") != 0)
        return;
    delete hinge;
    hinge = new Hinge();
    if (DataNode* box = node->FindChild("bounds")) {
        const float x = box->GetFloat("x", 0.0f);
        const float y = box->GetFloat("y", 0.0f);
        hinge->area = Rect(x, y, x + box->GetFloat("width", 0.0f), y + box->GetFloat("height", 0.0f));
    }
    DataNode* target = node->FindChild("target");
    // A hinge with an area but no target still serves the pointer case in OnLeave. The same holds
    // when the named grid is not found.
    if (!target)
        return;
    const char* gridName = target->GetString("anchorNode", "");
    WindowServices* manager = GetUiWindowServices();
    AnchorGrid* grid = manager ? manager->FindAnchorNode(gridName) : nullptr;
    if (!grid) {
        LogError("Widget: hinge target has no anchor grid; id=%s anchorNode=%s", id.c_str(), gridName);
        return;
    }
    // An anchor picks the widget at that row and column; without one the target is the widget that
    // owns the grid.
    if (DataNode* anchor = target->FindChild("anchor"))
        hinge->target = grid->GetAnchorAt(anchor->GetInt("r", -1), anchor->GetInt("c", -1), false);
    else
        hinge->target = grid->GetOwnerWidget();
}

void Widget::StopAnimation()
{
    if (!animation)
        return;
    // Taken out of the manager before deletion, so that the manager does not keep a pointer to it.
    if (AnimationManager* manager = GetUiAnimationManager())
        manager->Remove(animation);
    delete animation;
    animation = nullptr;
}

// The names pair up crosswise: over uses onSelect, pushed uses onFocus.
int Widget::CurrentHighlightAction() const
{
    if (state == kStateOver)
        return onSelectAction;
    if (state == kStatePushed)
        return onFocusAction;
    return kHighlightNone;
}

// ---- Actions ----

void Widget::SetAction(DataNode* node)
{
    // Setting the same node again would otherwise delete it and keep the dead pointer. The widget
    // takes ownership of the node, and null clears the action.
    if (node == action)
        return;
    delete action;
    action = node;
}

// The node is a container: each of its children bubbles up as an action of its own, whether or not
// the one before was handled. A null node still sends one null action.
void Widget::DispatchAction(DataNode* node)
{
    if (!node) {
        BubbleAction(this, nullptr);
        return;
    }
    // A copy: a handler may replace or delete the widget's own node while the dispatch runs.
    std::unique_ptr<DataNode> copy(node->Clone());
    for (DataNode* child = copy->FirstChild(); child; child = child->Next())
        BubbleAction(this, child);
}

void Widget::SendAction(const char* format, ...)
{
    char text[kMaxActionText];
    va_list args;
    va_start(args, format);
    // The formatted text has to fit in kMaxActionText characters, terminator included.
    SafeVsnprintf(text, sizeof(text), format, args);
    va_end(args);
    DataNode actions("__none__");
    actions.ParseText(text);
    // The node can live on the stack because DispatchAction works on a clone and finishes before
    // returning.
    DispatchAction(&actions);
}

// Asks the ancestors from the parent upwards, not the widget itself, and stops at the first that
// returns true. What none of them takes goes to the context.
bool Widget::BubbleAction(Widget* source, DataNode* actionNode)
{
    for (Widget* w = parent; w; w = w->parent) {
        if (w->HandleAction(source, actionNode))
            return true;
    }
    UiContext* hooks = GetUiContext();
    return hooks ? hooks->DispatchAction(source, actionNode) : false;
}

void Widget::NotifyListeners(DataNode* node)
{
    if (!node)
        return;
    // A handler may change the listener list while the loop runs, so a copy is walked. Unlike
    // bubbling, a listener that returns true does not stop the others.
    const std::vector<Widget*> snapshot = listeners;
    std::unique_ptr<DataNode> copy(node->Clone());
    for (Widget* listener : snapshot) {
        for (DataNode* child = copy->FirstChild(); child; child = child->Next())
            listener->HandleAction(this, child);
    }
}

// Follows the first child at each level, so buy ( car ( red ) ) gives a0 buy, a1 car and a2 red.
// Outputs beyond the end, here a3, keep their old values, so callers should pass them in empty.
void Widget::SplitActionArgs(DataNode* actionNode, std::string& a0, std::string& a1, std::string& a2,
                             std::string& a3)
{
    if (!actionNode)
        return;
    a0 = actionNode->Name();
    DataNode* first = actionNode->FirstChild();
    if (!first)
        return;
    a1 = first->Name();
    DataNode* second = first->FirstChild();
    if (!second)
        return;
    a2 = second->Name();
    DataNode* third = second->FirstChild();
    if (third)
        a3 = third->Name();
}

// ---- Mouse capture and clipping ----

void Widget::CaptureMouse()
{
    if (WindowServices* manager = GetUiWindowServices())
        manager->AddCapture(this);
}

void Widget::ReleaseMouse()
{
    if (WindowServices* manager = GetUiWindowServices())
        manager->RemoveCapture(this);
}

bool Widget::PushClip(float left, float bottom, float right, float top)
{
    WindowServices* manager = GetUiWindowServices();
    if (!manager)
        return false;
    float ax = 0.0f, ay = 0.0f;
    LocalToScreen(ax, ay);
    const float insetX = border->GetInsetX();
    const float insetY = border->GetInsetY();
    // The arguments are margins inside the border. With the corner at x 100, width 200, inset 2,
    // left 5 and right 10, the clip runs from 107 to 288.
    return manager->PushClipRect(Rect(ax + insetX + left, ay + insetY + bottom, ax + GetWidth() - insetX - right,
                                      ay + GetHeight() - insetY - top));
}

void Widget::PopClip()
{
    if (WindowServices* manager = GetUiWindowServices())
        manager->PopClipRect();
}

// ---- Drawing helpers ----

void Widget::DrawTriangle(const Vector2& p1, const Vector2& p2, const Vector2& p3) const
{
    // Triangles and lines cannot join the quad batch, so GL is prepared directly.
    BeginUiDrawing(0);
    gl.Color4f(fgColor[0], fgColor[1], fgColor[2], 1.0f);
    gl.Begin(GL_TRIANGLES);
    gl.Vertex2f(p1.x, p1.y);
    gl.Vertex2f(p2.x, p2.y);
    gl.Vertex2f(p3.x, p3.y);
    gl.End();
}

void Widget::DrawFrames(const Vector2& p1, const Vector2& p2, int n) const
{
    BeginUiDrawing(0);
    gl.Color4f(fgColor[0], fgColor[1], fgColor[2], 1.0f);
    for (int i = 0; i < n; ++i) {
        // Each loop lies one unit further in: n 3 draws insets 0, 1 and 2, and n 0 draws nothing.
        const float inset = static_cast<float>(i);
        gl.Begin(GL_LINE_LOOP);
        gl.Vertex2f(p1.x + inset, p1.y + inset);
        gl.Vertex2f(p2.x - inset, p1.y + inset);
        gl.Vertex2f(p2.x - inset, p2.y - inset);
        gl.Vertex2f(p1.x + inset, p2.y - inset);
        gl.End();
    }
}

void Widget::DrawRect(float x, float y, float w, float h, const float rgba[4])
{
    BeginUiQuads(0);
    DrawUiQuad(x, y, x + w, y + h, rgba);
}

void Widget::DrawGradation(const Rect& r)
{
    Texture* gradation = gRenderDevice ? gRenderDevice->GetLineGradationTexture() : nullptr;
    static const float kU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static const float kV[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Without a device or gradation texture the name is 0, and a plain white quad appears.
    BeginUiQuads(1, gradation ? gradation->GetGlName() : 0);
    DrawUiTexturedQuad(r.min.x, r.min.y, r.max.x, r.max.y, kU, kV, kWhite);
}

Material* Widget::CreateTextureMaterial(const char* texture)
{
    auto* material = new StandardMaterial();
    DataNode definition("__none__");
    // A null name becomes an empty one before formatting. If the text does not parse, the material
    // falls back to its default.
    if (definition.ParseTextf("material ( prt vertex, diffuse ( texture (map '%s') ) )", texture ? texture : "") &&
        definition.FirstChild())
        material->Load(definition.FirstChild());
    else
        material->LoadDefault();
    return material;
}

// Here f is a fraction, not a percentage: 0.25 of a parent 800 wide is 200. Without a parent the
// virtual screen stands in.
float Widget::ScaleToParentWidth(const Widget* parentWidget, float f)
{
    if (parentWidget)
        return f * parentWidget->GetWidth();
    float width = 0.0f, height = 0.0f;
    GetVirtualScreenSize(width, height);
    return f * width;
}

float Widget::ScaleToParentHeight(const Widget* parentWidget, float f)
{
    if (parentWidget)
        return f * parentWidget->GetHeight();
    float width = 0.0f, height = 0.0f;
    GetVirtualScreenSize(width, height);
    return f * height;
}

float Widget::ParseHeightValue(const Widget* parentWidget, const char* text)
{
    if (!text)
        return 0.0f;
    const float value = static_cast<float>(std::atof(text));
    const std::size_t length = std::strlen(text);
    // With a parent 400 high, 50% gives 200 and 50 gives 50. The sign has to be the last
    // character; with a space after it the number is taken as units.
    if (length > 0 && text[length - 1] == '%')
        return ScaleToParentHeight(parentWidget, value / 100.0f);
    return value;
}

void Widget::PositionInAncestor(const Widget* ancestor, Vector2& p) const
{
    for (const Widget* w = this; w; w = w->parent) {
        // The ancestor's own corner is included, unturned, and ends the walk. If ancestor is null
        // or not in the chain, the offsets up to the root are added.
        if (w == ancestor) {
            p.x += w->bounds.min.x;
            p.y += w->bounds.min.y;
            return;
        }
        // Each offset once, turned by the parent's rotation.
        const float turn = w->parent ? w->parent->rotation : 0.0f;
        const float c = std::cos(turn);
        const float s = std::sin(turn);
        p.x += c * w->bounds.min.x - s * w->bounds.min.y;
        p.y += s * w->bounds.min.x + c * w->bounds.min.y;
    }
}
