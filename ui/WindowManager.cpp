#include "ui/WindowManager.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "platform/Gl.h"
#include "render/RenderDevice.h"
#include "ui/AnchorGrid.h"
#include "ui/KeyMessage.h"
#include "ui/WidgetHooks.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

template <class T>
void Erase(std::vector<T*>& list, const void* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

WindowManager::~WindowManager()
{
    // Everything goes: persistent windows too.
    std::vector<WindowWidget*> owned;
    owned.swap(loadOrder);
    windows.clear();
    focus = nullptr;
    hoveredWindow = nullptr;
    hoveredWidget = nullptr;
    activeAnchor = nullptr;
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
    for (auto& hinge : pendingHinges)
        delete hinge.first;
}

// ---- Registry and loading ----

bool WindowManager::RegisterWindow(const char* name, WindowWidget* window)
{
    if (!name || !window || !windows.emplace(name, window).second)
        return false;
    loadOrder.push_back(window);
    return true;
}

WindowWidget* WindowManager::FindWindow(const char* name) const
{
    if (!name)
        return nullptr;
    auto it = windows.find(name);
    return it == windows.end() ? nullptr : it->second;
}

bool WindowManager::IsRegistered(const WindowWidget* window) const
{
    return std::find(loadOrder.begin(), loadOrder.end(), window) != loadOrder.end();
}

bool WindowManager::LoadTopLevelWindow(DataNode* node, WindowWidget* window)
{
    if (!node || !window)
        return false;
    DataNode* idNode = node->FindChild("id");
    DataNode* refNode = node->FindChild("ref");
    const char* id = idNode ? idNode->Value(nullptr) : nullptr;
    const char* ref = refNode ? refNode->Value(nullptr) : nullptr;
    DataNode* definition = node;
    std::string registeredName;
    if (ref) {
        definition = FindDefinitionById(node->Name(), ref);
        if (!definition) {
            LogError("'%s' reference '%s' not found", node->Name(), ref);
            return false;
        }
        if (!id) {
            LogError("top level window should have id.");
            return false;
        }
        if (!RegisterWindow(ref, window))
            return false;
        registeredName = ref;
    } else {
        if (!id) {
            LogError("top level window should have id.");
            return false;
        }
        if (!RegisterWindow(id, window)) {
            LogError("same window '%s' exists.", id);
            return false;
        }
        registeredName = id;
    }
    window->Eval(definition);
    if (ref)
        window->SetName(id);
    return true;
}

void WindowManager::FinishSceneLoad()
{
    ApplyHinges();
}

Widget* WindowManager::FindWidget(const char* id) const
{
    if (!id || !*id)
        return nullptr;
    for (const auto& entry : windows) {
        if (Widget* found = entry.second->FindWidget(id))
            return found;
    }
    return nullptr;
}

bool WindowManager::RegisterInstance(const std::string& group, const std::string& name, Widget* widget)
{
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
    if (hinge && widget)
        pendingHinges.emplace_back(hinge->Clone(), widget);
}

void WindowManager::ApplyHinges()
{
    std::vector<std::pair<DataNode*, Widget*>> hinges;
    hinges.swap(pendingHinges);
    for (auto& entry : hinges) {
        entry.second->SetHinge(entry.first);
        delete entry.first;
    }
}

void WindowManager::RegisterAnchorNode(AnchorGrid* grid)
{
    if (grid && grid->GetOwner())
        anchorNodes[grid->GetOwner()->GetId()] = grid;
}

void WindowManager::UnregisterAnchorNode(AnchorGrid* grid)
{
    for (auto it = anchorNodes.begin(); it != anchorNodes.end();) {
        if (it->second == grid)
            it = anchorNodes.erase(it);
        else
            ++it;
    }
    Erase(gridStack, grid);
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

void WindowManager::Clear()
{
    activeGrid = nullptr;
    activeAnchor = nullptr;
    activatingGrid = nullptr;
    activatingAnchor = nullptr;
    hoveredWindow = nullptr;
    hoveredWidget = nullptr;
    focus = nullptr;
    captureList.clear();
    gridStack.clear();
    hasLastMouse = false;
    for (auto& hinge : pendingHinges)
        delete hinge.first;
    pendingHinges.clear();

    std::vector<WindowWidget*> finished;
    std::vector<WindowWidget*> kept;
    for (WindowWidget* window : loadOrder)
        (window->IsPersistent() ? kept : finished).push_back(window);
    for (auto it = windows.begin(); it != windows.end();) {
        if (it->second->IsPersistent())
            ++it;
        else
            it = windows.erase(it);
    }
    loadOrder = kept;
    for (WindowWidget* window : finished)
        delete window;

    std::vector<Widget*> shared;
    for (auto& group : instances) {
        for (auto& entry : group.second)
            shared.push_back(entry.second);
    }
    instances.clear();
    for (Widget* widget : shared)
        delete widget;
    clipStack.clear();
}

// ---- Input ----

bool WindowManager::OnMouse(const InputEvent& event)
{
    if (event.type != InputEvent::kWheel && hasLastMouse && event.type == lastMouse.type && event.x == lastMouse.x &&
        event.y == lastMouse.y)
        return false;
    hasLastMouse = true;
    lastMouse = event;
    // A snapshot: a handler may release the mouse while it runs.
    const std::vector<Widget*> captured = captureList;
    for (Widget* capture : captured) {
        if (std::find(captureList.begin(), captureList.end(), capture) == captureList.end())
            continue;  // released by an earlier handler, perhaps destroyed
        InputEvent local = event;
        float ox = 0.0f, oy = 0.0f;
        capture->GetParentOrigin(ox, oy);
        local.Translate(ox, oy);
        if (capture->HandleMouse(local))
            return true;
    }
    const std::vector<WindowWidget*> order = loadOrder;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (IsRegistered(*it) && (*it)->IsVisible() && (*it)->HandleMouse(event))
            return true;
    }
    return false;
}

bool WindowManager::HandleKey(const KeyMessage& message)
{
    if (focus && focus->HandleKey(message))
        return true;
    const std::vector<WindowWidget*> order = loadOrder;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (IsRegistered(*it) && (*it)->IsVisible() && (*it)->HandleKey(message))
            return true;
    }
    return false;
}

