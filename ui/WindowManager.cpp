/*
 * Runs the life of the UI's windows: loading, opening, drawing, input and closing. An opened
 * window waits in pendingWindows until Draw shows it and puts it in the list of its mode; a closed
 * modal or modeless window stays in closingWindows until its animation ends. The mode lists keep
 * the front window first, so input walks them forwards and drawing walks them backwards. Hover,
 * capture, focus and keyboard anchor are plain pointers into the widget tree, so a widget has to
 * be forgotten here before it goes away.
 */
#include "ui/WindowManager.h"

#include "core/DataNode.h"
#include "core/Error.h"
#include "core/Log.h"
#include "device/Cursor.h"
#include "device/InputSystem.h"
#include "platform/Gl.h"
#include "platform/Window.h"
#include "render/FrameProfiler.h"
#include "render/RenderDevice.h"
#include "render/UiBatch.h"
#include "ui/AnchorGrid.h"
#include "ui/KeyMessage.h"
#include "ui/TextFocus.h"
#include "ui/UiContext.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Removes each occurrence of item and tells whether there was one. The comparison is by untyped
// address, which lets a Widget pointer be looked up in a list of windows without a cast; the
// pointer is not dereferenced, so it may belong to an object already being destroyed.
template <class T>
bool Erase(std::vector<T*>& list, const void* item)
{
    auto it = std::remove(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it, list.end());
    return true;
}

template <class T>
bool Holds(const std::vector<T*>& list, const void* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The id of the input method's candidate window: it becomes the overlay.
constexpr const char* kOverlayId = "imeCandidateWin";

// Clip coordinates far off the screen are held to this many pixels, so that converting them to
// whole pixels stays defined.
constexpr float kPixelLimit = 1 << 28;

// A coordinate in UI units as whole window pixels (truncated), scale being units per pixel.
int ToPixel(float units, float scale)
{
    // With 0.5 units per pixel, 100 units become pixel 200, and 10.3 units become 20.6 and then
    // 20. The NaN test comes first because clamping does not remove a NaN (0 / 0, for instance),
    // and converting one to int is undefined.
    const float pixels = units / scale;
    if (std::isnan(pixels))
        return 0;
    return static_cast<int>(std::clamp(pixels, -kPixelLimit, kPixelLimit));
}

// Whether the pointer is outside the window's client area, as the window layer's enter and
// leave events tell it.
bool IsPointerOutsideClient()
{
    // Without a render device or a window the pointer counts as inside.
    Window* window = gRenderDevice ? gRenderDevice->GetWindow() : nullptr;
    return window && !window->IsPointerInside();
}

// A shown, enabled widget of window (or of its shown child windows) whose action's first command
// is command, with the argument named when one is given.
Widget* FindCloseButton(const WindowWidget& window, const char* command, const char* argument)
{
    // Searches depth first in child order. A child window is only searched, not returned itself,
    // and a hidden or disabled one hides all its content from the search. With command
    // "closeModeless" and argument "shop", a widget whose action is `closeModeless ( shop )`
    // matches, while one that closes another window does not.
    for (Widget* child : window.GetChildren()) {
        if (!child || !child->IsVisible() || !child->IsEnabled())
            continue;
        if (const auto* inner = dynamic_cast<const WindowWidget*>(child)) {
            if (Widget* found = FindCloseButton(*inner, command, argument))
                return found;
            continue;
        }
        const DataNode* action = child->GetAction();
        const DataNode* first = action ? action->FirstChild() : nullptr;
        if (!first || std::strcmp(first->Name(), command) != 0)
            continue;
        if (!argument || (first->FirstChild() && std::strcmp(first->FirstChild()->Name(), argument) == 0))
            return child;
    }
    return nullptr;
}

}  // namespace

// Collects the owned objects into local lists and empties the members before it deletes anything,
// so a destructor that calls back into the manager finds no stale window pointers and cannot
// disturb the loop that is deleting.
WindowManager::~WindowManager()
{
    // Everything goes: persistent windows too.
    std::vector<WindowWidget*> owned;
    for (auto& entry : windows)
        owned.push_back(entry.second);
    windows.clear();
    // The overlay is kept outside the registry by LoadTopLevelWindow, so it has to be added by
    // hand; the Holds test prevents a double deletion should it be registered as well.
    if (overlay && !Holds(owned, overlay))
        owned.push_back(overlay);
    overlay = nullptr;
    genuineWindows.clear();
    modelessWindows.clear();
    modalWindows.clear();
    closingWindows.clear();
    pendingWindows.clear();
    focusWindow = nullptr;
    hoveredWindow = nullptr;
    hoveredWidget = nullptr;
    activeAnchor = nullptr;
    popup = nullptr;
    tooltip = nullptr;
    captureList.clear();
    for (WindowWidget* window : owned)
        delete window;
    std::vector<Widget*> shared;
    for (auto& group : instances) {
        for (auto& entry : group.second)
            shared.push_back(entry.second);
    }
    instances.clear();
    for (Widget* widget : shared)
        delete widget;
    // These nodes are the clones made by RegisterHinge that ApplyHinges never consumed.
    for (auto& hinge : pendingHinges)
        delete hinge.first;
    AnchorGrid::ReleaseBlockedWidget();
}

// ---- Registry and loading ----

bool WindowManager::RegisterWindow(const char* name, WindowWidget* window)
{
    // A name already taken keeps its first window and gives false. Success hands the window over
    // to the manager, which deletes it in its destructor or in Clear; after false it still belongs
    // to the caller.
    return name && window && windows.emplace(name, window).second;
}

WindowWidget* WindowManager::FindWindow(const char* name) const
{
    if (!name)
        return nullptr;
    auto it = windows.find(name);
    return it == windows.end() ? nullptr : it->second;
}

