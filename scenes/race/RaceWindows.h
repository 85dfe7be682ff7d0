#pragma once
// The race's end windows the UI data names by class: the results ("resultsWindow") and the
// rewards ("rewardWindow", "reward", "rewardList"). Complete, empty windows loaded from their
// definitions; what they show grows here.

#include "ui/WindowWidget.h"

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
