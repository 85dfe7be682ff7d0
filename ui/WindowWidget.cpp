/*
 * Builds a window's widget tree from its definition node and then passes drawing, mouse, keyboard,
 * focus and animation work down that tree. Eval makes the anchor grid first, then the children
 * through EvalChildren, then resolves the focus name, since each step relies on the one before.
 * Two lists carry the tree: drawList holds the children in drawing order, shared ones included,
 * and ownedChildren holds those the window deletes. Events go down from parent to child, while
 * focus changes go up through OnChildFocused until a window without a parent reports to the window
 * manager. File-wide counters limit how deep and how large one definition can grow while it is
 * evaluated.
 */
#include "ui/WindowWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "device/InputEvent.h"
#include "device/InputSystem.h"
#include "render/Animation.h"
#include "render/AnimationManager.h"
#include "ui/AnchorGrid.h"
#include "ui/ClassFactory.h"
#include "ui/KeyMessage.h"
#include "ui/UiContext.h"
#include "ui/WidgetData.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int kWindowCursorArrow = 4;
constexpr int kWindowCursorMove = 6;

// The definitions whose children are being made, outermost first, and the widgets made since
// the outermost began. A definition that makes itself again through "inst" (directly or through
// others) would nest until the stack runs out, and definitions that each make several copies of
// the next multiply: both are refused.
std::vector<const DataNode*> gWindowEvalStack;
// Counts across the whole outermost evaluation, nested windows included, so the limit holds for
// the total and not for each window.
int gWidgetsMade = 0;
bool gBudgetReported = false;

// Keeps node on the evaluation stack for the lifetime of the object. The destructor pops it, so an
// early return from EvalChildren leaves the stack balanced.
struct WindowEvalScope {
    explicit WindowEvalScope(const DataNode* node)
    {
        // An empty stack means a new outermost evaluation, which starts with a full budget and may
        // log the limit again. Nested scopes must not reset these, or a multiplying definition
        // would never reach the limit.
        if (gWindowEvalStack.empty()) {
            gWidgetsMade = 0;
            gBudgetReported = false;
        }
        gWindowEvalStack.push_back(node);
    }
    ~WindowEvalScope() { gWindowEvalStack.pop_back(); }
};

// Compares node addresses, not ids: a definition counts as running only if this very node is on
// the stack.
bool IsBeingEvaluated(const DataNode* definition)
{
    return std::find(gWindowEvalStack.begin(), gWindowEvalStack.end(), definition) != gWindowEvalStack.end();
}

// A new widget of className while the budget lasts.
Widget* MakeChild(const char* className, const std::string& windowId)
{
    Widget* widget = CreateWidget(className);
    if (!widget)
        return nullptr;
    // The count is raised before the test, so widget number 20000 is still returned and number
    // 20001 is deleted again. Later requests in the same evaluation also get null, but only the
    // first one is logged.
    if (++gWidgetsMade > WindowWidget::kMaxWidgetsMade) {
        if (!gBudgetReported)
            LogError("WindowWidget: definition makes too many widgets; window=%s limit=%d", windowId.c_str(),
                     WindowWidget::kMaxWidgetsMade);
        gBudgetReported = true;
        delete widget;
        return nullptr;
    }
    return widget;
}

// Null both when the key is missing and when the child has no value to give, so callers need one
// test only.
const char* ChildValue(DataNode* node, const char* key)
{
    DataNode* child = node->FindChild(key);
    return child ? child->Value(nullptr) : nullptr;
}

// Plays the close animations of the children (and, through child windows, of theirs); true
// when one was started.
bool PlayChildCloseAnimations(const std::vector<Widget*>& children, AnimationManager* manager)
{
    bool started = false;
    for (Widget* child : children) {
        Animation* anim = child->GetAnimation();
        if (anim && anim->PlaysOnClose() && manager) {
            manager->Play(anim, false);
            started = true;
        }
        // The recursive call stands left of the || so that it runs even when started is already
        // true. The other way round, the first animation found would keep later child windows from
        // playing theirs.
        if (child->IsWindow())
            started = PlayChildCloseAnimations(static_cast<WindowWidget*>(child)->GetChildren(), manager) || started;
    }
    return started;
}

}  // namespace