// Evaluates window from node, or from the definition that node's "ref" names, and registers it.
// For `window ( id shop2 ref shop )` the window is evaluated from "shop", registered under "shop"
// and then named "shop2", so FindWindow finds it by "shop". False leaves the window with the
// caller.
bool WindowManager::LoadTopLevelWindow(DataNode* node, WindowWidget* window)
{
    if (!node || !window)
        return false;
    DataNode* idNode = node->FindChild("id");
    DataNode* refNode = node->FindChild("ref");
    const char* id = idNode ? idNode->Value(nullptr) : nullptr;
    const char* ref = refNode ? refNode->Value(nullptr) : nullptr;
    DataNode* definition = node;
    // Every check comes before the registration: a refused window is deleted by the caller and
    // must leave nothing behind.
    if (ref) {
        definition = FindDefinitionById(node->Name(), ref);
        if (!definition) {
            LogError("'%s' reference '%s' not found", node->Name(), ref);
            return false;
        }
    }
    if (!id) {
        LogError("top level window should have id.");
        return false;
    }
    if (ref && FindWindow(ref))
        return false;  // the shared definition stands for one window only
    // An id that merely contains the overlay's id counts too. The overlay gets no registry entry,
    // so FindWindow does not see it, and only one may exist at a time.
    if (std::strstr(id, kOverlayId)) {
        if (overlay && overlay != window) {
            LogError("same window '%s' exists.", id);
            return false;
        }
        overlay = window;
    } else if (ref) {
        // Cannot collide: FindWindow(ref) returned null just above.
        RegisterWindow(ref, window);
    } else if (!RegisterWindow(id, window)) {
        LogError("same window '%s' exists.", id);
        return false;
    }
    // A definition that lacks a child its class requires refuses the window, not the program:
    // it leaves the registry and the caller deletes it.
    try {
        window->Eval(definition);
    } catch (const Error& error) {
        LogError("%s; window=%s", error.Message(), id);
        if (overlay == window)
            overlay = nullptr;
        // Removal goes by pointer because the key may have been either the id or the ref.
        for (auto it = windows.begin(); it != windows.end();) {
            if (it->second == window)
                it = windows.erase(it);
            else
                ++it;
        }
        return false;
    }
    // Set after Eval, so that nothing read from the shared definition can replace the window's own
    // id as its name.
    if (ref)
        window->SetName(id);
    // A window whose data asks for one of these modes opens as soon as it is loaded, which only
    // queues it: it appears in a later step of Draw. Windows of other modes stay registered and
    // closed.
    switch (window->GetPopupMode()) {
    case WindowWidget::kPopupModelessGenuine: OpenGenuine(window); break;
    case WindowWidget::kPopupModeless: OpenWindow(window); break;
    case WindowWidget::kPopupModal: OpenModal(window); break;
    default: break;
    }
    return true;
}

Widget* WindowManager::FindWidget(const char* id) const
{
    if (!id || !*id)
        return nullptr;
    // Registered windows are searched whether they are open or not, and the overlay comes last
    // because it is not among them.
    for (const auto& entry : windows) {
        if (Widget* found = entry.second->FindWidget(id))
            return found;
    }
    return overlay ? overlay->FindWidget(id) : nullptr;
}

bool WindowManager::RegisterInstance(const std::string& group, const std::string& name, Widget* widget)
{
    // A duplicate name within the group gives false and leaves the first widget in place.
    // Registered widgets are deleted by the manager, after the windows that may show them.
    return widget && instances[group].emplace(name, widget).second;
}

Widget* WindowManager::FindInstance(const std::string& group, const std::string& name) const
{
    auto g = instances.find(group);
    if (g == instances.end())
        return nullptr;
    auto it = g->second.find(name);
    return it == g->second.end() ? nullptr : it->second;
}

void WindowManager::RegisterHinge(DataNode* hinge, Widget* widget)
{
    // The node is cloned because it is used only later, in ApplyHinges, when the original may be
    // gone. The manager owns the clone until then.
    if (hinge && widget)
        pendingHinges.emplace_back(hinge->Clone(), widget);
}

void WindowManager::ApplyHinges()
{
    // The list is swapped out first, so a hinge registered while SetHinge runs waits for the next
    // call instead of growing the vector being walked. Each clone lives only until its SetHinge
    // returns, so the widget must not keep the pointer.
    std::vector<std::pair<DataNode*, Widget*>> hinges;
    hinges.swap(pendingHinges);
    for (auto& entry : hinges) {
        entry.second->SetHinge(entry.first);
        delete entry.first;
    }
}

void WindowManager::RegisterAnchorNode(AnchorGrid* grid)
{
    // Grids are keyed by the id of their owner window; a later grid with the same id replaces the
    // earlier one.
    if (grid && grid->GetOwner())
        anchorNodes[grid->GetOwner()->GetId()] = grid;
}

void WindowManager::UnregisterAnchorNode(AnchorGrid* grid)
{
    // Searches by grid, not by the owner's id, so it also works when another grid has taken over
    // the key. The stack and both grid pointers are cleaned too, since RestoreAnchor and SetFocus
    // dereference them later.
    for (auto it = anchorNodes.begin(); it != anchorNodes.end();) {
        if (it->second == grid)
            it = anchorNodes.erase(it);
        else
            ++it;
    }
    gridStack.erase(std::remove(gridStack.begin(), gridStack.end(), grid), gridStack.end());
    if (activeGrid == grid)
        activeGrid = nullptr;
    if (activatingGrid == grid)
        activatingGrid = nullptr;
}

AnchorGrid* WindowManager::FindAnchorNode(const char* name) const
{
    auto it = anchorNodes.find(name ? name : "");
    return it == anchorNodes.end() ? nullptr : it->second;
}

// ---- Opening and closing ----

void WindowManager::Open(WindowWidget* window, int mode)
{
    if (!window)
        return;
    window->SetVisible(true);
    window->SetPopupMode(mode);
    window->PrepareOpen();
    // The newest goes first; Draw reads the list from the back to open windows in the order they
    // were requested.
    pendingWindows.insert(pendingWindows.begin(), window);
    AnchorGrid* grid = window->GetAnchorGrid();
    // A window without a grid, with a hinge or with a ghost grid takes no keyboard anchor and is
    // only set to the over state. Otherwise its grid becomes active now, before the window is
    // shown, which is why IsGridUsable accepts pending windows.
    if (grid && !window->GetHinge() && !grid->IsGhost()) {
        // The entry is taken as the keyboard takes it, so that hovering leaves it be.
        SetControllerNavigation(true);
        SetActiveAnchor(grid->FindEntryWidget(AnchorGrid::kNoDirection), nullptr);
        SetControllerNavigation(false);
    } else {
        window->SetState(Widget::kStateOver);
    }
}

