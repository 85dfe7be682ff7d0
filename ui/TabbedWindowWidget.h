#pragma once
// TabbedWindowWidget: a row of tab buttons that switches between pages, the pages being ordinary
// child windows. Each "tab" names its page by "windowId"; the buttons are made by the window:
//
//     tabbedWindow
//         bounds ( x 0  y 0  width 400  height 300 )
//         tabStyle
//             position topMost                    // anything else: tabs along the bottom
//             size ( width 100  height 24 )
//             startMargin 5  margin 2
//             extend ( left 0  right 0  bottom 1  top 1 )
//             active ( color "#999999FF" )  normal ( color "#CCCCCCFF" )
//             tab ( id carTab  windowId carPage  text "${str_car}" )
//             tab ( id partTab  windowId partPage  text "Parts"  action ( askParts ) )
//         window ( id carPage ... )  window ( id partPage ... )
//
// A tab whose button has an "action" fires it instead of switching (the screen decides, then
// calls SelectTab). The keyboard's next- and previous-tab commands reach ClickTab through the
// anchor grid. Main thread only.

#include "ui/WindowWidget.h"

#include <vector>

class ButtonWidget;
class WidgetDrawable;

class TabbedWindowWidget : public WindowWidget {
public:
    struct Tab {
        ButtonWidget* button = nullptr;  // a child of the window
        Widget* page = nullptr;          // a child of the window
    };

    TabbedWindowWidget();
    ~TabbedWindowWidget() override;

    const char* GetTypeName() const override { return "tabbedWindow"; }
    // The window's attributes and children, then "tabStyle" with its tabs; the first tab is shown.
    void Eval(DataNode* node) override;
    // A click on a tab that is not selected selects it; always false, so the action goes on up.
    bool HandleAction(Widget* source, DataNode* action) override;

    // Shows page n and marks its tab; nothing for an index out of range.
    void SelectTab(int n);
    void SelectTabIfChanged(int n);
    // For a valid tab that is not selected: its button's action when it has one, else SelectTab.
    void ClickTab(int n);
    void SetTabVisible(int n, bool shown);
    int GetSelectedTab() const { return selectedTab; }
    int GetTabCount() const { return static_cast<int>(tabs.size()); }
    const Tab* GetTab(int n) const { return n >= 0 && n < GetTabCount() ? &tabs[n] : nullptr; }
    bool IsTabAtTop() const { return tabAtTop; }

private:
    void AddTab(float startMargin, float margin, float width, float height, DataNode* node);

    std::vector<Tab> tabs;
    bool tabAtTop = true;
    float extendLeft = 0.0f;
    float extendBottom = 1.0f;
    float extendRight = 0.0f;
    float extendTop = 1.0f;
    int selectedTab = -1;
    WidgetDrawable* activeTabBackground = nullptr;  // one reference each
    WidgetDrawable* normalTabBackground = nullptr;
};
