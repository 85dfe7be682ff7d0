#pragma once
// The replay's windows the UI data names by class: the graph ("replayGraph", still an empty widget
// loaded from its definition) and the options ("replayOptionWindow", scenes/replay/ReplayOptionWindow.h).

#include "scenes/replay/ReplayOptionWindow.h"
#include "ui/WindowWidget.h"

class ReplayGraph : public Widget {
public:
    ReplayGraph() = default;
    bool OnStateChanged(int) override { return false; }
};
