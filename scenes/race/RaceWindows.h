#pragma once
// The race's end windows the UI data names by class: the results ("resultsWindow",
// scenes/hud/ResultsWindow.h) and the rewards ("rewardWindow", scenes/race/RewardWindow.h; "reward"
// and "rewardList", screens/RewardWidget.h).

#include "scenes/hud/ResultsWindow.h"
#include "scenes/race/RewardWindow.h"
#include "screens/RewardWidget.h"
#include "ui/WindowWidget.h"
