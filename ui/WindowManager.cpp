#include "ui/WindowManager.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "device/InputEvent.h"
#include "ui/KeyMessage.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <cstring>

WindowManager::~WindowManager()
{
    std::vector<WindowWidget*> owned;
    owned.swap(windows);
    focus = nullptr;
    hovered = nullptr;
    captures.clear();
    for (WindowWidget* window : owned)
        delete window;
}

void WindowManager::Reset()
{
    focus = nullptr;
    hovered = nullptr;
    captures.clear();
    hasLastMouse = false;
    std::vector<WindowWidget*> finished;
    std::vector<WindowWidget*> kept;
    for (WindowWidget* window : windows)
        (window->IsPersistent() ? kept : finished).push_back(window);
    windows = kept;
    for (WindowWidget* window : finished)
        delete window;
}

bool WindowManager::OnMouse(const InputEvent& event)
{
    if (event.type == InputEvent::kMove && hasLastMouse && lastMouseType == InputEvent::kMove && event.x == lastMouseX &&
        event.y == lastMouseY)
        return false;
    hasLastMouse = true;
    lastMouseX = event.x;
    lastMouseY = event.y;
    lastMouseType = event.type;
    for (Widget* capture : captures) {
        if (capture->HandleMouse(event))
            return true;
    }
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->IsVisible() && (*it)->HandleMouse(event))
            return true;
    }
    return false;
}

bool WindowManager::OnKey(const KeyMessage& message)
{
    if (focus && focus->HandleKeyMessage(message))
        return true;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if ((*it)->IsVisible() && (*it)->HandleKeyMessage(message))
            return true;
    }
    return false;
}

void WindowManager::Relayout()
{
}

void WindowManager::ForgetWidget(Widget* widget)
{
    if (focus == widget)
        focus = nullptr;
    if (hovered == widget)
        hovered = nullptr;
    captures.erase(std::remove(captures.begin(), captures.end(), widget), captures.end());
    // A registered window deleted by someone else must not be deleted again.
    windows.erase(std::remove(windows.begin(), windows.end(), widget), windows.end());
}

bool WindowManager::LoadTopLevelWindow(DataNode* definition, WindowWidget* window)
{
    const char* id = definition ? definition->GetString("id", nullptr) : nullptr;
    if (!id || !*id) {
        LogError("top level window should have id.");
        return false;
    }
    if (FindWindow(id)) {
        LogError("same window '%s' exists.", id);
        return false;
    }
    window->Eval(definition);
    windows.push_back(window);
    return true;
}

void WindowManager::FinishSceneLoad()
{
}

void WindowManager::Draw()
{
    for (WindowWidget* window : windows) {
        if (window->IsVisible())
            window->Draw();
    }
}

WindowWidget* WindowManager::FindWindow(const char* id) const
{
    if (!id)
        return nullptr;
    for (WindowWidget* window : windows) {
        if (window->GetId() == id)
            return window;
    }
    return nullptr;
}