void WindowManager::OpenModal(WindowWidget* window)
{
    if (!window || IsModalOpen(window) || IsPending(window))
        return;
    Open(window, WindowWidget::kPopupModal);
    // DispatchMouse asks captures before any window, so a capture left from before would keep
    // taking the mouse away from the new modal.
    captureList.clear();
}

WindowWidget* WindowManager::OpenModalByName(const char* name)
{
    WindowWidget* window = FindWindow(name);
    OpenModal(window);
    return window;
}

void WindowManager::OpenWindow(WindowWidget* window)
{
    if (!window || IsWindowOpen(window) || IsPending(window))
        return;
    Open(window, WindowWidget::kPopupModeless);
}

WindowWidget* WindowManager::OpenWindowByName(const char* name)
{
    WindowWidget* window = FindWindow(name);
    OpenWindow(window);
    return window;
}

void WindowManager::OpenGenuine(WindowWidget* window)
{
    if (!window || IsGenuineOpen(window) || IsPending(window))
        return;
    Open(window, WindowWidget::kPopupModelessGenuine);
}

void WindowManager::CloseTopModal()
{
    // Modals close from the front one backwards. If none is shown yet, the most recently requested
    // pending one is cancelled, as that list has the newest first; it was never shown, so neither
    // Hide nor onClose runs for it.
    if (modalWindows.empty()) {
        // A modal opened in this frame is cancelled before it is shown.
        for (auto it = pendingWindows.begin(); it != pendingWindows.end(); ++it) {
            if ((*it)->GetPopupMode() == WindowWidget::kPopupModal) {
                (*it)->SetVisible(false);
                pendingWindows.erase(it);
                return;
            }
        }
        return;
    }
    WindowWidget* modal = modalWindows.front();
    modalWindows.erase(modalWindows.begin());
    modal->Hide();
    modal->FireOnClose();
    // From here the window is still drawn, but it gets no more input through the modal list. Draw
    // hides it once its animation has finished, and pending windows wait until this list is empty.
    closingWindows.push_back(modal);
    captureList.clear();
    if (focusWindow == modal)
        focusWindow = nullptr;
    modal->SetState(Widget::kStateNormal);
}

// Works on the modeless list and on pending windows of any mode. A window in neither list only has
// its state set to normal.
void WindowManager::CloseWindow(WindowWidget* window)
{
    if (!window)
        return;
    window->SetState(Widget::kStateNormal);
    if (Erase(modelessWindows, window)) {
        window->Hide();
        window->FireOnClose();
        // Hide comes before this, so that the window's own grid no longer counts as shown.
        // RestoreAnchor can then go back to an earlier usable grid, whose owner takes the focus;
        // with no such grid nothing has it.
        if (focusWindow == window)
            focusWindow = RestoreAnchor() && activeGrid ? activeGrid->GetOwner() : nullptr;
        captureList.clear();
        closingWindows.push_back(window);
        return;
    }
    // Closed before it was ever shown: it stays hidden.
    if (Erase(pendingWindows, window))
        window->SetVisible(false);
}

void WindowManager::CloseWindowByName(const char* name)
{
    CloseWindow(FindWindow(name));
}

void WindowManager::OpenPopup(WindowWidget* window)
{
    if (!window)
        return;
    // There is one popup at a time. The earlier one gets its Hide and onClose here, but it does
    // not enter closingWindows, so it is no longer drawn once popup points to the new window.
    if (popup) {
        WindowWidget* old = popup;
        old->Hide();
        old->FireOnClose();
        if (focusWindow == old)
            focusWindow = nullptr;
    }
    // Set before onOpen runs, so that its actions already find this window as the popup. Unlike
    // the other modes, a popup skips pendingWindows and is shown at once, even while a close
    // animation is running.
    popup = window;
    window->SetPopupMode(WindowWidget::kPopupPopup);
    window->SetState(Widget::kStateOver);
    window->FireOnOpen();
    window->Show();
}

void WindowManager::ClosePopup()
{
    if (!popup)
        return;
    WindowWidget* old = popup;
    old->Hide();
    old->FireOnClose();
    popup = nullptr;
    if (focusWindow == old)
        focusWindow = nullptr;
}

bool WindowManager::IsModalOpen(const WindowWidget* window) const
{
    return window && Holds(modalWindows, window);
}

bool WindowManager::IsModalOpenByName(const char* name) const
{
    return IsModalOpen(FindWindow(name));
}

bool WindowManager::IsWindowOpen(const WindowWidget* window) const
{
    return window && Holds(modelessWindows, window);
}

bool WindowManager::IsGenuineOpen(const WindowWidget* window) const
{
    return window && Holds(genuineWindows, window);
}

bool WindowManager::IsPending(const Widget* window) const
{
    return window && Holds(pendingWindows, window);
}

bool WindowManager::IsClosing(const WindowWidget* window) const
{
    return window && Holds(closingWindows, window);
}

void WindowManager::HideTooltip(Widget* t)
{
    // Null drops whichever tooltip is showing. A given widget drops only itself, so a late call
    // from an earlier tooltip leaves a newer one alone. The widget is not deleted.
    if (!t || t == tooltip)
        tooltip = nullptr;
}

// ---- Drawing ----

void WindowManager::InsertBehindAlwaysTop(std::vector<WindowWidget*>& list, WindowWidget* window)
{
    // Keeps always-top windows together at the front of the list. With list [T1, T2, A], where T1
    // and T2 are always-top, an ordinary B gives [T1, T2, B, A] and an always-top T3 gives [T3,
    // T1, T2, A].
    auto it = list.begin();
    if (!window->IsAlwaysTop()) {
        while (it != list.end() && (*it)->IsAlwaysTop())
            ++it;
    }
    list.insert(it, window);
}

void WindowManager::PlaceInList(WindowWidget* window)
{
    switch (window->GetPopupMode()) {
    case WindowWidget::kPopupModelessGenuine: InsertBehindAlwaysTop(genuineWindows, window); break;
    case WindowWidget::kPopupModeless: InsertBehindAlwaysTop(modelessWindows, window); break;
    // Modals stack purely by opening order; the always-top flag has no effect among them.
    case WindowWidget::kPopupModal: modalWindows.insert(modalWindows.begin(), window); break;
    default: break;
    }
}

