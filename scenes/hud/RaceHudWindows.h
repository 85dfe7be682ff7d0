#pragma once
// The race scene's heads-up windows shown by another scene (the replay): the window of the given
// id is made from the race scene's own definition ("scene" "racing"), so the standings, the map
// and the dials look the same wherever a race is shown. A window of that id already loaded is
// returned as it is.
//
//     auto* rank = dynamic_cast<RankWindow*>(LoadRaceHudWindow(*windowManager, "rankWin"));
//
// Null (one log line) when the race's definition lacks the window or the window refuses its
// definition. Main thread only.

class WindowManager;
class WindowWidget;

WindowWidget* LoadRaceHudWindow(WindowManager& windows, const char* id);
