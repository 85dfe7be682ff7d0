#pragma once
// The replay's windows the UI data names by class: the graph ("replayGraph",
// scenes/replay/ReplayGraph.h) and the options ("replayOptionWindow", scenes/replay/ReplayOptionWindow.h).

#include "scenes/replay/ReplayGraph.h"
#include "scenes/replay/ReplayOptionWindow.h"
