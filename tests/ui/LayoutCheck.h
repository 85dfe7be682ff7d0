#pragma once
// Layout checks over the widgets a player sees: whether shown widgets lie over one another, on
// the screen's coordinates (each widget's lower-left corner from its ancestors' origins).
//
//     const std::string overlaps = layout_check::Overlaps({okButton, cancelButton, nameEdit});
//     EXPECT_EQ(overlaps, "");
//
//     std::vector<const Widget*> controls = layout_check::ShownControls(window);   // buttons, edits, texts

#include "ui/ButtonWidget.h"
#include "ui/EditWidget.h"
#include "ui/LabelWidget.h"
#include "ui/WindowWidget.h"

#include <algorithm>
#include <string>
#include <vector>

namespace layout_check {

struct ScreenBox {
    float left, bottom, right, top;
};

inline ScreenBox BoxOf(const Widget* widget)
{
    float x = 0.0f, y = 0.0f;
    widget->LocalToScreen(x, y);
    return {x, y, x + widget->GetWidth(), y + widget->GetHeight()};
}

// The area two boxes share (0 when they only touch).
inline float SharedArea(const ScreenBox& a, const ScreenBox& b)
{
    const float w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const float h = std::min(a.top, b.top) - std::max(a.bottom, b.bottom);
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

inline std::string Describe(const Widget* widget)
{
    const ScreenBox b = BoxOf(widget);
    const char* name = widget->GetName();
    return std::string(name && name[0] ? name : "(unnamed)") + " [" + std::to_string(int(b.left)) + "," +
           std::to_string(int(b.bottom)) + " " + std::to_string(int(b.right - b.left)) + "x" +
           std::to_string(int(b.top - b.bottom)) + "]";
}

// Every pair of the shown widgets that lie over one another, one line each.
inline std::string Overlaps(const std::vector<const Widget*>& widgets)
{
    std::string found;
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        for (std::size_t j = i + 1; j < widgets.size(); ++j) {
            if (!widgets[i]->IsShown() || !widgets[j]->IsShown())
                continue;
            if (SharedArea(BoxOf(widgets[i]), BoxOf(widgets[j])) > 0.0f)
                found += "  " + Describe(widgets[i]) + " over " + Describe(widgets[j]) + "\n";
        }
    }
    return found;
}

// The shown buttons, edits and labels with text below window, at any depth.
inline void CollectShownControls(const WindowWidget* window, std::vector<const Widget*>& out)
{
    for (const Widget* child : window->GetChildren()) {
        if (!child->IsShown())
            continue;
        if (const auto* inner = dynamic_cast<const WindowWidget*>(child)) {
            CollectShownControls(inner, out);
            continue;
        }
        const auto* label = dynamic_cast<const LabelWidget*>(child);
        const bool isButton = dynamic_cast<const ButtonWidget*>(child) != nullptr;
        if (isButton || dynamic_cast<const EditWidget*>(child) || (label && !const_cast<LabelWidget*>(label)->GetText().empty()))
            out.push_back(child);
    }
}

inline std::vector<const Widget*> ShownControls(const WindowWidget* window)
{
    std::vector<const Widget*> controls;
    if (window)
        CollectShownControls(window, controls);
    return controls;
}

}  // namespace layout_check
