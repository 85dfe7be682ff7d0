/*
 * Holds the state that widgets share and passes their questions on to the host. Free functions
 * reach it through one global pointer, which the constructor sets and the destructor clears if it
 * still points here. Each frame, UpdateWidgets calls the registered widgets and RunTimedEvents
 * counts down the delayed actions. Both lists hold plain widget pointers, so ForgetWidget must be
 * called before a widget's memory goes.
 */
#include "ui/UiContext.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "render/AnimationManager.h"
#include "ui/Widget.h"
#include "ui/WidgetAnimations.h"
#include "ui/WindowManager.h"

#include <algorithm>

namespace {

UiContext* gUiContext = nullptr;

}  // namespace

UiContext* GetUiContext()
{
    return gUiContext;
}

void SetUiContext(UiContext* context)
{
    gUiContext = context;
}

// The definition lookup captures this, so the animation manager must not outlive the context; the
// destructor deletes it.
UiContext::UiContext(WidgetHost* host)
    : host(host), windowManager(new WindowManager()), animationManager(new AnimationManager())
{
    // The widgets report to the context made last.
    SetUiContext(this);
    // A definition's "ref" names another definition of the UI data.
    animationManager->SetDefinitionLookup([this](const char* id) -> const DataNode* { return GetById("anim", id); });
    // The widget animation classes join "sequence" and "composite".
    RegisterWidgetAnimations(*animationManager);
}

UiContext::~UiContext()
{
    // The windows tell the context of their destruction while they go.
    WindowManager* windows = windowManager;
    // Cleared before the delete, so that ForgetWidget, called by dying windows, does not reach
    // into a manager that is being destroyed.
    windowManager = nullptr;
    delete windows;
    delete animationManager;
    animationManager = nullptr;
    for (TimedEvent& event : timedEvents)
        delete event.action;
    timedEvents.clear();
    updatedWidgets.clear();
    idRegistry.clear();
    // A context made later may have replaced this one and must stay installed.
    if (gUiContext == this)
        gUiContext = nullptr;
}

bool UiContext::DispatchAction(Widget* source, DataNode* action)
{
    return host ? host->DispatchAction(source, action) : false;
}

bool UiContext::GetVirtualScreen(int& left, int& top, int& right, int& bottom)
{
    return host ? host->GetVirtualScreen(left, top, right, bottom) : false;
}

DataNode* UiContext::GetTooltipDefinition()
{
    return host ? host->GetTooltipDefinition() : nullptr;
}

// A widget already in the list is ignored. With 256 registered, a further one is logged and left
// out, so it gets no updates.
void UiContext::AddUpdatedWidget(Widget* widget)
{
    if (std::find(updatedWidgets.begin(), updatedWidgets.end(), widget) != updatedWidgets.end())
        return;
    if (static_cast<int>(updatedWidgets.size()) >= MAX_UPDATED_WIDGETS) {
        LogError("MAX_UPDATED_WIDGETS exceeded.");
        return;
    }
    updatedWidgets.push_back(widget);
}

void UiContext::RemoveUpdatedWidget(Widget* widget)
{
    auto it = std::find(updatedWidgets.begin(), updatedWidgets.end(), widget);
    if (it != updatedWidgets.end())
        updatedWidgets.erase(it);
}

// The size is read again on each pass, so a widget appended during an update can still be updated
// in the same call.
void UiContext::UpdateWidgets(std::uint32_t elapsedMs)
{
    // By index: an update may register or unregister widgets.
    for (std::size_t i = 0; i < updatedWidgets.size(); ++i)
        updatedWidgets[i]->Update(elapsedMs);
}

// The action is cloned, so the caller's node may be freed before the event falls due. A null
// action gives an event that runs nothing.
void UiContext::AddTimedEvent(Widget* widget, std::int32_t delayMs, DataNode* action)
{
    if (static_cast<int>(timedEvents.size()) >= MAX_TIMED_EVENTS) {
        LogError("MAX_TIMED_EVENTS exceeded.");
        return;
    }
    TimedEvent event;
    event.widget = widget;
    event.remainingMs = delayMs;
    event.action = action ? action->Clone() : nullptr;
    timedEvents.push_back(event);
}

void UiContext::RemoveTimedEventAt(std::size_t index)
{
    delete timedEvents[index].action;
    timedEvents.erase(timedEvents.begin() + static_cast<std::ptrdiff_t>(index));
}

// Removes one event at most; ForgetWidget is what clears all of a widget's events.
void UiContext::RemoveTimedEvent(Widget* widget)
{
    for (std::size_t i = 0; i < timedEvents.size(); ++i) {
        if (timedEvents[i].widget == widget) {
            RemoveTimedEventAt(i);
            return;
        }
    }
}

