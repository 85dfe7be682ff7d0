/*
 * Switches a window between sets of bounds and visible children read from its "resize" data.
 * ReadLayouts turns the data into Layout records holding plain pointers to the children, so the
 * records have to go before the children do. In auto mode HandleAction flips the alternate flag
 * and ApplyLayout arranges the window, while HandleMouse feeds ApplyLayout new heights during a
 * drag. In manual mode NextLayout steps through the records by layoutIndex.
 */
#include "ui/DynamicWindowWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "device/InputEvent.h"
#include "ui/UiDrawing.h"
#include "ui/WidgetData.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// {x, y, width, height} into a rectangle; zero without the node.
Rect ReadBounds(const DataNode* node)
{
    if (!node)
        return Rect();
    const float x = node->GetFloat("x", 0.0f);
    const float y = node->GetFloat("y", 0.0f);
    return Rect(x, y, x + node->GetFloat("width", 0.0f), y + node->GetFloat("height", 0.0f));
}

// A missing or unknown word gives kPlaceNone. ApplyLayout neither places nor shows such a widget,
// but NextLayout does not look at the mode and uses its bounds all the same.
int PlacementMode(const char* text)
{
    if (!text)
        return DynamicWindowWidget::kPlaceNone;
    if (std::strcmp(text, "topMost") == 0)
        return DynamicWindowWidget::kPlaceTopMost;
    if (std::strcmp(text, "vertical_full") == 0)
        return DynamicWindowWidget::kPlaceVerticalFull;
    if (std::strcmp(text, "vertical_margin") == 0)
        return DynamicWindowWidget::kPlaceVerticalMargin;
    return DynamicWindowWidget::kPlaceNone;
}

}  // namespace

DynamicWindowWidget::~DynamicWindowWidget()
{
    ReleaseMouse();
    layouts.clear();
}

void DynamicWindowWidget::DeleteChildren()
{
    // The layouts point at the children.
    layouts.clear();
    layoutIndex = -1;
    WindowWidget::DeleteChildren();
}

void DynamicWindowWidget::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    if (!node)
        return;
    const char* mode = GetWidgetAttributeText(node, "resize", "");
    // The node's own value names the mode, while its "children" nodes hold the layouts. Any other
    // word gives kModeNone, in which the layouts are read but not applied.
    resizeMode = std::strcmp(mode, "auto") == 0 ? kModeAuto : std::strcmp(mode, "manual") == 0 ? kModeManual : kModeNone;
    layouts.clear();
    layoutIndex = -1;
    alternate = false;
    ReadLayouts(GetWidgetAttribute(node, "resize"));
    if (resizeMode == kModeAuto && !layouts.empty())
        ApplyLayout(layouts[0]->bounds);
    else if (resizeMode == kModeManual)
        NextLayout();
}

void DynamicWindowWidget::ReadLayouts(DataNode* resize)
{
    if (!resize)
        return;
    // A name that resolves to the window itself would hide or move the window from inside.
    auto resolve = [this](const char* name) -> Widget* {
        // An unknown name and the window's own name both end as null, so the callers need just one
        // test.
        Widget* found = name ? FindWidget(name) : nullptr;
        return found == this ? nullptr : found;
    };
    for (DataNode* child = resize->FirstChild(); child; child = child->Next()) {
        if (std::strcmp(child->Name(), "children") != 0)
            continue;
        auto layout = std::make_unique<Layout>();
        const DataNode* bounds = child->FindChild("bounds");
        layout->bounds = ReadBounds(bounds);
        // Without "bounds" there is no top of its own to hold to, so the lower limit is left open.
        // With y 0 and height 200 the limit is 200.
        layout->minTop = bounds ? layout->bounds.max.y : -kInfinity;
        layout->maxTop = child->GetFloat("maxTop", kInfinity);
        if (const char* handle = child->GetString("draggable", nullptr))
            layout->dragHandle = resolve(handle);
        if (DataNode* fixed = child->FindChild("fixed")) {
            for (DataNode* name = fixed->FirstChild(); name; name = name->Next()) {
                if (Widget* widget = resolve(name->Name()))
                    layout->shown.push_back(widget);
            }
        }
        if (DataNode* unfixed = child->FindChild("unfixed")) {
            for (DataNode* name = unfixed->FirstChild(); name; name = name->Next()) {
                Widget* widget = resolve(name->Name());
                if (!widget)
                    continue;
                Placement placement;
                placement.mode = PlacementMode(name->Value(nullptr));
                placement.bounds = ReadBounds(name->FindChild("bounds"));
                placement.widget = widget;
                layout->placements.push_back(placement);
            }
        }
        layouts.push_back(std::move(layout));
    }
}