WindowWidget::WindowWidget()
{
    visible = false;
}

WindowWidget::~WindowWidget()
{
    // Called from a destructor, this runs WindowWidget's own version, not an override in a derived
    // class, whose part is already destroyed. The grid is deleted last because DeleteChildren
    // still clears it.
    DeleteChildren();
    delete onOpen;
    delete onClose;
    delete anchorGrid;
}

void WindowWidget::OnAnimationStart(Animation* started)
{
    // Opening plays the animation forward and closing plays it backward. So a forward start shows
    // the window, and a backward end in OnAnimationEnd hides it; other animations are ignored.
    if (started && started == animation && started->IsForward())
        visible = true;
}

void WindowWidget::OnAnimationEnd(Animation* ended)
{
    if (ended && ended == animation && !ended->IsForward())
        visible = false;
}

void WindowWidget::Eval(DataNode* node)
{
    Widget::Eval(node);
    if (!node)
        return;
    // The grid has to exist before the children are evaluated, because RegisterAnchor adds an
    // anchor to it only when it is there. Deleting the old grid first lets Eval run again on the
    // same window.
    if (DataNode* anchorNode = GetWidgetAttribute(node, "anchorNode")) {
        delete anchorGrid;
        anchorGrid = new AnchorGrid(this);
        anchorGrid->Load(anchorNode);
    }
    EvalChildren(node);
    // Looked up only after EvalChildren, since FindWidget searches the children just made. A name
    // that matches nothing clears both focus pointers; without the attribute they stay as they
    // were.
    if (const char* focusName = GetWidgetAttributeText(node, "focus", nullptr)) {
        Widget* found = FindWidget(focusName);
        // The window's own id would make it its own focus: keys would go round without end.
        if (found == this) {
            LogError("WindowWidget: focus names the window itself; window=%s", id.c_str());
            found = nullptr;
        }
        defaultFocusChild = found;
        focusChild = found;
    }
    if (anchorGrid && focusChild)
        focusChild->SetState(kStatePushed);
    // An unknown word gives kPopupNone, while a missing attribute leaves the current mode alone,
    // so a mode set through SetPopupMode survives.
    if (const char* popup = GetWidgetAttributeText(node, "popup", nullptr)) {
        if (std::strcmp(popup, "modal") == 0)
            popupMode = kPopupModal;
        else if (std::strcmp(popup, "modeless") == 0)
            popupMode = kPopupModeless;
        else if (std::strcmp(popup, "modelessGenuine") == 0)
            popupMode = kPopupModelessGenuine;
        else
            popupMode = kPopupNone;
    }
    // The window keeps its own clone, which its destructor deletes, so the action does not depend
    // on how long the definition node lives.
    if (DataNode* open = GetWidgetAttribute(node, "onOpen")) {
        delete onOpen;
        onOpen = open->Clone();
    }
    if (DataNode* close = GetWidgetAttribute(node, "onClose")) {
        delete onClose;
        onClose = close->Clone();
    }
    // For these three flags only the presence of the key counts. Its value is not read, so
    // "movable 0" still makes the window movable.
    alwaysTop = node->FindChild("alwaysTop") != nullptr;
    movable = node->FindChild("movable") != nullptr;
    frontable = node->FindChild("frontable") != nullptr;
}

bool WindowWidget::AttachShared(Widget* widget, const char* className, const char* ref)
{
    // A shared widget that holds this window would become its own ancestor.
    if (IsSelfOrDescendantOf(widget)) {
        LogError("WindowWidget: shared widget would contain itself; class=%s ref=%s window=%s", className, ref,
                 id.c_str());
        return false;
    }
    AttachChild(widget, false);
    return true;
}