void WindowManager::DrawWindow(WindowWidget* window) const
{
    // Lets Draw pass popup and overlay without testing them.
    if (!window)
        return;
    Widget* parent = window->GetParent();
    if (!parent) {
        window->Draw();
        return;
    }
    // A window of another window's (a modal child) is drawn where its parent lies.
    float x = 0.0f, y = 0.0f;
    window->GetParentOrigin(x, y);
    gl.PushMatrix();
    gl.Translatef(x, y, 0.0f);
    window->Draw();
    gl.PopMatrix();
}

void WindowManager::NoteChildWindow(WindowWidget* window, bool shown)
{
    // Closing is logged at once, whereas showing is only watched here and logged by
    // ReportSettledWindows when the window has come to rest.
    if (!shown) {
        settlingWindows.erase(std::remove_if(settlingWindows.begin(), settlingWindows.end(),
                                             [window](const auto& entry) { return entry.first == window; }),
                              settlingWindows.end());
        LogInfo("WindowManager: window closed; name=%s", window->GetName());
    } else {
        WatchSettling(window);
    }
}

void WindowManager::WatchSettling(WindowWidget* window)
{
    // A window shown again while still being watched starts its count afresh instead of getting a
    // second entry, which would log the same showing twice.
    auto settling = std::find_if(settlingWindows.begin(), settlingWindows.end(),
                                 [window](const auto& entry) { return entry.first == window; });
    if (settling == settlingWindows.end())
        settlingWindows.emplace_back(window, Settling{});
    else
        settling->second = Settling{};
}

void WindowManager::ReportSettledWindows()
{
    for (auto it = settlingWindows.begin(); it != settlingWindows.end();) {
        WindowWidget* window = it->first;
        // A window hidden or closed before it settled is dropped without a "shown" line.
        if (!window->IsShown() || IsClosing(window)) {
            it = settlingWindows.erase(it);
        } else if (it->second.settled) {
            // The flag was set in an earlier call, so a whole Draw lies between the window
            // settling and this line.
            LogInfo("WindowManager: window shown; name=%s", window->GetName());
            it = settlingWindows.erase(it);
        } else {
            // A child's endless animation (a flip-book icon) never finishes: after so many
            // frames the window counts as settled all the same.
            it->second.settled = window->IsAnimationFinished() || ++it->second.frames >= kSettleFrameCap;
            ++it;
        }
    }
}

void WindowManager::Draw()
{
    ReportSettledWindows();
    // 1. Close animations that have ended hide their windows.
    for (auto it = closingWindows.begin(); it != closingWindows.end();) {
        if ((*it)->IsAnimationFinished()) {
            (*it)->SetVisible(false);
            LogInfo("WindowManager: window closed; name=%s", (*it)->GetName());
            it = closingWindows.erase(it);
        } else {
            ++it;
        }
    }
    // 2. Windows opened since the last frame are shown, the oldest first, once no close
    // animation runs. An onOpen action may open more: they wait for the next frame.
    if (closingWindows.empty() && !pendingWindows.empty()) {
        // Borrows the member's buffer to save an allocation per opening. The loop walks this copy
        // because onOpen may insert into pendingWindows. Pending [C, B, A] is opened as A, B, C,
        // and as each goes to the front of its list, C, the newest, ends up in front.
        std::vector<WindowWidget*> opening;
        opening.swap(openingScratch);
        opening.assign(pendingWindows.rbegin(), pendingWindows.rend());
        pendingWindows.clear();
        for (WindowWidget* window : opening) {
            window->FireOnOpen();
            window->Show();
            PlaceInList(window);
            WatchSettling(window);
        }
        opening.clear();
        openingScratch.swap(opening);
    }

    // Opening, closing and settling above go on even when nothing is drawn, so window logic does
    // not depend on GL being there.
    if (drawEnabled && gl.Begin) {
        // The windows draw over the world in flat layers: blended, without depth or culling.
        gl.PushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
        // The saved attribute groups cover these switches, the blend function and the scissor box,
        // so PopAttrib below gives the world its own settings back.
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_LIGHTING);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The windows' quads and glyphs are gathered and drawn a run of one texture at a time.
        BeginUiBatch();
        // Back to front: each list is walked from its last entry because index 0 is the front
        // window. Between the lists the order is genuine, modeless, modal, closing, popup,
        // tooltip, overlay, so the candidate window covers everything.
        for (auto it = genuineWindows.rbegin(); it != genuineWindows.rend(); ++it)
            DrawWindow(*it);
        for (auto it = modelessWindows.rbegin(); it != modelessWindows.rend(); ++it)
            DrawWindow(*it);
        for (auto it = modalWindows.rbegin(); it != modalWindows.rend(); ++it)
            DrawWindow(*it);
        for (WindowWidget* window : closingWindows)
            DrawWindow(window);
        DrawWindow(popup);
        if (tooltip)
            tooltip->Draw();
        DrawWindow(overlay);
        // Ends the batch before PopAttrib, so that the quads still gathered are drawn with the
        // blending set above.
        EndUiBatch();
        SetUiBatchClip(nullptr);
        gl.PopAttrib();
        // The attributes brought back the texture units' switches as they were before the
        // windows; the device's record of them is made to agree, whatever the last quads used.
        if (gRenderDevice)
            gRenderDevice->ResetTextureUnits();
        // A clip pushed but not popped in this frame would otherwise narrow each clip of the next
        // one.
        clipStack.clear();
        // The windows' quads, the draws that took them and the pixels they cover, for the profile.
        if (gFrameProfiler && gFrameProfiler->IsEnabled()) {
            const UiBatchCounts counts = TakeUiBatchCounts();
            gFrameProfiler->AddValue("UiBatch: quads", 1, float(counts.quads));
            gFrameProfiler->AddValue("UiBatch: draws", 1, float(counts.draws));
            gFrameProfiler->AddValue("UiBatch: pixels", 1, float(counts.pixels));
        }
    }

    // Under cursor control the cursor is set anew each frame: hidden over the client area, and the
    // ordinary one outside it.
    if (cursorControl)
        SetCursor(IsPointerOutsideClient() ? kCursorKey : kCursorHidden);
}

