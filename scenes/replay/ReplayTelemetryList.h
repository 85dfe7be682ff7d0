#pragma once
// The replay's value list ("instant"): column 2 of each key's row (game/TelemetryKeys.h) shows
// the followed car's value this frame. The replay scene fills it each frame while "instantWin"
// is open.
//
//   FillTelemetryValues(*list, player.GetLiveRecord(player.GetFollowedUser()));
//
// Main thread only.

class ListWidget;

// Every key's value of record (a car state record's bytes) into its row, column 2 (the row is
// made when the list lacks it). A null record changes nothing.
void FillTelemetryValues(ListWidget& list, const void* record);