void WindowManager::SetFocus(Widget* widget)
{
    if (focus == widget)
        return;
    Widget* old = focus;
    focus = widget;
    if (old && !(activatingGrid && activatingGrid->GetOwner() == old))
        old->SetState(Widget::kStateNormal);
}

void WindowManager::ForgetHover(Widget* widget)
{
    if (hoveredWidget == widget)
        hoveredWidget = nullptr;
    if (hoveredWindow == widget)
        hoveredWindow = nullptr;
}

void WindowManager::ForgetWidget(Widget* widget)
{
    ForgetHover(widget);
    if (focus == widget)
        focus = nullptr;
    if (activeAnchor == widget)
        activeAnchor = nullptr;
    if (activatingAnchor == widget)
        activatingAnchor = nullptr;
    Erase(captureList, widget);
    // A registered window or shared widget deleted by someone else must not be deleted again.
    Erase(loadOrder, widget);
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
            delete it->first;
            it = pendingHinges.erase(it);
        } else {
            ++it;
        }
    }
}

void WindowManager::AddCapture(Widget* widget)
{
    if (widget && std::find(captureList.begin(), captureList.end(), widget) == captureList.end())
        captureList.push_back(widget);
}

void WindowManager::RemoveCapture(Widget* widget)
{
    Erase(captureList, widget);
}

// ---- Keyboard anchors ----

void WindowManager::SetAnchorGrid(AnchorGrid* grid)
{
    if (grid == activeGrid)
        return;
    AnchorGrid* old = activeGrid;
    if (old && !old->IsGhost())
        gridStack.push_back(old);
    activatingGrid = grid;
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
    if (!grid && widget)
        grid = widget->FindAnchorGrid();
    SetAnchorGrid(grid);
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

// ---- Drawing ----

void WindowManager::Draw()
{
    if (!gl.Begin)
        return;  // no GL entry points: nothing to draw with
    // The windows draw over the world in flat layers: blended, without depth or culling.
    gl.PushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (WindowWidget* window : loadOrder) {
        if (window->IsVisible())
            window->Draw();
    }
    gl.PopAttrib();
    clipStack.clear();
}

void WindowManager::RefreshAllMetrics()
{
    for (WindowWidget* window : loadOrder)
        window->RefreshMetrics();
}

void WindowManager::SetScissor(const Rect& r) const
{
    const float sx = gRenderDevice ? gRenderDevice->GetUiScaleX() : 1.0f;
    const float sy = gRenderDevice ? gRenderDevice->GetUiScaleY() : 1.0f;
    const int x0 = static_cast<int>(r.min.x / sx);
    const int y0 = static_cast<int>(r.min.y / sy);
    const int x1 = static_cast<int>(r.max.x / sx);
    const int y1 = static_cast<int>(r.max.y / sy);
    gl.Scissor(x0, y0, x1 - x0, y1 - y0);
}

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
    const int width = static_cast<int>(clip.max.x / sx) - static_cast<int>(clip.min.x / sx);
    const int height = static_cast<int>(clip.max.y / sy) - static_cast<int>(clip.min.y / sy);
    if (width < 0 || height < 0)
        return false;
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
    if (clipStack.empty())
        gl.Disable(GL_SCISSOR_TEST);
    else
        SetScissor(clipStack.back());
}
