#pragma once
// DynamicWindowWidget: a window with several layouts, each its bounds, the children it shows
// where they stand ("fixed") and the children it places ("unfixed"), switched by the action
// "minimize" "window" ("dynamicWindow" in data). In "auto" mode it alternates between the first
// two layouts and, in the second, lets the user drag its top edge by a handle, restacking the
// "vertical_full" and "vertical_margin" children into the room between the widgets hanging from
// the top and those standing at the bottom; in "manual" mode it steps through every layout in
// turn:
//
//     dynamicWindow
//         id chatWin
//         bounds ( x 0, y 0, width 300, height 60 )
//         button ( id grow, ... )  label ( id title, ... )  list ( id lines, ... )
//         resize auto                                   // or "manual"
//             children ( bounds ( x 0, y 0, width 300, height 60 ), fixed ( grow, lines ) )
//             children ( bounds ( x 0, y 0, width 300, height 200 ), maxTop 500, draggable title,
//                        fixed ( grow ), unfixed ( title ( topMost ), lines ( vertical_margin ) ) )
//
// Layout bounds are {x, y, width, height}; the top of a dragged layout stays between its own top
// and "maxTop". Names that do not resolve are skipped. A placement's "bounds" are where manual
// mode puts the widget. Main thread only.

#include "ui/WindowWidget.h"

#include <limits>
#include <memory>
#include <vector>

class DynamicWindowWidget : public WindowWidget {
public:
    // "resize" modes.
    static constexpr int kModeNone = 0;
    static constexpr int kModeAuto = 1;
    static constexpr int kModeManual = 2;
    // Placement modes.
    static constexpr int kPlaceNone = 0;
    static constexpr int kPlaceTopMost = 1;
    static constexpr int kPlaceVerticalFull = 2;
    static constexpr int kPlaceVerticalMargin = 3;

    struct Placement {
        int mode = kPlaceNone;
        Rect bounds;
        Widget* widget = nullptr;  // a child; not owned
    };
    struct Layout {
        Rect bounds;
        float minTop = -std::numeric_limits<float>::infinity();  // the layout's own top
        float maxTop = std::numeric_limits<float>::infinity();
        std::vector<Widget*> shown;   // the "fixed" children; not owned
        std::vector<Placement> placements;
        Widget* dragHandle = nullptr;
    };

    DynamicWindowWidget() = default;
    ~DynamicWindowWidget() override;

    // The window, then "resize" with its layouts; auto mode applies layout 0, manual mode shows it.
    void Eval(DataNode* node) override;
    // The window's own handling, then the drag of the second layout's handle (auto mode).
    bool HandleMouse(const InputEvent& event) override;
    // "minimize" "window": auto mode alternates, manual mode steps to the next layout.
    bool HandleAction(Widget* source, DataNode* action) override;
    void DeleteChildren() override;

    // Auto mode: the second layout at rect (its top kept within its limits) while alternate is
    // set and there are two layouts, else the first at its own bounds.
    void ApplyLayout(const Rect& rect);
    // Manual mode: the next layout, wrapping; nothing without layouts.
    void NextLayout();

    int GetResizeMode() const { return resizeMode; }
    bool IsAlternate() const { return alternate; }
    int GetLayoutIndex() const { return layoutIndex; }
    int GetLayoutCount() const { return static_cast<int>(layouts.size()); }
    const Layout& GetLayout(int i) const { return *layouts[static_cast<std::size_t>(i)]; }
    float GetDragOffset() const { return dragOffset; }

private:
    void ReadLayouts(DataNode* resize);

    int resizeMode = kModeNone;
    bool alternate = false;
    float dragOffset = -1.0f;
    std::vector<std::unique_ptr<Layout>> layouts;
    int layoutIndex = -1;
};