void DynamicWindowWidget::ApplyLayout(const Rect& rect)
{
    if (layouts.empty())
        return;
    Layout* layout = nullptr;
    if (alternate && layouts.size() >= 2) {
        layout = layouts[1].get();
        // The rectangle is stored in the layout itself, so a dragged height is still there when
        // the user minimizes the window and brings it back.
        layout->bounds = rect;
        // The lower limit wins should the data put it above the upper one.
        float top = std::min(rect.max.y, layout->maxTop);
        // With minTop 200 and maxTop 500, a requested top of 550 becomes 500 and one of 120
        // becomes 200.
        top = std::max(top, layout->minTop);
        layout->bounds.max.y = top;
    } else {
        // Clears the flag as well, so that a window with a single layout does not stay marked as
        // alternate after HandleAction has flipped it.
        alternate = false;
        layout = layouts[0].get();
    }
    // Everything is hidden first, so a child shows in this layout only if a later step names it.
    for (Widget* child : GetChildren())
        child->SetVisible(false);
    const Rect target = layout->bounds;
    SetBounds(target.min.x, target.min.y, target.max.x, target.max.y);
    for (Widget* widget : layout->shown)
        widget->SetVisible(true);
    // Read after SetBounds, because the widgets hanging from the top are placed against the new
    // height.
    const float height = GetHeight();
    for (const Placement& placement : layout->placements) {
        if (placement.mode != kPlaceTopMost)
            continue;
        placement.widget->SetTopLeft(placement.bounds.min.x, height);
        placement.widget->SetVisible(true);
    }
    if (Widget* handle = layout->dragHandle) {
        handle->SetTopLeft(handle->GetBounds().min.x, height);
        handle->SetVisible(true);
    }
    // The room between the widgets standing at the bottom and those hanging from the top.
    float low = 0.0f;
    float high = height;
    for (const Widget* child : GetChildren()) {
        if (!child->IsVisible())
            continue;
        // low ends as the highest bottom edge and high as the lowest top edge among the visible
        // children. In a window 200 high with a title at 180 to 200 and a button at 0 to 20, low
        // is 180 and high is 20, so the free room runs from 20 to 180. Stretched children not
        // listed as "fixed" are still hidden here and do not count.
        low = std::max(low, child->GetBounds().min.y);
        high = std::min(high, child->GetBounds().max.y);
    }
    // When high is not below low, the children leave no gap between two groups and there is
    // nothing to stretch into.
    if (!(high < low))
        return;
    const float margin = 3.0f * UiPixelHeight();
    for (const Placement& placement : layout->placements) {
        Widget* widget = placement.widget;
        const Rect& r = widget->GetBounds();
        if (placement.mode == kPlaceVerticalFull) {
            // Full runs from the window's bottom up to low, behind whatever stands at the bottom.
            // The margin variant below stays between both groups: with room from 20 to 180 and a
            // margin of 3 it gets 23 to 177.
            widget->SetBounds(r.min.x, 0.0f, r.max.x, low);
            widget->SetVisible(true);
        } else if (placement.mode == kPlaceVerticalMargin) {
            widget->SetBounds(r.min.x, high + margin, r.max.x, low - margin);
            widget->SetVisible(true);
        }
    }
}

void DynamicWindowWidget::NextLayout()
{
    // Without layouts there is nothing to step to.
    if (layouts.empty())
        return;
    for (Widget* child : GetChildren())
        child->SetVisible(false);
    // layoutIndex starts at -1, so the first call shows layout 0. With three layouts the order is
    // 0, 1, 2, 0.
    layoutIndex = (layoutIndex + 1) % static_cast<int>(layouts.size());
    const Layout& layout = *layouts[static_cast<std::size_t>(layoutIndex)];
    for (Widget* widget : layout.shown)
        widget->SetVisible(true);
    for (const Placement& placement : layout.placements) {
        const Rect& r = placement.bounds;
        placement.widget->SetBounds(r.min.x, r.min.y, r.max.x, r.max.y);
        placement.widget->SetVisible(true);
    }
    // The window counts as visible while SetBounds runs. The saved flag goes back afterwards, so
    // stepping the layout does not reveal a hidden window.
    const bool wasVisible = visible;
    visible = true;
    SetBounds(layout.bounds.min.x, layout.bounds.min.y, layout.bounds.max.x, layout.bounds.max.y);
    visible = wasVisible;
}

bool DynamicWindowWidget::HandleAction(Widget*, DataNode* action)
{
    std::string word, argument, unused2, unused3;
    SplitActionArgs(action, word, argument, unused2, unused3);
    if (word != "minimize" || argument != "window")
        return false;
    if (resizeMode == kModeAuto) {
        // The second layout is applied at its stored bounds, which include the height of the last
        // drag. ApplyLayout takes the flag back when there is no second layout.
        alternate = !alternate;
        if (alternate && layouts.size() >= 2)
            ApplyLayout(layouts[1]->bounds);
        else if (!layouts.empty())
            ApplyLayout(layouts[0]->bounds);
        return true;
    }
    if (resizeMode == kModeManual) {
        NextLayout();
        return true;
    }
    return false;
}

bool DynamicWindowWidget::HandleMouse(const InputEvent& event)
{
    // The base class goes first so that the handle's pressed state already reflects this event
    // when it is read below.
    const bool own = WindowWidget::HandleMouse(event);
    if (resizeMode != kModeAuto || !alternate || layouts.size() < 2)
        return own;
    Widget* handle = layouts[1]->dragHandle;
    if (!handle)
        return own;
    if (event.button == InputEvent::kLeft && event.type == InputEvent::kButtonDown) {
        // Only a press on the handle holds the mouse, so a press elsewhere leaves no capture behind.
        if (handle->IsPressed()) {
            CaptureMouse();
            // The distance from the pointer to the top edge, kept so that the edge does not jump
            // to the pointer. With the top at 200 and a press at 192 it is 8, and moving to 250
            // asks for a top of 258. A negative value means that no drag is running.
            dragOffset = bounds.max.y - event.y;
        }
        return true;
    }
    if (event.type == InputEvent::kMove && handle->IsPressed() && dragOffset >= 0.0f) {
        ApplyLayout(Rect(bounds.min.x, bounds.min.y, bounds.max.x, dragOffset + event.y));
        handle->OnEnter();
        return true;
    }
    if (event.button == InputEvent::kLeft && event.type == InputEvent::kButtonUp) {
        // Capture is given back only if a press on the handle took it; the release itself is
        // consumed either way.
        if (dragOffset >= 0.0f)
            ReleaseMouse();
        dragOffset = -1.0f;
        handle->OnLeave();
        return true;
    }
    return own;
}
