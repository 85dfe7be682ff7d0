#pragma once
// RaceListener: what the game session tells a scene about a race: loading, the start, the
// other seats' cars, laps, the end and its results, and the best-run files of time attack. Each
// event is empty by default, so a scene overrides only those it cares about; the session
// reaches it through SessionListeners.
//
// Names ending in a message number are the answers to that channel message. Pointers and
// references passed in are valid only during the call. Main thread only.

#include "net/ProtocolRecords.h"

#include <cstdint>

struct CarControls;
struct CarSnapshot;

class RaceListener {
public:
    virtual ~RaceListener() = default;

    virtual void OnStartLoading() {}
    // The room's match status.
    virtual void OnRecv1046(int /*status*/) {}
    // A seat finished loading.
    virtual void OnRecv1146(int /*seat*/) {}
    virtual void OnBeginRace(std::uint32_t /*start*/, std::uint32_t /*time*/, int /*count*/,
                             const RaceRecord* /*records*/)
    {
    }
    virtual void OnBeginRaceWithRecords(std::uint32_t /*start*/, std::uint32_t /*time*/, int /*count*/,
                                        const RaceRecord* /*records*/)
    {
    }
    virtual void OnBeginRaceShort(std::uint32_t /*start*/) {}
    virtual void OnEndRace() {}
    virtual void OnRaceEnding(int /*count*/, const RaceReward* /*results*/, const bool* /*levelUps*/,
                              const DriverInfo& /*driver*/, int /*listCount*/, const ByteList* /*lists*/)
    {
    }
    // Another seat's car state, by UDP or through the server.
    virtual void OnCarStateUpdate(int /*seat*/, const CarSnapshot& /*state*/) {}
    // Another seat's input records.
    virtual void OnCarInput(int /*seat*/, int /*count*/, const CarControls* /*inputs*/) {}
    virtual void OnLapUpdate(int /*seat*/, int /*lap*/, std::uint32_t /*time*/) {}
    virtual void OnJumpResult(const JumpResult& /*jump*/) {}
    virtual void OnTimeSyncReply(std::uint32_t /*clientClock*/, std::uint32_t /*serverClock*/) {}
    virtual void OnSlotRaceValue(int /*seat*/, int /*value*/) {}
    // A lap time of time attack.
    virtual void OnRecv1158(std::uint32_t /*time*/) {}

    // Files.
    virtual void OnUploadFilesDone() {}
    // The server asks for a file; the scene may still write it now.
    virtual void OnFileRequested(const FileRequest& /*request*/) {}
    // The time-attack downloads are done, or an offline restart.
    virtual void OnRestartRace() {}
    virtual void OnRecv1164() {}
};