void WindowWidget::EvalChildren(DataNode* node)
{
    if (!node)
        return;
    // The node is pushed before the depth test, so the size includes this window: level 64 is
    // still evaluated and level 65 is refused.
    WindowEvalScope scope(node);
    if (static_cast<int>(gWindowEvalStack.size()) > kMaxNesting) {
        LogError("WindowWidget: windows nested too deeply; window=%s path=%s", id.c_str(), node->PathName().c_str());
        return;
    }
    for (DataNode* child = node->FirstChild(); child; child = child->Next()) {
        const char* className = child->Name();
        const char* ref = ChildValue(child, "ref");
        const char* inst = ChildValue(child, "inst");
        if (!ref && !inst) {
            // Attribute keys share the node with child widgets: a name no class is registered
            // under is one of them.
            Widget* widget = MakeChild(className, id);
            if (!widget)
                continue;
            // Attached before it is evaluated, so the child's Eval can already reach its parent.
            // The window owns it from here on, even if its definition turns out to be incomplete.
            AddChild(widget, false);
            widget->Eval(child);
            continue;
        }
        // A child with both keys is handled as "ref"; "inst" counts only when "ref" is absent.
        if (!ref) {
            DataNode* definition = FindDefinitionById(className, inst);
            if (!definition) {
                LogError("'%s' instance '%s' not found", className, inst);
                continue;
            }
            // Example: definition A holds an "inst" of B, and B holds an "inst" of A. While B's
            // children are made the stack is A, B, so the inner A is found there and skipped; the
            // rest of B is still built.
            if (IsBeingEvaluated(definition)) {
                LogError("WindowWidget: instance holds itself; class=%s inst=%s window=%s", className, inst, id.c_str());
                continue;
            }
            Widget* widget = MakeChild(className, id);
            if (!widget)
                continue;
            AddChild(widget, false);
            widget->Eval(definition);
            continue;
        }
        WindowManager* manager = GetUiWindowManager();
        if (!manager) {
            // Shared widgets belong to the window manager's registry; without one there is none.
            LogError("'%s' reference '%s' not found", className, ref);
            continue;
        }
        // The first window to name a shared widget makes and registers it, and later windows
        // attach the same object. It goes through AttachChild and never into ownedChildren, so no
        // window deletes it.
        Widget* widget = manager->FindInstance(className, ref);
        if (!widget) {
            widget = MakeChild(className, id);
            if (!widget)
                continue;
            // Registered before it is attached, so a widget the registry refuses can be deleted
            // without leaving a pointer in drawList.
            if (!manager->RegisterInstance(className, ref, widget)) {
                LogError("%s.%s.%s already exists", className, ref, id.c_str());
                delete widget;
                continue;
            }
            AttachChild(widget, false);
        } else if (!AttachShared(widget, className, ref)) {
            continue;
        }
        // A shared widget is evaluated once, by whichever window gets there first. By then it is
        // registered and attached, so if its own definition names it again, FindInstance returns
        // it and AttachShared sees the loop through the parent links.
        if (!widget->IsEvaluated()) {
            DataNode* definition = FindDefinitionById(className, ref);
            if (!definition)
                LogError("'%s' reference '%s' not found", className, ref);
            else
                widget->Eval(definition);
        }
    }
}

void WindowWidget::AddChild(Widget* child, bool front)
{
    if (!child) {
        LogError("invalid widget is added to window %s.", id.c_str());
        return;
    }
    AttachChild(child, front);
    ownedChildren.push_back(child);
}

void WindowWidget::AttachChild(Widget* child, bool front)
{
    if (!child)
        return;
    child->SetParent(this);
    if (front)
        drawList.insert(drawList.begin(), child);
    else
        drawList.push_back(child);
}

void WindowWidget::DeleteChildren()
{
    WindowManager* manager = GetUiWindowManager();
    // A child's destructor may look for its siblings through the window: unlink first.
    std::vector<Widget*> owned;
    // Shared widgets are merely dropped from drawList here; only the owned ones in the local list
    // are deleted below.
    owned.swap(ownedChildren);
    drawList.clear();
    focusChild = nullptr;
    defaultFocusChild = nullptr;
    for (Widget* child : owned) {
        // The manager must let go of its active anchor before the widget is deleted, or it would
        // keep a dangling pointer. Anchors deeper down are covered when a child window's
        // destructor runs this same method.
        if (manager && manager->GetActiveAnchor() == child)
            manager->SetActiveAnchor(nullptr, nullptr);
        delete child;
    }
    if (anchorGrid)
        anchorGrid->Clear();
}