void WindowManager::RefreshAllMetrics()
{
    for (WindowWidget* window : genuineWindows)
        window->RefreshMetrics();
    for (WindowWidget* window : modelessWindows)
        window->RefreshMetrics();
    for (WindowWidget* window : modalWindows)
        window->RefreshMetrics();
    if (popup)
        popup->RefreshMetrics();
    if (overlay)
        overlay->RefreshMetrics();
}

void WindowManager::SetScissor(const Rect& r) const
{
    // Without a render device one unit counts as one pixel.
    const float sx = gRenderDevice ? gRenderDevice->GetUiScaleX() : 1.0f;
    const float sy = gRenderDevice ? gRenderDevice->GetUiScaleY() : 1.0f;
    const int x0 = ToPixel(r.min.x, sx);
    const int y0 = ToPixel(r.min.y, sy);
    const int x1 = ToPixel(r.max.x, sx);
    const int y1 = ToPixel(r.max.y, sy);
    // The batch cuts its quads to the same whole pixels itself, so the quads gathered under the
    // clip before need no flush.
    const float box[4] = {float(x0) * sx, float(y0) * sy, float(x1) * sx, float(y1) * sy};
    // Both corners are truncated rather than the size, so neighbours share their edge: at scale 1,
    // 0..10.5 and 10.5..20 become 0..10 and 10..20. The batch receives that same pixel box
    // converted back to UI units.
    SetUiBatchClip(box);
    gl.Scissor(x0, y0, x1 - x0, y1 - y0);
}

// Pushes r cut to the current clip, so the top of the stack lies within all the clips below it and
// is the only one that needs applying: r from 50 to 150 within 0 to 100 becomes 50 to 100. False
// means that nothing was pushed: the caller must then not call PopClipRect, which would take off
// the enclosing clip.
bool WindowManager::PushClipRect(const Rect& r)
{
    Rect clip = r;
    if (!clipStack.empty()) {
        const Rect& top = clipStack.back();
        if (!Rect::Intersects(r, top))
            return false;
        clip = Rect(std::max(r.min.x, top.min.x), std::max(r.min.y, top.min.y), std::min(r.max.x, top.max.x),
                    std::min(r.max.y, top.max.y));
    }
    const float sx = gRenderDevice ? gRenderDevice->GetUiScaleX() : 1.0f;
    const float sy = gRenderDevice ? gRenderDevice->GetUiScaleY() : 1.0f;
    const int width = ToPixel(clip.max.x, sx) - ToPixel(clip.min.x, sx);
    const int height = ToPixel(clip.max.y, sy) - ToPixel(clip.min.y, sy);
    // glScissor rejects a negative size, which an inverted rectangle would give. An empty one is
    // accepted and clips everything away.
    if (width < 0 || height < 0)
        return false;
    // The test is switched on with the first clip and off when the last one is popped; nested
    // clips only move the box.
    if (clipStack.empty())
        gl.Enable(GL_SCISSOR_TEST);
    SetScissor(clip);
    clipStack.push_back(clip);
    return true;
}

void WindowManager::PopClipRect()
{
    if (clipStack.empty())
        return;
    clipStack.pop_back();
    // With the outermost clip gone, both the batch and GL must stop cutting; otherwise the box of
    // the clip around this one is applied again.
    if (clipStack.empty()) {
        SetUiBatchClip(nullptr);
        gl.Disable(GL_SCISSOR_TEST);
    } else
        SetScissor(clipStack.back());
}

// ---- Scene switch ----

void WindowManager::Clear()
{
    activeGrid = nullptr;
    activeAnchor = nullptr;
    activatingGrid = nullptr;
    activatingAnchor = nullptr;
    // Text focus and hover are given up while their widgets still exist, because UpdateHover calls
    // OnLeave on the old one. It can return with hoveredWindow still set, so both pointers are
    // cleared explicitly afterwards.
    SetTextFocus(nullptr);
    UpdateHover(nullptr, nullptr);
    hoveredWindow = nullptr;
    hoveredWidget = nullptr;
    captureList.clear();
    // Makes RefreshMouse and RefreshHover do nothing until the next real event, and keeps that
    // event from being dropped as a repeat of the old scene's last one.
    hasLastMouse = false;
    for (auto& hinge : pendingHinges)
        delete hinge.first;
    pendingHinges.clear();

    std::vector<WindowWidget*> finished;
    std::vector<WindowWidget*> kept;
    // Persistent windows keep their registry entry and survive, but they too leave the open lists
    // below, so they must be opened again to be seen.
    for (auto it = windows.begin(); it != windows.end();) {
        if (it->second->IsPersistent()) {
            kept.push_back(it->second);
            ++it;
        } else {
            finished.push_back(it->second);
            it = windows.erase(it);
        }
    }
    if (overlay && !Holds(finished, overlay) && !Holds(kept, overlay) && !overlay->IsPersistent())
        finished.push_back(overlay);
    overlay = nullptr;
    tooltip = nullptr;
    popup = nullptr;
    popupClosedByClick = nullptr;
    modalWindows.clear();
    modelessWindows.clear();
    genuineWindows.clear();
    pendingWindows.clear();
    closingWindows.clear();
    settlingWindows.clear();
    focusWindow = nullptr;
    gridStack.clear();

    std::vector<Widget*> shared;
    for (auto& group : instances) {
        for (auto& entry : group.second)
            shared.push_back(entry.second);
    }
    instances.clear();
    // A window that survives must not go on drawing a shared widget that is deleted below.
    for (WindowWidget* window : kept) {
        for (Widget* widget : shared)
            window->DetachWidget(widget);
    }
    for (WindowWidget* window : finished)
        delete window;
    for (Widget* widget : shared)
        delete widget;
    clipStack.clear();
}

// ---- Input ----

bool WindowManager::OnMouse(const InputEvent& event)
{
    // Drops an event that repeats the type and position of the last one. Wheel events are exempt,
    // since several steps at one spot are separate input.
    if (event.type != InputEvent::kWheel && hasLastMouse && event.type == lastMouse.type && event.x == lastMouse.x &&
        event.y == lastMouse.y)
        return false;
    hasLastMouse = true;
    lastMouse = event;
    TrackHover(event);
    const bool handled = DispatchMouse(event);
    // Holds only during one dispatch, so that a handler reached by a press can tell which popup
    // that same press closed.
    popupClosedByClick = nullptr;
    return handled;
}

