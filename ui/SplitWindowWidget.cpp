/*
 * Lets the player drag horizontal dividers that share a window's height between the widgets above
 * and below them. A separator only turns mouse events into a wanted height and fires its action;
 * the split window receives that in HandleAction, works out the change from the separator's
 * current bounds, resizes the two neighbouring bands and moves the separator. Eval sorts the
 * separators from the bottom up and assigns children to bands, so separator i always lies between
 * bands i and i + 1. The bands and the separator list hold plain pointers to children and are
 * emptied before the children go.
 */
#include "ui/SplitWindowWidget.h"

#include "core/DataNode.h"
#include "core/Log.h"
#include "device/InputEvent.h"
#include "ui/WidgetData.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kCursorPointer = 4;
constexpr int kCursorResizeVertical = 5;

}  // namespace

// ---- SeparatorWidget ----

SeparatorWidget::SeparatorWidget()
{
    visible = true;
}

SeparatorWidget::~SeparatorWidget()
{
    // A divider destroyed in the middle of a drag must not keep the mouse captured.
    ReleaseMouse();
}

void SeparatorWidget::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    if (!node)
        return;
    fixed = node->FindChild("fixed") != nullptr;
    // The full height of the parent is set first, so a missing or rejected limit falls back to it.
    minY = 0.0f;
    maxY = parent ? parent->GetHeight() : 0.0f;
    DataNode* limit = GetWidgetAttribute(node, "limit");
    if (!limit)
        return;
    const float low = limit->GetFloat("min", 0.0f);
    const float high = limit->GetFloat("max", 0.0f);
    // Written as a negation so that a NaN is rejected too. A limit with only "min 60" reads max as
    // 0 and is ignored as well.
    if (!(low <= high)) {
        LogError("SeparatorWidget: limit min above max, limit ignored; id=%s min=%g max=%g", GetName(),
                 static_cast<double>(low), static_cast<double>(high));
        return;
    }
    minY = low;
    maxY = high;
}

void SeparatorWidget::Draw()
{
    // A divider has no children to draw: its background, border and nothing else.
    Widget::Draw();
}

bool SeparatorWidget::HandleMouse(const InputEvent& event)
{
    if (fixed)
        return true;
    const bool inside = event.x >= bounds.min.x && event.x <= bounds.max.x && event.y >= bounds.min.y &&
                        event.y <= bounds.max.y;
    // While the pointer is over the divider the wanted height stays as it was; it follows once the
    // pointer leaves, held within the limit.
    if (!inside)
        position = std::min(std::max(event.y, minY), maxY);
    if (event.button == InputEvent::kLeft && event.type == InputEvent::kButtonDown) {
        CaptureMouse();
        dragging = true;
        // Starting from the current bottom edge makes the first action of a drag a change of 0, so
        // nothing jumps on the press.
        position = bounds.min.y;
    } else if (event.button == InputEvent::kLeft && event.type == InputEvent::kButtonUp) {
        ReleaseMouse();
        dragging = false;
    }
    // Dragging is already cleared on the release, so that event fires no action.
    const bool wasDragging = dragging;
    if (dragging)
        FireAction();
    // A drag in progress keeps its events even where the pointer has left the divider.
    return WindowWidget::HandleMouse(event) || wasDragging;
}

int SeparatorWidget::GetCursor() const
{
    return background ? kCursorResizeVertical : kCursorPointer;
}

// ---- SplitWindowWidget ----

SplitWindowWidget::~SplitWindowWidget()
{
    separators.clear();
    for (auto& band : bands)
        band.clear();
}

void SplitWindowWidget::DeleteChildren()
{
    separators.clear();
    for (auto& band : bands)
        band.clear();
    WindowWidget::DeleteChildren();
}

void SplitWindowWidget::Eval(DataNode* node)
{
    WindowWidget::Eval(node);
    if (!node)
        return;
    separators.clear();
    for (auto& band : bands)
        band.clear();
    for (DataNode* child = node->FirstChild(); child; child = child->Next()) {
        if (std::strcmp(child->Name(), "separator") != 0)
            continue;
        auto* separator = new SeparatorWidget();
        // Added before its Eval, which takes the default limit from the parent's height.
        AddChild(separator, false);
        separator->Eval(child);
        separators.push_back(separator);
    }
    if (separators.size() > static_cast<std::size_t>(kMaxSeparators)) {
        // The extra dividers remain as children but ignore the mouse, and with the list empty
        // HandleAction has nothing to match.
        for (SeparatorWidget* separator : separators)
            separator->SetFixed(true);
        separators.clear();
        return;
    }
    std::stable_sort(separators.begin(), separators.end(), [](const SeparatorWidget* a, const SeparatorWidget* b) {
        return a->GetBounds().min.y < b->GetBounds().min.y;
    });
    const std::vector<Widget*>& children = GetChildren();
    float previousTop = 0.0f;
    for (std::size_t i = 0; i < separators.size(); ++i) {
        const Rect& s = separators[i]->GetBounds();
        for (Widget* child : children) {
            const Rect& c = child->GetBounds();
            // A child belongs below this divider if its top lies between the previous divider's
            // top and this one's bottom edge and it is no wider than the divider. The strict
            // comparison keeps the previous divider itself out of the band.
            if (c.max.y <= s.min.y && c.max.y > previousTop && c.min.x >= s.min.x && c.max.x <= s.max.x)
                bands[i].push_back(child);
        }
        previousTop = s.max.y;
    }
    if (!separators.empty()) {
        const Rect& last = separators.back()->GetBounds();
        for (Widget* child : children) {
            const Rect& c = child->GetBounds();
            if (c.min.y >= last.max.y && c.min.x >= last.min.x && c.max.x <= last.max.x)
                bands[separators.size()].push_back(child);
        }
    }
}

bool SplitWindowWidget::HandleAction(Widget* source, DataNode*)
{
    const auto found = std::find(separators.begin(), separators.end(), source);
    if (found == separators.end())
        return false;
    const std::size_t i = static_cast<std::size_t>(found - separators.begin());
    SeparatorWidget* separator = *found;
    // Taken before anything moves. Dragging a divider at 196 to 230 gives 34: a list below it
    // reaching 196 now reaches 230, and one above starting at 204 now starts at 238.
    const float delta = separator->GetDragPosition() - separator->GetBounds().min.y;
    if (delta != 0.0f) {
        for (Widget* below : bands[i]) {
            const Rect& r = below->GetBounds();
            below->SetBounds(r.min.x, r.min.y, r.max.x, r.max.y + delta);
        }
        for (Widget* above : bands[i + 1]) {
            const Rect& r = above->GetBounds();
            above->SetBounds(r.min.x, r.min.y + delta, r.max.x, r.max.y);
        }
    }
    separator->SetPosition(separator->GetBounds().min.x, separator->GetDragPosition());
    return true;
}