void WindowWidget::DrawContent()
{
    for (Widget* child : drawList) {
        // Modal child windows are drawn by the window manager, above everything else.
        if (child->IsWindow() && static_cast<WindowWidget*>(child)->GetPopupMode() == kPopupModal)
            continue;
        child->Draw();
    }
}

void WindowWidget::Layout()
{
    // Modal child windows are laid out here too, although DrawContent leaves them out.
    for (Widget* child : drawList)
        child->Layout();
}

void WindowWidget::RefreshMetrics()
{
    for (Widget* child : drawList)
        child->RefreshMetrics();
}

bool WindowWidget::HandleMouse(const InputEvent& event)
{
    // There is no return after a drag step: the event goes on to the hit test below, which uses
    // the position just set. Example: a press at x 130 on a window whose left edge is 100 stores
    // offset 30, so a move to 150 puts the edge at 120.
    if (movable && dragging) {
        if (event.type == InputEvent::kButtonUp) {
            ReleaseMouse();
            dragging = false;
        } else if (event.type == InputEvent::kMove) {
            float x = event.x - dragOffsetX;
            float y = event.y - dragOffsetY;
            int left = 0, top = 0, right = 0, bottom = 0;
            UiContext* hooks = GetUiContext();
            if (hooks && hooks->GetVirtualScreen(left, top, right, bottom)) {
                // A dragged window stays on the screen; one larger than the screen keeps its
                // left or bottom edge on the screen's.
                x = std::min(x, static_cast<float>(right) - GetWidth());
                y = std::min(y, static_cast<float>(top) - GetHeight());
                x = std::max(x, static_cast<float>(left));
                y = std::max(y, static_cast<float>(bottom));
            }
            SetPosition(x, y);
        }
    }
    if (!HitTest(event))
        return false;
    InputEvent local = event;
    // Child bounds are relative to this window's lower-left corner, so the children get a shifted
    // copy and the caller's event stays unchanged.
    local.Translate(bounds.min.x, bounds.min.y);
    Widget* taker = nullptr;
    // A snapshot: a handler may add or remove children while it runs.
    const std::vector<Widget*> children = drawList;
    // Walks backward because the last child is drawn on top. The first one that is hit and also
    // handles the event ends the search; a child that declines lets the one beneath it try.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->HitTest(local) && (*it)->HandleMouse(local)) {
            taker = *it;
            break;
        }
    }
    if (!taker) {
        // Dragging starts only when no child took the press, so buttons on a movable window still
        // work. The capture is held until the button-up branch above releases it.
        if (event.type == InputEvent::kButtonDown && movable) {
            CaptureMouse();
            dragging = true;
            dragOffsetX = event.x - bounds.min.x;
            dragOffsetY = event.y - bounds.min.y;
        }
        return !passthruMouseEvent;
    }
    // The event is consumed unless both the window and the child that took it are marked to pass
    // the mouse through. Otherwise the hover state is updated below and false is returned, so the
    // caller may offer the event elsewhere.
    if (!(passthruMouseEvent && taker->IsPassthruMouseEvent()))
        return true;
    if (taker->GetAnchorIndex() != -1) {
        WindowManager* manager = GetUiWindowManager();
        if (manager && manager->IsHoverAllowed()) {
            manager->SetActiveAnchor(taker, nullptr);
        } else if (manager) {
            // With hover not allowed, the active anchor stays put and only the look changes. The
            // previously hovered widget goes back to normal unless it is the active anchor, which
            // must keep its highlight.
            Widget* hovered = manager->GetHovered();
            if (hovered && hovered != taker && hovered != manager->GetActiveAnchor())
                hovered->SetStateDirect(kStateNormal);
            taker->SetStateDirect(kStateOver);
        }
    }
    return false;
}

