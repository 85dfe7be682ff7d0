#pragma once
// SplitWindowWidget: a window divided by up to five draggable horizontal separators
// ("splitWindow" in data). Dragging a separator stretches the widgets just below it upwards and
// shrinks those just above it (or the other way round), so the boundary between the two bands
// follows the pointer:
//
//     splitWindow
//         id chatSplit
//         bounds ( x 0, y 0, width 300, height 400 )
//         list ( id messages, bounds ( x 0, y 0, width 300, height 196 ) )      // band 0
//         separator ( bounds ( x 0, y 196, width 300, height 8 ), limit ( min 60, max 340 ),
//                     background ( color "#808080FF" ) )
//         list ( id players, bounds ( x 0, y 204, width 300, height 196 ) )     // band 1
//
// Band k holds the children between separator k - 1 and separator k (the bottom band first); the
// last band the children above the last separator. Bands are fixed when the window is read:
// children added later belong to none. With more than five separators every separator is fixed
// and the window does not split.
//
// SeparatorWidget: one divider, made by the split window for each "separator" node. It keeps the
// pointer's height (inside its "limit", by default the window's height) while it is dragged and
// fires its "action" on every event of the drag; the split window moves it and the bands. A
// "fixed" separator never moves. It draws as a plain widget (its background and border).
// Main thread only.

#include "ui/WindowWidget.h"

#include <array>
#include <vector>

class SeparatorWidget : public WindowWidget {
public:
    // A divider is shown unless its data says "invisible".
    SeparatorWidget();
    ~SeparatorWidget() override;

    // The window's attributes, then "fixed" and "limit" ( "min", "max" ).
    void Eval(DataNode* node) override;
    void Draw() override;
    void DrawContent() override {}
    bool HandleMouse(const InputEvent& event) override;
    // The vertical-resize cursor with a background, else the normal pointer.
    int GetCursor() const override;
    bool HandleAction(Widget*, DataNode*) override { return false; }

    float GetMinY() const { return minY; }
    float GetMaxY() const { return maxY; }
    float GetDragPosition() const { return position; }
    bool IsFixed() const { return fixed; }
    void SetFixed(bool value) { fixed = value; }
    bool IsDragging() const { return dragging; }

private:
    float minY = 0.0f;
    float maxY = 0.0f;
    float position = 0.0f;   // where the bottom edge is being dragged to, parent coordinates
    bool fixed = false;
    bool dragging = false;
};

class SplitWindowWidget : public WindowWidget {
public:
    static constexpr int kMaxSeparators = 5;

    SplitWindowWidget() = default;
    ~SplitWindowWidget() override;

    // The window's attributes and children, then one separator per "separator" node and the bands.
    void Eval(DataNode* node) override;
    // A separator's action moves it and the two bands beside it.
    bool HandleAction(Widget* source, DataNode* action) override;
    void DeleteChildren() override;

    // Sorted by bottom edge, the lowest first; empty when the window does not split.
    const std::vector<SeparatorWidget*>& GetSeparators() const { return separators; }
    const std::vector<Widget*>& GetBand(int k) const { return bands[static_cast<std::size_t>(k)]; }

private:
    std::vector<SeparatorWidget*> separators;                 // children of this window
    std::array<std::vector<Widget*>, kMaxSeparators + 1> bands;  // not owned
};
