#pragma once
// The replay's windows the UI data names by class: the graph ("replayGraph") and the options
// ("replayOptionWindow"). Complete, empty widgets loaded from their definitions.

#include "ui/ScrollWidgets.h"
#include "ui/WindowWidget.h"

class ReplayGraph : public Widget {
public:
    ReplayGraph() = default;
    bool OnStateChanged(int) override { return false; }
};

class ReplayOptionWindow : public ScrollWindowWidget {
public:
    ReplayOptionWindow() = default;
};