Widget* WindowWidget::PickChild(const InputEvent& event)
{
    InputEvent local = event;
    local.Translate(bounds.min.x, bounds.min.y);
    // Returns the deepest widget under the pointer, topmost first. When a hit child has nothing
    // further inside, the child itself is the answer; null means no child was hit.
    for (auto it = drawList.rbegin(); it != drawList.rend(); ++it) {
        if ((*it)->HitTest(local)) {
            Widget* picked = (*it)->PickChild(local);
            return picked ? picked : *it;
        }
    }
    return nullptr;
}

bool WindowWidget::HandleKey(const KeyMessage& message)
{
    // The focus child gets the key before Tab handling, so a child that uses Tab itself keeps it.
    // A focus child in the normal state is only remembered, not active, and is skipped.
    if (focusChild && focusChild->GetState() != kStateNormal && focusChild->HandleKey(message))
        return true;
    UiContext* hooks = GetUiContext();
    const bool tabNavigation = hooks ? hooks->IsTabNavigation() : true;
    // Tab counts as handled even when MoveFocus finds no child to accept it. Without a toolkit
    // context, Tab navigation is taken to be on.
    if (tabNavigation && message.message == kWmKeyDown && message.wParam == static_cast<std::uintptr_t>(kVkTab)) {
        MoveFocus(IsVirtualKeyDown(kVkShift) ? -1 : 1);
        return true;
    }
    return false;
}

void WindowWidget::MoveFocus(int direction)
{
    if (anchorGrid) {
        // A window with an anchor grid moves by its grid, not by Tab order.
        if (defaultFocusChild)
            focusChild = defaultFocusChild;
        return;
    }
    const int count = static_cast<int>(drawList.size());
    if (count < 2)
        return;
    auto found = std::find(drawList.begin(), drawList.end(), focusChild);
    const int current = found == drawList.end() ? -1 : static_cast<int>(found - drawList.begin());
    for (int step = 1; step < count; ++step) {
        int candidate;
        if (current >= 0)
            candidate = ((current + step * direction) % count + count) % count;
        else
            candidate = direction > 0 ? step - 1 : count - step;
        // The candidate's parent takes the focus through OnChildFocused.
        if (drawList[static_cast<std::size_t>(candidate)]->SetState(kStateOver))
            return;
    }
}

bool WindowWidget::OnStateChanged(int)
{
    // Copied because the calls below can lead back into this window through OnChildFocused and
    // change state; the rest of the method must act on one value.
    const int newState = state;
    if (focusChild) {
        // A pushed window passes only the over state to its focus child, so pressing the window
        // does not press the child. Other states are passed on unchanged.
        focusChild->SetState(newState == kStatePushed ? kStateOver : newState);
        // Losing the focus returns the window to its "focus" child. A window that is, or lies
        // inside, a tabbedWindow keeps the child that had it last.
        if (newState == kStateNormal && !FindAncestorOfType("tabbedWindow"))
            focusChild = defaultFocusChild;
    }
    if (newState == kStateNormal) {
        OnLeave();
        return true;
    }
    if (!focusChild)
        MoveFocus(1);
    // The focus is reported one level at a time; only the window without a parent tells the
    // manager.
    if (parent)
        parent->OnChildFocused(this);
    else if (WindowManager* manager = GetUiWindowManager())
        manager->SetFocus(this);
    return true;
}

void WindowWidget::OnChildFocused(Widget* child)
{
    // Set directly rather than through SetState, which would run OnStateChanged and pass a state
    // down to the focus child that is about to be replaced.
    if (state == kStateNormal)
        state = kStateOver;
    if (focusChild != child) {
        Widget* old = focusChild;
        // The new child is stored before the old one is reset, so code reached from the old
        // child's state change already sees the new focus.
        focusChild = child;
        if (old)
            old->SetState(kStateNormal);
    }
    if (parent)
        parent->OnChildFocused(this);
    else if (WindowManager* manager = GetUiWindowManager())
        manager->SetFocus(this);
}