void WindowManager::RefreshMouse()
{
    if (!hasLastMouse)
        return;
    // Replays the last event in full, past the repeat test in OnMouse, for windows that changed
    // under a still pointer. It works on a copy because a handler may cause lastMouse to change.
    const InputEvent event = lastMouse;
    TrackHover(event);
    DispatchMouse(event);
    popupClosedByClick = nullptr;
}

void WindowManager::RefreshHover()
{
    if (!hasLastMouse)
        return;
    InputEvent event = lastMouse;
    // Turned into a plain move, so that replaying a press neither raises a window nor counts as a
    // click outside the overlay. Nothing is dispatched to handlers.
    event.type = InputEvent::kMove;
    event.clickCount = 0;
    TrackHover(event);
}

void WindowManager::TrackHover(const InputEvent& event)
{
    if (overlay && overlay->IsShown()) {
        if (overlay->HitTest(event)) {
            UpdateHover(overlay, &event);
        } else if (event.clickCount == 1) {
            // A click elsewhere closes the candidate window as Escape would.
            KeyMessage escape;
            escape.message = kWmKeyDown;
            escape.wParam = kVkEscape;
            overlay->HandleKey(escape);
        }
        return;
    }
    if (popup && popup->HitTest(event)) {
        UpdateHover(popup, &event);
        return;
    }
    // Genuine windows are asked before the modal test, so they stay reachable while a modal is
    // open.
    for (WindowWidget* window : genuineWindows) {
        if (window->HitTest(event)) {
            UpdateHover(window, &event);
            return;
        }
    }
    if (modalWindows.empty()) {
        // A press brings the first frontable window under the pointer to the front, though still
        // behind always-top ones. The loop must end right after that, because erase and insert
        // invalidate its iterator.
        if (event.type == InputEvent::kButtonDown) {
            for (auto it = modelessWindows.begin(); it != modelessWindows.end(); ++it) {
                WindowWidget* window = *it;
                if (!window->IsFrontable() || !window->IsShown() || !window->IsInside(event.x, event.y))
                    continue;
                modelessWindows.erase(it);
                InsertBehindAlwaysTop(modelessWindows, window);
                window->SetState(Widget::kStatePushed);
                break;
            }
        }
        for (WindowWidget* window : modelessWindows) {
            if (window->HitTest(event)) {
                UpdateHover(window, &event);
                return;
            }
        }
        UpdateHover(nullptr, &event);
        return;
    }
    // While modals are open only the front one can be hovered. DrawWindow draws it shifted by its
    // parent's origin, so the event is translated by the same amount before the hit test.
    WindowWidget* modal = modalWindows.front();
    InputEvent local = event;
    float ox = 0.0f, oy = 0.0f;
    modal->GetParentOrigin(ox, oy);
    local.Translate(ox, oy);
    if (modal->HitTest(local))
        UpdateHover(modal, &local);
    else
        UpdateHover(nullptr, nullptr);
}

bool WindowManager::UpdateHover(WindowWidget* window, const InputEvent* event)
{
    Widget* old = hoveredWidget;
    Widget* picked = window && event ? window->PickChild(*event) : nullptr;
    // A widget that lets the mouse through becomes hovered only on a press. Here, and when the
    // pick is itself a window, the previous hover stays as it was.
    if (picked && ((picked->IsPassthruMouseEvent() && event->type != InputEvent::kButtonDown) || picked->IsWindow()))
        return false;
    bool oldLeft = false;
    if (picked != old) {
        bool oldLeaves = false;
        if (!picked) {
            if (!cursorControl)
                SetCursor(window ? window->GetCursor() : kCursorKey);
            // An anchor index of -1 marks a widget outside any keyboard grid; it is entered
            // directly, without touching the active anchor.
            oldLeaves = true;
        } else if (picked->GetAnchorIndex() == -1) {
            // Inside a hinge the old widget keeps its highlight while the pointer is over its
            // enclosing widget.
            const bool keep = old && (old->GetHinge() || picked->GetHinge()) && old->IsSelfOrDescendantOf(picked);
            if (!keep) {
                picked->OnEnter();
                oldLeaves = true;
            }
        } else {
            // For a grid widget, hovering is the same as choosing it with the keyboard. This path
            // leaves hoveredWidget alone; further moves over the same widget end at the first test
            // in SetActiveAnchor.
            if (IsHoverAllowed()) {
                SetActiveAnchor(picked, nullptr);
                return true;
            }
            // The anchor may not move now, so only the look changes: the widget under the pointer
            // is highlighted beside the active anchor, whose own state is left alone.
            if (picked != activeAnchor)
                picked->SetStateDirect(Widget::kStateOver);
            if (old && old != activeAnchor && !IsTextFocus(old)) {
                bool keepState = false;
                if (old->IsWindow()) {
                    const AnchorGrid* oldGrid = old->FindAnchorGrid();
                    const AnchorGrid* activeOf = activeAnchor ? activeAnchor->FindAnchorGrid() : nullptr;
                    // A window that was hovered goes back to normal only when its grid lies below
                    // the active anchor's grid; in all other cases it keeps its state.
                    keepState = !(oldGrid && activeOf && oldGrid->HasAncestor(activeOf));
                }
                if (!keepState)
                    old->SetStateDirect(Widget::kStateNormal);
            }
        }
        if (picked && !cursorControl)
            SetCursor(picked->GetCursor());
        if (oldLeaves && old) {
            // The focused text field keeps its state: it still takes the keys.
            if (old != activeAnchor && !IsTextFocus(old))
                old->SetStateDirect(Widget::kStateNormal);
            old->OnLeave();
            oldLeft = true;
        }
        hoveredWidget = picked;
        // The change of widget is complete; a change of window, if there is one, is left to the
        // next event.
        if (oldLeft && hoveredWindow)
            return true;
    }
    if (!oldLeft) {
        if (window && hoveredWindow && hoveredWindow != window) {
            // The new window already contains the hovered widget, so only the record moves,
            // without OnLeave or OnEnter.
            if (hoveredWidget && hoveredWidget->IsSelfOrDescendantOf(window)) {
                hoveredWindow = hoveredWidget->IsWindow() ? hoveredWidget : window;
                return true;
            }
            hoveredWindow->OnLeave();
        } else if (hoveredWindow) {
            // Reached for the same window, and also when there is no window under the pointer:
            // hoveredWindow then keeps its last value.
            return true;
        }
    }
    hoveredWindow = window;
    if (window) {
        // Entering a window does not take the keyboard anchor from the focused text field.
        AnchorGrid* grid = window->GetAnchorGrid();
        // Entering a window with a grid activates the grid's entry widget instead of calling
        // OnEnter on the window.
        if (grid && !IsTextFocus(activeAnchor))
            SetActiveAnchor(grid->FindEntryWidget(AnchorGrid::kNoDirection), nullptr);
        else
            window->OnEnter();
    }
    // Entering a window's bare area from elsewhere shows the window's cursor too.
    if (!hoveredWidget)
        ApplyHoverCursor();
    return true;
}