// An event fires when its remaining time drops below 0, not at 0. With a delay of 100 and frames
// of 16 ms, six frames leave 4 and the seventh gives -12, so it fires then.
void UiContext::RunTimedEvents(std::uint32_t elapsedMs)
{
    std::size_t i = 0;
    while (i < timedEvents.size()) {
        TimedEvent& event = timedEvents[i];
        event.remainingMs -= static_cast<std::int32_t>(elapsedMs);
        if (event.remainingMs >= 0) {
            ++i;
            continue;
        }
        // The event leaves the list before its actions run: they may add, cancel or destroy.
        const TimedEvent due = event;
        // The reference event points into the vector and is invalid after this erase, hence the
        // copy in due. The index stays put because the next event moves into this slot.
        timedEvents.erase(timedEvents.begin() + static_cast<std::ptrdiff_t>(i));
        // ForgetWidget sets this to null if an action destroys the widget; the copy in due cannot
        // show that, so the loop checks this member before each action.
        runningEventWidget = due.widget;
        for (DataNode* child = due.action ? due.action->FirstChild() : nullptr; child; child = child->Next()) {
            if (due.widget) {
                if (!runningEventWidget)
                    break;  // the widget was destroyed by an earlier action of the event
                due.widget->HandleAction(due.widget, child);
            } else {
                DispatchAction(nullptr, child);
            }
        }
        runningEventWidget = nullptr;
        // The action tree is freed only now, since the loop walks its children. Being off the
        // list, it cannot also be freed by ForgetWidget.
        delete due.action;
    }
}

void UiContext::ForgetWidget(Widget* widget)
{
    RemoveUpdatedWidget(widget);
    // The index moves on only when nothing was removed, so neighbouring events of the same widget
    // are all found.
    for (std::size_t i = 0; i < timedEvents.size();) {
        if (timedEvents[i].widget == widget)
            RemoveTimedEventAt(i);
        else
            ++i;
    }
    if (runningEventWidget == widget)
        runningEventWidget = nullptr;
    if (windowManager)
        windowManager->ForgetHover(widget);
}

// The map stores pointers into the tree, so the nodes under root must live as long as the registry
// is used. The built flag is set even for a null root, after which GetById finds nothing but no
// longer logs.
void UiContext::BuildIdRegistry(DataNode* root)
{
    idRegistry.clear();
    idRegistryBuilt = true;
    if (!root) {
        LogError("SceneManager: no UI definitions to index");
        return;
    }
    for (DataNode* child = root->FirstChild(); child; child = child->Next()) {
        const char* id = child->GetString("id", nullptr);
        if (!id)
            continue;
        // emplace leaves an existing entry untouched, which is how the first definition of an id
        // wins.
        if (!idRegistry.emplace(id, child).second)
            LogError("Duplicate id %s", id);
    }
}

DataNode* UiContext::GetById(const char*, const char* id) const
{
    if (!idRegistryBuilt) {
        LogError("SceneManager::GetById() called when _data is NULL");
        return nullptr;
    }
    if (!id)
        return nullptr;
    // The map's std::less<> allows a search by string_view without building a std::string.
    auto it = idRegistry.find(std::string_view(id));
    return it == idRegistry.end() ? nullptr : it->second;
}

DataNode* FindDefinitionById(const char* kind, const char* id)
{
    return gUiContext && id ? gUiContext->GetById(kind, id) : nullptr;
}

WindowManager* GetUiWindowManager()
{
    return gUiContext ? gUiContext->GetWindowManager() : nullptr;
}

// The same object as GetUiWindowManager returns, converted to its base class; the conversion needs
// the full definition of WindowManager.
WindowServices* GetUiWindowServices()
{
    return gUiContext ? gUiContext->GetWindowManager() : nullptr;
}

AnimationManager* GetUiAnimationManager()
{
    return gUiContext ? gUiContext->GetAnimationManager() : nullptr;
}

bool GetVirtualScreenSize(float& width, float& height)
{
    width = 0.0f;
    height = 0.0f;
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!gUiContext || !gUiContext->GetVirtualScreen(left, top, right, bottom))
        return false;
    width = static_cast<float>(right - left);
    // Top is the larger y, so top 480 and bottom 0 give a height of 480.
    height = static_cast<float>(top - bottom);
    return true;
}

// For a widget 400 wide, a fraction of 0.25 gives 100. Without a widget or a screen the width
// stays 0, and so does the result.
float RelativeX(const Widget* widget, float fraction)
{
    float width = 0.0f, height = 0.0f;
    if (widget)
        width = widget->GetWidth();
    else
        GetVirtualScreenSize(width, height);
    return fraction * width;
}

float RelativeY(const Widget* widget, float fraction)
{
    float width = 0.0f, height = 0.0f;
    if (widget)
        height = widget->GetHeight();
    else
        GetVirtualScreenSize(width, height);
    return fraction * height;
}