void WindowWidget::SetFocusChild(Widget* child)
{
    // A pushed child stays pushed instead of dropping back to over. Null just clears the pointer
    // and sends no state change to the former focus child.
    if (child)
        child->SetState(child->GetState() == kStatePushed ? kStatePushed : kStateOver);
    focusChild = child;
}

int WindowWidget::GetCursor() const
{
    return movable ? kWindowCursorMove : kWindowCursorArrow;
}

Widget* WindowWidget::FindWidget(const std::string& name)
{
    // The window's own match comes first, then a depth-first search in drawing order, so with
    // duplicate ids the child drawn earliest is found.
    if (Widget* self = Widget::FindWidget(name))
        return self;
    for (Widget* child : drawList) {
        if (Widget* found = child->FindWidget(name))
            return found;
    }
    return nullptr;
}

bool WindowWidget::Contains(const Widget* widget) const
{
    if (widget == this)
        return true;
    for (const Widget* child : drawList) {
        if (child->Contains(widget))
            return true;
    }
    return false;
}

bool WindowWidget::IsAnimationFinished() const
{
    // Finished means the window's own animation and those of its whole subtree, so a single
    // running child keeps the answer false.
    if (!Widget::IsAnimationFinished())
        return false;
    for (const Widget* child : drawList) {
        if (!child->IsAnimationFinished())
            return false;
    }
    return true;
}

void WindowWidget::PrepareOpen()
{
    if (focusChild)
        focusChild->SetState(state == kStatePushed ? kStateOver : state);
    // A shared widget has one parent pointer but may sit in several windows' lists, and the last
    // window to attach it holds that pointer. Opening this window points it back here, so that
    // focus reports go up the right chain.
    for (Widget* child : drawList) {
        child->PrepareOpen();
        child->SetParent(this);
    }
}

void WindowWidget::RegisterAnchor(Widget* anchor, int row, int column, bool shared)
{
    // A window with a grid takes the anchors registered on it; without one, the base class decides
    // where they go.
    if (anchorGrid)
        anchorGrid->Add(anchor, row, column, shared);
    else
        Widget::RegisterAnchor(anchor, row, column, shared);
}

bool WindowWidget::IsHingedTo(const Widget* widget) const
{
    // Asks only the focus child, so the answer follows the focus, and a window without one is
    // hinged to nothing.
    return focusChild && focusChild->IsHingedTo(widget);
}

Widget* WindowWidget::FindAncestorOfType(const char* type)
{
    for (Widget* w = this; w; w = w->GetParent()) {
        if (type && std::strcmp(w->GetTypeName(), type) == 0)
            return w;
    }
    return nullptr;
}

bool WindowWidget::HasShownChild() const
{
    for (const Widget* child : drawList) {
        if (child->IsShown())
            return true;
    }
    return false;
}

void WindowWidget::Show()
{
    // Writes the field directly, so unlike SetVisible this does not report a child window to the
    // manager.
    visible = true;
    AnimationManager* animations = GetUiAnimationManager();
    if (animation && animation->PlaysOnOpen() && animations)
        animations->Play(animation, true);
    PlayChildOpenAnimations();
    // A child may open or close windows from its Show: a snapshot.
    const std::vector<Widget*> children = drawList;
    for (Widget* child : children) {
        if (child->IsWindow() && child->IsShown())
            static_cast<WindowWidget*>(child)->Show();
    }
    // Comes after the child windows were shown, so couplings are resolved against their current
    // state. A window with a hinge leaves the active anchor alone.
    if (anchorGrid)
        anchorGrid->ResolveCouplings();
    if (anchorGrid && !hinge) {
        if (WindowManager* manager = GetUiWindowManager())
            manager->SetActiveAnchor(anchorGrid->FindEntryWidget(AnchorGrid::kNoDirection), nullptr);
    }
}