void WindowManager::ApplyHoverCursor()
{
    if (cursorControl)
        return;
    const Widget* under = hoveredWidget ? hoveredWidget : hoveredWindow;
    SetCursor(under ? under->GetCursor() : kCursorKey);
}

bool WindowManager::DispatchMouse(const InputEvent& event)
{
    if (!captureList.empty()) {
        // A snapshot: a handler may release the mouse, or destroy a widget, while it runs.
        std::vector<Widget*> captured;
        // Takes over the spare buffer, which leaves captureScratch empty, so a dispatch nested
        // inside a handler works in a buffer of its own.
        captured.swap(captureScratch);
        captured.assign(captureList.begin(), captureList.end());
        bool handled = false;
        for (Widget* capture : captured) {
            if (!Holds(captureList, capture))
                continue;  // released by an earlier handler, perhaps destroyed
            InputEvent local = event;
            float ox = 0.0f, oy = 0.0f;
            capture->GetParentOrigin(ox, oy);
            local.Translate(ox, oy);
            // The call stands on the left of the ||, so every remaining capture hears the event
            // even after one has handled it. If none does, the event goes on to the windows.
            handled = capture->HandleMouse(local) || handled;
        }
        captured.clear();
        if (captureScratch.empty())
            captureScratch.swap(captured);
        if (handled)
            return true;
    }
    // A shown overlay swallows the event whether or not it handles it.
    if (overlay && overlay->IsShown()) {
        overlay->HandleMouse(event);
        return true;
    }
    if (popup) {
        if (popup->HandleMouse(event))
            return true;
        // A press the popup does not take closes it and still travels on to the windows below.
        if (event.type == InputEvent::kButtonDown) {
            popupClosedByClick = popup;
            ClosePopup();
        }
    }
    // Walked by index with the size read each time, because a handler may open or close windows
    // and so change the list.
    for (std::size_t i = 0; i < genuineWindows.size(); ++i) {
        if (genuineWindows[i]->HandleMouse(event))
            return true;
    }
    if (modalWindows.empty()) {
        for (std::size_t i = 0; i < modelessWindows.size(); ++i) {
            if (modelessWindows[i]->HandleMouse(event))
                return true;
        }
        return false;
    }
    // Only the front modal hears the mouse; the modals behind it and all modeless windows are shut
    // out.
    WindowWidget* modal = modalWindows.front();
    InputEvent local = event;
    float ox = 0.0f, oy = 0.0f;
    modal->GetParentOrigin(ox, oy);
    local.Translate(ox, oy);
    return modal->HandleMouse(local);
}

bool WindowManager::HandleKey(const KeyMessage& message)
{
    // The focused edit field hears every key and input-method message first.
    if (Widget* field = GetTextFocus()) {
        if (field->HandleKey(message))
            return true;
    }
    // While the overlay is shown no key reaches the focus window, even one the overlay has no use
    // for.
    if (overlay && overlay->IsShown()) {
        overlay->HandleKey(message);
        return true;
    }
    return focusWindow ? focusWindow->HandleKey(message) : false;
}

bool WindowManager::PressCloseButton()
{
    Widget* button = nullptr;
    if (!modalWindows.empty()) {
        // With a modal open only the front one is searched; if it has no close button nothing is
        // pressed, and modeless windows are not tried.
        button = FindCloseButton(*modalWindows.front(), "closeModal", nullptr);
    } else {
        for (WindowWidget* window : modelessWindows) {
            // Front to back. The window's own id is asked for, so that a button which closes some
            // other window is not pressed.
            if (window->IsShown() && !IsClosing(window) &&
                (button = FindCloseButton(*window, "closeModeless", window->GetId().c_str())))
                break;
        }
    }
    if (!button)
        return false;
    button->FireAction();
    return true;
}

void WindowManager::SetFocus(WindowWidget* window)
{
    if (focusWindow == window)
        return;
    WindowWidget* old = focusWindow;
    // Changed before the old window's state, so that code run by SetState already sees the new
    // focus.
    focusWindow = window;
    // The old window keeps its state when the grid being activated is its own, or when the
    // focused text field is the window or inside it.
    if (!old || (activatingGrid && activatingGrid->GetOwner() == old))
        return;
    if (Widget* field = GetTextFocus(); field && field->IsSelfOrDescendantOf(old))
        return;
    old->SetState(Widget::kStateNormal);
}

void WindowManager::Unlist(const Widget* widget)
{
    Erase(genuineWindows, widget);
    Erase(modelessWindows, widget);
    Erase(modalWindows, widget);
    Erase(closingWindows, widget);
    Erase(pendingWindows, widget);
    Erase(openingScratch, widget);
}

