#pragma once
// The race's heads-up windows the UI data names by class: the mini map ("miniMap",
// scenes/hud/MiniMapWidget.h), the ranking ("rankWindow", scenes/hud/RankWindow.h) and the
// dashboard ("raceDashboard", scenes/hud/Dashboard.h).

#include "game/Dashboard.h"
#include "scenes/hud/MiniMapWidget.h"
#include "scenes/hud/RankWindow.h"
