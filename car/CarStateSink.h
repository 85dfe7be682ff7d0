#pragma once
// SendCarStateToPeers: where a controller's state uploads go.
//
// Every 8 physics steps the local car's controller sends its car's CarSnapshot (time stamp and
// event bytes filled in) to the room's racing peers. This library only hands the snapshot on:
// the application installs the network's sender, tests their own recorder; without one the
// snapshot goes nowhere.
//
//   SetCarStateSink([](const CarSnapshot& s) { session->SendCarState(s); });
//   SendCarStateToPeers(snapshot);
//
// Main thread only.

#include <functional>

struct CarSnapshot;

using CarStateSink = std::function<void(const CarSnapshot&)>;

// Replaces the sink; an empty one drops every snapshot.
void SetCarStateSink(CarStateSink sink);
void SendCarStateToPeers(const CarSnapshot& snapshot);