void WindowManager::ForgetHover(Widget* widget)
{
    if (!widget)
        return;
    if (hoveredWidget == widget)
        hoveredWidget = nullptr;
    if (hoveredWindow == widget)
        hoveredWindow = nullptr;
    if (focusWindow == widget)
        focusWindow = nullptr;
    if (popup == widget)
        popup = nullptr;
    if (popupClosedByClick == widget)
        popupClosedByClick = nullptr;
    if (static_cast<const Widget*>(tooltip) == widget)
        tooltip = nullptr;
    if (overlay == widget)
        overlay = nullptr;
    if (activeAnchor == widget)
        activeAnchor = nullptr;
    if (activatingAnchor == widget)
        activatingAnchor = nullptr;
    // Both capture lists, so that a dispatch in progress cannot hand the widget another event: it
    // checks captureList before each call.
    Erase(captureList, widget);
    Erase(captureScratch, widget);
    // By pointer alone: a window being deleted no longer answers as a window.
    settlingWindows.erase(std::remove_if(settlingWindows.begin(), settlingWindows.end(),
                                         [widget](const auto& entry) { return entry.first == widget; }),
                          settlingWindows.end());
    if (widget->IsWindow())
        Unlist(widget);
    // A registered window or shared widget deleted by someone else must not be deleted again.
    for (auto it = windows.begin(); it != windows.end();) {
        if (it->second == widget)
            it = windows.erase(it);
        else
            ++it;
    }
    for (auto& group : instances) {
        for (auto it = group.second.begin(); it != group.second.end();) {
            if (it->second == widget)
                it = group.second.erase(it);
            else
                ++it;
        }
    }
    for (auto it = pendingHinges.begin(); it != pendingHinges.end();) {
        if (it->second == widget) {
            // The clone belongs to the entry and goes with it; ApplyHinges would otherwise call
            // SetHinge on a widget that no longer exists.
            delete it->first;
            it = pendingHinges.erase(it);
        } else {
            ++it;
        }
    }
}

void WindowManager::AddCapture(Widget* widget)
{
    // Listed once at most, so that the widget gets each event once.
    if (widget && !Holds(captureList, widget))
        captureList.push_back(widget);
}

void WindowManager::RemoveCapture(Widget* widget)
{
    Erase(captureList, widget);
}

bool WindowManager::IsHoverAllowed() const
{
    // Hovering may not take the anchor while the keyboard or controller is steering it, nor while
    // the anchor is held pushed, so a drag across other widgets does not move it.
    if (IsControllerNavigation())
        return false;
    return !(activeAnchor && activeAnchor->GetState() == Widget::kStatePushed);
}

void WindowManager::SetCursorControl(bool on)
{
    const bool wasOn = cursorControl;
    cursorControl = on;
    // Only the change from on to off acts here. While control was on the hover code left the
    // cursor alone, so it is first reset and then worked out again from the last known position.
    if (wasOn && !on) {
        SetCursor(kCursorKey);
        if (hasLastMouse) {
            const InputEvent event = lastMouse;
            TrackHover(event);
            // What lies under the pointer may not have changed: its cursor comes back anyway.
            ApplyHoverCursor();
        }
    }
}

// ---- Keyboard anchors ----

void WindowManager::SetAnchorGrid(AnchorGrid* grid)
{
    if (grid == activeGrid)
        return;
    AnchorGrid* old = activeGrid;
    // The grid being left is remembered for RestoreAnchor; ghost grids are not, so they are never
    // returned to.
    if (old && !old->IsGhost())
        gridStack.push_back(old);
    // Set during the state changes below so that SetFocus, if they lead to it, can see that the
    // window losing focus owns the grid being activated and leave its state alone.
    activatingGrid = grid;
    // A grid nested in the old one leaves the outer window highlighted. Otherwise the old owner
    // goes to normal first and the new one to over afterwards.
    if (old && grid && grid->HasAncestor(old)) {
        activeGrid = grid;
        grid->GetOwner()->SetState(Widget::kStateOver);
    } else {
        if (old)
            old->GetOwner()->SetState(Widget::kStateNormal);
        activeGrid = grid;
        if (grid)
            grid->GetOwner()->SetState(Widget::kStateOver);
    }
    activatingGrid = nullptr;
}

void WindowManager::SetActiveAnchor(Widget* widget, AnchorGrid* grid)
{
    if (widget == activeAnchor)
        return;
    activatingAnchor = widget;
    // Without a given grid the widget's own is used; a null widget with no grid therefore
    // deactivates the current grid as well.
    if (!grid && widget)
        grid = widget->FindAnchorGrid();
    SetAnchorGrid(grid);
    // Tested again because the state changes in SetAnchorGrid may already have made this widget
    // the anchor. activeAnchor is replaced before the old one's SetState, so that code run from
    // there sees the new anchor.
    if (activeAnchor != widget) {
        Widget* old = activeAnchor;
        activeAnchor = widget;
        if (old)
            old->SetState(Widget::kStateNormal);
        if (widget && widget->FindOwningGrid())
            widget->FocusInOwningGrid();
    }
    activatingAnchor = nullptr;
}

bool WindowManager::IsGridUsable(const AnchorGrid* grid) const
{
    WindowWidget* owner = grid ? grid->GetOwner() : nullptr;
    // Pending counts as usable, because Open activates a window's grid before Draw shows the
    // window.
    return owner && (owner->IsShown() || IsPending(owner));
}

bool WindowManager::RestoreAnchor()
{
    if (IsGridUsable(activeGrid))
        return true;
    // Goes back to the most recent grid still usable. With [A, B, C], where C's window is hidden
    // and B's is shown, C is dropped and B's entry widget becomes the anchor. False means that the
    // stack ran out.
    while (!gridStack.empty()) {
        AnchorGrid* grid = gridStack.back();
        if (!IsGridUsable(grid)) {
            gridStack.pop_back();
            continue;
        }
        SetActiveAnchor(grid->FindEntryWidget(AnchorGrid::kNoDirection), nullptr);
        return true;
    }
    return false;
}

void WindowManager::ActivateAnchorFromNode(DataNode* node)
{
    if (!node)
        return;
    AnchorGrid* grid = FindAnchorNode(node->GetString("anchorNode", ""));
    // An unknown or absent grid name falls back on the active grid.
    if (!grid)
        grid = activeGrid;
    DataNode* anchor = node->FindChild("anchor");
    if (!grid || !anchor)
        return;
    // A position without a widget leaves the anchor where it is.
    if (Widget* widget = grid->GetAnchorAt(anchor->GetInt("r", -1), anchor->GetInt("c", -1), false))
        SetActiveAnchor(widget, grid);
}