void WindowWidget::Hide()
{
    AnimationManager* animations = GetUiAnimationManager();
    bool started = false;
    if (animation && animation->PlaysOnClose() && animations) {
        animations->Play(animation, false);
        started = true;
    }
    // The call stands first so that the children's close animations start even when the window's
    // own is already playing.
    started = PlayChildCloseAnimations(drawList, animations) || started;
    // Without an animation the window goes at once; else OnAnimationEnd hides it.
    if (!started)
        visible = false;
}

void WindowWidget::SetVisible(bool shown)
{
    // Read before the base call changes it. Only a real change on a window with a parent is
    // reported, so repeated calls do not notify the manager twice.
    const bool was = visible;
    Widget::SetVisible(shown);
    if (!GetParent() || was == shown)
        return;
    if (WindowManager* manager = GetUiWindowManager())
        manager->NoteChildWindow(this, shown);
}

void WindowWidget::SetShown(bool shown)
{
    SetVisible(shown);
    if (!shown)
        return;
    // Couplings are resolved before the grid is asked for its entry. The active anchor stays as it
    // is when the grid has none to offer.
    ResetAnchors();
    if (!anchorGrid)
        return;
    Widget* entry = anchorGrid->FindEntryWidget(AnchorGrid::kNoDirection);
    WindowManager* manager = GetUiWindowManager();
    if (entry && manager)
        manager->SetActiveAnchor(entry, nullptr);
}

void WindowWidget::ResetAnchors()
{
    // The coupled windows exist by now; the shown child windows follow.
    if (anchorGrid)
        anchorGrid->ResolveCouplings();
    // Hidden child windows are skipped along with everything below them.
    for (Widget* child : drawList) {
        if (child->IsWindow() && child->IsShown())
            static_cast<WindowWidget*>(child)->ResetAnchors();
    }
}

void WindowWidget::FitToChildren()
{
    if (!IsShown())
        return;
    // The first shown child supplies the starting rectangle, so the default Rect never enters the
    // union. Children at (10,10)-(50,20) and (10,30)-(80,40) unite to (10,10)-(80,40). With no
    // shown child the bounds stay untouched.
    bool any = false;
    Rect united;
    for (const Widget* child : drawList) {
        if (!child->IsShown())
            continue;
        const Rect& b = child->GetBounds();
        if (!any) {
            united = b;
            any = true;
        } else {
            united = Rect(std::min(united.min.x, b.min.x), std::min(united.min.y, b.min.y),
                          std::max(united.max.x, b.max.x), std::max(united.max.y, b.max.y));
        }
    }
    if (!any)
        return;
    const float x0 = bounds.min.x + united.min.x;
    const float y0 = bounds.min.y + united.min.y;
    SetBounds(x0, y0, bounds.min.x + united.Width(), bounds.min.y + united.Height());
}

void WindowWidget::SetChildrenVisible(bool shown)
{
    for (Widget* child : drawList)
        child->SetVisible(shown);
}

void WindowWidget::PlayChildOpenAnimations()
{
    AnimationManager* animations = GetUiAnimationManager();
    for (Widget* child : drawList) {
        Animation* anim = child->GetAnimation();
        if (anim && anim->PlaysOnOpen() && animations)
            animations->Play(anim, true);
        // Goes into child windows whether or not they are shown.
        if (child->IsWindow())
            static_cast<WindowWidget*>(child)->PlayChildOpenAnimations();
    }
}

void WindowWidget::DetachWidget(const Widget* widget)
{
    if (!widget)
        return;
    // An owned child stays in the list, since this window is the one that deletes it. The search
    // below still runs, because a child window may hold the same widget as a shared one.
    const bool owned = std::find(ownedChildren.begin(), ownedChildren.end(), widget) != ownedChildren.end();
    if (!owned) {
        auto it = std::remove(drawList.begin(), drawList.end(), widget);
        if (it != drawList.end()) {
            drawList.erase(it, drawList.end());
            if (focusChild == widget)
                focusChild = nullptr;
            if (defaultFocusChild == widget)
                defaultFocusChild = nullptr;
        }
    }
    for (Widget* child : drawList) {
        if (child->IsWindow())
            static_cast<WindowWidget*>(child)->DetachWidget(widget);
    }
}
