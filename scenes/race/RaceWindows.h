#pragma once
// The race's end windows the UI data names by class: the results ("resultsWindow",
// scenes/hud/ResultsWindow.h) and the rewards ("rewardWindow", "reward", "rewardList"). The
// reward windows are complete, empty windows loaded from their definitions; what they show grows
// here.

#include "scenes/hud/ResultsWindow.h"
#include "ui/WindowWidget.h"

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
