#pragma once
// The windows and widgets of the game scenes that the UI data names by class: the debug window
// ("debugWin"), the race's mini map, rank, results and reward windows, the replay's graph and
// options. Each is a complete, empty widget that the window manager loads from its definition;
// what they show grows in these classes.

#include "ui/ScrollWidgets.h"
#include "ui/WindowWidget.h"

class DebugWindow : public WindowWidget {
public:
    DebugWindow() = default;
};

class MiniMapWidget : public Widget {
public:
    MiniMapWidget() = default;
    bool OnStateChanged(int) override { return false; }
};

class RankWindow : public WindowWidget {
public:
    RankWindow() = default;
};

class ReplayGraph : public Widget {
public:
    ReplayGraph() = default;
    bool OnStateChanged(int) override { return false; }
};

class ReplayOptionWindow : public ScrollWindowWidget {
public:
    ReplayOptionWindow() = default;
};

class ResultsWindow : public WindowWidget {
public:
    ResultsWindow() = default;
};

class RewardWindow : public WindowWidget {
public:
    RewardWindow() = default;
};

class RewardWidget : public WindowWidget {
public:
    RewardWidget() = default;
};

class RewardListWidget : public WindowWidget {
public:
    RewardListWidget() = default;
};
